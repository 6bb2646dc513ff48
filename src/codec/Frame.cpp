#include "Frame.h"

#include <cassert>

std::string BuildFrame(std::span<const WriteEntry> entries) {
    assert(entries.size() <= FrameLayout::kMaxEntries);
    std::string frame;
    frame.reserve(FrameLayout::kHeaderSize + entries.size() * FrameLayout::kEntrySize +
                  FrameLayout::kTrailer.size());
    frame.push_back(FrameLayout::kLead);
    frame.push_back(static_cast<char>(entries.size() * FrameLayout::kEntrySize));
    for (const WriteEntry& entry : entries) {
        frame.push_back(static_cast<char>(entry.address >> 8));
        frame.push_back(static_cast<char>(entry.address & 0xFF));
        frame.push_back(static_cast<char>(entry.value));
    }
    frame.append(FrameLayout::kTrailer);
    return frame;
}
