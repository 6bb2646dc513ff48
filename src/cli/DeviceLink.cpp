/*
 * Holds a conversation with the device on the caller's thread. The serial kit posts event bits
 * into a locked queue; Pump and Await take them out and hand them to the session, whose callbacks
 * only set flags and results here. Each exchange clears its flags, starts the session, waits, and
 * then turns the flags into a message and an exit code. Open must succeed first, since it creates
 * the line and the session the exchanges use. A stop request ends the queue for good, so every
 * later wait returns at once and no new exchange starts.
 */
#include "DeviceLink.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>

#include "Frame.h"
#include "MemoryMap.h"
#include "Profile.h"
#include "Protocol.h"
#include "Serial.h"
#include "SerialDevicePort.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// The furthest a wait looks ahead: a far deadline would overflow the wait's
// own arithmetic.
constexpr auto kLongestWait = std::chrono::hours(24);

}  // namespace

// Only the low 16 bits of wParam are kept as event bits: 0x00030001 is queued as 1.
void CEventQueue::PostMessage(unsigned, std::uintptr_t wParam, std::intptr_t) {
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(static_cast<std::uint32_t>(wParam & 0xFFFF));
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    m_changed.notify_one();
}

// Takes one event per call, in order of arrival. An event already queued is returned even when the
// deadline has passed, so a late caller still drains the queue.
bool CEventQueue::Wait(Clock::time_point deadline, std::uint32_t& events) {
    deadline = std::min(deadline, Clock::now() + kLongestWait);
    std::unique_lock lock(m_mutex);
    const auto ready = [this] { return m_stopped || !m_events.empty(); };
    // A stop outranks queued events: they stay in the queue and the wait fails. Callers tell a
    // stop from a passed deadline by asking Stopped.
    if (!m_changed.wait_until(lock, deadline, ready) || m_stopped) return false;
    events = m_events.front();
    m_events.pop_front();
    return true;
}

void CEventQueue::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

