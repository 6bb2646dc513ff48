#include "Cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <ostream>
#include <string_view>

#include "DeviceLink.h"
#include "Frame.h"
#include "FrameChanges.h"
#include "LineOptions.h"
#include "MemoryMap.h"
#include "PelionMode.h"
#include "PortList.h"
#include "Profile.h"
#include "Protocol.h"
#include "ReplyDump.h"
#include "TorvaneVersion.h"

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
    return text;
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
            throw InputError{path, "larger than " +
                                       std::to_string(profile::kMaxFileSize / (1024 * 1024)) +
                                       " MiB: not a file of ours"};
        }
    }
    if (input.bad()) throw InputError{path, "cannot read the standard input"};
    return bytes;
}

CPelionMode ReadProfile(const std::string& path, std::istream& input) {
    const std::string text = ReadInput(path, input);
    try {
        return profile::Parse(text);
    } catch (const profile::Error& e) {
        throw InputError{path, e.what()};
    }
}

void WriteOutput(const std::string& path, std::string_view bytes, std::ostream& out) {
    if (path == "-") {
        out << bytes;
        return;
    }
    try {
        profile::WriteFileAtomically(path, bytes);
    } catch (const profile::Error& e) {
        throw InputError{path, e.what()};
    }
}

// A record decoded from the settings bytes of a dump (without the marker).
CPelionMode Decoded(std::string_view settings) {
    CPelionMode record;
    record.m_dump = std::string(protocol::kDownload) + std::string(settings);
    record.DecodeDump();
    return record;
}

int Frames(const std::string& path, std::istream& in, std::ostream& out) {
    CPelionMode mode = ReadProfile(path, in);
    mode.EncodeFrames();
    std::string text;
    for (const std::string& frame : mode.m_frames) text += HexText(frame) + "\n";
    out << text;
    return kExitOk;
}

int ShortDumpWarning(std::ostream& err, const std::string& what, std::size_t missing) {
    err << kProgram << ": " << OneLine(what) << ": warning: short dump, " << missing << " of "
        << DumpLayout::kSize << " bytes missing, read as zero bytes\n";
    return kExitShortDump;
}

int Decode(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string reply = ReadInput(path, in);
    // The reply ends where the download's does, the end of the file standing
    // for the silence that ends a short one.
    CReplyDump dump;
    if (!ReadReply(reply, dump)) {
        throw InputError{
            path, "no \"" + std::string(protocol::kDownload) + "\" marker: not a settings reply"};
    }
    const CPelionMode mode = dump.Record();
    out << profile::Write(mode);
    if (mode.m_dumpMissing > 0) return ShortDumpWarning(err, path, mode.m_dumpMissing);
    return kExitOk;
}

// The settings a device holds, as the session decoded them, and their bytes.
struct Downloaded {
    CPelionMode record;
    std::string settings;  // the dump's settings bytes, DumpLayout::kSize of them
    std::size_t missing = 0;
};

int DownloadFrom(CDeviceLink& link, Downloaded& got, std::string* reply = nullptr) {
    std::string raw;
    std::size_t arrived = 0;
    const int code = link.Download(raw, got.record, arrived);
    if (reply) *reply = raw;
    if (code != kExitOk) return code;
    // The decoded record's buffer holds the settings and whatever followed.
    got.settings = got.record.m_dump.substr(0, std::min(arrived, DumpLayout::kSize));
    got.settings.resize(DumpLayout::kSize, '\0');
    got.missing = DumpLayout::kSize - std::min(arrived, DumpLayout::kSize);
    return kExitOk;
}

// Names every field where the device does not hold what the frames write.
// Called for complete dumps only, so the downloaded record is what the
// settings bytes decode to.
int Compare(const Downloaded& device, const std::vector<std::string>& frames, std::ostream& out) {
    const CPelionMode expected = Decoded(ApplyFramesToDump(device.settings, frames));
    const std::vector<profile::Difference> differences = profile::Compare(device.record, expected);
    if (differences.empty()) {
        out << "the device holds the profile\n";
        return kExitOk;
    }
    for (const profile::Difference& d : differences) {
        out << d.key << ": device " << d.first << ", profile " << d.second << "\n";
    }
    return kExitDifferent;
}

struct DeviceOptions {
    LineSettings line;
    double timeoutSeconds = 10;
    std::string baud = "9600";
    std::string dataBits = "8";
    std::string parity = "No";
    std::string stopBits = "1";
};

