/*
 * Finds which processes lock a device node or hold it open by reading /proc, and words the answer
 * for a person. The lock search matches lines of /proc/locks by file system and inode, on the live
 * machine. The open search works on the tree at a given root: it resolves the node's links,
 * gathers its own line of parents to leave out, then compares the descriptors of the remaining
 * processes by name and by device number. Nothing is kept between calls, and a process that ends
 * during a scan gives an empty name or no descriptors, not an error.
 */
#include "PortHolders.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Far deeper than any real chain of parents; a loop in a made-up tree ends.
constexpr int kMaxAncestors = 256;

std::string ProcFolder(const std::string& root, int pid) {
    return (fs::path(root) / "proc" / std::to_string(pid)).string();
}

std::string ProgramOf(const std::string& root, int pid) {
    std::ifstream comm(ProcFolder(root, pid) + "/comm");
    std::string program;
    std::getline(comm, program);
    return program;
}

// The whole text must be a positive number: "42" gives 42, "self" and "42x" give nothing. This
// tells process folders from the other entries of /proc.
std::optional<int> Number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0) return std::nullopt;
    return static_cast<int>(value);
}

std::vector<int> ProcessIds(const std::string& root) {
    std::vector<int> pids;
    DIR* proc = ::opendir((fs::path(root) / "proc").c_str());
    if (!proc) return pids;
    while (const dirent* entry = ::readdir(proc)) {
        if (const std::optional<int> pid = Number(entry->d_name)) pids.push_back(*pid);
    }
    ::closedir(proc);
    // readdir promises no order; sorting makes holders come out by ascending process number.
    std::sort(pids.begin(), pids.end());
    return pids;
}

// The value after "key:" in a /proc file of lines "key:\tvalue".
std::optional<int> Field(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(key + ":")) continue;
        std::istringstream value(line.substr(key.size() + 1));
        int number = -1;
        if (value >> number) return number;
    }
    return std::nullopt;
}

// This process and every process above it.
std::set<int> SelfAndAncestors(const std::string& root, int self) {
    std::set<int> line;
    for (int pid = self, depth = 0; pid > 0 && depth < kMaxAncestors; ++depth) {
        // A process met twice means the parents form a loop. Otherwise the walk ends at parent 0,
        // which also stands for a status file that can't be read.
        if (!line.insert(pid).second) break;
        pid = Field(ProcFolder(root, pid) + "/status", "PPid").value_or(0);
    }
    return line;
}

// The index of a pseudo-terminal's node ("/dev/pts/3": 3).
std::optional<int> PtyIndex(const std::string& node) {
    const fs::path path(node);
    if (path.parent_path().filename() != "pts") return std::nullopt;
    const std::string name = path.filename().string();
    // "ptmx" in the same folder is the master's node, not a terminal, so digits are required.
    if (name.empty() || !std::all_of(name.begin(), name.end(),
                                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    return std::atoi(name.c_str());
}

bool IsPtyMaster(std::string_view target) {
    return target == "/dev/ptmx" || target.ends_with("/pts/ptmx");
}

// rdev counts just when character is true; a failed stat leaves it false, so such a node matches
// nothing by number.
struct NodeId {
    bool character = false;
    dev_t rdev = 0;
};

NodeId Identify(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {S_ISCHR(info.st_mode), info.st_rdev};
}

}  // namespace

std::string HolderText(const SPortHolder& holder) {
    return (holder.program.empty() ? std::string("a program") : holder.program) + " (process " +
           std::to_string(holder.pid) + ")";
}

std::string HoldersText(const std::vector<SPortHolder>& holders) {
    if (holders.empty()) return "another program";
    std::string text;
    for (const SPortHolder& holder : holders) {
        if (!text.empty()) text += ", ";
        text += HolderText(holder);
    }
    return text;
}

std::vector<SPortHolder> LockHolders(const std::string& node) {
    std::vector<SPortHolder> holders;
    struct stat id {};
    if (::stat(node.c_str(), &id) != 0) return holders;
    // "1: FLOCK  ADVISORY  WRITE 4242 00:19:5 0 EOF"; a blocked waiter's
    // line has "->" after its number.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, where;
        int pid = 0;
        fields >> number >> kind;
        if (kind == "->") fields >> kind;
        fields >> mode >> access >> pid >> where;
        // The names can be shared with the major() and minor() macros, which expand only before a
        // parenthesis. Device numbers are hexadecimal, the inode decimal: "00:19:5" gives major 0,
        // minor 25, inode 5.
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) continue;
        // st_dev is the file system the node lies in, which is what the lock table shows, not the
        // device the node stands for (st_rdev).
        if (inode != id.st_ino || major != major(id.st_dev) || minor != minor(id.st_dev)) continue;
        if (std::none_of(holders.begin(), holders.end(),
                         [&](const SPortHolder& h) { return h.pid == pid; })) {
            holders.push_back({pid, ProgramOf("/", pid)});
        }
    }
    return holders;
}

