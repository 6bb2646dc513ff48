// The checks that run when the user leaves a field of the main window, and
// the ON/OFF labels of its two check boxes.

#include "Decimal.h"
#include "MessageBox.h"
#include "PelionDlg.h"

namespace {

struct RangeCheck {
    int id;
    long bound;  // refused from this value on
    const char16_t* message;
};

constexpr const char16_t* kBelow24 = u"Please set here with a number smaller than 24!";
constexpr const char16_t* kBelow60 = u"Please set here with a number smaller than 60!";
constexpr const char16_t* kBelow1000 = u"Please set here with a number smaller than 1000!";

constexpr RangeCheck kRangeChecks[] = {
    {IDC_SET_HOUR, 24, kBelow24},        {IDC_SET_MINUTE, 60, kBelow60},
    {IDC_SET_SECOND, 60, kBelow60},      {IDC_GROUP1_HOUR, 24, kBelow24},
    {IDC_GROUP1_MINUTE, 60, kBelow60},   {IDC_GROUP1_SECOND, 60, kBelow60},
    {IDC_GROUP2_HOUR, 24, kBelow24},     {IDC_GROUP2_MINUTE, 60, kBelow60},
    {IDC_GROUP2_SECOND, 60, kBelow60},   {IDC_GROUP1_VALUE, 1000, kBelow1000},
    {IDC_GROUP2_VALUE, 1000, kBelow1000},
};

}  // namespace

void CPelionDlg::OnKillFocusAdminNumber() {
    CheckNumberField(IDC_ADMIN_NUMBER, 8, 16);
}

void CPelionDlg::OnKillFocusPassword() {
    CheckNumberField(IDC_PASSWORD, 5, 5);
}

void CPelionDlg::OnKillFocusRelayTime() {
    CheckNumberField(IDC_RELAY_TIME, 5, 5);
    CString text = GetFieldText(IDC_RELAY_TIME);
    text.Trim();
    if (ReadDecimal(text) == 0) {
        AfxMessageBox(u"Nonzero");
        CWnd* field = GetDlgItem(IDC_RELAY_TIME);
        field->SetWindowText(CString());
        field->SetFocus();
    }
}

void CPelionDlg::OnKillFocusGuestNumber() {
    CheckNumberField(IDC_GUEST_NUMBER, 7, 7);
}

void CPelionDlg::CheckTimeValue(int nID) {
    for (const RangeCheck& check : kRangeChecks) {
        if (check.id != nID) continue;
        if (ReadDecimal(GetFieldText(nID)) >= check.bound) {
            MessageBox(check.message, CString(), MB_OK);
            GetDlgItem(nID)->SetFocus();
        }
        return;
    }
}

void CPelionDlg::OnKillFocusSetHour() { CheckTimeValue(IDC_SET_HOUR); }
void CPelionDlg::OnKillFocusSetMinute() { CheckTimeValue(IDC_SET_MINUTE); }
void CPelionDlg::OnKillFocusSetSecond() { CheckTimeValue(IDC_SET_SECOND); }
void CPelionDlg::OnKillFocusGroup1Hour() { CheckTimeValue(IDC_GROUP1_HOUR); }
void CPelionDlg::OnKillFocusGroup1Minute() { CheckTimeValue(IDC_GROUP1_MINUTE); }
void CPelionDlg::OnKillFocusGroup1Second() { CheckTimeValue(IDC_GROUP1_SECOND); }
void CPelionDlg::OnKillFocusGroup2Hour() { CheckTimeValue(IDC_GROUP2_HOUR); }
void CPelionDlg::OnKillFocusGroup2Minute() { CheckTimeValue(IDC_GROUP2_MINUTE); }
void CPelionDlg::OnKillFocusGroup2Second() { CheckTimeValue(IDC_GROUP2_SECOND); }
void CPelionDlg::OnKillFocusGroup1Value() { CheckTimeValue(IDC_GROUP1_VALUE); }
void CPelionDlg::OnKillFocusGroup2Value() { CheckTimeValue(IDC_GROUP2_VALUE); }

void CPelionDlg::OnClickedSsm() {
    ToggleOnOff(IDC_SSM);
}

void CPelionDlg::OnClickedRelayMsg() {
    ToggleOnOff(IDC_RELAY_MSG);
}
