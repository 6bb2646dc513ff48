#pragma once
// The loop that carries out the upload's steps, and the hooks by which the
// owner of an upload takes part in it (CDeviceLink::Upload).
//
// Thread contract: RunUploadSteps runs on whatever thread the owner chooses,
// and calls its hooks there; onOwner runs its call on the owner thread.

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "DeviceSession.h"
#include "UploadPlan.h"

struct SUploadHooks {
    // Runs the call on the session's owner thread and returns once it ran;
    // false when it cannot run any more (the window is closing). Empty: the
    // upload runs on the owner thread and calls the session itself.
    std::function<bool(const std::function<void()>& call)> onOwner;
    // On the upload's thread once the controls are held, before the plan
    // is asked for; false gives the upload up. Empty: nothing to prepare.
    std::function<bool()> prepare;
    // On the owner thread: the plan to send; none gives the upload up, and
    // nothing is sent.
    std::function<std::optional<upload_plan::SPlan>()> plan;
    // Runs on the owner thread in the same call as the session's last step.
    std::function<void()> lastStep;
    // Waits the pause out; false when the upload is to be abandoned.
    std::function<bool(std::chrono::milliseconds pause)> pause;
    // Waits without giving up: the command's pause before its frame goes
    // out once the upload is abandoned. Empty: a sleep of this thread.
    std::function<void(std::chrono::milliseconds pause)> settle;
};

enum class EStepsEnd { EDone, EInterrupted };

// The upload's step loop: asks the session for each step, writes (a system
// error code or 0) or pauses, until the session says done or a hook gives
// up. Abandoned (a pause or the owner gave up) between a frame's command and
// the frame, it still sends the frame after the command's pause, then ends.
EStepsEnd RunUploadSteps(CDeviceSession& session, const SUploadHooks& hooks,
                         const std::function<long(std::string_view bytes)>& write);
