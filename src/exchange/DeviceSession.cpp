#include "DeviceSession.h"

#include <algorithm>
#include <climits>

#include "MemoryMap.h"
#include "Pauses.h"
#include "Protocol.h"

namespace {

// What came behind a dump's "END" in the same read stays with it up to a
// read of the line's size (the link reads at most 256 bytes at a time).
constexpr std::size_t kKeptBehindEnd = 256;

using protocol::kDownload;
using protocol::kEnd;
using protocol::kLearn;

// Every marker the receive path looks for; the unmatched end of the stream
// is cut to the longest piece that could still begin one of them.
constexpr std::string_view kMarkers[] = {kDownload,        kLearn,        kEnd,
                                         protocol::kError, protocol::kOk, protocol::kLearnFailed};

// While a dump comes, the marker and the bytes that can still decide where a
// short one ends are kept.
constexpr std::size_t kDumpKeep = kDownload.size() + DumpLayout::kSize + kEnd.size() - 1;

// The unmatched end is cut back once it passes this, and after every read.
constexpr std::size_t kReceiveSlack = 64;

bool EndsWith(std::string_view bytes, std::string_view marker) {
    return bytes.size() >= marker.size() && bytes.substr(bytes.size() - marker.size()) == marker;
}

int ProgressOf(std::size_t length) {
    return static_cast<int>(std::min<std::size_t>(length, INT_MAX));
}

}  // namespace

CDeviceSession::CDeviceSession(IDeviceSessionOwner& owner) : m_listener(owner) {}

void CDeviceSession::Receive(std::string_view bytes) {
    m_bytesReceived += bytes.size();
    if (m_draining || Holding() || !m_held.empty()) {
        // Behind the bytes already waiting, or inside a listener call that
        // is still looking at earlier ones.
        Hold(bytes, false);
        ReleaseHeld();
        return;
    }
    m_draining = true;
    Hold(bytes.substr(Process(bytes)), true);
    m_draining = false;
    ReleaseHeld();
}

std::size_t CDeviceSession::Process(std::string_view bytes) {
    std::size_t used = 0;
    while (used < bytes.size() && !Holding() && !m_portLost) used += Scan(bytes.substr(used));
    return used;
}

void CDeviceSession::Hold(std::string_view bytes, bool inFront) {
    if (m_portLost) return;
    if (inFront) {
        m_held.insert(0, bytes);
    } else {
        m_held.append(bytes.substr(0, kMaxHeld - std::min(kMaxHeld, m_held.size())));
    }
    if (m_held.size() > kMaxHeld) m_held.resize(kMaxHeld);
}

void CDeviceSession::ReleaseHeld() {
    if (m_draining) return;
    m_draining = true;
    while (!m_held.empty() && !Holding() && !m_portLost) {
        std::string chunk;
        chunk.swap(m_held);
        // Unused bytes go back in front of any that came meanwhile.
        Hold(std::string_view(chunk).substr(Process(chunk)), true);
    }
    if (m_portLost) m_held.clear();
    m_draining = false;
}

std::size_t CDeviceSession::Scan(std::string_view bytes) {
    return m_state == EState::EReceiving ? ScanDump(bytes) : ScanIdle(bytes);
}

std::size_t CDeviceSession::ScanIdle(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        m_receive.push_back(bytes[i]);
        if (EndsWith(m_receive, kLearn)) m_sawLearn = true;
        if (EndsWith(m_receive, kEnd)) m_sawEnd = true;
        if (EndsWith(m_receive, protocol::kOk)) m_sawOk = true;
        if (EndsWith(m_receive, protocol::kLearnFailed)) m_sawFail = true;

        if (m_sawLearn && m_sawEnd) {
            CompleteLearning();
            return i + 1;
        }
        // A dump the device sends during an upload is one more reply to
        // discard: the record belongs to the upload.
        if (m_state != EState::EUploading && EndsWith(m_receive, kDownload)) {
            ClearReceive();
            m_dump.assign(kDownload);
            m_reply = {};
            m_replyEnding = SNotice::EMarker;
            m_state = EState::EReceiving;
            m_listener.OnBusy(true);
            return i + 1;
        }
        if (m_state == EState::EUploading && EndsWith(m_receive, protocol::kError)) {
            StopUpload();
            return i + 1;
        }
        if (m_receive.size() > kReceiveSlack) KeepMarkerPrefix();
    }
    KeepMarkerPrefix();
    return bytes.size();
}

