#include "DeviceLink.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "Backups.h"
#include "Frame.h"
#include "MessageTarget.h"
#include "Profile.h"
#include "Serial.h"
#include "SerialDevicePort.h"

namespace {

// The kit puts its event bits in the low word of wParam, the port's error
// in the high one.
std::uint32_t EventBits(std::uintptr_t wParam) {
    // A wParam of 0x00050001 gives 0x0001; the 5 in the high word is dropped.
    return static_cast<std::uint32_t>(wParam & 0xFFFF);
}

// The notices that say where: of a reply, of its absence, of a lost line.
bool NamesThePort(SNotice::EKind kind) {
    switch (kind) {
        case SNotice::ECompleteReceiver:
        case SNotice::EReplyBroken:
        case SNotice::ENoReply:
        case SNotice::ENoLearnAnswer:
        case SNotice::EDisconnected:
            return true;
        case SNotice::EFrameRefused:
        case SNotice::ECompleteSet:
        case SNotice::EPortNotOpen:
        case SNotice::ELearnedOk:
        case SNotice::ELearnedFail:
            break;
    }
    return false;
}

// The most one read of the port takes.
constexpr std::size_t kReadCapacity = 256;

// What the capture keeps: far more than a reply with its noise, which the
// session ends at its size limit; older bytes before it are noise that no
// marker began, and go.
constexpr std::size_t kMaxCaptured = 64 * 1024;
// The trace stops growing here; a line that sends without end would
// otherwise fill memory and then the trace's file.
constexpr std::size_t kMaxTrace = 4 * 1024 * 1024;

// The furthest a wait looks ahead: a far deadline would overflow the wait's
// own arithmetic.
constexpr auto kLongestWait = std::chrono::hours(24);

}  // namespace

// The port's events, from the kit's listener thread to the owner's.
class CDeviceLink::CEvents final : public CMessageTarget {
public:
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
        CMessageTarget* announce = nullptr;
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(wParam);
            announce = m_announce;
        }
        m_changed.notify_one();
        if (announce != nullptr) announce->PostMessage(message, wParam, lParam);
    }
    void AnnounceTo(CMessageTarget* target) {
        std::lock_guard lock(m_mutex);
        m_announce = target;
    }
    // The next event queued, without waiting.
    bool Take(std::uintptr_t& wParam) {
        std::lock_guard lock(m_mutex);
        if (m_events.empty()) return false;
        wParam = m_events.front();
        m_events.pop_front();
        return true;
    }
    // The events of a port closed before are not the next one's.
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    // False when nothing came by the deadline, or on a stop.
    bool Wait(Clock::time_point deadline, std::uintptr_t& wParam) {
        deadline = std::min(deadline, Clock::now() + kLongestWait);
        std::unique_lock lock(m_mutex);
        const auto ready = [this] { return m_stopped || !m_events.empty(); };
        if (!m_changed.wait_until(lock, deadline, ready) || m_stopped) return false;
        wParam = m_events.front();
        m_events.pop_front();
        return true;
    }
    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }
    bool Stopped() const {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    mutable std::mutex m_mutex;
    bool m_stopped = false;
    std::condition_variable m_changed;
    std::deque<std::uintptr_t> m_events;
    CMessageTarget* m_announce = nullptr;
};

// The link's line: the port's, keeping what it reads while asked to and a
// time-stamped trace of both directions once started. The owner thread reads
// and writes the session's commands; the upload's writes come from the
// thread that runs its steps, so only an owner that runs them itself (the
// command line) keeps a trace. Capture and trace are switched while no
// exchange runs.
class CDeviceLink::CLine : public IDevicePort {
public:
    explicit CLine(IDevicePort& port) : m_port(port) {}

