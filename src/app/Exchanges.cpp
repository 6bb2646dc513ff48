// The window's side of the exchanges: the handlers hand the conversation to
// the link, the workers pace the upload's steps and fill the screen from a
// downloaded record, and the link's listener calls become controls and
// boxes. Everything here runs on the user-interface thread except the two
// worker procedures, which reach the window only through sent and posted
// calls.

#include "MemoryMap.h"
#include "MessageBox.h"
#include "Pauses.h"
#include "PelionDlg.h"
#include "PortDriver.h"
#include "Profile.h"
#include "Serial.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// What Learn disables while the device learns.
constexpr int kLearnButtons[] = {IDC_LEARN, IDC_DOWNLOAD, IDC_UPLOAD, IDC_OPTION};

// A sentence that names who else may take the replies goes after the text.
CString WithRivals(std::string text, const std::string& rivals) {
    if (!rivals.empty()) text += " " + rivals;
    return CString::FromUtf8(text);
}

CString RefusedValuesText(const std::vector<profile::Problem>& refused) {
    return CString::FromUtf8(
        "The device's reply holds values the field checks refuse; it may not be the device's own "
        "(a line that echoes or adds noise). Check them before you upload:" +
        profile::ProblemsText(refused, profile::EProblemsLayout::ELines));
}

CString IncompleteReplyText(std::size_t arrived, const std::string& rivals) {
    return WithRivals("The device's reply was incomplete: " + std::to_string(arrived) + " of the " +
                          std::to_string(DumpLayout::kSize) +
                          " bytes of its settings arrived. Fields the reply did not reach"
                          " are shown empty, OFF or 0.",
                      rivals);
}

CString DisconnectedText(const SNotice& notice, const std::string& networkReason) {
    // A device server's port is lost with its connection, not its device.
    std::string text = networkReason.empty()
                           ? "The device on " + notice.port + " was disconnected"
                           : networkReason.substr(0, networkReason.size() - 1);
    if (notice.duringUpload) {
        text += " after " + std::to_string(notice.framesSent) + " of the " +
                std::to_string(notice.frameCount) + " frames were sent";
    }
    text += ". The port is closed; open it again under Option.";
    return CString::FromUtf8(text);
}

CString NoAnswerText(const SNotice& notice, const std::string& rivals) {
    const char* what = notice.kind == SNotice::ENoLearnAnswer ? "No learning answer" : "No answer";
    return WithRivals(std::string(what) + " from the device on " + notice.port + " within " +
                          SecondsText(notice.waited) +
                          ". Check the port and the line settings under Option.",
                      rivals);
}

CString BrokenReplyText(const SNotice& notice, const std::string& rivals) {
    return WithRivals("The reply of the device on " + notice.port + " stopped after " +
                          std::to_string(notice.replyBytes) +
                          " bytes without its end, so it is not the device's settings. The "
                          "screen keeps what it showed; try DownLoad again.",
                      rivals);
}

// What UpLoad says before it writes, and how a transfer that did not end
// whole ended.

CString ReadFailedText(const upload_plan::SPlan& plan) {
    return CString::FromUtf8("UpLoad sent nothing: " + plan.refusal +
                             ", so no backup holds what it has. UpLoad anyway, without a"
                             " backup? The device then holds only what the screen shows.");
}

CString StopQuestion(bool uploading) {
    return uploading ? u"An upload is under way. Stop it once the frame being sent is written, and"
                       u" close the window?"
                     : u"An exchange with the device is under way. Stop it and close the window?";
}

// One sentence: how far it got and what sends the rest. A refused frame
// counts with the rest: the device did not take it.
CString PartialUploadText(const SUploadOutcome& outcome, bool restKnown) {
    const int planned = outcome.frameCount;
    const int sent = std::clamp(
        outcome.kind == SUploadOutcome::ERefused ? outcome.refusedFrame - 1 : outcome.framesSent, 0,
        planned);
    const int rest = planned - sent;
    std::string text =
        std::to_string(sent) + " of the " + std::to_string(planned) +
        (planned == 1 ? " frame" : " frames") + (sent == 1 ? " was" : " were") + " sent and the " +
        (rest == 1 ? "other was" : "other " + std::to_string(rest) + " were") + " not";
    if (outcome.kind == SUploadOutcome::ERefused)
        text += " (the device refused frame " + std::to_string(outcome.refusedFrame) + ")";
    text += restKnown ? "; Upload Changes Only sends the rest." : "; UpLoad sends them all again.";
    return CString::FromUtf8(text);
}

}  // namespace

