/*
 * Keeps a register of pseudo-terminals as small text files, one per name, holding a "pty" line and
 * a "pid" line. Announcing checks the name and the folder, refuses a name another live process
 * holds, then writes the entry and remembers its path for withdrawal. Listing and finding read
 * entries back and delete those whose process or terminal is gone, so a crashed owner needs no
 * cleanup of its own.
 */
#include "AnnouncedPorts.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AtomicFile.h"

namespace fs = std::filesystem;

namespace announced_ports {

namespace {

constexpr std::size_t kLongestName = 64;

// Ours and closed to others; a folder in /tmp may have been made by anyone.
bool Private(const fs::path& folder) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused. Mode 0755
    // passes; 0775 fails on the group's write bit.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 0022) == 0;
}

bool Trusted(const fs::path& folder) { return Private(folder) && Private(folder.parent_path()); }

bool Alive(const Port& port) {
    // kill gives zero and negative numbers a meaning of their own, process groups, so they must
    // not reach it.
    if (port.pid <= 0) return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM still proves that it exists.
    if (::kill(port.pid, 0) != 0 && errno != EPERM) return false;
    struct stat info {};
    return ::stat(port.pty.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::optional<Port> Read(const fs::path& entry) {
    std::ifstream in(entry);
    if (!in) return std::nullopt;
    Port port;
    port.name = entry.filename().string();
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("pty ")) port.pty = line.substr(4);
        // An entry without a numeric pid keeps 0, which Alive rejects.
        if (line.starts_with("pid ")) port.pid = std::atoi(line.c_str() + 4);
    }
    return port;
}

// The entry if it is live; a stale one is removed.
std::optional<Port> Live(const fs::path& entry) {
    std::optional<Port> port = Read(entry);
    if (!port) return std::nullopt;
    if (Alive(*port)) return port;
    std::error_code ignored;
    fs::remove(entry, ignored);
    return std::nullopt;
}

}  // namespace

fs::path Folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') return fs::path(runtime) / "torvane" / "ports";
    return fs::path("/tmp") / ("torvane-" + std::to_string(::getuid())) / "ports";
}

bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > kLongestName || name.front() == '.') return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

std::vector<Port> List(const fs::path& folder) {
    std::vector<Port> ports;
    if (!Trusted(folder)) return ports;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!ValidName(name)) continue;  // a temporary of a write under way
        if (std::optional<Port> port = Live(it->path())) ports.push_back(std::move(*port));
    }
    std::sort(ports.begin(), ports.end(),
              [](const Port& a, const Port& b) { return a.name < b.name; });
    return ports;
}

std::optional<Port> Find(const fs::path& folder, std::string_view name) {
    if (!ValidName(name) || !Trusted(folder)) return std::nullopt;
    return Live(folder / name);
}

int CAnnouncement::Announce(const fs::path& folder, std::string_view name, const std::string& pty,
                            int* holder) {
    // The object holds one entry at a time, so a failure further down leaves it with none.
    Withdraw();
    if (!ValidName(name)) return EINVAL;
    // The folder above is private too: in /tmp it is the only guard.
    for (const fs::path& made : {folder.parent_path(), folder}) {
        if (const int error = files::MakePrivateFolder(made); error != 0) return error;
    }
    if (!Trusted(folder)) return EPERM;
    // An entry already carrying this process's pid is no conflict and is overwritten.
    if (std::optional<Port> taken = Find(folder, name); taken && taken->pid != ::getpid()) {
        if (holder != nullptr) *holder = taken->pid;
        return EEXIST;
    }
    const fs::path entry = folder / name;
    std::ostringstream text;
    text << "pty " << pty << "\npid " << ::getpid() << "\n";
    if (const int error = files::WriteAtomically(entry, text.str()); error != 0) return error;
    m_entry = entry;
    return 0;
}

void CAnnouncement::Withdraw() {
    if (m_entry.empty()) return;
    // Another process may have taken the name since; its pid differs, and its file stays.
    if (std::optional<Port> port = Read(m_entry); port && port->pid == ::getpid()) {
        std::error_code ignored;
        fs::remove(m_entry, ignored);
    }
    m_entry.clear();
}

}  // namespace announced_ports
