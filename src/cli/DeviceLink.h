#pragma once
// The command line's side of a device conversation: opens the port through
// the port driver, feeds the session the kit's events on the calling thread,
// runs the upload's steps and the driver's time-outs, and words the results.
//
// Thread contract: one thread uses the object; the serial kit's listener
// only queues events for it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Cli.h"
#include "DeviceSession.h"
#include "MessageTarget.h"
#include "PortDriver.h"

class CSerialWnd;

namespace cli {

// What a link opens: the port by the user's name, its line settings, the
// trace and the time-outs.
struct SLinkSettings {
    std::string port;
    SLineSettings line;
    std::string simulatorMemory;
    std::string traceFile;
    // How long a reply may take to begin, and learning its answer.
    std::chrono::milliseconds timeout{SReplyTimes{}.answer};
    std::chrono::milliseconds learnTimeout{SReplyTimes{}.learning};
    bool quiet = false;
};

// The kit's events, from its listener thread to the link's.
class CEventQueue : public CMessageTarget {
public:
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    // False when nothing came by the deadline.
    bool Wait(std::chrono::steady_clock::time_point deadline, std::uint32_t& events);
    // Ends every wait, now and later.
    void Stop();
    bool Stopped() const;

private:
    mutable std::mutex m_mutex;
    bool m_stopped = false;
    std::condition_variable m_changed;
    std::deque<std::uint32_t> m_events;
};

class CDeviceLink : private IDeviceSessionListener {
public:
    CDeviceLink(SLinkSettings settings, const Environment& environment, std::ostream& err);
    ~CDeviceLink() override;
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // Each returns an exit code and has said what went wrong on err.
    int Open();
    // The reply as it came off the line, and what it decodes to.
    int Download(std::string& reply, CPelionMode& record, std::size_t& settingsArrived);
    int Upload(const std::vector<std::string>& frames);
    // "learned", "failed" or "no result".
    int Learn(std::string& result);

    // The port as the user knows it.
    const std::string& PortName() const { return m_name; }
    // How the last failed exchange ended, in a few words for a report
    // ("refused at frame 5 of 69"); empty when none failed.
    const std::string& Failure() const { return m_failure; }
    // The command wrote nothing to the device, and has said so.
    void MarkNothingSent() { m_nothingSent = true; }
    bool NothingSent() const { return m_nothingSent; }
    // Whether the last upload put no byte on the line.
    bool UploadWroteNothing() const { return m_uploadWrites == 0; }
    // Progress goes to sink, without the port's name, instead of to err.
    void ShowProgressOn(std::function<void(const std::string&)> sink);

private:
    class CLine;

    void OnBusy(bool) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int position) override;
    void OnNotice(const SNotice& notice) override;
    void OnLearning(bool learning, bool transferRunning) override;
    void OnRecord(const CPelionMode& record, std::size_t settingsArrived) override;
    void OnPortLost() override;

    // Feeds events until done() holds; false at the deadline.
    template <class Done>
    bool Pump(std::chrono::steady_clock::time_point deadline, Done done);
    // Feeds events, with the driver's time-outs, until done() holds or the
    // session ends the wait.
    template <class Done>
    void Await(Done done);
    // A device that did not answer: names who else holds the port.
    void WarnOfRivals();
    int Lost();
    int Stopped(const std::string& where);
    bool StopRequested() const { return m_events.Stopped(); }
    void Progress(const std::string& text);
    void EndProgress();
    void WriteTrace();

    SLinkSettings m_settings;
    const Environment& m_environment;
    std::ostream& m_err;
    std::string m_name;
    CEventQueue m_events;
    CPortDriver m_driver;
    CReplyTimer m_timer;
    std::unique_ptr<CSerialWnd> m_port;
    std::unique_ptr<CLine> m_line;
    std::unique_ptr<CDeviceSession> m_session;
    bool m_progressShown = false;
    bool m_showProgress = false;
    std::function<void(const std::string&)> m_progressSink;
    int m_stopSubscription = -1;
    std::string m_failure;
    bool m_nothingSent = false;
    int m_uploadWrites = 0;

    // What the session said during the exchange under way.
    bool m_lost = false;
    bool m_gotRecord = false;
    bool m_timedOut = false;
    // A reply that fell silent and ended short: the bytes of it that came.
    bool m_replyStopped = false;
    std::uint64_t m_replyBytes = 0;
    // A reply that fell silent without any "END": how many bytes of it came.
    std::optional<std::size_t> m_brokenReply;
    CPelionMode m_record;
    std::size_t m_settingsArrived = 0;
    bool m_learnDone = false;
    std::string m_learnResult;
    int m_frameCount = 0;
};

}  // namespace cli
