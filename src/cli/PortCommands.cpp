#include "PortCommands.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <thread>

#include "CliIo.h"
#include "ManyPorts.h"
#include "PortNames.h"
#include "UploadPlan.h"

namespace cli {
namespace {

// Looks for the port every kWaitPortStep until it is there or the time is up.
constexpr std::chrono::milliseconds kWaitPortStep{200};

// say: a terminal is told what is awaited.
int WaitForPort(const std::string& port, double seconds, bool say, const Environment& environment,
                std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    const auto now = [&] { return environment.now ? environment.now() : Clock::now(); };
    const auto deadline =
        now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const std::string length = SecondsText(std::chrono::milliseconds(std::llround(seconds * 1000)));
    // While it waits a stop is its own to say: nothing else listens.
    const CStopToken::CListening listening(environment.stop);
    const auto stopped = [&] { return environment.stop && environment.stop->Requested(); };
    bool said = false;
    while (!port_names::Present(port)) {
        if (stopped()) {
            err << kProgram << ": " << OneLine(port)
                << ": stopped while waiting for the port to appear\n";
            return kExitStopped;
        }
        if (say && !said) {
            err << "waiting up to " << length << " for " << OneLine(port) << " to appear\n";
            said = true;
        }
        const auto left = deadline - now();
        if (left <= Clock::duration::zero()) {
            err << kProgram << ": the port " << port << " did not appear within " << length << "\n";
            return kExitPort;
        }
        const auto step = std::min<std::chrono::milliseconds>(
            kWaitPortStep, std::chrono::ceil<std::chrono::milliseconds>(left));
        if (environment.sleep) {
            environment.sleep(step);
        } else if (environment.stop) {
            environment.stop->Pause(step);
        } else {
            std::this_thread::sleep_for(step);
        }
    }
    return kExitOk;
}

}  // namespace

// keep: a backup of the reply is kept unless --no-backup said otherwise.
// beforeUpload: the read is the one an upload plans on.
int DownloadFrom(CPortExchange& link, Downloaded& got, bool keep, std::string* reply,
                 bool beforeUpload) {
    std::string raw;
    std::size_t arrived = 0;
    const int code = link.Download(raw, got.record, arrived, keep, beforeUpload);
    if (reply) *reply = raw;
    if (code != kExitOk) return code;
    // The decoded record's buffer holds the settings and whatever followed.
    got.settings = got.record.Dump().substr(0, std::min(arrived, DumpLayout::kSize));
    got.settings.resize(DumpLayout::kSize, '\0');
    got.missing = DumpLayout::kSize - std::min(arrived, DumpLayout::kSize);
    return kExitOk;
}

// The list of what an upload of the profile changes on the device: nothing
// when the device holds it. Guests are named from names.
int Compare(CPortExchange& link, const Downloaded& device, const CPelionMode& record,
            const phone_book::Names& names, std::ostream& out) {
    const profile::Comparison comparison = upload_plan::Compare(device.settings, record, names);
    link.Results().changes = comparison.changes;
    if (comparison.Same()) {
        out << "the device holds the profile\n";
        return kExitOk;
    }
    PrintChanges(comparison, out);
    return kExitDifferent;
}

// Waits for the ports --wait-port names, once every usage is known good.
int WaitForPorts(const DeviceOptions& options, const Environment& environment, std::ostream& err) {
    if (options.waitPortSeconds <= 0) return kExitOk;
    for (const std::string& port : options.ports) {
        const bool say = environment.errIsTerminal && !options.line.quiet;
        if (const int code = WaitForPort(port, options.waitPortSeconds, say, environment, err);
            code != kExitOk) {
            return code;
        }
    }
    return kExitOk;
}

// The command on each port. One port alone, without --json, runs here and
// says its results as they come; several, or --json, run at once and end in
// the report. prepare(many) checks and makes the command's outputs ready
// first (with several ports --trace is a folder); only then does --wait-port
// wait.
int OnPorts(const DeviceOptions& options, bool json, const std::function<void(bool many)>& prepare,
            const PortCommand& command, const Context& context) {
    const bool many = options.ports.size() > 1;
    if (!many && !json) {
        CheckWritable(options.line.traceFile);
        prepare(false);
        if (const int code = WaitForPorts(options, context.environment, context.err);
            code != kExitOk) {
            return code;
        }
        CPortExchange link(Settings(options, options.ports.front()), context.environment,
                           context.err);
        const int code = command(link, context.out, context.err);
        link.Finish();
        // A trace that could not be written is an output lost.
        return code == kExitOk && link.TraceFailed() ? kExitBadInput : code;
    }
    prepare(many);
    const std::string traceFolder = many && !options.line.traceFile.empty()
                                        ? PortsFolder(options.line.traceFile, "--trace")
                                        : std::string();
    if (!many) CheckWritable(options.line.traceFile);
    std::vector<PortRun> runs;
    for (const std::string& port : options.ports) {
        PortRun run;
        run.line = Settings(options, port);
        if (many) run.line.traceFile = PortFile(traceFolder, port, ".trace");
        CheckWritable(run.line.traceFile);
        runs.push_back(std::move(run));
    }
    if (const int code = WaitForPorts(options, context.environment, context.err); code != kExitOk)
        return code;
    const PortCommand guarded = [&](CPortExchange& link, std::ostream& portOut,
                                    std::ostream& portErr) {
        try {
            return command(link, portOut, portErr);
        } catch (const InputError& e) {
            portErr << kProgram << ": " << OneLine(e.file) << ": " << OneLine(e.message) << "\n";
            return kExitBadInput;
        }
    };
    RunOnPorts(runs, guarded, context.environment, context.err);
    return Report(runs, json, context.out, context.err);
}

}  // namespace cli
