// Guest number files: which rows an import adds and why it refuses the
// others, and the export's CSV.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GuestRows.h"

namespace {

using guest_rows::ReadRows;
using guest_rows::RefusedRow;
using guest_rows::WriteRows;
using Numbers = std::vector<std::string>;

}  // namespace

namespace guest_rows {
void PrintTo(const RefusedRow& row, std::ostream* os) {
    *os << "{line " << row.line << ", \"" << row.cell << "\", " << row.reason << "}";
}
}  // namespace guest_rows

namespace {

// The length and room reasons come from the guest rule and the capacity.
const std::string kNotSeven = "not exactly 7 digits";
const std::string kNonDigit(guest_rows::kNonDigit);
const std::string kListed(guest_rows::kAlreadyListed);
const std::string kRepeated(guest_rows::kRepeated);
const std::string kNoRoom = "no room beyond 250";

Numbers Many(int count, int first = 6000000) {
    Numbers numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(std::to_string(first + i));
    return numbers;
}

struct ImportCase {
    const char* what;
    std::string text;
    Numbers listed;
    std::size_t capacity;
    Numbers added;
    std::vector<RefusedRow> refused;
    bool header;
};

TEST(GuestRowsTest, ImportAppliesTheRulesOfAdd) {
    const ImportCase cases[] = {
        {"plain text, one number a line",
         "5550001\n5550002\n",
         {},
         250,
         {"5550001", "5550002"},
         {},
         false},
        {"no final line break, CR LF",
         "5550001\r\n5550002",
         {},
         250,
         {"5550001", "5550002"},
         {},
         false},
        {"header row and byte-order mark",
         "\xEF\xBB\xBFPhone,Name\n5550001,Ann\n",
         {},
         250,
         {"5550001"},
         {},
         true},
        {"a header names the number column",
         "slot,number\n1,5550001\n2,5550002\n",
         {},
         250,
         {"5550001", "5550002"},
         {},
         true},
        {"semicolon and tab separators",
         "5550001;Ann\n5550002\tBob\n5550003,Eve\n",
         {},
         250,
         {"5550001", "5550002", "5550003"},
         {},
         false},
        {"white space, quotes and blank lines",
         "  \"5550001\" ,x\n\n   \n  5550002 \n",
         {},
         250,
         {"5550001", "5550002"},
         {},
         false},
        {"a first row with a digit is data, not a header",
         "555-0001\n5550002\n",
         {},
         250,
         {"5550002"},
         {{1, "555-0001", kNonDigit}},
         false},
        {"short, long, empty and letters",
         "123\n12345678\n,x\n55500a1\n5550001\n",
         {},
         250,
         {"5550001"},
         {{1, "123", kNotSeven},
          {2, "12345678", kNotSeven},
          {3, "", kNotSeven},
          {4, "55500a1", kNonDigit}},
         false},
        {"repeated in the file and already listed",
         "number\n5550001\n5550002\n5550002\n5550003\n",
         {"5550001"},
         250,
         {"5550002", "5550003"},
         {{2, "5550001", kListed}, {4, "5550002", kRepeated}},
         true},
        {"no room beyond the capacity; listed ones still say so",
         "5550001\n5550002\n6000000\n5550003\n",
         Many(249),
         250,
         {"5550001"},
         {{2, "5550002", kNoRoom}, {3, "6000000", kListed}, {4, "5550003", kNoRoom}},
         false},
        {"an empty file", "", {}, 250, {}, {}, false},
        {"only a header", "\xEF\xBB\xBFnumber\r\n", {}, 250, {}, {}, true},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.what);
        const guest_rows::Import import = ReadRows(c.text, c.listed, c.capacity);
        EXPECT_EQ(import.added, c.added);
        EXPECT_EQ(import.refused, c.refused);
        EXPECT_EQ(import.header, c.header);
    }
}

TEST(GuestRowsTest, ExportWritesSlotAndNumberAndReadsBack) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"1", "5550001"}, {"2", "5550002"}, {"250", "5550250"}};
    const std::string text = WriteRows(rows);
    EXPECT_EQ(text, "slot,number\n1,5550001\n2,5550002\n250,5550250\n");
    const guest_rows::Import back = ReadRows(text, {}, 250);
    EXPECT_EQ(back.added, (Numbers{"5550001", "5550002", "5550250"}));
    EXPECT_TRUE(back.refused.empty());

    // A device may hold any bytes in a slot; the cell stays one cell.
    EXPECT_EQ(WriteRows({{"3", "12,4\"5"}}), "slot,number\n3,\"12,4\"\"5\"\n");
    EXPECT_EQ(WriteRows({}), "slot,number\n");
}

}  // namespace
