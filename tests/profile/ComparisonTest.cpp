// The comparison of what an upload changes: each setting on its own, guests
// added, removed and moved, nothing and everything changed; and the frames it
// names are those a changes-only upload sends to a device holding the bytes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Comparison.h"
#include "DeviceMemory.h"
#include "FrameChanges.h"
#include "ReferenceRecord.h"

namespace {

using profile::Change;

// The settings bytes of a device the reference record was uploaded into, as
// the device's own memory sends them.
std::string ReferenceDeviceSettings() {
    // The bytes are built by running the record's own frames through the device memory, so the
    // baseline depends on the encoder and on ApplyFrame. EXPECT_TRUE is used because an ASSERT
    // cannot return from a function that gives back a string; a refused frame fails the test, but
    // the dump is still returned.
    CPelionMode record = ReferenceRecord();
    const std::vector<std::string> recordFrames = record.EncodeFrames();
    CDeviceMemory memory;
    for (const std::string& frame : recordFrames) EXPECT_TRUE(memory.ApplyFrame(frame));
    return memory.Dump();
}

// One edit of the reference record and what the comparison must say about it. The order inside
// both lists matters, since they are compared as whole vectors.
struct Row {
    const char* what;
    std::function<void(CPelionMode&)> edit;
    std::vector<Change> changes;
    // Guest frames take indexes 4 to 67. Page 0 has 7 of them and pages 1 and 2 have 9 each, so
    // slot index 100, in the first frame of page 3, is expected in frame 4 + 7 + 9 + 9 = 29.
    std::vector<std::size_t> frames;  // of the reference layout: 0 admin, 1 switches,
                                      // 2 password, 3 relay on-time, 4.. guests, 68 times
};

// The expected lists are written out by hand and the frames are also checked against
// ChangedFrames, so a mistake shared by the comparison and the upload still shows against the
// table.
TEST(Comparison, EachChangeByTheWindowsNameWithTheFramesThatCarryIt) {
    // The two group values are chosen to touch one byte each: 300 is 0x012C and 301 is 0x012D,
    // while 999 is 0x03E7 and 743 is 0x02E7. A comparison that looked at only one byte of the pair
    // would miss one of these rows. The hour "012" encodes to the same 12 the device holds, so
    // text that differs must not count as a change by itself.
    const Row rows[] = {
        {"nothing changed", [](CPelionMode&) {}, {}, {}},
        {"admin number",
         [](CPelionMode& r) { r.m_admin = u"5550123456"; },
         {{"Phone Number 1", "admin", "55501234", "5550123456"}},
         {0}},
        {"password",
         [](CPelionMode& r) { r.m_password = u"11111"; },
         {{"Password", "password", "80726", "11111"}},
         {2}},
        {"relay on-time",
         [](CPelionMode& r) { r.m_relayOnTime = u"00120"; },
         {{"Relay On Time", "relayOnTime", "00005", "00120"}},
         {3}},
        {"SSM off",
         [](CPelionMode& r) { r.m_ssm = false; },
         {{"SSM", "ssm", "true", "false", {}, {}, true}},
         {1}},
        {"Relay Msg on",
         [](CPelionMode& r) { r.m_relayMsg = true; },
         {{"Relay Msg", "relayMsg", "false", "true", {}, {}, true}},
         {1}},
        {"both switches",
         [](CPelionMode& r) {
             // Both switches travel in frame 1, so two changes must name that frame once, not
             // twice.
             r.m_ssm = false;
             r.m_relayMsg = true;
         },
         {{"SSM", "ssm", "true", "false", {}, {}, true},
          {"Relay Msg", "relayMsg", "false", "true", {}, {}, true}},
         {1}},
        {"set hour",
         [](CPelionMode& r) { r.m_setHour = u"7"; },
         {{"Set Hour", "setHour", "12", "7"}},
         {68}},
        {"set minute",
         [](CPelionMode& r) { r.m_setMinute = u"0"; },
         {{"Set Minute", "setMinute", "30", "0"}},
         {68}},
        {"set second",
         [](CPelionMode& r) { r.m_setSecond = u"59"; },
         {{"Set Second", "setSecond", "45", "59"}},
         {68}},
        {"group1 hour",
         [](CPelionMode& r) { r.m_group1Hour = u"2"; },
         {{"group1 Hour", "group1Hour", "1", "2"}},
         {68}},
        {"group1 minute",
         [](CPelionMode& r) { r.m_group1Minute = u"3"; },
         {{"group1 Minute", "group1Minute", "2", "3"}},
         {68}},
        {"group1 second",
         [](CPelionMode& r) { r.m_group1Second = u"4"; },
         {{"group1 Second", "group1Second", "3", "4"}},
         {68}},
        {"group1 value, low byte only",
         [](CPelionMode& r) { r.m_group1Value = u"301"; },
         {{"group1 Value", "group1Value", "300", "301"}},
         {68}},
        {"group2 hour",
         [](CPelionMode& r) { r.m_group2Hour = u"0"; },
         {{"group2 Hour", "group2Hour", "23", "0"}},
         {68}},
        {"group2 minute",
         [](CPelionMode& r) { r.m_group2Minute = u"1"; },
         {{"group2 Minute", "group2Minute", "59", "1"}},
         {68}},
        {"group2 second",
         [](CPelionMode& r) { r.m_group2Second = u"2"; },
         {{"group2 Second", "group2Second", "58", "2"}},
         {68}},
        {"group2 value, high byte only",
         [](CPelionMode& r) { r.m_group2Value = u"743"; },
         {{"group2 Value", "group2Value", "999", "743"}},
         {68}},
        {"the same number written otherwise changes nothing",
         [](CPelionMode& r) { r.m_setHour = u"012"; },
         {},
         {}},
        {"a guest added in a free slot of page 3",
         [](CPelionMode& r) { r.m_guests[100] = u"5550101"; },
         {{"Guest 101", "guests[100]", "", "5550101"}},
         {4 + 7 + 9 + 9 + 0}},  // slots 97..100 are the first frame of page 3
        {"a guest removed",
         [](CPelionMode& r) { r.m_guests[249] = u""; },
         {{"Guest 250", "guests[249]", "5550250", ""}},
         {67}},
        {"a guest moved to the next slot",
         [](CPelionMode& r) {
             // A move has no form of its own: it is one slot emptied and another filled. Both
             // slots lie in frame 4, which is listed once.
             r.m_guests[1] = u"";
             r.m_guests[2] = u"5550002";
         },
         {{"Guest 2", "guests[1]", "5550002", ""}, {"Guest 3", "guests[2]", "", "5550002"}},
         {4}},
        {"two guests swapped across pages",
         [](CPelionMode& r) {
             // Slots 0 and 249 lie in the first and the last guest frame, so the swap needs two
             // frames, and the changes come in slot order.
             r.m_guests[0] = u"5550250";
             r.m_guests[249] = u"5550001";
         },
         {{"Guest 1", "guests[0]", "5550001", "5550250"},
          {"Guest 250", "guests[249]", "5550250", "5550001"}},
         {4, 67}},
    };
    // Built once for the whole table, as the rows edit only their own copy of the record and leave
    // these bytes alone.
    const std::string device = ReferenceDeviceSettings();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh record for each row keeps one row's edit from leaking into the next.
        CPelionMode wanted = ReferenceRecord();
        row.edit(wanted);
        const profile::Comparison comparison = profile::CompareUpload(device, wanted);
        EXPECT_EQ(comparison.changes, row.changes);
        EXPECT_EQ(comparison.frames, row.frames);
        EXPECT_EQ(comparison.Same(), row.changes.empty());
        const std::vector<std::string> wantedFrames = wanted.EncodeFrames();
        // frameCount is the size of a full upload, not of the changed part, so it stays the same
        // size as the encoded frames even when nothing differs.
        EXPECT_EQ(comparison.frameCount, wantedFrames.size());
        // Frame indexes only mean something against the same encoding, so ChangedFrames gets the
        // frames of this row's record and the same device bytes.
        EXPECT_EQ(comparison.frames, ChangedFrames(wantedFrames, device));
    }
}

