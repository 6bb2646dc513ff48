// torvane-cli's `doctor`: what keeps this user from a serial port, and the fix.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "Doctor.h"
#include "JsonOutput.h"

namespace cli {
namespace {

// One line per finding with what to do, or one JSON object; exit 0 when a
// port can be used.
int Doctor(const std::string& port, bool json, const Environment& environment, std::ostream& out) {
    // An empty environment.machine means the real computer is looked at; a set one supplies the
    // facts in its place. port is empty unless --port was given.
    const doctor::Report report =
        doctor::Examine(environment.machine ? environment.machine() : doctor::ThisMachine(), port);
    if (json) {
        nlohmann::ordered_json ports = nlohmann::ordered_json::array();
        for (const doctor::PortFacts& facts : report.ports) {
            // JSON has no octal numbers, so the mode goes out as text: 0660 (432 in decimal)
            // becomes "0660". Four digits and the ending zero byte fit in the eight bytes, and
            // snprintf cuts off anything longer.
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
        // The text form leaves out the port table and prints the findings alone. An empty port or
        // remedy drops its piece together with its punctuation.
        for (const doctor::Finding& finding : report.findings) {
            out << doctor::SeverityName(finding.severity) << ": ";
            if (!finding.port.empty()) out << OneLine(finding.port) << ": ";
            out << OneLine(finding.text);
            if (!finding.remedy.empty()) out << ". Fix: " << OneLine(finding.remedy);
            out << "\n";
        }
    }
    // The exit code follows report.usable in both forms, so findings can be printed and the status
    // still be 0.
    return report.usable ? kExitOk : kExitNoUsablePort;
}

struct DoctorArgs {
    std::string port;
    bool json = false;
};

}  // namespace

Subcommand AddDoctor(CLI::App& app) {
    // CLI11 keeps references to these fields and fills them when it parses, after this function
    // has returned. The copy of the pointer in the returned lambda keeps them alive until then.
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

}  // namespace cli
