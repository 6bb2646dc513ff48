// The window's side of the exchanges: the handlers hand the conversation to
// the link, the workers pace the upload's steps and fill the screen from a
// downloaded record, and the link's listener calls become controls and
// boxes. Everything here runs on the user-interface thread except the two
// worker procedures, which reach the window only through sent and posted
// calls.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "MemoryMap.h"
#include "MessageBox.h"
#include "Pauses.h"
#include "PelionDlg.h"
#include "PortDriver.h"
#include "Profile.h"
#include "Protocol.h"
#include "ShownText.h"
#include "Translate.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// What Learn disables while the device learns.
constexpr int kLearnButtons[] = {IDC_LEARN, IDC_DOWNLOAD, IDC_UPLOAD, IDC_OPTION};

QString Name(const std::string& text) { return QString::fromStdString(text); }

// A sentence that names who else may take the replies goes after the text.
CString WithRivals(QString text, const std::string& rivals) {
    if (!rivals.empty()) text += u' ' + ShownText(rivals);
    return FromQString(text);
}

CString RefusedValuesText(const std::vector<profile::Problem>& refused) {
    return FromQString(QCoreApplication::translate(
                           "CPelionDlg",
                           "The device's reply holds values the field checks refuse; it may not"
                           " be the device's own (a line that echoes or adds noise). Check them"
                           " before you upload:%1")
                           .arg(ProblemsWords(refused, true)));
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

// Whole seconds, at least one: "about 60 s left".
long long SecondsLeft(std::chrono::milliseconds left) {
    return std::max<long long>(1, (left.count() + 999) / 1000);
}

// What closing asks during a transfer, and how one that did not end
// whole ended.

CString StopQuestion(bool uploading) {
    return FromQString(uploading ? QCoreApplication::translate(
                                       "CPelionDlg",
                                       "An upload is under way. Stop it once the frame being sent"
                                       " is written, and close the window?")
                                 : QCoreApplication::translate(
                                       "CPelionDlg",
                                       "An exchange with the device is under way. Stop it and"
                                       " close the window?"));
}

// One sentence: how far it got and what sends the rest. A refused frame
// counts with the rest: the device did not take it.
CString PartialUploadText(const SUploadOutcome& outcome, bool restKnown) {
    const int planned = outcome.frameCount;
    const int sent = std::clamp(
        outcome.kind == SUploadOutcome::ERefused ? outcome.refusedFrame - 1 : outcome.framesSent, 0,
        planned);
    const int rest = planned - sent;
    const QString sentPart =
        (sent == 1 ? QCoreApplication::translate("CPelionDlg", "%1 of the %n frame(s) was sent", "",
                                                 planned)
                   : QCoreApplication::translate("CPelionDlg", "%1 of the %n frame(s) were sent",
                                                 "", planned))
            .arg(sent);
    const QString restPart =
        rest == 1 ? QCoreApplication::translate("CPelionDlg", "the other was not")
                  : QCoreApplication::translate("CPelionDlg", "the other %1 were not").arg(rest);
    const QString then =
        restKnown ? QCoreApplication::translate("CPelionDlg", "Upload Changes Only sends the rest.")
                  : QCoreApplication::translate("CPelionDlg", "UpLoad sends them all again.");
    if (outcome.kind == SUploadOutcome::ERefused) {
        return FromQString(
            QCoreApplication::translate("CPelionDlg", "%1 and %2 (the device refused frame %3); %4")
                .arg(sentPart, restPart, QString::number(outcome.refusedFrame), then));
    }
    return FromQString(
        QCoreApplication::translate("CPelionDlg", "%1 and %2; %3").arg(sentPart, restPart, then));
}

}  // namespace

