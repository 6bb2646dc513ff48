// The device session fed any byte stream, in reads of the fuzzer's sizes,
// with the owner's commands, a line that closes, writes that fail and a line
// that goes away between them. Besides not crashing, what must always hold:
// a transfer that runs holds the controls, learning is what the listener was
// last told, no buffer outgrows its bound, and nothing is written on a line
// that is closed or lost.

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceSession.h"

namespace {

using ELine = CDeviceSession::ELine;

// The owner as the link is one: it closes its line when told the device is
// gone, and writes fail when the fuzzer says so.
class Owner : public IDeviceSessionOwner {
public:
    void OnBusy(bool b) override { busy = b; }
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnNotice(const SNotice&) override {}
    void OnLearning(bool l, bool) override { learning = l; }
    void OnRecord(const CPelionMode&, std::size_t arrived) override {
        if (arrived > 1816) std::abort();
        if (showAtOnce) session->RecordShown();
    }
    void OnPortLost() override {
        lost = true;
        learning = false;
        open = false;
    }
    bool Send(std::string_view) override {
        if (!open) std::abort();
        return !sendFails;
    }
    ELine Line() const { return open ? ELine::EOpen : ELine::EClosed; }

    CDeviceSession* session = nullptr;
    bool busy = false;
    bool learning = false;
    bool lost = false;
    bool open = true;
    bool sendFails = false;
    bool showAtOnce = true;
};

void CheckInvariants(const CDeviceSession& session, const Owner& owner) {
    using EState = CDeviceSession::EState;
    const EState state = session.State();
    if (state != EState::EIdle && state != EState::EWaiting && state != EState::EReceiving &&
        state != EState::ECompleting && state != EState::EShowing && state != EState::EUploading) {
        std::abort();
    }
    if (state != EState::EIdle && !owner.busy) std::abort();
    if (session.Learning() != owner.learning) std::abort();
    if (session.Lost() != owner.lost) std::abort();
    if (session.ReceiveBuffer().size() > 6) std::abort();
    if (session.Dump().size() > 7 + 1816 + 3 + 256) std::abort();
    if (session.HeldBytes() > CDeviceSession::kMaxHeld) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Owner owner;
    CDeviceSession session(owner);
    owner.session = &session;
    long lastResult = 0;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 13)) {
            case 0:
                session.Download(owner.Line());
                break;
            case 1:
                session.Learn(owner.Line());
                break;
            case 2: {
                session.UploadStarting();
                std::vector<std::string> frames(input.ConsumeIntegralInRange<std::size_t>(0, 3));
                for (std::string& frame : frames)
                    frame = input.ConsumeBytesAsString(
                        input.ConsumeIntegralInRange<std::size_t>(0, 20));
                session.UploadFrames(frames, owner.Line());
                break;
            }
            case 3: {
                // The step runner writes on the line the owner holds.
                const SUploadStep step = session.NextUploadStep(lastResult);
                const bool fails = owner.sendFails || !owner.open;
                lastResult = step.kind == SUploadStep::EWrite && fails ? EIO : 0;
                break;
            }
            case 4:
                session.RecordShown();
                break;
            case 5:
                owner.showAtOnce = input.ConsumeBool();
                break;
            case 6:
                owner.sendFails = input.ConsumeBool();
                break;
            case 7:
                // A read: what came, and maybe the hang-up behind it.
                if (owner.lost || !owner.open) break;
                session.Receive(
                    input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 256)));
                if (input.ConsumeIntegralInRange<int>(0, 7) == 0) session.LineLost();
                break;
            case 8:
                // Opened again after a loss, or from idle, as the faces do.
                if (owner.lost || (!owner.open && !session.TransferRunning() &&
                                   !session.Learning())) {
                    owner.lost = false;
                    owner.open = true;
                    owner.sendFails = false;
                    session.PortOpened();
                }
                break;
            case 9:
                // The owner's clock ran out, whatever the session awaited.
                session.ReplySilent();
                session.ReplyOverdue(std::chrono::milliseconds(10000));
                session.LearningOverdue(std::chrono::milliseconds(60000));
                break;
            case 10:
                // The owner closed its line without a word to the session.
                owner.open = false;
                break;
            default:
                session.Receive(
                    input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 300)));
                break;
        }
        CheckInvariants(session, owner);
    }
    return 0;
}
