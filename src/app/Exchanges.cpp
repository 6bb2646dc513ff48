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
#include "Serial.h"
#include "ShownText.h"
#include "Translate.h"

namespace {

// What Learn disables while the device learns.
constexpr int kLearnButtons[] = {IDC_LEARN, IDC_DOWNLOAD, IDC_UPLOAD, IDC_OPTION};

QString Name(const std::string& text) { return QString::fromStdString(text); }

// A sentence that names who else may take the replies goes after the text.
CString WithRivals(QString text, const std::string& rivals) {
    if (!rivals.empty()) text += u' ' + ShownText(rivals);
    return FromQString(text);
}

CString IncompleteReplyText(std::size_t arrived, const std::string& rivals) {
    return WithRivals(
        QCoreApplication::translate("CPelionDlg",
                                    "The device's reply was incomplete: %1 of the %2 bytes of its"
                                    " settings arrived. Fields the reply did not reach are shown"
                                    " empty, OFF or 0.")
            .arg(arrived)
            .arg(DumpLayout::kSize),
        rivals);
}

CString DisconnectedText(const SNotice& notice, const std::string& networkReason) {
    if (!networkReason.empty()) {
        // A device server's port is lost with its connection, not its device:
        // the reason's sentence, without its full stop, comes first.
        QString reason = ShownText(networkReason);
        if (reason.endsWith(u'.')) reason.chop(1);
        if (notice.duringUpload) {
            return FromQString(
                QCoreApplication::translate("CPelionDlg",
                                            "%1 after %2 of the %3 frames were sent. The port is"
                                            " closed; open it again under Option.")
                    .arg(reason)
                    .arg(notice.framesSent)
                    .arg(notice.frameCount));
        }
        return FromQString(QCoreApplication::translate(
                               "CPelionDlg", "%1. The port is closed; open it again under Option.")
                               .arg(reason));
    }
    if (notice.duringUpload) {
        return FromQString(
            QCoreApplication::translate("CPelionDlg",
                                        "The device on %1 was disconnected after %2 of the %3"
                                        " frames were sent. The port is closed; open it again"
                                        " under Option.")
                .arg(Name(notice.port))
                .arg(notice.framesSent)
                .arg(notice.frameCount));
    }
    return FromQString(QCoreApplication::translate("CPelionDlg",
                                                   "The device on %1 was disconnected. The port"
                                                   " is closed; open it again under Option.")
                           .arg(Name(notice.port)));
}

CString NoAnswerText(const SNotice& notice, const std::string& rivals) {
    const QString text =
        notice.kind == SNotice::ENoLearnAnswer
            ? QCoreApplication::translate(
                  "CPelionDlg",
                  "No learning answer from the device on %1 within %2. Check the port and the"
                  " line settings under Option.")
            : QCoreApplication::translate(
                  "CPelionDlg",
                  "No answer from the device on %1 within %2. Check the port and the line"
                  " settings under Option.");
    return WithRivals(text.arg(Name(notice.port), SecondsWords(notice.waited)), rivals);
}

CString BrokenReplyText(const SNotice& notice, const std::string& rivals) {
    return WithRivals(QCoreApplication::translate(
                          "CPelionDlg",
                          "The reply of the device on %1 stopped after %2 bytes without its end,"
                          " so it is not the device's settings. The screen keeps what it showed;"
                          " try DownLoad again.")
                          .arg(Name(notice.port))
                          .arg(notice.replyBytes),
                      rivals);
}

}  // namespace

CString CPelionDlg::ProgressName(bool busy, bool uploading) {
    if (!busy) return FromQString(tr("No transfer under way"));
    return FromQString(uploading ? tr("Upload progress") : tr("Download progress"));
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
    m_changesOnlyAsked = false;
    if (!m_workers.Start(CExchangeWorkers::EUpload, [this] { UploadThread(this); })) return;
    m_workers.Pause(kStartPause);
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
        sending = d.m_link.UploadPlanned(
            d.m_link.PlanUpload(d.UploadAsk(d.m_mode, d.m_changesOnlyAsked, {})));
    });
    if (!sending) return 0;

    SUploadPacing pacing;
    pacing.onOwner = [&d](const std::function<void()>& call) {
        return d.SendCall(call) && !d.m_workers.Stopped();
    };
    // Its last call: a new upload may join this thread from here on.
    pacing.lastStep = [&d] { d.m_workers.Release(CExchangeWorkers::EUpload); };
    pacing.pause = [&d](std::chrono::milliseconds pause) { return d.m_workers.Pause(pause); };
    d.m_link.RunUpload(pacing);
    return 0;
}

void CPelionDlg::OnRecord(const CPelionMode& record, std::size_t settingsArrived) {
    // The controls stay disabled until the worker is done, so nothing else
    // touches the screen's record meanwhile.
    m_mode = record;
    m_settingsArrived = settingsArrived;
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
    switch (notice.kind) {
        case SNotice::ECompleteReceiver:
            AfxMessageBox(FromQString(tr("Complete receiver")));
            break;
        case SNotice::EFrameRefused:
            AfxMessageBox(FromQString(tr("DownLoad Error.")));
            break;
        case SNotice::ECompleteSet: {
            const CString note = UploadEnded();
            AfxMessageBox(FromQString(tr("Complete set")));
            if (!note.IsEmpty()) AfxMessageBox(note);
            break;
        }
        case SNotice::EPortNotOpen:
            AfxMessageBox(FromQString(tr("Serial port isn't open.")));
            break;
        case SNotice::ELearnedOk:
            MessageBox(FromQString(tr("RF_Learned OK!")));
            break;
        case SNotice::ELearnedFail:
            MessageBox(FromQString(tr("RF_Learned fail!")));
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
    GetDlgItem(IDC_LEARN)->SetWindowText(FromQString(learning ? tr("Learning....") : LearnText()));
    // A transfer gives its controls back when it ends.
    if (learning || !transferRunning) {
        for (int id : kLearnButtons) GetDlgItem(id)->EnableWindow(!learning);
    }
}

void CPelionDlg::OnPortLost() {
    // An upload worker waiting out a pause asks for its next step at once.
    m_workers.InterruptPauses();
    if (m_pSerial->IsOpen()) m_pSerial->Close();
    GetDlgItem(IDC_LEARN)->SetWindowText(FromQString(LearnText()));
    m_progress.SetPos(0);
    m_progress.SetAccessibleName(ProgressName(false, false));
    ShowPortClosed();
}

void CPelionDlg::OnBackupFailed(const std::string& text) {
    AfxMessageBox(FromQString(ShownText(text)));
}

void CPelionDlg::StopWorkers() {
    m_workers.Stop();
    GetGate()->Close();
    // A write cut short by the close lets the upload worker see the flag.
    if (m_pSerial && m_pSerial->IsOpen()) m_pSerial->Close();
    m_workers.StopAndJoin();
}
