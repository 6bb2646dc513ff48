#include "Cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>

#include "AtomicFile.h"
#include "Backups.h"
#include "Comparison.h"
#include "Doctor.h"
#include "Frame.h"
#include "GuestsCommand.h"
#include "JsonOutput.h"
#include "LineOptions.h"
#include "ManyPorts.h"
#include "MemoryMap.h"
#include "PelionMode.h"
#include "PortDriver.h"
#include "PortExchange.h"
#include "Profile.h"
#include "SafeText.h"
#include "Protocol.h"
#include "ReplyDump.h"
#include "SettingsTable.h"
#include "TorvaneVersion.h"
#include "UploadPlan.h"

namespace cli {
namespace {

constexpr std::string_view kProgram = "torvane-cli";

// Bad input, worded for the user, with the file it is about.
struct InputError {
    std::string file;
    std::string message;
};

// Messages must stay on one line whatever the input held.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    // Names and values from outside reach the terminal as text, never as
    // its control sequences.
    return EscapeControls(text);
}

// "-" is the input stream, with the same size limit as a file.
std::string ReadInput(const std::string& path, std::istream& input) {
    try {
        if (path != "-") return profile::ReadFile(path);
    } catch (const profile::Error& e) {
        throw InputError{path, e.what()};
    }
    std::string bytes;
    char buffer[65536];
    while (input.read(buffer, sizeof buffer) || input.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(input.gcount()));
        if (bytes.size() > profile::kMaxFileSize) {
            throw InputError{path, profile::TooLargeText(profile::kMaxFileSize)};
        }
    }
    if (input.bad()) throw InputError{path, "cannot read the standard input"};
    return bytes;
}

profile::Parsed ReadProfile(const std::string& path, std::istream& input) {
    const std::string text = ReadInput(path, input);
    try {
        return profile::ParseGiven(text);
    } catch (const profile::Error& e) {
        throw InputError{path, e.what()};
    }
}

// A profile made from a short dump is not sent as it stands.
void RefuseShortProfile(const std::string& path, const CPelionMode& record, std::string_view then) {
    if (std::string refusal = upload_plan::ShortDumpRefusal(record, then); !refusal.empty())
        throw InputError{path, std::move(refusal)};
}

std::string KeyList(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
    return text;
}

void WriteOutput(const std::string& path, std::string_view bytes, std::ostream& out) {
    if (path == "-") {
        out << bytes;
        return;
    }
    try {
        profile::WriteRegularFile(path, bytes);
    } catch (const profile::Error& e) {
        throw InputError{path, e.what()};
    }
}

// "admin (8 to 16 digits); setMinute (...)".
std::string ProblemsText(const std::vector<profile::Problem>& problems) {
    return profile::ProblemsText(problems, profile::EProblemsLayout::EInline);
}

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

int ShortDumpWarning(std::ostream& err, const std::string& what, std::size_t missing) {
    err << kProgram << ": " << OneLine(what) << ": warning: short dump, " << missing << " of "
        << DumpLayout::kSize << " bytes missing, read as zero bytes\n";
    return kExitShortDump;
}

// Values the field checks refuse came with the settings: the profile marks
// them, and the user hears which before anything sends or fills from them.
// 0 when none came.
int RefusedValuesWarning(std::ostream& err, const std::string& what, const CPelionMode& record) {
    const std::vector<profile::Problem> refused = profile::RefusedValues(record);
    if (refused.empty()) return kExitOk;
    err << kProgram << ": " << OneLine(what)
        << ": warning: the reply holds values the field checks refuse, marked in \""
        << profile::kRefusedValuesKey << "\": " << OneLine(ProblemsText(refused))
        << "; it may not be the device's own (a line that echoes or adds noise)\n";
    return kExitShortDump;
}

