/*
 * Runs the open, download, upload and learn of one port on the calling thread, and turns each way
 * they can end into an exit code, a sentence on err and a recorded failure. An exchange is started
 * on the link and awaited; meanwhile the link calls back with the record, the progress and backup
 * failures, and the waiting method reads afterwards what those callbacks stored. Open comes before
 * the exchanges, and Finish comes last because the trace and the list of backups are gathered
 * there. A frame count above zero silences the byte progress and lets a loss be worded in frames.
 */
#include "PortExchange.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <utility>

#include "MemoryMap.h"
#include "Profile.h"
#include "Protocol.h"
#include "SafeText.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::string FailureWords(const SFailure& failure) {
    switch (failure.kind) {
        case SFailure::ENone:
            return {};
        case SFailure::EPortError:
            return "port error: " + failure.detail;
        case SFailure::ENoAnswer:
            return "no answer";
        case SFailure::EBrokenReply:
            return "reply without its end";
        case SFailure::ERefused:
            return "refused " + failure.detail;
        case SFailure::ELost:
            // No space here: Lost gives a detail that starts with its own, as in " after 3 of 69",
            // so an empty detail leaves plain "lost".
            return "lost" + failure.detail;
        case SFailure::EStopped:
            return "stopped " + failure.detail;
    }
    return {};
}

std::string SentWords(const SUploadFrames& frames) {
    // Without a planned total the sent count stands in for it, so 3 sent frames read "sent 3 of 3
    // frames".
    const int total = frames.total.value_or(frames.sent);
    std::string words = "sent " + std::to_string(frames.sent) + " of " + std::to_string(total) +
                        (total == 1 ? " frame" : " frames");
    if (frames.device && *frames.device != total)
        words += " (of the device's " + std::to_string(*frames.device) + ")";
    return words;
}

const char* LearnWords(ELearnOutcome outcome) {
    switch (outcome) {
        case ELearnOutcome::ELearned:
            return "learned";
        case ELearnOutcome::EFailed:
            return "failed";
        case ELearnOutcome::ENone:
            break;
    }
    return "no result";
}

// Both environment and err are kept by reference and must outlive the object. The quiet flag is
// read from m_settings, since the parameter has been moved from by then.
CPortExchange::CPortExchange(SLinkSettings settings, const Environment& environment,
                             std::ostream& err)
    : m_settings(std::move(settings)),
      m_environment(environment),
      m_err(err),
      m_link(static_cast<IDeviceLinkListener&>(*this)),
      m_showProgress(environment.errIsTerminal && !m_settings.quiet) {
    if (environment.stop) {
        // The callback holds this and may run on another thread, so Finish has to unsubscribe it
        // before the object goes.
        m_stopSubscription = environment.stop->Subscribe([this] { m_link.Stop(); });
    }
}

CPortExchange::~CPortExchange() { Finish(); }

void CPortExchange::Finish() {
    // The flag is set on the first call, so the destructor's call after an explicit Finish does
    // nothing.
    if (std::exchange(m_finished, true)) return;
    EndProgress();
    const long simulatorError = m_link.Close();
    WriteTrace();
    if (simulatorError != 0) {
        m_err << "torvane-cli: sim: cannot save the memory file " << m_settings.simulatorMemory
              << "\n";
    }
    for (const std::string& path : m_link.BackupsKept()) {
        // The port's name file is the set's own bookkeeping.
        if (!path.ends_with(".port")) m_results.backups.push_back(path);
    }
    // Until the trace is written a signal stops, rather than ends, the program.
    if (m_environment.stop) m_environment.stop->Unsubscribe(m_stopSubscription);
}

int CPortExchange::Open() {
    if (m_link.Stopped()) return Stopped("before the port was opened");
    SimulatorOptions simulator;
    simulator.learnDelay = m_environment.simulatorLearnDelay;
    simulator.memoryFile = m_settings.simulatorMemory;
    // The simulator is made on the first Open only. The link takes ownership, and the raw pointer
    // is kept so that a later Open can set its options again.
    if (!m_simulator) {
        auto builtIn = std::make_unique<CBuiltInSimulator>();
        m_simulator = builtIn.get();
        m_link.SetBuiltInDevice(std::move(builtIn));
    }
    m_simulator->SetOptions(simulator);
    const SPortOpen opened = m_link.Open(m_settings.port, m_settings.line);
    if (!opened.Opened()) {
        m_err << "torvane-cli: " << PortName() << ": " << EscapeControls(opened.reason) << "\n";
        // A memory file that is no memory image is the user's input.
        return Failed(SFailure::EPortError, opened.reason,
                      opened.kind == SPortOpen::ESimulatorFailed ? kExitBadInput : kExitPort);
    }
    for (const std::string& warning : opened.warnings) {
        m_err << "torvane-cli: " << PortName() << ": warning: " << EscapeControls(warning) << "\n";
    }
    m_link.SetReplyTimes({m_settings.timeout, m_environment.replyGap, m_settings.learnTimeout},
                         m_settings.line.baudRate);
    if (!m_settings.traceFile.empty()) m_link.StartTrace();
    // Set only on success: WriteTrace checks it, so a port that never opened leaves no trace file.
    m_opened = true;
    return kExitOk;
}

