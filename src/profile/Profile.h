#pragma once
// Profile files: a device's settings as a JSON object, written by the command
// line's `decode` and `download`, read by `frames`, `upload` and `verify`, and
// opened and saved by the window. Also the checks the window's fields apply,
// so that a file is refused for what the screen would refuse.
//
// Pure functions plus file helpers; no shared state, any thread.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PelionMode.h"
#include "PhoneBook.h"
#include "SettingsTable.h"

namespace profile {

// Written into every profile under these keys; older files may leave both
// out.
inline constexpr const char* kFormatKey = "format";
inline constexpr const char* kVersionKey = "version";
inline constexpr std::string_view kFormat = "torvane-profile";
inline constexpr int kVersion = 1;

// Input files larger than this are refused unread.
inline constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

// Bad input, worded for the user; the caller adds the file's name.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The keys are the settings table's (SettingsTable.h), written in its order.
inline constexpr std::string_view kGuestsKey = settings::kGuestTable.key;
// guests[3] for slot 3.
std::string GuestKey(int slot);
// A guest slot as the window names it, counted from 1: "Guest 3" is slot 2.
std::string GuestLabel(int slot);
// A profile's key as the window names the setting: "Phone Number 1" for
// "admin", "Guest 3" for "guests[2]"; any other key as it stands.
std::string KeyLabel(const std::string& key);

// Written into a profile made from a short dump, with how many of the
// DumpLayout::kSize settings bytes came; it is read back into the record's
// m_dumpMissing. Such a profile is not sent as it stands.
inline constexpr const char* kShortDumpKey = "shortDump";

// Written into a profile whose values, as they came from the device, break
// the field checks: the keys of those values (admin, guests[3]). A line that
// echoes or adds noise shifts a dump into such values, so a person should
// look before anything sends them or fills a profile from them. Read back,
// it changes nothing: the values are checked again wherever they go.
inline constexpr const char* kRefusedValuesKey = "refusedValues";

// Optional: the names of the profile's guest numbers, number to name, so
// that a profile moved to another computer keeps them. They stay on the
// computer: the record and its frames know nothing of them.
inline constexpr const char* kGuestNamesKey = "guestNames";

// A profile as read: its settings over the record's empty defaults, and
// which of the setting keys (and the guests) it gives. A key it leaves out
// changes nothing: its value is taken from elsewhere (Fill).
struct Parsed {
    CPelionMode record;
    std::vector<std::string> given;
    phone_book::Names names;  // as the file gives them, tidied

    bool Gives(std::string_view key) const;
    // The keys it leaves out, in the order they are written, the guests last.
    std::vector<std::string> Missing() const;
};

// Throws Error.
Parsed ParseGiven(std::string_view json);
// The record alone, the keys left out at their empty defaults.
CPelionMode Parse(std::string_view json);
// parsed's settings, and base's for every key it leaves out. The mark of a
// short dump is the file's, or base's too when base gives settings.
CPelionMode Fill(const Parsed& parsed, const CPelionMode& base);
// Every key; trailing free guest slots are left out; the mark of a short dump
// when the record has one; the names of the record's guests that have one
// (no key at all when none has).
std::string Write(const CPelionMode& record, const phone_book::Names& names = {});

// The profile's text with its guests and their names replaced, every other
// key kept as it stands (a key left out stays out). Throws Error when the
// text is no JSON object.
std::string WithGuests(std::string_view json, const CPelionMode& guests,
                       const phone_book::Names& names);

// One value the window's field checks would refuse, or a guest number listed
// in an earlier slot, which its "Add" refuses: the key (admin, guests[3])
// and the rule it breaks.
struct Problem {
    std::string key;
    std::string rule;
    friend bool operator==(const Problem&, const Problem&) = default;
};
std::vector<Problem> Check(const CPelionMode& record);
// The problems of the keys the profile gives.
std::vector<Problem> Check(const Parsed& parsed);

// The values the window's field checks refuse (a listed guest number is no
// such value), of the settings whose bytes all arrived when the record comes
// from a short dump.
std::vector<Problem> RefusedValues(const CPelionMode& record);
// Their keys, as kRefusedValuesKey lists them.
std::vector<std::string> RefusedKeys(const CPelionMode& record);
// The refused values (RefusedValues) of base that Fill would take for the
// keys parsed leaves out; nothing may be filled from them.
std::vector<Problem> FillRefused(const Parsed& parsed, const CPelionMode& base);

// How a list of problems is worded, each setting by its name on screen: one
// "\nName: rule" line each, as a box lists them, or "Name: rule; Name: rule"
// within a one-line message.
enum class EProblemsLayout { ELines, EInline };
std::string ProblemsText(const std::vector<Problem>& problems, EProblemsLayout layout);

// The fields whose values differ, with both values as the profile writes
// them: (key, first's value, second's value).
struct Difference {
    std::string key;
    std::string first;
    std::string second;
};
std::vector<Difference> Compare(const CPelionMode& first, const CPelionMode& second);

// Why a file of more than maxSize bytes is refused.
std::string TooLargeText(std::size_t maxSize);

// Reads a whole regular file of at most maxSize bytes; throws Error saying
// why not ("-" is not special here).
std::string ReadFile(const std::string& path, std::size_t maxSize = kMaxFileSize);
// Writes through a temporary file and a rename, so that the file is either
// the old one or the whole new one: new files are private (0600), a file that
// exists keeps its mode and owner, a symbolic link keeps its place and its
// target gets the bytes; a device or a pipe is written directly. Throws Error.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
// The same, for a file the user named as an output: what exists there must
// be a regular file (or a link to one); a pipe or a device is refused.
void WriteRegularFile(const std::string& path, std::string_view bytes);

}  // namespace profile