// What a downloaded or decoded record says of itself; 0, or 3 when it is short
// or holds refused values.
int RecordWarnings(std::ostream& err, const std::string& what, const CPelionMode& record) {
    int code = kExitOk;
    if (record.m_dumpMissing > 0) code = ShortDumpWarning(err, what, record.m_dumpMissing);
    if (RefusedValuesWarning(err, what, record) != kExitOk) code = kExitShortDump;
    return code;
}

// A reply in a file of bytes as they came off the line, ended where the
// download ends it: the end of the file stands for the silence that ends a
// short one.
CReplyDump ReadSavedReply(const std::string& path, const std::string& bytes) {
    CReplyDump dump;
    if (!ReadReply(bytes, dump)) {
        throw InputError{
            path, "no \"" + std::string(protocol::kDownload) + "\" marker: not a settings reply"};
    }
    if (dump.Broken()) {
        throw InputError{path, "the reply stops after " +
                                   std::to_string(protocol::kDownload.size() + dump.Taken()) +
                                   " bytes without its end: not a settings dump"};
    }
    return dump;
}

int Decode(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err) {
    const CPelionMode mode = ReadSavedReply(path, ReadInput(path, in)).Record();
    // The phone book names the guests, so that the profile keeps them elsewhere.
    out << profile::Write(mode, KnownNames({}, err));
    return RecordWarnings(err, path, mode);
}

// One line a change, then how many frames carry them.
void PrintChanges(const profile::Comparison& comparison, std::ostream& out) {
    std::string text;
    for (const profile::Change& change : comparison.changes)
        text += profile::ChangeLine(change) + "\n";
    text += std::to_string(comparison.changes.size()) +
            (comparison.changes.size() == 1 ? " setting differs" : " settings differ") +
            ", carried by " + std::to_string(comparison.frames.size()) + " of the " +
            std::to_string(comparison.frameCount) + " frames\n";
    out << text;
}

// The settings a device holds, as the session decoded them, and their bytes.
struct Downloaded {
    CPelionMode record;
    std::string settings;  // the dump's settings bytes, DumpLayout::kSize of them
    std::size_t missing = 0;
};

// keep: a backup of the reply is kept unless --no-backup said otherwise.
// beforeUpload: the read is the one an upload plans on.
int DownloadFrom(CPortExchange& link, Downloaded& got, bool keep, std::string* reply = nullptr,
                 bool beforeUpload = false) {
    std::string raw;
    std::size_t arrived = 0;
    const int code = link.Download(raw, got.record, arrived, keep, beforeUpload);
    if (reply) *reply = raw;
    if (code != kExitOk) return code;
    // The decoded record's buffer holds the settings and whatever followed.
    got.settings = got.record.m_dump.substr(0, std::min(arrived, DumpLayout::kSize));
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

// --timeout's range: long enough for a slow line, short enough to be a time-out.
constexpr double kMinTimeoutSeconds = 0.1;
constexpr double kMaxTimeoutSeconds = 3600;

// "10", "0.1": seconds as the options take them.
std::string SecondsNumber(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}
std::string SecondsNumber(std::chrono::milliseconds time) {
    return SecondsNumber(static_cast<double>(time.count()) / 1000.0);
}

struct DeviceOptions {
    SLinkSettings line;
    std::vector<std::string> ports;
    double timeoutSeconds = 0;  // 0: not given, the driver's waits
    double waitPortSeconds = 0;
    std::string baud = std::to_string(line_options::kDefaultBaudRate);
    std::string dataBits = std::to_string(line_options::kDefaultDataBits);
    std::string parity = "No";
    std::string stopBits = "1";
};

// Seconds from least to kMaxTimeoutSeconds; the parser names the option.
CLI::Validator Seconds(double least) {
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            double value = 0;
            if (CLI::detail::lexical_cast(text, value) && value >= least &&
                value <= kMaxTimeoutSeconds) {
                return {};
            }
            return "takes seconds from " + SecondsNumber(least) + " to " +
                   SecondsNumber(kMaxTimeoutSeconds) + ", not " + text;
        },
        "SECONDS");
}

