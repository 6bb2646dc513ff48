#pragma once
// What stands between this user and a serial port: the ports found, whether
// this user may open each, whether another program holds it, whether it
// takes the line settings, and the services known to take USB serial
// adapters away (ModemManager, brltty). Every finding says what to do.
//
// It reads sysfs, /proc, /dev and /etc under Machine::root, and asks
// Machine::tryPort to open a port; tests give a made-up tree and a fake
// trial. Plain functions; no shared state, any thread.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace doctor {

enum class ESeverity { Ok, Warning, Problem };

// "ok", "warning", "problem".
const char* SeverityName(ESeverity severity);

struct Finding {
    ESeverity severity = ESeverity::Ok;
    // What was found, for scripts: "port", "no-permission", "in-use",
    // "cannot-open", "line-settings", "no-such-port", "not-serial",
    // "no-ports", "modemmanager", "brltty".
    std::string kind;
    // The device node it is about, as this machine names it; empty for the
    // machine as a whole.
    std::string port;
    std::string text;
    // What to do; empty when nothing is to be done.
    std::string remedy;
};

struct PortFacts {
    std::string node;    // "/dev/ttyUSB0"
    std::string byId;    // its /dev/serial/by-id name; empty when there is none
    std::string driver;  // "ftdi_sio"; empty when unknown
    std::string usbId;   // "0403:6001"; empty for other ports
    std::string owner;   // user name, or the number when it has none
    std::string group;   // group name, or the number
    mode_t mode = 0;     // permission bits
    bool usable = false;
};

struct Report {
    std::vector<PortFacts> ports;
    std::vector<Finding> findings;
    // At least one port can be used; with a named port, that one.
    bool usable = false;
};

// The outcome of opening a port: the error of the open, then of the line
// settings (9600 8N1); 0 for success.
struct Trial {
    long open = 0;
    long setup = 0;
};

// Who asks, and where the machine's files are.
struct Machine {
    std::string root = "/";
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;  // this login's groups, the primary one included
    std::string userName;
    // This process: it and its ancestors are never named as holders. 0: the
    // calling process.
    int self = 0;
    // Opens the node (a path under root) and sets the line; then closes it.
    std::function<Trial(const std::string& node)> tryPort;
};

// This process's user and the real ports.
Machine ThisMachine();

// port empty: every port found; else a name as the other commands take it
// (port_names: COMn, a device path, a /dev/serial/by-id name, sim,
// torvane-sim:NAME). What the port is comes first: a node that is no
// terminal is "not a serial port", and nobody is named as its holder.
Report Examine(const Machine& machine, const std::string& port = {});

}  // namespace doctor