// The guests a comparison lists are named where the names know them; the
// rest of it is what it is without names.
TEST(Comparison, NamesTheGuestsItLists) {
    // Slot 0 loses its number and slot 1 gets another one, so the names are needed on the old side
    // of one change and on the new side of the other.
    CPelionMode wanted = ReferenceRecord();
    wanted.m_guests[0].Empty();
    wanted.m_guests[1] = u"6100592";
    // 5550002 is left out on purpose: a number without a name must be printed bare, with no empty
    // brackets.
    const phone_book::Names names{{"5550001", "Anna Rossi"}, {"6100592", "Marco"}};
    const profile::Comparison named =
        profile::CompareUpload(ReferenceDeviceSettings(), wanted, names);
    const profile::Comparison plain = profile::CompareUpload(ReferenceDeviceSettings(), wanted);
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(named.changes.size(), 2u);
    EXPECT_EQ(profile::ChangeLine(named.changes[0]), "Guest 1: 5550001 (Anna Rossi) -> (empty)");
    EXPECT_EQ(profile::ChangeLine(named.changes[1]), "Guest 2: 5550002 -> 6100592 (Marco)");
    EXPECT_EQ(profile::ChangeLine(plain.changes[0]), "Guest 1: 5550001 -> (empty)");
    // Names may alter only the text of a change, never which frames would be sent.
    EXPECT_EQ(named.frames, plain.frames);
    EXPECT_EQ(named.frameCount, plain.frameCount);
}

