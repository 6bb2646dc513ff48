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

// Where the dump carries the byte at this memory address; none for the
// addresses the dump leaves out.
std::optional<std::size_t> DumpOffsetOf(int address);

// True when the frame writes a byte the dump does not already hold, or is
// not a well-formed frame (then only the device can say what it does).
bool FrameChangesDump(std::string_view frame, std::string_view dump);

// The indices of the frames that change the dump, in order.
std::vector<std::size_t> ChangedFrames(const std::vector<std::string>& frames,
                                       std::string_view dump);

// The dump as it reads once the frames are written (what an upload leaves);
// entries for addresses the dump does not carry change nothing.
std::string ApplyFramesToDump(std::string dump, const std::vector<std::string>& frames);
