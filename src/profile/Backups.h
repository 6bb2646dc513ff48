#pragma once
// Automatic backups of what a device held and what was sent to it, in
// $XDG_DATA_HOME/Torvane/backups (normally ~/.local/share/Torvane/backups).
//
// They hold the device's password: the folder is made 0700 and every file
// 0600.
//
// A backup set is the files of one exchange, named by its local date and
// time to the millisecond and its kind:
//   2026-12-16_06-15-30.123_download.json   the downloaded settings
//   2026-12-16_06-15-30.123_download.bin    the reply as it came off the line
//   2026-12-16_06-15-31.456_upload.json     the settings an upload sent
//   2026-12-16_06-15-31.456_upload.port     the port's name, when known
// Names sort by time, so the newest kBackupsKept sets are kept and older
// ones removed; other files in the folder are left alone.
//
// Plain functions on the file system; no shared state, any thread. CKeeper
// holds one program run's memory of failures: one owner thread.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backups {

inline constexpr std::size_t kBackupsKept = 200;

// From the environment at each call; empty when neither XDG_DATA_HOME nor
// HOME gives an absolute folder.
std::string Folder();

// "2026-12-16_06-15-30.123" in local time.
std::string Stamp(std::chrono::system_clock::time_point when);

struct File {
    std::string extension;  // "json", "bin", "port"
    std::string bytes;
};

// Makes the folder, readable by its owner only, when it is not there; one
// that exists keeps its mode. Throws profile::Error with the reason.
void MakeFolder(const std::string& folder);

// Creates the folder when needed and writes one set of the kind ("download",
// "upload"), each file atomically, then prunes. A name already taken moves
// the stamp on by a millisecond. Returns the paths written; throws
// profile::Error with the reason.
std::vector<std::string> Keep(const std::string& folder, std::chrono::system_clock::time_point when,
                              std::string_view kind, const std::vector<File>& files);

// One set of files in the folder.
struct Set {
    std::string stamp;               // as Stamp writes it
    std::string kind;                // "download", "upload"
    std::string port;                // from the set's "port" file; empty when it has none
    std::vector<std::string> paths;  // its files, sorted
};

// The sets in the folder, newest first; none when it cannot be read.
std::vector<Set> List(const std::string& folder);

// Removes the files of all but the newest `keep` sets.
void Prune(const std::string& folder, std::size_t keep = kBackupsKept);

// Keeps sets as Keep does and decides which failures the user hears of: the
// first, and again only after a backup has worked in between, so a folder
// that stays unwritable does not interrupt every exchange.
class CKeeper {
public:
    // The text to tell the user when this set failed and the failure is news;
    // none when the set was kept or the user already knows.
    std::optional<std::string> Keep(const std::string& folder,
                                    std::chrono::system_clock::time_point when,
                                    std::string_view kind, const std::vector<File>& files);
    // The paths of every set kept so far, in the order written.
    const std::vector<std::string>& Kept() const { return m_kept; }

private:
    // A backup failed and none has been kept since.
    bool m_failing = false;
    std::vector<std::string> m_kept;
};

}  // namespace backups
