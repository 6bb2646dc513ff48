/*
 * Builds upload frames from write entries, takes them apart again and prints bytes as hex.
 * BuildFrame and ParseFrame share the FrameLayout constants, so what one writes the other reads
 * back unchanged. ParseFrame checks the whole shape before it reads an entry.
 */
#include "Frame.h"

#include <cassert>

std::string BuildFrame(std::span<const WriteEntry> entries) {
    // More than 85 entries would not fit: 85 * 3 = 255 is the largest N one byte holds.
    assert(entries.size() <= FrameLayout::kMaxEntries);
    std::string frame;
    frame.reserve(FrameLayout::kHeaderSize + entries.size() * FrameLayout::kEntrySize +
                  FrameLayout::kTrailer.size());
    frame.push_back(FrameLayout::kLead);
    frame.push_back(static_cast<char>(entries.size() * FrameLayout::kEntrySize));
    for (const WriteEntry& entry : entries) {
        // Address 0x000C with value '1' goes out as 00 0C 31.
        frame.push_back(static_cast<char>(entry.address >> 8));
        frame.push_back(static_cast<char>(entry.address & 0xFF));
        frame.push_back(static_cast<char>(entry.value));
    }
    frame.append(FrameLayout::kTrailer);
    return frame;
}

std::optional<std::vector<WriteEntry>> ParseFrame(std::string_view frame) {
    using namespace FrameLayout;
    if (frame.size() < kHeaderSize + kTrailer.size() || frame[0] != kLead) return std::nullopt;
    const std::size_t n = static_cast<unsigned char>(frame[1]);
    // The exact length keeps the reads below inside the frame and refuses extra bytes after the
    // trailer.
    if (n % kEntrySize != 0 || frame.size() != kHeaderSize + n + kTrailer.size()) {
        return std::nullopt;
    }
    if (frame.substr(kHeaderSize + n) != kTrailer) return std::nullopt;

    std::vector<WriteEntry> entries;
    entries.reserve(n / kEntrySize);
    for (std::size_t at = kHeaderSize; at < kHeaderSize + n; at += kEntrySize) {
        const auto high = static_cast<unsigned char>(frame[at]);
        const auto low = static_cast<unsigned char>(frame[at + 1]);
        entries.push_back({static_cast<std::uint16_t>(high << 8 | low),
                           static_cast<std::uint8_t>(frame[at + 2])});
    }
    return entries;
}

std::string HexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // A signed char would give a negative index for bytes from 0x80 on.
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty()) text.push_back(' ');
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}