CString CPelionDlg::RefusedText(const CString& what, const upload_plan::SPlan& plan) {
    // The short dump's mark is the screen's; anything else, the device's.
    if (plan.record.m_dumpMissing > 0)
        return CString::FromUtf8("The screen was " + plan.refusal + ".");
    return CString::FromUtf8(what.ToUtf8() + " sent nothing: " + plan.refusal + ".");
}

const char16_t* CPelionDlg::ProgressName(bool busy, bool uploading) {
    if (!busy) return u"No transfer under way";
    return uploading ? u"Upload progress" : u"Download progress";
}

std::intptr_t CPelionDlg::OnSerialEvent(std::uintptr_t wParam, std::intptr_t) {
    m_link.OnPortEvent(wParam);
    WatchReply();
    return 0;
}

void CPelionDlg::OnDownLoad() {
    m_mode.m_frames.clear();
    m_mode.m_dump.clear();
    m_link.Download();
    WatchReply();
}

void CPelionDlg::OnLearn() {
    m_link.Learn();
    WatchReply();
}

void CPelionDlg::SetClock(std::function<CDeviceLink::Clock::time_point()> clock) {
    m_link.SetClock(std::move(clock));
}

void CPelionDlg::WatchReply() {
    const CDeviceLink::Clock::time_point deadline = m_link.NextDeadline();
    if (deadline == CDeviceLink::Clock::time_point::max()) {
        m_replyClock.stop();
        return;
    }
    // Looked at again at least this often, so that a clock of the tests'
    // own that jumps ahead is noticed soon.
    constexpr std::chrono::milliseconds kLookAgain{250};
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(std::max(deadline - m_link.Now(), {}));
    m_replyClock.start(static_cast<int>(std::min(left, kLookAgain).count()));
}

void CPelionDlg::OnReplyClock() {
    // A box of the ending wait may run the event loop: no second look inside.
    if (!m_link.Tick()) return;
    WatchReply();
}

void CPelionDlg::OnUpLoad() {
    m_link.ForgetReadBeforeUpload();
    StartUpload(true);
}

void CPelionDlg::StartUpload(bool backup) {
    // Only a screen nobody filled shows its changes, with the guests' names.
    const bool review = m_screenFrom == EScreenFrom::EStartUp;
    const upload_plan::SPlan plan = m_link.PlanUpload(
        UploadAsk(ScreenRecord(), false, backup, review ? KnownGuestNames() : phone_book::Names{}));
    switch (plan.step) {
        case upload_plan::EStep::EReadFirst:
            // As DownLoad reads, but the screen stays; the link keeps the backup.
            m_readBeforeUpload = true;
            m_link.ReadBeforeUpload();
            WatchReply();
            return;
        case upload_plan::EStep::ERefused:
            if (!plan.readFailed) {
                AfxMessageBox(RefusedText(u"UpLoad", plan));
            } else if (m_pSerial->IsOpen() &&
                       AfxMessageBox(ReadFailedText(plan), MB_YESNO | MB_DEFBUTTON2) == IDYES) {
                StartUpload(false);
            }
            return;
        case upload_plan::EStep::ESend:
            break;
    }
    // The start-up values or what was typed over them would replace
    // everything on the device: it says what, first.
    if (review && plan.changes && !ReviewPlan(EReview::EUpLoad, plan)) {
        return;
    }
    m_changesOnlyAsked = false;
    m_uploadBackup = backup;
    if (!m_workers.Start(CExchangeWorkers::EUpload, [this] { UploadThread(this); })) return;
    m_workers.Pause(kStartPause);
}

void CPelionDlg::AfterReadBeforeUpload() {
    if (!std::exchange(m_readBeforeUpload, false)) return;
    // Planned again on what came: the device known, or why nothing may go.
    StartUpload(true);
}

