// torvane-cli's `upload`: a profile into the device, or only what it changes, on one port or
// several.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <istream>
#include <map>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "Frame.h"
#include "GuestsCommand.h"
#include "ManyPorts.h"
#include "PortCommands.h"
#include "Profile.h"
#include "SettingsTable.h"
#include "UploadPlan.h"

namespace cli {
namespace {

// Refuses, before anything is sent, a profile made from a short dump and
// what the window's fields would refuse.
void CheckForUpload(const std::string& path, const profile::Parsed& parsed) {
    RefuseShortProfile(path, parsed.record, ", nothing was sent");
    const std::vector<profile::Problem> problems = profile::Check(parsed);
    if (problems.empty()) return;
    throw InputError{path, "nothing was sent; these values are refused: " + ProblemsText(problems)};
}

struct UploadArgs {
    DeviceOptions device;
    std::string profile;
    bool changesOnly = false;
    bool verify = false;
    bool dryRun = false;
    bool noBackup = false;
    std::vector<std::string> adminNumbers;
    bool json = false;
};

// What an upload would do, with nothing sent: the settings it changes when
// the device was read, and the frames with the time they take.
void PrintDryRun(CPortExchange& link, const upload_plan::SPlan& plan, std::ostream& out) {
    std::string text;
    if (plan.changes) {
        for (const profile::Change& change : plan.changes->changes)
            text += profile::ChangeLine(change) + "\n";
        link.Results().changes = plan.changes->changes;
    }
    link.Results().frames = SUploadFrames{0, static_cast<int>(plan.sending.size()),
                                          static_cast<int>(plan.frames.size())};
    text += "would send " + plan.Summary() + "; nothing was sent:\n";
    for (const std::string& frame : plan.sending) text += HexText(frame) + "\n";
    out << text;
}

// Says that the device was left as it was; returns code.
int NothingSent(CPortExchange& link, std::ostream& err, const std::string& why, int code) {
    err << kProgram << ": " << OneLine(link.PortName()) << ": " << why << (why.empty() ? "" : "; ")
        << "nothing was sent\n";
    link.MarkNothingSent();
    return code;
}

// wanted has passed CheckForUpload.
int Upload(CPortExchange& link, const profile::Parsed& wanted, const UploadArgs& args, int baudRate,
           std::ostream& out, std::ostream& err) {
    upload_plan::SAsk ask;
    ask.wanted = wanted;
    ask.changesOnly = args.changesOnly;
    // A dry run writes nothing over the device's settings to back them up from.
    ask.backup = !args.noBackup && !args.dryRun;
    ask.baudRate = baudRate;
    link.Results().frames.emplace();
    upload_plan::SPlan plan = upload_plan::Plan(ask, std::nullopt);
    // A dry run opens the port too, so that what it promises is true: a
    // port that cannot be opened is no "would send".
    if (const int code = link.Open(); code != kExitOk) return NothingSent(link, err, "", code);
    if (args.dryRun && plan.MaySend()) {
        PrintDryRun(link, plan, out);
        link.MarkNothingSent();
        return kExitOk;
    }

    if (plan.step == upload_plan::EStep::EReadFirst) {
        Downloaded before;
        if (const int code = DownloadFrom(link, before, true, nullptr, true); code != kExitOk)
            return NothingSent(link, err, std::string(upload_plan::kReadFailed), code);
        // The dry run's list names the guests.
        if (args.dryRun) ask.names = KnownNames({&wanted.names}, err);
        plan = link.PlanUpload(ask);
        if (!plan.MaySend()) {
            if (before.missing > 0) ShortDumpWarning(err, link.PortName(), before.missing);
            return NothingSent(link, err, plan.refusal, kExitShortDump);
        }
    }
    if (args.dryRun) {
        PrintDryRun(link, plan, out);
        link.MarkNothingSent();
        return kExitOk;
    }
    if (plan.sending.empty()) {
        link.Results().frames = SUploadFrames{0, 0, static_cast<int>(plan.frames.size())};
        out << "nothing to send: the device already holds the profile\n";
        link.MarkNothingSent();
    } else {
        if (const int code = link.Upload(plan); code != kExitOk) {
            return link.UploadWroteNothing() ? NothingSent(link, err, "", code) : code;
        }
        out << SentWords(*link.Results().frames) << "\n";
    }
    if (!args.verify) return kExitOk;
    Downloaded after;
    if (const int code = DownloadFrom(link, after, false); code != kExitOk) return code;
    if (after.missing > 0) return ShortDumpWarning(err, link.PortName(), after.missing);
    return Compare(link, after, plan.record, KnownNames({&wanted.names}, err), out);
}

// --set-admin PORT=NUMBER, by port identity.
std::map<std::string, std::string> AdminNumbers(const std::vector<std::string>& given,
                                                const std::vector<std::string>& ports) {
    std::map<std::string, std::string> numbers;
    for (const std::string& item : given) {
        const std::size_t equals = item.rfind('=');
        if (equals == std::string::npos || equals == 0)
            throw UsageError{"--set-admin takes PORT=NUMBER, not \"" + item + "\""};
        const std::string port = item.substr(0, equals);
        const std::string identity = PortIdentity(port);
        const bool given = std::any_of(ports.begin(), ports.end(), [&](const std::string& name) {
            return PortIdentity(name) == identity;
        });
        if (!given) throw UsageError{"--set-admin names " + port + ", which no --port gives"};
        if (!numbers.emplace(identity, item.substr(equals + 1)).second)
            throw UsageError{"--set-admin names " + port + " twice"};
    }
    return numbers;
}

// The profile a port is sent: its own administrator number, if it has one,
// refused as the window would refuse it.
profile::Parsed RecordFor(const profile::Parsed& wanted, const std::string& port,
                          const std::map<std::string, std::string>& admins) {
    const auto own = admins.find(PortIdentity(port));
    if (own == admins.end()) return wanted;
    profile::Parsed mine = wanted;
    mine.record.m_admin = CString::FromUtf8(own->second);
    const std::string_view adminKey = settings::Of(&CPelionMode::m_admin).key;
    if (!mine.Gives(adminKey)) mine.given.emplace_back(adminKey);
    CheckForUpload("--set-admin " + port + "=" + own->second, mine);
    return mine;
}

int RunUpload(UploadArgs& args, const Context& context) {
    // Checked here rather than by the parser, whose help would spend two
    // lines on it.
    if (args.dryRun && args.verify)
        throw UsageError{"--dry-run sends nothing for --verify to check"};
    CheckDevices(args.device, nullptr);
    // Every profile is read and checked before anything is sent anywhere.
    const profile::Parsed record = ReadProfile(args.profile, context.in);
    CheckForUpload(args.profile, record);
    LearnNames(record.names);
    const auto admins = AdminNumbers(args.adminNumbers, args.device.ports);
    std::map<std::string, profile::Parsed> records;
    for (const std::string& port : args.device.ports)
        records.emplace(port, RecordFor(record, port, admins));
    args.device.line.keepBackups = !args.noBackup;
    return OnPorts(
        args.device, args.json, [](bool) {},
        [&](CPortExchange& link, std::ostream& out, std::ostream& err) {
            const std::string& port = link.PortName();
            return Upload(link, records.at(port), args, Settings(args.device, port).line.baudRate,
                          out, err);
        },
        context);
}

}  // namespace

Subcommand AddUpload(CLI::App& app) {
    auto args = std::make_shared<UploadArgs>();
    CLI::App* command = app.add_subcommand("upload", "Write PROFILE into the device");
    AddLineOptions(command, args->device, true, SReplyTimes{}.answer);
    command->add_option("PROFILE", args->profile, "Profile file (JSON); - reads stdin")->required();
    command->add_flag("--changes-only", args->changesOnly,
                      "Download first, send only the frames that change");
    command->add_flag("--verify", args->verify, "Download afterwards and name what differs");
    command->add_flag("--dry-run", args->dryRun, "Print the changes and the frames; send nothing");
    command->add_flag("--no-backup", args->noBackup,
                      "No backups, and no read unless a key is left out");
    command
        ->add_option("--set-admin", args->adminNumbers,
                     "PORT=NUMBER: that port's administrator number")
        ->type_name("PORT=NUMBER");
    command->add_flag("--json", args->json, kPortsReportHelp);
    command->footer(HelpFooter("A key PROFILE leaves out keeps the device's value.\n" +
                               std::string(kSeveralPortsHelp)));
    return {command, [args](const Context& c) { return RunUpload(*args, c); }};
}

}  // namespace cli
