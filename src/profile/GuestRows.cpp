#include "GuestRows.h"

#include <algorithm>
#include <set>

#include "FieldRules.h"

namespace guest_rows {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kSeparators = ",;\t";
constexpr std::string_view kBlank = " \t\r\v\f";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Cells(std::string_view line) {
    std::vector<std::string> cells;
    for (;;) {
        const std::size_t end = line.find_first_of(kSeparators);
        std::string_view cell = Trim(line.substr(0, end));
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
            cell = Trim(cell.substr(1, cell.size() - 2));
        }
        cells.emplace_back(cell);
        if (end == std::string_view::npos) return cells;
        line.remove_prefix(end + 1);
    }
}

bool HasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Why the window's "Add" would refuse this cell on its own; empty when not.
std::string FormProblem(std::string_view cell) {
    if (std::any_of(cell.begin(), cell.end(), [](char c) { return c < '0' || c > '9'; })) {
        return std::string(kNonDigit);
    }
    const auto length = static_cast<int>(cell.size());
    if (length < field_rules::kGuest.min || length > field_rules::kGuest.max)
        return NotGuestDigits();
    return {};
}

std::string Quoted(const std::string& cell) {
    if (cell.find_first_of(",;\t\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string NotGuestDigits() { return "not " + field_rules::RuleText(field_rules::kGuest); }

std::string NoRoomBeyond(std::size_t capacity) {
    return "no room beyond " + std::to_string(capacity);
}

Import ReadRows(std::string_view text, const std::vector<std::string>& listed,
                std::size_t capacity) {
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    const std::set<std::string> before(listed.begin(), listed.end());
    std::set<std::string> fromFile;
    std::size_t count = listed.size();
    std::size_t column = 0;
    bool firstRow = true;
    Import result;

    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (Trim(line).empty()) continue;

        const std::vector<std::string> cells = Cells(line);
        if (firstRow) {
            firstRow = false;
            if (!HasDigit(cells.front())) {
                result.header = true;
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    if (Lower(cells[i]) == "number") column = i;
                }
                continue;
            }
        }
        const std::string cell = column < cells.size() ? cells[column] : std::string();
        std::string reason = FormProblem(cell);
        if (reason.empty() && before.count(cell) != 0) reason = kAlreadyListed;
        if (reason.empty() && fromFile.count(cell) != 0) reason = kRepeated;
        if (reason.empty() && count >= capacity) reason = NoRoomBeyond(capacity);
        if (!reason.empty()) {
            result.refused.push_back({lineNumber, cell, std::move(reason)});
            continue;
        }
        fromFile.insert(cell);
        result.added.push_back(cell);
        ++count;
    }
    return result;
}

std::string WriteRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text = "slot,number\n";
    for (const auto& [slot, number] : rows) text += Quoted(slot) + "," + Quoted(number) + "\n";
    return text;
}

}  // namespace guest_rows
