#pragma once
// The byte markers of the device protocol, as they pass the line (no
// terminating zero), and the pauses of the exchanges.

#include <chrono>
#include <string>
#include <string_view>

namespace marker {
inline constexpr char kDownload[] = "#GPRS2#";
inline constexpr char kWrite[] = "#GPRS1#";
inline constexpr char kLearn[] = "#LEARN#";
inline constexpr std::string_view kEnd = "END";
inline constexpr std::string_view kError = "ERROR";
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kLearnFailed = "ER";
}  // namespace marker

// The creator's pause after starting a worker, and the upload's pauses after
// the command and after each frame.
inline constexpr std::chrono::milliseconds kStartPause{100};
inline constexpr std::chrono::milliseconds kCommandPause{50};
inline constexpr std::chrono::milliseconds kFramePause{1000};