    bool IsOpen() const override { return m_port.IsOpen(); }
    long Read(char* buffer, std::size_t capacity, std::size_t* count) override {
        const long result = m_port.Read(buffer, capacity, count);
        if (*count > 0) {
            if (m_capturing) {
                m_captured.append(buffer, *count);
                if (m_captured.size() > 2 * kMaxCaptured)
                    m_captured.erase(0, m_captured.size() - kMaxCaptured);
            }
            Trace('<', std::string_view(buffer, *count));
        }
        return result;
    }
    long Write(std::string_view bytes) override {
        const long result = m_port.Write(bytes);
        Trace('>', bytes);
        return result;
    }
    std::string Name() const override { return m_name.empty() ? m_port.Name() : m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    void Capture(bool on) {
        m_capturing = on;
        // Switching on starts afresh; switching off leaves the captured bytes readable.
        if (on) m_captured.clear();
    }
    bool Capturing() const { return m_capturing; }
    const std::string& Captured() const { return m_captured; }
    void StartTrace() {
        m_tracing = true;
        m_start = Clock::now();
    }
    const std::string& TraceText() const { return m_trace; }

private:
    void Trace(char direction, std::string_view bytes) {
        if (!m_tracing || m_traceFull) return;
        if (m_trace.size() > kMaxTrace) {
            m_traceFull = true;
            m_trace += "trace full at " + std::to_string(kMaxTrace / (1024 * 1024)) +
                       " MiB: what the line did later is not in it\n";
            return;
        }
        const auto since = std::chrono::duration<double>(Clock::now() - m_start).count();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%10.6f %c ", since, direction);
        m_trace += stamp + HexText(bytes) + "\n";
    }

    IDevicePort& m_port;
    std::string m_name;
    bool m_tracing = false;
    bool m_traceFull = false;
    bool m_capturing = false;
    std::string m_captured;
    std::string m_trace;
    Clock::time_point m_start{};
};

CDeviceLink::CDeviceLink(IDeviceLinkListener& listener)
    : m_listener(listener),
      m_driver(std::make_unique<CPortDriver>()),
      m_events(std::make_unique<CEvents>()),
      m_port(std::make_unique<CSerialWnd>()),
      m_ownLine(std::make_unique<CSerialDevicePort>(*m_port)),
      m_line(std::make_unique<CLine>(*m_ownLine)),
      m_session(*this),
      m_backups(std::make_unique<backups::CKeeper>()) {}

CDeviceLink::CDeviceLink(std::unique_ptr<IDevicePort> line, IDeviceLinkListener& listener)
    : m_listener(listener),
      m_driver(std::make_unique<CPortDriver>()),
      m_events(std::make_unique<CEvents>()),
      m_ownLine(std::move(line)),
      m_line(std::make_unique<CLine>(*m_ownLine)),
      m_session(*this),
      m_backups(std::make_unique<backups::CKeeper>()) {}

CDeviceLink::~CDeviceLink() {
    // The listener thread must not post into a queue that is going.
    if (m_port && m_port->IsOpen()) m_port->Close();
}

void CDeviceLink::SetBuiltInDevice(std::unique_ptr<IBuiltInDevice> builtIn) {
    m_driver->SetBuiltInDevice(std::move(builtIn));
}

SPortOpen CDeviceLink::Open(const std::string& name, const SLineSettings& line,
                            const std::string& shownAs) {
    if (!m_port) {
        SPortOpen refused;
        refused.kind = SPortOpen::EOtherError;
        refused.error = EBADF;
        refused.reason = "This link has a port double, which opens no port.";
        return refused;
    }
    m_line->SetName(shownAs.empty() ? name : shownAs);
    m_events->Clear();
    // Whatever happens, the port open before is closed, and with it the
    // device it had.
    m_knowledge.Forget();
    const SPortOpen opened = m_driver->Open(*m_port, name, line, m_events.get());
    if (opened.Opened()) {
        m_end.lost = false;
        m_timer.SetTimes(m_timer.Times(), line.baudRate);
        m_timer.SetNetworkDelay(opened.networkDelay);
        m_session.PortOpened();
    }
    return opened;
}

bool CDeviceLink::IsOpen() const { return m_line->IsOpen(); }

void CDeviceLink::ClosePort() {
    if (m_port && m_port->IsOpen()) m_port->Close();
    m_knowledge.Forget();
}

long CDeviceLink::Close() {
    ClosePort();
    return m_driver->StopSimulator();
}

std::string CDeviceLink::PortName() const { return m_line->Name(); }

std::string CDeviceLink::RivalsWarning() const { return m_driver->RivalsWarning(); }

std::string CDeviceLink::LostReason() const { return m_driver->LostReason(); }

void CDeviceLink::OnPortEvent(std::uintptr_t wParam) {
    ReadLine(EventBits(wParam));
    Watch();
}

void CDeviceLink::AnnounceEventsTo(CMessageTarget* target) { m_events->AnnounceTo(target); }

void CDeviceLink::FeedAnnounced() {
    // One event per announcement keeps them in the owner's order of calls.
    std::uintptr_t wParam = 0;
    if (m_events->Take(wParam)) OnPortEvent(wParam);
}

void CDeviceLink::ReadLine(std::uint32_t events) {
    // A hang-up comes as a line error; the read then tells it apart.
    if ((events & (CSerial::EEventRecv | CSerial::EEventError)) == 0) return;
    if (m_session.Lost() || !m_line->IsOpen()) return;
    char buffer[kReadCapacity];
    std::size_t count = 0;
    const long result = m_line->Read(buffer, sizeof buffer, &count);
    if (count > 0) m_session.Receive(std::string_view(buffer, count));
    if (result != 0 && result != EAGAIN && result != EWOULDBLOCK) m_session.LineLost();
}

CDeviceSession::ELine CDeviceLink::LineState() const {
    return m_line->IsOpen() ? CDeviceSession::ELine::EOpen : CDeviceSession::ELine::EClosed;
}

bool CDeviceLink::Send(std::string_view bytes) { return m_line->Write(bytes) == 0; }

void CDeviceLink::SetClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

void CDeviceLink::SetReplyTimes(SReplyTimes times, int baudRate) {
    m_timer.SetTimes(times, baudRate);
}

// Called after whatever may start or end a wait in the session, so that NextDeadline fits its
// present state.
void CDeviceLink::Watch() { m_timer.Update(m_session, Now()); }

bool CDeviceLink::Tick() {
    if (m_ticking) return false;
    m_ticking = true;
    m_timer.Expire(m_session, Now());
    m_ticking = false;
    Watch();
    return true;
}

// For an owned port only, as it waits on m_events. The conditions are tested before the first
// wait, so it returns at once when done() already holds.
void CDeviceLink::Await(const std::function<bool()>& done) {
    Watch();
    while (!done() && !Ended()) {
        std::uintptr_t wParam = 0;
        const bool came = m_events->Wait(NextDeadline(), wParam);
        // Wait returns false both for a deadline and for a stop; this test keeps a stop from being
        // taken for a reply that ran out.
        if (Stopped()) return;
        if (came) {
            OnPortEvent(wParam);
        } else {
            Tick();
        }
    }
}

bool CDeviceLink::FeedFor(std::chrono::milliseconds length) {
    // Fixed once at the start, so arriving events do not lengthen the time.
    const Clock::time_point until = Clock::now() + length;
    std::uintptr_t wParam = 0;
    while (!m_end.lost && m_events->Wait(until, wParam)) OnPortEvent(wParam);
    return !Stopped();
}

void CDeviceLink::Stop() { m_events->Stop(); }

bool CDeviceLink::Stopped() const { return m_events->Stopped(); }

void CDeviceLink::BeginExchange() {
    // A port that was lost stays lost until it is opened again.
    const bool lost = m_end.lost;
    m_end = {};
    m_end.lost = lost;
    m_readForUpload = false;
    m_settingsArrived = 0;
}

void CDeviceLink::Download() {
    BeginExchange();
    m_session.Download(LineState());
    Watch();
}

void CDeviceLink::ReadBeforeUpload() {
    Download();
    m_readForUpload = true;
}

upload_plan::SPlan CDeviceLink::PlanUpload(const upload_plan::SAsk& ask) const {
    std::optional<upload_plan::SRead> read;
    if (m_readForUpload && ReadEnded()) read = upload_plan::SRead{m_end.gotRecord, m_settingsArrived};
    return upload_plan::Plan(ask, m_knowledge.Settings(), read);
}

void CDeviceLink::Learn() {
    BeginExchange();
    m_session.Learn(LineState());
    Watch();
}

void CDeviceLink::RecordShown() {
    m_session.RecordShown();
    // Bytes held meanwhile may have begun another reply.
    Watch();
}

void CDeviceLink::Capture(bool on) { m_line->Capture(on); }

const std::string& CDeviceLink::Captured() const { return m_line->Captured(); }

void CDeviceLink::StartTrace() { m_line->StartTrace(); }

const std::string& CDeviceLink::TraceText() const { return m_line->TraceText(); }

bool CDeviceLink::Exchanging() const {
    using EState = CDeviceSession::EState;
    const EState state = m_session.State();
    return state == EState::EWaiting || state == EState::EReceiving ||
           state == EState::EUploading || m_session.Learning();
}

bool CDeviceLink::UploadPlanned(const upload_plan::SPlan& plan) {
    if (!plan.MaySend()) {
        m_session.UploadAbandoned();
        return false;
    }
    KeepBackup("upload", plan.record, nullptr);
    m_knowledge.Sending(plan.sending, plan.frames.size(), plan.changesOnly);
    return m_session.UploadFrames(plan.sending, LineState());
}

EUploadEnd CDeviceLink::Upload(const SUploadHooks& hooks) {
    const auto onOwner = [&hooks](const std::function<void()>& call) {
        if (!hooks.onOwner) {
            call();
            return true;
        }
        return hooks.onOwner(call);
    };
    const bool held = onOwner([this] {
        m_uploadWrites = 0;
        m_readForUpload = false;
        m_session.UploadStarting();
    });
    if (!held) return EUploadEnd::ENotSent;
    const bool prepared = !hooks.prepare || hooks.prepare();
    bool sending = false;
    const bool planned = onOwner([&] {
        std::optional<upload_plan::SPlan> plan;
        if (prepared && hooks.plan) plan = hooks.plan();
        if (!plan) {
            m_session.UploadAbandoned();
            return;
        }
        sending = UploadPlanned(*plan);
    });
    // A stop asked before the first step sends nothing.
    if (!planned || !sending || Stopped()) return EUploadEnd::ENotSent;
    const EStepsEnd end = RunUploadSteps(m_session, hooks, [this](std::string_view bytes) {
        ++m_uploadWrites;
        return m_line->Write(bytes);
    });
    return end == EStepsEnd::EDone ? EUploadEnd::EDone : EUploadEnd::EInterrupted;
}

const std::vector<std::string>& CDeviceLink::BackupsKept() const { return m_backups->Kept(); }

// An upload passes no reply and gets two files, "json" and "port"; a download adds "bin" with the
// reply's bytes.
void CDeviceLink::KeepBackup(std::string_view kind, const CPelionMode& record,
                             const std::string* reply) {
    if (!m_keepBackups) return;
    std::vector<backups::File> files{{"json", profile::Write(record)}};
    if (reply != nullptr) files.push_back({"bin", *reply});
    // The port as the user named it, so that a listing says where it was.
    files.push_back({"port", PortName()});
    const std::optional<std::string> told =
        m_backups->Keep(backups::Folder(), std::chrono::system_clock::now(), kind, files);
    if (told) m_listener.OnBackupFailed(*told);
}

void CDeviceLink::OnNotice(const SNotice& said) {
    SNotice notice = said;
    if (NamesThePort(notice.kind)) notice.port = PortName();
    switch (notice.kind) {
        case SNotice::ENoReply:
        case SNotice::ENoLearnAnswer:
            m_end.noAnswer = true;
            break;
        case SNotice::EReplyBroken:
            m_end.brokenReply = notice.replyBytes;
            m_end.replyEnding = notice.ending;
            m_end.replyBytes = notice.replyBytes;
            break;
        case SNotice::ECompleteReceiver:
            m_end.replyEnding = notice.ending;
            m_end.replyBytes = notice.replyBytes;
            m_end.cutShort = notice.ending != SNotice::EMarker;
            break;
        case SNotice::ELearnedOk:
            m_end.learned = ELearnOutcome::ELearned;
            break;
        case SNotice::ELearnedFail:
            m_end.learned = ELearnOutcome::EFailed;
            break;
        case SNotice::EPortNotOpen:
        case SNotice::EDisconnected:
            m_end.lost = true;
            break;
        case SNotice::ECompleteSet:
            m_uploadResult = m_knowledge.UploadEnded(m_session.UploadOutcome());
            break;
        case SNotice::EFrameRefused:
            break;
    }
    m_listener.OnNotice(notice);
}

std::string CDeviceLink::ReplyEndSentence() const {
    const bool broken = m_end.brokenReply.has_value();
    if (!broken && !m_end.cutShort) return {};
    const std::string bytes = std::to_string(m_end.replyBytes) + " bytes";
    const std::string tail = broken ? " without its end" : "; it ends there as a short reply";
    switch (m_end.replyEnding) {
        case SNotice::ESizeLimit:
            return "the reply went on past " + bytes + ", longer than any the device sends" +
                   (broken ? ", without its end" : tail);
        case SNotice::EDeadline:
            return "the reply took longer than " + SecondsText(m_timer.WholeReply()) + " (" +
                   bytes + " arrived)" + tail;
        case SNotice::ESilence:
        case SNotice::EMarker:
            break;
    }
    if (broken) return "the reply stopped after " + bytes + " without its end";
    return "the reply stopped for more than " + SecondsText(m_timer.Gap()) + " (" + bytes +
           " arrived); it ends there as a short reply";
}

void CDeviceLink::OnLearning(bool learning, bool transferRunning) {
    // Set whenever learning stops, however it went; m_end.learned tells the outcome.
    if (!learning) m_end.learnAnswered = true;
    m_listener.OnLearning(learning, transferRunning);
}

void CDeviceLink::OnRecord(const CPelionMode& record, std::size_t settingsArrived) {
    m_knowledge.Downloaded(record.Dump(), settingsArrived);
    m_settingsArrived = settingsArrived;
    // The reply as it came off the line when it is being kept, else the dump.
    KeepBackup("download", record, m_line->Capturing() ? &m_line->Captured() : &m_session.Dump());
    m_end.gotRecord = true;
    m_listener.OnRecord(record, settingsArrived);
}

void CDeviceLink::OnPortLost() {
    // Flag and knowledge are settled before the listener hears of it, so if it reopens the port
    // inside its call, the cleared flag is not set again afterwards.
    m_end.lost = true;
    m_knowledge.UploadBrokenOff();
    m_listener.OnPortLost();
}
