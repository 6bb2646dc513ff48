/*
 * Works out whether a serial port can be used and turns each obstacle into a finding with a
 * remedy. Examine hands network names to ExamineNetwork, which builds its own report; otherwise it
 * reads accounts, processes and ports once under the machine's root, settles which node is meant
 * and gives it to ExaminePort. That gathers ownership, holders and a trial open into problems and
 * warnings, and Record turns them into the verdict. ExamineServices must run last, because it
 * walks the ports recorded by then.
 */
#include "Doctor.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "LineOptions.h"
#include "NetworkLine.h"
#include "PortAccess.h"
#include "PortHolders.h"
#include "PortList.h"
#include "PortNames.h"
#include "Serial.h"

namespace fs = std::filesystem;

namespace doctor {

namespace {

constexpr const char* kUdevRules = "/etc/udev/rules.d/99-torvane.rules";

// Looks at the entry itself without following a link, so a link whose target is absent still
// counts as existing. The error argument keeps a failed lookup from throwing.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A path of this machine ("/dev/ttyUSB0") inside the tree at root.
fs::path Under(const std::string& root, const fs::path& path) {
    // The leading slash has to go: joining an absolute path would discard root. With root
    // "/tmp/t", "/dev/ttyUSB0" becomes "/tmp/t/dev/ttyUSB0".
    return fs::path(root) / path.relative_path();
}

// Empty text is refused explicitly, since all_of is true for an empty range. The unsigned char
// parameter matters because isdigit is undefined for negative values.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// One entry of /etc/passwd or /etc/group: name, id and, for groups, members.
struct Account {
    std::string name;
    unsigned id = 0;
    std::vector<std::string> members;
};

// A file that cannot be opened gives an empty list, not an error; NameOf then shows bare numbers.
std::vector<Account> ReadAccounts(const fs::path& file, bool withMembers) {
    std::vector<Account> accounts;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Empty fields in the middle keep their place, but one after the last colon is not
        // delivered: "dialout:x:20:" gives three fields, which is why the member list is read only
        // when there are more than three.
        for (std::string field; std::getline(split, field, ':');) fields.push_back(field);
        // Skips lines without a numeric id in the third field; stoul below would throw on text
        // that is no number.
        if (fields.size() < 3 || !AllDigits(fields[2])) continue;
        Account account{fields[0], static_cast<unsigned>(std::stoul(fields[2])), {}};
        // In /etc/passwd the fourth field is the primary group's number, so only a caller reading
        // the group file may ask for members.
        if (withMembers && fields.size() > 3) {
            std::istringstream members(fields[3]);
            for (std::string member; std::getline(members, member, ',');) {
                if (!member.empty()) account.members.push_back(member);
            }
        }
        accounts.push_back(std::move(account));
    }
    return accounts;
}

// The pointer leads into the given vector and holds only while that vector lives unchanged. When
// ids repeat, the first entry wins; null means no entry.
const Account* FindAccount(const std::vector<Account>& accounts, unsigned id) {
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account& account) { return account.id == id; });
    return found != accounts.end() ? &*found : nullptr;
}

std::string NameOf(const std::vector<Account>& accounts, unsigned id) {
    const Account* account = FindAccount(accounts, id);
    return account ? account->name : std::to_string(id);
}

// Masks off the file type, leaving at most four octal digits, which fit the buffer with their
// terminator: 0100660 becomes "0660".
std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The permission check the kernel makes for read and write.
bool MayReadWrite(const Machine& machine, const struct stat& node) {
    if (machine.uid == 0) return true;
    constexpr mode_t kOwner = S_IRUSR | S_IWUSR, kGroup = S_IRGRP | S_IWGRP;
    constexpr mode_t kOther = S_IROTH | S_IWOTH;
    // The first class that matches decides alone, and both bits must be set. An owner facing mode
    // 0060 is refused even as a member of the group, so these tests must stay in the order owner,
    // group, other.
    if (machine.uid == node.st_uid) return (node.st_mode & kOwner) == kOwner;
    const bool member = std::find(machine.groups.begin(), machine.groups.end(), node.st_gid) !=
                        machine.groups.end();
    if (member) return (node.st_mode & kGroup) == kGroup;
    return (node.st_mode & kOther) == kOther;
}

bool Running(const std::vector<SPortHolder>& processes, const std::string& program) {
    return std::any_of(processes.begin(), processes.end(),
                       [&](const SPortHolder& process) { return process.program == program; });
}