// Wraps AwaitDownload so that a backup warning raised during the exchange is held, then printed
// after the download's own messages, or dropped when the download failed.
int CPortExchange::Download(std::string& reply, CPelionMode& record, std::size_t& settingsArrived,
                            bool keep, bool beforeUpload) {
    m_link.KeepBackups(keep && m_settings.keepBackups);
    m_holdWarnings = true;
    m_heldWarning.reset();
    const int code = AwaitDownload(reply, record, settingsArrived, beforeUpload);
    // Must be cleared before OnBackupFailed is called below, which would otherwise store the
    // warning again instead of printing it.
    m_holdWarnings = false;
    // A failed download is no backup the user needs to hear of.
    if (code == kExitOk && m_heldWarning) OnBackupFailed(*m_heldWarning);
    m_heldWarning.reset();
    return code;
}

int CPortExchange::AwaitDownload(std::string& reply, CPelionMode& record,
                                 std::size_t& settingsArrived, bool beforeUpload) {
    // An earlier upload leaves its frame count behind; kept, it would silence OnProgress and make
    // Lost speak of frames.
    m_frameCount = 0;
    // The link's byte count runs on across exchanges, so the difference is what this one received:
    // 1000 before and 1300 after means 300 bytes arrived.
    const std::uint64_t before = m_link.BytesReceived();
    if (m_link.Stopped()) return Stopped("before the download");
    m_link.Capture(true);
    if (beforeUpload) {
        m_link.ReadBeforeUpload();
    } else {
        m_link.Download();
    }
    Awaiting("the device", m_link.ReplyTimes().answer);
    // A reference, so the wait and the checks below see the state as the link updates it.
    const SExchangeEnd& end = m_link.ExchangeEnd();
    m_link.Await([&] { return end.gotRecord; });
    m_link.Capture(false);
    EndProgress();
    // Filled before the checks, so the caller gets the bytes that came even when the download
    // fails.
    reply = m_link.Captured();
    const std::uint64_t arrived = m_link.BytesReceived() - before;
    if (end.lost) return Lost();
    // A stop that comes after the record has arrived does not spoil the download; it goes on to
    // succeed.
    if (m_link.Stopped() && !end.gotRecord) {
        return Stopped("in the download, after " + std::to_string(arrived) + " bytes");
    }
    if (end.noAnswer) {
        m_err << "torvane-cli: " << PortName() << ": no answer within "
              << SecondsText(m_link.ReplyTimes().answer) << " (awaited the settings reply; "
              << arrived << " bytes arrived)\n";
        WarnOfRivals();
        return Failed(SFailure::ENoAnswer, {}, kExitNoAnswer);
    }
    if (end.brokenReply) {
        m_err << "torvane-cli: " << PortName() << ": " << m_link.ReplyEndSentence() << "\n";
        WarnOfRivals();
        return Failed(SFailure::EBrokenReply, {}, kExitNoAnswer);
    }
    // A reply cut short is reported but still succeeds; settingsArrived tells the caller how much
    // of the settings is real.
    if (end.cutShort) {
        m_err << "torvane-cli: " << PortName() << ": " << m_link.ReplyEndSentence() << "\n";
    }
    // Part of the reply may have gone to another reader of the port.
    if (end.cutShort || m_settingsArrived < DumpLayout::kSize) WarnOfRivals();
    record = m_record;
    settingsArrived = m_settingsArrived;
    return kExitOk;
}