std::size_t CDeviceSession::ScanDump(std::string_view bytes) {
    const std::size_t used = m_reply.Take(bytes);
    m_dump.append(bytes.substr(0, std::min(used, kDumpKeep - std::min(kDumpKeep, m_dump.size()))));
    if (m_reply.Whole()) {
        // What came behind "END" in the same read stays with the dump, which
        // ignores it, and is read again as what follows.
        CompleteDump(bytes.substr(used, kKeptBehindEnd));
        return used;
    }
    if (m_reply.Overlong()) {
        // Past the longest reply the device sends: it ends here, as a
        // silence would end it, and what follows is unasked.
        m_replyEnding = SNotice::ESizeLimit;
        if (m_reply.Broken()) {
            BreakOffReply();
        } else {
            CompleteDump({});
        }
        return used;
    }
    m_listener.OnProgress(ProgressOf(m_dump.size()));
    return bytes.size();
}

void CDeviceSession::KeepMarkerPrefix() {
    std::size_t keep = 0;
    for (std::string_view m : kMarkers) {
        for (std::size_t n = std::min(m.size() - 1, m_receive.size()); n > keep; --n) {
            if (m_receive.compare(m_receive.size() - n, n, m.substr(0, n)) == 0) {
                keep = n;
                break;
            }
        }
    }
    m_receive.erase(0, m_receive.size() - keep);
}

void CDeviceSession::ClearReceive() {
    m_receive.clear();
    m_sawLearn = m_sawEnd = m_sawOk = m_sawFail = false;
}

void CDeviceSession::CompleteLearning() {
    // Taken out of the buffer before the box: bytes that come while it is up
    // must not find the same answer again.
    const bool learned = m_sawOk;
    const bool failed = !learned && m_sawFail;
    ClearReceive();
    m_learning = false;
    if (learned) {
        Notify(SNotice::ELearnedOk);
    } else if (failed) {
        Notify(SNotice::ELearnedFail);
    }
    m_listener.OnLearning(false, TransferRunning());
}

void CDeviceSession::CompleteDump(std::string_view rest) {
    m_dump = m_reply.Reply();
    m_dump.append(rest);
    m_state = EState::ECompleting;
    m_listener.OnProgress(ProgressOf(m_dump.size()));
    SNotice notice;
    notice.kind = SNotice::ECompleteReceiver;
    notice.ending = m_reply.Whole() ? SNotice::EMarker : m_replyEnding;
    notice.replyBytes = kDownload.size() + m_reply.Taken();
    m_listener.OnNotice(notice);
    if (m_state != EState::ECompleting) return;

    // Bytes behind a whole reply stay in the record's buffer, past the
    // settings, where nothing reads them.
    const CPelionMode record = m_reply.Record(rest);
    m_state = EState::EShowing;
    m_listener.OnRecord(record, m_reply.Settings().size());
}

void CDeviceSession::ReplySilent() { EndReplyUnfinished(SNotice::ESilence); }

void CDeviceSession::ReplyTooSlow() { EndReplyUnfinished(SNotice::EDeadline); }

void CDeviceSession::EndReplyUnfinished(SNotice::EEnding ending) {
    // Inside a scan the line is not silent: its bytes are still being read.
    if (m_state != EState::EReceiving || m_draining) return;
    m_replyEnding = ending;
    m_reply.Stop();
    if (m_reply.Broken()) {
        BreakOffReply();
        return;
    }
    CompleteDump({});
}

