#include "Backups.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <system_error>
#include <utility>

#include "Profile.h"

namespace fs = std::filesystem;

namespace backups {

namespace {

// Stamp, kind, extension.
const std::regex& NamePattern() {
    static const std::regex pattern(
        R"((\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.\d{3})_(download|upload)\.(json|bin))");
    return pattern;
}

std::string Absolute(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

}  // namespace

std::string Folder() {
    std::string base = Absolute("XDG_DATA_HOME");
    if (base.empty()) {
        base = Absolute("HOME");
        if (base.empty()) return {};
        base += "/.local/share";
    }
    return base + "/Torvane/backups";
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
    std::snprintf(withMillis, sizeof withMillis, "%s.%03d", text, static_cast<int>(millis.count()));
    return withMillis;
}

std::vector<std::string> Keep(const std::string& folder, std::chrono::system_clock::time_point when,
                              std::string_view kind, const std::vector<File>& files) {
    if (folder.empty()) throw profile::Error("no home folder to keep backups in");
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw profile::Error("cannot create " + folder + ": " + error.message());

    const auto name = [&](const std::string& stamp, const File& file) {
        return folder + "/" + stamp + "_" + std::string(kind) + "." + file.extension;
    };
    std::string stamp = Stamp(when);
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
    Prune(folder);
    return written;
}

void Prune(const std::string& folder, std::size_t keep) {
    // Set (stamp and kind) to its files; a map sorts the oldest first.
    std::map<std::string, std::vector<fs::path>> sets;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, NamePattern())) continue;
        sets[match[1].str() + "_" + match[2].str()].push_back(entry.path());
    }
    if (sets.size() <= keep) return;
    std::size_t surplus = sets.size() - keep;
    for (const auto& [set, paths] : sets) {
        if (surplus-- == 0) break;
        for (const fs::path& path : paths) fs::remove(path, error);
    }
}

std::optional<std::string> CKeeper::Keep(const std::string& folder,
                                         std::chrono::system_clock::time_point when,
                                         std::string_view kind, const std::vector<File>& files) {
    try {
        backups::Keep(folder, when, kind, files);
        m_failing = false;
        return std::nullopt;
    } catch (const profile::Error& error) {
        if (std::exchange(m_failing, true)) return std::nullopt;
        const std::string name(kind);
        return "No backup was kept of this " + name + ": " + error.what() + ". The " + name +
               " goes on; further backups that fail are not reported until one succeeds.";
    }
}

}  // namespace backups
