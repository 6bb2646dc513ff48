// The checks that run when the user leaves a field of the main window, and
// the ON/OFF labels of its two check boxes.

#include "Decimal.h"
#include "FieldRules.h"
#include "MessageBox.h"
#include "PelionDlg.h"
#include "SettingsTable.h"

namespace {

// The rule of the setting this control shows; a control without one does
// not compile.
consteval const field_rules::Rule& RuleOf(int id) {
    const settings::Setting* setting = settings::WithControl(id);
    if (setting == nullptr || setting->rule.kind == field_rules::Rule::Kind::kNone)
        throw "this control has no setting with a rule";
    return setting->rule;
}

void CheckDigits(CPelionDlg& dlg, int id, const field_rules::Rule& rule) {
    dlg.CheckNumberField(id, rule.digits.min, rule.digits.max);
}

// The rule as a screen reader says it, in the words of field_rules::RuleText.
QString RuleWords(const field_rules::Rule& rule) {
    const auto digits = [](field_rules::Digits d) {
        return d.min == d.max
                   ? QCoreApplication::translate("CPelionDlg", "exactly %1 digits").arg(d.min)
                   : QCoreApplication::translate("CPelionDlg", "%1 to %2 digits")
                         .arg(d.min)
                         .arg(d.max);
    };
    switch (rule.kind) {
        case field_rules::Rule::Kind::kDigits:
            return digits(rule.digits);
        case field_rules::Rule::Kind::kNonzeroDigits:
            return QCoreApplication::translate("CPelionDlg", "%1, not zero")
                .arg(digits(rule.digits));
        case field_rules::Rule::Kind::kBelow:
            return QCoreApplication::translate("CPelionDlg", "0 to %1").arg(rule.bound - 1);
        case field_rules::Rule::Kind::kNone:
            break;
    }
    return {};
}

}  // namespace

void CPelionDlg::DescribeFieldRules() {
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.rule.kind == field_rules::Rule::Kind::kNone) continue;
        GetDlgItem(setting.control)->SetAccessibleDescription(FromQString(RuleWords(setting.rule)));
    }
}

void CPelionDlg::OnKillFocusAdminNumber() {
    CheckDigits(*this, IDC_ADMIN_NUMBER, RuleOf(IDC_ADMIN_NUMBER));
}

void CPelionDlg::OnKillFocusPassword() { CheckDigits(*this, IDC_PASSWORD, RuleOf(IDC_PASSWORD)); }

void CPelionDlg::OnKillFocusRelayTime() {
    CheckDigits(*this, IDC_RELAY_TIME, RuleOf(IDC_RELAY_TIME));
    CString text = GetFieldText(IDC_RELAY_TIME);
    text.Trim();
    if (ReadDecimal(text) == 0) {
        AfxMessageBox(FromQString(tr("Nonzero")));
        CWnd* field = GetDlgItem(IDC_RELAY_TIME);
        field->SetWindowText(CString());
        field->SetFocus();
    }
}

void CPelionDlg::OnKillFocusGuestNumber() {
    CheckDigits(*this, IDC_GUEST_NUMBER, RuleOf(IDC_GUEST_NUMBER));
}

void CPelionDlg::CheckTimeValue(int nID) {
    const settings::Setting* setting = settings::WithControl(nID);
    if (setting == nullptr || setting->rule.kind != field_rules::Rule::Kind::kBelow) return;
    if (ReadDecimal(GetFieldText(nID)) >= setting->rule.bound) {
        MessageBox(FromQString(tr("Please set here with a number smaller than %1!")
                                   .arg(static_cast<int>(setting->rule.bound))),
                   CString(), MB_OK);
        GetDlgItem(nID)->SetFocus();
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
