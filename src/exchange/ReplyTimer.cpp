#include "ReplyTimer.h"

#include <algorithm>
#include <cstdio>

#include "Protocol.h"

long long LineTime(long long bytes, int baudRate) {
    if (baudRate <= 0) return 0;
    return (bytes * protocol::kBitTimesPerByte * 1000 + baudRate - 1) / baudRate;
}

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
