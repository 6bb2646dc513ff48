/*
 * Lists a profile's guests, merges a CSV into them, writes them out as CSV, and removes names from
 * the phone book. The constructor binds the command line to members, parsing fills these, and Run
 * picks one handler by the subcommand that was parsed. A handler fails by throwing profile::Error,
 * which Run turns into one line on err and kExitBadInput. Names to show come from KnownNames,
 * which teaches the phone book the names it is given before reading it, so even a plain list can
 * write to the book.
 */
#include "GuestsCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Cli.h"
#include "GuestRows.h"
#include "JsonOutput.h"
#include "Profile.h"
#include "SafeText.h"

namespace cli {
namespace {

constexpr std::string_view kProgram = "torvane-cli";

// Line breaks become spaces before the escaping, so a message of several lines reads as one; the
// final newline is added afterwards and stays a real one.
int Refused(std::ostream& err, const std::string& file, const std::string& why) {
    std::string line = std::string(kProgram) + ": " + file + ": " + why;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    err << EscapeControls(line) << "\n";
    return kExitBadInput;
}

// A profile's guests in list order, as the window's list holds them.
std::vector<std::string> Listed(const CPelionMode& record) {
    // Empty slots are dropped, so later guests move up: with slots 1 and 3 filled, the result has
    // two entries, at positions 1 and 2.
    std::vector<std::string> listed;
    for (const CString& guest : record.m_guests) {
        if (!guest.IsEmpty()) listed.push_back(guest.ToUtf8());
    }
    return listed;
}

int List(const profile::Parsed& parsed, bool json, std::ostream& out, std::ostream& err) {
    const phone_book::Names names = KnownNames({&parsed.names}, err);
    Json rows = Json::array();
    std::string text;
    // Unlike Listed, this keeps the real slot numbers: a guest in the third slot prints as 3 even
    // when the second is empty.
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        const std::string number = parsed.record.m_guests[slot].ToUtf8();
        if (number.empty()) continue;
        const std::string name = phone_book::NameOf(names, number);
        // The JSON row carries the values as they are and an empty name as "". The text row
        // escapes control characters and leaves out the third column when there is no name.
        rows.push_back({{"slot", slot + 1}, {"number", number}, {"name", name}});
        text += std::to_string(slot + 1) + "\t" + EscapeControls(number) +
                (name.empty() ? "" : "\t" + EscapeControls(name)) + "\n";
    }
    if (json) {
        out << JsonText(Json{{"guests", std::move(rows)}});
    } else {
        out << text;
    }
    return kExitOk;
}

// As the window's Import: the file's numbers appended to the list by the
// rules of "Add", its names learned; the profile rewritten with the list.
// file: the one an Error is about.
int Import(const std::string& csv, const std::string& path, std::string& file, std::ostream& out,
           std::ostream& err) {
    // A profile that does not exist yet starts as an empty object. The error_code overload of
    // exists returns false on an error and does not throw.
    std::string text = "{}";
    std::error_code missing;
    if (std::filesystem::exists(path, missing)) text = profile::ReadFile(path);
    const profile::Parsed parsed = profile::ParseGiven(text);
    const std::vector<std::string> listed = Listed(parsed.record);
    // Run's catch names this file in its message, so it points at the CSV only while the CSV is
    // read and then goes back to the profile.
    file = csv;
    const std::string rows = profile::ReadFile(csv);
    file = path;
    const guest_rows::Import import = guest_rows::ReadRows(rows, listed, kMaxGuests);

    // This scratch record carries the guest list alone; WithGuests gets the profile's text as
    // well. With two listed and three added numbers, the listed take indexes 0 and 1, the added 2
    // to 4. The copying has no bounds check, so both together must fit in kMaxGuests, the limit
    // passed to ReadRows.
    CPelionMode guests;
    std::size_t slot = 0;
    for (const std::string& number : listed) guests.m_guests[slot++] = CString::FromUtf8(number);
    for (const std::string& number : import.added)
        guests.m_guests[slot++] = CString::FromUtf8(number);
    // The CSV's names come second and so win over the profile's for the same number. The phone
    // book learns them before the profile is written.
    const phone_book::Names names = KnownNames({&parsed.names, &import.names}, err);
    profile::WriteFileAtomically(path, profile::WithGuests(text, guests, names));
    out << guest_rows::ReportText(std::filesystem::path(csv).filename().string(), import) << "\n";
    return kExitOk;
}

int Export(const profile::Parsed& parsed, const std::string& csv, std::ostream& out,
           std::ostream& err) {
    const phone_book::Names names = KnownNames({&parsed.names}, err);
    std::vector<guest_rows::Row> rows;
    // Numbered by position, as the window's list numbers them.
    for (const std::string& number : Listed(parsed.record)) {
        // The size is read before the row is added, so the first row is numbered 1. Guests in
        // slots 1 and 3 are exported as 1 and 2.
        rows.push_back(
            {std::to_string(rows.size() + 1), number, phone_book::NameOf(names, number)});
    }
    const std::string text = guest_rows::WriteRows(rows);
    if (csv == "-") {
        out << text;
    } else {
        profile::WriteFileAtomically(csv, text);
    }
    return kExitOk;
}

int Forget(const std::vector<std::string>& numbers, std::ostream& out) {
    const std::string path = phone_book::Path();
    // Read before anything is removed, because the names are still needed for the output below.
    const phone_book::Names before = phone_book::Read(path);
    const std::vector<std::string> forgotten = phone_book::Forget(path, numbers);
    // One line for each number given, in that order; a number without a name is reported but does
    // not change the exit code.
    for (const std::string& number : numbers) {
        const bool gone = std::find(forgotten.begin(), forgotten.end(), number) != forgotten.end();
        out << number << (gone ? ": forgot " + phone_book::NameOf(before, number) : ": had no name")
            << "\n";
    }
    return kExitOk;
}

}  // namespace