void AddLineOptions(CLI::App* command, DeviceOptions& options, bool withTimeout) {
    command
        ->add_option(
            "--port", options.line.port,
            "COMn, a device path, a /dev/serial/by-id name, or sim (the built-in simulator)")
        ->required();
    std::vector<std::string> rates;
    for (int rate : line_options::kBaudRates) rates.push_back(std::to_string(rate));
    command->add_option("--baud", options.baud, "Baud rate (default 9600)")
        ->check(CLI::IsMember(rates));
    std::vector<std::string> bits;
    for (int n : line_options::kDataBits) bits.push_back(std::to_string(n));
    command->add_option("--data-bits", options.dataBits, "Data bits (default 8)")
        ->check(CLI::IsMember(bits));
    std::vector<std::string> parities;
    for (const auto& choice : line_options::kParities) parities.emplace_back(choice.text);
    command->add_option("--parity", options.parity, "No, Odd, Even, Mark or Space (default No)")
        ->check(CLI::IsMember(parities));
    std::vector<std::string> stops;
    for (const auto& choice : line_options::kStopBits) stops.emplace_back(choice.text);
    command->add_option("--stop-bits", options.stopBits, "1, 1.5 or 2 (default 1)")
        ->check(CLI::IsMember(stops));
    command->add_option("--sim-memory", options.line.simulatorMemory,
                        "With --port sim: the simulator's memory image, loaded and saved");
    command->add_option("--trace", options.line.traceFile,
                        "Write a time-stamped hex log of both directions");
    command->add_flag("--quiet", options.line.quiet, "No progress on stderr");
    if (withTimeout) {
        command
            ->add_option("--timeout", options.timeoutSeconds,
                         "Seconds the answer may take to begin (default 10)")
            ->check(CLI::PositiveNumber);
    }
}

LineSettings Settings(const DeviceOptions& options) {
    LineSettings line = options.line;
    line.baudRate = std::stoi(options.baud);
    line.dataBits = std::stoi(options.dataBits);
    for (const auto& choice : line_options::kParities) {
        if (choice.text == options.parity) line.parity = choice.value;
    }
    for (const auto& choice : line_options::kStopBits) {
        if (choice.text == options.stopBits) line.stopBits = choice.value;
    }
    line.timeout = std::chrono::milliseconds(static_cast<long long>(options.timeoutSeconds * 1000));
    return line;
}

int Ports(std::ostream& out) {
    for (const SerialPortInfo& port : ListSerialPorts()) {
        out << port.displayName << "\t" << port.path << "\t" << port.description << "\n";
    }
    out << "sim\t-\tthe built-in simulated device\n";
    return kExitOk;
}

int Download(CDeviceLink& link, const std::string& output, const std::string& rawPath,
             std::ostream& out, std::ostream& err) {
    Downloaded got;
    std::string reply;
    const int code = DownloadFrom(link, got, &reply);
    // What came is kept even when the reply was cut short.
    if (!rawPath.empty() && !reply.empty()) WriteOutput(rawPath, reply, out);
    if (code != kExitOk) return code;
    const std::string text = profile::Write(got.record);
    WriteOutput(output.empty() ? "-" : output, text, out);
    if (got.missing > 0) return ShortDumpWarning(err, link.PortName(), got.missing);
    return kExitOk;
}

// Refuses, before anything is sent, what the window's fields would refuse.
void CheckForUpload(const std::string& path, const CPelionMode& record) {
    const std::vector<profile::Problem> problems = profile::Check(record);
    if (problems.empty()) return;
    std::string text = "the window would refuse these values, nothing was sent: ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i > 0) text += "; ";
        text += problems[i].key + " (" + problems[i].rule + ")";
    }
    throw InputError{path, text};
}

int Upload(CDeviceLink& link, const std::string& path, bool changesOnly, bool verify,
           std::istream& in, std::ostream& out, std::ostream& err) {
    CPelionMode record = ReadProfile(path, in);
    CheckForUpload(path, record);
    record.EncodeFrames();
    std::vector<std::string> frames = record.m_frames;
    if (const int code = link.Open(); code != kExitOk) return code;

    std::vector<std::string> sending = frames;
    if (changesOnly) {
        Downloaded before;
        if (const int code = DownloadFrom(link, before); code != kExitOk) return code;
        if (before.missing > 0) return ShortDumpWarning(err, link.PortName(), before.missing);
        sending.clear();
        for (std::size_t index : ChangedFrames(frames, before.settings))
            sending.push_back(frames[index]);
    }
    if (sending.empty()) {
        out << "nothing to send: the device already holds the profile\n";
    } else {
        if (const int code = link.Upload(sending); code != kExitOk) return code;
        out << "sent " << sending.size() << " of " << frames.size() << " frames\n";
    }
    if (!verify) return kExitOk;
    Downloaded after;
    if (const int code = DownloadFrom(link, after); code != kExitOk) return code;
    if (after.missing > 0) return ShortDumpWarning(err, link.PortName(), after.missing);
    return Compare(after, frames, out);
}

int Verify(CDeviceLink& link, const std::string& path, std::istream& in, std::ostream& out,
           std::ostream& err) {
    CPelionMode record = ReadProfile(path, in);
    record.EncodeFrames();
    if (const int code = link.Open(); code != kExitOk) return code;
    Downloaded device;
    if (const int code = DownloadFrom(link, device); code != kExitOk) return code;
    if (device.missing > 0) return ShortDumpWarning(err, link.PortName(), device.missing);
    return Compare(device, record.m_frames, out);
}

