// torvane-cli's `decode`: the settings in a saved reply, as a profile.

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "GuestsCommand.h"
#include "Profile.h"
#include "Protocol.h"
#include "ReplyDump.h"

namespace cli {
namespace {

int Decode(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err) {
    const CPelionMode mode = ReadSavedReply(path, ReadInput(path, in)).Record();
    // The phone book names the guests, so that the profile keeps them elsewhere.
    out << profile::Write(mode, KnownNames({}, err));
    return RecordWarnings(err, path, mode);
}

}  // namespace

Subcommand AddDecode(CLI::App& app) {
    auto path = std::make_shared<std::string>();
    CLI::App* command =
        app.add_subcommand("decode", "Print the settings in a saved REPLY as a JSON profile");
    command->add_option("REPLY", *path, "Reply file (raw bytes); - reads stdin")->required();
    command->footer(HelpFooter("REPLY holds the device's answer as it arrived: \"" +
                               std::string(protocol::kDownload) + "\", the dump, \"" +
                               std::string(protocol::kEnd) +
                               "\".\n"
                               "A short dump is decoded all the same, with exit status 3."));
    return {command, [path](const Context& c) { return Decode(*path, c.in, c.out, c.err); }};
}

}  // namespace cli