// The options every device command takes. several: --port may be given
// more than once. timeout: the command's own default --timeout.
void AddLineOptions(CLI::App* command, DeviceOptions& options, bool several,
                    std::chrono::milliseconds timeout) {
    CLI::Option* port =
        command
            ->add_option("--port", options.ports,
                         several ? "COMn, a path, sim or torvane-sim:NAME; repeatable"
                                 : "COMn, a device path, sim or torvane-sim:NAME")
            ->required()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->allow_extra_args(false)
            ->type_name("PORT");
    // One value an occurrence: the help shows no "..." for the one port.
    if (!several) port->expected(1);
    command
        ->add_option("--wait-port", options.waitPortSeconds,
                     "First wait up to SECONDS for the port to appear")
        ->check(Seconds(0));
    std::vector<std::string> rates;
    for (int rate : line_options::kBaudRates) rates.push_back(std::to_string(rate));
    command->add_option("--baud", options.baud, "Baud rate (default " + options.baud + ")")
        ->check(CLI::IsMember(rates));
    std::vector<std::string> bits;
    for (int n : line_options::kDataBits) bits.push_back(std::to_string(n));
    command
        ->add_option("--data-bits", options.dataBits,
                     "Data bits (default " + options.dataBits + ")")
        ->check(CLI::IsMember(bits));
    std::vector<std::string> parities;
    for (const auto& choice : line_options::kParities) parities.emplace_back(choice.text);
    command->add_option("--parity", options.parity, "Parity (default " + options.parity + ")")
        ->check(CLI::IsMember(parities));
    std::vector<std::string> stops;
    for (const auto& choice : line_options::kStopBits) stops.emplace_back(choice.text);
    command
        ->add_option("--stop-bits", options.stopBits,
                     "Stop bits (default " + options.stopBits + ")")
        ->check(CLI::IsMember(stops));
    command
        ->add_option(
            "--timeout", options.timeoutSeconds,
            "Seconds the answer may take to begin (default " + SecondsNumber(timeout) + ")")
        ->check(Seconds(kMinTimeoutSeconds));
    command
        ->add_option("--sim-memory", options.line.simulatorMemory,
                     "With --port sim: its memory image, loaded, saved")
        ->type_name("FILE");
    command
        ->add_option("--trace", options.line.traceFile,
                     several ? "Write a hex log of the line (several: a folder)"
                             : "Write a time-stamped hex log of the line")
        ->type_name("FILE");
    command->add_flag("--quiet", options.line.quiet, "No progress on stderr");
}

SLinkSettings Settings(const DeviceOptions& options, const std::string& port) {
    SLinkSettings settings = options.line;
    settings.port = port;
    settings.line.baudRate = std::stoi(options.baud);
    settings.line.dataBits = std::stoi(options.dataBits);
    for (const auto& choice : line_options::kParities) {
        if (choice.text == options.parity) settings.line.parity = choice.value;
    }
    for (const auto& choice : line_options::kStopBits) {
        if (choice.text == options.stopBits) settings.line.stopBits = choice.value;
    }
    if (options.timeoutSeconds > 0) {
        settings.timeout = std::chrono::milliseconds(std::llround(options.timeoutSeconds * 1000));
        settings.learnTimeout = settings.timeout;
    }
    return settings;
}

int Ports(std::ostream& out) {
    for (const port_names::SPort& port : port_names::ListPorts()) {
        out << port.name << "\t" << (port.node.empty() ? "-" : port.node) << "\t"
            << port.description << "\n";
    }
    return kExitOk;
}

// Looks for the port every kWaitPortStep until it is there or the time is up.
constexpr std::chrono::milliseconds kWaitPortStep{200};

