#include "CliOptions.h"

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "AtomicFile.h"
#include "CliIo.h"
#include "LineOptions.h"
#include "ManyPorts.h"
#include "PortNames.h"

namespace cli {
namespace {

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

}  // namespace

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

}  // namespace cli