void CDeviceSession::BreakOffReply() {
    SNotice notice;
    notice.kind = SNotice::EReplyBroken;
    notice.replyBytes = kDownload.size() + m_reply.Taken();
    notice.ending = m_replyEnding;
    m_state = EState::EIdle;
    m_dump.clear();
    m_listener.OnNotice(notice);
    m_listener.OnProgress(0);
    // A download the box let start holds the controls itself.
    if (m_state == EState::EIdle && !m_portLost) m_listener.OnBusy(false);
}

void CDeviceSession::ReplyOverdue(std::chrono::milliseconds waited) {
    if (m_state != EState::EWaiting) return;
    m_state = EState::EIdle;
    ClearReceive();
    NotifyNoAnswer(SNotice::ENoReply, waited);
    m_listener.OnProgress(0);
    // A download the box let start holds the controls itself.
    if (m_state == EState::EIdle && !m_portLost) m_listener.OnBusy(false);
}

void CDeviceSession::LearningOverdue(std::chrono::milliseconds waited) {
    if (!m_learning) return;
    m_learning = false;
    ClearReceive();
    NotifyNoAnswer(SNotice::ENoLearnAnswer, waited);
    m_listener.OnLearning(false, TransferRunning());
}

void CDeviceSession::NotifyNoAnswer(SNotice::EKind kind, std::chrono::milliseconds waited) {
    SNotice notice;
    notice.kind = kind;
    notice.waited = waited;
    m_listener.OnNotice(notice);
}

void CDeviceSession::RecordShown() {
    if (m_state != EState::EShowing) return;
    m_state = EState::EIdle;
    if (!m_portLost) m_listener.OnBusy(false);
    ReleaseHeld();
}

void CDeviceSession::Download(ELine line) {
    ClearReceive();
    m_dump.clear();
    m_frames.clear();
    m_held.clear();
    m_state = EState::EWaiting;
    m_listener.OnBusy(true);
    if (line == ELine::EClosed) {
        Notify(SNotice::EPortNotOpen);
        return;
    }
    if (!WriteOrLose(kDownload)) return;
    m_listener.OnProgressRange(kDumpProgressLength);
    m_listener.OnProgress(0);
}

void CDeviceSession::Learn(ELine line) {
    if (line == ELine::EClosed) {
        Notify(SNotice::EPortNotOpen);
        return;
    }
    if (!WriteOrLose(kLearn)) return;
    m_learning = true;
    m_listener.OnLearning(true, TransferRunning());
}

void CDeviceSession::UploadStarting() {
    m_state = EState::EUploading;
    m_dump.clear();
    m_frames.clear();
    m_nextFrame = 0;
    m_phase = EUploadPhase::ECommand;
    m_framesSent = 0;
    m_stopRequested = false;
    m_uploadFinishing = false;
    m_outcome = {};
    m_listener.OnBusy(true);
}

bool CDeviceSession::UploadFrames(std::vector<std::string> frames, ELine line) {
    if (m_state != EState::EUploading) return false;
    m_frames = std::move(frames);
    m_outcome.frameCount = static_cast<int>(m_frames.size());
    m_listener.OnProgressRange(static_cast<int>(m_frames.size()));
    m_listener.OnProgress(0);
    if (line == ELine::EClosed) {
        m_outcome.kind = SUploadOutcome::ENotOpen;
        Notify(SNotice::EPortNotOpen);
        return false;
    }
    return true;
}