// A stop request as a wait sees it: one that ends a pause at once.
class CStopWatch {
public:
    explicit CStopWatch(CStopToken* token) : m_token(token) {
        if (m_token == nullptr) return;
        m_id = m_token->Subscribe([this] {
            {
                std::lock_guard lock(m_mutex);
                m_stopped = true;
            }
            m_woken.notify_all();
        });
    }
    ~CStopWatch() {
        if (m_token) m_token->Unsubscribe(m_id);
    }
    CStopWatch(const CStopWatch&) = delete;
    CStopWatch& operator=(const CStopWatch&) = delete;

    bool Stopped() {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }
    // Sleeps up to length, less when a stop comes.
    void Pause(std::chrono::milliseconds length) {
        std::unique_lock lock(m_mutex);
        m_woken.wait_for(lock, length, [this] { return m_stopped; });
    }

private:
    CStopToken* m_token;
    int m_id = -1;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_stopped = false;
};

// say: a terminal is told what is awaited.
int WaitForPort(const std::string& port, double seconds, bool say, const Environment& environment,
                std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    const auto now = [&] { return environment.now ? environment.now() : Clock::now(); };
    const auto deadline =
        now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const std::string length = SecondsText(std::chrono::milliseconds(std::llround(seconds * 1000)));
    // While it waits a stop is its own to say: nothing else listens.
    CStopWatch stop(environment.stop);
    bool said = false;
    while (!port_names::Present(port)) {
        if (stop.Stopped()) {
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
        } else {
            stop.Pause(step);
        }
    }
    return kExitOk;
}

// One line per finding with what to do, or one JSON object; exit 0 when a
// port can be used.
int Doctor(const std::string& port, bool json, const Environment& environment, std::ostream& out) {
    const doctor::Report report =
        doctor::Examine(environment.machine ? environment.machine() : doctor::ThisMachine(), port);
    if (json) {
        nlohmann::ordered_json ports = nlohmann::ordered_json::array();
        for (const doctor::PortFacts& facts : report.ports) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(facts.mode));
            ports.push_back({{"node", facts.node},
                             {"byId", facts.byId},
                             {"driver", facts.driver},
                             {"usbId", facts.usbId},
                             {"owner", facts.owner},
                             {"group", facts.group},
                             {"mode", mode},
                             {"usable", facts.usable}});
        }
        nlohmann::ordered_json findings = nlohmann::ordered_json::array();
        for (const doctor::Finding& finding : report.findings) {
            findings.push_back({{"severity", doctor::SeverityName(finding.severity)},
                                {"kind", finding.kind},
                                {"port", finding.port},
                                {"text", finding.text},
                                {"remedy", finding.remedy}});
        }
        const nlohmann::ordered_json whole{
            {"usable", report.usable}, {"ports", ports}, {"findings", findings}};
        out << JsonText(whole);
    } else {
        for (const doctor::Finding& finding : report.findings) {
            out << doctor::SeverityName(finding.severity) << ": ";
            if (!finding.port.empty()) out << OneLine(finding.port) << ": ";
            out << OneLine(finding.text);
            if (!finding.remedy.empty()) out << ". Fix: " << OneLine(finding.remedy);
            out << "\n";
        }
    }
    return report.usable ? kExitOk : kExitNoUsablePort;
}

// What download keeps and where it writes.
struct DownloadArgs {
    DeviceOptions device;
    std::string output;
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
        WriteOutput(rawPath, reply, out);
        if (rawPath != "-") link.Results().raw = rawPath;
    }
    const std::string text = profile::Write(got.record, KnownNames({}, err));
    WriteOutput(output.empty() ? "-" : output, text, out);
    if (!output.empty() && output != "-") link.Results().profile = output;
    return RecordWarnings(err, link.PortName(), got.record);
}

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

