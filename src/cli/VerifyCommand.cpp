// torvane-cli's `verify`: every field in which a device differs from a profile.

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "GuestsCommand.h"
#include "PortCommands.h"
#include "UploadPlan.h"

namespace cli {
namespace {

struct VerifyArgs {
    DeviceOptions device;
    std::string profile;
    bool json = false;
};

int Verify(CPortExchange& link, const profile::Parsed& wanted, std::ostream& out,
           std::ostream& err) {
    if (const int code = link.Open(); code != kExitOk) return code;
    Downloaded device;
    if (const int code = DownloadFrom(link, device, false); code != kExitOk) return code;
    if (device.missing > 0) return ShortDumpWarning(err, link.PortName(), device.missing);
    return Compare(link, device, upload_plan::Filled(wanted, device.record),
                   KnownNames({&wanted.names}, err), out);
}

int RunVerify(VerifyArgs& args, const Context& context) {
    CheckDevices(args.device, nullptr);
    const profile::Parsed record = ReadProfile(args.profile, context.in);
    LearnNames(record.names);
    return OnPorts(
        args.device, args.json, [](bool) {},
        [&](CPortExchange& link, std::ostream& out, std::ostream& err) {
            return Verify(link, record, out, err);
        },
        context);
}

}  // namespace

Subcommand AddVerify(CLI::App& app) {
    auto args = std::make_shared<VerifyArgs>();
    CLI::App* command =
        app.add_subcommand("verify", "Download and name every field that differs from PROFILE");
    AddLineOptions(command, args->device, true, SReplyTimes{}.answer);
    command->add_option("PROFILE", args->profile, "Profile file (JSON); - reads stdin")->required();
    command->add_flag("--json", args->json, kPortsReportHelp);
    command->footer(
        HelpFooter("Exit status 4 when the device differs.\n" + std::string(kSeveralPortsHelp)));
    return {command, [args](const Context& c) { return RunVerify(*args, c); }};
}

}  // namespace cli
