#pragma once
// Which upload frames would change a device whose settings dump is known.
// The dump carries every address the frames write, so a frame whose every
// entry already holds its value in the dump changes nothing and can be left
// out. Pure functions: safe from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MemoryMap.h"

// Where the dump carries the byte at this memory address; none for the
// addresses the dump leaves out.
constexpr std::optional<std::size_t> DumpOffsetOf(int address) {
    using namespace DumpLayout;
    if (address >= kLowFirstAddress && address < kLowFirstAddress + static_cast<int>(kLowCount)) {
        return OffsetOf(address);
    }
    if (address >= kTimesFirstAddress &&
        address < kTimesFirstAddress + static_cast<int>(kTimesCount)) {
        return kTimes + static_cast<std::size_t>(address - kTimesFirstAddress);
    }
    // Page 0's guest slots lie in the low range; the other blocks follow
    // each other in the dump without their pages' unused ends.
    std::size_t offset = kGuestPages;
    for (std::size_t b = 1; b < MemoryMap::kGuestBlocks.size(); ++b) {
        const MemoryMap::GuestBlock& block = MemoryMap::kGuestBlocks[b];
        const int size = block.slots * MemoryMap::kGuestSlotSize;
        if (address >= block.start && address < block.start + size) {
            return offset + static_cast<std::size_t>(address - block.start);
        }
        offset += static_cast<std::size_t>(size);
    }
    return std::nullopt;
}

// True when the frame writes a byte the dump does not already hold, or is
// not a well-formed frame (then only the device can say what it does).
bool FrameChangesDump(std::string_view frame, std::string_view dump);

// The indices of the frames that change the dump, in order.
std::vector<std::size_t> ChangedFrames(const std::vector<std::string>& frames,
                                       std::string_view dump);

// The dump as it reads once the frames are written (what an upload leaves);
// entries for addresses the dump does not carry change nothing.
std::string ApplyFramesToDump(std::string dump, const std::vector<std::string>& frames);