int Learn(CPortExchange& link, std::ostream& out) {
    if (const int code = link.Open(); code != kExitOk) return code;
    ELearnOutcome outcome = ELearnOutcome::ENone;
    if (const int code = link.Learn(outcome); code != kExitOk) return code;
    out << LearnWords(outcome) << "\n";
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

int ListBackups(std::ostream& out, std::ostream& err) {
    const std::string folder = backups::Folder();
    if (folder.empty()) throw InputError{"backups", "no home folder to keep backups in"};
    const std::vector<backups::Set> sets = backups::List(folder);
    if (sets.empty()) {
        err << kProgram << ": no backups in " << folder << "\n";
        return kExitOk;
    }
    std::string text;
    for (const backups::Set& set : sets) {
        // "2026-12-16_06-15-30.123" reads "2026-12-16 06:15:30.123".
        std::string time = set.stamp;
        std::replace(time.begin(), time.end(), '_', ' ');
        std::replace(time.begin() + 11, time.end(), '-', ':');
        text += time + "\t" + set.kind + "\t" + (set.port.empty() ? "-" : OneLine(set.port));
        for (const std::string& path : set.paths) {
            if (!path.ends_with(".port")) text += "\t" + path;
        }
        text += "\n";
    }
    out << text;
    return kExitOk;
}

// An output that could not be written after the exchange is refused before
// it: the exchange would be lost, or the device written without a record.
void CheckWritable(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty() || path == "-") return;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            throw InputError{path, "a folder, not a file; nothing was sent"};
        // A pipe could wait for a reader forever, and a device takes bytes
        // that no file keeps.
        if (!S_ISREG(existing.st_mode))
            throw InputError{path, "not a regular file; nothing was sent"};
    }
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        throw InputError{path, std::string("cannot write into its folder: ") +
                                   std::strerror(errno) + "; nothing was sent"};
    }
    const std::size_t name = target.filename().string().size();
    if (const std::size_t longest = files::LongestFileName(folder); name > longest) {
        throw InputError{path, "the file name is " + std::to_string(name) +
                                   " bytes long, and its folder takes names of up to " +
                                   std::to_string(longest) + "; nothing was sent"};
    }
}

// A usage the parser cannot judge alone, worded for the user.
struct UsageError {
    std::string message;
};

// Each port once, by whatever name; with several, each file named after its
// port must be its own.
void CheckPorts(const std::vector<std::string>& ports) {
    std::map<std::string, std::string> identities;
    std::map<std::string, std::string> files;
    for (const std::string& port : ports) {
        const auto [known, added] = identities.emplace(PortIdentity(port), port);
        if (!added) {
            throw UsageError{known->second == port ? "--port " + port + " is given twice"
                                                   : "--port " + known->second + " and --port " +
                                                         port + " are the same port"};
        }
        const auto [named, fresh] = files.emplace(PortFileName(port), port);
        if (!fresh && ports.size() > 1) {
            throw UsageError{"--port " + named->second + " and --port " + port +
                             " would write files of the same name"};
        }
    }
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

// With several ports an output names a folder, made when missing, and each
// port writes its own file in it.
std::string PortsFolder(const std::string& path, const std::string& option) {
    namespace fs = std::filesystem;
    if (path.empty()) throw UsageError{"give " + option + " FOLDER for several ports"};
    if (path == "-")
        throw UsageError{"with several ports " + option + " names a folder, not standard output"};
    const int error = files::MakePrivateFolder(path);
    if (error != 0 || !fs::is_directory(path))
        throw InputError{path, "not a folder that can be made: " +
                                   (error != 0 ? std::string(std::strerror(error)) : "a file") +
                                   "; nothing was sent"};
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        throw InputError{path, std::string("cannot write into the folder: ") +
                                   std::strerror(errno) + "; nothing was sent"};
    }
    return path;
}

std::string PortFile(const std::string& folder, const std::string& port, const char* extension) {
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / (PortFileName(port) + extension)).string();
}

