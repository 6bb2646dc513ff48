// torvane-cli's `diff`: what an upload of one profile or reply changes on a device holding another.

#include <CLI/CLI.hpp>
#include <istream>
#include <optional>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "Comparison.h"
#include "GuestsCommand.h"
#include "JsonOutput.h"
#include "Profile.h"
#include "Protocol.h"
#include "ReplyDump.h"
#include "UploadPlan.h"

namespace cli {
namespace {

// A file given to diff: a profile, or a settings reply as it came off the
// line (a download's --raw file, a backup's .bin).
struct Side {
    CPelionMode record;
    // A profile's keys; empty for a reply, which gives every setting.
    std::optional<profile::Parsed> profile;
    std::string settings;  // DumpLayout::kSize bytes
    std::size_t missing = 0;
};

Side ReadSide(const std::string& path, std::istream& in) {
    const std::string bytes = ReadInput(path, in);
    Side side;
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && bytes[start] == '{') {
        try {
            side.profile = profile::ParseGiven(bytes);
        } catch (const profile::Error& e) {
            throw InputError{path, e.what()};
        }
        side.record = side.profile->record;
        side.settings = upload_plan::SettingsOf(side.record);
        return side;
    }
    if (bytes.find(protocol::kDownload) == std::string::npos) {
        throw InputError{path, "neither a profile (a JSON object) nor a settings reply (no \"" +
                                   std::string(protocol::kDownload) + "\" marker)"};
    }
    const CReplyDump dump = ReadSavedReply(path, bytes);
    side.record = dump.Record();
    side.missing = side.record.m_dumpMissing;
    side.settings = std::string(dump.Settings());
    side.settings.resize(DumpLayout::kSize, '\0');
    return side;
}

std::string ComparisonJson(const profile::Comparison& comparison) {
    Json changes = Json::array();
    for (const profile::Change& change : comparison.changes) changes.push_back(ChangeJson(change));
    // Frames are numbered from 1, as the line numbers of `frames` count them.
    Json frames = Json::array();
    for (std::size_t index : comparison.frames) frames.push_back(index + 1);
    const Json json = {{"same", comparison.Same()},
                       {"changes", std::move(changes)},
                       {"frames", std::move(frames)},
                       {"frameCount", comparison.frameCount}};
    return JsonText(json);
}

// What an upload of `second` changes on a device holding `first`.
int Diff(const std::string& first, const std::string& second, bool json, std::istream& in,
         std::ostream& out, std::ostream& err) {
    if (first == "-" && second == "-") {
        throw InputError{"-", "the standard input can be only one of the two files"};
    }
    const Side device = ReadSide(first, in);
    const Side wanted = ReadSide(second, in);
    // What B leaves out, an upload takes from the device.
    const CPelionMode written =
        wanted.profile ? upload_plan::Filled(*wanted.profile, device.record) : wanted.record;
    const phone_book::Names noNames;
    const profile::Comparison comparison =
        upload_plan::Compare(device.settings, written,
                             KnownNames({device.profile ? &device.profile->names : &noNames,
                                         wanted.profile ? &wanted.profile->names : &noNames},
                                        err));
    if (json) {
        out << ComparisonJson(comparison);
    } else if (comparison.Same()) {
        out << "no differences\n";
    } else {
        PrintChanges(comparison, out);
    }
    // A short reply was compared as the rest were zero bytes: say so.
    int code = comparison.Same() ? kExitOk : kExitDifferent;
    if (device.missing > 0) code = ShortDumpWarning(err, first, device.missing);
    if (wanted.missing > 0) code = ShortDumpWarning(err, second, wanted.missing);
    return code;
}

struct DiffArgs {
    std::string first;
    std::string second;
    bool json = false;
};

}  // namespace

Subcommand AddDiff(CLI::App& app) {
    auto args = std::make_shared<DiffArgs>();
    CLI::App* command =
        app.add_subcommand("diff", "List what an upload of B changes on a device holding A");
    command->add_option("A", args->first, "Profile or reply: what the device holds")->required();
    command->add_option("B", args->second, "Profile or reply: what is written")->required();
    command->add_flag("--json", args->json, "Print the comparison as a JSON object");
    command->footer(
        HelpFooter("A reply is a download's --raw file or a backup's .bin; - reads stdin.\n"
                   "Exit status 0: no differences; 4: an upload of B changes something."));
    return {command, [args](const Context& c) {
                return Diff(args->first, args->second, args->json, c.in, c.out, c.err);
            }};
}

}  // namespace cli
