// The copies between the screen and the settings record. They may run on a
// worker: every control access below is then a sent call.

#include "FieldRules.h"
#include "PelionDlg.h"
#include "Settings.h"

namespace {

struct TextField {
    int id;
    CString CPelionMode::*field;
};

// Edits copied one to one, in the order RecordToScreen writes them.
constexpr TextField kTimeFields[] = {
    {IDC_SET_HOUR, &CPelionMode::m_setHour},
    {IDC_SET_MINUTE, &CPelionMode::m_setMinute},
    {IDC_SET_SECOND, &CPelionMode::m_setSecond},
    {IDC_GROUP1_HOUR, &CPelionMode::m_group1Hour},
    {IDC_GROUP1_MINUTE, &CPelionMode::m_group1Minute},
    {IDC_GROUP1_SECOND, &CPelionMode::m_group1Second},
    {IDC_GROUP2_HOUR, &CPelionMode::m_group2Hour},
    {IDC_GROUP2_MINUTE, &CPelionMode::m_group2Minute},
    {IDC_GROUP2_SECOND, &CPelionMode::m_group2Second},
};

void ShowSwitch(CWnd* control, bool on) {
    auto* box = dynamic_cast<CButton*>(control);
    box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    box->SetWindowText(on ? u"ON" : u"OFF");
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

void CPelionDlg::RecordToScreen() {
    GetDlgItem(IDC_ADMIN_NUMBER)->SetWindowText(m_mode.m_admin);
    GetDlgItem(IDC_PASSWORD)->SetWindowText(m_mode.m_password);
    GetDlgItem(IDC_RELAY_TIME)->SetWindowText(m_mode.m_relayOnTime);
    ShowSwitch(GetDlgItem(IDC_SSM), m_mode.m_ssm);
    ShowSwitch(GetDlgItem(IDC_RELAY_MSG), m_mode.m_relayMsg);
    GuestTableToList();
    for (const TextField& t : kTimeFields) GetDlgItem(t.id)->SetWindowText(m_mode.*t.field);
    GetDlgItem(IDC_GROUP1_VALUE)->SetWindowText(m_mode.m_group1Value);
    GetDlgItem(IDC_GROUP2_VALUE)->SetWindowText(m_mode.m_group2Value);
}

void CPelionDlg::ScreenToRecord() {
    m_mode.m_admin = GetFieldText(IDC_ADMIN_NUMBER);
    m_mode.m_password = GetFieldText(IDC_PASSWORD);
    m_mode.m_relayOnTime = GetFieldText(IDC_RELAY_TIME);
    m_mode.m_ssm = GetDlgItemAs<CButton>(IDC_SSM)->GetCheck() == BST_CHECKED;
    m_mode.m_relayMsg = GetDlgItemAs<CButton>(IDC_RELAY_MSG)->GetCheck() == BST_CHECKED;
    GuestListToTable();
    m_mode.m_group1Value = GetFieldText(IDC_GROUP1_VALUE);
    m_mode.m_group2Value = GetFieldText(IDC_GROUP2_VALUE);
    for (const TextField& t : kTimeFields) m_mode.*t.field = GetFieldText(t.id);
}