// Checks every device command makes before anything is read or sent.
// onePort: the command that takes only one, or null.
void CheckDevices(const DeviceOptions& options, const char* onePort) {
    if (!options.line.simulatorMemory.empty() &&
        std::any_of(options.ports.begin(), options.ports.end(),
                    [](const std::string& port) { return !port_names::IsSimulator(port); })) {
        throw UsageError{"--sim-memory is for --port sim only"};
    }
    if (onePort != nullptr && options.ports.size() > 1)
        throw UsageError{std::string(onePort) + " takes one --port"};
    CheckPorts(options.ports);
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

// What a subcommand runs with.
struct Context {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    const Environment& environment;
};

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

int RunDownload(DownloadArgs& args, const Context& context) {
    CheckDevices(args.device, nullptr);
    if (args.raw == "-" && (args.output.empty() || args.output == "-")) {
        throw UsageError{
            "the profile and --raw - would both go to standard output; give -o "
            "FILE or --raw FILE"};
    }
    args.device.line.keepBackups = !args.noBackup;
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
            const std::string& port = link.PortName();
            return Download(link, many ? PortFile(outputs, port, ".json") : outputs,
                            many ? PortFile(raws, port, ".bin") : raws, out, err);
        },
        context);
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

int RunLearn(DeviceOptions& options, const Context& context) {
    CheckDevices(options, "learn");
    return OnPorts(
        options, false, [](bool) {},
        [&](CPortExchange& link, std::ostream& out, std::ostream&) { return Learn(link, out); },
        context);
}

// What each subcommand's help ends with: its own few lines, then where the
// rest is. The help fits a terminal; the manual page says it all.
std::string HelpFooter(const std::string& own) {
    return own + (own.empty() ? "" : "\n") + "See torvane-cli(1) for the rest: man torvane-cli";
}

// A first word that names no subcommand is named back; the parser would
// only say that a subcommand is required.
int UnknownSubcommand(CLI::App& app, const std::vector<std::string>& args, std::ostream& err) {
    if (args.empty() || args[0].starts_with("-")) return kExitOk;
    std::string names;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_name() == args[0]) return kExitOk;
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    err << kProgram << ": unknown subcommand \"" << OneLine(args[0]) << "\"; it is one of " << names
        << " (see --help)\n";
    return kExitBadInput;
}

// A subcommand: its parser, with its own options, and what it runs when
// it is the one given. The options are shared with the run, so they live as
// long as the parser that fills them.
struct Subcommand {
    CLI::App* app;
    std::function<int(const Context&)> run;
};

Subcommand AddFrames(CLI::App& app) {
    auto path = std::make_shared<std::string>();
    CLI::App* command =
        app.add_subcommand("frames", "Print PROFILE's upload frames, one a line, in hex");
    command->add_option("PROFILE", *path, "Profile file (JSON); - reads stdin")->required();
    command->footer(
        HelpFooter("frames needs every key of a profile (PROFILE FILES in the manual page)."));
    return {command, [path](const Context& c) { return Frames(*path, c.in, c.out, c.err); }};
}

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

struct DiffArgs {
    std::string first;
    std::string second;
    bool json = false;
};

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

Subcommand AddBackups(CLI::App& app) {
    CLI::App* command =
        app.add_subcommand("backups", "List the backups the window, download and upload keep");
    command->footer(HelpFooter("Newest first, a set a line: time, kind, port, files."));
    return {command, [](const Context& c) { return ListBackups(c.out, c.err); }};
}

Subcommand AddPorts(CLI::App& app) {
    CLI::App* command =
        app.add_subcommand("ports", "List the serial ports, then sim and each running torvane-sim");
    command->footer(
        HelpFooter("A port a line: the name --port takes, the device, its description."));
    return {command, [](const Context& c) { return Ports(c.out); }};
}

struct DoctorArgs {
    std::string port;
    bool json = false;
};