SUploadStep CDeviceSession::NextUploadStep(long lastResult) {
    // Ended meanwhile: the device went away, or a download took over.
    if (m_state != EState::EUploading || m_uploadFinishing) return {};
    switch (m_phase) {
        case EUploadPhase::ECommand:
            if (m_stopRequested || m_nextFrame >= m_frames.size()) {
                FinishUpload();
                return {};
            }
            m_phase = EUploadPhase::ECommandPause;
            return {SUploadStep::EWrite, std::string(protocol::kWrite), {}, m_frames[m_nextFrame]};
        case EUploadPhase::ECommandPause:
            if (lastResult != 0) break;
            m_phase = EUploadPhase::EFrame;
            return {SUploadStep::EPause, {}, kCommandPause, {}};
        case EUploadPhase::EFrame:
            m_phase = EUploadPhase::EFramePause;
            return {SUploadStep::EWrite, m_frames[m_nextFrame], {}, {}};
        case EUploadPhase::EFramePause:
            if (lastResult != 0) break;
            ++m_framesSent;
            m_outcome.framesSent = m_framesSent;
            m_phase = EUploadPhase::EFrameDone;
            return {SUploadStep::EPause, {}, kFramePause, {}};
        case EUploadPhase::EFrameDone:
            ++m_nextFrame;
            m_phase = EUploadPhase::ECommand;
            m_listener.OnProgress(static_cast<int>(m_nextFrame));
            return NextUploadStep(0);
    }
    LineLost();
    return {};
}

void CDeviceSession::RequestStop() {
    if (m_state != EState::EUploading || m_stopRequested) return;
    m_stopRequested = true;
    m_outcome.kind = SUploadOutcome::EStopped;
}

void CDeviceSession::UploadAbandoned() {
    if (m_state != EState::EUploading || !m_frames.empty()) return;
    m_state = EState::EIdle;
    m_listener.OnBusy(false);
}

void CDeviceSession::StopUpload() {
    // The frame under way keeps its pauses; the next one is not sent.
    if (m_outcome.kind != SUploadOutcome::ERefused) {
        // The answer belongs to the frame sent last; one handed out to be
        // written whose write the owner has not reported yet is on the line
        // already (the answer can come before the owner's next call).
        m_outcome.kind = SUploadOutcome::ERefused;
        m_outcome.refusedFrame = m_framesSent + (m_phase == EUploadPhase::EFramePause ? 1 : 0);
    }
    m_stopRequested = true;
    ClearReceive();
    Notify(SNotice::EFrameRefused);
}

void CDeviceSession::FinishUpload() {
    m_uploadFinishing = true;
    if (m_outcome.kind == SUploadOutcome::ERunning) m_outcome.kind = SUploadOutcome::EComplete;
    Notify(SNotice::ECompleteSet);
    m_listener.OnProgress(0);
    m_frames.clear();
    m_uploadFinishing = false;
    m_state = EState::EIdle;
    if (!m_portLost) m_listener.OnBusy(false);
}

void CDeviceSession::Notify(SNotice::EKind kind) {
    SNotice notice;
    notice.kind = kind;
    m_listener.OnNotice(notice);
}

bool CDeviceSession::WriteOrLose(std::string_view bytes) {
    if (m_listener.Send(bytes)) return true;
    LineLost();
    return false;
}

void CDeviceSession::LineLost() {
    if (m_portLost) return;
    m_portLost = true;
    SNotice notice;
    notice.kind = SNotice::EDisconnected;
    if (m_state == EState::EUploading && !m_uploadFinishing) {
        notice.duringUpload = true;
        notice.framesSent = m_framesSent;
        notice.frameCount = static_cast<int>(m_frames.size());
        m_outcome.kind = SUploadOutcome::ELost;
    }
    // A dump that is complete is still shown, and an upload that has said
    // "Complete set" still ends; whatever else ran is over.
    const bool handingOver =
        m_state == EState::ECompleting || m_state == EState::EShowing || m_uploadFinishing;
    if (!handingOver) {
        m_state = EState::EIdle;
        m_dump.clear();
        m_frames.clear();
    }
    m_learning = false;
    ClearReceive();
    m_held.clear();
    m_listener.OnPortLost();
    m_listener.OnNotice(notice);
}

void CDeviceSession::PortOpened() {
    m_portLost = false;
    if (m_state == EState::ECompleting || m_state == EState::EShowing) return;
    m_state = EState::EIdle;
    m_learning = false;
    ClearReceive();
    m_held.clear();
}
