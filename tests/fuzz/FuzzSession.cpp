// The device session fed any byte stream, in reads of the fuzzer's sizes,
// with the owner's commands between them. Besides not crashing, what must
// always hold: a transfer that runs holds the controls, learning is what the
// listener was last told, and no buffer outgrows its bound.

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DeviceSession.h"
#include "FakeDevicePort.h"

namespace {

using Port = CFakeDevicePort;

// Remembers what the session last reported, so that the invariants can compare it with the
// session's own state after each command.
class Listener : public IDeviceSessionListener {
public:
    void OnBusy(bool b) override { busy = b; }
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnNotice(const SNotice&) override {}
    void OnLearning(bool l, bool) override { learning = l; }
    void OnRecord(const CPelionMode&, std::size_t arrived) override {
        if (arrived > 1816) std::abort();
        // Answering from inside the callback makes the session cope with being called back while
        // it is still delivering a record. With showAtOnce off, the answer comes later, through
        // command 4, or not at all.
        if (showAtOnce) session->RecordShown();
    }
    void OnPortLost() override {
        // A lost port ends learning without a separate OnLearning call, so the flag is cleared
        // here to stay equal to the session's. The lost flag is what allows command 8 to open a
        // new port.
        lost = true;
        learning = false;
        port->open = false;
    }

    // Both pointers are filled in after construction, because the session itself needs the
    // listener to be constructed.
    CDeviceSession* session = nullptr;
    Port* port = nullptr;
    bool busy = false;
    bool learning = false;
    bool lost = false;
    bool showAtOnce = true;
};

void CheckInvariants(const CDeviceSession& session, const Listener& listener) {
    using EState = CDeviceSession::EState;
    const EState state = session.State();
    // An enum can hold a value that none of its names has, so each valid state is listed to catch
    // a corrupted one.
    if (state != EState::EIdle && state != EState::EWaiting && state != EState::EReceiving &&
        state != EState::ECompleting && state != EState::EShowing && state != EState::EUploading) {
        std::abort();
    }
    // This holds one way only: an idle session may still be reported busy, but one that is not
    // idle must be.
    if (state != EState::EIdle && !listener.busy) std::abort();
    if (session.Learning() != listener.learning) std::abort();
    if (session.ReceiveBuffer().size() > 6) std::abort();
    // The dump may reach 7 + 1816 + 3 + 256 = 2082 bytes, however much the stream sends.
    if (session.Dump().size() > 7 + 1816 + 3 + 256) std::abort();
    if (session.HeldBytes() > CDeviceSession::kMaxHeld) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The port and the listener are declared before the session that uses them, so they are
    // destroyed after it.
    Port port;
    Listener listener;
    CDeviceSession session(port, listener);
    listener.session = &session;
    listener.port = &port;
    long lastResult = 0;
    while (input.remaining_bytes() > 0) {
        // Each round takes input for its choice, so the loop ends. The values 10 and 11 both fall
        // to the default, which makes plain received bytes twice as likely as any single command.
        switch (input.ConsumeIntegralInRange<int>(0, 11)) {
            case 0:
                session.Download();
                break;
            case 1:
                session.Learn();
                break;
            case 2: {
                session.UploadStarting();
                // No frames at all and frames of no bytes are both possible here.
                std::vector<std::string> frames(input.ConsumeIntegralInRange<std::size_t>(0, 3));
                for (std::string& frame : frames)
                    frame = input.ConsumeBytesAsString(
                        input.ConsumeIntegralInRange<std::size_t>(0, 20));
                session.UploadFrames(frames);
                break;
            }
            case 3: {
                const SUploadStep step = session.NextUploadStep(lastResult);
                // The outcome of a write goes into the following step, as the caller of a real
                // port would report it. A step that writes nothing reports 0, so an old error
                // isn't told twice.
                lastResult = step.kind == SUploadStep::EWrite ? port.writeError : 0;
                break;
            }
            case 4:
                session.RecordShown();
                break;
            case 5:
                listener.showAtOnce = input.ConsumeBool();
                break;
            case 6:
                port.writeError = input.ConsumeBool() ? EIO : 0;
                break;
            case 7:
                // Bytes are appended, so what an earlier read left over is still there for this
                // one. About one event in eight also carries a read error.
                port.incoming +=
                    input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 600));
                port.readError = input.ConsumeIntegralInRange<int>(0, 7) == 0 ? EIO : 0;
                session.OnPortEvent(input.ConsumeBool() ? 0x0001 : 0x0080);
                break;
            case 8:
                if (listener.lost) {
                    // The port is reset by assignment and stays the same object, so the references
                    // and pointers to it remain valid. Its pending bytes and errors are gone.
                    port = Port{};
                    listener.lost = false;
                    session.PortOpened();
                }
                break;
            case 9:
                session.ReplySilent();
                break;
            default:
                session.Receive(
                    input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 300)));
                break;
        }
        // Checking after every command makes a failure point at the command that broke the rule.
        CheckInvariants(session, listener);
    }
    return 0;
}
