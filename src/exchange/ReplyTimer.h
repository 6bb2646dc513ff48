#pragma once
// How long a device's replies may take, and the timer that ends the waits
// that run out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "DeviceSession.h"
#include "LineOptions.h"

// Milliseconds, rounded up, that these bytes take on the line at this rate;
// 0 when the rate is unknown.
long long LineTime(long long bytes, int baudRate);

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