// Whether the node is a terminal at all, without opening it: a port sysfs
// lists, a tty the kernel registered under /sys/class/tty (a ttyS without a
// UART too), or a pseudo-terminal. Files, folders and other devices
// (/dev/null) are not.
bool IsTerminal(const std::string& root, const std::string& node, bool listed) {
    std::error_code error;
    // Comes before the listed shortcut, so a folder is refused whatever the caller found in sysfs.
    if (fs::is_directory(Under(root, node), error)) return false;
    if (listed) return true;
    const fs::path path(node);
    if (path.parent_path() == "/dev") {
        // Compares by name only: /dev/ttyS4 is a terminal when /sys/class/tty/ttyS4 exists.
        return Exists(Under(root, "/sys/class/tty") / path.filename());
    }
    const std::string name = path.filename().string();
    // The digits keep out the other entry of that folder: /dev/pts/3 passes, /dev/pts/ptmx does
    // not.
    return path.parent_path().filename() == "pts" && AllDigits(name);
}

// The group remedy fits only when the group may read and write the port;
// a member whose login predates joining only has to log in again.
std::string PermissionRemedy(const Machine& machine, const std::vector<Account>& groups,
                             const PortFacts& port, const struct stat& node) {
    if (!GroupMayUse(node.st_gid, node.st_mode)) return AccessRemedy(port.node, {});
    const Account* group = FindAccount(groups, node.st_gid);
    // Members come from the group file, whereas machine.groups is what the login itself carries;
    // the file can name the user while the login does not have the group yet.
    const bool listed = group != nullptr && std::find(group->members.begin(), group->members.end(),
                                                      machine.userName) != group->members.end();
    if (listed) {
        return "You were added to the group \"" + port.group +
               "\" after this login began: log out and in again (or start a shell with: newgrp " +
               port.group + ").";
    }
    return AccessRemedy(port.node, port.group);
}

// What the port finding says besides the node.
std::string Describe(const PortFacts& port) {
    // Builds the text from the parts that are known, for example "driver ftdi_sio, USB 0403:6001,
    // root:dialout 0660" when there is no by-id name.
    std::string text;
    if (!port.byId.empty()) text += "by-id " + port.byId + ", ";
    // "port" is the kernel's name for a built-in port's driver: no news.
    if (!port.driver.empty() && port.driver != "port") text += "driver " + port.driver + ", ";
    if (!port.usbId.empty()) text += "USB " + port.usbId + ", ";
    return text + port.owner + ":" + port.group + " " + ModeText(port.mode);
}

Finding ForPort(ESeverity severity, const char* kind, const PortFacts& port, std::string text,
                std::string remedy) {
    return {severity, kind, port.node, std::move(text), std::move(remedy)};
}

Finding NotSerial(const PortFacts& port) {
    return ForPort(ESeverity::Problem, "not-serial", port, "not a serial port",
                   "Name the port the device is on; torvane-cli ports lists the ports there are.");
}

// Who holds the port: as a download finds it, a program that holds the
// port without its lock leaves it usable, only sharing what the device
// sends; one that holds the lock keeps everyone else out.
void HolderFindings(const PortFacts& port, const std::vector<SPortHolder>& holders, bool locked,
                    std::vector<Finding>& findings, std::vector<Finding>& warnings) {
    // The list chosen here decides the verdict: Record calls a port unusable for anything in
    // findings, while warnings leave it usable.
    for (const SPortHolder& holder : holders) {
        const std::string pid = std::to_string(holder.pid);
        const std::string program = holder.program.empty() ? "that program" : holder.program;
        const std::string remedy =
            "Close " + program + "; only if it will not close, end it: kill " + pid + ".";
        if (locked) {
            findings.push_back(ForPort(ESeverity::Problem, "in-use", port,
                                       "in use by " + HolderText(holder), remedy));
        } else {
            warnings.push_back(ForPort(
                ESeverity::Warning, "also-open", port,
                "open in " + HolderText(holder) + " as well, which may take the device's replies",
                remedy));
        }
    }
}

