#include "PortDriver.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "NetworkLine.h"
#include "PortAccess.h"
#include "PortHolders.h"
#include "Serial.h"

namespace {

// strerrorname_np returns null for a number it does not know, and the number itself then takes the
// name's place. EIO gives "Input/output error (EIO)".
std::string ErrorName(long error) {
    const char* name = strerrorname_np(static_cast<int>(error));
    return std::string(std::strerror(static_cast<int>(error))) + " (" +
           (name ? name : "error " + std::to_string(error)) + ")";
}

std::string ParityText(int parity) {
    for (const auto& choice : line_options::kParities) {
        if (choice.value == parity) return std::string(choice.text) + " parity";
    }
    // Reached for a value outside the offered choices, which a line read back through GetSetup can
    // hold.
    return "parity " + std::to_string(parity);
}

std::string StopBitsText(int stopBits) {
    for (const auto& choice : line_options::kStopBits) {
        if (choice.value == stopBits) {
            return std::string(choice.text) +
                   (stopBits == CSerial::EStop1 ? " stop bit" : " stop bits");
        }
    }
    return "stop bits " + std::to_string(stopBits);
}

// Which of the settings the driver will not take: tried one at a time on
// top of the ones it took.
std::string RefusedSetting(CSerial& port, const SLineSettings& line) {
    // Each step adds one requested setting to those already accepted, so the first refusal names
    // the culprit. The caller has seen the full set refused, so when the first three steps pass,
    // the stop bits are to blame without another try. The port is left on trial settings, which
    // suits only a caller that closes it next.
    if (port.Setup(line.baudRate, line_options::kDefaultDataBits, CSerial::EParNone,
                   CSerial::EStop1) != 0) {
        return std::to_string(line.baudRate) + " baud";
    }
    if (port.Setup(line.baudRate, line.dataBits, CSerial::EParNone, CSerial::EStop1) != 0) {
        return std::to_string(line.dataBits) + " data bits";
    }
    if (port.Setup(line.baudRate, line.dataBits, line.parity, CSerial::EStop1) != 0) {
        return ParityText(line.parity);
    }
    return StopBitsText(line.stopBits) + " with " + std::to_string(line.dataBits) + " data bits";
}

// What the line runs, where it differs from what it was given; empty when
// it runs them all.
std::string Differences(const SLineSettings& line, int baudRate, int dataBits, int parity,
                        int stopBits) {
    std::vector<std::string> differs;
    if (baudRate != line.baudRate) {
        differs.push_back(std::to_string(baudRate) + " baud instead of " +
                          std::to_string(line.baudRate));
    }
    if (dataBits != line.dataBits) {
        differs.push_back(std::to_string(dataBits) + " data bits instead of " +
                          std::to_string(line.dataBits));
    }
    if (parity != line.parity) {
        differs.push_back(ParityText(parity) + " instead of " + ParityText(line.parity));
    }
    if (stopBits != line.stopBits) {
        differs.push_back(StopBitsText(stopBits) + " instead of " + StopBitsText(line.stopBits));
    }
    std::string text;
    for (const std::string& difference : differs) text += (text.empty() ? "" : ", ") + difference;
    return text;
}

std::string Differences(CSerial& port, const SLineSettings& line) {
    int baudRate = 0, dataBits = 0, parity = 0, stopBits = 0;
    if (port.GetSetup(baudRate, dataBits, parity, stopBits) != 0) return {};
    return Differences(line, baudRate, dataBits, parity, stopBits);
}

// what: "The port com3", "The server host:2001"; names keep their case.
std::string NotRunning(const std::string& what, const std::string& differs) {
    return what + " does not run what was asked: it runs " + differs + ".";
}

SPortOpen Failure(SPortOpen::EKind kind, long error, std::string reason) {
    SPortOpen result;
    result.kind = kind;
    result.error = error;
    result.reason = std::move(reason);
    return result;
}

// Also used for errors that come after the node was opened, from the setup, the event mask or the
// read timeouts.
SPortOpen OpenFailure(long error, const std::string& label, const std::string& node) {
    switch (error) {
        case EBUSY:
        case EWOULDBLOCK: {
            std::vector<SPortHolder> holders = LockHolders(node);
            // Whoever holds the lock is the more exact answer. Programs that merely have the node
            // open are named only when no lock holder is found.
            if (holders.empty()) holders = PortOpeners(node);
            return Failure(SPortOpen::EInUse, error,
                           "The port " + label + " is in use by " + HoldersText(holders) + ".");
        }
        case EACCES:
        case EPERM:
            return Failure(SPortOpen::ENoPermission, error,
                           AccessDeniedText(node, OwnerGroup(node)));
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return Failure(SPortOpen::ENoDevice, error, "There is no port " + label + ".");
        case ENOTTY:
            return Failure(SPortOpen::ENotSerial, error, label + " is not a serial port.");
        default:
            return Failure(SPortOpen::EOtherError, error,
                           "The port " + label + " cannot be opened: " + ErrorName(error) + ".");
    }
}

}  // namespace

CPortDriver::CPortDriver(std::unique_ptr<IBuiltInDevice> builtIn) : m_builtIn(std::move(builtIn)) {}
CPortDriver::~CPortDriver() { StopSimulator(); }

void CPortDriver::SetBuiltInDevice(std::unique_ptr<IBuiltInDevice> builtIn) {
    StopSimulator();
    m_builtIn = std::move(builtIn);
}

