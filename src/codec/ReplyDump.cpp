#include "ReplyDump.h"

#include <algorithm>

std::size_t CReplyDump::Take(std::string_view bytes) {
    using protocol::kEnd;
    if (Ended()) return 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (m_head.size() < kHeadSize) m_head.push_back(byte);
        ++m_taken;
        if (!m_echoSkipped && m_taken <= kEchoRoom + protocol::kDownload.size() &&
            m_head.ends_with(protocol::kDownload)) {
            // What came so far was the line's echo of the command (and any
            // noise behind it): the device's reply begins here.
            m_echoSkipped = true;
            m_head.clear();
            m_tail.clear();
            m_taken = 0;
            m_lastEnd = std::string::npos;
            continue;
        }
        const bool end = m_tail == kEnd.substr(0, kEnd.size() - 1) && byte == kEnd.back();
        m_tail.push_back(byte);
        if (m_tail.size() >= kEnd.size()) m_tail.erase(0, 1);
        if (!end) {
            if (m_taken >= kMaxTaken) {
                m_overlong = true;
                m_stopped = true;
                return i + 1;
            }
            continue;
        }
        const std::size_t begin = m_taken - kEnd.size();
        if (begin >= DumpLayout::kSize) {
            m_whole = true;
            return i + 1;
        }
        m_lastEnd = begin;
    }
    return bytes.size();
}

void CReplyDump::Stop() { m_stopped = true; }

// The view points into m_head, so it must be used before the next Take and while the object lives.
std::string_view CReplyDump::Settings() const {
    std::size_t count = std::min(m_head.size(), DumpLayout::kSize);
    if (m_stopped && !m_whole && m_lastEnd != std::string::npos) count = m_lastEnd;
    return std::string_view(m_head).substr(0, count);
}

std::string CReplyDump::Reply() const {
    std::string reply(protocol::kDownload);
    // Read again, the echo skipped once more leaves a marker among the
    // settings where it was.
    if (m_echoSkipped) reply += protocol::kDownload;
    if (m_whole) {
        reply += Settings();
        reply += protocol::kEnd;
    } else {
        reply += m_head;
    }
    return reply;
}

CPelionMode CReplyDump::Record(std::string_view behind) const {
    std::string reply(protocol::kDownload);
    reply += Settings();
    // The trailer of a short reply is no data; a whole one's is ignored, and
    // so is what followed it.
    if (m_whole) {
        reply += protocol::kEnd;
        reply += behind;
    }
    CPelionMode record;
    record.DecodeDump(std::move(reply));
    return record;
}

bool ReadReply(std::string_view bytes, CReplyDump& dump) {
    const std::size_t marker = bytes.find(protocol::kDownload);
    if (marker == std::string_view::npos) return false;
    dump.Take(bytes.substr(marker + protocol::kDownload.size()));
    dump.Stop();
    return true;
}
