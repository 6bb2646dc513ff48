#include "DeviceLink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "Frame.h"
#include "LineOptions.h"
#include "PelionSimulator.h"
#include "PortAccess.h"
#include "Profile.h"
#include "Protocol.h"
#include "Serial.h"
#include "SerialDevicePort.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

std::string Seconds(std::chrono::milliseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(time.count()) / 1000.0);
    return text;
}

// The device node for a name the user gave: a path as it stands, "COMn" as
// the kit maps it, anything else a /dev/serial/by-id or /dev name.
std::string DevicePathOf(const std::string& name) {
    if (name.find('/') != std::string::npos || name.starts_with("COM") ||
        name.starts_with("\\\\.\\")) {
        return name;
    }
    for (const char* folder : {"/dev/serial/by-id/", "/dev/"}) {
        const std::string path = folder + name;
        std::error_code error;
        if (std::filesystem::exists(path, error)) return path;
    }
    return "/dev/serial/by-id/" + name;
}

}  // namespace

void CEventQueue::PostMessage(unsigned, std::uintptr_t wParam, std::intptr_t) {
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(static_cast<std::uint32_t>(wParam & 0xFFFF));
    }
    m_changed.notify_one();
}

bool CEventQueue::Wait(Clock::time_point deadline, std::uint32_t& events) {
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_until(lock, deadline, [this] { return !m_events.empty(); })) return false;
    events = m_events.front();
    m_events.pop_front();
    return true;
}

// The port as the session's line, keeping what it reads while asked to and
// a time-stamped trace of both directions.
class CDeviceLink::CLine : public IDevicePort {
public:
    CLine(CSerial& port, std::string name, bool trace)
        : m_port(port, std::move(name)), m_tracing(trace) {}

    bool IsOpen() const override { return m_port.IsOpen(); }
    long Read(char* buffer, std::size_t capacity, std::size_t* count) override {
        const long result = m_port.Read(buffer, capacity, count);
        if (*count > 0) {
            if (m_capturing) m_captured.append(buffer, *count);
            Trace('<', std::string_view(buffer, *count));
        }
        return result;
    }
    long Write(std::string_view bytes) override {
        const long result = m_port.Write(bytes);
        Trace('>', bytes);
        return result;
    }
    std::string Name() const override { return m_port.Name(); }

    void Capture(bool on) {
        m_capturing = on;
        if (on) m_captured.clear();
    }
    const std::string& Captured() const { return m_captured; }
    const std::string& TraceText() const { return m_trace; }

private:
    void Trace(char direction, std::string_view bytes) {
        if (!m_tracing) return;
        const auto since = std::chrono::duration<double>(Clock::now() - m_start).count();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%10.6f %c ", since, direction);
        m_trace += stamp + HexText(bytes) + "\n";
    }

    CSerialDevicePort m_port;
    bool m_tracing;
    bool m_capturing = false;
    std::string m_captured;
    std::string m_trace;
    const Clock::time_point m_start = Clock::now();
};

CDeviceLink::CDeviceLink(LineSettings settings, const Environment& environment, std::ostream& err)
    : m_settings(std::move(settings)),
      m_environment(environment),
      m_err(err),
      m_name(m_settings.port),
      m_showProgress(environment.errIsTerminal && !m_settings.quiet) {}

CDeviceLink::~CDeviceLink() {
    EndProgress();
    if (m_port && m_port->IsOpen()) m_port->Close();
    WriteTrace();
    if (m_simulator && m_simulator->Stop() != 0) {
        m_err << "torvane-cli: sim: cannot save the memory file " << m_settings.simulatorMemory
              << "\n";
    }
}

