/*
 * Walks class/tty under the sysfs root and turns each entry that has a device and a node into a
 * port record. The by-id links are read once, up front, into a map keyed by tty name; every kept
 * entry is then joined with its link name, its USB details and its driver name. The sysfs helpers
 * turn a failure into an empty value or false, so a port unplugged during the walk leaves blank
 * fields and raises no error. Sorting comes last and goes by tty name.
 */
#include "PortList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// How far above the tty's device the USB device may sit (port, interface,
// device).
constexpr int kUsbSearchDepth = 4;

// First line of the file, trimmed at both ends; a missing or unreadable file gives an empty
// string. For a line of blanks the search from the back reaches the start, so the first erase
// removes everything and the second has nothing to do.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    return text;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// tty name -> its /dev/serial/by-id name.
std::map<std::string, std::string> ByIdNames(const fs::path& devRoot) {
    std::map<std::string, std::string> names;
    std::error_code error;
    const fs::path byId = devRoot / "serial" / "by-id";
    // Without a by-id folder the iterator starts at its end and the map stays empty.
    for (fs::directory_iterator it(byId, error), end; !error && it != end; it.increment(error)) {
        std::error_code linkError;
        if (!it->is_symlink(linkError)) continue;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (linkError) continue;
        // Link targets are usually relative: "../../ttyUSB0" in /dev/serial/by-id becomes
        // /dev/ttyUSB0, whose last part is the map key.
        const fs::path resolved =
            target.is_absolute() ? target : (byId / target).lexically_normal();
        // emplace keeps the first link met when two lead to the same tty.
        names.emplace(resolved.filename().string(), it->path().filename().string());
    }
    return names;
}

struct UsbDevice {
    std::string description;
    std::string id;
};

UsbDevice FindUsbDevice(const fs::path& deviceLink) {
    std::error_code error;
    // The link has to be resolved first: the parents of the unresolved path lead through
    // class/tty, not up the device tree.
    fs::path dir = fs::canonical(deviceLink, error);
    if (error) return {};
    // Looks at the resolved directory itself, then at up to three parents, and stops early at the
    // root.
    for (int depth = 0; depth < kUsbSearchDepth && dir.has_relative_path(); ++depth) {
        if (Exists(dir / "idVendor")) {
            const std::string maker = ReadAttribute(dir / "manufacturer");
            const std::string product = ReadAttribute(dir / "product");
            const std::string id =
                ReadAttribute(dir / "idVendor") + ":" + ReadAttribute(dir / "idProduct");
            // Without a product the id stands in: "Acme 1234:5678". Maker "Acme" with product
            // "Bridge" gives "Acme Bridge", and product "Acme Bridge" stays as it is, so the maker
            // is not shown twice.
            if (product.empty()) return {maker.empty() ? id : maker + " " + id, id};
            if (maker.empty() || product.starts_with(maker)) return {product, id};
            return {maker + " " + product, id};
        }
        dir = dir.parent_path();
    }
    return {};
}

// The driver entry is a link whose last part is the driver's name, so reading the link is enough.
std::string DriverName(const fs::path& deviceLink) {
    std::error_code error;
    const fs::path driver = fs::read_symlink(deviceLink / "driver", error);
    return error ? std::string() : driver.filename().string();
}

// Digit runs compare by value, so ttyS2 comes before ttyS10.
bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (digitA && digitB) {
            std::size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            std::string_view runA = a.substr(i, endA - i), runB = b.substr(j, endB - j);
            while (runA.size() > 1 && runA.front() == '0') runA.remove_prefix(1);
            while (runB.size() > 1 && runB.front() == '0') runB.remove_prefix(1);
            // With leading zeros gone, the longer run is the larger number: "2" against "10" is
            // decided by 1 < 2. No conversion means no overflow, however long the run.
            if (runA.size() != runB.size()) return runA.size() < runB.size();
            if (runA != runB) return runA < runB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name has run out, so the one with less left comes first.
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<SerialPortInfo> ListSerialPorts(const std::string& sysRoot,
                                            const std::string& devRoot) {
    std::vector<std::pair<std::string, SerialPortInfo>> found;
    const std::map<std::string, std::string> byId = ByIdNames(devRoot);

    std::error_code error;
    const fs::path classDir = fs::path(sysRoot) / "class" / "tty";
    for (fs::directory_iterator it(classDir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const fs::path ttyDir = it->path();
        // Virtual terminals and pseudo-terminals have no device behind them.
        if (!Exists(ttyDir / "device")) continue;
        // Every possible ttyS is registered; type 0 means no UART answered.
        if (name.starts_with("ttyS") && ReadAttribute(ttyDir / "type") == "0") continue;
        const fs::path node = fs::path(devRoot) / name;
        if (!Exists(node)) continue;

        SerialPortInfo info;
        info.path = node.string();
        const auto link = byId.find(name);
        info.displayName = link != byId.end() ? link->second : name;
        UsbDevice usb = FindUsbDevice(ttyDir / "device");
        info.description = std::move(usb.description);
        info.usbId = std::move(usb.id);
        info.driver = DriverName(ttyDir / "device");
        // The tty name travels along as the sort key, because displayName may hold a by-id name.
        found.emplace_back(name, std::move(info));
    }

    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return NaturalLess(a.first, b.first); });
    std::vector<SerialPortInfo> ports;
    ports.reserve(found.size());
    for (auto& entry : found) ports.push_back(std::move(entry.second));
    return ports;
}
