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
using Names = phone_book::Names;

}  // namespace

namespace guest_rows {
// It stands in the namespace of RefusedRow because GoogleTest finds PrintTo by argument-dependent
// lookup. Without it a failed comparison would print the row's raw bytes instead of its line, cell
// and reason.
void PrintTo(const RefusedRow& row, std::ostream* os) {
    *os << "{line " << row.line << ", \"" << row.cell << "\", " << row.reason << "}";
}
}  // namespace guest_rows

namespace {

// The length and room reasons come from the guest rule and the capacity.
const std::string kNotSeven = "not exactly 7 digits";
// These three reasons are taken from the importer, so rewording them there does not break the
// tables. The length and room reasons are spelled out and must match letter for letter.
const std::string kNonDigit(guest_rows::kNonDigit);
const std::string kListed(guest_rows::kAlreadyListed);
const std::string kRepeated(guest_rows::kRepeated);
// The capacity is part of the text, so this reason fits only cases whose capacity is 250.
const std::string kNoRoom = "no room beyond 250";

// Consecutive numbers as text: Many(249) gives 6000000 to 6000248. They stay seven digits as long
// as the last one is below 10000000.
Numbers Many(int count, int first = 6000000) {
    Numbers numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(std::to_string(first + i));
    return numbers;
}

// One file, the list it is imported into, and the whole result expected from it.
struct ImportCase {
    const char* what;
    std::string text;
    Numbers listed;
    // Counts the numbers already listed as well as the new ones, so 249 listed with capacity 250
    // leaves room for one.
    std::size_t capacity;
    Numbers added;
    // In file order. The line is where the row begins, counted from 1 with the header and blank
    // lines included.
    std::vector<RefusedRow> refused;
    bool header;
};

// The cases also fix which reason wins. "555-0001" has eight characters but is refused for its
// dash, so the digit check comes before the length check. In the full list 5550001 takes the last
// place, 5550002 finds no room, and 6000000 is still reported as listed, so that check comes
// before the one for room.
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
        {"semicolon separators",
         "5550001;Ann\n5550002;Bob, Jr.\n",
         {},
         250,
         {"5550001", "5550002"},
         {},
         false},
        {"tab separators",
         "number\tname\n5550001\tAnn\n5550002\tRossi, Anna\n",
         {},
         250,
         {"5550001", "5550002"},
         {},
         true},
        {"a quoted cell with separators, quotes and a line break",
         "5550001;\"Rossi; Anna\"\n\"x,\"\"y\"\"\n z\";5550002\n5550003\n",
         {},
         250,
         {"5550001", "5550003"},
         // The second row's first cell runs over two lines; the third row
         // begins on line 4.
         {{2, "x,\"y\"\n z", kNonDigit}},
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
        {"a quote left open runs to the end of the file",
         "5550001\n\"5550002\n5550003\n",
         {},
         250,
         {"5550001"},
         {{2, "5550002\n5550003\n", kNonDigit}},
         false},
        {"an empty file", "", {}, 250, {}, {}, false},
        {"only a header", "\xEF\xBB\xBFnumber\r\n", {}, 250, {}, {}, true},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.what);
        const guest_rows::Import import = ReadRows(c.text, c.listed, c.capacity);
        EXPECT_EQ(import.added, c.added);
        EXPECT_EQ(import.refused, c.refused);
        // The header flag is checked by itself because a first row wrongly taken for a header
        // would vanish from both lists without a reason.
        EXPECT_EQ(import.header, c.header);
    }
}