// What opening the port and setting its line showed, when it did not work.
void TrialFindings(const Machine& machine, const std::vector<Account>& groups,
                   const PortFacts& port, const struct stat& status, const Trial& trial,
                   bool holdersSeen, std::vector<Finding>& findings) {
    // Only the branches for a failed open use this text; a failed setup has its own error number.
    const std::string reason = std::strerror(static_cast<int>(trial.open));
    if (trial.open == ENOTTY) {
        findings.push_back(NotSerial(port));
    } else if (trial.open == EBUSY) {
        // With a trial, EBUSY also makes ExaminePort pass locked as true, so holders that were
        // seen already have their in-use findings. This one is for a lock whose holder stayed
        // hidden, and keeps the port from being reported twice.
        if (!holdersSeen) {
            findings.push_back(ForPort(ESeverity::Problem, "in-use", port,
                                       "in use by a program this user cannot see",
                                       "Find it with: sudo fuser -v " + port.node + "."));
        }
    } else if (trial.open == EACCES || trial.open == EPERM) {
        // The trial runs only after MayReadWrite agreed, so a refusal here comes from something
        // the owner, group and mode bits did not show.
        findings.push_back(ForPort(ESeverity::Problem, "no-permission", port,
                                   "the system refuses to open it (" + reason + ")",
                                   PermissionRemedy(machine, groups, port, status)));
    } else if (trial.open != 0) {
        findings.push_back(ForPort(
            ESeverity::Problem, "cannot-open", port, "cannot be opened: " + reason,
            "Plug the adapter in again; the kernel's messages (sudo dmesg | tail) say why."));
    } else if (trial.setup != 0) {
        // Reached only when the open succeeded. The rate and data bits come from the constants
        // that ThisMachine's trial uses, and "N1" matches its fixed parity and stop bit; change
        // them together.
        findings.push_back(
            ForPort(ESeverity::Problem, "line-settings", port,
                    "opens, but refuses the line settings " +
                        std::to_string(line_options::kDefaultBaudRate) + " " +
                        std::to_string(line_options::kDefaultDataBits) + "N1 (" +
                        std::string(std::strerror(static_cast<int>(trial.setup))) + ")",
                    "The driver or the adapter does not take them: plug it in again, or use "
                    "another adapter."));
    }
}

// The port's own finding first, then its problems, then its warnings.
void Record(PortFacts port, const std::vector<Finding>& findings,
            const std::vector<Finding>& warnings, Report& report) {
    // Has to be set before the port finding is built, as that finding's severity and wording
    // depend on it. The port is moved into the report only at the end, after its last use.
    port.usable = findings.empty();
    report.findings.push_back(
        ForPort(port.usable ? ESeverity::Ok : ESeverity::Problem, "port", port,
                Describe(port) + (port.usable ? ": can be used" : ": cannot be used now"), {}));
    report.findings.insert(report.findings.end(), findings.begin(), findings.end());
    report.findings.insert(report.findings.end(), warnings.begin(), warnings.end());
    // Accumulates over calls, so one usable port is enough and a later unusable one does not undo
    // it.
    report.usable = report.usable || port.usable;
    report.ports.push_back(std::move(port));
}

// The findings of one port; sets its usable flag.
void ExaminePort(const Machine& machine, const std::vector<Account>& users,
                 const std::vector<Account>& groups, const SerialPortInfo& info,
                 const std::string& node, Report& report) {
    PortFacts port;
    port.node = node;
    const std::string name = fs::path(node).filename().string();
    // A display name equal to the node's file name, such as "ttyUSB0", says nothing new, so byId
    // stays empty and Describe leaves it out.
    if (info.displayName != name) port.byId = info.displayName;
    port.driver = info.driver;
    port.usbId = info.usbId;
    struct stat status {};
    // The node can vanish between the listing and this call. Returning here bypasses Record, so
    // the port is missing from report.ports and ExamineServices will not see it.
    if (::stat(Under(machine.root, node).c_str(), &status) != 0) {
        report.findings.push_back(ForPort(ESeverity::Problem, "no-such-port", port,
                                          "gone while it was examined",
                                          "Plug the adapter in again and run this once more."));
        return;
    }
    port.owner = NameOf(users, status.st_uid);
    port.group = NameOf(groups, status.st_gid);
    port.mode = status.st_mode & 07777;

    std::vector<Finding> findings;
    std::vector<Finding> warnings;
    const bool mayOpen = MayReadWrite(machine, status);
    if (!mayOpen) {
        findings.push_back(ForPort(ESeverity::Problem, "no-permission", port,
                                   "this user (" + machine.userName + ") may not open it",
                                   PermissionRemedy(machine, groups, port, status)));
    }
    // Looked up even when the user may not open the port, so one run can report both the missing
    // permission and the holder.
    const std::vector<SPortHolder> holders = PortOpeners(node, machine.root, machine.self);
    Trial trial;
    // An empty tryPort means no trial; calling an empty std::function would throw. Without
    // permission the trial is skipped too, since that finding is already made.
    const bool tried = mayOpen && machine.tryPort;
    if (tried) trial = machine.tryPort(Under(machine.root, node).string());
    // A trial can tell a lock from a mere second opener; without one, any holder is taken as a
    // lock. A holder seen with trial.open at 0 yields an also-open warning and a usable port; the
    // same holder with no trial yields in-use and an unusable one.
    const bool locked = tried ? trial.open == EBUSY : !holders.empty();
    HolderFindings(port, holders, locked, findings, warnings);
    if (tried) TrialFindings(machine, groups, port, status, trial, !holders.empty(), findings);
    Record(std::move(port), findings, warnings, report);
}

