// torvane-cli's `frames`: a profile's upload frames, one a line, in hex.

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "Frame.h"
#include "Profile.h"
#include "UploadPlan.h"

namespace cli {
namespace {

int Frames(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err) {
    const profile::Parsed parsed = ReadProfile(path, in);
    RefuseShortProfile(path, parsed.record, "");
    // Frames write every setting: one left out would be written empty.
    if (const std::vector<std::string> missing = parsed.Missing(); !missing.empty()) {
        throw InputError{path, "leaves out " + KeyList(missing) + "; frames needs every setting"};
    }
    const CPelionMode& mode = parsed.record;
    // The frames are printed all the same: they are what was asked for.
    if (const auto problems = profile::Check(mode); !problems.empty()) {
        err << kProgram << ": " << OneLine(path)
            << ": warning: upload would refuse these values: " << OneLine(ProblemsText(problems))
            << "\n";
    }
    std::string text;
    for (const std::string& frame : upload_plan::FramesOf(mode)) text += HexText(frame) + "\n";
    out << text;
    return kExitOk;
}

}  // namespace

Subcommand AddFrames(CLI::App& app) {
    auto path = std::make_shared<std::string>();
    CLI::App* command =
        app.add_subcommand("frames", "Print PROFILE's upload frames, one a line, in hex");
    command->add_option("PROFILE", *path, "Profile file (JSON); - reads stdin")->required();
    command->footer(
        HelpFooter("frames needs every key of a profile (PROFILE FILES in the manual page)."));
    return {command, [path](const Context& c) { return Frames(*path, c.in, c.out, c.err); }};
}

}  // namespace cli
