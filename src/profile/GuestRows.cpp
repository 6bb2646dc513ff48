#include "GuestRows.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <set>

#include "FieldRules.h"
#include "SafeText.h"

namespace guest_rows {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::array<char, 3> kSeparators{',', ';', '\t'};
constexpr std::string_view kBlank = " \t\r\v\f";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

// The separator most frequent outside quotes in the first row that is not
// blank; the first of them on a tie.
char Separator(std::string_view text) {
    std::array<int, kSeparators.size()> counts{};
    std::array<std::size_t, kSeparators.size()> firstAt{};
    firstAt.fill(std::string_view::npos);
    bool quoted = false;
    bool blankSoFar = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled quote inside a quoted cell flips the state twice and leaves it as it was, so
        // escaped quotes need no case of their own.
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '\n') {
            if (!blankSoFar) break;
            continue;
        }
        if (kBlank.find(c) == std::string_view::npos) blankSoFar = false;
        if (quoted) continue;
        for (std::size_t k = 0; k < kSeparators.size(); ++k) {
            if (c != kSeparators[k]) continue;
            ++counts[k];
            firstAt[k] = std::min(firstAt[k], i);
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < kSeparators.size(); ++k) {
        // A tie goes to the separator seen first: in "a;b,c" each occurs once and the semicolon
        // wins. With none found, all counts and positions are equal and the comma at index 0
        // stays.
        if (counts[k] > counts[best] || (counts[k] == counts[best] && firstAt[k] < firstAt[best]))
            best = k;
    }
    return kSeparators[best];
}

// What a spreadsheet would run as a formula begins with one of these; such
// a cell is written behind an apostrophe, which reading takes off again.
constexpr std::string_view kFormulaLeads = "=+-@\t\r";

bool FormulaLike(std::string_view text) {
    return !text.empty() && kFormulaLeads.find(text.front()) != std::string_view::npos;
}

// The rows of a file with the line each begins on, cells trimmed.
struct CsvRow {
    int line = 0;
    std::vector<std::string> cells;
};

class CRowCollector {
public:
    static void OnCell(void* bytes, std::size_t size, void* self) {
        auto* collector = static_cast<CRowCollector*>(self);
        const std::string_view cell(static_cast<const char*>(bytes), size);
        collector->m_breaksInRow += static_cast<int>(std::count(cell.begin(), cell.end(), '\n'));
        std::string_view text = Trim(cell);
        // An exported formula-like cell comes back without its apostrophe.
        if (text.size() > 1 && text.front() == '\'' && FormulaLike(text.substr(1)))
            text.remove_prefix(1);
        collector->m_cells.emplace_back(text);
    }
    // ended: the character that ended the row; -1 at the end of the text.
    static void OnRowEnd(int ended, void* self) {
        auto* collector = static_cast<CRowCollector*>(self);
        int line = collector->m_line - collector->m_breaksInRow;
        // A quote left open takes the last line break into its cell.
        if (ended == -1 && collector->m_lastLineBroken) ++line;
        collector->m_rows.push_back({line, std::move(collector->m_cells)});
        collector->m_cells.clear();
        collector->m_breaksInRow = 0;
    }

    // separator: 0 for the one the first row suggests.
    std::vector<CsvRow> Read(std::string_view text, char separator, int skippedLines) {
        m_line = skippedLines;
        csv_parser parser{};
        csv_init(&parser, 0);
        csv_set_delim(&parser,
                      static_cast<unsigned char>(separator != 0 ? separator : Separator(text)));
        // Fed a line at a time: a row ends on the line being fed, and begins
        // as many lines before as its cells hold line breaks.
        while (!text.empty()) {
            ++m_line;
            const std::size_t end = text.find('\n');
            const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
            csv_parse(&parser, text.data(), length, OnCell, OnRowEnd, this);
            m_lastLineBroken = end != std::string_view::npos;
            text.remove_prefix(length);
        }
        csv_fini(&parser, OnCell, OnRowEnd, this);
        csv_free(&parser);
        return std::move(m_rows);
    }

private:
    int m_line = 0;
    int m_breaksInRow = 0;
    bool m_lastLineBroken = false;
    std::vector<std::string> m_cells;
    std::vector<CsvRow> m_rows;
};

bool HasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for empty text as well: FormProblem then refuses an empty cell by its length, and NameCell
// passes over empty cells.
bool DigitsOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Changes ASCII letters only, so the bytes of other UTF-8 characters stay intact.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Why the window's "Add" would refuse this cell on its own; empty when not.
std::string FormProblem(std::string_view cell) {
    if (!DigitsOnly(cell)) return std::string(kNonDigit);
    const auto length = static_cast<int>(cell.size());
    if (length < field_rules::kGuest.min || length > field_rules::kGuest.max)
        return NotGuestDigits();
    return {};
}

constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// The row's name: from the name column, or its first text cell beside the
// number.
std::string NameCell(const std::vector<std::string>& cells, std::size_t numberColumn,
                     std::size_t nameColumn) {
    // A known name column is final: a row too short to reach it has no name, and its other cells
    // are not searched.
    if (nameColumn != kNoColumn) return nameColumn < cells.size() ? cells[nameColumn] : "";
    // With the number in column 0, the cells "6100592", "3", "Front desk" give "Front desk",
    // because "3" is digits only.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i != numberColumn && !DigitsOnly(cells[i])) return cells[i];
    }
    return {};
}

// Quoted only where a reader would split or drop something.
std::string Cell(const std::string& given) {
    const std::string text = FormulaLike(given) ? "'" + given : given;
    const bool plain =
        text.find_first_of(",;\t\"\r\n") == std::string::npos && Trim(text).size() == text.size();
    if (plain) return text;
    std::string quoted(text.size() * 2 + 2, '\0');
    quoted.resize(csv_write(quoted.data(), quoted.size(), text.data(), text.size()));
    return quoted;
}

}  // namespace

std::string NotGuestDigits() { return "not " + field_rules::RuleText(field_rules::kGuest); }

std::string NoRoomBeyond(std::size_t capacity) {
    return "no room beyond " + std::to_string(capacity);
}

namespace {

// UTF-16 behind its byte-order mark, as UTF-8; a lone surrogate becomes
// U+FFFD.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string text;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    const auto put = [&text](char32_t c) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                put(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        put(c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    return text;
}

}  // namespace

Import ReadRows(std::string_view given, const std::vector<std::string>& listed,
                std::size_t capacity) {
    // What a spreadsheet saves as "Unicode text" is UTF-16 with its mark.
    std::string converted;
    std::string_view text = given;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        converted = FromUtf16(text, text.front() == '\xFE');
        text = converted;
    }
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    // Lines that end in a carriage return alone, as old spreadsheets save them.
    if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos) {
        if (converted.data() != text.data()) converted = std::string(text);
        std::replace(converted.begin(), converted.end(), '\r', '\n');
        text = converted;
    }
    // "sep=;" as the first line names the separator, as spreadsheets write it.
    char separator = 0;
    int skipped = 0;
    if (text.size() >= 5 && text.substr(0, 4) == "sep=" &&
        (text.size() == 5 || text[5] == '\n' || text.substr(5, 2) == "\r\n")) {
        separator = text[4];
        const std::size_t end = text.find('\n');
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        skipped = 1;
    }
    const std::set<std::string> before(listed.begin(), listed.end());
    std::set<std::string> fromFile;
    std::size_t count = listed.size();
    std::size_t column = 0;
    std::size_t nameColumn = kNoColumn;
    bool firstRow = true;
    Import result;

    for (const CsvRow& row : CRowCollector().Read(text, separator, skipped)) {
        const std::vector<std::string>& cells = row.cells;
        if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); }))
            continue;
        if (firstRow) {
            firstRow = false;
            if (!HasDigit(cells.front())) {
                result.header = true;
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    const std::string heading = Lower(cells[i]);
                    if (heading == "number") column = i;
                    if (heading == "name") nameColumn = i;
                }
                continue;
            }
        }
        const std::string cell = column < cells.size() ? cells[column] : std::string();
        const std::string name = NameCell(cells, column, nameColumn);
        std::string reason = FormProblem(cell);
        if (reason.empty()) reason = phone_book::NameProblem(name);
        const bool namable = reason.empty();
        if (reason.empty() && before.count(cell) != 0) reason = kAlreadyListed;
        if (reason.empty() && fromFile.count(cell) != 0) reason = kRepeated;
        if (reason.empty() && count >= capacity) reason = NoRoomBeyond(capacity);
        // A listed number still gets its name: the file says whose it is.
        if (namable && (reason.empty() || reason == kAlreadyListed || reason == kRepeated) &&
            !name.empty())
            result.names.emplace(cell, name);
        if (!reason.empty()) {
            result.refused.push_back({row.line, cell, std::move(reason)});
            continue;
        }
        fromFile.insert(cell);
        result.added.push_back(cell);
        ++count;
    }
    return result;
}

std::string ReportText(const std::string& file, const Import& import) {
    std::string text = std::to_string(import.added.size()) +
                       (import.added.size() == 1 ? " guest number" : " guest numbers") +
                       " added from " + EscapeControls(file) + ".";
    if (import.refused.empty()) return text;
    text += "\n\nNot added:";
    for (const RefusedRow& row : import.refused) {
        text += "\nLine " + std::to_string(row.line) + ": \"" + EscapeControls(Clipped(row.cell)) +
                "\", " + row.reason;
    }
    return text;
}

// Each cell goes through Cell, so a name with a comma or a quote stays one cell; the comma between
// cells and the heading words are what ReadRows looks for.
std::string WriteRows(const std::vector<Row>& rows) {
    std::string text = "slot,number,name\n";
    for (const Row& row : rows)
        text += Cell(row.slot) + "," + Cell(row.number) + "," + Cell(row.name) + "\n";
    return text;
}

}  // namespace guest_rows
