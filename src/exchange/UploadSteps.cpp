#include "UploadSteps.h"

#include <string>
#include <thread>

#include "Pauses.h"

EStepsEnd RunUploadSteps(CDeviceSession& session, const SUploadHooks& hooks,
                         const std::function<long(std::string_view bytes)>& write) {
    const auto settle = [&hooks](std::chrono::milliseconds pause) {
        if (hooks.settle) {
            hooks.settle(pause);
        } else {
            std::this_thread::sleep_for(pause);
        }
    };
    long result = 0;
    // The frame a command on the line announced, not yet sent.
    std::string owed;
    // Abandoned while a frame was owed: it goes out, then the loop ends.
    bool stopping = false;
    for (;;) {
        SUploadStep step;
        const auto ask = [&] {
            step = session.NextUploadStep(result);
            if (step.kind == SUploadStep::EDone && hooks.lastStep) hooks.lastStep();
        };
        if (!hooks.onOwner) {
            ask();
        } else if (!hooks.onOwner(ask)) {
            // The session cannot be asked any more; the device still gets
            // the frame its command announced.
            if (!owed.empty()) {
                if (!stopping) settle(kCommandPause);
                write(owed);
            }
            return EStepsEnd::EInterrupted;
        }
        switch (step.kind) {
            case SUploadStep::EDone:
                return stopping ? EStepsEnd::EInterrupted : EStepsEnd::EDone;
            case SUploadStep::EWrite:
                result = write(step.bytes);
                owed = result == 0 ? step.follow : std::string();
                break;
            case SUploadStep::EPause:
                result = 0;
                // The frame is out (and counted); its pause is not waited.
                if (stopping) return EStepsEnd::EInterrupted;
                if (!hooks.pause(step.pause)) {
                    if (owed.empty()) return EStepsEnd::EInterrupted;
                    stopping = true;
                    settle(step.pause);
                }
                break;
        }
    }
}