CString TransferWords(bool uploading, int position, int maximum, int baudRate) {
    if (maximum <= 0) return {};
    const int done = std::clamp(position, 0, maximum);
    if (uploading) {
        if (done == maximum)
            return FromQString(
                QCoreApplication::translate("CPelionDlg", "all %1 frames sent").arg(maximum));
        // The frame on its way and those behind it, each with its pauses; the
        // line time of a frame is a few per cent of them.
        const std::chrono::milliseconds perFrame = kCommandPause + kFramePause;
        return FromQString(
            QCoreApplication::translate("CPelionDlg", "frame %1 of %2, about %3 s left")
                .arg(done + 1)
                .arg(maximum)
                .arg(SecondsLeft((maximum - done) * perFrame)));
    }
    if (done == maximum)
        return FromQString(
            QCoreApplication::translate("CPelionDlg", "all %1 bytes received").arg(maximum));
    const long long bits = static_cast<long long>(maximum - done) * protocol::kBitTimesPerByte;
    const std::chrono::milliseconds left{baudRate > 0 ? bits * 1000 / baudRate : 0};
    return FromQString(QCoreApplication::translate("CPelionDlg", "byte %1 of %2, about %3 s left")
                           .arg(done)
                           .arg(maximum)
                           .arg(SecondsLeft(left)));
}

CString CPelionDlg::RefusedText(const CString& lead, const upload_plan::SPlan& plan) {
    // The short dump's mark is the screen's; anything else, the device's.
    if (plan.record.m_dumpMissing > 0)
        return FromQString(tr("The screen was %1.").arg(RefusalWords(plan)));
    return FromQString(tr("%1: %2.").arg(ToQString(lead), RefusalWords(plan)));
}

CString CPelionDlg::ReadFailedText(const upload_plan::SPlan& plan) {
    return FromQString(tr("UpLoad sent nothing: %1, so no backup holds what it has. UpLoad"
                          " anyway, without a backup? The device then holds only what the"
                          " screen shows.")
                           .arg(RefusalWords(plan)));
}

CString CPelionDlg::ProgressName(bool busy, bool uploading) {
    if (!busy) return FromQString(tr("No transfer under way"));
    return FromQString(uploading ? tr("Upload progress") : tr("Download progress"));
}

std::intptr_t CPelionDlg::OnSerialEvent(std::uintptr_t, std::intptr_t) {
    m_link.FeedAnnounced();
    WatchReply();
    return 0;
}

void CPelionDlg::OnDownLoad() {
    m_mode.Reset();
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
                AfxMessageBox(RefusedText(FromQString(tr("UpLoad sent nothing")), plan));
            } else if (m_link.IsOpen() &&
                       AfxMessageBox(ReadFailedText(plan), MB_YESNO | MB_DEFBUTTON2) == IDYES) {
                StartUpload(false);
            }
            return;
        case upload_plan::EStep::ESend:
            break;
    }
    // The start-up values or what was typed over them would replace
    // everything on the device: it says what, first, unless nothing changes.
    if (review && plan.changes && !plan.changes->Same() && !ReviewPlan(EReview::EUpLoad, plan)) {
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
    if (std::optional<SRestoreAsk> restore = std::exchange(m_restoreAfterRead, std::nullopt)) {
        PlanRestore(std::move(restore->ask), restore->backup);
        return;
    }
    StartUpload(true);
}

int CPelionDlg::UploadThread(CPelionDlg* dlg) {
    CPelionDlg& d = *dlg;
    // A restore sends the backup it reviewed; every other upload the screen.
    std::optional<upload_plan::SAsk> restoring;
    SUploadHooks hooks;
    hooks.onOwner = [&d](const std::function<void()>& call) {
        return d.SendCall(call) && !d.m_workers.Stopped();
    };
    hooks.prepare = [&] {
        d.SendCall([&] { restoring = std::exchange(d.m_restoring, std::nullopt); });
        if (!restoring) {
            d.m_mode.Reset();
            d.ScreenToRecord();
        }
        // A copy that missed fields because the window is going must never
        // reach the device.
        return !d.m_workers.Stopped() && d.IsWindow();
    };
    hooks.plan = [&]() -> std::optional<upload_plan::SPlan> {
        if (d.m_stopAsked) return std::nullopt;
        return d.m_link.PlanUpload(
            restoring ? *restoring
                      : d.UploadAsk(d.m_mode, d.m_changesOnlyAsked, d.m_uploadBackup, {}));
    };
    // Its last call: a new upload may join this thread from here on.
    hooks.lastStep = [&d] { d.m_workers.Release(CExchangeWorkers::EUpload); };
    // Once a stop is asked only the pause between a command and its frame
    // is waited out: the frame follows its command whatever happens.
    hooks.pause = [&d](std::chrono::milliseconds pause) {
        return d.m_workers.Pause(pause, pause != kCommandPause);
    };
    d.m_link.Upload(hooks);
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
            AfxMessageBox(IncompleteReplyText(arrived, d.m_link.RivalsWarning()));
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
    m_progress.SetAccessibleName(ProgressName(busy, m_link.Uploading()));
    if (!busy) ShowTransferWords({});
}

