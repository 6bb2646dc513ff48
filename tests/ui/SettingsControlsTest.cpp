// The settings table against everything it drives, row by row and without
// a list of its own: the main dialog's template, the window's first screen,
// what an opened profile shows, its field check, a saved profile, the
// comparison and the shipped JSON schemas.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "Comparison.h"
#include "DialogTemplate.h"
#include "FieldRules.h"
#include "Profile.h"
#include "Settings.h"
#include "SettingsTable.h"
#include "UiTestSupport.h"
#include "Widgets.h"

namespace {

using settings::Coding;
using settings::Setting;
using Json = nlohmann::json;

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// A value the row's rule takes, other than a fresh device's.
std::string SampleOf(const Setting& row) {
    switch (row.rule.kind) {
        case field_rules::Rule::Kind::kDigits:
        case field_rules::Rule::Kind::kNonzeroDigits:
            return std::string("98765432109876543210").substr(0, row.rule.digits.max);
        case field_rules::Rule::Kind::kBelow:
            return std::to_string(row.rule.bound - 1);
        case field_rules::Rule::Kind::kNone:
            break;
    }
    return "7";
}

// A value the row's check refuses when the field is left, or none.
std::string RefusedOf(const Setting& row) {
    switch (row.rule.kind) {
        case field_rules::Rule::Kind::kDigits:
            return std::string("12345678901234567890").substr(0, row.rule.digits.min - 1);
        case field_rules::Rule::Kind::kNonzeroDigits:
            return std::string(row.rule.digits.max, '0');
        case field_rules::Rule::Kind::kBelow:
            return std::to_string(row.rule.bound);
        case field_rules::Rule::Kind::kNone:
            break;
    }
    return {};
}

// The row's key as the comparison and the saved profile's checks name it.
std::string ChangedKey(const Setting& row) {
    return row.coding == Coding::kGuests ? profile::GuestKey(0) : std::string(row.key);
}

std::string RowName(const ::testing::TestParamInfo<std::size_t>& info) {
    return std::string(settings::kSettings[info.param].key);
}

class SettingsRowTest : public MainWindowTest,
                        public ::testing::WithParamInterface<std::size_t> {
protected:
    const Setting& Row() const { return settings::kSettings[GetParam()]; }
    std::string Path(const std::string& name) const {
        return (m_dir.path() + "/").toStdString() + name;
    }
    // What the screen shows of this row: a field's text, a switch's state
    // and words, the guest list's first number.
    std::string Shown() {
        const Setting& row = Row();
        if (row.coding == Coding::kGuests) {
            return View().GuestList().GetItemCount() == 0
                       ? std::string()
                       : View().GuestList().GetItemText(0, 1).ToUtf8();
        }
        if (row.flag) {
            const bool on = m_dlg.GetDlgItemAs<CButton>(row.control)->GetCheck() == BST_CHECKED;
            return std::string(on ? "checked " : "unchecked ") + Text(m_dlg, row.control);
        }
        return Text(m_dlg, row.control);
    }

    QTemporaryDir m_dir;
    FileDialogRecorder m_files;
};

// Each row's control is where the template says, of the kind the row needs,
// and every edit and check box of the main dialog shows a row.
TEST(SettingsControls, EachSettingHasItsControlAndEachSettingControlItsRow) {
    const DialogTemplate* main = FindDialogTemplate(IDD_PELION_DIALOG);
    ASSERT_NE(main, nullptr);
    std::set<int> settingControls;
    for (const ControlTemplate& control : main->controls) {
        if (control.kind == ControlKind::Edit || control.kind == ControlKind::CheckBox)
            settingControls.insert(control.id);
    }
    std::set<int> rows;
    for (const Setting& setting : settings::kSettings) {
        rows.insert(setting.control);
        const auto control =
            std::find_if(main->controls.begin(), main->controls.end(),
                         [&](const ControlTemplate& c) { return c.id == setting.control; });
        ASSERT_NE(control, main->controls.end()) << setting.key;
        EXPECT_EQ(control->kind, setting.flag ? ControlKind::CheckBox : ControlKind::Edit)
            << setting.key;
    }
    EXPECT_EQ(rows, settingControls);
}

// The first screen shows a fresh device, the password the configured one
// (none here, so the factory's); the field names its setting, says its rule
// and takes as many characters as the rule allows.
TEST_P(SettingsRowTest, TheFirstScreenShowsAFreshDeviceWithTheRowsNameRuleAndLimit) {
    const Setting& row = Row();
    QWidget* control = Control(m_dlg, row.control);
    ASSERT_NE(control, nullptr);
    if (row.flag) {
        EXPECT_EQ(Shown(), std::string(row.fresh.on ? "checked " : "unchecked ") +
                               CQelDialog::SwitchText(row.fresh.on).ToUtf8());
    } else if (row.text == &CPelionMode::m_password) {
        EXPECT_EQ(Shown(), FactoryPassword().ToUtf8());
    } else {
        EXPECT_EQ(Shown(), row.fresh.text);
        if (row.coding == Coding::kGuests) {
            EXPECT_EQ(Text(m_dlg, row.control), "");
        }
    }
    // The guest table's label names its slots ("Guest 3"); its entry is
    // named by the template.
    const std::string name = control->accessibleName().toStdString();
    if (row.coding == Coding::kGuests) {
        EXPECT_EQ(name.rfind(std::string(row.label), 0), 0u) << name;
    } else {
        EXPECT_EQ(name, row.label);
    }
    EXPECT_EQ(control->accessibleDescription().toStdString(), field_rules::RuleText(row.rule));
    if (auto* edit = dynamic_cast<CEditWidget*>(control)) {
        const int limit = field_rules::MaxCharacters(row.rule);
        EXPECT_EQ(edit->Limit(), limit > 0 ? limit : CEditWidget::kDefaultLimit);
    } else {
        EXPECT_TRUE(row.flag) << "a field that is no edit";
    }
}

// Opened from a profile that gives only this setting, the row's value shows
// in its control; saved, the profile holds it and reads back the same; the
// comparison with a fresh device names this setting alone.
TEST_P(SettingsRowTest, AProfilesValueShowsSavesAndComparesAsItsRow) {
    const Setting& row = Row();
    EnableAll();
    const std::string sample = SampleOf(row);
    Json given = Json::object();
    if (row.coding == Coding::kGuests) {
        given[std::string(row.key)] = Json::array({sample});
    } else if (row.flag) {
        given[std::string(row.key)] = !row.fresh.on;
    } else {
        given[std::string(row.key)] = sample;
    }
    std::ofstream(Path("given.json")) << given.dump();
    m_files.Answer(Path("given.json"));
    ASSERT_TRUE(ChooseFromWindowMenu(m_dlg, "Open Settings File..."));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{});
    if (row.flag) {
        EXPECT_EQ(Shown(), std::string(row.fresh.on ? "unchecked " : "checked ") +
                               CQelDialog::SwitchText(!row.fresh.on).ToUtf8());
    } else {
        EXPECT_EQ(Shown(), sample);
    }

