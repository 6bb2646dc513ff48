/*
 * Gives dialogs shared helpers that check a numeric field, show a check box's state in words, and
 * read or fill controls. Each helper looks its control up by ID on every call, so nothing is
 * stored between calls.
 */
#include "QelDialog.h"

#include <QCoreApplication>

#include "MessageBox.h"
#include "Translate.h"

const MessageMap CQelDialog::s_messageMap{&CDialog::s_messageMap, {}};

CQelDialog::CQelDialog(int templateId, CWnd* parent) : CDialog(templateId, parent) {}

void CQelDialog::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

// All checks use the text read at the start, even after the field has been emptied: "12a" with a
// minimum of 4 brings up both the digit message and the minimum message.
void CQelDialog::CheckNumberField(int nID, int nMinDigits, int nMaxDigits) {
    CWnd* field = GetDlgItem(nID);
    const CString text = GetFieldText(nID);
    // An empty field passes whatever the minimum is. A missing control also reads as empty, so
    // field is never used when null.
    if (text.IsEmpty()) return;

    bool refused = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9') {
            field->SetWindowText(CString());
            field->SetFocus();
            AfxMessageBox(FromQString(tr("Only Can Input Number")));
            refused = true;
            break;
        }
    }
    if (text.GetLength() < nMinDigits) {
        AfxMessageBox(FromQString(tr("Enter at least %1 digits").arg(nMinDigits)));
        field->SetFocus();
    }
    // With a maximum of 4, "123456" is cut to "1234" once the message has been closed.
    if (text.GetLength() > nMaxDigits) {
        field->SetFocus();
        AfxMessageBox(FromQString(tr("Enter up to %1 digits").arg(nMaxDigits)));
        // A text refused for its characters stays refused; cutting it would
        // put the non-digits back.
        if (!refused) field->SetWindowText(text.Left(nMaxDigits));
    }
}

// Does not flip the box: the caption follows the state it already has, and any state other than
// checked is set to unchecked.
void CQelDialog::ToggleOnOff(int nID) {
    auto* box = GetDlgItemAs<CButton>(nID);
    if (box->GetCheck() == BST_CHECKED) {
        box->SetCheck(BST_CHECKED);
        box->SetWindowText(SwitchText(true));
    } else {
        box->SetCheck(BST_UNCHECKED);
        box->SetWindowText(SwitchText(false));
    }
}

CString CQelDialog::SwitchText(bool on) {
    // The template's words, so that a box reads the same before and after a click.
    return FromQString(TranslateText("MainDialog", on ? QT_TRANSLATE_NOOP("MainDialog", "ON")
                                                      : QT_TRANSLATE_NOOP("MainDialog", "OFF")));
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