void CPelionDlg::OnProgressRange(int maximum) {
    m_progress.SetRange32(0, maximum);
    m_progress.SetStep(1);
}

void CPelionDlg::OnProgress(int position) {
    int lower = 0;
    int upper = 0;
    m_progress.GetRange(lower, upper);
    const int baudRate = m_dlgSerialSetting.BaudRate();
    // The bar going back to 0 at the end says nothing more.
    const bool ended = !m_link.TransferRunning() ||
                       (m_link.Uploading() && position == 0 && m_link.FramesSent() > 0);
    // The words first: whoever watches the bar move reads them with it.
    ShowTransferWords(ended ? CString()
                            : TransferWords(m_link.Uploading(), position, upper, baudRate));
    m_progress.SetPos(position);
}

void CPelionDlg::ShowTransferWords(const CString& words) {
    m_progress.SetText(words);
    m_progress.SetAccessibleDescription(words);
}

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
            AfxMessageBox(FromQString(tr("Complete receiver")));
            break;
        case SNotice::EFrameRefused:
            AfxMessageBox(FromQString(tr("DownLoad Error.")));
            break;
        case SNotice::ECompleteSet: {
            const SUploadResult& result = m_link.UploadResult();
            if (!result.whole) {
                AfxMessageBox(PartialUploadText(m_link.UploadOutcome(), m_link.DeviceKnown()));
                break;
            }
            // The screen is what the device holds now.
            m_screenFrom = EScreenFrom::EDevice;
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
            AfxMessageBox(DisconnectedText(notice, m_link.LostReason()));
            break;
        case SNotice::ENoReply:
        case SNotice::ENoLearnAnswer:
            AfxMessageBox(NoAnswerText(notice, m_link.RivalsWarning()));
            break;
        case SNotice::EReplyBroken:
            AfxMessageBox(BrokenReplyText(notice, m_link.RivalsWarning()));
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
    m_readBeforeUpload = false;
    m_restoreAfterRead.reset();
    // An upload worker waiting out a pause asks for its next step at once.
    m_workers.InterruptPauses();
    m_link.ClosePort();
    GetDlgItem(IDC_LEARN)->SetWindowText(FromQString(LearnText()));
    m_progress.SetPos(0);
    m_progress.SetAccessibleName(ProgressName(false, false));
    ShowTransferWords({});
    ShowPortClosed();
}

void CPelionDlg::OnBackupFailed(const std::string& text) {
    AfxMessageBox(FromQString(ShownText(text)));
}

void CPelionDlg::StopWorkers() {
    m_workers.Stop();
    GetGate()->Close();
    // A write cut short by the close lets the upload worker see the flag.
    m_link.ClosePort();
    m_workers.StopAndJoin();
}

bool CPelionDlg::TransferUnderWay() const {
    // A dump that is in, being shown, has nothing left to lose.
    return m_link.Exchanging() || m_workers.IsRunning(CExchangeWorkers::EUpload);
}

void CPelionDlg::StopAndClose() {
    if (m_closing) return;
    const auto uploading = [this] {
        return m_link.Uploading() || m_workers.IsRunning(CExchangeWorkers::EUpload);
    };
    if (AfxMessageBox(StopQuestion(uploading()), MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    m_closing = true;
    if (uploading()) {
        // The frame under way is written whole; the pause after it is not
        // waited out.
        m_stopAsked = true;
        m_link.RequestUploadStop();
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