    m_files.Answer(Path("saved.json"));
    ASSERT_TRUE(ChooseFromWindowMenu(m_dlg, "Save Settings File As..."));
    const Json saved = ReadJson(Path("saved.json"));
    ASSERT_TRUE(saved.contains(std::string(row.key))) << saved.dump();
    Json value = saved[std::string(row.key)];
    if (row.coding == Coding::kGuests) value = value.at(0);
    EXPECT_EQ(value, given[std::string(row.key)].is_array() ? given[std::string(row.key)][0]
                                                            : given[std::string(row.key)]);
    const profile::Parsed back = profile::ParseGiven(profile::ReadFile(Path("saved.json")));
    EXPECT_TRUE(back.Gives(row.key));
    EXPECT_TRUE(profile::Check(back).empty());

    const profile::Comparison comparison =
        profile::CompareUpload(profile::SettingsOf(settings::FreshRecord()), back.record);
    ASSERT_EQ(comparison.changes.size(), 1u);
    EXPECT_EQ(comparison.changes[0].key, ChangedKey(row));
    EXPECT_EQ(comparison.changes[0].setting, profile::KeyLabel(ChangedKey(row)));
    EXPECT_EQ(comparison.changes[0].isSwitch, row.flag != nullptr);
    EXPECT_FALSE(comparison.frames.empty());
}

