#pragma once
// CDeviceLink: one device on one port, for the window and the command line
// alike. It holds the session, the reply clock, what is known of the
// device's settings, the backups, and runs the upload's steps. A face gives
// it port events and clock ticks and hears what happened through its
// listener; it never unpacks an event, times a reply or keeps a backup
// itself. The link does the port's I/O: it reads on each event and hands
// the session the bytes, writes what the session asks to send, tells it how
// the port is as each command comes, and names the port in its notices.
//
// The link either borrows a port its owner opened (the window's, opened by
// its Serial Setting dialog) and is given each of its events, or owns one,
// opened by the user's name through the port driver, whose events it queues
// and feeds itself while the owner awaits an exchange (the command line).
//
// Thread contract: one owner thread calls every member and receives every
// listener call, and reads the port and writes the session's commands on
// it; except RunUpload, which runs on whatever thread the owner chooses,
// writes the upload's bytes on the port from there (a port of the kit keeps
// that write apart from the owner's reads) and reaches the session only
// through the pacing's onOwner, and Stop, which any thread may call.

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

class CSerial;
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

// How the owner carries out the upload's steps; the link writes the bytes.
struct SUploadPacing {
    // Runs the call on the owner thread and returns once it ran; false when
    // it cannot run any more. Empty: RunUpload runs on the owner thread.
    std::function<bool(const std::function<void()>& call)> onOwner;
    // Runs on the owner thread in the same call as the session's last step.
    std::function<void()> lastStep;
    // Waits the pause out; false when the upload is to be abandoned.
    std::function<bool(std::chrono::milliseconds pause)> pause;
    // Waits without giving up, for the frame a stop finds under way; empty:
    // a sleep (RunUploadSteps).
    std::function<void(std::chrono::milliseconds pause)> settle;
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

    // Borrows the kit's port, open or not.
    CDeviceLink(CSerial& port, IDeviceLinkListener& listener);
    // Borrows a line of any kind.
    CDeviceLink(IDevicePort& line, IDeviceLinkListener& listener);
    // Owns its port, opened by Open.
    explicit CDeviceLink(IDeviceLinkListener& listener);
    ~CDeviceLink() override;
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // --- The port

    // Owning: the built-in simulator that the simulator's name opens.
    void SetBuiltInDevice(std::unique_ptr<IBuiltInDevice> builtIn);
    // Owning: opens the port by the user's name (closing one open before).
    // The link's name for the port becomes the name given.
    SPortOpen Open(const std::string& name, const SLineSettings& line);
    // Owning: closes the port; stops the simulator, 0 or its save's error.
    long Close();
    // The owner (re)opened the borrowed port under this name, at this rate,
    // with the network's round trip for a device server's port: a lost port
    // is forgotten, and so is the device, which may be another.
    void PortOpened(const std::string& name, int baudRate,
                    std::chrono::milliseconds networkDelay = {});
    // Another device may be on the port when it opens again.
    void ForgetDevice() { m_knowledge.Forget(); }
    // The port as the user named it.
    std::string PortName() const;
    // Who else holds the owned port and may take the replies; empty when
    // nobody does or the port is borrowed.
    std::string RivalsWarning() const;
    // Why the owned port was lost, when the network lost it; empty else.
    std::string LostReason() const;

    // --- What comes in

    // A port event as the kit posts it.
    void OnPortEvent(std::uintptr_t wParam);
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

    // --- Owning: waiting for the port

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

    void UploadStarting();
    // The plan's frames go to the session, and a backup of its record is
    // kept. False when the plan may not be sent, and, with a notice, when
    // the port is closed.
    bool UploadPlanned(const upload_plan::SPlan& plan);
    EStepsEnd RunUpload(const SUploadPacing& pacing);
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
    CDeviceSession& Session() { return m_session; }
    const CDeviceSession& Session() const { return m_session; }
    CDeviceKnowledge& Knowledge() { return m_knowledge; }
    const CDeviceKnowledge& Knowledge() const { return m_knowledge; }
    // The line the session talks through.
    IDevicePort& Line();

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
    void KeepBackup(std::string_view kind, const CPelionMode& record, const std::string* reply);
    bool Ended() const { return m_end.lost || m_end.noAnswer || m_end.brokenReply.has_value(); }
    bool ReadEnded() const { return m_end.gotRecord || Ended(); }

    IDeviceLinkListener& m_listener;
    // Owning: the driver, the port's queued events and the port, which
    // goes first: its listener thread posts into the queue.
    std::unique_ptr<CPortDriver> m_driver;
    std::unique_ptr<CEvents> m_events;
    std::unique_ptr<CSerialWnd> m_port;
    // The line as the kit's port gives it, when the link made it.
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
