#pragma once
// The phone book: a name for each guest number the user has named, kept on
// this computer only, in one private file of the data folder
// ($XDG_DATA_HOME/Torvane/phone-book.json). The window and the command line
// share it. Nothing of it ever reaches the device: names travel beside the
// record, never in it.
//
// A number has at most one name; a name may belong to several numbers. The
// file is read afresh for every change and written whole, atomically, under
// a lock that other programs changing it wait for (FileLock.h); a file
// that is damaged or not a phone book is refused and never overwritten.
//
// Plain functions on the file system; no shared state, any thread. Errors
// are profile::Error (Profile.h) with the file's path in the text.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace phone_book {

// Number to name.
using Names = std::map<std::string, std::string>;

// In characters (code points), after the blanks around it are dropped.
inline constexpr std::size_t kMaxNameLength = 64;
// Guest numbers are short; anything longer is no number of ours.
inline constexpr std::size_t kMaxNumberLength = 16;

// The name without the blanks around it.
std::string Tidy(std::string_view name);
// Why this (tidied) text is no name, as "name longer than 64 characters";
// empty when it is one. The empty text is "no name" and passes.
std::string NameProblem(std::string_view name);
// Digits only, 1 to kMaxNumberLength of them.
bool IsNumber(std::string_view number);

// The name of number in names; empty when it has none.
std::string NameOf(const Names& names, const std::string& number);

// names with those of over put over them.
Names Overlaid(Names names, const Names& over);

// <data folder>/phone-book.json; empty without a home folder.
std::string Path();

// The names in the file; none when it does not exist.
Names Read(const std::string& path);
// Gives each number its name (an empty name changes nothing); writes the
// file only when a name changed, making its folder private as needed.
// Returns how many names changed.
std::size_t Learn(const std::string& path, const Names& names);
// Removes the names of these numbers; returns the numbers that had one.
std::vector<std::string> Forget(const std::string& path, const std::vector<std::string>& numbers);

}  // namespace phone_book