int CDeviceLink::Open() {
    std::string path;
    if (m_settings.port == "sim") {
        SimulatorOptions options;
        options.baudRate = m_settings.baudRate;
        options.learnDelay = m_environment.simulatorLearnDelay;
        options.memoryFile = m_settings.simulatorMemory;
        m_simulator = std::make_unique<CPelionSimulator>(options);
        if (const long error = m_simulator->Start(); error != 0) {
            m_err << "torvane-cli: sim: cannot start the simulator";
            if (!m_settings.simulatorMemory.empty()) {
                m_err << " with the memory file " << m_settings.simulatorMemory;
            }
            m_err << ": "
                  << (error == EINVAL ? "not a memory image"
                                      : std::strerror(static_cast<int>(error)))
                  << "\n";
            m_simulator.reset();
            return kExitBadInput;
        }
        path = m_simulator->PortPath();
    } else {
        path = DevicePathOf(m_settings.port);
    }

    m_port = std::make_unique<CSerialWnd>();
    const long opened = m_port->Open(path, &m_events);
    if (opened != 0) {
        const std::string node = CSerial::DevicePath(path);
        m_err << "torvane-cli: " << m_name << ": ";
        switch (opened) {
            case EBUSY:
                m_err << "the port is in use by another program";
                break;
            case EACCES:
                m_err << AccessDeniedText(node, OwnerGroup(node));
                break;
            case ENOENT:
            case ENODEV:
            case ENXIO:
                m_err << "no such port (" << node << ")";
                break;
            default:
                m_err << "cannot open " << node << ": " << std::strerror(static_cast<int>(opened));
        }
        m_err << "\n";
        return kExitPort;
    }
    long result = m_port->Setup(m_settings.baudRate, m_settings.dataBits, m_settings.parity,
                                m_settings.stopBits);
    if (result != 0) {
        m_err << "torvane-cli: " << m_name << ": the port does not take these line settings\n";
        return kExitBadInput;
    }
    result = m_port->SetMask(line_options::kEventMask);
    if (result == 0) result = m_port->SetupReadTimeouts(CSerial::EReadTimeoutNonblocking);
    if (result != 0) {
        m_err << "torvane-cli: " << m_name
              << ": cannot set the port up: " << std::strerror(static_cast<int>(result)) << "\n";
        return kExitPort;
    }
    m_line = std::make_unique<CLine>(*m_port, m_name, !m_settings.traceFile.empty());
    IDeviceSessionListener& listener = *this;
    m_session = std::make_unique<CDeviceSession>(*m_line, listener);
    return kExitOk;
}

template <class Done>
bool CDeviceLink::Pump(Clock::time_point deadline, Done done) {
    while (!done()) {
        std::uint32_t events = 0;
        if (!m_events.Wait(deadline, events)) return false;
        m_session->OnPortEvent(events);
    }
    return true;
}

int CDeviceLink::AwaitReply(const char* what, const std::function<bool()>& done) {
    const Clock::time_point start = Clock::now();
    Clock::time_point lastByte = start;
    std::uint64_t seen = m_session->BytesReceived();
    const std::uint64_t before = seen;
    for (;;) {
        const bool begun = seen > before;
        const Clock::time_point deadline =
            begun ? lastByte + m_environment.replyGap : start + m_settings.timeout;
        const bool finished =
            Pump(deadline, [&] { return done() || m_lost || m_session->BytesReceived() != seen; });
        if (m_lost) return Lost();
        if (done()) return kExitOk;
        // A reply that fell silent may end short, with what it brought.
        if (!finished && begun) {
            m_session->ReplySilent();
            if (done()) return kExitOk;
        }
        if (!finished) {
            EndProgress();
            m_err << "torvane-cli: " << m_name << ": ";
            if (!begun) {
                m_err << "no answer within " << Seconds(m_settings.timeout) << " (awaited " << what
                      << "; 0 bytes arrived)\n";
            } else {
                m_err << "the reply stopped for more than " << Seconds(m_environment.replyGap)
                      << " (awaited " << what << "; " << (seen - before) << " bytes arrived)\n";
            }
            return kExitNoAnswer;
        }
        seen = m_session->BytesReceived();
        lastByte = Clock::now();
    }
}

int CDeviceLink::Download(std::string& reply, CPelionMode& record, std::size_t& settingsArrived) {
    m_gotRecord = false;
    m_frameCount = 0;
    m_line->Capture(true);
    m_session->Download();
    int code = m_lost ? Lost() : AwaitReply("the settings reply", [&] { return m_gotRecord; });
    m_line->Capture(false);
    EndProgress();
    reply = m_line->Captured();
    if (code != kExitOk) return code;
    record = m_record;
    settingsArrived = m_settingsArrived;
    return kExitOk;
}

