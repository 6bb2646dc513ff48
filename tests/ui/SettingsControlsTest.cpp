// The settings table's control numbers against the main dialog's template,
// which owns them.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "DialogTemplate.h"
#include "SettingsTable.h"

// Each setting is typed into an edit, a switch is a check box, and every
// edit and check box of the main dialog shows a setting.
TEST(SettingsControls, EachSettingHasItsControlAndEachSettingControlItsRow) {
    // The template is dereferenced from here on, so a missing one must end the test rather than
    // just record a failure.
    const DialogTemplate* main = FindDialogTemplate(IDD_PELION_DIALOG);
    ASSERT_NE(main, nullptr);
    std::set<int> settingControls;
    for (const ControlTemplate& control : main->controls) {
        if (control.kind == ControlKind::Edit || control.kind == ControlKind::CheckBox)
            settingControls.insert(control.id);
    }
    std::set<int> rows;
    for (const settings::Setting& setting : settings::kSettings) {
        // The number goes in before the lookup, and a row without a control ends the test at the
        // assertion below, since the iterator is then end() and has no kind to read.
        rows.insert(setting.control);
        const auto control =
            std::find_if(main->controls.begin(), main->controls.end(),
                         [&](const ControlTemplate& c) { return c.id == setting.control; });
        ASSERT_NE(control, main->controls.end()) << setting.key;
        // A row whose flag member pointer is set stands for a bool and needs a check box; a row
        // with a null flag needs an edit.
        EXPECT_EQ(control->kind, setting.flag ? ControlKind::CheckBox : ControlKind::Edit)
            << setting.key;
    }
    // The loop went from rows to controls; this equality adds the other direction, so an edit or
    // check box added to the template without a settings row fails here.
    EXPECT_EQ(rows, settingControls);
}

// The resources' names for the controls the window's code names.
TEST(SettingsControls, NamedControlsAreTheRowsOfTheirFields) {
    // Each control number is paired with a pointer to the CPelionMode member it should fill. Two
    // rows with swapped fields would still pass the test above, because both are edits; here they
    // fail.
    const std::pair<int, CString CPelionMode::*> texts[] = {
        {IDC_ADMIN_NUMBER, &CPelionMode::m_admin},
        {IDC_PASSWORD, &CPelionMode::m_password},
        {IDC_RELAY_TIME, &CPelionMode::m_relayOnTime},
        {IDC_SET_HOUR, &CPelionMode::m_setHour},
        {IDC_SET_MINUTE, &CPelionMode::m_setMinute},
        {IDC_SET_SECOND, &CPelionMode::m_setSecond},
        {IDC_GROUP1_HOUR, &CPelionMode::m_group1Hour},
        {IDC_GROUP1_MINUTE, &CPelionMode::m_group1Minute},
        {IDC_GROUP1_SECOND, &CPelionMode::m_group1Second},
        {IDC_GROUP1_VALUE, &CPelionMode::m_group1Value},
        {IDC_GROUP2_HOUR, &CPelionMode::m_group2Hour},
        {IDC_GROUP2_MINUTE, &CPelionMode::m_group2Minute},
        {IDC_GROUP2_SECOND, &CPelionMode::m_group2Second},
        {IDC_GROUP2_VALUE, &CPelionMode::m_group2Value},
    };
    for (const auto& [id, text] : texts) {
        const settings::Setting* row = settings::WithControl(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_TRUE(row->text == text) << id;
    }
    // The switches need a table of their own because a pointer to a bool member has a different
    // type from a pointer to a CString member.
    const std::pair<int, bool CPelionMode::*> flags[] = {{IDC_SSM, &CPelionMode::m_ssm},
                                                         {IDC_RELAY_MSG, &CPelionMode::m_relayMsg}};
    for (const auto& [id, flag] : flags) {
        const settings::Setting* row = settings::WithControl(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_TRUE(row->flag == flag) << id;
    }
    // The guest number has no single text or flag member to compare, as guests are an array in the
    // record, so its row is recognised by its coding.
    ASSERT_NE(settings::WithControl(IDC_GUEST_NUMBER), nullptr);
    EXPECT_EQ(settings::WithControl(IDC_GUEST_NUMBER)->coding, settings::Coding::kGuests);
}
