#pragma once
// torvane-cli's options that more than one subcommand takes, the checks made
// on them before anything is read or sent, and what a subcommand is: the
// parts each <Name>Command.cpp builds on. No shared state: any thread.

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Cli.h"
#include "LineOptions.h"
#include "PortExchange.h"

namespace CLI {
class App;
}

namespace cli {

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

void AddLineOptions(CLI::App* command, DeviceOptions& options, bool several,
                    std::chrono::milliseconds timeout);
SLinkSettings Settings(const DeviceOptions& options, const std::string& port);
void CheckPorts(const std::vector<std::string>& ports);
std::string PortsFolder(const std::string& path, const std::string& option);
std::string PortFile(const std::string& folder, const std::string& port, const char* extension);
void CheckDevices(const DeviceOptions& options, const char* onePort);

inline constexpr const char* kPortsReportHelp = "Report each port's result as a JSON object";

// What download, upload and verify say of several ports.
inline constexpr const char* kSeveralPortsHelp =
    "With several --port every port runs at once, then a table gives each result.";

// What a subcommand runs with.
struct Context {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    const Environment& environment;
};

// A subcommand: its parser, with its own options, and what it runs when
// it is the one given. The options are shared with the run, so they live as
// long as the parser that fills them.
struct Subcommand {
    CLI::App* app;
    std::function<int(const Context&)> run;
};

// Each in its own <Name>Command.cpp.
Subcommand AddFrames(CLI::App& app);
Subcommand AddDecode(CLI::App& app);
Subcommand AddDiff(CLI::App& app);
Subcommand AddBackups(CLI::App& app);
Subcommand AddPorts(CLI::App& app);
Subcommand AddDoctor(CLI::App& app);
Subcommand AddDownload(CLI::App& app);
Subcommand AddUpload(CLI::App& app);
Subcommand AddVerify(CLI::App& app);
Subcommand AddLearn(CLI::App& app);

}  // namespace cli
