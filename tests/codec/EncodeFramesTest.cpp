/*
 * Pins the bytes that EncodeFrames makes from a settings record. ExpectFrames encodes a record and
 * compares the frame count and chosen frames as hex text, for the reference record and for a table
 * of edits to new records. The other tests parse the guest frames to see which addresses they
 * write, encode one record twice, and check what Reset leaves after a decode.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DeviceImages.h"
#include "DeviceMemory.h"
#include "MemoryMap.h"
#include "HexBytes.h"
#include "PelionMode.h"
#include "ReferenceFrames.h"
#include "ReferenceRecord.h"
#include "SameSettings.h"

namespace {

// Reference settings whose frames are known byte for byte; the password is 80726.
CPelionMode WorkedExample() { return ReferenceRecord(); }

using IndexedFrames = std::vector<std::pair<std::size_t, const char*>>;

void ExpectFrames(const CPelionMode& mode, std::size_t count, const IndexedFrames& expected,
                  const char* name) {
    const std::vector<std::string> frames = mode.EncodeFrames();
    // The count is asserted first because the loop indexes frames directly; expected indexes must
    // lie below count. A failed ASSERT leaves only this helper, so a caller's table goes on with
    // its next case.
    ASSERT_EQ(frames.size(), count) << name;
    for (const auto& [index, hex] : expected) {
        EXPECT_EQ(ToHex(frames[index]), hex) << name << ", frame " << index;
    }
}

TEST(EncodeFrames, WorkedExampleByteForByte) {
    const CPelionMode mode = WorkedExample();
    const IndexedFrames expected(std::begin(kReferenceFrames), std::end(kReferenceFrames));
    ExpectFrames(mode, kReferenceFrameCount, expected, "worked example");
}

// The two leading bytes give the length up to the trailer: 0x0027 is 39, thirteen triples of a
// two-byte address and a value. 45 4E 44 is "END" in ASCII and is not counted.
constexpr const char* kZeroTimes =
    "00 27 00 E9 00 00 E8 00 00 E7 00 00 EC 00 00 EB 00 00 EA 00 00 EF 00 00 EE 00 00 ED 00 "
    "00 F0 00 00 F1 00 00 F2 00 00 F3 00 45 4E 44";
// 0x3F is 63 bytes, or 21 triples: the character count 0x14 (20) at 0x00BC, then one digit each at
// 0x00BD to 0x00D0.
constexpr const char* kTwentyDigitAdmin =
    "00 3F 00 BC 14 00 BD 31 00 BE 32 00 BF 33 00 C0 34 00 C1 35 00 C2 36 00 C3 37 00 C4 38 "
    "00 C5 39 00 C6 30 00 C7 31 00 C8 32 00 C9 33 00 CA 34 00 CB 35 00 CC 36 00 CD 37 00 CE 38 "
    "00 CF 39 00 D0 30 45 4E 44";

struct EncodeCase {
    const char* name;
    std::function<void(CPelionMode&)> setup;
    std::size_t frameCount;
    IndexedFrames frames;
};

// A new record gives 67 frames: 0 and 1, then 64 for the guests (2 to 65), and the times last
// (66). A password or relay on-time inserts a frame at index 2, so the count becomes 68 and the
// times move to 67.
TEST(EncodeFrames, EdgeCases) {
    const EncodeCase cases[] = {
        {"new record",
         [](CPelionMode&) {},
         67,
         {{0, "00 03 00 BC 00 45 4E 44"},
          {1, "00 06 00 0C 30 00 D1 30 45 4E 44"},
          {66, kZeroTimes}}},
        {"relay on-time of three characters",
         [](CPelionMode& m) { m.m_relayOnTime = u"123"; },
         68,
         {{2, "00 09 00 07 31 00 08 32 00 09 33 45 4E 44"}}},
        {"empty password moves the later frames up",
         [](CPelionMode& m) { m.m_relayOnTime = u"00005"; },
         68,
         {{2, "00 0F 00 07 30 00 08 30 00 09 30 00 0A 30 00 0B 35 45 4E 44"}, {67, kZeroTimes}}},
        {"password of seven characters",
         [](CPelionMode& m) { m.m_password = u"1234567"; },
         68,
         {{2, "00 0F 00 02 31 00 03 32 00 04 33 00 05 34 00 06 35 45 4E 44"}}},
        {"guest numbers cut to seven and padded with blanks",
         [](CPelionMode& m) {
             // A slot is seven bytes and this frame holds four: slot 0 at 0x000D keeps 1 to 7,
             // slot 1 at 0x0014 gets three digits and four blanks (0x20), and two empty slots are
             // blank up to 0x0028.
             m.m_guests[0] = u"123456789";
             m.m_guests[1] = u"123";
         },
         67,
         {{2,
           "00 54 00 0D 31 00 0E 32 00 0F 33 00 10 34 00 11 35 00 12 36 00 13 37 00 14 31 "
           "00 15 32 00 16 33 00 17 20 00 18 20 00 19 20 00 1A 20 00 1B 20 00 1C 20 00 1D 20 "
           "00 1E 20 00 1F 20 00 20 20 00 21 20 00 22 20 00 23 20 00 24 20 00 25 20 00 26 20 "
           "00 27 20 00 28 20 45 4E 44"}}},
        {"time texts read as byte numbers",
         [](CPelionMode& m) {
             // 300 is 0x12C and only its low byte 2C is sent; " 7x" reads as 7, -1 becomes FF, and
             // 65535 fills both bytes of its group value.
             m.m_setHour = u"300";
             m.m_setSecond = u" 7x";
             m.m_group1Hour = u"-1";
             m.m_group2Value = u"65535";
         },
         67,
         {{66,
           "00 27 00 E9 2C 00 E8 00 00 E7 07 00 EC FF 00 EB 00 00 EA 00 00 EF 00 00 EE 00 "
           "00 ED 00 00 F0 00 00 F1 00 00 F2 FF 00 F3 FF 45 4E 44"}}},
        {"group values beyond 16 bits and below zero",
         [](CPelionMode& m) {
             // -1 goes out as 00 FF, not FF FF. 70000 is 0x11170, of which the lower 16 bits, 11
             // 70, remain.
             m.m_group1Value = u"-1";
             m.m_group2Value = u"70000";
         },
         67,
         {{66,
           "00 27 00 E9 00 00 E8 00 00 E7 00 00 EC 00 00 EB 00 00 EA 00 00 EF 00 00 EE 00 "
           "00 ED 00 00 F0 00 00 F1 FF 00 F2 11 00 F3 70 45 4E 44"}}},
        {"administrator number of twenty characters",
         [](CPelionMode& m) { m.m_admin = u"12345678901234567890"; },
         67,
         {{0, kTwentyDigitAdmin}}},
        // Only the first twenty reach the device; nothing lands on 0x00D1.
        {"administrator number beyond twenty characters",
         [](CPelionMode& m) { m.m_admin = u"1234567890123456789012345"; },
         67,
         {{0, kTwentyDigitAdmin}}},
        {"characters beyond Latin-1 sent as their low byte",
         [](CPelionMode& m) {
             m.m_admin = u"\u00E9";
             m.m_password = u"\u20AC";
         },
         68,
         {{0, "00 06 00 BC 01 00 BD E9 45 4E 44"}, {2, "00 03 00 02 AC 45 4E 44"}}},
    };
    for (const auto& c : cases) {
        CPelionMode mode;
        c.setup(mode);
        ExpectFrames(mode, c.frameCount, c.frames, c.name);
    }
}

// Needs a record without password and on-time, since only then do the guest frames sit at 2 to 65.
TEST(EncodeFrames, EmptyGuestTableRewritesTheWholeGuestArea) {
    const std::vector<std::string> modeFrames = CPelionMode().EncodeFrames();
    ASSERT_EQ(modeFrames.size(), 67u);
    std::set<int> written;
    for (std::size_t i = 2; i < 66; ++i) {
        const auto entries = CDeviceMemory::ParseFrame(modeFrames[i]);
        ASSERT_TRUE(entries) << i;
        for (const WriteEntry& e : *entries) {
            EXPECT_EQ(e.value, 0x20) << i;
            EXPECT_TRUE(written.insert(e.address).second) << "written twice: " << e.address;
        }
    }
    // Both ends are inclusive. The areas hold 175, six times 252, and 63 addresses, 1750 in all:
    // 250 slots of seven bytes.
    const std::pair<int, int> guestAreas[] = {
        {0x000D, 0x00BB}, {0x0100, 0x01FB}, {0x0200, 0x02FB}, {0x0300, 0x03FB},
        {0x0400, 0x04FB}, {0x0500, 0x05FB}, {0x0600, 0x06FB}, {0x0700, 0x073E},
    };
    std::set<int> expected;
    for (const auto& [first, last] : guestAreas) {
        for (int a = first; a <= last; ++a) expected.insert(a);
    }
    EXPECT_EQ(written, expected);
}

TEST(EncodeFrames, AgainGivesTheSameFramesAndLeavesTheFields) {
    // A second encode starts the guests from the first slot again: any state
    // left by the first would shift the guest frames.
    const CPelionMode mode = WorkedExample();
    const std::vector<std::string> first = mode.EncodeFrames();
    ASSERT_EQ(first.size(), kReferenceFrameCount);
    EXPECT_EQ(mode.EncodeFrames(), first);
    EXPECT_EQ(mode.m_admin, CString(u"55501234"));
    EXPECT_EQ(mode.m_guests[249], CString(u"5550250"));
    EXPECT_EQ(mode.m_group2Value, CString(u"999"));
}

// Reset forgets the decoded reply's bytes, and only those.
TEST(Record, ResetForgetsTheReplyAndKeepsTheSettings) {
    CPelionMode mode = WorkedExample();
    mode.DecodeDump("#GPRS2#" + AfterUpload(mode).Dump() + "END");
    // The kept bytes are the settings plus the three of "END"; the "#GPRS2#" marker is not among
    // them.
    ASSERT_EQ(mode.Dump().size(), DumpLayout::kSize + 3);
    mode.Reset();
    EXPECT_TRUE(mode.Dump().empty());
    ExpectSameSettings(mode, WorkedExample());
}

}  // namespace
