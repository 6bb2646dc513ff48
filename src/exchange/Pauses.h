#pragma once
// The pauses of the exchanges.

#include <chrono>

// The creator's pause after starting a worker, and the upload's pauses after
// the command and after each frame.
inline constexpr std::chrono::milliseconds kStartPause{100};
inline constexpr std::chrono::milliseconds kCommandPause{50};
inline constexpr std::chrono::milliseconds kFramePause{1000};