namespace {

// The node a path names once its links are followed, as a path of the
// tree's machine: a link such as the one torvane-sim --link makes names the
// terminal itself.
std::string Resolved(const std::string& node, const std::string& root) {
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::path(root), error);
    if (error) return node;
    // Appending an absolute path would replace base, so the leading slash goes first. With root
    // "/tmp/t" and "/dev/x" linked to "pts/3", real is "/tmp/t/dev/pts/3" and the result
    // "/dev/pts/3".
    const fs::path real = fs::weakly_canonical(base / fs::path(node).relative_path(), error);
    if (error) return node;
    const fs::path inside = real.lexically_relative(base);
    // A link that leads out of the tree can't be named as a path of it, so the node stays as
    // given.
    if (inside.empty() || *inside.begin() == "..") return node;
    return (fs::path("/") / inside).string();
}

// A descriptor whose link names no device node (a socket, a pipe, a file)
// or a node that is never a port cannot be the port: not worth a stat.
bool MayBePort(std::string_view target) {
    if (!target.starts_with("/dev/")) return false;
    constexpr std::string_view kNever[] = {"/dev/null", "/dev/zero",    "/dev/full",
                                           "/dev/random", "/dev/urandom", "/dev/tty"};
    return std::find(std::begin(kNever), std::end(kNever), target) == std::end(kNever);
}

}  // namespace

std::vector<SPortHolder> PortOpeners(const std::string& given, const std::string& root, int self) {
    std::vector<SPortHolder> holders;
    // Resolving comes first because PtyIndex reads the number from the name, and descriptor links
    // show the resolved path too.
    const std::string node = Resolved(given, root);
    const NodeId id = Identify((fs::path(root) / fs::path(node).relative_path()).string());
    const std::optional<int> ptyIndex = PtyIndex(node);
    const std::set<int> excluded =
        SelfAndAncestors(root, self > 0 ? self : static_cast<int>(::getpid()));
    for (const int pid : ProcessIds(root)) {
        if (excluded.count(pid) != 0) continue;
        const std::string folder = ProcFolder(root, pid);
        DIR* fds = ::opendir((folder + "/fd").c_str());
        if (!fds) continue;  // another user's process
        bool holds = false;
        bool otherEnd = false;
        while (const dirent* entry = ::readdir(fds)) {
            if (entry->d_name[0] == '.') continue;
            const std::string link = folder + "/fd/" + entry->d_name;
            char buffer[PATH_MAX];
            const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
            if (length <= 0) continue;
            // readlink adds no terminating zero, so the length has to bound the text.
            const std::string_view target(buffer, static_cast<std::size_t>(length));
            // Masters of different terminals share one link name, so the tty-index in fdinfo tells
            // which terminal this one serves; a missing index matches none.
            if (ptyIndex && IsPtyMaster(target)) {
                const std::string info = folder + "/fdinfo/" + entry->d_name;
                otherEnd = otherEnd || Field(info, "tty-index") == ptyIndex;
                continue;
            }
            if (target == node) {
                holds = true;
            } else if (id.character && MayBePort(target)) {
                // Catches the same device opened under another node name: stat on the descriptor's
                // link reaches the opened file itself.
                const NodeId held = Identify(link);
                holds = holds || (held.character && held.rdev == id.rdev);
            }
        }
        ::closedir(fds);
        // Decided after the last descriptor, as the master may be listed after the terminal. A
        // process with both ends counts as the far side.
        if (holds && !otherEnd) holders.push_back({pid, ProgramOf(root, pid)});
    }
    return holders;
}

std::vector<SPortHolder> Processes(const std::string& root) {
    std::vector<SPortHolder> processes;
    for (const int pid : ProcessIds(root)) processes.push_back({pid, ProgramOf(root, pid)});
    return processes;
}
