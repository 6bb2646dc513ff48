// torvane-cli's `backups`: the backups the window, download and upload keep.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <istream>
#include <ostream>

#include "Backups.h"
#include "CliIo.h"
#include "CliOptions.h"

namespace cli {
namespace {

int ListBackups(std::ostream& out, std::ostream& err) {
    const std::string folder = backups::Folder();
    if (folder.empty()) throw InputError{"backups", "no home folder to keep backups in"};
    const std::vector<backups::Set> sets = backups::List(folder);
    // Having no backups is not an error: the note goes to err, out stays empty and the status is
    // kExitOk.
    if (sets.empty()) {
        err << kProgram << ": no backups in " << folder << "\n";
        return kExitOk;
    }
    std::string text;
    for (const backups::Set& set : sets) {
        // "2026-12-16_06-15-30.123" reads "2026-12-16 06:15:30.123".
        std::string time = set.stamp;
        std::replace(time.begin(), time.end(), '_', ' ');
        // The date and its separator take 11 characters, so starting there keeps the hyphens of
        // "2026-12-16". The stamp must be at least that long.
        std::replace(time.begin() + 11, time.end(), '-', ':');
        // A set without a port shows "-", which keeps the file paths from moving into the port's
        // column.
        text += time + "\t" + set.kind + "\t" + (set.port.empty() ? "-" : OneLine(set.port));
        for (const std::string& path : set.paths) {
            // Paths ending in ".port" are left out of the files; the port has its own column.
            if (!path.ends_with(".port")) text += "\t" + path;
        }
        text += "\n";
    }
    out << text;
    return kExitOk;
}

}  // namespace

Subcommand AddBackups(CLI::App& app) {
    CLI::App* command =
        app.add_subcommand("backups", "List the backups the window, download and upload keep");
    command->footer(HelpFooter("Newest first, a set a line: time, kind, port, files."));
    return {command, [](const Context& c) { return ListBackups(c.out, c.err); }};
}

}  // namespace cli
