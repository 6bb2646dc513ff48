// torvane-cli's `download`: a device's settings as a profile, from one port or several.

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "GuestsCommand.h"
#include "ManyPorts.h"
#include "PortCommands.h"
#include "Profile.h"

namespace cli {
namespace {

// What download keeps and where it writes.
struct DownloadArgs {
    DeviceOptions device;
    // Empty or "-" means standard output for the profile; with several ports it names a folder.
    std::string output;
    // Empty means that no raw reply is kept; "-" is standard output.
    std::string raw;
    bool json = false;
    bool noBackup = false;
};

int Download(CPortExchange& link, const std::string& output, const std::string& rawPath,
             std::ostream& out, std::ostream& err) {
    if (const int opened = link.Open(); opened != kExitOk) return opened;
    Downloaded got;
    std::string reply;
    const int code = DownloadFrom(link, got, true, &reply);
    // A failed or stopped download leaves the user's files as they were.
    if (code != kExitOk) return code;
    if (!rawPath.empty()) {
        // The raw reply goes out before the profile. Either path is noted in the results after its
        // WriteOutput has returned, and standard output is not noted, as it is no file.
        WriteOutput(rawPath, reply, out);
        if (rawPath != "-") link.Results().raw = rawPath;
    }
    // No names are given here, so the phone book is only read and nothing is taught to it.
    const std::string text = profile::Write(got.record, KnownNames({}, err));
    WriteOutput(output.empty() ? "-" : output, text, out);
    if (!output.empty() && output != "-") link.Results().profile = output;
    // The files are written by now, but the code returned is the one the warnings give.
    return RecordWarnings(err, link.PortName(), got.record);
}

int RunDownload(DownloadArgs& args, const Context& context) {
    CheckDevices(args.device, nullptr);
    // A missing -o counts as standard output here: "--raw -" on its own is refused, while "--raw -
    // -o p.json" passes.
    if (args.raw == "-" && (args.output.empty() || args.output == "-")) {
        throw UsageError{
            "the profile and --raw - would both go to standard output; give -o "
            "FILE or --raw FILE"};
    }
    args.device.line.keepBackups = !args.noBackup;
    // prepare turns these into folders when there are several ports, and the command below reads
    // them through its reference captures, so prepare has to run first.
    std::string outputs = args.output;
    std::string raws = args.raw;
    const auto prepare = [&](bool many) {
        if (!many) {
            for (const std::string& path : {args.output, args.raw}) CheckWritable(path);
            return;
        }
        outputs = PortsFolder(args.output, "-o");
        if (!args.raw.empty()) raws = PortsFolder(args.raw, "--raw");
        for (const std::string& port : args.device.ports) {
            CheckWritable(PortFile(outputs, port, ".json"));
            CheckWritable(PortFile(raws, port, ".bin"));
        }
    };
    const bool many = args.device.ports.size() > 1;
    return OnPorts(
        args.device, args.json, prepare,
        [&](CPortExchange& link, std::ostream& out, std::ostream& err) {
            // With one port the paths are used as given; with several, each port gets its own file
            // in the folder, .json for the profile and .bin for the reply.
            const std::string& port = link.PortName();
            return Download(link, many ? PortFile(outputs, port, ".json") : outputs,
                            many ? PortFile(raws, port, ".bin") : raws, out, err);
        },
        context);
}

}  // namespace

Subcommand AddDownload(CLI::App& app) {
    auto args = std::make_shared<DownloadArgs>();
    CLI::App* command = app.add_subcommand("download", "Read the device's settings as a profile");
    AddLineOptions(command, args->device, true, SReplyTimes{}.answer);
    command->add_option("-o,--output", args->output, "Profile file, not stdout (several: a folder)")
        ->type_name("FILE");
    command->add_option("--raw", args->raw, "Also keep the raw reply here (several: a folder)")
        ->type_name("FILE");
    command->add_flag("--json", args->json, kPortsReportHelp);
    command->add_flag("--no-backup", args->noBackup, "Keep no backup of the reply and its profile");
    command->footer(HelpFooter(std::string(kSeveralPortsHelp) +
                               "\n-o - or --raw - writes to stdout, not both; several ports: "
                               "-o FOLDER."));
    // args is handed over as non-const because RunDownload sets keepBackups in it.
    return {command, [args](const Context& c) { return RunDownload(*args, c); }};
}

}  // namespace cli