Subcommand AddDoctor(CLI::App& app) {
    auto args = std::make_shared<DoctorArgs>();
    CLI::App* command =
        app.add_subcommand("doctor", "Find what keeps this user from a serial port, and the fix");
    command->add_option("--port", args->port, "Examine this port only")->type_name("PORT");
    command->add_flag("--json", args->json, "One JSON object with the ports and the findings");
    command->footer(
        HelpFooter("Looks at permissions, other programs, ModemManager and brltty.\n"
                   "Exit status 0 when a port can be used (with --port: that one), else 1."));
    return {command, [args](const Context& c) {
                return Doctor(args->port, args->json, c.environment, c.out);
            }};
}

constexpr const char* kPortsReportHelp = "Report each port's result as a JSON object";

// What download, upload and verify say of several ports.
constexpr const char* kSeveralPortsHelp =
    "With several --port every port runs at once, then a table gives each result.";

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
    return {command, [args](const Context& c) { return RunDownload(*args, c); }};
}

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

Subcommand AddLearn(CLI::App& app) {
    auto options = std::make_shared<DeviceOptions>();
    CLI::App* command =
        app.add_subcommand("learn", "Teach the device an RF remote: learned, failed or no result");
    AddLineOptions(command, *options, false, SReplyTimes{}.learning);
    command->footer(
        HelpFooter("learn takes one port. Exit status 0 learned, 6 failed, 5 no result."));
    return {command, [options](const Context& c) { return RunLearn(*options, c); }};
}

// What the whole tool's help says after the subcommands' list.
constexpr const char* kFooter =
    "A PROFILE, REPLY, A or B of \"-\" is read from standard input; \"-o -\" and\n"
    "\"--raw -\" write to standard output, not both at once.\n"
    "Exit status: 0 done, 2 bad input or usage, 3 short dump, 4 differs, 5 no answer,\n"
    "6 refused, 7 port error, 130 stopped; doctor: 0 a port can be used, 1 not.\n"
    "SUBCOMMAND --help shows its options; torvane-cli(1) has the rest: man torvane-cli";

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Environment& environment) {
    CLI::App app{
        "Reads and writes the settings of a Pelion GSM relay over a serial line,\n"
        "and inspects profiles and replies without a device.",
        std::string(kProgram)};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string(kProgram) + " " + TORVANE_VERSION,
                         "Print the version and exit");
    const Subcommand subcommands[] = {
        AddFrames(app), AddDecode(app),   AddDiff(app),   AddBackups(app), AddPorts(app),
        AddDoctor(app), AddDownload(app), AddUpload(app), AddVerify(app),  AddLearn(app),
    };

    CGuestsCommand guests(app);
    // Set once the subcommands are made, which would take both over. The
    // list's names are short, so their lines are kept to one.
    app.footer(kFooter);
    app.formatter(std::make_shared<CLI::Formatter>());
    app.get_formatter()->column_width(14);

    if (const int code = UnknownSubcommand(app, args, err); code != kExitOk) return code;
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        err << kProgram << ": " << OneLine(e.what()) << " (see --help)\n";
        return kExitBadInput;
    }

    const Context context{environment.input ? *environment.input : std::cin, out, err, environment};
    const auto command = [&]() -> int {
        if (guests.Parsed()) return guests.Run(context.in, out, err);
        for (const Subcommand& subcommand : subcommands) {
            if (subcommand.app->parsed()) return subcommand.run(context);
        }
        return kExitOk;
    };
    int code = kExitOk;
    try {
        code = command();
    } catch (const InputError& e) {
        err << kProgram << ": " << OneLine(e.file) << ": " << OneLine(e.message) << "\n";
        return kExitBadInput;
    } catch (const UsageError& e) {
        err << kProgram << ": " << OneLine(e.message) << " (see --help)\n";
        return kExitBadInput;
    }
    // Results that never reached their reader are no results. The failed
    // write left its reason in errno.
    out.flush();
    if (!out) {
        const bool gone = errno == EPIPE || (environment.outputGone && environment.outputGone());
        if (gone) return kExitBrokenPipe;
        err << kProgram << ": cannot write the output"
            << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
        return code == kExitOk ? kExitBadInput : code;
    }
    return code;
}

}  // namespace cli
