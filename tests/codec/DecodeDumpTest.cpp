#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PelionMode.h"
#include "SameSettings.h"

namespace {

using Patches = std::vector<std::pair<std::size_t, std::string>>;

// A complete dump of zero bytes with the given bytes put at their offsets.
std::string DumpWith(const Patches& patches, std::size_t size = 1816) {
    std::string dump(size, '\0');
    // Patches apply in order, so a later one overwrites an earlier one where they overlap. A patch
    // must end within the dump: one that ran past the end would lengthen the string, and an offset
    // beyond the end makes replace throw.
    for (const auto& [offset, bytes] : patches) dump.replace(offset, bytes.size(), bytes);
    return dump;
}

CPelionMode Decoded(const std::string& dump) {
    CPelionMode mode;
    mode.DecodeDump("#GPRS2#" + dump);
    return mode;
}

using Field = std::function<CString(const CPelionMode&)>;

// One decode and the one field it is judged by; the other fields may hold anything, as the patches
// around a slot also change them.
struct TextCase {
    const char* name;
    Patches patches;
    Field field;
    CString expected;
};

const Field kAdmin = [](const CPelionMode& m) { return m.m_admin; };
const Field kPassword = [](const CPelionMode& m) { return m.m_password; };
const Field kRelayOnTime = [](const CPelionMode& m) { return m.m_relayOnTime; };
// The slot is captured by value because the returned function outlives this call.
Field Guest(int slot) {
    return [slot](const CPelionMode& m) { return m.m_guests[static_cast<std::size_t>(slot)]; };
}

// Guest slots are seven bytes wide and lie in two runs. Slots 0 to 24 start at 11 + 7 * slot, so
// slot 24 is at 179 and ends at 185, just before the administrator's length byte at 186. Slots
// from 25 start at 228 + 7 * (slot - 25), so slot 249 is at 1796 and ends just before the set
// second at 1803. An administrator length of 255 covers 187 to 441, on through the relay message
// switch at 207 and into the second run.
TEST(DecodeDump, TextFields) {
    const std::string digits255(255, '7');
    // A "9" patched right beside a slot would show up in the text if the slot were read one byte
    // off. Text with a zero byte inside needs an explicit length, or the string would end there.
    // Its literal is split after the escape, since a hex escape takes in all the hex digits that
    // follow it.
    const TextCase cases[] = {
        {"admin length 0", {{186, std::string(1, '\0')}, {187, "5550"}}, kAdmin, u""},
        {"admin length 8", {{186, "\x08"}, {187, "55501234"}}, kAdmin, u"55501234"},
        {"admin stops at its length", {{186, "\x03"}, {187, "55501234"}}, kAdmin, u"555"},
        {"admin length 255 runs on",
         {{186, "\xFF"}, {187, digits255}},
         kAdmin,
         CString(std::u16string(255, u'7'))},
        {"admin trimmed", {{186, "\x06"}, {187, " 12\t3 "}}, kAdmin, u"12\t3"},
        {"password", {{0, "80726"}}, kPassword, u"80726"},
        {"password trimmed", {{0, " 12  "}}, kPassword, u"12"},
        {"password of zero bytes", {}, kPassword, u""},
        {"relay on-time keeps leading zeros", {{5, "00001"}}, kRelayOnTime, u"00001"},
        {"relay on-time not trimmed", {{5, " 1 2 "}}, kRelayOnTime, u" 1 2 "},
        {"relay on-time stops at a zero byte",
         {{5, std::string("12\x00"
                          "45",
                          5)}},
         kRelayOnTime,
         u"12"},
        {"guest of seven digits", {{11, "5550001"}}, Guest(0), u"5550001"},
        {"guest of three digits and blanks", {{11, "123    "}}, Guest(0), u"123"},
        {"guest of seven blanks", {{11, "       "}}, Guest(0), u""},
        {"guest with a zero byte after three digits",
         {{11, std::string("123\x00"
                           "567",
                           7)}},
         Guest(0),
         u"123"},
        {"guest slot 24 at 179", {{179, "2424242"}, {186, "9"}}, Guest(24), u"2424242"},
        {"guest slot 25 at 228", {{227, "9"}, {228, "2525252"}}, Guest(25), u"2525252"},
        {"guest slot 249 at 1796", {{1796, "2492492"}, {1803, "9"}}, Guest(249), u"2492492"},
        {"END inside a guest slot is text", {{11, "END"}}, Guest(0), u"END"},
        {"bytes 0x80-0xFF read as Windows-1252",
         {{11, "\x80\xE9\x9F\x8D"}},
         Guest(0),
         u"\u20AC\u00E9\u0178\u008D"},
        {"no-break space is trimmed",
         {{11,
           "\xA0"
           "12\xA0"}},
         Guest(0),
         u"12"},
        {"set hour 0x0C",
         {{1805, "\x0C"}},
         [](const CPelionMode& m) { return m.m_setHour; },
         u"12"},
        {"hour 0x63 unchecked",
         {{1811, "\x63"}},
         [](const CPelionMode& m) { return m.m_group2Hour; },
         u"99"},
        {"set second 0xFF",
         {{1803, "\xFF"}},
         [](const CPelionMode& m) { return m.m_setSecond; },
         u"255"},
        {"group 1 value 03 E7",
         {{1812, "\x03\xE7"}},
         [](const CPelionMode& m) { return m.m_group1Value; },
         u"999"},
        {"group 2 value FF FF",
         {{1814, "\xFF\xFF"}},
         [](const CPelionMode& m) { return m.m_group2Value; },
         u"65535"},
        {"zero time", {}, [](const CPelionMode& m) { return m.m_group1Minute; }, u"0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.field(Decoded(DumpWith(c.patches))).ToUtf8(), c.expected.ToUtf8()) << c.name;
    }
}

TEST(DecodeDump, TimesComeFromTheirOwnOffsets) {
    Patches patches;
    // Each of the 13 bytes from 1803 to 1815 gets its own number, so a field read from a
    // neighbour's offset gives a wrong result. The two values are high byte first: 10 * 256 + 11 =
    // 2571 and 12 * 256 + 13 = 3085.
    for (std::size_t i = 0; i < 13; ++i) patches.push_back({1803 + i, std::string(1, char(i + 1))});
    const CPelionMode mode = Decoded(DumpWith(patches));
    const std::pair<CString, const char*> expected[] = {
        {mode.m_setSecond, "1"},      {mode.m_setMinute, "2"},    {mode.m_setHour, "3"},
        {mode.m_group1Second, "4"},   {mode.m_group1Minute, "5"}, {mode.m_group1Hour, "6"},
        {mode.m_group2Second, "7"},   {mode.m_group2Minute, "8"}, {mode.m_group2Hour, "9"},
        {mode.m_group1Value, "2571"},  // 0x0A 0x0B
        {mode.m_group2Value, "3085"},  // 0x0C 0x0D
    };
    for (const auto& [field, text] : expected) EXPECT_EQ(field.ToUtf8(), text);
}

TEST(DecodeDump, SwitchesAreOnOnlyForTheCharacterOne) {
    // 0xB1 is the character '1' (0x31) with its top bit set, and 0x01 is the number one; neither
    // counts as on.
    const std::pair<const char*, bool> bytes[] = {
        {"1", true}, {"0", false}, {"\x01", false}, {"\xB1", false}, {"", false}};
    for (const auto& [byte, on] : bytes) {
        // A literal whose first byte is its terminator becomes a string of one zero byte, so each
        // case patches exactly one byte.
        const std::string value = *byte ? byte : std::string(1, '\0');
        EXPECT_EQ(Decoded(DumpWith({{10, value}})).m_ssm, on) << int(value[0]);
        EXPECT_EQ(Decoded(DumpWith({{207, value}})).m_relayMsg, on) << int(value[0]);
    }
    // Each switch reads only its own byte.
    EXPECT_FALSE(Decoded(DumpWith({{10, "1"}})).m_relayMsg);
    EXPECT_FALSE(Decoded(DumpWith({{207, "1"}})).m_ssm);
}

TEST(DecodeDump, RemovesSevenCharactersEveryTime) {
    CPelionMode mode;
    mode.DecodeDump("XXXXXXX" + DumpWith({{0, "12345"}, {7, "67890"}}));
    EXPECT_EQ(mode.m_password, CString(u"12345"));
    EXPECT_EQ(mode.Dump().size(), 1816u);
    EXPECT_EQ(mode.m_dumpMissing, 0u);
    // Its own bytes again: seven more go, marker or not.
    mode.DecodeDump(mode.Dump());
    EXPECT_EQ(mode.Dump().size(), 1809u);
    EXPECT_EQ(mode.m_password, CString(u"67890"));
}

TEST(DecodeDump, BytesAfterTheDumpMakeNoDifference) {
    const std::string dump = DumpWith({{0, "80726"}, {186, "\x02"}, {187, "77"}, {1815, "\x05"}});
    const CPelionMode plain = Decoded(dump);
    const CPelionMode trailed = Decoded(dump + "END" +
                                        std::string("\x00\xFF"
                                                    "END",
                                                    5));
    EXPECT_EQ(trailed.m_password, plain.m_password);
    EXPECT_EQ(trailed.m_admin, plain.m_admin);
    // The zero at 1814 and the 5 at 1815 make 5; the trailing text is not drawn into the value.
    EXPECT_EQ(trailed.m_group2Value, CString(u"5"));
    EXPECT_EQ(trailed.m_dumpMissing, 0u);
}

TEST(DecodeDump, EverySlotIsReplaced) {
    CPelionMode mode;
    for (auto& guest : mode.m_guests) guest = u"old";
    mode.m_admin = u"old";
    mode.m_ssm = true;
    mode.DecodeDump("#GPRS2#" + DumpWith({{11, "1234567"}}));
    EXPECT_EQ(mode.m_guests[0], CString(u"1234567"));
    for (std::size_t k = 1; k < mode.m_guests.size(); ++k)
        EXPECT_TRUE(mode.m_guests[k].IsEmpty()) << k;
    EXPECT_TRUE(mode.m_admin.IsEmpty());
    EXPECT_FALSE(mode.m_ssm);
}

// A dump with every field non-zero, so a cut anywhere changes something.
std::string BusyDump() {
    std::string dump(1816, '\0');
    // Each byte is the last digit of its own offset, so expected text can be worked out from where
    // a field starts.
    for (std::size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<char>('0' + i % 10);
    // The pattern would put '0' here and '7' at 207, and both switches would read as off.
    dump[10] = '1';
    // Twenty characters from 187 end at 206, so the administrator stops just short of the switch
    // at 207.
    dump[186] = 20;
    dump[207] = '1';
    return dump;
}

void ExpectSameFields(const CPelionMode& a, const CPelionMode& b, std::size_t size) {
    ExpectSameSettings(a, b, "size " + std::to_string(size));
}

// Every length from empty to one byte short: the missing bytes read as zero
// bytes, the record counts them, and nothing is read past the end (the
// sanitizer build checks the last part).
TEST(DecodeDump, ShortDumpsReadMissingBytesAsZero) {
    const std::string full = BusyDump();
    for (std::size_t size = 0; size < full.size(); ++size) {
        const std::string cut = full.substr(0, size);
        const CPelionMode shortMode = Decoded(cut);
        const CPelionMode padded = Decoded(cut + std::string(full.size() - size, '\0'));
        ExpectSameFields(shortMode, padded, size);
        // The count is checked apart from the settings, as it must differ between the two records.
        // ASSERT ends the test at the first wrong length instead of repeating the failure for
        // those after it.
        ASSERT_EQ(shortMode.m_dumpMissing, full.size() - size) << size;
        ASSERT_EQ(padded.m_dumpMissing, 0u);
    }
}

TEST(DecodeDump, ShortDumpsOfNote) {
    const std::string full = BusyDump();
    {
        const CPelionMode empty = Decoded("");
        EXPECT_TRUE(empty.m_password.IsEmpty());
        EXPECT_FALSE(empty.m_ssm);
        EXPECT_EQ(empty.m_group2Value, CString(u"0"));
        EXPECT_EQ(empty.m_dumpMissing, 1816u);
    }
    {
        const CPelionMode seven = Decoded(full.substr(0, 7));
        EXPECT_EQ(seven.m_password, CString(u"01234"));
        EXPECT_EQ(seven.m_relayOnTime, CString(u"56"));
        EXPECT_FALSE(seven.m_ssm);  // offset 10 lies past the end
    }
    {
        const CPelionMode twoHundred = Decoded(full.substr(0, 200));
        EXPECT_TRUE(twoHundred.m_ssm);
        EXPECT_EQ(twoHundred.m_admin, CString(u"7890123456789"));  // offsets 187..199
        EXPECT_FALSE(twoHundred.m_relayMsg);
        EXPECT_EQ(twoHundred.m_guests[24], CString(u"9012345"));
        EXPECT_TRUE(twoHundred.m_guests[25].IsEmpty());
        EXPECT_EQ(twoHundred.m_setHour, CString(u"0"));
    }
    {
        const CPelionMode oneShort = Decoded(full.substr(0, 1815));
        EXPECT_EQ(oneShort.m_group2Value,
                  CString(u"13312"));  // 0x34, then a missing byte: 52 * 256
        EXPECT_EQ(oneShort.m_dumpMissing, 1u);
    }
    {
        // The length byte runs past the end of a short dump.
        std::string cut = full.substr(0, 190);
        cut[186] = '\xFF';
        const CPelionMode runOn = Decoded(cut);
        EXPECT_EQ(runOn.m_admin, CString(u"789"));
        EXPECT_EQ(runOn.m_dumpMissing, 1626u);
    }
    {
        // Shorter than the marker itself.
        CPelionMode tiny;
        tiny.DecodeDump("#GP");
        EXPECT_TRUE(tiny.Dump().empty());
        EXPECT_EQ(tiny.m_dumpMissing, 1816u);
    }
}

TEST(DumpAccess, NeverPastTheEnd) {
    CPelionMode mode;
    mode.DecodeDump("#GPRS2#" + std::string("1\xFF\x00", 3));
    EXPECT_EQ(mode.DumpSubstr(1, 10), std::string("\xFF\x00", 2));
    EXPECT_EQ(mode.DumpSubstr(3, 1), "");
    EXPECT_EQ(mode.DumpSubstr(4, 1), "");
    EXPECT_EQ(mode.DumpSubstr(0, 0), "");
    EXPECT_EQ(mode.DumpByteAt(1), 255);
    EXPECT_EQ(mode.DumpByteAt(3), 0);
    EXPECT_EQ(mode.DumpByteAt(1000), 0);
    EXPECT_TRUE(mode.DumpFlagAt(0));
    EXPECT_FALSE(mode.DumpFlagAt(1));
    EXPECT_FALSE(mode.DumpFlagAt(3));
    EXPECT_FALSE(mode.DumpFlagAt(1000));
}

}  // namespace
