#pragma once
// CDeviceLink: one device on one port, for the window and the command line
// alike. It holds the port, the session, the reply clock, what is known of
// the device's settings and the backups, and offers download, learning and
// the upload as whole operations. A face gives it clock ticks (and, with an
// event loop of its own, the go-ahead for each port event), hears what
// happened through its listener and asks it where things stand; it never
// unpacks an event, times a reply, sequences an upload or keeps a backup
// itself. The link does the port's I/O: it reads on each event and hands
// the session the bytes, writes what the session asks to send, tells it how
// the port is as each command comes, and names the port in its notices.
//
// The link owns its port: it opens it by the user's name through its port
// driver and queues the port's events as the kit's listener thread posts
// them. An owner that waits for an exchange (the command line) has them fed
// while it awaits; one with an event loop of its own (the window) is woken
// for each and has the link feed it, on its own thread. A test may
// give it a port double instead, whose events it hands in itself.
//
// Thread contract: one owner thread calls every member and receives every
// listener call, and reads the port and writes the session's commands on
// it; except Upload, which runs on whatever thread the owner chooses (its
// prepare and pause hooks there), writes the upload's bytes on the port from
// there (a port of the kit keeps that write apart from the owner's reads)
// and reaches the session only through its hooks' onOwner, and Stop, which
// any thread may call. The announcement of AnnounceEventsTo is posted from
// the kit's listener thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceKnowledge.h"
#include "DevicePort.h"
#include "DeviceSession.h"
#include "PortDriver.h"
#include "ReplyTimer.h"
#include "UploadPlan.h"
#include "UploadSteps.h"

class CMessageTarget;
class CSerialWnd;

namespace backups {
class CKeeper;
}

// What the link has to say beyond the session's calls.
class IDeviceLinkListener : public IDeviceSessionListener {
public:
    // A backup could not be kept and the user has not heard of it since one
    // last was: the sentence to tell.
    virtual void OnBackupFailed(const std::string& text) = 0;
};

// How learning ended.
enum class ELearnOutcome {
    ENone,  // no answer, or none yet
    ELearned,
    EFailed,
};

// How an upload ended for its owner; the outcome (UploadOutcome) says how
// it ended for the device.
enum class EUploadEnd {
    // Nothing went: given up before its plan, a plan that may not be sent,
    // the port not open (with its notice), or a stop asked before it began.
    ENotSent,
    EDone,         // every step ran
    EInterrupted,  // a hook gave up, after the frame under way
};

// What happened to the exchange under way, as its notices said; cleared as
// each exchange begins.
struct SExchangeEnd {
    bool lost = false;      // the device went away, or the port was not open
    bool noAnswer = false;  // a reply or the learning answer did not come in time
    // A reply fell silent without any "END": the bytes of it that came.
    std::optional<std::size_t> brokenReply;
    // A reply ended at something other than the "END" that makes it whole
    // (a silence, its size limit, its deadline), at its last "END": short.
    bool cutShort = false;
    // What ended the reply, whole, short or broken.
    SNotice::EEnding replyEnding = SNotice::EMarker;
    // The reply's bytes that came, its marker included.
    std::size_t replyBytes = 0;
    bool gotRecord = false;
    bool learnAnswered = false;
    ELearnOutcome learned = ELearnOutcome::ENone;
};

class CDeviceLink : private IDeviceSessionOwner {
public:
    using Clock = std::chrono::steady_clock;

    // Opens its port by name (Open).
    explicit CDeviceLink(IDeviceLinkListener& listener);
    // Owns the port double it is given, as open as it is; Open is not for
    // it, and its events come through OnPortEvent.
    CDeviceLink(std::unique_ptr<IDevicePort> line, IDeviceLinkListener& listener);
    ~CDeviceLink() override;
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // --- The port

