// The checks that run when the user leaves a field of the main window, and
// the ON/OFF labels of its two check boxes. Each handler hands its control to
// CheckField, which checks it by the rule of the setting it shows.

#include "Decimal.h"
#include "FieldRules.h"
#include "MessageBox.h"
#include "PelionDlg.h"
#include "SettingsTable.h"
#include "ShownText.h"

namespace {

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

void CPelionDlg::NameControls() {
    // Each setting reads as the profile's labels name it; the guest table's
    // label names a slot, so its entry keeps the template's name. A control
    // whose label already reads so keeps that label.
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.coding == settings::Coding::kGuests) continue;
        const QString name = SettingWords(std::string(setting.label));
        if (GetDlgItem(setting.control)->GetWidget()->accessibleName() != name)
            SetControlName(setting.control, FromQString(name));
    }
    // The list and the progress bar have no label before them.
    SetControlName(IDC_GUEST_LIST, FromQString(tr("Guest numbers")));
    SetControlName(IDC_PROGRESS, ProgressName(false, false));
}

void CPelionDlg::CheckField(int nID) {
    const settings::Setting* setting = settings::WithControl(nID);
    if (setting == nullptr) return;
    const field_rules::Rule& rule = setting->rule;
    switch (rule.kind) {
        case field_rules::Rule::Kind::kDigits:
            CheckNumberField(nID, rule.digits.min, rule.digits.max);
            break;
        case field_rules::Rule::Kind::kNonzeroDigits: {
            // After the digits' own check, so that what it left counts.
            CheckNumberField(nID, rule.digits.min, rule.digits.max);
            CString text = GetFieldText(nID);
            text.Trim();
            if (ReadDecimal(text) == 0) {
                AfxMessageBox(FromQString(tr("Nonzero")));
                CWnd* field = GetDlgItem(nID);
                field->SetWindowText(CString());
                field->SetFocus();
            }
            break;
        }
        case field_rules::Rule::Kind::kBelow:
            // Left as typed: the user corrects it in place.
            if (ReadDecimal(GetFieldText(nID)) >= rule.bound) {
                MessageBox(FromQString(tr("Please set here with a number smaller than %1!")
                                           .arg(static_cast<int>(rule.bound))),
                           CString(), MB_OK);
                GetDlgItem(nID)->SetFocus();
            }
            break;
        case field_rules::Rule::Kind::kNone:
            break;
    }
}

void CPelionDlg::OnKillFocusAdminNumber() { CheckField(IDC_ADMIN_NUMBER); }
void CPelionDlg::OnKillFocusPassword() { CheckField(IDC_PASSWORD); }
void CPelionDlg::OnKillFocusRelayTime() { CheckField(IDC_RELAY_TIME); }
void CPelionDlg::OnKillFocusGuestNumber() { CheckField(IDC_GUEST_NUMBER); }
void CPelionDlg::OnKillFocusSetHour() { CheckField(IDC_SET_HOUR); }
void CPelionDlg::OnKillFocusSetMinute() { CheckField(IDC_SET_MINUTE); }
void CPelionDlg::OnKillFocusSetSecond() { CheckField(IDC_SET_SECOND); }
void CPelionDlg::OnKillFocusGroup1Hour() { CheckField(IDC_GROUP1_HOUR); }
void CPelionDlg::OnKillFocusGroup1Minute() { CheckField(IDC_GROUP1_MINUTE); }
void CPelionDlg::OnKillFocusGroup1Second() { CheckField(IDC_GROUP1_SECOND); }
void CPelionDlg::OnKillFocusGroup2Hour() { CheckField(IDC_GROUP2_HOUR); }
void CPelionDlg::OnKillFocusGroup2Minute() { CheckField(IDC_GROUP2_MINUTE); }
void CPelionDlg::OnKillFocusGroup2Second() { CheckField(IDC_GROUP2_SECOND); }
void CPelionDlg::OnKillFocusGroup1Value() { CheckField(IDC_GROUP1_VALUE); }
void CPelionDlg::OnKillFocusGroup2Value() { CheckField(IDC_GROUP2_VALUE); }

void CPelionDlg::OnClickedSsm() { ToggleOnOff(IDC_SSM); }

void CPelionDlg::OnClickedRelayMsg() { ToggleOnOff(IDC_RELAY_MSG); }
