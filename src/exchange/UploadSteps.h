#pragma once
// The loop that carries out the upload's steps.
//
// Thread contract: RunUploadSteps runs on whatever thread the owner chooses,
// and calls its hooks there.

#include <chrono>
#include <functional>
#include <string_view>

#include "DeviceSession.h"

// The upload's step loop: asks the session for each step, writes or pauses,
// until the session says done or a hook gives up.
struct SUploadStepHooks {
    // Runs the call on the session's owner thread and returns once it ran;
    // false when it cannot run any more (the window is closing). Empty: the
    // loop runs on the owner thread and calls the session itself.
    std::function<bool(const std::function<void()>& call)> onOwner;
    // Runs on the owner thread in the same call as the session's last step.
    std::function<void()> lastStep;
    // Sends the bytes; a system error code or 0.
    std::function<long(std::string_view bytes)> write;
    // Waits the pause out; false when the upload is to be abandoned.
    std::function<bool(std::chrono::milliseconds pause)> pause;
    // Waits without giving up: the command's pause before its frame goes
    // out once the upload is abandoned. Empty: a sleep of this thread.
    std::function<void(std::chrono::milliseconds pause)> settle;
};

enum class EStepsEnd { EDone, EInterrupted };

// Abandoned (a pause or the owner gave up) between a frame's command and the
// frame, it still sends the frame after the command's pause, then ends.
EStepsEnd RunUploadSteps(CDeviceSession& session, const SUploadStepHooks& hooks);
