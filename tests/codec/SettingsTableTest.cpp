#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Decimal.h"
#include "DeviceImages.h"
#include "Frame.h"
#include "FrameChanges.h"
#include "PelionMode.h"
#include "ReferenceRecord.h"
#include "SettingsTable.h"

namespace {

using settings::Setting;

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

// The row's setting in `record` set to another value its rule takes (for
// the guest table, slot 0), and that value as the record holds it.
CString ChangeSetting(CPelionMode& record, const Setting& row) {
    if (row.flag) {
        record.*row.flag = !(record.*row.flag);
        return record.*row.flag ? u"on" : u"off";
    }
    CString& text = row.text ? record.*row.text : record.m_guests[0];
    CString other;
    if (row.rule.kind == field_rules::Rule::Kind::kBelow) {
        other = CString::FromUtf8(std::to_string((ReadDecimal(text) + 1) % row.rule.bound));
    } else {
        other = CString::FromUtf8(std::string(static_cast<std::size_t>(row.rule.digits.max), '9'));
    }
    text = other;
    return other;
}

CString Held(const CPelionMode& record, const Setting& row) {
    if (row.flag) return record.*row.flag ? u"on" : u"off";
    return row.text ? record.*row.text : record.m_guests[0];
}

}  // namespace

// One setting changed in the reference record changes one frame, the one
// that writes the row's first address; uploaded, it changes the device's
// memory inside the row's addresses and nowhere else; and the device's dump
// gives it back as it was sent.
TEST(SettingsTable, EachSettingTravelsInOneFrameToItsOwnMemoryAlone) {
    const CPelionMode reference = ReferenceRecord();
    const std::vector<std::string> referenceFrames = reference.EncodeFrames();
    const CDeviceMemory before = AfterFrames(referenceFrames);
    for (const Setting& row : settings::kSettings) {
        SCOPED_TRACE(std::string(row.key));
        CPelionMode changed = reference;
        const CString sent = ChangeSetting(changed, row);
        const std::vector<std::string> frames = changed.EncodeFrames();
        ASSERT_EQ(frames.size(), referenceFrames.size());
        std::vector<int> differing;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (frames[i] != referenceFrames[i]) differing.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(differing, std::vector<int>{FrameWriting(frames, row.address)});

        const CDeviceMemory after = AfterFrames(frames, before);
        int changedBytes = 0;
        for (int address = 0; address < static_cast<int>(CDeviceMemory::kSize); ++address) {
            if (after.Byte(address) == before.Byte(address)) continue;
            ++changedBytes;
            EXPECT_TRUE(address >= row.address && address < row.address + row.length) << address;
        }
        EXPECT_GT(changedBytes, 0);

        CPelionMode back;
        back.DecodeDump("#GPRS2#" + after.Dump());
        EXPECT_EQ(Held(back, row).ToUtf8(), sent.ToUtf8());
    }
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
