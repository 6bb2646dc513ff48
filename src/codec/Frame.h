#pragma once
// An upload frame: 0x00, N, N / 3 write entries of (address high, address
// low, value), "END". No checksum, no escaping; zero bytes are ordinary
// content, so a frame is always a byte string with its own length.
// Value types and pure functions: safe from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Protocol.h"

struct WriteEntry {
    std::uint16_t address = 0;
    std::uint8_t value = 0;
    friend bool operator==(const WriteEntry&, const WriteEntry&) = default;
};

namespace FrameLayout {
inline constexpr char kLead = '\0';
inline constexpr std::string_view kTrailer = protocol::kEnd;
inline constexpr std::size_t kHeaderSize = 2;
inline constexpr std::size_t kEntrySize = 3;
// N is one byte.
inline constexpr std::size_t kMaxEntries = 255 / kEntrySize;
}  // namespace FrameLayout

// At most FrameLayout::kMaxEntries entries; the encoder never builds more.
std::string BuildFrame(std::span<const WriteEntry> entries);

// The write entries of one frame, or nullopt when the bytes are not a frame:
// lead byte not 0x00, N not a multiple of 3, length not 2 + N + 3, or no
// "END" trailer. Addresses are not checked here.
std::optional<std::vector<WriteEntry>> ParseFrame(std::string_view frame);

// Bytes as upper-case hex pairs separated by blanks ("00 06 00 0C"), as
// frames are written down in logs, traces and the command line's output.
std::string HexText(std::string_view bytes);