// Left with a value its rule refuses, the field complains and keeps the
// focus, whichever handler its control reaches; a switch's words follow its
// clicks.
TEST_P(SettingsRowTest, TheRowsCheckRunsWhenTheFieldIsLeftOrTheSwitchClicked) {
    const Setting& row = Row();
    EnableAll();
    QWidget* control = Control(m_dlg, row.control);
    if (row.flag) {
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(Shown(), "checked " + CQelDialog::SwitchText(true).ToUtf8());
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(Shown(), "unchecked " + CQelDialog::SwitchText(false).ToUtf8());
        return;
    }
    const std::string refused = RefusedOf(row);
    ASSERT_FALSE(refused.empty()) << "a field without a rule";
    control->setFocus();
    m_dlg.GetDlgItem(row.control)->SetWindowText(CString::FromUtf8(refused));
    Control(m_dlg, IDC_OPTION)->setFocus();
    EXPECT_FALSE(m_boxes.Texts().empty()) << refused;
    EXPECT_TRUE(control->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(EveryRow, SettingsRowTest,
                         ::testing::Range(std::size_t{0}, settings::kSettings.size()), RowName);

// The profile schema's settings part as the table makes it: a property for
// each row, of the row's type, named by its label and saying its rule, and
// beside them only the profile's own keys.
TEST(SettingsSchema, TheProfileSchemaHoldsEachRowAndNothingElse) {
    const Json schema = ReadJson(TORVANE_PROFILE_SCHEMA);
    const Json& properties = schema.at("properties");
    std::set<std::string> expected{profile::kFormatKey, profile::kVersionKey,
                                   profile::kShortDumpKey, profile::kRefusedValuesKey,
                                   profile::kGuestNamesKey};
    for (const Setting& row : settings::kSettings) {
        const std::string key(row.key);
        SCOPED_TRACE(key);
        expected.insert(key);
        ASSERT_TRUE(properties.contains(key));
        const Json& property = properties[key];
        const std::string description = property.value("description", "");
        const std::string label(row.label);
        switch (row.coding) {
            case Coding::kSwitch:
                EXPECT_EQ(property.at("type"), "boolean");
                EXPECT_EQ(description, label + ": ON (true) or OFF (false).");
                continue;
            case Coding::kGuests: {
                EXPECT_EQ(property.at("type"), "array");
                EXPECT_EQ(property.at("maxItems"), kMaxGuests);
                EXPECT_EQ(property.at("items").at("type"), "string");
                const std::string slot = property.at("items").value("description", "");
                EXPECT_NE(slot.find(field_rules::RuleText(row.rule)), std::string::npos) << slot;
                continue;
            }
            default:
                break;
        }
        EXPECT_EQ(property.at("type"), "string");
        EXPECT_EQ(description.rfind(label + ". Upload and the window take ", 0), 0u)
            << description;
        const std::string rule = row.rule.kind == field_rules::Rule::Kind::kBelow
                                     ? "digits only, a number from " +
                                           field_rules::BoundText(row.rule.bound)
                                     : field_rules::RuleText(row.rule);
        EXPECT_NE(description.find(rule), std::string::npos) << description;
        if (row.coding == Coding::kCountedText) {
            const std::string sent =
                "only the first " + std::to_string(row.length - 1) + " characters are sent";
            EXPECT_NE(description.find(sent), std::string::npos) << description;
        }
    }
    std::set<std::string> keys;
    for (const auto& [key, value] : properties.items()) keys.insert(key);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(schema.value("additionalProperties", true), false);
}

// The comparisons' schemas tell a switch's values by its key: every switch
// of the table, and nothing else.
TEST(SettingsSchema, TheChangeSchemasKnowEverySwitch) {
    Json switches = Json::array();
    for (const Setting& row : settings::kSettings) {
        if (row.coding == Coding::kSwitch) switches.push_back(std::string(row.key));
    }
    for (const char* name : {"diff.schema.json", "ports-report.schema.json"}) {
        SCOPED_TRACE(name);
        const Json schema = ReadJson(std::string(TORVANE_JSON_SCHEMAS) + "/" + name);
        const Json& change = schema.at("$defs").at("change");
        EXPECT_EQ(change.at("if").at("properties").at("key").at("enum"), switches);
        EXPECT_EQ(change.at("then").at("properties").at("from").at("type"), "boolean");
    }
}

}  // namespace
