#include "FrameChanges.h"

#include "Frame.h"
#include "MemoryMap.h"

std::optional<std::size_t> DumpOffsetOf(int address) {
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

bool FrameChangesDump(std::string_view frame, std::string_view dump) {
    const auto entries = ParseFrame(frame);
    if (!entries) return true;
    for (const WriteEntry& entry : *entries) {
        const auto offset = DumpOffsetOf(entry.address);
        if (!offset || *offset >= dump.size()) return true;
        if (static_cast<std::uint8_t>(dump[*offset]) != entry.value) return true;
    }
    return false;
}

std::vector<std::size_t> ChangedFrames(const std::vector<std::string>& frames,
                                       std::string_view dump) {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (FrameChangesDump(frames[i], dump)) changed.push_back(i);
    }
    return changed;
}

std::string ApplyFramesToDump(std::string dump, const std::vector<std::string>& frames) {
    for (const std::string& frame : frames) {
        const auto entries = ParseFrame(frame);
        if (!entries) continue;
        for (const WriteEntry& entry : *entries) {
            const auto offset = DumpOffsetOf(entry.address);
            if (offset && *offset < dump.size()) dump[*offset] = static_cast<char>(entry.value);
        }
    }
    return dump;
}