int CPelionDlg::UploadThread(CPelionDlg* dlg) {
    CPelionDlg& d = *dlg;
    d.SendCall([&d] { d.m_link.UploadStarting(); });
    d.m_mode.Reset();
    d.ScreenToRecord();
    // A copy that missed fields because the window is going must never
    // reach the device.
    if (d.m_workers.Stopped() || !d.IsWindow()) return 0;
    bool sending = false;
    d.SendCall([&] {
        if (d.m_stopAsked) {
            d.m_link.Session().UploadAbandoned();
            return;
        }
        sending = d.m_link.UploadPlanned(
            d.m_link.PlanUpload(d.UploadAsk(d.m_mode, d.m_changesOnlyAsked, d.m_uploadBackup, {})));
    });
    if (!sending) return 0;

    SUploadPacing pacing;
    pacing.onOwner = [&d](const std::function<void()>& call) {
        return d.SendCall(call) && !d.m_workers.Stopped();
    };
    // Its last call: a new upload may join this thread from here on.
    pacing.lastStep = [&d] { d.m_workers.Release(CExchangeWorkers::EUpload); };
    // Once a stop is asked only the pause between a command and its frame
    // is waited out: the frame follows its command whatever happens.
    pacing.pause = [&d](std::chrono::milliseconds pause) {
        return d.m_workers.Pause(pause, pause != kCommandPause);
    };
    d.m_link.RunUpload(pacing);
    return 0;
}

void CPelionDlg::OnRecord(const CPelionMode& record, std::size_t settingsArrived) {
    if (m_readBeforeUpload) {
        // The screen keeps what it shows; the upload goes on from the next turn.
        m_link.RecordShown();
        GetGate()->Post([this] { AfterReadBeforeUpload(); });
        return;
    }
    m_screenFrom = EScreenFrom::EDevice;
    // The controls stay disabled until the worker is done, so nothing else
    // touches the screen's record meanwhile.
    m_mode = record;
    m_settingsArrived = settingsArrived;
    m_refusedValues = profile::RefusedValues(record);
    if (!m_workers.Start(CExchangeWorkers::EParse, [this] { ParseThread(this); })) {
        // The screen keeps what it showed.
        m_link.RecordShown();
        return;
    }
    m_workers.Pause(kStartPause);
}

int CPelionDlg::ParseThread(CPelionDlg* dlg) {
    CPelionDlg& d = *dlg;
    d.RecordToScreen();
    if (d.m_workers.Stopped()) return 0;
    const std::size_t arrived = d.m_settingsArrived;
    if (arrived < DumpLayout::kSize) {
        // The box lives on the user-interface thread; a closing window skips it.
        d.SendCall([&d, arrived] {
            AfxMessageBox(IncompleteReplyText(arrived, d.m_dlgSerialSetting.RivalsWarning()));
        });
    }
    if (!d.m_refusedValues.empty()) {
        // One box names them all; the fields show them as they came.
        d.SendCall([&d] { AfxMessageBox(RefusedValuesText(d.m_refusedValues)); });
    }
    d.m_progress.SetPos(0);
    // Posted as the last act, so that the session's next dump may start a
    // worker that joins this one.
    d.GetGate()->Post([&d] { d.FinishParse(); });
    return 0;
}

void CPelionDlg::FinishParse() {
    m_workers.Join(CExchangeWorkers::EParse);
    m_link.RecordShown();
    // The worker filled the names from the phone book, if it could.
    TellPhoneBookProblem();
    // Bytes held meanwhile may have begun another reply.
    WatchReply();
}

void CPelionDlg::OnBusy(bool busy) {
    EnableControls(!busy);
    m_progress.SetAccessibleName(ProgressName(busy, m_link.Session().Uploading()));
}

void CPelionDlg::OnProgressRange(int maximum) {
    m_progress.SetRange32(0, maximum);
    m_progress.SetStep(1);
}

void CPelionDlg::OnProgress(int position) { m_progress.SetPos(position); }