// Splits at the colon: "0403:6001" puts 0403 in idVendor and 6001 in idProduct. The text must hold
// a colon, as without one both parts would be the whole text.
std::string IgnoreRule(const std::string& usbId) {
    const std::size_t colon = usbId.find(':');
    return "ATTRS{idVendor}==\"" + usbId.substr(0, colon) + "\", ATTRS{idProduct}==\"" +
           usbId.substr(colon + 1) + "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
}

void ExamineServices(const std::string& root, const std::vector<SPortHolder>& processes,
                     Report& report) {
    if (Running(processes, "ModemManager")) {
        const std::string text =
            "ModemManager is running: it opens every new ttyACM and ttyUSB port for several "
            "seconds and writes AT commands to it, so right after plugging in the port may be "
            "busy and the device may see stray bytes";
        // One rule covers every adapter with the same USB id, so two ports with 0403:6001 give one
        // warning, carrying the first port's node.
        std::set<std::string> ids;
        for (const PortFacts& port : report.ports) {
            // The emptiness test comes first so that an empty id never enters the set; ids.empty()
            // below then means that no recorded port has a USB id.
            if (!port.usbId.empty() && ids.insert(port.usbId).second) {
                report.findings.push_back(
                    {ESeverity::Warning, "modemmanager", port.node, text,
                     "Keep it away from this adapter with a udev rule: echo '" +
                         IgnoreRule(port.usbId) + "' | sudo tee -a " + kUdevRules +
                         " && sudo udevadm control --reload, then plug the adapter in again."});
            }
        }
        // Without an id to fill in, the rule is shown with the placeholder VVVV:PPPP and the
        // finding names no port.
        if (ids.empty()) {
            report.findings.push_back(
                {ESeverity::Warning,
                 "modemmanager",
                 {},
                 text,
                 "Keep it away from the adapter with a udev rule holding its USB vendor and "
                 "product (lsusb shows them): echo '" +
                     IgnoreRule("VVVV:PPPP") + "' | sudo tee -a " + kUdevRules +
                     " && sudo udevadm control --reload, then plug the adapter in again."});
        }
    }
    const bool brlttyRuns = Running(processes, "brltty");
    // A running brltty counts as installed wherever its program lies; otherwise either of two
    // paths under root is enough.
    const bool brlttyInstalled =
        brlttyRuns || Exists(Under(root, "/usr/bin/brltty")) || Exists(Under(root, "/bin/brltty"));
    if (brlttyInstalled) {
        report.findings.push_back(
            {ESeverity::Warning,
             "brltty",
             {},
             std::string("brltty, the braille display service, is ") +
                 (brlttyRuns ? "running" : "installed") +
                 ": it may claim a USB serial adapter (CH340, CP210x and others) as soon as it "
                 "is plugged in, and the port vanishes again",
             "Without a braille display: sudo apt remove brltty. With one: sudo systemctl mask "
             "brltty-udev.service && sudo systemctl stop brltty-udev.service brltty.service. "
             "Then plug the adapter in again."});
    }
}

}  // namespace

const char* SeverityName(ESeverity severity) {
    switch (severity) {
        case ESeverity::Ok:
            return "ok";
        case ESeverity::Warning:
            return "warning";
        case ESeverity::Problem:
            return "problem";
    }
    return "problem";
}

