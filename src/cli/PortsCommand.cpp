// torvane-cli's `ports`: the ports --port takes.

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>

#include "CliIo.h"
#include "CliOptions.h"
#include "PortNames.h"

namespace cli {
namespace {

int Ports(std::ostream& out) {
    for (const port_names::SPort& port : port_names::ListPorts()) {
        out << port.name << "\t" << (port.node.empty() ? "-" : port.node) << "\t"
            << port.description << "\n";
    }
    return kExitOk;
}

}  // namespace

Subcommand AddPorts(CLI::App& app) {
    CLI::App* command =
        app.add_subcommand("ports", "List the serial ports, then sim and each running torvane-sim");
    command->footer(
        HelpFooter("A port a line: the name --port takes, the device, its description."));
    return {command, [](const Context& c) { return Ports(c.out); }};
}

}  // namespace cli