void CPelionDlg::OnNotice(const SNotice& notice) {
    // A closing window tells nothing more.
    if (m_closing) return;
    if (m_readBeforeUpload) {
        switch (notice.kind) {
            case SNotice::ECompleteReceiver:
                return;
            case SNotice::ENoReply:
            case SNotice::EReplyBroken:
                // UpLoad's own box says the read failed.
                GetGate()->Post([this] { AfterReadBeforeUpload(); });
                return;
            default:
                break;
        }
    }
    switch (notice.kind) {
        case SNotice::ECompleteReceiver:
            AfxMessageBox(u"Complete receiver");
            break;
        case SNotice::EFrameRefused:
            AfxMessageBox(u"DownLoad Error.");
            break;
        case SNotice::ECompleteSet: {
            const SUploadResult& result = m_link.UploadResult();
            if (!result.whole) {
                AfxMessageBox(PartialUploadText(m_link.Session().UploadOutcome(),
                                                m_link.Knowledge().Known()));
                break;
            }
            // The screen is what the device holds now.
            m_screenFrom = EScreenFrom::EDevice;
            const CString note = UploadEnded();
            AfxMessageBox(u"Complete set");
            if (!note.IsEmpty()) AfxMessageBox(note);
            break;
        }
        case SNotice::EPortNotOpen:
            AfxMessageBox(u"Serial port isn't open.");
            break;
        case SNotice::ELearnedOk:
            MessageBox(u"RF_Learned OK!");
            break;
        case SNotice::ELearnedFail:
            MessageBox(u"RF_Learned fail!");
            break;
        case SNotice::EDisconnected:
            AfxMessageBox(DisconnectedText(notice, m_dlgSerialSetting.LostReason()));
            break;
        case SNotice::ENoReply:
        case SNotice::ENoLearnAnswer:
            AfxMessageBox(NoAnswerText(notice, m_dlgSerialSetting.RivalsWarning()));
            break;
        case SNotice::EReplyBroken:
            AfxMessageBox(BrokenReplyText(notice, m_dlgSerialSetting.RivalsWarning()));
            break;
    }
}

void CPelionDlg::OnLearning(bool learning, bool transferRunning) {
    GetDlgItem(IDC_LEARN)->SetWindowText(learning ? u"Learning...." : u"Learn");
    // A transfer gives its controls back when it ends.
    if (learning || !transferRunning) {
        for (int id : kLearnButtons) GetDlgItem(id)->EnableWindow(!learning);
    }
}

void CPelionDlg::OnPortLost() {
    m_readBeforeUpload = false;
    // An upload worker waiting out a pause asks for its next step at once.
    m_workers.InterruptPauses();
    if (m_pSerial->IsOpen()) m_pSerial->Close();
    GetDlgItem(IDC_LEARN)->SetWindowText(u"Learn");
    m_progress.SetPos(0);
    m_progress.SetAccessibleName(ProgressName(false, false));
    ShowPortClosed();
}

void CPelionDlg::OnBackupFailed(const std::string& text) { AfxMessageBox(CString::FromUtf8(text)); }

void CPelionDlg::StopWorkers() {
    m_workers.Stop();
    GetGate()->Close();
    // A write cut short by the close lets the upload worker see the flag.
    if (m_pSerial && m_pSerial->IsOpen()) m_pSerial->Close();
    m_workers.StopAndJoin();
}

bool CPelionDlg::TransferUnderWay() const {
    // A dump that is in, being shown, has nothing left to lose.
    using EState = CDeviceSession::EState;
    const CDeviceSession& session = m_link.Session();
    const EState state = session.State();
    return state == EState::EWaiting || state == EState::EReceiving ||
           state == EState::EUploading || session.Learning() ||
           m_workers.IsRunning(CExchangeWorkers::EUpload);
}

void CPelionDlg::StopAndClose() {
    if (m_closing) return;
    const auto uploading = [this] {
        return m_link.Session().Uploading() || m_workers.IsRunning(CExchangeWorkers::EUpload);
    };
    if (AfxMessageBox(StopQuestion(uploading()), MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    m_closing = true;
    if (uploading()) {
        // The frame under way is written whole; the pause after it is not
        // waited out.
        m_stopAsked = true;
        m_link.Session().RequestStop();
        m_workers.Hurry();
        // The worker's calls are served meanwhile.
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!uploading()) loop.quit();
        });
        look.start(10);
        if (uploading()) loop.exec();
    }
    // The files written so far stay; what the workers still do ends with the window.
    CQelDialog::OnCancel();
}
