/*
 * Checks the text helpers that the settings code relies on: device bytes to wide characters,
 * decimal reading, CString formatting, trimming and UTF-8 conversion, and the escaping and
 * clipping of text for a terminal. Most tests are tables of input and expected output, with the
 * edge cases as rows. They call the helpers directly and share no state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <set>
#include <string>

#include "CString.h"
#include "DataConversion.h"
#include "Decimal.h"
#include "SafeText.h"

namespace {

TEST(ToWide, StopsAtTheFirstZeroByte) {
    // The literals are split so that the digits after \x00 do not join the hex escape, and the
    // length is passed because construction from a plain literal would stop at the zero byte.
    const std::pair<std::string, std::u16string> cases[] = {
        {std::string("55\x00"
                     "1",
                     4),
         u"55"},
        {std::string("\x00"
                     "55",
                     3),
         u""},
        {"", u""},
        {"0123456789 #", u"0123456789 #"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(CDataConversion::ToWide(bytes).Str(), text);
}

// Anchors of the Windows-1252 table, including its five undefined bytes.
TEST(ToWide, HighBytesReadAsWindows1252) {
    const std::pair<unsigned char, char16_t> anchors[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9D, 0x009D},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& [byte, unit] : anchors) {
        EXPECT_EQ(CDataConversion::ToWide(std::string(1, static_cast<char>(byte))).Str(),
                  std::u16string(1, unit))
            << int(byte);
    }
}

TEST(ToWide, EveryByteGivesOneDistinctCharacter) {
    std::set<char16_t> seen;
    // Starts at 1 because a zero byte ends the text and would give no character. Outside 0x80 to
    // 0x9F the character has the same number as the byte.
    for (int byte = 1; byte < 256; ++byte) {
        const CString text = CDataConversion::ToWide(std::string(1, static_cast<char>(byte)));
        ASSERT_EQ(text.GetLength(), 1) << byte;
        EXPECT_TRUE(seen.insert(text[0]).second) << byte;
        if (byte < 0x80 || byte >= 0xA0) {
            EXPECT_EQ(text[0], byte);
        }
    }
    const std::string all = [] {
        std::string s;
        for (int byte = 1; byte < 256; ++byte) s.push_back(static_cast<char>(byte));
        return s;
    }();
    EXPECT_EQ(CDataConversion::ToWide(all).GetLength(), 255);
}

// Leading white space, U+3000 included, is skipped, then one sign is taken and ASCII digits are
// read up to the first other character. Without digits the result is 0, which is why "+-3" gives
// 0. Values beyond the signed 32-bit range stop at its ends instead of wrapping.
TEST(ReadDecimal, Table) {
    const std::pair<std::u16string, long> cases[] = {
        {u"", 0},
        {u"12", 12},
        {u"0300", 300},
        {u"  \t7", 7},
        {u"\u30009", 9},
        {u"-5", -5},
        {u"+8", 8},
        {u"12abc", 12},
        {u"1 2", 1},
        {u"abc", 0},
        {u"-", 0},
        {u"+-3", 0},
        {u"\u0663", 0},  // a digit, but not a decimal ASCII one
        {u"2147483647", 2147483647L},
        {u"2147483648", 2147483647L},
        {u"99999999999999999999999999", 2147483647L},
        {u"-2147483648", -2147483648L},
        {u"-99999999999", -2147483648L},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ReadDecimal(CString(text)), value) << CString(text).ToUtf8();
    }
}

TEST(CStringText, FormatAndTrim) {
    EXPECT_EQ(CString::Format(u"%d", 0).Str(), u"0");
    EXPECT_EQ(CString::Format(u"%d", 65535).Str(), u"65535");
    EXPECT_EQ(CString::Format(u"%d", INT_MIN).Str(), u"-2147483648");
    EXPECT_EQ(CString::Format(u"%d%%", 5).Str(), u"5%");

    const std::pair<std::u16string, std::u16string> trims[] = {
        {u" \t12 3\r\n", u"12 3"},
        {u"\u00A0\u3000\u200912\u2028", u"12"},
        {u"\u200B12", u"\u200B12"},  // zero-width space is not white space
        {u"   ", u""},
    };
    for (const auto& [in, out] : trims) {
        CString text(in);
        EXPECT_EQ(text.Trim().Str(), out);
    }
    CString left(u"  x ");
    // Each trim gets its own copy, so the second one still starts with the blanks on both sides.
    EXPECT_EQ(CString(left).TrimLeft().Str(), u"x ");
    EXPECT_EQ(CString(left).TrimRight().Str(), u"  x");
    EXPECT_EQ(CString(u"12345").Left(3).Str(), u"123");
    EXPECT_EQ(CString(u"12").Left(5).Str(), u"12");
    EXPECT_EQ(CString(u"12").Left(-1).Str(), u"");
}

TEST(CStringText, Utf8BothWays) {
    // The last character lies beyond U+FFFF: two UTF-16 units in the CString, but a single
    // four-byte sequence in UTF-8, so the surrogate pair must be joined.
    const std::u16string text = u"a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(CString(text).ToUtf8(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(CString::FromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80").Str(), text);
    // Broken input becomes replacement characters, never a crash.
    EXPECT_EQ(CString::FromUtf8("\xC3").Str(), u"\uFFFD");
    // The literal is split because "a" is itself a hex digit. The two bytes of the unfinished
    // sequence give one replacement character together, and the "a" after them is kept.
    EXPECT_EQ(CString::FromUtf8("\xE2\x82"
                                "a")
                  .Str(),
              u"\uFFFDa");
    EXPECT_EQ(CString(std::u16string(1, char16_t(0xD800))).ToUtf8(), "\xEF\xBF\xBD");
}

}  // namespace

namespace {

// Text from outside on a terminal: valid UTF-8 passes, controls and bytes
// that are not UTF-8 are written as \xHH; the strict reading refuses what
// lenient decoders accept.
TEST(SafeText, EscapesControlsAndRefusesWhatIsNoUtf8) {
    struct Row {
        const char* what;
        std::string text;
        std::optional<std::size_t> characters;
        std::string shown;
    };
    // Counting and escaping are separate: C2 9B is valid UTF-8, so "x", the control and "y" count
    // as 3, yet both its bytes are escaped. Invalid text has no count, but its readable part still
    // shows, as "ab" does before the cut sequence.
    const Row rows[] = {
        {"plain", "Anna Rossi", 10, "Anna Rossi"},
        {"accents and a CJK character", "Jos\xC3\xA9 \xE6\x9D\xB1", 6, "Jos\xC3\xA9 \xE6\x9D\xB1"},
        {"a four-byte character", "\xF0\x9F\x93\x9E", 1, "\xF0\x9F\x93\x9E"},
        {"an escape sequence", "\x1b[2Jgone", 8, "\\x1B[2Jgone"},
        {"bell, tab, line break, DEL", "a\x07\t\n\x7f", 5, "a\\x07\\x09\\x0A\\x7F"},
        {"a C1 control", "x\xC2\x9By", 3, "x\\xC2\\x9By"},
        {"an overlong NUL", "B\xC0\x80", std::nullopt, "B\\xC0\\x80"},
        {"an overlong slash", "\xE0\x80\xAF", std::nullopt, "\\xE0\\x80\\xAF"},
        {"a surrogate", "\xED\xA0\x80", std::nullopt, "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, "\\xF4\\x90\\x80\\x80"},
        {"cut short", "ab\xE6\x9D", std::nullopt, "ab\\xE6\\x9D"},
        {"a lone continuation byte", "\x80z", std::nullopt, "\\x80z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Utf8Characters(row.text), row.characters);
        EXPECT_EQ(EscapeControls(row.text), row.shown);
    }
    EXPECT_EQ(Clipped("short"), "short");
    // The limit counts bytes of the kept text, and the ellipsis (E2 80 A6) comes on top. With
    // limit 3, "ab" plus a two-byte character is four bytes; a cut at 3 would split that
    // character, so only "ab" stays.
    EXPECT_EQ(Clipped(std::string(50, 'x'), 40), std::string(40, 'x') + "\xE2\x80\xA6");
    // The cut never splits a character.
    EXPECT_EQ(Clipped("ab\xC3\xA9", 3), "ab\xE2\x80\xA6");
}

}  // namespace