SPortOpen CPortDriver::OpenNetwork(CSerialWnd& port, const std::string& name,
                                   const SLineSettings& line, CMessageTarget* target) {
    m_network.reset();
    m_node.clear();
    m_label.clear();
    const std::optional<port_names::SNetworkAddress> address = port_names::NetworkAddress(name);
    if (!address) {
        return Failure(SPortOpen::ENoDevice, EINVAL,
                       "The port name " + name + " needs a host and a port number, as in " +
                           (name.starts_with(port_names::kRfc2217Prefix)
                                ? std::string(port_names::kRfc2217Prefix)
                                : std::string(port_names::kRawPrefix)) +
                           "HOST:PORT.");
    }
    auto network = std::make_unique<CNetworkLine>(*address);
    const SNetworkOpen connected =
        network->Connect({line.baudRate, line.dataBits, line.parity, line.stopBits});
    if (!connected.Opened()) {
        SPortOpen::EKind kind = SPortOpen::EOtherError;
        switch (connected.kind) {
            case SNetworkOpen::EBadName:
            case SNetworkOpen::ENoHost:
            case SNetworkOpen::ERefused:
                kind = SPortOpen::ENoDevice;
                break;
            case SNetworkOpen::EHeld:
                kind = SPortOpen::EInUse;
                break;
            case SNetworkOpen::ERawPort:
            case SNetworkOpen::ETelnetPort:
                kind = SPortOpen::ENotSerial;
                break;
            case SNetworkOpen::ENoComPort:
                kind = SPortOpen::ESettingsRefused;
                break;
            default:
                break;
        }
        return Failure(kind, connected.error, connected.reason);
    }
    const std::string& terminal = network->TerminalPath();
    long error = port.Open(terminal, target);
    if (error == 0) error = port.Setup(line.baudRate, line.dataBits, line.parity, line.stopBits);
    if (error == 0) error = port.SetMask(line_options::kEventMask);
    if (error == 0) error = port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking);
    if (error == 0) error = network->Start();
    if (error != 0) {
        port.Close();
        return Failure(SPortOpen::EOtherError, error,
                       "The port " + name + " cannot be opened: " + ErrorName(error) + ".");
    }
    SPortOpen result;
    if (const auto& running = connected.running) {
        if (const std::string differs = Differences(line, running->baudRate, running->dataBits,
                                                    running->parity, running->stopBits);
            !differs.empty()) {
            result.warnings.push_back(NotRunning("The server " + address->Place(), differs));
        }
    }
    result.networkDelay = std::chrono::ceil<std::chrono::milliseconds>(connected.roundTrip);
    m_network = std::move(network);
    return result;
}

long CPortDriver::StopSimulator() { return m_builtIn ? m_builtIn->Stop() : 0; }

SPortOpen CPortDriver::StartSimulator(int baudRate, std::string& path) {
    if (!m_builtIn) {
        return Failure(SPortOpen::ESimulatorFailed, ENODEV,
                       "The simulator cannot start: this program has none.");
    }
    IBuiltInDevice::SStart started = m_builtIn->Start(baudRate);
    if (started.error != 0) {
        return Failure(SPortOpen::ESimulatorFailed, started.error, std::move(started.reason));
    }
    path = std::move(started.path);
    return {};
}

SPortOpen CPortDriver::Open(CSerialWnd& port, const std::string& name, const SLineSettings& line,
                            CMessageTarget* target) {
    if (port.IsOpen()) port.Close();
    if (port_names::IsNetwork(name)) return OpenNetwork(port, name, line, target);
    m_network.reset();
    std::string node;
    std::string label;
    if (port_names::IsSimulator(name)) {
        if (SPortOpen started = StartSimulator(line.baudRate, node); !started.Opened()) {
            return started;
        }
        label = "the simulator (" + node + ")";
    } else {
        if (port_names::IsComBeyondLast(name) && !port_names::Present(name)) {
            return Failure(SPortOpen::ENoDevice, ENOENT,
                           "There is no port " + name + ": COM ports go from COM1 to COM" +
                               std::to_string(port_names::kComPorts) + ".");
        }
        node = port_names::DevicePath(name);
        if (node.empty() && port_names::IsAnnounced(name)) {
            return Failure(SPortOpen::ENoDevice, ENOENT,
                           "No torvane-sim runs under the name " +
                               name.substr(port_names::kAnnouncedPrefix.size()) + ".");
        }
        label = port_names::Label(name, node);
    }

    if (const long error = port.Open(node, target); error != 0)
        return OpenFailure(error, label, node);

    SPortOpen result;
    if (const long error = port.Setup(line.baudRate, line.dataBits, line.parity, line.stopBits);
        error != 0) {
        result = error == EINVAL ? Failure(SPortOpen::ESettingsRefused, error,
                                           "The driver of " + label + " refused the line setting " +
                                               RefusedSetting(port, line) + ".")
                                 : OpenFailure(error, label, node);
        port.Close();
        return result;
    }
    long error = port.SetMask(line_options::kEventMask);
    if (error == 0) error = port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking);
    if (error != 0) {
        port.Close();
        return OpenFailure(error, label, node);
    }

    if (const std::string differs = Differences(port, line); !differs.empty()) {
        // The port's name as the user wrote it: "/dev/ttyUSB0", "com3".
        result.warnings.push_back(NotRunning("The port " + label, differs));
    }
    m_node = node;
    m_label = label;
    return result;
}

std::string CPortDriver::LostReason() const {
    return m_network ? m_network->LostReason() : std::string();
}

std::string CPortDriver::RivalsWarning() const {
    if (m_network) return m_network->StallWarning();
    if (m_node.empty()) return {};
    // Without a lock another program still reads what the device sends.
    const std::vector<SPortHolder> others = PortOpeners(m_node);
    if (others.empty()) return {};
    return "The port " + m_label + " is open in " + HoldersText(others) +
           " as well, which may take the device's replies.";
}
