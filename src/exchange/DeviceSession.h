#pragma once
// CDeviceSession: the whole conversation with one device: the receive path
// with its marker recognition, the download and the hand-over of its dump,
// the upload's plan of commands, frames and pauses, RF learning, and the
// transfer state that decides what the owner's controls may do.
//
// It does no I/O and keeps no clock: the owner reads the line and hands in
// what came (Receive) or that the line is gone (LineLost), says how the line
// is as each command comes, tells it when a wait has run out (ReplySilent,
// ReplyOverdue...), writes what it is asked to Send, and carries out the
// upload's steps (NextUploadStep). What happened comes back as listener
// calls.
//
// Thread contract: one owner thread calls every member and receives every
// listener call, Send included; nothing here locks or waits. The owner runs
// the upload's steps (writes and pauses) on whatever thread it likes, asking
// NextUploadStep on the owner thread for each. A listener call may run a
// nested event loop (a modal box) in which the owner calls the session
// again: the session settles its state before every listener call and looks
// at it afresh afterwards.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PelionMode.h"
#include "ReplyDump.h"

// What the session has to say; the owner decides how it looks.
struct SNotice {
    enum EKind {
        ECompleteReceiver,  // the dump is in
        EFrameRefused,      // the device answered "ERROR" during an upload
        ECompleteSet,       // the upload has ended
        EPortNotOpen,
        ELearnedOk,
        ELearnedFail,
        EDisconnected,   // the device went away; an upload says how far it got
        ENoReply,        // a download's reply did not begin in time
        ENoLearnAnswer,  // learning got no answer in time
        EReplyBroken,    // a download's reply fell silent without any "END"
    };
    // ECompleteReceiver, EReplyBroken: what ended the reply.
    enum EEnding {
        EMarker,     // its "END"
        ESilence,    // the line fell silent for the gap time
        ESizeLimit,  // it went past the longest reply the device sends
        EDeadline,   // it took longer than the whole reply may take
    };
    EKind kind = ECompleteReceiver;
    EEnding ending = EMarker;
    // The port as the user named it, in the notices of a reply, of its
    // absence and of a lost line; the session leaves it to its owner.
    std::string port;
    bool duringUpload = false;
    int framesSent = 0;
    int frameCount = 0;
    // ENoReply, ENoLearnAnswer: how long the device was given.
    std::chrono::milliseconds waited{0};
    // ECompleteReceiver, EReplyBroken: the reply's bytes that came, its
    // marker included (behind an echo's).
    std::size_t replyBytes = 0;
};

// How the last upload ended, as far as the session saw it.
struct SUploadOutcome {
    enum EKind {
        ERunning,   // or none yet
        EComplete,  // every frame sent
        ERefused,   // the device answered "ERROR"; no later frame was sent
        EStopped,   // the owner stopped it after a whole frame
        ELost,      // the device went away
        ENotOpen,   // the port was not open
    };
    EKind kind = ERunning;
    int framesSent = 0;
    int frameCount = 0;
    // ERefused: the frame the device refused, counted from 1.
    int refusedFrame = 0;
};

class IDeviceSessionListener {
public:
    virtual ~IDeviceSessionListener() = default;
    // A transfer holds (true) or gives back (false) the controls.
    virtual void OnBusy(bool busy) = 0;
    virtual void OnProgressRange(int maximum) = 0;
    virtual void OnProgress(int position) = 0;
    // May run a nested event loop.
    virtual void OnNotice(const SNotice& notice) = 0;
    // Learning began (true) or its answer is in (false). transferRunning:
    // the controls a transfer holds must stay as they are.
    virtual void OnLearning(bool learning, bool transferRunning) = 0;
    // A completed dump, decoded, with the settings bytes that arrived of it.
    // The session holds what arrives next until RecordShown.
    virtual void OnRecord(const CPelionMode& record, std::size_t settingsArrived) = 0;
    // The device is gone: the owner closes the port. Comes before the
    // notice that says so.
    virtual void OnPortLost() = 0;
};

// The session's owner: hears its calls and writes its bytes.
class IDeviceSessionOwner : public IDeviceSessionListener {
public:
    // Puts the bytes on the line and returns once they are sent; false when
    // they could not be: the device is gone.
    virtual bool Send(std::string_view bytes) = 0;
};

// One step of an upload, for the owner to carry out.
struct SUploadStep {
    enum EKind { EWrite, EPause, EDone };
    EKind kind = EDone;
    std::string bytes;                   // EWrite
    std::chrono::milliseconds pause{0};  // EPause
    // EWrite of a frame's command: the frame that must follow it, whatever
    // stops the upload meanwhile: the device takes the next bytes as it.
    std::string follow;
};

class CDeviceSession {
public:
    enum class EState {
        EIdle,
        EWaiting,     // asked for the dump, none begun
        EReceiving,   // between the download marker and the end of the dump
        ECompleting,  // the dump has ended, its notice is up
        EShowing,     // the record is with the owner until RecordShown
        EUploading,
    };

    // The download's progress maximum, a fixed range. It is not the reply's
    // length (protocol::kReplyLength, 1826: marker, dump, "END", which the
    // command line prints): the position counts every byte taken, the
    // marker included, so the bar is full 43 bytes before the reply ends and
    // stays full while the parse runs. Kept as it is: the bar's range and its
    // words ("byte 900 of 1783") are what users know.
    static constexpr int kDumpProgressLength = 1783;
    static_assert(kDumpProgressLength < static_cast<int>(protocol::kReplyLength));
    // Bytes held while the owner shows a record; more are dropped.
    static constexpr std::size_t kMaxHeld = 64 * 1024;

