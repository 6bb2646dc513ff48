#pragma once
// The port as both faces open it: by the name the user gave (COMn, a path, a
// /dev/serial/by-id name, the built-in simulator, or a port on a serial
// device server, tcp:// or rfc2217://), with the line settings,
// and with a reason for a person when it fails. Also the time-outs of a
// device's replies and the loop that carries out the upload's steps.
//
// Thread contract: one owner thread calls CPortDriver; the simulator it
// starts serves on a thread of its own. RunUploadSteps runs on whatever
// thread the owner chooses, and calls its hooks there.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceSession.h"
#include "LineOptions.h"
#include "PelionSimulator.h"
#include "PortNames.h"

class CMessageTarget;
class CNetworkLine;
class CSerialWnd;

struct SLineSettings {
    int baudRate = line_options::kDefaultBaudRate;
    int dataBits = line_options::kDefaultDataBits;
    int parity = CSerial::EParNone;
    int stopBits = CSerial::EStop1;
};

// How an open went. Opened, or why not: the system error and one sentence
// for a person, the same in the window and on the command line.
struct SPortOpen {
    enum EKind {
        EOpened,
        EInUse,
        ENoPermission,
        ENoDevice,
        ENotSerial,
        ESettingsRefused,
        ESimulatorFailed,  // the built-in simulator would not start
        EOtherError,
    };
    EKind kind = EOpened;
    long error = 0;
    std::string reason;
    // Opened, but the user should know: the line runs other settings than
    // it was given.
    std::vector<std::string> warnings;
    // A port on a device server: the round trip to it, which every reply
    // takes as well; zero for a local port.
    std::chrono::milliseconds networkDelay{0};

    bool Opened() const { return kind == EOpened; }
};

class CPortDriver {
public:
    CPortDriver();
    ~CPortDriver();
    CPortDriver(const CPortDriver&) = delete;
    CPortDriver& operator=(const CPortDriver&) = delete;

    // For the next start of the built-in simulator; the baud rate is the line's.
    void SetSimulatorOptions(SimulatorOptions options) { m_simulatorOptions = std::move(options); }

    // Closes port if open, then opens name on it with the settings, its events
    // posted to target. The simulator is started, or restarted at a new rate
    // with its memory carried over. On failure the port is closed.
    SPortOpen Open(CSerialWnd& port, const std::string& name, const SLineSettings& line,
                   CMessageTarget* target);

    // When a device that should answer does not: the sentence naming the
    // programs that hold the port last opened as well and may take its
    // replies; empty when none does. Looks through /proc, so only then.
    // On a device server's port, the sentence that the network has stalled
    // instead, when bytes sent wait for the server to take them.
    std::string RivalsWarning() const;
    // Why a device server's port was lost, when the network lost it; empty
    // for a local port and while the connection holds.
    std::string LostReason() const;

    // The running simulator, if one was started.
    CPelionSimulator* Simulator() const { return m_simulator.get(); }
    // Stops it (saving its memory file); 0 or the save's error code.
    long StopSimulator();

private:
    SPortOpen StartSimulator(int baudRate, std::string& path);
    SPortOpen OpenNetwork(CSerialWnd& port, const std::string& name, const SLineSettings& line,
                          CMessageTarget* target);

    SimulatorOptions m_simulatorOptions;
    std::unique_ptr<CPelionSimulator> m_simulator;
    int m_simulatorBaudRate = 0;
    std::unique_ptr<CNetworkLine> m_network;
    // The port of the last successful open, and how the user knows it.
    std::string m_node;
    std::string m_label;
};

// How long a device may take. A reply must begin within `answer` and may
// not pause for more than the gap allowance; learning waits `learning` for
// its answer.
struct SReplyTimes {
    std::chrono::milliseconds answer{10000};
    std::chrono::milliseconds gap{2000};
    std::chrono::milliseconds learning{60000};
};

// The device sends its replies in chunks of this many bytes, each a burst.
inline constexpr std::size_t kDeviceChunkBytes = 32;

