/*
 * Turns the byte stream a program sends into events by switching between two modes: looking for a
 * command, and reading the frame that follows a write command. Both modes work on one buffer and
 * take off only what they have dealt with, so the input may arrive in pieces of any size. One feed
 * can complete several events, so Next has to be called until it returns false.
 */
#include "DeviceInput.h"

#include "DeviceMemory.h"
#include "Frame.h"
#include "Protocol.h"

using protocol::kCommandSize;

bool CDeviceInput::Next(SDeviceInputEvent& event) {
    return m_inFrame ? NextFrame(event) : NextCommand(event);
}

bool CDeviceInput::NextCommand(SDeviceInputEvent& event) {
    std::size_t first = std::string::npos;
    std::string_view command;
    for (std::string_view candidate : {protocol::kDownload, protocol::kWrite, protocol::kLearn}) {
        const std::size_t at = m_pending.find(candidate);
        // A command that is not found gives npos, the largest value, and so never counts as
        // earlier.
        if (at < first) {
            first = at;
            command = candidate;
        }
    }
    if (first == std::string::npos) {
        // One byte less than a command is kept, as it may be the start of one: "abc#GPR" loses
        // only its "a", and "S2#" can still complete it.
        if (m_pending.size() >= kCommandSize)
            m_pending.erase(0, m_pending.size() - kCommandSize + 1);
        return false;
    }
    m_pending.erase(0, first + kCommandSize);
    event = {};
    if (command == protocol::kDownload) {
        event.kind = SDeviceInputEvent::EDownload;
    } else if (command == protocol::kLearn) {
        event.kind = SDeviceInputEvent::ELearn;
    } else {
        event.kind = SDeviceInputEvent::EWrite;
        m_inFrame = true;
    }
    return true;
}

// A frame is 0x00, N, then N / 3 entries (address high, address low, value)
// and the 3-byte trailer. Each part is checked as soon as its bytes are in.
bool CDeviceInput::NextFrame(SDeviceInputEvent& event) {
    using namespace FrameLayout;
    if (m_pending.empty()) return false;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(m_pending[at]); };
    if (m_pending[0] != kLead) {
        // Takes nothing off, so the wrong byte is looked at again as the possible start of a
        // command.
        event = Refuse(0, "lead byte " + HexText(m_pending.substr(0, 1)) + " is not 00");
        return true;
    }
    if (m_pending.size() < kHeaderSize) return false;
    const std::size_t n = byte(1);
    if (n % kEntrySize != 0) {
        event = Refuse(1, "count " + std::to_string(n) + " is not a multiple of 3");
        return true;
    }
    // Starts over at the first entry on each call. An address is refused before its value byte is
    // in; a bad second entry is found at offset 5, and the 5 bytes before it are listed.
    for (std::size_t at = kHeaderSize; at < kHeaderSize + n && at + 1 < m_pending.size();
         at += kEntrySize) {
        const std::size_t address = byte(at) << 8 | byte(at + 1);
        if (address >= CDeviceMemory::kSize) {
            event = Refuse(
                at, "address " + HexText(m_pending.substr(at, 2)) + " is outside the memory");
            return true;
        }
    }
    const std::size_t size = kHeaderSize + n + kTrailer.size();
    if (m_pending.size() < size) return false;
    if (std::string_view(m_pending).substr(kHeaderSize + n, kTrailer.size()) != kTrailer) {
        event = Refuse(kHeaderSize + n,
                       "trailer " + HexText(m_pending.substr(kHeaderSize + n, kTrailer.size())) +
                           " is not " + std::string(kTrailer));
        return true;
    }
    event = {};
    event.kind = SDeviceInputEvent::EFrame;
    event.frame = m_pending.substr(0, size);
    m_pending.erase(0, size);
    m_inFrame = false;
    return true;
}

SDeviceInputEvent CDeviceInput::Refuse(std::size_t listed, std::string why) {
    SDeviceInputEvent event;
    event.kind = SDeviceInputEvent::ERefused;
    event.frame = m_pending.substr(0, listed);
    event.why = std::move(why);
    // What follows the listed bytes stays and is searched for commands.
    m_pending.erase(0, listed);
    m_inFrame = false;
    return event;
}

SDeviceInputEvent CDeviceInput::Expire(std::string why) {
    return Refuse(m_pending.size(), std::move(why));
}