bool CEventQueue::Stopped() const {
    std::lock_guard lock(m_mutex);
    return m_stopped;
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
        // The count decides, not the result: bytes that came along with an error code are still
        // captured and traced.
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

    // Switching on drops the earlier capture; switching off keeps the text, so Download can read
    // it after the wait.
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
        // Seconds since the line was made, then the direction: a write after 1.5 s starts "
        // 1.500000 > ", followed by the bytes in hex.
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

// The link keeps references to environment and err, so both must outlive it. m_name is copied from
// m_settings, which is declared before it and therefore already filled.
CDeviceLink::CDeviceLink(SLinkSettings settings, const Environment& environment, std::ostream& err)
    : m_settings(std::move(settings)),
      m_environment(environment),
      m_err(err),
      m_name(m_settings.port),
      m_showProgress(environment.errIsTerminal && !m_settings.quiet) {
    // If a stop was requested before this, the wake runs inside Subscribe and the queue is stopped
    // before Open is called.
    if (environment.stop) {
        m_stopSubscription = environment.stop->Subscribe([this] { m_events.Stop(); });
    }
}

// The port is closed before the trace is written, and the subscription goes last. It has to go
// before the members do, because the wake touches m_events.
CDeviceLink::~CDeviceLink() {
    EndProgress();
    if (m_port && m_port->IsOpen()) m_port->Close();
    WriteTrace();
    if (m_driver.StopSimulator() != 0) {
        m_err << "torvane-cli: sim: cannot save the memory file " << m_settings.simulatorMemory
              << "\n";
    }
    // Until the trace is written a signal stops, rather than ends, the program.
    if (m_environment.stop) m_environment.stop->Unsubscribe(m_stopSubscription);
}

int CDeviceLink::Open() {
    SimulatorOptions simulator;
    simulator.learnDelay = m_environment.simulatorLearnDelay;
    simulator.memoryFile = m_settings.simulatorMemory;
    m_driver.SetSimulatorOptions(simulator);
    m_port = std::make_unique<CSerialWnd>();
    // Checked before the driver is asked, so a stop that came early leaves the port untouched.
    if (StopRequested()) return Stopped("before the port was opened");
    const SPortOpen opened = m_driver.Open(*m_port, m_settings.port, m_settings.line, &m_events);
    if (!opened.Opened()) {
        m_err << "torvane-cli: " << m_name << ": " << opened.reason << "\n";
        m_failure = "port error: " + opened.reason;
        // A memory file that is no memory image is the user's input.
        return opened.kind == SPortOpen::ESimulatorFailed ? kExitBadInput : kExitPort;
    }
    for (const std::string& warning : opened.warnings) {
        m_err << "torvane-cli: " << m_name << ": warning: " << warning << "\n";
    }
    m_timer.SetTimes({m_settings.timeout, m_environment.replyGap, m_settings.learnTimeout},
                     m_settings.line.baudRate);
    // Made only once the port is open, so the trace counts its time from here. Events the kit has
    // queued by now wait until the first exchange pumps them.
    m_line = std::make_unique<CLine>(*m_port, m_name, !m_settings.traceFile.empty());
    // The listener base is private, so the conversion has to happen here, inside the class;
    // make_unique could not do it.
    IDeviceSessionListener& listener = *this;
    m_session = std::make_unique<CDeviceSession>(*m_line, listener);
    return kExitOk;
}

// done is tested before each wait, so a condition that already holds costs no time. Unlike Await
// it leaves the reply timer alone; false means the deadline passed or a stop came.
template <class Done>
bool CDeviceLink::Pump(Clock::time_point deadline, Done done) {
    while (!done()) {
        std::uint32_t events = 0;
        if (!m_events.Wait(deadline, events)) return false;
        m_session->OnPortEvent(events);
    }
    return true;
}

// Returns without saying why it ended: callers must check m_lost, the stop, m_timedOut and
// m_brokenReply themselves. The timer is updated before the first wait and after each event, so
// that Deadline follows the session's state.
template <class Done>
void CDeviceLink::Await(Done done) {
    m_timer.Update(*m_session, Clock::now());
    while (!done() && !m_lost && !m_timedOut && !m_brokenReply) {
        std::uint32_t events = 0;
        const bool came = m_events.Wait(m_timer.Deadline(), events);
        if (StopRequested()) return;
        if (came) {
            m_session->OnPortEvent(events);
            m_timer.Update(*m_session, Clock::now());
            continue;
        }
        // The state is read before Expire, which may change it by ending the reply. Only silence
        // inside a reply sets m_replyStopped; silence before its first byte does not.
        const bool receiving = m_session->State() == CDeviceSession::EState::EReceiving;
        if (m_timer.Expire(*m_session, Clock::now()) && receiving) m_replyStopped = true;
    }
}

int CDeviceLink::Download(std::string& reply, CPelionMode& record, std::size_t& settingsArrived) {
    // m_lost is not cleared with the others: once the port is lost, it stays lost for this link.
    m_gotRecord = false;
    m_timedOut = false;
    m_replyStopped = false;
    m_brokenReply.reset();
    // Zero marks the exchange as no upload: OnProgress then shows the download's bytes, and Lost
    // leaves out the frame count.
    m_frameCount = 0;
    // The session counts over its whole life, so the difference is this exchange's share: 100
    // before and 612 after make 512 bytes.
    const std::uint64_t before = m_session->BytesReceived();
    if (StopRequested()) return Stopped("before the download");
    // On before the request goes out, so that the first bytes of the reply are captured too.
    m_line->Capture(true);
    m_session->Download();
    Await([&] { return m_gotRecord; });
    m_line->Capture(false);
    EndProgress();
    // Handed over before the outcome is judged, so the caller has the raw bytes even when the
    // download then fails.
    reply = m_line->Captured();
    const std::uint64_t arrived = m_session->BytesReceived() - before;
    if (m_lost) return Lost();
    // A record that was complete when the stop came is still delivered; only an unfinished
    // download is reported as stopped.
    if (StopRequested() && !m_gotRecord) {
        return Stopped("in the download, after " + std::to_string(arrived) + " bytes");
    }
    if (m_timedOut) {
        m_err << "torvane-cli: " << m_name << ": no answer within "
              << SecondsText(m_timer.Times().answer) << " (awaited the settings reply; " << arrived
              << " bytes arrived)\n";
        WarnOfRivals();
        m_failure = "no answer";
        return kExitNoAnswer;
    }
    // Must come before the test of m_replyStopped, which may be set as well: a reply without its
    // end is an error, a short one only a warning.
    if (m_brokenReply) {
        m_err << "torvane-cli: " << m_name << ": the reply stopped after " << *m_brokenReply
              << " bytes without its end\n";
        WarnOfRivals();
        m_failure = "reply without its end";
        return kExitNoAnswer;
    }
    if (m_replyStopped) {
        m_err << "torvane-cli: " << m_name << ": the reply stopped for more than "
              << SecondsText(m_timer.Gap()) << " (" << arrived
              << " bytes arrived); it ends there as a short reply\n";
    }
    // Part of the reply may have gone to another reader of the port.
    if (m_replyStopped || m_settingsArrived < DumpLayout::kSize) WarnOfRivals();
    // A short reply also gets here and returns kExitOk; the caller has to look at settingsArrived
    // to see how much of the record came off the line.
    record = m_record;
    settingsArrived = m_settingsArrived;
    return kExitOk;
}

int CDeviceLink::Upload(const std::vector<std::string>& frames) {
    // Set before anything can fail, because Lost uses it to word the loss and OnProgress to keep
    // silent during an upload.
    m_frameCount = static_cast<int>(frames.size());
    m_uploadWrites = 0;
    if (StopRequested()) return Stopped("before the upload");
    m_session->UploadStarting();
    if (!m_session->UploadFrames(frames)) return Lost();
    const auto start = Clock::now();
    SUploadStepHooks hooks;
    hooks.write = [&](std::string_view bytes) {
        // Counted before the write, so a failed attempt counts too and UploadWroteNothing holds
        // only when no write was tried.
        ++m_uploadWrites;
        return m_line->Write(bytes);
    };
    hooks.pause = [&](std::chrono::milliseconds pause) {
        const std::chrono::milliseconds length =
            m_environment.pauseLength ? m_environment.pauseLength(pause) : pause;
        // The replies of the pause go to the session as they come.
        Pump(Clock::now() + length, [&] { return m_lost; });
        // False makes the steps end as interrupted. The stop is looked at only in the pauses, so a
        // frame being written is finished first.
        if (StopRequested()) return false;
        // Compares the nominal pause, not the shortened one: of the 50 ms and 1000 ms pauses, only
        // the long one updates the progress.
        if (m_showProgress && pause > std::chrono::milliseconds(100)) {
            const int sent = m_session->FramesSent();
            const auto spent = std::chrono::duration<double>(Clock::now() - start).count();
            // The average time per frame so far, times the frames left: 10 of 69 sent in 12 s
            // gives 1.2 s times 59, shown as 71 s. Before the first frame it is 0, which avoids
            // dividing by zero.
            const double left = sent > 0 ? spent / sent * (m_frameCount - sent) : 0.0;
            char text[96];
            std::snprintf(text, sizeof text, "upload: frame %d of %d, %.0f s left", sent,
                          m_frameCount, left);
            Progress(text);
        }
        return true;
    };
    const EStepsEnd end = RunUploadSteps(*m_session, hooks);
    EndProgress();
    // The session's outcome is judged before the interruption, so a refusal or a loss is reported
    // as such even when a stop came too.
    const SUploadOutcome& outcome = m_session->UploadOutcome();
    switch (outcome.kind) {
        case SUploadOutcome::ELost:
        case SUploadOutcome::ENotOpen:
            return Lost();
        case SUploadOutcome::ERefused:
            m_err << "torvane-cli: " << m_name << ": the device refused frame "
                  << outcome.refusedFrame << " of " << outcome.frameCount << " ("
                  << protocol::kError << "); no later frame was sent\n";
            m_failure = "refused at frame " + std::to_string(outcome.refusedFrame) + " of " +
                        std::to_string(outcome.frameCount);
            return kExitRefused;
        case SUploadOutcome::ERunning:
        case SUploadOutcome::EComplete:
            break;
    }
    if (m_lost) return Lost();
    if (end == EStepsEnd::EInterrupted) {
        return Stopped("after frame " + std::to_string(m_session->FramesSent()) + " of " +
                       std::to_string(m_frameCount));
    }
    return kExitOk;
}

int CDeviceLink::Learn(std::string& result) {
    m_learnDone = false;
    m_timedOut = false;
    // Stands when learning ends without a learned or failed notice.
    m_learnResult = "no result";
    const std::uint64_t before = m_session->BytesReceived();
    if (StopRequested()) return Stopped("before learning");
    m_session->Learn();
    if (m_lost) return Lost();
    Await([&] { return m_learnDone; });
    if (m_lost) return Lost();
    if (StopRequested() && !m_learnDone) return Stopped("while awaiting the learning answer");
    if (m_timedOut) {
        m_err << "torvane-cli: " << m_name << ": no learning answer within "
              << SecondsText(m_timer.Times().learning) << " ("
              << m_session->BytesReceived() - before << " bytes arrived)\n";
        WarnOfRivals();
        m_failure = "no answer";
        return kExitNoAnswer;
    }
    // All three results return kExitOk; only the text tells a failed learning from a good one.
    result = m_learnResult;
    return kExitOk;
}

void CDeviceLink::WarnOfRivals() {
    if (const std::string rivals = m_driver.RivalsWarning(); !rivals.empty()) {
        m_err << "torvane-cli: " << m_name << ": warning: " << rivals << "\n";
    }
}

// Adds the frame count only when an upload left frames unsent; m_failure then reads "lost after 5
// of 69".
int CDeviceLink::Lost() {
    EndProgress();
    m_err << "torvane-cli: " << m_name << ": the device hung up";
    m_failure = "lost";
    const SUploadOutcome& outcome = m_session->UploadOutcome();
    if (m_frameCount > 0 && outcome.framesSent < outcome.frameCount) {
        const std::string after = " after " + std::to_string(outcome.framesSent) + " of " +
                                  std::to_string(outcome.frameCount);
        m_err << after << " frames";
        m_failure += after;
    }
    m_err << "\n";
    return kExitPort;
}

int CDeviceLink::Stopped(const std::string& where) {
    EndProgress();
    m_err << "torvane-cli: " << m_name << ": stopped " << where << "\n";
    m_failure = "stopped " + where;
    return kExitStopped;
}

void CDeviceLink::ShowProgressOn(std::function<void(const std::string&)> sink) {
    m_progressSink = std::move(sink);
}

void CDeviceLink::OnProgress(int position) {
    // m_showProgress rules the sink as well: with quiet set, or err no terminal, the sink gets
    // nothing either.
    if (!m_showProgress || m_frameCount > 0 || position == 0) return;
    Progress(
        "download: " + std::to_string(std::min<std::size_t>(position, protocol::kReplyLength)) +
        " of " + std::to_string(protocol::kReplyLength) + " bytes");
}

// Only notes what happened; the exchange words it once its wait has ended. The learned and failed
// notices do not end the wait, OnLearning does. A refused frame is read from the upload's outcome
// instead.
void CDeviceLink::OnNotice(const SNotice& notice) {
    switch (notice.kind) {
        case SNotice::ENoReply:
        case SNotice::ENoLearnAnswer:
            m_timedOut = true;
            break;
        case SNotice::EReplyBroken:
            m_brokenReply = notice.replyBytes;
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
        case SNotice::EFrameRefused:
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
    if (m_progressSink) {
        m_progressSink(text);
        return;
    }
    // The carriage return overwrites the previous text and the escape sequence clears what a
    // longer one left behind. Without a newline the text needs the flush to appear.
    m_err << "\r" << text << "\x1b[K" << std::flush;
    m_progressShown = true;
}

// Moves err off the progress line so that the next message starts on its own. Repeated calls add
// nothing, nor does progress that went to the sink.
void CDeviceLink::EndProgress() {
    if (!m_progressShown) return;
    m_err << "\n";
    m_progressShown = false;
}

void CDeviceLink::WriteTrace() {
    // Without a line the port was never opened, and no trace file is made.
    if (m_settings.traceFile.empty() || !m_line) return;
    try {
        profile::WriteFileAtomically(m_settings.traceFile, m_line->TraceText());
    } catch (const profile::Error& e) {
        // Reported rather than passed on: the destructor calls this, and an exception leaving it
        // would end the program.
        m_err << "torvane-cli: " << m_settings.traceFile << ": " << e.what() << "\n";
    }
}

}  // namespace cli