    // The built-in simulator that the simulator's name opens.
    void SetBuiltInDevice(std::unique_ptr<IBuiltInDevice> builtIn);
    // Opens the port by the user's name (closing one open before), at the
    // line's rate for the reply times: a lost port is forgotten, and so is
    // the device, which may be another. The link's name for the port
    // becomes shownAs (how a list showed it to the user), else the name.
    SPortOpen Open(const std::string& name, const SLineSettings& line,
                   const std::string& shownAs = {});
    bool IsOpen() const;
    // Closes the port and forgets the device: another may be on the port
    // when it opens again. The built-in simulator goes on, with its memory.
    void ClosePort();
    // Closes the port and stops the built-in simulator: 0 or its save's error.
    long Close();
    // The port as the user named it.
    std::string PortName() const;
    // Who else holds the port and may take the replies; empty when nobody
    // does.
    std::string RivalsWarning() const;
    // Why the port was lost, when the network lost it; empty else.
    std::string LostReason() const;

    // --- What comes in

    // A port event as the kit posts it.
    void OnPortEvent(std::uintptr_t wParam);
    // For an owner with an event loop of its own: each event the port
    // queues from now on is announced to target with the kit's message, and
    // the owner then calls FeedAnnounced on its thread. Set while no port is
    // open; target must outlive the open port.
    void AnnounceEventsTo(CMessageTarget* target);
    // Feeds the oldest event waiting (the one an announcement was posted
    // for), without waiting; nothing when none does.
    void FeedAnnounced();
    // The clock the reply waits run on; the steady clock by default.
    void SetClock(std::function<Clock::time_point()> clock);
    Clock::time_point Now() const { return m_clock ? m_clock() : Clock::now(); }
    void SetReplyTimes(SReplyTimes times, int baudRate);
    const SReplyTimes& ReplyTimes() const { return m_timer.Times(); }
    // The longest silence allowed inside a reply at the line's rate.
    std::chrono::milliseconds ReplyGap() const { return m_timer.Gap(); }
    // When the first wait under way runs out; max() when none is.
    Clock::time_point NextDeadline() const { return m_timer.Deadline(); }
    // Ends the waits that have run out by the clock. False when it was
    // called inside another Tick (a box of an ending wait runs the event
    // loop) and did nothing.
    bool Tick();

    // --- Waiting for the port

    // Feeds the port's events, ending the waits that run out, until done()
    // holds, the exchange ends otherwise (lost, no answer, a broken reply),
    // or Stop.
    void Await(const std::function<bool()>& done);
    // Feeds the port's events for this long; false when stopped or lost.
    bool FeedFor(std::chrono::milliseconds length);
    // Ends every wait, now and later; any thread.
    void Stop();
    bool Stopped() const;

    // --- The exchanges

    void Download();
    void Learn();
    // The owner has shown the record of OnRecord.
    void RecordShown();
    // Keeps what the line reads from now on (false: stops), to hand over
    // the reply as it came.
    void Capture(bool on);
    const std::string& Captured() const;
    // A time-stamped hex log of both directions, kept from now on.
    void StartTrace();
    const std::string& TraceText() const;
    // Backups of downloads and uploads are kept unless switched off here.
    void KeepBackups(bool keep) { m_keepBackups = keep; }
    // The backup files kept so far, in the order written.
    const std::vector<std::string>& BackupsKept() const;

    // The upload plan of ask on what is known of the device, with the read
    // made for it by ReadBeforeUpload once that has ended.
    upload_plan::SPlan PlanUpload(const upload_plan::SAsk& ask) const;
    // Reads the device as Download does, for the plan of the upload to come.
    void ReadBeforeUpload();
    // A new upload asks: a read made for an earlier one is not its read.
    void ForgetReadBeforeUpload() { m_readForUpload = false; }
    // The read of ReadBeforeUpload is under way.
    bool ReadingBeforeUpload() const { return m_readForUpload && !ReadEnded(); }

