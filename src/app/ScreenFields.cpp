// The copies between the screen and the settings record. They may run on a
// worker: every control access below is then a sent call.

#include "FieldRules.h"
#include "PelionDlg.h"
#include "Settings.h"
#include "SettingsTable.h"

namespace {

void ShowSwitch(CWnd* control, bool on) {
    auto* box = dynamic_cast<CButton*>(control);
    box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    box->SetWindowText(CQelDialog::SwitchText(on));
}

}  // namespace

void CPelionDlg::InitDefaultFields() {
    m_strDefaultPassword = ReadDefaultPassword();

    auto* admin = GetDlgItemAs<CEdit>(IDC_ADMIN_NUMBER);
    admin->SetWindowText(CString());
    admin->LimitText(field_rules::kAdmin.max);
    auto* password = GetDlgItemAs<CEdit>(IDC_PASSWORD);
    password->SetWindowText(m_strDefaultPassword);
    password->LimitText(field_rules::kPassword.max);
    auto* relayTime = GetDlgItemAs<CEdit>(IDC_RELAY_TIME);
    relayTime->SetWindowText(u"00001");
    relayTime->LimitText(field_rules::kRelayOnTime.max);
    DisablePortControls();
}

// Every setting in the table's order; the guest list stands for the guest
// table.
void CPelionDlg::RecordToScreen() {
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.text) {
            GetDlgItem(setting.control)->SetWindowText(m_mode.*setting.text);
        } else if (setting.flag) {
            ShowSwitch(GetDlgItem(setting.control), m_mode.*setting.flag);
        } else {
            GuestTableToList();
        }
    }
}

void CPelionDlg::ScreenToRecord() {
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.text) {
            m_mode.*setting.text = GetFieldText(setting.control);
        } else if (setting.flag) {
            m_mode.*setting.flag =
                GetDlgItemAs<CButton>(setting.control)->GetCheck() == BST_CHECKED;
        } else {
            GuestListToTable();
        }
    }
}