// The longest pause allowed inside a reply at this rate: the gap, but never
// less than a few chunks' line time, so that slow rates still work.
std::chrono::milliseconds GapAllowance(std::chrono::milliseconds gap, int baudRate);

// The longest a whole reply may take from its marker on at this rate,
// however busy the line is meanwhile.
std::chrono::milliseconds WholeReplyAllowance(std::chrono::milliseconds gap, int baudRate);

// "10 s", "0.2 s".
std::string SecondsText(std::chrono::milliseconds time);

// Watches the session's waits against a clock and ends the ones that run
// out: a reply that never began, a reply that fell silent (it ends short),
// a learning answer that never came. The owner calls Update after each
// session call and each port event, arms its timer for Deadline, and calls
// Expire when it passes.
class CReplyTimer {
public:
    using Clock = std::chrono::steady_clock;

    CReplyTimer(SReplyTimes times = {}, int baudRate = line_options::kDefaultBaudRate);

    void SetTimes(SReplyTimes times, int baudRate);
    // The network's round trip, which a reply's start and every pause in it
    // may take on top of the device's own.
    void SetNetworkDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    const SReplyTimes& Times() const { return m_times; }
    std::chrono::milliseconds Gap() const { return m_gap + m_delay; }
    std::chrono::milliseconds WholeReply() const { return m_whole + m_delay; }

    // Notes what the session now awaits and when bytes last came.
    void Update(const CDeviceSession& session, Clock::time_point now);
    // The time the first wait under way runs out; max() when nothing is awaited.
    Clock::time_point Deadline() const;
    // Ends, through the session, every wait that has run out by now. Returns
    // whether one did.
    bool Expire(CDeviceSession& session, Clock::time_point now);

private:
    SReplyTimes m_times;
    std::chrono::milliseconds m_gap;
    std::chrono::milliseconds m_delay{0};
    std::chrono::milliseconds m_whole;
    bool m_awaitingReply = false;
    bool m_receiving = false;
    bool m_learning = false;
    Clock::time_point m_replyStart{};
    Clock::time_point m_learnStart{};
    Clock::time_point m_lastByte{};
    Clock::time_point m_receiveStart{};
    std::uint64_t m_bytes = 0;
};

// The upload's step loop: asks the session for each step, writes or pauses,
// until the session says done or a hook gives up.
struct SUploadStepHooks {
    // Runs the call on the session's owner thread and returns once it ran;
    // false when it cannot run any more (the window is closing). Empty: the
    // loop runs on the owner thread and calls the session itself.
    std::function<bool(const std::function<void()>& call)> onOwner;
    // Runs on the owner thread in the same call as the session's last step.
    std::function<void()> lastStep;
    // Sends the bytes; a system error code or 0.
    std::function<long(std::string_view bytes)> write;
    // Waits the pause out; false when the upload is to be abandoned.
    std::function<bool(std::chrono::milliseconds pause)> pause;
    // Waits without giving up: the command's pause before its frame goes
    // out once the upload is abandoned. Empty: a sleep of this thread.
    std::function<void(std::chrono::milliseconds pause)> settle;
};

enum class EStepsEnd { EDone, EInterrupted };

// How long an upload of these frames lasts at this rate: each frame's command
// and the frame on the line, ten bit times a byte, and the pauses after them;
// rounded up to a tenth of a second.
std::chrono::milliseconds UploadTime(const std::vector<std::string>& frames, int baudRate);

// "3 of the 69 frames, in about 3.5 s": what an upload of these frames of
// the record's frameCount sends at this rate.
std::string FramesSummary(const std::vector<std::string>& sending, std::size_t frameCount,
                          int baudRate);

// Abandoned (a pause or the owner gave up) between a frame's command and the
// frame, it still sends the frame after the command's pause, then ends.
EStepsEnd RunUploadSteps(CDeviceSession& session, const SUploadStepHooks& hooks);
