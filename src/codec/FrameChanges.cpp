/*
 * Compares parsed upload frames with a settings dump, or writes them into it. Offsets come from
 * DumpOffsetOf, so the dump must start at its first settings byte, without the download marker.
 */
#include "FrameChanges.h"

#include "Frame.h"

bool FrameChangesDump(std::string_view frame, std::string_view dump) {
    const auto entries = ParseFrame(frame);
    if (!entries) return true;
    for (const WriteEntry& entry : *entries) {
        const auto offset = DumpOffsetOf(entry.address);
        // A byte the dump does not hold cannot be proved unchanged, so the frame counts as
        // changing.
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
        // Unlike in FrameChangesDump, a malformed frame is simply passed over.
        if (!entries) continue;
        for (const WriteEntry& entry : *entries) {
            const auto offset = DumpOffsetOf(entry.address);
            if (offset && *offset < dump.size()) dump[*offset] = static_cast<char>(entry.value);
        }
    }
    return dump;
}