Machine ThisMachine() {
    Machine machine;
    machine.self = static_cast<int>(::getpid());
    // The effective ids are taken, not the real ones, because access to files is decided by them.
    machine.uid = ::geteuid();
    machine.gid = ::getegid();
    // With size 0, getgroups only returns the count. It gives -1 on failure, which max turns into
    // 0 before the cast could make it a huge size.
    const int count = ::getgroups(0, nullptr);
    machine.groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0)
        machine.groups.resize(
            static_cast<std::size_t>(std::max(::getgroups(count, machine.groups.data()), 0)));
    // Whether getgroups includes the effective group is left open by POSIX, so it is added here. A
    // duplicate does no harm, as the list is only searched.
    machine.groups.push_back(machine.gid);
    // Through the name service: the user may come from a directory server.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // Zero alone does not mean success: getpwuid_r also returns 0 when there is no such user and
    // then leaves found null. The name points into buffer, so it is copied out before the buffer
    // goes.
    if (::getpwuid_r(machine.uid, &entry, buffer, sizeof buffer, &found) == 0 && found) {
        machine.userName = found->pw_name;
    } else {
        machine.userName = std::to_string(machine.uid);
    }
    machine.tryPort = [](const std::string& node) {
        CSerial port;
        Trial trial;
        trial.open = port.Open(node);
        // Setup and Close need an open port. A setup error leaves trial.open at 0, which is how
        // TrialFindings tells refused line settings from a failed open.
        if (trial.open == 0) {
            trial.setup = port.Setup(line_options::kDefaultBaudRate, line_options::kDefaultDataBits,
                                     CSerial::EParNone, CSerial::EStop1);
            port.Close();
        }
        return trial;
    };
    return machine;
}

namespace {

std::string Milliseconds(std::chrono::microseconds time) {
    char text[32];
    // Dividing by 1000.0 keeps the fraction: 1500 microseconds become "1.5 ms".
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(time.count()) / 1000.0);
    return text;
}

// Accepts any range whose items have a value and a text. A value outside the table is still shown,
// for example as "code 7", because it comes from the server.
template <typename Choices>
std::string ChoiceText(const Choices& choices, int value) {
    for (const auto& choice : choices) {
        if (choice.value == value) return std::string(choice.text);
    }
    return "code " + std::to_string(value);
}

// A device server's port: connects, finds its kind and, over telnet, sets
// the line at 9600 8N1 and reads back what the server set.
Report ExamineNetwork(const std::string& port) {
    Report report;
    const std::optional<port_names::SNetworkAddress> address = port_names::NetworkAddress(port);
    if (!address) {
        // The suggested form keeps the kind of name the user typed, falling back to the raw
        // prefix.
        report.findings.push_back({ESeverity::Problem, "no-such-port", port,
                                   "the name needs a host and a port number",
                                   "write it as " +
                                       std::string(port.starts_with(port_names::kRfc2217Prefix)
                                                       ? port_names::kRfc2217Prefix
                                                       : port_names::kRawPrefix) +
                                       "HOST:PORT"});
        return report;
    }
    CNetworkLine line(*address);
    // The last two are codes, not counts: they stand for no parity and one stop bit, as the
    // warning below words them. That text repeats these values by hand and has to change with
    // them.
    const SNetworkLineSettings asked{9600, 8, 0, 0};
    const SNetworkOpen opened = line.Connect(asked);
    // Stopped at once, whatever the outcome: the rest works from the result in opened, and asks
    // the line only for its place.
    line.Stop();
    if (!opened.Opened()) {
        // The final full stop is dropped because the other findings' texts end without one.
        std::string text = opened.reason;
        if (text.ends_with('.')) text.pop_back();
        const char* kind = opened.kind == SNetworkOpen::EHeld ? "in-use" : "cannot-open";
        report.findings.push_back({ESeverity::Problem, kind, port, text, {}});
        return report;
    }
    std::string text = "connected to " + line.Place() + " in " + Milliseconds(opened.roundTrip);
    // Holds a value only when the server told which settings it runs; otherwise there is nothing
    // to compare with what was asked.
    if (opened.running) {
        text += "; the server set the line in " + Milliseconds(opened.settingsTime);
        const SNetworkLineSettings& ran = *opened.running;
        if (ran.baudRate != asked.baudRate || ran.dataBits != asked.dataBits ||
            ran.parity != asked.parity || ran.stopBits != asked.stopBits) {
            report.findings.push_back(
                {ESeverity::Warning, "line-settings", port,
                 "asked for 9600 baud, 8 data bits, No parity, 1 stop bit; the server runs " +
                     std::to_string(ran.baudRate) + " baud, " + std::to_string(ran.dataBits) +
                     " data bits, " + ChoiceText(line_options::kParities, ran.parity) +
                     " parity, " + ChoiceText(line_options::kStopBits, ran.stopBits) + " stop bits",
                 "see the server's configuration"});
        }
    } else {
        text += "; the server keeps the line settings of its configuration";
    }
    // Put at the front because a settings warning may already be in the list; the port's own
    // finding comes first, as Record does for local ports. A mismatch does not make the port
    // unusable.
    report.findings.insert(report.findings.begin(),
                           {ESeverity::Ok, "port", port, text + "; can be used", {}});
    report.usable = true;
    return report;
}

}  // namespace