    // The owner's line as a command finds it: a closed one gets a notice
    // and no bytes.
    enum class ELine { EOpen, EClosed };

    explicit CDeviceSession(IDeviceSessionOwner& owner);
    CDeviceSession(const CDeviceSession&) = delete;
    CDeviceSession& operator=(const CDeviceSession&) = delete;

    // What the owner read off the line, in reads of any size. Nothing comes
    // of them once the line is lost.
    void Receive(std::string_view bytes);
    // The owner's word that the device went away (a read said so): whatever
    // ran ends with a notice.
    void LineLost();

    void Download(ELine line);
    void Learn(ELine line);
    // The owner's word that the line has been silent for the gap time. A
    // reply under way ends short at its last "END" and is handed over as a
    // dump that ended; one without any "END" is no dump: it ends with a
    // notice, and the owner keeps what it showed. Nothing happens in any
    // other state.
    void ReplySilent();
    // The owner's word that the reply has taken longer than a whole one
    // may: it ends as ReplySilent ends it, however busy the line still is.
    void ReplyTooSlow();

    // The upload, in three stages: Starting holds the controls; Frames takes
    // the frames to send (false, with a notice, when the line is closed,
    // and then the controls stay held); then NextUploadStep until EDone,
    // each call with the result of the step before (0 for a pause; a write's
    // system error code or 0: one that failed means the device is gone).
    void UploadStarting();
    bool UploadFrames(std::vector<std::string> frames, ELine line);
    SUploadStep NextUploadStep(long lastResult);
    // The command of a frame is written and the frame is not.
    bool FrameOwed() const {
        return Uploading() &&
               (m_phase == EUploadPhase::ECommandPause || m_phase == EUploadPhase::EFrame);
    }
    // The owner wants the upload to end: the frame under way (its command
    // written, or the frame itself) is still written, no later one is sent.
    void RequestStop();
    // An upload that was held but given no frames (its plan may not be
    // sent) gives the controls back without a notice.
    void UploadAbandoned();

    // The owner's clock ran out: a download whose reply never began, or
    // learning without an answer, ends with a notice. Bytes that come later
    // are unasked.
    void ReplyOverdue(std::chrono::milliseconds waited);
    void LearningOverdue(std::chrono::milliseconds waited);

    // The owner has shown the record of OnRecord.
    void RecordShown();
    // The owner has (re)opened the port: forget a lost one.
    void PortOpened();
    // The line was lost and not opened again since.
    bool Lost() const { return m_portLost; }

    EState State() const { return m_state; }
    bool Uploading() const { return m_state == EState::EUploading; }
    bool Learning() const { return m_learning; }
    bool TransferRunning() const { return m_state != EState::EIdle; }
    // The unrecognised end of what came (at most a marker's length).
    const std::string& ReceiveBuffer() const { return m_receive; }
    // The dump being collected, or the last one handed over.
    const std::string& Dump() const { return m_dump; }
    std::size_t HeldBytes() const { return m_held.size(); }
    std::uint64_t BytesReceived() const { return m_bytesReceived; }
    int FramesSent() const { return m_framesSent; }
    const SUploadOutcome& UploadOutcome() const { return m_outcome; }

private:
    // Each returns how many of the bytes it used: it stops behind a byte
    // that changed what the next ones mean.
    std::size_t Scan(std::string_view bytes);
    std::size_t ScanIdle(std::string_view bytes);
    std::size_t ScanDump(std::string_view bytes);
    void KeepMarkerPrefix();
    void ClearReceive();
    void CompleteLearning();
    void CompleteDump(std::string_view rest);
    void EndReplyUnfinished(SNotice::EEnding ending);
    void BreakOffReply();
    void StopUpload();
    void FinishUpload();
    void Notify(SNotice::EKind kind);
    void NotifyNoAnswer(SNotice::EKind kind, std::chrono::milliseconds waited);
    bool WriteOrLose(std::string_view bytes);
    std::size_t Process(std::string_view bytes);
    void Hold(std::string_view bytes, bool inFront);
    void ReleaseHeld();
    bool Holding() const { return m_state == EState::ECompleting || m_state == EState::EShowing; }

    IDeviceSessionOwner& m_listener;
    EState m_state = EState::EIdle;
    bool m_learning = false;
    bool m_portLost = false;

    // Recognition: the unmatched end of the stream, and which of the
    // learning answer's markers came since the buffer was last emptied.
    std::string m_receive;
    bool m_sawLearn = false, m_sawEnd = false, m_sawOk = false, m_sawFail = false;

    // Where the dump under way ends.
    CReplyDump m_reply;
    SNotice::EEnding m_replyEnding = SNotice::EMarker;
    std::string m_dump;
    // Bytes not yet looked at: while a record is with the owner, and while a
    // listener call runs.
    std::string m_held;
    bool m_draining = false;
    std::uint64_t m_bytesReceived = 0;

    // The upload's plan and where it stands.
    std::vector<std::string> m_frames;
    std::size_t m_nextFrame = 0;
    // What the step handed out last asks for next.
    enum class EUploadPhase { ECommand, ECommandPause, EFrame, EFramePause, EFrameDone };
    EUploadPhase m_phase = EUploadPhase::ECommand;
    int m_framesSent = 0;
    bool m_stopRequested = false;
    bool m_uploadFinishing = false;
    SUploadOutcome m_outcome;
};
