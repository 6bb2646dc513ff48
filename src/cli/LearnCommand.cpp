// torvane-cli's `learn`: the device learns an RF remote.

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "PortCommands.h"

namespace cli {
namespace {

// The outcome starts as ENone, so an exchange that succeeds without setting it counts as no
// result. A code other than kExitOk from Open or Learn is returned at once, with no outcome
// printed.
int Learn(CPortExchange& link, std::ostream& out) {
    if (const int code = link.Open(); code != kExitOk) return code;
    ELearnOutcome outcome = ELearnOutcome::ENone;
    if (const int code = link.Learn(outcome); code != kExitOk) return code;
    out << LearnWords(outcome) << "\n";
    // There is no default, so that a compiler which checks enum switches can point out a new
    // outcome; ENone leaves the switch for the return below.
    switch (outcome) {
        case ELearnOutcome::ELearned:
            return kExitOk;
        case ELearnOutcome::EFailed:
            return kExitRefused;
        case ELearnOutcome::ENone:
            break;
    }
    return kExitNoAnswer;
}

int RunLearn(DeviceOptions& options, const Context& context) {
    // Nothing is written to a file and there is no JSON form, hence the empty prepare step and the
    // false.
    CheckDevices(options, "learn");
    return OnPorts(
        options, false, [](bool) {},
        [&](CPortExchange& link, std::ostream& out, std::ostream&) { return Learn(link, out); },
        context);
}

}  // namespace

Subcommand AddLearn(CLI::App& app) {
    auto options = std::make_shared<DeviceOptions>();
    CLI::App* command =
        app.add_subcommand("learn", "Teach the device an RF remote: learned, failed or no result");
    AddLineOptions(command, *options, false, SReplyTimes{}.learning);
    command->footer(
        HelpFooter("learn takes one port. Exit status 0 learned, 6 failed, 5 no result."));
    return {command, [options](const Context& c) { return RunLearn(*options, c); }};
}

}  // namespace cli
