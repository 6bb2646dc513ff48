#pragma once
// The command line's side of a device conversation: opens the port the user
// named (or the built-in simulator), feeds the session the kit's events on
// the calling thread, carries out the upload's steps, and watches the
// time-outs the window does without.
//
// Thread contract: one thread uses the object; the serial kit's listener
// only queues events for it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Cli.h"
#include "DeviceSession.h"
#include "MessageTarget.h"

class CSerialWnd;
class CPelionSimulator;

namespace cli {

struct LineSettings {
    std::string port;
    int baudRate = 9600;
    int dataBits = 8;
    int parity = 0;    // the kit's parity code
    int stopBits = 0;  // the kit's stop-bits code
    std::string simulatorMemory;
    std::string traceFile;
    std::chrono::milliseconds timeout{10000};
    bool quiet = false;
};

// The kit's events, from its listener thread to the link's.
class CEventQueue : public CMessageTarget {
public:
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    // False when nothing came by the deadline.
    bool Wait(std::chrono::steady_clock::time_point deadline, std::uint32_t& events);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::uint32_t> m_events;
};

class CDeviceLink : private IDeviceSessionListener {
public:
    CDeviceLink(LineSettings settings, const Environment& environment, std::ostream& err);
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
    // Waits for a reply with the time-outs; what names what was awaited.
    int AwaitReply(const char* what, const std::function<bool()>& done);
    int Lost();
    void Progress(const std::string& text);
    void EndProgress();
    void WriteTrace();

    LineSettings m_settings;
    const Environment& m_environment;
    std::ostream& m_err;
    std::string m_name;
    CEventQueue m_events;
    std::unique_ptr<CPelionSimulator> m_simulator;
    std::unique_ptr<CSerialWnd> m_port;
    std::unique_ptr<CLine> m_line;
    std::unique_ptr<CDeviceSession> m_session;
    bool m_progressShown = false;
    bool m_showProgress = false;

    // What the session said during the exchange under way.
    bool m_lost = false;
    bool m_refused = false;
    int m_refusedAt = 0;
    bool m_gotRecord = false;
    CPelionMode m_record;
    std::size_t m_settingsArrived = 0;
    bool m_learnDone = false;
    std::string m_learnResult;
    int m_frameCount = 0;
};

}  // namespace cli
