#pragma once
// Guest numbers to and from spreadsheet files: import reads one number, and
// a name when the row has one, from each row of a CSV or plain-text file and
// applies the rules of the window's "Add"; export writes the list as CSV.
// Cells are split by libcsv, so quoted cells may hold separators, quotes and
// line breaks. Pure functions: any thread.
//
// Import rules:
// - UTF-8 with or without a byte-order mark, or UTF-16 behind its mark;
//   lines end in LF, CR LF, or CR alone when the file holds no LF.
// - One separator for the whole file: the one a first line "sep=;" names, or
//   the comma, semicolon or tab found most often outside quotes in its first
//   row (the first of them on a tie; a comma when there is none). White space
//   around a cell is dropped, and the apostrophe export puts before a cell a
//   spreadsheet would run as a formula (= + - @ tab CR).
// - Rows that are empty or only white space are skipped.
// - The first row is a header when its first cell holds no digit at all
//   (e.g. "number", "slot", "Phone"). A header with a cell named "number"
//   (any case) makes that column the one read, so exported files read back;
//   otherwise the first column is read. A cell named "name" (any case) makes
//   that column the names; without one, a row's name is its first cell
//   beside the number that is not digits only.
// - A row whose name the phone book would refuse is refused whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "PhoneBook.h"
#include "TrNoop.h"

namespace guest_rows {

inline constexpr std::string_view kNonDigit = TORVANE_TR_NOOP("Texts", "a non-digit");
inline constexpr std::string_view kAlreadyListed = TORVANE_TR_NOOP("Texts", "already listed");
inline constexpr std::string_view kRepeated = TORVANE_TR_NOOP("Texts", "repeated in the file");
// "not exactly 7 digits", from the guest rule.
std::string NotGuestDigits();
// "no room beyond 250" for a list of that capacity.
std::string NoRoomBeyond(std::size_t capacity);

struct RefusedRow {
    int line = 0;  // 1-based line of the file where the row begins
    std::string cell;
    std::string reason;
    friend bool operator==(const RefusedRow&, const RefusedRow&) = default;
};

struct Import {
    std::vector<std::string> added;  // in file order, to append to the list
    std::vector<RefusedRow> refused;
    bool header = false;
    // The names the file gives to numbers it adds or that are listed already;
    // the first name a number gets in the file holds.
    phone_book::Names names;
};

// listed: the numbers the list holds now; capacity: how many it can hold.
Import ReadRows(std::string_view text, const std::vector<std::string>& listed,
                std::size_t capacity);

// What an import did, for the user: "2 guest numbers added from list.csv.",
// then a line for each refused row, its cell clipped and its control
// characters escaped.
std::string ReportText(const std::string& file, const Import& import);

struct Row {
    std::string slot;  // as the list shows it
    std::string number;
    std::string name;
};
// The rows under the header "slot,number,name"; a cell a spreadsheet would
// run as a formula is written behind an apostrophe.
std::string WriteRows(const std::vector<Row>& rows);

}  // namespace guest_rows