int CPortExchange::Upload(const upload_plan::SPlan& plan) {
    m_link.KeepBackups(m_settings.keepBackups);
    // Progress, result, messages and report all count the frames the
    // session is given.
    m_frameCount = static_cast<int>(plan.sending.size());
    // A fresh entry replaces that of an earlier upload. Its sent count stays 0 until the link has
    // returned, so an upload that never began reads "sent 0 of 2 frames".
    SUploadFrames& frames = m_results.frames.emplace();
    frames.total = m_frameCount;
    // The whole device image, against the frames to be sent: a plan sending 2 of 69 gives total 2
    // and device 69.
    frames.device = static_cast<int>(plan.frames.size());
    const auto start = Clock::now();
    SUploadHooks hooks;
    // Hands over the plan already counted above, so the totals shown match the frames sent.
    hooks.plan = [&plan] { return std::optional<upload_plan::SPlan>(plan); };
    hooks.pause = [&](std::chrono::milliseconds pause) {
        const std::chrono::milliseconds length =
            m_environment.pauseLength ? m_environment.pauseLength(pause) : pause;
        // The replies of the pause go to the session as they come.
        if (!m_link.FeedFor(length)) return false;
        // Tests the pause the session asked for, not the length the environment may have put in
        // its place.
        if (m_showProgress && pause > std::chrono::milliseconds(100)) {
            const int sent = m_link.FramesSent();
            const auto spent = std::chrono::duration<double>(Clock::now() - start).count();
            // The mean time per frame so far, times the frames left: 10 of 69 sent in 20 s gives 2
            // s each and 118 s left. With none sent yet it is 0, which avoids dividing by zero.
            const double left = sent > 0 ? spent / sent * (m_frameCount - sent) : 0.0;
            char text[96];
            std::snprintf(text, sizeof text, "upload: frame %d of %d, %.0f s left", sent,
                          m_frameCount, left);
            Progress(text);
        }
        return true;
    };
    const EUploadEnd end = m_link.Upload(hooks);
    if (end == EUploadEnd::ENotSent) {
        if (m_link.Stopped()) return Stopped("before the upload");
        return Lost();
    }
    frames.sent = m_link.FramesSent();
    EndProgress();
    const SUploadOutcome& outcome = m_link.UploadOutcome();
    switch (outcome.kind) {
        case SUploadOutcome::ELost:
        case SUploadOutcome::ENotOpen:
            return Lost();
        case SUploadOutcome::ERefused:
            m_err << "torvane-cli: " << PortName() << ": the device refused frame "
                  << outcome.refusedFrame << " of " << outcome.frameCount << " ("
                  << protocol::kError << "); no later frame was sent\n";
            return Failed(SFailure::ERefused,
                          "at frame " + std::to_string(outcome.refusedFrame) + " of " +
                              std::to_string(outcome.frameCount),
                          kExitRefused);
        // None of these settles the exit code alone: a recorded loss is checked next, then an
        // interruption, and what remains is success.
        case SUploadOutcome::ERunning:
        case SUploadOutcome::EComplete:
        case SUploadOutcome::EStopped:
            break;
    }
    if (m_link.ExchangeEnd().lost) return Lost();
    if (end == EUploadEnd::EInterrupted) {
        return Stopped("after frame " + std::to_string(m_link.FramesSent()) + " of " +
                       std::to_string(m_frameCount));
    }
    return kExitOk;
}

int CPortExchange::Learn(ELearnOutcome& outcome) {
    const std::uint64_t before = m_link.BytesReceived();
    if (m_link.Stopped()) return Stopped("before learning");
    m_link.Learn();
    const SExchangeEnd& end = m_link.ExchangeEnd();
    // Checked before Awaiting, so that no wait is announced on a port that is already gone.
    if (end.lost) return Lost();
    Awaiting("the device to learn a remote", m_link.ReplyTimes().learning);
    m_link.Await([&] { return end.learnAnswered; });
    EndProgress();
    if (end.lost) return Lost();
    if (m_link.Stopped() && !end.learnAnswered) {
        return Stopped("while awaiting the learning answer");
    }
    if (end.noAnswer) {
        m_err << "torvane-cli: " << PortName() << ": no learning answer within "
              << SecondsText(m_link.ReplyTimes().learning) << " ("
              << m_link.BytesReceived() - before << " bytes arrived)\n";
        WarnOfRivals();
        return Failed(SFailure::ENoAnswer, {}, kExitNoAnswer);
    }
    // Any answer counts as success here, also one saying that learning failed, so callers must
    // look at outcome as well as the code. On the failing paths outcome is left untouched.
    outcome = end.learned;
    return kExitOk;
}

void CPortExchange::WarnOfRivals() {
    if (const std::string rivals = m_link.RivalsWarning(); !rivals.empty()) {
        // Program names come from /proc, where a program names itself.
        m_err << "torvane-cli: " << PortName() << ": warning: " << EscapeControls(rivals) << "\n";
    }
}