// The options write into this object's members by address, so it must not be copied or moved
// between construction and parsing. Subcommands share m_profile and m_csv, which works because at
// most one of them can be chosen.
CGuestsCommand::CGuestsCommand(CLI::App& app) {
    m_guests = app.add_subcommand(
        "guests", "List PROFILE's guests and their names; or import, export, forget");
    // Not required here, since the subcommands take their own arguments; Run checks for an empty
    // one.
    m_guests->add_option("PROFILE", m_profile, "Profile file (JSON)");
    m_guests->add_flag("--json", m_json, "Print the list as a JSON object");
    m_guests->require_subcommand(0, 1);
    // Taken over by the subcommands made below.
    m_guests->footer("See GUEST NAMES in torvane-cli(1): man torvane-cli");

    m_import =
        m_guests->add_subcommand("import", "Add CSV's numbers and names to PROFILE's guests");
    m_import->add_option("CSV", m_csv, "Spreadsheet (CSV or text): numbers, names")->required();
    m_import->add_option("PROFILE", m_profile, "Profile file (JSON), rewritten")->required();
    m_import->footer(
        "As the window's Import does; PROFILE is made when missing.\n"
        "See GUEST NAMES in torvane-cli(1): man torvane-cli");

    m_export =
        m_guests->add_subcommand("export", "Write PROFILE's guests as CSV: slot, number, name");
    m_export->add_option("PROFILE", m_profile, "Profile file (JSON)")->required();
    m_export->add_option("CSV", m_csv, "Spreadsheet to write; - writes stdout")->required();

    m_forget =
        m_guests->add_subcommand("forget", "Remove these numbers' names from the phone book");
    m_forget->add_option("NUMBER", m_numbers, "Guest numbers")->required();
    m_guests->footer(
        "A guest a line: slot, number, and the name this computer's phone book or the\n"
        "profile gives it. See GUEST NAMES in torvane-cli(1): man torvane-cli");
}

bool CGuestsCommand::Parsed() const { return m_guests->parsed(); }

int CGuestsCommand::Run(std::istream&, std::ostream& out, std::ostream& err) const {
    std::string file = m_profile;
    try {
        if (m_forget->parsed()) {
            // From here an error concerns the phone book, not a profile.
            file = phone_book::Path();
            return Forget(m_numbers, out);
        }
        if (m_import->parsed()) return Import(m_csv, m_profile, file, out, err);
        if (m_profile.empty()) {
            err << kProgram
                << ": guests needs a PROFILE or one of import, export, forget (see "
                   "--help)\n";
            return kExitBadInput;
        }
        const profile::Parsed parsed = profile::ParseGiven(profile::ReadFile(m_profile));
        if (m_export->parsed()) {
            // The profile has been read by now, so a later error is about the CSV.
            file = m_csv;
            return Export(parsed, m_csv, out, err);
        }
        return List(parsed, m_json, out, err);
    } catch (const profile::Error& e) {
        return Refused(err, file, e.what());
    }
}

void LearnNames(const phone_book::Names& names) {
    if (names.empty()) return;
    try {
        phone_book::Learn(phone_book::Path(), names);
    } catch (const profile::Error&) {
        // Left for KnownNames to say.
    }
}

phone_book::Names KnownNames(const std::vector<const phone_book::Names*>& given,
                             std::ostream& err) {
    // Later entries of given win over earlier ones, and all of them win over the book. The
    // pointers must not be null.
    phone_book::Names names;
    for (const phone_book::Names* some : given)
        names = phone_book::Overlaid(std::move(names), *some);
    const std::string path = phone_book::Path();
    try {
        // With no names given the book is not written. If learning throws, the reading is skipped
        // too and the names given are returned alone.
        if (!names.empty()) phone_book::Learn(path, names);
        return phone_book::Overlaid(phone_book::Read(path), names);
    } catch (const profile::Error& e) {
        err << kProgram << ": " << e.what() << "\n";
        return names;
    }
}

}  // namespace cli