    // The whole upload: holds the controls, lets the owner prepare, takes
    // the owner's plan, keeps a backup of its record, and carries out its
    // steps with the owner's pauses; the link writes the bytes.
    EUploadEnd Upload(const SUploadHooks& hooks);
    // The upload is to end once the frame under way is written (its command
    // written, or the frame itself); no later one is sent.
    void RequestUploadStop() { m_session.RequestStop(); }
    // Whether the last upload put no byte on the line.
    bool UploadWroteNothing() const { return m_uploadWrites.load() == 0; }
    // How the last upload ended for the knowledge; set before its
    // "Complete set" notice.
    const SUploadResult& UploadResult() const { return m_uploadResult; }

    const SExchangeEnd& ExchangeEnd() const { return m_end; }
    // The sentence that says what ended the last reply when its "END" did
    // not: "the reply stopped after 900 bytes without its end"; empty when
    // the reply was whole or none came.
    std::string ReplyEndSentence() const;

    // --- Where the exchanges stand

    // A download, an upload or the showing of a record holds the controls.
    bool TransferRunning() const { return m_session.TransferRunning(); }
    // A download waits for or receives its reply, an upload runs, or the
    // device learns: what a stop would cut short. A reply that is in, being
    // shown, is not.
    bool Exchanging() const;
    bool Uploading() const { return m_session.Uploading(); }
    bool Learning() const { return m_session.Learning(); }
    // The frames of the upload under way or last ended that went out.
    int FramesSent() const { return m_session.FramesSent(); }
    const SUploadOutcome& UploadOutcome() const { return m_session.UploadOutcome(); }
    // Every byte read off the line since the link was made.
    std::uint64_t BytesReceived() const { return m_session.BytesReceived(); }
    // What the device holds is known: the base of a changes-only upload.
    bool DeviceKnown() const { return m_knowledge.Known(); }

private:
    class CLine;
    class CEvents;

    void OnBusy(bool busy) override { m_listener.OnBusy(busy); }
    void OnProgressRange(int maximum) override { m_listener.OnProgressRange(maximum); }
    void OnProgress(int position) override { m_listener.OnProgress(position); }
    void OnNotice(const SNotice& said) override;
    void OnLearning(bool learning, bool transferRunning) override;
    void OnRecord(const CPelionMode& record, std::size_t settingsArrived) override;
    void OnPortLost() override;
    bool Send(std::string_view bytes) override;

    // The port's read on an event, into the session.
    void ReadLine(std::uint32_t events);
    CDeviceSession::ELine LineState() const;
    void Watch();
    void BeginExchange();
    // The plan's frames go to the session, and a backup of its record is
    // kept. False when the plan may not be sent, and, with a notice, when
    // the port is closed.
    bool UploadPlanned(const upload_plan::SPlan& plan);
    void KeepBackup(std::string_view kind, const CPelionMode& record, const std::string* reply);
    bool Ended() const { return m_end.lost || m_end.noAnswer || m_end.brokenReply.has_value(); }
    bool ReadEnded() const { return m_end.gotRecord || Ended(); }

    IDeviceLinkListener& m_listener;
    // The driver, the port's queued events and the port, which goes first:
    // its listener thread posts into the queue. No port with a double.
    std::unique_ptr<CPortDriver> m_driver;
    std::unique_ptr<CEvents> m_events;
    std::unique_ptr<CSerialWnd> m_port;
    // The line: the kit's port, or the double.
    std::unique_ptr<IDevicePort> m_ownLine;
    std::unique_ptr<CLine> m_line;
    CDeviceSession m_session;
    CReplyTimer m_timer;
    std::function<Clock::time_point()> m_clock;
    bool m_ticking = false;
    CDeviceKnowledge m_knowledge;
    std::unique_ptr<backups::CKeeper> m_backups;
    bool m_keepBackups = true;
    SUploadResult m_uploadResult;
    std::atomic<int> m_uploadWrites{0};
    SExchangeEnd m_end;
    // The download under way or last ended is the read before an upload.
    bool m_readForUpload = false;
    std::size_t m_settingsArrived = 0;
};
