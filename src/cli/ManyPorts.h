#pragma once
// One device command on several ports at once: a link and a thread for each
// port, a progress line for each while err is a terminal, and a report with
// one row per port at the end.
//
// Thread contract: RunOnPorts is called from one thread and returns when
// every port's thread has ended; the command runs on the ports' threads and
// must touch nothing shared but what it is given.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Cli.h"
#include "PortExchange.h"

namespace cli {

// One port's part, and how it went.
struct PortRun {
    SLinkSettings line;
    int code = kExitOk;
    // How it ended, in a few words: "done", "refused at frame 5 of 69", ...
    std::string result;
    // The command wrote nothing to the device.
    bool nothingSent = false;
    SFailure failure;
    SPortResults results;
    // What the command printed for this port, results and messages.
    std::string out;
    std::string err;
    double seconds = 0;
};

// The command for one port; returns its exit code. May throw: the message
// of a std::exception becomes the port's error, exit 2.
using PortCommand = std::function<int(CPortExchange& link, std::ostream& out, std::ostream& err)>;

void RunOnPorts(std::vector<PortRun>& runs, const PortCommand& command,
                const Environment& environment, std::ostream& err);

// The table on out (a JSON object of values with json), after each port's
// own output and messages; returns 0 when every port succeeded, else the
// code of the first that did not.
int Report(const std::vector<PortRun>& runs, bool json, std::ostream& out, std::ostream& err);

// How a port's command ended, as the JSON report says it: "done",
// "different", "refused", "no-answer", ... (a closed set).
const char* OutcomeWord(int code, const SFailure& failure);

// A file name made of a port's name: "/dev/ttyUSB0" is "ttyUSB0",
// "/dev/serial/by-id/usb-X" is "serial_by-id_usb-X".
std::string PortFileName(const std::string& port);

// The node a port name stands for, to tell two names of one port apart
// from two ports.
std::string PortIdentity(const std::string& port);

}  // namespace cli