// Names are kept apart from the added numbers: a number refused as already listed still brings its
// name, so names can hold a number that was not added.
TEST(GuestRowsTest, ImportReadsNames) {
    struct Row {
        const char* what;
        std::string text;
        Numbers listed;
        // Only numbers with a name appear; an empty name cell must leave no entry rather than an
        // empty one.
        Names names;
        std::vector<RefusedRow> refused;
    };
    const Row rows[] = {
        {"a name column, any case, anywhere",
         "NAME,slot,Number\nAnna Rossi,1,5550001\n,2,5550002\n\"Rossi, Marco\",3,5550003\n",
         {},
         {{"5550001", "Anna Rossi"}, {"5550003", "Rossi, Marco"}},
         {}},
        {"no name column: the first text cell beside the number",
         "5550001,17,\"Rossi, Anna\",Flat 3\n5550002,,\n",
         {},
         {{"5550001", "Rossi, Anna"}},
         {}},
        {"a header without a name column",
         "\xEF\xBB\xBFPhone;Who\n5550001;Bob\n",
         {},
         {{"5550001", "Bob"}},
         {}},
        {"a listed number gets its name, a repeated one keeps the first",
         "5550001\tAnna\n5550002\tBob\n5550002\tRob\n",
         {"5550001"},
         {{"5550001", "Anna"}, {"5550002", "Bob"}},
         {{1, "5550001", kListed}, {3, "5550002", kRepeated}}},
        {"a refused number names nothing; a name that is none refuses the row",
         "123,Anna\n5550001,\"A\rB\"\n5550002," + std::string(65, 'x') + "\n",
         {},
         {},
         {{1, "123", kNotSeven},
          {2, "5550001", "name with a control character"},
          {3, "5550002", "name longer than 64 characters"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const guest_rows::Import import = ReadRows(row.text, row.listed, 250);
        EXPECT_EQ(import.names, row.names);
        EXPECT_EQ(import.refused, row.refused);
    }
}

// The number is found again by the header the export writes, so the slot column, which is all
// digits too, is not mistaken for it.
TEST(GuestRowsTest, ExportWritesSlotNumberAndNameAndReadsBack) {
    const std::vector<guest_rows::Row> rows = {{"1", "5550001", "Anna Rossi"},
                                               {"2", "5550002", ""},
                                               {"3", "5550003", "Rossi, \"Marco\"; Jr."},
                                               {"250", "5550250", "Zoë B"}};
    const std::string text = WriteRows(rows);
    // The third name is quoted and its inner quotes are doubled; the empty name still leaves its
    // comma, so each row keeps three cells.
    EXPECT_EQ(text,
              "slot,number,name\n1,5550001,Anna Rossi\n2,5550002,\n"
              "3,5550003,\"Rossi, \"\"Marco\"\"; Jr.\"\n250,5550250,Zoë B\n");
    const guest_rows::Import back = ReadRows(text, {}, 250);
    EXPECT_EQ(back.added, (Numbers{"5550001", "5550002", "5550003", "5550250"}));
    EXPECT_EQ(back.names, (Names{{"5550001", "Anna Rossi"},
                                 {"5550003", "Rossi, \"Marco\"; Jr."},
                                 {"5550250", "Zoë B"}}));
    EXPECT_TRUE(back.refused.empty());

    // A device may hold any bytes in a slot; the cell stays one cell.
    EXPECT_EQ(WriteRows({{"3", "12,4\"5", ""}}), "slot,number,name\n3,\"12,4\"\"5\",\n");
    // With no rows the header is still written.
    EXPECT_EQ(WriteRows({}), "slot,number,name\n");
}

}  // namespace

namespace {

// Files as other programs save them, and rows with hostile text: every one
// reads as a person means it, a name that is no UTF-8 refuses its row by
// number, and nothing is shown raw.
TEST(GuestRowsTest, HostileAndForeignFilesReadAsMeant) {
    // Each ASCII character becomes two bytes, one of them zero, after the byte-order mark. The
    // braces build a string from a list of two characters, which keeps the zero; a plain literal
    // would end at it.
    const auto utf16 = [](const std::string& ascii, bool big) {
        std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : ascii) bytes += big ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    struct Row {
        const char* what;
        std::string text;
        Numbers added;
        std::vector<RefusedRow> refused;
        Names names;
    };
    // An apostrophe is dropped only in front of a formula sign: '=1+2 reads as =1+2, but 'Ann
    // keeps its own. The sep= line sets the separator and is no data row, which lets the comma
    // stay inside "Ann, the elder".
    const Row rows[] = {
        {"UTF-16, little-endian", utf16("number,name\r\n5550001,Ann\r\n5550002,Bo\r\n", false),
         {"5550001", "5550002"}, {}, {{"5550001", "Ann"}, {"5550002", "Bo"}}},
        {"UTF-16, big-endian", utf16("5550001;Ann\n", true), {"5550001"}, {},
         {{"5550001", "Ann"}}},
        {"sep=; on the first line", "sep=;\nnumber;name\n5550001;Ann, the elder\n",
         {"5550001"}, {}, {{"5550001", "Ann, the elder"}}},
        {"CR-only line ends", "5550001,Ann\r5550002,Bo\r5550x\r", {"5550001", "5550002"},
         {{3, "5550x", kNonDigit}}, {{"5550001", "Ann"}, {"5550002", "Bo"}}},
        {"an overlong NUL in a name", "5550001,Ann\n5550002,B\xC0\x80o\n", {"5550001"},
         {{2, "5550002", "name not UTF-8 text"}}, {{"5550001", "Ann"}}},
        {"a surrogate in a name", "5550003,\xED\xA0\x80x\n", {},
         {{1, "5550003", "name not UTF-8 text"}}, {}},
        {"a formula exported behind its apostrophe", "5550001,'=1+2\n5550002,'@SUM(A1)\n",
         {"5550001", "5550002"}, {}, {{"5550001", "=1+2"}, {"5550002", "@SUM(A1)"}}},
        {"an apostrophe before plain text stays", "5550001,'Ann\n", {"5550001"}, {},
         {{"5550001", "'Ann"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const guest_rows::Import import = ReadRows(row.text, {}, 250);
        EXPECT_EQ(import.added, row.added);
        EXPECT_EQ(import.refused, row.refused);
        // A row refused for its name must leave no trace here either, or a broken name could still
        // reach the phone book.
        EXPECT_EQ(import.names, row.names);
    }

    // A cell with escape codes reaches the report escaped, and clipped.
    const guest_rows::Import bad =
        ReadRows("\x1b[2J\x1b]0;pwned\x07" + std::string(100, '9') + "\n", {}, 250);
    // The file name carries an escape code too, since the report prints it beside the cells and it
    // needs the same treatment.
    const std::string report = guest_rows::ReportText("list\x1b[31m.csv", bad);
    EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
    EXPECT_EQ(report.find('\x07'), std::string::npos) << report;
    // The doubled backslash makes this look for the four printable characters \x1B, so the code
    // must be spelled out and not just dropped.
    EXPECT_NE(report.find("from list\\x1B[31m.csv."), std::string::npos) << report;
    EXPECT_NE(report.find("Line 1: \"\\x1B[2J"), std::string::npos) << report;
    EXPECT_LT(report.size(), 200u) << report;
}

// Names a spreadsheet would run as formulas are exported behind an
// apostrophe and read back as they were.
TEST(GuestRowsTest, FormulaLikeNamesExportInertAndReadBack) {
    // One name for each leading sign =, +, - and @, and a plain one that must come through without
    // an apostrophe.
    const std::vector<std::string> names = {"=HYPERLINK(\"x\")", "+1", "-Ann", "@SUM(A1)",
                                            "Plain"};
    std::vector<guest_rows::Row> rows;
    Names expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string number = std::to_string(5550001 + i);
        rows.push_back({std::to_string(i + 1), number, names[i]});
        // The names are expected in their tidied form, as that is what an import is held to give
        // back.
        expected[number] = phone_book::Tidy(names[i]);
    }
    const std::string text = WriteRows(rows);
    // The leading comma proves that the apostrophe is the first character of its cell. The first
    // name holds quotes, so its cell is quoted and the apostrophe stands inside the quotes.
    for (const std::string& line : {std::string(",\"'=HYPERLINK"), std::string(",'+1\n"),
                                    std::string(",'-Ann\n"), std::string(",'@SUM(A1)\n")}) {
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
    const guest_rows::Import back = ReadRows(text, {}, 250);
    EXPECT_EQ(back.added.size(), names.size());
    EXPECT_TRUE(back.refused.empty());
    // This covers "Plain" as well: an apostrophe wrongly put before it would survive the import,
    // which strips one only before a formula sign, and the names would differ.
    EXPECT_EQ(back.names, expected);
}

}  // namespace
