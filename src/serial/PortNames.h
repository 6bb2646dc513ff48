#pragma once
// The names a user gives a port, and what each reaches: COMn, a path, a
// /dev/serial/by-id name, the built-in simulator, or a running torvane-sim.
// The window, every command of torvane-cli and the doctor resolve names and
// list ports here and nowhere else. Reads the file system only; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace port_names {

// The command line's word for the built-in simulator, and the window's entry.
inline constexpr std::string_view kSimulator = "sim";
inline constexpr std::string_view kSimulatorEntry = "Simulator";
bool IsSimulator(std::string_view name);

// A running torvane-sim's port: "torvane-sim:NAME" on the command line,
// "torvane-sim NAME" in the window's list.
inline constexpr std::string_view kAnnouncedPrefix = "torvane-sim:";
bool IsAnnounced(std::string_view name);

// A port on a serial device server, reached over the network:
// "tcp://HOST:PORT", a raw TCP port whose line settings the server fixes, or
// "rfc2217://HOST:PORT", telnet with COM-port control. HOST may be a name,
// an IPv4 address or an IPv6 address in brackets.
inline constexpr std::string_view kRawPrefix = "tcp://";
inline constexpr std::string_view kRfc2217Prefix = "rfc2217://";
bool IsNetwork(std::string_view name);
struct SNetworkAddress {
    bool telnet = false;
    std::string host;
    std::string port;
    // "HOST:PORT" as a person writes it, brackets kept.
    std::string Place() const;
};
// Empty when the name lacks a host or a port number.
std::optional<SNetworkAddress> NetworkAddress(std::string_view name);

// COM1 to COM32 are /dev/ttyS0 to /dev/ttyS31.
inline constexpr int kComPorts = 32;
std::string ComName(int number);
// "COM33" and beyond: a COM name no port has.
bool IsComBeyondLast(std::string_view name);
// The form the window's list opens it by: "COM9", "\\.\COM10".
std::string ComPath(int number);

// The path behind a name, in the machine's terms (empty for a network port): "torvane-sim:NAME" is that
// simulator's terminal (empty when none runs under the name, and for the
// built-in simulator); COMn and \\.\COMn (n = 1..32) are /dev/ttySn-1; a name
// with a slash stands as it is; any other is looked for under
// /dev/serial/by-id, then /dev, of the tree at root.
std::string DevicePath(const std::string& name, const std::string& root = "/");
// DevicePath with its links followed inside the tree at root: the node the
// name reaches. A link to nothing ends where it points.
std::string NodeOf(const std::string& name, const std::string& root = "/");
// The name as the user knows it, and the node when that differs:
// "COM10 (/dev/ttyS9)".
std::string Label(const std::string& name, const std::string& node);
// Whether there is something to open under the name now; the simulator
// always is.
bool Present(const std::string& name);

struct SPort {
    std::string name;   // what --port takes: by-id name or tty name, "sim", "torvane-sim:NAME"
    std::string label;  // what the window's list shows
    std::string node;   // its device node; empty for the built-in simulator
    std::string description;  // USB maker and product, or what the entry is
    bool found = false;       // a port of this machine (opened by its node in the window)
};

// The ports found on this machine (see ListSerialPorts), the built-in
// simulator, then each running torvane-sim by name.
std::vector<SPort> ListPorts(const std::string& sysRoot = "/sys",
                             const std::string& devRoot = "/dev");

}  // namespace port_names
