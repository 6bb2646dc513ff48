#pragma once
// The pseudo-terminals that running torvane-sim processes offer, one small
// file each in a private folder of this user: a name, the terminal's path
// and the process. The window and the command line list them and open one
// by its name. An entry whose process is gone is stale: it is not listed,
// and is removed when seen.
//
// Plain functions and one owner-held object; no shared state, any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace announced_ports {

struct Port {
    std::string name;
    std::string pty;
    int pid = 0;
};

// $XDG_RUNTIME_DIR/torvane/ports; without that variable
// /tmp/torvane-<uid>/ports. Not made here.
std::filesystem::path Folder();

// Letters, digits, '.', '_' and '-', not beginning with '.', at most 64.
bool ValidName(std::string_view name);

// The live entries of folder, by name; stale ones are removed. Nothing when
// the folder is missing or another user could have written into it.
std::vector<Port> List(const std::filesystem::path& folder);
std::optional<Port> Find(const std::filesystem::path& folder, std::string_view name);

// One process's entry, withdrawn when this object ends.
class CAnnouncement {
public:
    CAnnouncement() = default;
    ~CAnnouncement() { Withdraw(); }
    CAnnouncement(const CAnnouncement&) = delete;
    CAnnouncement& operator=(const CAnnouncement&) = delete;

    // Makes the folder (private) as needed and writes the entry for this
    // process. 0, EINVAL for a name ValidName refuses, EEXIST when a live
    // process has the name (its pid in holder), or the system error.
    int Announce(const std::filesystem::path& folder, std::string_view name, const std::string& pty,
                 int* holder = nullptr);
    // Removes the entry while it is still this process's.
    void Withdraw();

private:
    std::filesystem::path m_entry;
};

}  // namespace announced_ports
