/*
 * Helpers that dialog handlers call with a control's id. CheckNumberField reads the text once
 * through GetFieldText and judges that copy to the end, whatever it does to the field meanwhile.
 * ToggleOnOff and AddComboString use the control without a null test, so their id must exist in
 * the dialog.
 */
#include "QelDialog.h"

#include "MessageBox.h"

const MessageMap CQelDialog::s_messageMap{&CDialog::s_messageMap, {}};

CQelDialog::CQelDialog(int templateId, CWnd* parent) : CDialog(templateId, parent) {}

void CQelDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}

void CQelDialog::CheckNumberField(int nID, int nMinDigits, int nMaxDigits) {
    CWnd* field = GetDlgItem(nID);
    const CString text = GetFieldText(nID);
    // A missing control also reads as an empty text, so this return keeps a null field from being
    // used below.
    if (text.IsEmpty()) return;

    bool refused = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9') {
            field->SetWindowText(CString());
            field->SetFocus();
            AfxMessageBox(u"Only Can Input Number");
            refused = true;
            break;
        }
    }
    // The length is that of the text as first read, even if the field has been emptied since: "1a"
    // with a minimum of 4 raises the box above and this one.
    if (text.GetLength() < nMinDigits) {
        AfxMessageBox(CString::Format(u"Enter at least %d digits", nMinDigits));
        field->SetFocus();
    }
    if (text.GetLength() > nMaxDigits) {
        field->SetFocus();
        AfxMessageBox(CString::Format(u"Enter up to %d digits", nMaxDigits));
        // A text refused for its characters stays refused; cutting it would
        // put the non-digits back.
        if (!refused) field->SetWindowText(text.Left(nMaxDigits));
    }
}

void CQelDialog::ToggleOnOff(int nID) {
    auto* box = GetDlgItemAs<CButton>(nID);
    if (box->GetCheck() == BST_CHECKED) {
        box->SetCheck(BST_CHECKED);
        box->SetWindowText(u"ON");
    } else {
        box->SetCheck(BST_UNCHECKED);
        box->SetWindowText(u"OFF");
    }
}

CString CQelDialog::GetFieldText(int nID) {
    CWnd* control = GetDlgItem(nID);
    return control ? control->GetWindowText() : CString();
}

CComboBox* CQelDialog::AddComboString(int nID, CString text) {
    auto* combo = GetDlgItemAs<CComboBox>(nID);
    combo->AddString(text);
    return combo;
}
