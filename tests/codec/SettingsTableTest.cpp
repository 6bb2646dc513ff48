#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Frame.h"
#include "FrameChanges.h"
#include "PelionMode.h"
#include "ReferenceRecord.h"
#include "SettingsTable.h"

namespace {

using settings::Setting;

const Setting* RowOf(CString CPelionMode::*text, bool CPelionMode::*flag) {
    const auto at = std::find_if(
        settings::kSettings.begin(), settings::kSettings.end(),
        [&](const Setting& s) { return (text && s.text == text) || (flag && s.flag == flag); });
    return at == settings::kSettings.end() ? nullptr : &*at;
}

// Each field of the record: where the device keeps it, which control shows
// it, which of the reference record's upload frames carries it (the guest
// frames are 4 to 67), as the device's documents give them.
struct Documented {
    CString CPelionMode::*text;
    bool CPelionMode::*flag;
    int address;
    int length;
    int control;
    std::size_t frame;
};

// clang-format off
const Documented kDocumented[] = {
    {&CPelionMode::m_admin,        nullptr, 0x00BC, 21, 1017,  0},
    {&CPelionMode::m_password,     nullptr, 0x0002, 5,  1018,  2},
    {&CPelionMode::m_relayOnTime,  nullptr, 0x0007, 5,  1019,  3},
    {nullptr, &CPelionMode::m_ssm,          0x000C, 1,  1073,  1},
    {nullptr, &CPelionMode::m_relayMsg,     0x00D1, 1,  1074,  1},
    {&CPelionMode::m_setHour,      nullptr, 0x00E9, 1, 10003, 68},
    {&CPelionMode::m_setMinute,    nullptr, 0x00E8, 1, 10004, 68},
    {&CPelionMode::m_setSecond,    nullptr, 0x00E7, 1, 10005, 68},
    {&CPelionMode::m_group1Hour,   nullptr, 0x00EC, 1, 10006, 68},
    {&CPelionMode::m_group1Minute, nullptr, 0x00EB, 1, 10007, 68},
    {&CPelionMode::m_group1Second, nullptr, 0x00EA, 1, 10008, 68},
    {&CPelionMode::m_group1Value,  nullptr, 0x00F0, 2, 10010, 68},
    {&CPelionMode::m_group2Hour,   nullptr, 0x00EF, 1, 10009, 68},
    {&CPelionMode::m_group2Minute, nullptr, 0x00EE, 1, 10011, 68},
    {&CPelionMode::m_group2Second, nullptr, 0x00ED, 1, 10012, 68},
    {&CPelionMode::m_group2Value,  nullptr, 0x00F2, 2, 10002, 68},
};
// clang-format on

// The frame of `frames` that writes this address, or -1.
int FrameWriting(const std::vector<std::string>& frames, int address) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto entries = ParseFrame(frames[i]);
        if (!entries) continue;
        for (const WriteEntry& entry : *entries) {
            if (entry.address == address) return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

// One row for each field of the record, and the guest table last; the rows
// say what the device's documents say, and the encoder sends each setting
// in the frame its row names.
TEST(SettingsTable, RowsAreTheDocumentedSettings) {
    ASSERT_EQ(settings::kSettings.size(), std::size(kDocumented) + 1);
    CPelionMode reference = ReferenceRecord();
    const std::vector<std::string> referenceFrames = reference.EncodeFrames();
    ASSERT_EQ(referenceFrames.size(), 69u);
    for (const Documented& documented : kDocumented) {
        const Setting* row = RowOf(documented.text, documented.flag);
        ASSERT_NE(row, nullptr);
        const std::string key(row->key);
        EXPECT_EQ(row->address, documented.address) << key;
        EXPECT_EQ(row->length, documented.length) << key;
        EXPECT_EQ(row->control, documented.control) << key;
        for (int a = row->address; a < row->address + row->length; ++a) {
            // The admin number's characters reach as far as the number.
            if (row->coding == settings::Coding::kCountedText && a > row->address + 8) break;
            EXPECT_EQ(FrameWriting(referenceFrames, a), static_cast<int>(documented.frame))
                << key << " at " << a;
        }
    }
    const Setting& guests = settings::kSettings.back();
    EXPECT_EQ(guests.coding, settings::Coding::kGuests);
    EXPECT_EQ(guests.address, 0x000D);
    EXPECT_EQ(guests.length, 7);
    EXPECT_EQ(guests.control, 1083);
    EXPECT_EQ(FrameWriting(referenceFrames, 0x000D), 4);
    EXPECT_EQ(FrameWriting(referenceFrames, 0x073E), 67);
}

TEST(SettingsTable, KeysLabelsAndControlsAreUnique) {
    std::set<std::string_view> keys, labels;
    std::set<int> controls;
    for (const Setting& setting : settings::kSettings) {
        EXPECT_TRUE(keys.insert(setting.key).second) << setting.key;
        EXPECT_TRUE(labels.insert(setting.label).second) << setting.label;
        EXPECT_TRUE(controls.insert(setting.control).second) << setting.key;
        // A text or a flag of the record, or the guest table.
        EXPECT_EQ((setting.text != nullptr) + (setting.flag != nullptr) +
                      (setting.coding == settings::Coding::kGuests),
                  1)
            << setting.key;
        EXPECT_EQ(setting.flag != nullptr, setting.coding == settings::Coding::kSwitch)
            << setting.key;
    }
}

// The decoder reads each setting from its own memory: a byte changed there
// changes that setting and no other.
TEST(SettingsTable, EachSettingDecodesFromItsOwnMemory) {
    CPelionMode reference = ReferenceRecord();
    const std::vector<std::string> referenceFrames = reference.EncodeFrames();
    const std::string dump =
        ApplyFramesToDump(std::string(DumpLayout::kSize, '\0'), referenceFrames);
    const auto decode = [](const std::string& settingsBytes) {
        CPelionMode record;
        record.DecodeDump("#GPRS2#" + settingsBytes);
        return record;
    };
    const CPelionMode before = decode(dump);
    for (const Setting& setting : settings::kSettings) {
        if (setting.coding == settings::Coding::kGuests) continue;
        // The last byte; for a counted text its length byte, made shorter.
        const bool counted = setting.coding == settings::Coding::kCountedText;
        const int address = counted ? setting.address : setting.address + setting.length - 1;
        std::string changed = dump;
        char& byte = changed[*DumpOffsetOf(address)];
        byte = counted ? static_cast<char>(byte - 1) : static_cast<char>(byte == '1' ? '2' : '1');
        const CPelionMode after = decode(changed);
        for (const Setting& other : settings::kSettings) {
            if (other.coding == settings::Coding::kGuests) {
                EXPECT_TRUE(after.m_guests == before.m_guests) << setting.key;
                continue;
            }
            const bool same = other.text ? after.*other.text == before.*other.text
                                         : after.*other.flag == before.*other.flag;
            EXPECT_EQ(same, &other != &setting) << setting.key << " changed, " << other.key;
        }
    }
}
