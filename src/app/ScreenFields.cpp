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

// A fresh device's settings, with the configured password for its own, and
// each field's limit; the guest list is filled from the record apart.
void CPelionDlg::InitDefaultFields() {
    m_strDefaultPassword = ReadDefaultPassword();
    CPelionMode fresh = settings::FreshRecord();
    fresh.m_password = m_strDefaultPassword;

    for (const settings::Setting& setting : settings::kSettings) {
        CWnd* control = GetDlgItem(setting.control);
        if (setting.text) {
            control->SetWindowText(fresh.*setting.text);
        } else if (setting.flag) {
            ShowSwitch(control, fresh.*setting.flag);
        } else {
            control->SetWindowText(CString());  // the guest entry
        }
        if (const int limit = field_rules::MaxCharacters(setting.rule); limit > 0)
            GetDlgItemAs<CEdit>(setting.control)->LimitText(limit);
    }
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
