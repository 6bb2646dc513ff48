// The checks that run when the user leaves a field of the main window, and
// the ON/OFF labels of its two check boxes.

#include "Decimal.h"
#include "FieldRules.h"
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

using field_rules::kHourBound;
using field_rules::kMinuteBound;
using field_rules::kValueBound;

constexpr RangeCheck kRangeChecks[] = {
    {IDC_SET_HOUR, kHourBound, kBelow24},        {IDC_SET_MINUTE, kMinuteBound, kBelow60},
    {IDC_SET_SECOND, kMinuteBound, kBelow60},    {IDC_GROUP1_HOUR, kHourBound, kBelow24},
    {IDC_GROUP1_MINUTE, kMinuteBound, kBelow60}, {IDC_GROUP1_SECOND, kMinuteBound, kBelow60},
    {IDC_GROUP2_HOUR, kHourBound, kBelow24},     {IDC_GROUP2_MINUTE, kMinuteBound, kBelow60},
    {IDC_GROUP2_SECOND, kMinuteBound, kBelow60}, {IDC_GROUP1_VALUE, kValueBound, kBelow1000},
    {IDC_GROUP2_VALUE, kValueBound, kBelow1000},
};
static_assert(kHourBound == 24 && kMinuteBound == 60 && kValueBound == 1000,
              "the messages name the bounds");

void CheckDigits(CPelionDlg& dlg, int id, field_rules::Digits digits) {
    dlg.CheckNumberField(id, digits.min, digits.max);
}

void Describe(CPelionDlg& dlg, int id, const std::string& rule) {
    dlg.GetDlgItem(id)->SetAccessibleDescription(CString::FromUtf8(rule));
}

}  // namespace

void CPelionDlg::DescribeFieldRules() {
    using field_rules::RuleText;
    Describe(*this, IDC_ADMIN_NUMBER, RuleText(field_rules::kAdmin));
    Describe(*this, IDC_PASSWORD, RuleText(field_rules::kPassword));
    Describe(*this, IDC_RELAY_TIME, RuleText(field_rules::kRelayOnTime) + ", not zero");
    Describe(*this, IDC_GUEST_NUMBER, RuleText(field_rules::kGuest));
    for (const RangeCheck& check : kRangeChecks) {
        Describe(*this, check.id, field_rules::BoundText(check.bound));
    }
}

void CPelionDlg::OnKillFocusAdminNumber() {
    CheckDigits(*this, IDC_ADMIN_NUMBER, field_rules::kAdmin);
}

void CPelionDlg::OnKillFocusPassword() { CheckDigits(*this, IDC_PASSWORD, field_rules::kPassword); }

void CPelionDlg::OnKillFocusRelayTime() {
    CheckDigits(*this, IDC_RELAY_TIME, field_rules::kRelayOnTime);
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
    CheckDigits(*this, IDC_GUEST_NUMBER, field_rules::kGuest);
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

void CPelionDlg::OnClickedSsm() { ToggleOnOff(IDC_SSM); }

void CPelionDlg::OnClickedRelayMsg() { ToggleOnOff(IDC_RELAY_MSG); }
