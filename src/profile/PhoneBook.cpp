/*
 * Keeps the number-to-name pairs as one JSON file and guards every read of it. Learn and Forget
 * take the same path: LockBook, then Read, then a change to the map in memory, then Write if
 * something changed. Read hands the text to Parse, which throws at the first thing it does not
 * accept, so neither of them gets as far as writing over such a file. Read itself takes no lock.
 */
#include "PhoneBook.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>

#include "AtomicFile.h"
#include "BoundedJson.h"
#include "DataFolder.h"
#include "FileLock.h"
#include "Profile.h"

namespace phone_book {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormatKey = "format";
constexpr const char* kVersionKey = "version";
constexpr const char* kNamesKey = "names";
constexpr std::string_view kFormat = "torvane-phone-book";
constexpr int kVersion = 1;
constexpr std::string_view kBlank = " \t\r\n\v\f";

// The book is far smaller than this even with every guest of many devices.
constexpr std::size_t kMaxFileSize = 1024 * 1024;

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw profile::Error("the phone book " + path + " " + why + "; it was left as it is");
}

Names Parse(const std::string& path, const std::string& text) {
    Json json;
    try {
        json = bounded_json::Parse(text);
    } catch (const bounded_json::TooLarge& e) {
        Refuse(path, "is damaged (" + e.what + ")");
    } catch (const Json::exception&) {
        Refuse(path, "is damaged (not JSON)");
    }
    // The order of the tests matters: indexing JSON that is no object throws, and indexing an
    // object by a key it lacks would add that key as null.
    if (!json.is_object() || !json.contains(kFormatKey) || json[kFormatKey] != kFormat)
        Refuse(path, "is not a phone book of this program");
    if (!json.contains(kVersionKey) || !json[kVersionKey].is_number_integer() ||
        json[kVersionKey].get<long long>() < 1 || json[kVersionKey].get<long long>() > kVersion)
        Refuse(path, "has a version this program does not read");
    if (!json.contains(kNamesKey) || !json[kNamesKey].is_object())
        Refuse(path, "is damaged (no names)");
    Names names;
    // One bad entry refuses the whole book; skipping it would drop it from the file at the next
    // Write. The name is kept as it stands in the file, with any blanks around it, and those
    // blanks count towards the length limit here.
    for (const auto& [number, name] : json[kNamesKey].items()) {
        if (!IsNumber(number) || !name.is_string() || Tidy(name.get<std::string>()).empty() ||
            !NameProblem(name.get<std::string>()).empty())
            Refuse(path, "is damaged (at " + Json(Clipped(number)).dump() + ")");
        names[number] = name.get<std::string>();
    }
    return names;
}

// Call it with the lock from LockBook held, as Learn and Forget do. The names must have passed
// NameProblem, since dump throws on text that is not UTF-8.
void Write(const std::string& path, const Names& names) {
    if (const int error = files::MakePrivateFolder(std::filesystem::path(path).parent_path())) {
        throw profile::Error("the phone book " + path +
                             " was not written: " + std::strerror(error));
    }
    Json json = Json::object();
    json[kFormatKey] = kFormat;
    json[kVersionKey] = kVersion;
    Json entries = Json::object();
    for (const auto& [number, name] : names) entries[number] = name;
    json[kNamesKey] = std::move(entries);
    if (const int error = files::WriteAtomically(path, json.dump(2) + "\n")) {
        throw profile::Error("the phone book " + path +
                             " was not written: " + std::strerror(error));
    }
}

void NeedPath(const std::string& path) {
    if (path.empty()) throw profile::Error("no home folder to keep the phone book in");
}

}  // namespace

std::string Tidy(std::string_view name) {
    const std::size_t first = name.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    // For " Anna " the first non-blank is at 1 and the last at 4, so 4 - 1 + 1 = 4 characters are
    // taken.
    return std::string(name.substr(first, name.find_last_not_of(kBlank) - first + 1));
}

std::string NameProblem(std::string_view name) {
    const std::optional<std::size_t> characters = Utf8Characters(name);
    if (!characters) return "name not UTF-8 text";
    // Counts characters, not bytes: 64 letters of two bytes each are 128 bytes and still pass.
    if (*characters > kMaxNameLength)
        return "name longer than " + std::to_string(kMaxNameLength) + " characters";
    // C0 controls and DEL; a line break would split lists and messages.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return "name with a control character";
    return {};
}

bool IsNumber(std::string_view number) {
    return !number.empty() && number.size() <= kMaxNumberLength &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string NameOf(const Names& names, const std::string& number) {
    const auto found = names.find(number);
    return found == names.end() ? std::string() : found->second;
}

Names Overlaid(Names names, const Names& over) {
    // A number in both takes the name from over, even an empty one.
    for (const auto& [number, name] : over) names[number] = name;
    return names;
}

std::string Path() {
    const std::string data = files::DataFolder();
    return data.empty() ? data : data + "/phone-book.json";
}

Names Read(const std::string& path) {
    NeedPath(path);
    std::error_code error;
    // Looks at the path itself without following a link. A link whose target is gone therefore
    // counts as existing and is refused below, where following it would make it look like an empty
    // book.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return {};
    std::string text;
    try {
        text = profile::ReadFile(path, kMaxFileSize);
    } catch (const profile::Error& e) {
        Refuse(path, std::string("cannot be read (") + e.what() + ")");
    }
    return Parse(path, text);
}

namespace {

// Held from the read to the write, so that programs changing the book at
// the same time each keep their change.
std::unique_ptr<files::CFileLock> LockBook(const std::string& path) {
    NeedPath(path);
    // The folder comes before the lock, because the first name ever learned may find no data
    // folder yet.
    if (const int error = files::MakePrivateFolder(std::filesystem::path(path).parent_path())) {
        throw profile::Error("the phone book " + path +
                             " was not written: " + std::strerror(error));
    }
    auto lock = std::make_unique<files::CFileLock>(path);
    if (lock->Error() != 0) {
        throw profile::Error("the phone book " + path +
                             " cannot be locked: " + std::strerror(lock->Error()));
    }
    return lock;
}

}  // namespace

std::size_t Learn(const std::string& path, const Names& names) {
    if (std::none_of(names.begin(), names.end(), [](const auto& entry) {
            return !Tidy(entry.second).empty();
        })) {
        // Nothing to change: no lock, no folder made; a damaged book is
        // still refused.
        Read(path);
        return 0;
    }
    const auto lock = LockBook(path);
    // Read only once the lock is held; a copy read earlier could lack another program's change,
    // and writing it back would undo that change.
    Names book = Read(path);
    std::size_t changed = 0;
    for (const auto& [number, given] : names) {
        const std::string name = Tidy(given);
        // Unfit entries are passed over without an error and are not counted. These are the
        // conditions Parse sets, so the book written here can be read again.
        if (name.empty() || !IsNumber(number) || !NameProblem(name).empty()) continue;
        // A new number gets an empty entry here. The name is not empty at this point, so the two
        // differ, and the entry is filled and counted as a change.
        std::string& kept = book[number];
        if (kept == name) continue;
        kept = name;
        ++changed;
    }
    if (changed > 0) Write(path, book);
    return changed;
}

std::vector<std::string> Forget(const std::string& path, const std::vector<std::string>& numbers) {
    const auto lock = LockBook(path);
    Names book = Read(path);
    std::vector<std::string> forgotten;
    for (const std::string& number : numbers) {
        // A number given twice is reported once, because the second erase finds nothing.
        if (book.erase(number) > 0) forgotten.push_back(number);
    }
    if (!forgotten.empty()) Write(path, book);
    return forgotten;
}

}  // namespace phone_book