Report Examine(const Machine& machine, const std::string& port) {
    // Leaves before local files are read, so a network port never gets the ModemManager or brltty
    // findings.
    if (port_names::IsNetwork(port)) return ExamineNetwork(port);
    Report report;
    const std::vector<Account> users = ReadAccounts(Under(machine.root, "/etc/passwd"), false);
    const std::vector<Account> groups = ReadAccounts(Under(machine.root, "/etc/group"), true);
    const std::vector<SPortHolder> processes = Processes(machine.root);
    const std::vector<SerialPortInfo> found =
        ListSerialPorts(Under(machine.root, "/sys").string(), Under(machine.root, "/dev").string());
    // Reduces a path inside the tree to the name this machine uses: "/tmp/t/dev/ttyUSB0" becomes
    // "/dev/ttyUSB0". ExaminePort adds the root again, so it must not be in there already.
    const auto nodeOf = [](const SerialPortInfo& info) {
        return "/dev/" + fs::path(info.path).filename().string();
    };

    if (port_names::IsSimulator(port)) {
        report.findings.push_back({ESeverity::Ok,
                                   "port",
                                   std::string(port_names::kSimulator),
                                   "the built-in simulated device: can be used",
                                   {}});
        report.usable = true;
    } else if (!port.empty()) {
        const std::string node = port_names::NodeOf(port, machine.root);
        const auto listed = std::find_if(found.begin(), found.end(),
                                         [&](const auto& info) { return nodeOf(info) == node; });
        // Must be tested before Exists: an empty node put under root is root itself, which exists.
        // The substr relies on an empty node arising only for names with the announced prefix, as
        // it throws on a shorter text.
        if (node.empty()) {
            report.findings.push_back(
                {ESeverity::Problem, "no-such-port", port,
                 "no torvane-sim runs under the name " +
                     port.substr(port_names::kAnnouncedPrefix.size()),
                 "Start it (torvane-sim --name NAME) and run this again; torvane-cli ports lists "
                 "the ports there are."});
        } else if (!Exists(Under(machine.root, node))) {
            report.findings.push_back(
                {ESeverity::Problem, "no-such-port", node, "no such port",
                 "Plug the adapter in and run this again; torvane-cli ports lists the ports "
                 "there are. A replugged adapter may come back under another /dev name, its "
                 "/dev/serial/by-id name stays."});
        } else if (!IsTerminal(machine.root, node, listed != found.end())) {
            // What it is comes before who holds it: a file has no holder to close.
            PortFacts facts;
            // Only the node is filled in, which is all NotSerial uses; the facts do not enter
            // report.ports.
            facts.node = node;
            report.findings.push_back(NotSerial(facts));
        } else if (listed != found.end()) {
            ExaminePort(machine, users, groups, *listed, node, report);
        } else {
            // Not a port sysfs lists (a pseudo-terminal, a ttyS without a
            // UART): examined all the same.
            SerialPortInfo info;
            // Setting the file name as display name keeps ExaminePort from taking it for a by-id
            // name; driver and USB id stay empty.
            info.displayName = fs::path(node).filename().string();
            ExaminePort(machine, users, groups, info, node, report);
        }
    } else {
        for (const SerialPortInfo& info : found) {
            ExaminePort(machine, users, groups, info, nodeOf(info), report);
        }
        // No port was examined, so report.usable keeps its initial false.
        if (found.empty()) {
            report.findings.push_back(
                {ESeverity::Problem,
                 "no-ports",
                 {},
                 "no serial ports found",
                 "Plug the adapter in; the kernel's messages (sudo dmesg | tail) say whether a "
                 "driver took it. A port that appears and vanishes again points to brltty."});
        }
    }
    ExamineServices(machine.root, processes, report);
    return report;
}

}  // namespace doctor
