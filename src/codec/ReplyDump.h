#pragma once
// Where the dump of a reply to the download command ends: the one rule for
// the session, which reads the reply as it comes, and for the offline reading
// of a saved reply. A value type: one thread per object.

#include <cstddef>
#include <string>
#include <string_view>

#include "MemoryMap.h"
#include "PelionMode.h"
#include "Protocol.h"

// The dump of one reply, from the bytes behind its marker as they come.
//
// The reply is whole at the first "END" that follows its DumpLayout::kSize
// settings bytes; an "END" among the settings bytes is data. A reply that
// stops before that is short: once nothing more comes (the line fell silent,
// the file ended) it ends at its last "END". One that stops without any "END"
// is broken: no dump at all, since nothing says its bytes are the device's
// memory. Where the dump ends never depends on how the bytes were split.
//
// A line that echoes sends the command back before the device's own marker:
// a marker within kEchoRoom bytes behind the first one means the first was
// the echo, and the reply begins again behind the second (once). No settings
// image that passes the field checks holds the marker's "#" so early.
//
// A reply that goes on past kMaxTaken bytes without the "END" that makes it
// whole ends there, as if the line had fallen silent: nothing the device
// sends is that long, so the rest is no reply of its.
class CReplyDump {
public:
    // Bytes behind the first marker in which a second one marks an echo.
    static constexpr std::size_t kEchoRoom = 64;
    // The largest reply the device sends behind its marker, and room for a
    // line's noise (a modem's messages) between its settings and "END".
    static constexpr std::size_t kNoiseRoom = 1024;
    static constexpr std::size_t kMaxTaken = DumpLayout::kSize + protocol::kEnd.size() + kNoiseRoom;

    // Returns how many of the bytes it used: it stops behind the "END" that
    // makes the reply whole, and takes nothing once the reply has ended.
    std::size_t Take(std::string_view bytes);
    // Nothing more comes: a reply that is not whole ends short.
    void Stop();

    bool Whole() const { return m_whole; }
    bool Ended() const { return m_whole || m_stopped; }
    // Ended at kMaxTaken, without the "END" that makes it whole.
    bool Overlong() const { return m_overlong; }
    // A marker echoed in front of the reply was skipped.
    bool EchoSkipped() const { return m_echoSkipped; }
    // Stopped without an "END": its bytes must not be read as settings.
    bool Broken() const { return m_stopped && !m_whole && m_lastEnd == std::string::npos; }
    // Bytes taken behind the marker (behind the second one after an echo).
    std::size_t Taken() const { return m_taken; }
    // The settings bytes: all of a whole reply's; of a short one those in
    // front of its last "END". Until the reply ends, and of a broken one,
    // the ones taken so far.
    std::string_view Settings() const;
    // The reply as far as it decides anything, from its marker: whole, the
    // marker, the settings and "END"; otherwise the marker and the bytes
    // taken as far as an "END" that could end a short reply may reach.
    // Decoding these bytes as a file gives this reply's record.
    std::string Reply() const;
    // The settings, decoded; bytes a short reply lacks read as zero bytes.
    // behind: what came after a whole reply, kept in the record's bytes.
    CPelionMode Record(std::string_view behind = {}) const;

private:
    // The first bytes taken: the settings and two more, where an "END"
    // begun among the settings ends.
    static constexpr std::size_t kHeadSize = DumpLayout::kSize + protocol::kEnd.size() - 1;

    std::string m_head;
    // The last two bytes taken, for an "END" that spans two pieces.
    std::string m_tail;
    std::size_t m_taken = 0;
    // Where the last "END" among the settings began, or npos.
    std::size_t m_lastEnd = std::string::npos;
    bool m_whole = false;
    bool m_stopped = false;
    bool m_overlong = false;
    bool m_echoSkipped = false;
};

// The reply in a file of bytes as they came off the line: whatever lies in
// front of the first marker is not the reply, and the file's end stops it.
// False when the bytes hold no marker. The dump may come out broken.
bool ReadReply(std::string_view bytes, CReplyDump& dump);