int Learn(CDeviceLink& link, std::ostream& out) {
    if (const int code = link.Open(); code != kExitOk) return code;
    std::string result;
    if (const int code = link.Learn(result); code != kExitOk) return code;
    out << result << "\n";
    if (result == "learned") return kExitOk;
    return result == "failed" ? kExitRefused : kExitNoAnswer;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Environment& environment) {
    CLI::App app{
        "Reads and writes the settings of a Pelion GSM relay over a serial line, and inspects "
        "profiles and replies without a device.",
        std::string(kProgram)};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string(kProgram) + " " + TORVANE_VERSION,
                         "Print the version and exit");
    app.footer(
        "PROFILE is a JSON object with the keys admin, password, relayOnTime, setHour,\n"
        "setMinute, setSecond, group1Hour, group1Minute, group1Second, group1Value,\n"
        "group2Hour, group2Minute, group2Second, group2Value (strings), ssm and relayMsg\n"
        "(true or false) and guests (up to 250 strings, slot 0 first, \"\" a free slot);\n"
        "\"format\": \"torvane-profile\" and \"version\": 1 may lead. A missing key keeps\n"
        "the empty default.\n"
        "\n"
        "The reply to a download must begin within --timeout and may not pause for more\n"
        "than 2 s; behind its marker such a pause ends it as a short dump. Progress goes\n"
        "to stderr while it is a terminal; results to stdout.\n"
        "\n"
        "Exit codes: 0 done; 2 bad input or usage; 3 a short dump (decoded anyway, the\n"
        "missing bytes read as zero bytes); 4 verify found differences; 5 no answer or a\n"
        "time-out (learn: no result); 6 the device refused a frame (learn: failed);\n"
        "7 port error (in use, no permission, missing, hung up).");

    std::string profilePath;
    CLI::App* frames = app.add_subcommand(
        "frames",
        "Print the upload frames of PROFILE, one frame a line, each byte as two hex digits");
    frames->add_option("PROFILE", profilePath, "Profile file (JSON)")->required();

    std::string replyPath;
    CLI::App* decode = app.add_subcommand("decode",
                                          "Print the settings in REPLY as a JSON profile; REPLY "
                                          "holds the device's answer as it arrived: "
                                          "\"#GPRS2#\", the dump, \"END\"");
    decode->add_option("REPLY", replyPath, "Reply file (raw bytes)")->required();

    CLI::App* ports =
        app.add_subcommand("ports", "List the serial ports of this machine, then sim");

    DeviceOptions options;
    std::string output;
    std::string rawPath;
    CLI::App* download = app.add_subcommand("download", "Read the device's settings as a profile");
    AddLineOptions(download, options, true);
    download->add_option("-o,--output", output, "Write the profile here instead of stdout");
    download->add_option("--raw", rawPath, "Also keep the reply exactly as it came off the line");

    bool changesOnly = false;
    bool verifyAfter = false;
    CLI::App* upload = app.add_subcommand("upload", "Write PROFILE into the device");
    AddLineOptions(upload, options, true);
    upload->add_option("PROFILE", profilePath, "Profile file (JSON)")->required();
    upload->add_flag("--changes-only", changesOnly,
                     "Download first and send only the frames that change the device's memory");
    upload->add_flag("--verify", verifyAfter,
                     "Download afterwards and name every field that differs");

    CLI::App* verify =
        app.add_subcommand("verify", "Download and name every field that differs from PROFILE");
    AddLineOptions(verify, options, true);
    verify->add_option("PROFILE", profilePath, "Profile file (JSON)")->required();

    CLI::App* learn =
        app.add_subcommand("learn", "Teach the device an RF remote: learned, failed or no result");
    AddLineOptions(learn, options, true);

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

    std::istream& in = environment.input ? *environment.input : std::cin;
    const auto command = [&]() -> int {
        if (frames->parsed()) return Frames(profilePath, in, out);
        if (decode->parsed()) return Decode(replyPath, in, out, err);
        if (ports->parsed()) return Ports(out);
        CDeviceLink link(Settings(options), environment, err);
        if (download->parsed()) {
            if (const int opened = link.Open(); opened != kExitOk) return opened;
            return Download(link, output, rawPath, out, err);
        }
        if (upload->parsed())
            return Upload(link, profilePath, changesOnly, verifyAfter, in, out, err);
        if (verify->parsed()) return Verify(link, profilePath, in, out, err);
        return Learn(link, out);
    };
    int code = kExitOk;
    try {
        code = command();
    } catch (const InputError& e) {
        err << kProgram << ": " << OneLine(e.file) << ": " << OneLine(e.message) << "\n";
        return kExitBadInput;
    }
    // Results that never reached their reader are no results. The failed
    // write left its reason in errno.
    out.flush();
    if (!out) {
        err << kProgram << ": cannot write the output"
            << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
        return code == kExitOk ? kExitBadInput : code;
    }
    return code;
}

}  // namespace cli
