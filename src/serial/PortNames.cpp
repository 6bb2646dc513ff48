/*
 * Sorts port names by their form and turns them into device nodes, network addresses, labels and
 * the entries of the port choice. DevicePath tests the kinds in a fixed order: names without a
 * node, announced ports, COM numbers, paths, and last bare names looked up on disk. The order
 * matters, because a network name would otherwise pass for a path through its slashes. NodeOf
 * follows links from the path DevicePath gives, and Present checks that path, so both depend on
 * how it sorts a name.
 */
#include "PortNames.h"

#include <filesystem>
#include <optional>

#include "AnnouncedPorts.h"
#include "PortList.h"

namespace fs = std::filesystem;

namespace port_names {

namespace {

constexpr std::string_view kNamespace = R"(\\.\)";
constexpr std::string_view kCom = "COM";
// Far more links than any device path has; a loop ends here.
constexpr int kMaxLinks = 40;

// "COMn", with or without the device-namespace prefix; digits without a
// leading zero, as the window writes them.
std::optional<int> ComDigits(std::string_view name) {
    if (name.starts_with(kNamespace)) name.remove_prefix(kNamespace.size());
    if (!name.starts_with(kCom)) return std::nullopt;
    const std::string_view digits = name.substr(kCom.size());
    // Two digits at most keep the number at 99 or below. "COM07" and "COM100" aren't COM names
    // here and go on as ordinary names.
    if (digits.empty() || digits.size() > 2 || digits.front() == '0') return std::nullopt;
    int number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    return number;
}

// "COM1".."COM32".
std::optional<int> ComNumber(std::string_view name) {
    const std::optional<int> number = ComDigits(name);
    if (!number || *number > kComPorts) return std::nullopt;
    return number;
}

// A path of this machine inside the tree at root.
fs::path Under(const std::string& root, const std::string& path) {
    // Joining an absolute path would replace root, so the leading slash is dropped first.
    return fs::path(root) / fs::path(path).relative_path();
}

// Looks at the entry itself, not at what it links to, so a link with a missing target still
// counts.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

bool IsSimulator(std::string_view name) { return name == kSimulator || name == kSimulatorEntry; }

bool IsAnnounced(std::string_view name) { return name.starts_with(kAnnouncedPrefix); }

bool IsNetwork(std::string_view name) {
    return name.starts_with(kRawPrefix) || name.starts_with(kRfc2217Prefix);
}

std::string SNetworkAddress::Place() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + port;
}

std::optional<SNetworkAddress> NetworkAddress(std::string_view name) {
    SNetworkAddress address;
    if (name.starts_with(kRfc2217Prefix)) {
        address.telnet = true;
        name.remove_prefix(kRfc2217Prefix.size());
    } else if (name.starts_with(kRawPrefix)) {
        name.remove_prefix(kRawPrefix.size());
    } else {
        return std::nullopt;
    }
    // A trailing slash is how some tools write it.
    if (name.ends_with('/')) name.remove_suffix(1);
    // The last colon parts host from port, as an IPv6 host has colons of its own: "[::1]:4001"
    // gives host "::1" and port "4001".
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = name.substr(0, colon);
    const std::string_view port = name.substr(colon + 1);
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find_first_of("/[] ") != std::string_view::npos) return std::nullopt;
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // At most five digits, so stoi can't overflow or throw; "99999" still parses and fails the
    // range check.
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return std::nullopt;
    address.host = std::string(host);
    address.port = std::string(port);
    return address;
}

// True from the number after the last up to 99; DevicePath treats such a name as an ordinary one.
bool IsComBeyondLast(std::string_view name) {
    const std::optional<int> number = ComDigits(name);
    return number && *number > kComPorts;
}

std::string ComName(int number) { return std::string(kCom) + std::to_string(number); }

// Windows needs the device namespace for numbers above 9: 9 gives "COM9", 10 gives "\\.\COM10".
std::string ComPath(int number) {
    return number <= 9 ? ComName(number) : std::string(kNamespace) + ComName(number);
}

std::string DevicePath(const std::string& name, const std::string& root) {
    if (IsSimulator(name) || IsNetwork(name)) return {};
    if (IsAnnounced(name)) {
        const auto port = announced_ports::Find(
            announced_ports::Folder(), std::string_view(name).substr(kAnnouncedPrefix.size()));
        return port ? port->pty : std::string();
    }
    // COM numbers start at 1 and ttyS numbers at 0: "COM3" gives "/dev/ttyS2".
    if (const std::optional<int> number = ComNumber(name)) {
        return "/dev/ttyS" + std::to_string(*number - 1);
    }
    if (name.empty() || name.find('/') != std::string::npos) return name;
    for (const char* folder : {"/dev/serial/by-id/", "/dev/"}) {
        const std::string path = folder + name;
        if (Exists(Under(root, path))) return path;
    }
    // Found in neither folder, the name still gives a path and not the empty string that stands
    // for having no node.
    return "/dev/serial/by-id/" + name;
}

std::string NodeOf(const std::string& name, const std::string& root) {
    std::string path = DevicePath(name, root);
    for (int depth = 0; depth < kMaxLinks && !path.empty(); ++depth) {
        std::error_code error;
        // Fails on a path that isn't a link, which ends the walk. Under is applied afresh at each
        // step, so absolute targets stay inside root; a relative "../../ttyUSB0" in
        // /dev/serial/by-id gives "/dev/ttyUSB0".
        const fs::path target = fs::read_symlink(Under(root, path), error);
        if (error) break;
        path = (target.is_absolute() ? target : fs::path(path).parent_path() / target)
                   .lexically_normal()
                   .string();
    }
    return path;
}

std::string Label(const std::string& name, const std::string& node) {
    const std::string shown = name.starts_with(kNamespace) ? name.substr(kNamespace.size()) : name;
    return shown == node ? node : shown + " (" + node + ")";
}

bool Present(const std::string& name) {
    // Only a connection tells whether a server is there.
    if (IsSimulator(name) || IsNetwork(name)) return true;
    const std::string node = DevicePath(name);
    std::error_code error;
    // This check follows links, unlike Exists above, so an entry whose target is gone isn't
    // present.
    return !node.empty() && fs::exists(node, error);
}

std::vector<SPort> ListPorts(const std::string& sysRoot, const std::string& devRoot) {
    std::vector<SPort> ports;
    for (SerialPortInfo& port : ListSerialPorts(sysRoot, devRoot)) {
        // Only a USB adapter tells its maker and product.
        std::string description = port.description.empty() ? "a serial port of this machine"
                                                           : std::move(port.description);
        ports.push_back({port.displayName, port.displayName, std::move(port.path),
                         std::move(description), true});
    }
    // Added whatever the machine has, so the list is never empty.
    ports.push_back({std::string(kSimulator),
                     std::string(kSimulatorEntry),
                     {},
                     "the built-in simulated device",
                     false});
    for (announced_ports::Port& port : announced_ports::List(announced_ports::Folder())) {
        // With the prefix, DevicePath can look the chosen name up again among the announced ports.
        ports.push_back({std::string(kAnnouncedPrefix) + port.name, "torvane-sim " + port.name,
                         std::move(port.pty), "a running torvane-sim", false});
    }
    return ports;
}

}  // namespace port_names
