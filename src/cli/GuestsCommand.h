#pragma once
// torvane-cli's `guests`: a profile's guest list with the names of its
// numbers, the window's guest import and export for a profile file, and the
// phone book's forgetting. Also the names every other subcommand shows
// beside guest numbers. No shared state: any thread.

#include <iosfwd>
#include <string>
#include <vector>

#include "PhoneBook.h"

namespace CLI {
class App;
}

namespace cli {

class CGuestsCommand {
public:
    // Adds `guests` and its subcommands to app.
    explicit CGuestsCommand(CLI::App& app);
    bool Parsed() const;
    // After a parse that chose `guests`; an exit code of Cli.h.
    int Run(std::istream& in, std::ostream& out, std::ostream& err) const;

private:
    CLI::App* m_guests = nullptr;
    CLI::App* m_import = nullptr;
    CLI::App* m_export = nullptr;
    CLI::App* m_forget = nullptr;
    std::string m_profile;
    std::string m_csv;
    std::vector<std::string> m_numbers;
    bool m_json = false;
};

// Teaches the phone book the names a profile gives. A book that cannot be
// read or written is said where names are shown (KnownNames), once.
void LearnNames(const phone_book::Names& names);

// The names to show beside guest numbers: the phone book's, and over them
// the names given, which the book learns. A book that cannot be read or
// written is said on err; the names given count all the same.
phone_book::Names KnownNames(const std::vector<const phone_book::Names*>& given, std::ostream& err);

}  // namespace cli