int CDeviceLink::Upload(const std::vector<std::string>& frames) {
    m_refused = false;
    m_frameCount = static_cast<int>(frames.size());
    m_session->UploadStarting();
    if (!m_session->UploadFrames(frames)) return Lost();
    const auto start = Clock::now();
    long result = 0;
    for (;;) {
        const SUploadStep step = m_session->NextUploadStep(result);
        if (step.kind == SUploadStep::EDone) break;
        if (step.kind == SUploadStep::EWrite) {
            result = m_line->Write(step.bytes);
            continue;
        }
        result = 0;
        const std::chrono::milliseconds length =
            m_environment.pauseLength ? m_environment.pauseLength(step.pause) : step.pause;
        // The replies of the pause go to the session as they come.
        Pump(Clock::now() + length, [&] { return m_lost; });
        if (m_showProgress && step.pause > std::chrono::milliseconds(100)) {
            const int sent = m_session->FramesSent();
            const auto spent = std::chrono::duration<double>(Clock::now() - start).count();
            const double left = sent > 0 ? spent / sent * (m_frameCount - sent) : 0.0;
            char text[96];
            std::snprintf(text, sizeof text, "upload: frame %d of %d, %.0f s left", sent,
                          m_frameCount, left);
            Progress(text);
        }
    }
    EndProgress();
    if (m_lost) return Lost();
    if (m_refused) {
        m_err << "torvane-cli: " << m_name << ": the device refused frame " << m_refusedAt << " of "
              << m_frameCount << " (ERROR); no later frame was sent\n";
        return kExitRefused;
    }
    return kExitOk;
}

int CDeviceLink::Learn(std::string& result) {
    m_learnDone = false;
    m_learnResult = "no result";
    m_session->Learn();
    if (m_lost) return Lost();
    if (!Pump(Clock::now() + m_settings.timeout, [&] { return m_learnDone || m_lost; })) {
        m_err << "torvane-cli: " << m_name << ": no learning answer within "
              << Seconds(m_settings.timeout) << " (" << m_session->BytesReceived()
              << " bytes arrived)\n";
        return kExitNoAnswer;
    }
    if (m_lost) return Lost();
    result = m_learnResult;
    return kExitOk;
}

int CDeviceLink::Lost() {
    EndProgress();
    m_err << "torvane-cli: " << m_name << ": the device hung up";
    if (m_frameCount > 0 && m_session->FramesSent() < m_frameCount) {
        m_err << " after " << m_session->FramesSent() << " of " << m_frameCount << " frames";
    }
    m_err << "\n";
    return kExitPort;
}

void CDeviceLink::OnProgress(int position) {
    if (!m_showProgress || m_frameCount > 0 || position == 0) return;
    Progress(
        "download: " + std::to_string(std::min<std::size_t>(position, protocol::kReplyLength)) +
        " of " + std::to_string(protocol::kReplyLength) + " bytes");
}

void CDeviceLink::OnNotice(const SNotice& notice) {
    switch (notice.kind) {
        case SNotice::EDownLoadError:
            if (!m_refused) m_refusedAt = m_session->FramesSent();
            m_refused = true;
            break;
        case SNotice::ELearnedOk:
            m_learnResult = "learned";
            break;
        case SNotice::ELearnedFail:
            m_learnResult = "failed";
            break;
        case SNotice::EPortNotOpen:
        case SNotice::EDisconnected:
            m_lost = true;
            break;
        case SNotice::ECompleteReceiver:
        case SNotice::ECompleteSet:
            break;
    }
}

void CDeviceLink::OnLearning(bool learning, bool) {
    if (!learning) m_learnDone = true;
}

void CDeviceLink::OnRecord(const CPelionMode& record, std::size_t settingsArrived) {
    m_record = record;
    m_settingsArrived = settingsArrived;
    m_gotRecord = true;
    m_session->RecordShown();
}

void CDeviceLink::OnPortLost() { m_lost = true; }

void CDeviceLink::Progress(const std::string& text) {
    m_err << "\r" << text << "\x1b[K" << std::flush;
    m_progressShown = true;
}

void CDeviceLink::EndProgress() {
    if (!m_progressShown) return;
    m_err << "\n";
    m_progressShown = false;
}

void CDeviceLink::WriteTrace() {
    if (m_settings.traceFile.empty() || !m_line) return;
    try {
        profile::WriteFileAtomically(m_settings.traceFile, m_line->TraceText());
    } catch (const profile::Error& e) {
        m_err << "torvane-cli: " << m_settings.traceFile << ": " << e.what() << "\n";
    }
}

}  // namespace cli
