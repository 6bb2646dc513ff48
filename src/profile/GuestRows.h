#pragma once
// Guest numbers to and from spreadsheet files: import reads one number from
// each row of a CSV or plain-text file and applies the rules of the window's
// "Add"; export writes the list as CSV. Pure functions: any thread.
//
// Import rules:
// - UTF-8 with or without a byte-order mark; lines end in LF or CR LF.
// - A cell ends at the first comma, semicolon or tab; white space around it
//   and one pair of double quotes are dropped.
// - Lines that are empty or only white space are no rows and are skipped.
// - The first row is a header when its first cell holds no digit at all
//   (e.g. "number", "slot", "Phone"). A header with a cell named "number"
//   (any case) makes that column the one read, so exported files read back;
//   otherwise the first column is read.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guest_rows {

inline constexpr std::string_view kNonDigit = "a non-digit";
inline constexpr std::string_view kAlreadyListed = "already listed";
inline constexpr std::string_view kRepeated = "repeated in the file";
// "not exactly 7 digits", from the guest rule.
std::string NotGuestDigits();
// "no room beyond 250" for a list of that capacity.
std::string NoRoomBeyond(std::size_t capacity);

struct RefusedRow {
    int line = 0;  // 1-based line of the file
    std::string cell;
    std::string reason;
    friend bool operator==(const RefusedRow&, const RefusedRow&) = default;
};

struct Import {
    std::vector<std::string> added;  // in file order, to append to the list
    std::vector<RefusedRow> refused;
    bool header = false;
};

// listed: the numbers the list holds now; capacity: how many it can hold.
Import ReadRows(std::string_view text, const std::vector<std::string>& listed,
                std::size_t capacity);

// (slot as the list shows it, number) rows under the header "slot,number".
std::string WriteRows(const std::vector<std::pair<std::string, std::string>>& rows);

}  // namespace guest_rows