// Records the failure and passes the code through; it prints nothing, so the message is the
// caller's part. A later success does not clear the record.
int CPortExchange::Failed(SFailure::EKind kind, std::string detail, int code) {
    m_failure = {kind, std::move(detail)};
    return code;
}

int CPortExchange::Lost() {
    EndProgress();
    // When the network lost the port, it says so rather than the device.
    std::string reason = m_link.LostReason();
    if (!reason.empty()) {
        // Fits the link's sentence in after the port's name: "Connection closed." becomes
        // "connection closed". The cast is needed because tolower is undefined for negative char
        // values.
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        if (reason.ends_with('.')) reason.pop_back();
    }
    m_err << "torvane-cli: " << PortName() << ": "
          << (reason.empty() ? "the device hung up" : reason);
    std::string after;
    const SUploadOutcome& outcome = m_link.UploadOutcome();
    // Only an upload that broke off partway gets the count: with 3 of 69 sent, err reads "after 3
    // of 69 frames" and the failure's detail is " after 3 of 69".
    if (m_frameCount > 0 && outcome.framesSent < outcome.frameCount) {
        after = " after " + std::to_string(outcome.framesSent) + " of " +
                std::to_string(outcome.frameCount);
        m_err << after << " frames";
    }
    m_err << (reason.empty() ? "; check its cable and power, then try again\n" : "; try again\n");
    return Failed(SFailure::ELost, after, kExitPort);
}

// The phrase in where must read on after "stopped", both in the message here and in FailureWords.
int CPortExchange::Stopped(const std::string& where) {
    EndProgress();
    m_err << "torvane-cli: " << PortName() << ": stopped " << where << "\n";
    return Failed(SFailure::EStopped, where, kExitStopped);
}

void CPortExchange::ShowProgressOn(std::function<void(const std::string&, bool)> sink) {
    m_progressSink = std::move(sink);
}

void CPortExchange::OnProgress(int position) {
    // A frame count above zero means an upload, which shows its own progress from the pause hook.
    if (!m_showProgress || m_frameCount > 0 || position == 0) return;
    // Counted against the whole reply, not the window's shorter bar range.
    Progress(
        "download: " + std::to_string(std::min<std::size_t>(position, protocol::kReplyLength)) +
        " of " + std::to_string(protocol::kReplyLength) + " bytes");
}

// Called by the link while AwaitDownload waits; the copies kept here are what it hands to its
// caller.
void CPortExchange::OnRecord(const CPelionMode& record, std::size_t settingsArrived) {
    m_record = record;
    m_settingsArrived = settingsArrived;
    m_link.RecordShown();
}

void CPortExchange::OnBackupFailed(const std::string& text) {
    if (m_holdWarnings) {
        // One warning is held at a time, so a second replaces the first.
        m_heldWarning = text;
        return;
    }
    // Messages stay on one line whatever the reason held.
    std::string line = text;
    // Done before the escaping, so that a line break turns into a plain space.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    m_err << "torvane-cli: warning: " << EscapeControls(line) << "\n";
}

void CPortExchange::Awaiting(const std::string& what, std::chrono::milliseconds timeout) {
    if (!m_showProgress) return;
    const std::string length = ", up to " + SecondsText(timeout);
    // On the board the port's name leads the row already.
    if (m_progressSink) {
        m_progressSink("waiting for " + what + length, true);
        return;
    }
    Progress("waiting for " + what + " on " + PortName() + length);
}

void CPortExchange::Progress(const std::string& text) {
    if (m_progressSink) {
        m_progressSink(text, false);
        return;
    }
    // Returns to the start of the line and erases what a longer text left behind. No newline
    // follows, hence the flush, and EndProgress must run before a message is printed.
    m_err << "\r" << text << "\x1b[K" << std::flush;
    m_progressShown = true;
}

void CPortExchange::EndProgress() {
    // Text sent to a sink never sets this flag, so then no stray newline reaches err.
    if (!m_progressShown) return;
    m_err << "\n";
    m_progressShown = false;
}

void CPortExchange::WriteTrace() {
    if (m_settings.traceFile.empty() || !m_opened) return;
    try {
        profile::WriteRegularFile(m_settings.traceFile, m_link.TraceText());
        // Named only once the file is written, so the results never point to a trace that failed.
        m_results.trace = m_settings.traceFile;
    } catch (const profile::Error& e) {
        // The error ends here rather than leaving Finish, which the destructor also runs; callers
        // learn of it through TraceFailed.
        m_traceFailed = true;
        m_err << "torvane-cli: " << m_settings.traceFile << ": " << e.what() << "\n";
    }
}

}  // namespace cli
