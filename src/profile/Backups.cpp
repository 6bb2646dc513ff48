/*
 * Stores each exchange as files that share a timestamped name, and keeps the folder bounded by
 * reading those names back: the name alone tells which set a file belongs to and how old it is.
 * Writing a set ends with a prune, which lists the sets and removes the oldest. The name is
 * therefore spelled in two places that must agree, where it is written and in the pattern that
 * listing matches. Failures travel as profile::Error until the keeper turns the first of a run
 * into text for the user.
 */
#include "Backups.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <system_error>
#include <utility>

#include "AtomicFile.h"
#include "DataFolder.h"
#include "Profile.h"

namespace fs = std::filesystem;

namespace backups {

namespace {

// Stamp, kind, extension.
const std::regex& NamePattern() {
    // Compiled on the first call and reused after it. List relies on the group order: 1 the stamp,
    // 2 the kind, 3 the extension. A new kind or extension must be added here too, or its files
    // are written but never listed or pruned.
    static const std::regex pattern(
        R"((\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.\d{3})_(download|upload)\.(json|bin|port))");
    return pattern;
}

// A port's name fits in far less; a larger file is not ours.
constexpr std::size_t kMaxPortNameSize = 4096;

}  // namespace

std::string Folder() {
    const std::string data = files::DataFolder();
    return data.empty() ? data : data + "/backups";
}

std::string Stamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    char withMillis[40];
    // The padding to three digits keeps text order equal to time order, which List sorts by: 7 ms
    // becomes ".007" and comes before ".123".
    std::snprintf(withMillis, sizeof withMillis, "%s.%03d", text, static_cast<int>(millis.count()));
    return withMillis;
}

void MakeFolder(const std::string& folder) {
    if (folder.empty()) throw profile::Error("no home folder to keep backups in");
    if (const int error = files::MakePrivateFolder(folder)) {
        throw profile::Error("cannot create " + folder + ": " + std::strerror(error));
    }
}

std::vector<std::string> Keep(const std::string& folder, std::chrono::system_clock::time_point when,
                              std::string_view kind, const std::vector<File>& files) {
    MakeFolder(folder);
    std::error_code error;

    const auto name = [&](const std::string& stamp, const File& file) {
        return folder + "/" + stamp + "_" + std::string(kind) + "." + file.extension;
    };
    std::string stamp = Stamp(when);
    // One taken name moves the whole set, because its files must share a stamp: if the json name
    // at 30.123 exists, the port file moves to 30.124 with it. The kind is part of the name, so a
    // download and an upload may carry the same stamp.
    for (;;) {
        const bool taken = std::any_of(files.begin(), files.end(), [&](const File& file) {
            return fs::exists(name(stamp, file), error);
        });
        if (!taken) break;
        when += std::chrono::milliseconds{1};
        stamp = Stamp(when);
    }
    std::vector<std::string> written;
    for (const File& file : files) {
        written.push_back(name(stamp, file));
        profile::WriteFileAtomically(written.back(), file.bytes);
    }
    // Runs only once every file is written; a failed write throws before this and leaves the older
    // sets in place.
    Prune(folder);
    return written;
}

std::vector<Set> List(const std::string& folder) {
    // Stamp and kind to the set; a map sorts the oldest first.
    std::map<std::pair<std::string, std::string>, Set> sets;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, NamePattern())) continue;
        Set& set = sets[{match[1].str(), match[2].str()}];
        set.stamp = match[1].str();
        set.kind = match[2].str();
        // Recorded before the port file is read, so a port file that cannot be read still belongs
        // to its set and is pruned with it.
        set.paths.push_back(entry.path().string());
        if (match[3].str() == "port") {
            try {
                set.port = profile::ReadFile(entry.path().string(), kMaxPortNameSize);
            } catch (const profile::Error&) {
                continue;  // a set is listed without the name it cannot give
            }
            // Only the first line is the name; without a line break find gives npos and substr
            // keeps the whole text.
            set.port = set.port.substr(0, set.port.find('\n'));
        }
    }
    std::vector<Set> newestFirst;
    // Walking the map backwards gives the newest first; at equal stamps the kind decides, so
    // "upload" comes before "download".
    for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
        std::sort(it->second.paths.begin(), it->second.paths.end());
        newestFirst.push_back(std::move(it->second));
    }
    return newestFirst;
}

void Prune(const std::string& folder, std::size_t keep) {
    const std::vector<Set> sets = List(folder);
    std::error_code error;
    // The sets to keep sit at the front: with keep at 200 and 203 sets, indices 200 to 202 go.
    // With 200 or fewer the loop does not run.
    for (std::size_t i = keep; i < sets.size(); ++i) {
        // A file that cannot be removed does not stop the others; it is listed again at the next
        // prune.
        for (const std::string& path : sets[i].paths) fs::remove(path, error);
    }
}

std::optional<std::string> CKeeper::Keep(const std::string& folder,
                                         std::chrono::system_clock::time_point when,
                                         std::string_view kind, const std::vector<File>& files) {
    try {
        const std::vector<std::string> paths = backups::Keep(folder, when, kind, files);
        m_kept.insert(m_kept.end(), paths.begin(), paths.end());
        m_failing = false;
        return std::nullopt;
    } catch (const profile::Error& error) {
        // Sets the flag and tests its old value in one step, so only the change from working to
        // failing yields a text.
        if (std::exchange(m_failing, true)) return std::nullopt;
        const std::string name(kind);
        return "No backup was kept of this " + name + ": " + error.what() + ". The " + name +
               " goes on.";
    }
}

}  // namespace backups
