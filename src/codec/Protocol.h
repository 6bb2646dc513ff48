#pragma once
// The words of the device protocol as they pass the line (no terminating
// zero) and the layout of the reply to a download. Everything that speaks to
// the device or reads its replies takes them from here; ReplyDump.h says
// where a reply's dump ends. Constants only: safe from any thread.

#include <cstddef>
#include <string_view>

#include "MemoryMap.h"

namespace protocol {

// Commands to the device. The device answers the download command with the
// same seven bytes, its settings dump and kEnd.
inline constexpr std::string_view kDownload = "#GPRS2#";
inline constexpr std::string_view kWrite = "#GPRS1#";
inline constexpr std::string_view kLearn = "#LEARN#";
inline constexpr std::size_t kCommandSize = 7;

// From the device: the end of a dump and of a learning answer (and the
// trailer of every upload frame), a refused frame, a taken frame or a learned
// remote, and a learning that failed.
inline constexpr std::string_view kEnd = "END";
inline constexpr std::string_view kError = "ERROR";
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kLearnFailed = "ER";

// The device's line runs eight data bits, no parity and one stop bit: a byte
// takes this many bit times (start, eight data, stop).
inline constexpr int kBitTimesPerByte = 10;

// A whole reply: the marker, the settings bytes, the trailer.
inline constexpr std::size_t kReplyLength = kDownload.size() + DumpLayout::kSize + kEnd.size();

static_assert(kDownload.size() == kCommandSize && kWrite.size() == kCommandSize &&
              kLearn.size() == kCommandSize);

}  // namespace protocol
