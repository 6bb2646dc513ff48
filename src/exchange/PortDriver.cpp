#include "PortDriver.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "NetworkLine.h"
#include "Pauses.h"
#include "PortAccess.h"
#include "PortHolders.h"
#include "Protocol.h"
#include "Serial.h"

namespace {

std::string ErrorName(long error) {
    const char* name = strerrorname_np(static_cast<int>(error));
    return std::string(std::strerror(static_cast<int>(error))) + " (" +
           (name ? name : "error " + std::to_string(error)) + ")";
}

std::string ParityText(int parity) {
    for (const auto& choice : line_options::kParities) {
        if (choice.value == parity) return std::string(choice.text) + " parity";
    }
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

SPortOpen OpenFailure(long error, const std::string& label, const std::string& node) {
    switch (error) {
        case EBUSY:
        case EWOULDBLOCK: {
            std::vector<SPortHolder> holders = LockHolders(node);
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

CPortDriver::CPortDriver() = default;
CPortDriver::~CPortDriver() { StopSimulator(); }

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

long CPortDriver::StopSimulator() {
    if (!m_simulator) return 0;
    const long result = m_simulator->Stop();
    m_simulator.reset();
    return result;
}

SPortOpen CPortDriver::StartSimulator(int baudRate, std::string& path) {
    // The simulated device sends at the line's rate; a new rate needs a new
    // line, with the memory carried over.
    std::optional<CDeviceMemory> memory;
    if (m_simulator && (m_simulator->Finished() || m_simulatorBaudRate != baudRate)) {
        memory = m_simulator->Memory();
        StopSimulator();
    }
    if (!m_simulator) {
        SimulatorOptions options = m_simulatorOptions;
        options.baudRate = baudRate;
        auto simulator = std::make_unique<CPelionSimulator>(options);
        if (memory) simulator->SetMemory(*memory);
        if (const long error = simulator->Start(); error != 0) {
            std::string reason = "The simulator cannot start";
            if (!options.memoryFile.empty())
                reason += " with the memory file " + options.memoryFile;
            reason +=
                ": " + (error == EINVAL ? std::string("not a memory image")
                                        : std::string(std::strerror(static_cast<int>(error))));
            return Failure(SPortOpen::ESimulatorFailed, error, reason + ".");
        }
        m_simulator = std::move(simulator);
    }
    m_simulatorBaudRate = baudRate;
    path = m_simulator->PortPath();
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

namespace {

// Milliseconds, rounded up, that these bytes take on the line; 0 when the
// rate is unknown.
long long LineTime(long long bytes, int baudRate) {
    if (baudRate <= 0) return 0;
    return (bytes * protocol::kBitTimesPerByte * 1000 + baudRate - 1) / baudRate;
}

}  // namespace

std::chrono::milliseconds GapAllowance(std::chrono::milliseconds gap, int baudRate) {
    // Room for three of the device's chunks.
    constexpr long long kChunks = 3;
    if (baudRate <= 0) return gap;
    const long long chunkTime = LineTime(static_cast<long long>(kDeviceChunkBytes), baudRate);
    return std::max(gap, std::chrono::milliseconds(kChunks * chunkTime));
}

std::chrono::milliseconds WholeReplyAllowance(std::chrono::milliseconds gap, int baudRate) {
    // Twice the line time of the longest reply the session takes, and a few
    // of the pauses allowed inside one: a device that answers at all is
    // done well within it, a line that trickles forever is not.
    constexpr long long kBytes =
        static_cast<long long>(protocol::kDownload.size() + CReplyDump::kMaxTaken);
    return std::chrono::milliseconds(2 * LineTime(kBytes, baudRate)) +
           4 * GapAllowance(gap, baudRate);
}

std::chrono::milliseconds UploadTime(const std::vector<std::string>& frames, int baudRate) {
    long long bytes = 0;
    for (const std::string& frame : frames) {
        bytes += static_cast<long long>(protocol::kWrite.size() + frame.size());
    }
    const long long lineTime = LineTime(bytes, baudRate);
    const auto pauses = static_cast<long long>(frames.size()) * (kCommandPause + kFramePause);
    // Tenths of a second are as much as anyone plans by.
    const auto tenths = std::chrono::ceil<std::chrono::duration<long long, std::deci>>(
        std::chrono::milliseconds(lineTime) + pauses);
    return std::chrono::duration_cast<std::chrono::milliseconds>(tenths);
}

std::string FramesSummary(const std::vector<std::string>& sending, std::size_t frameCount,
                          int baudRate) {
    return std::to_string(sending.size()) + " of the " + std::to_string(frameCount) +
           " frames, in about " + SecondsText(UploadTime(sending, baudRate));
}

std::string SecondsText(std::chrono::milliseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(time.count()) / 1000.0);
    return text;
}

CReplyTimer::CReplyTimer(SReplyTimes times, int baudRate)
    : m_times(times),
      m_gap(GapAllowance(times.gap, baudRate)),
      m_whole(WholeReplyAllowance(times.gap, baudRate)) {}

void CReplyTimer::SetTimes(SReplyTimes times, int baudRate) {
    m_times = times;
    m_gap = GapAllowance(times.gap, baudRate);
    m_whole = WholeReplyAllowance(times.gap, baudRate);
}

void CReplyTimer::Update(const CDeviceSession& session, Clock::time_point now) {
    using EState = CDeviceSession::EState;
    const bool awaiting = session.State() == EState::EWaiting;
    if (awaiting && !m_awaitingReply) m_replyStart = now;
    m_awaitingReply = awaiting;

    const bool receiving = session.State() == EState::EReceiving;
    if (session.BytesReceived() != m_bytes || (receiving && !m_receiving)) m_lastByte = now;
    if (receiving && !m_receiving) m_receiveStart = now;
    m_bytes = session.BytesReceived();
    m_receiving = receiving;

    if (session.Learning() && !m_learning) m_learnStart = now;
    m_learning = session.Learning();
}

CReplyTimer::Clock::time_point CReplyTimer::Deadline() const {
    Clock::time_point deadline = Clock::time_point::max();
    if (m_awaitingReply) deadline = std::min(deadline, m_replyStart + m_times.answer + m_delay);
    if (m_receiving) {
        deadline = std::min({deadline, m_lastByte + Gap(), m_receiveStart + WholeReply()});
    }
    if (m_learning) deadline = std::min(deadline, m_learnStart + m_times.learning);
    return deadline;
}

bool CReplyTimer::Expire(CDeviceSession& session, Clock::time_point now) {
    Update(session, now);
    bool expired = false;
    // Each call may show a box in which the state moves on: look afresh.
    if (m_receiving && now >= m_lastByte + Gap()) {
        m_receiving = false;
        expired = true;
        session.ReplySilent();
    } else if (m_receiving && now >= m_receiveStart + WholeReply()) {
        m_receiving = false;
        expired = true;
        session.ReplyTooSlow();
    }
    if (m_awaitingReply && now >= m_replyStart + m_times.answer + m_delay) {
        m_awaitingReply = false;
        expired = true;
        session.ReplyOverdue(m_times.answer);
    }
    if (m_learning && now >= m_learnStart + m_times.learning) {
        m_learning = false;
        expired = true;
        session.LearningOverdue(m_times.learning);
    }
    return expired;
}

EStepsEnd RunUploadSteps(CDeviceSession& session, const SUploadStepHooks& hooks) {
    const auto settle = [&hooks](std::chrono::milliseconds pause) {
        if (hooks.settle) {
            hooks.settle(pause);
        } else {
            std::this_thread::sleep_for(pause);
        }
    };
    long result = 0;
    // The frame a command on the line announced, not yet sent.
    std::string owed;
    // Abandoned while a frame was owed: it goes out, then the loop ends.
    bool stopping = false;
    for (;;) {
        SUploadStep step;
        const auto ask = [&] {
            step = session.NextUploadStep(result);
            if (step.kind == SUploadStep::EDone && hooks.lastStep) hooks.lastStep();
        };
        if (!hooks.onOwner) {
            ask();
        } else if (!hooks.onOwner(ask)) {
            // The session cannot be asked any more; the device still gets
            // the frame its command announced.
            if (!owed.empty()) {
                if (!stopping) settle(kCommandPause);
                hooks.write(owed);
            }
            return EStepsEnd::EInterrupted;
        }
        switch (step.kind) {
            case SUploadStep::EDone:
                return stopping ? EStepsEnd::EInterrupted : EStepsEnd::EDone;
            case SUploadStep::EWrite:
                result = hooks.write(step.bytes);
                owed = result == 0 ? step.follow : std::string();
                break;
            case SUploadStep::EPause:
                result = 0;
                // The frame is out (and counted); its pause is not waited.
                if (stopping) return EStepsEnd::EInterrupted;
                if (!hooks.pause(step.pause)) {
                    if (owed.empty()) return EStepsEnd::EInterrupted;
                    stopping = true;
                    settle(step.pause);
                }
                break;
        }
    }
}