// Each value set here differs from the reference record, including the slots that are free there,
// so no setting or guest can drop out of the list unnoticed.
TEST(Comparison, EveryFieldChanged) {
    CPelionMode wanted;
    wanted.m_admin = u"1234567890123456";
    wanted.m_password = u"12345";
    wanted.m_relayOnTime = u"99999";
    wanted.m_ssm = false;
    wanted.m_relayMsg = true;
    // These go to the fields in the order below, so set time becomes 1, 2, 3, group1 becomes 4, 5,
    // 6 and group2 becomes 7, 8, 9. None equals the reference's 12:30:45, 1:2:3 or 23:59:58 in the
    // same place.
    const CString times[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
    CString* fields[] = {&wanted.m_setHour,    &wanted.m_setMinute,    &wanted.m_setSecond,
                         &wanted.m_group1Hour, &wanted.m_group1Minute, &wanted.m_group1Second,
                         &wanted.m_group2Hour, &wanted.m_group2Minute, &wanted.m_group2Second};
    for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = times[i];
    wanted.m_group1Value = u"1";
    wanted.m_group2Value = u"2";
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        // Numbers from 6000000 up cannot meet the reference's 555 numbers, so every slot counts as
        // changed.
        wanted.m_guests[slot] = CString::FromUtf8(std::to_string(6000000 + slot));
    }
    const std::string device = ReferenceDeviceSettings();
    // The 16 settings are the admin number, password, relay on-time, two switches, nine times and
    // two group values.
    const profile::Comparison comparison = profile::CompareUpload(device, wanted);
    // 16 settings and 250 guest slots, each once, in the screen's order.
    ASSERT_EQ(comparison.changes.size(), 16u + 250u);
    EXPECT_EQ(comparison.changes.front(),
              (Change{"Phone Number 1", "admin", "55501234", "1234567890123456"}));
    EXPECT_EQ(comparison.changes[15], (Change{"group2 Value", "group2Value", "999", "2"}));
    // Guests follow the settings, so slot i stands at index 16 + i. Index 18 below is therefore
    // slot 2, which the reference leaves free.
    EXPECT_EQ(comparison.changes[16], (Change{"Guest 1", "guests[0]", "5550001", "6000000"}));
    EXPECT_EQ(comparison.changes.back(),
              (Change{"Guest 250", "guests[249]", "5550250", "6000249"}));
    // A value is the profile's; only the line says "(empty)".
    EXPECT_EQ(comparison.changes[18].from, "");
    EXPECT_EQ(profile::ChangeLine(comparison.changes[18]), "Guest 3: (empty) -> 6000002");
    const std::vector<std::string> wantedFrames = wanted.EncodeFrames();
    // With all fields changed, a changes-only upload is as long as a full one.
    EXPECT_EQ(comparison.frames.size(), wantedFrames.size());
    EXPECT_EQ(comparison.frames, ChangedFrames(wantedFrames, device));
}

TEST(Comparison, AnEmptyTextLeavesTheDevicesValueAndSaysSo) {
    // No frame carries an empty password: the device keeps its own.
    CPelionMode wanted = ReferenceRecord();
    wanted.m_password = u"";
    const profile::Comparison kept = profile::CompareUpload(ReferenceDeviceSettings(), wanted);
    // The record differs from the device here, yet the upload would change nothing, and Same
    // answers for the upload.
    EXPECT_TRUE(kept.Same());
    // A device that never held one shows it as empty.
    const profile::Comparison fresh = profile::CompareUpload("", ReferenceRecord());
    // Empty settings bytes stand for the device that holds nothing; the comparison has to read
    // them as empty values.
    ASSERT_FALSE(fresh.changes.empty());
    EXPECT_EQ(fresh.changes[0], (Change{"Phone Number 1", "admin", "", "55501234"}));
    EXPECT_EQ(profile::ChangeLine(fresh.changes[0]), "Phone Number 1: (empty) -> 55501234");
}

// DecodeSettings must undo SettingsOf, or comparing a record with its own bytes would report
// changes.
TEST(Comparison, SettingsOfARecordDecodeToIt) {
    const CPelionMode back = profile::DecodeSettings(profile::SettingsOf(ReferenceRecord()));
    EXPECT_TRUE(profile::CompareUpload(profile::SettingsOf(ReferenceRecord()), back).Same());
    // The comparison alone would pass if a field were lost on both sides, so two values are read
    // directly: the last slot, and 300, which needs more than one byte.
    EXPECT_EQ(back.m_guests[249].ToUtf8(), "5550250");
    EXPECT_EQ(back.m_group1Value.ToUtf8(), "300");
}

}  // namespace
