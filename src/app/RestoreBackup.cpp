// Restore From Backup: the window menu's way back to what a backup of the
// device on the open port holds. The plan of the engine decides the frames,
// as for Upload Changes Only: only those that change what the device holds
// go out. A device not read since the port opened is read first, as UpLoad
// reads it, and that read is the backup of what it held.
// User-interface thread, except where the upload worker reads the request.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Backups.h"
#include "MessageBox.h"
#include "Pauses.h"
#include "PelionDlg.h"
#include "Profile.h"
#include "RestoreBackupDlg.h"
#include "ShownText.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The settings file of a set; empty when it has none.
std::string SettingsFileOf(const backups::Set& set) {
    for (const std::string& path : set.paths) {
        if (std::filesystem::path(path).extension() == ".json") return path;
    }
    return {};
}

}  // namespace

std::vector<backups::Set> CPelionDlg::BackupsOfOpenPort() const {
    const std::string port = m_link.PortName();
    std::vector<backups::Set> sets;
    for (backups::Set& set : backups::List(backups::Folder())) {
        if (set.port == port && !SettingsFileOf(set).empty()) sets.push_back(std::move(set));
    }
    return sets;
}

void CPelionDlg::OnRestoreBackup() {
    if (!WindowMenuAllows(IDM_RESTORE_BACKUP)) return;
    std::vector<backups::Set> sets = BackupsOfOpenPort();
    if (sets.empty()) {
        AfxMessageBox(FromQString(tr("No backup of the device on %1 is kept in %2.")
                                      .arg(Q(m_link.PortName()), Q(backups::Folder()))));
        return;
    }
    CRestoreBackupDlg chooser(sets, this);
    if (chooser.DoModal() != IDOK || chooser.m_nChosen < 0) return;
    const backups::Set& set = sets[static_cast<std::size_t>(chooser.m_nChosen)];
    const QString backup =
        tr("backup of %1 (%2, %3)")
            .arg(ToQString(BackupWhen(set)), ToQString(BackupKind(set)), Q(set.port));

    profile::Parsed parsed;
    try {
        parsed = profile::ParseGiven(profile::ReadFile(SettingsFileOf(set)));
    } catch (const profile::Error& error) {
        AfxMessageBox(
            FromQString(tr("The %1 was not read: %2.").arg(backup, ShownText(error.what()))));
        return;
    }
    if (const std::vector<profile::Problem> problems = profile::Check(parsed); !problems.empty()) {
        AfxMessageBox(FromQString(tr("The %1 is not restored; the screen would refuse:%2")
                                      .arg(backup, ProblemsWords(problems, true))));
        return;
    }
    upload_plan::SAsk ask = UploadAsk(parsed.record, true, true, KnownGuestNames());
    ask.wanted = std::move(parsed);
    // A read made for an earlier UpLoad is no read for this restore.
    m_link.ForgetReadBeforeUpload();
    PlanRestore(std::move(ask), backup);
}

void CPelionDlg::PlanRestore(upload_plan::SAsk ask, const QString& backup) {
    const upload_plan::SPlan plan = m_link.PlanUpload(ask);
    if (plan.step == upload_plan::EStep::EReadFirst) {
        // As UpLoad reads: the screen stays, the link keeps the backup.
        m_restoreAfterRead = SRestoreAsk{std::move(ask), backup};
        m_readBeforeUpload = true;
        m_link.ReadBeforeUpload();
        WatchReply();
        return;
    }
    if (!plan.MaySend()) {
        // Whether the whole backup may go without a read is the plan's to
        // say, as it is for UpLoad.
        upload_plan::SAsk whole = ask;
        whole.changesOnly = false;
        if (ask.changesOnly && m_link.PlanUpload(whole).readFailed) {
            if (m_link.IsOpen() &&
                AfxMessageBox(ReadFailedText(plan), MB_YESNO | MB_DEFBUTTON2) == IDYES) {
                whole.backup = false;
                PlanRestore(std::move(whole), backup);
            }
            return;
        }
        AfxMessageBox(FromQString(tr("The %1 is not restored: %2.")
                                      .arg(backup, plan.refusal.empty()
                                                       ? tr("the device's settings are not known")
                                                       : RefusalWords(plan))));
        return;
    }
    // A restore without a read (the user's Yes above) has nothing to review.
    if (ask.changesOnly) {
        if (!plan.changes) {
            AfxMessageBox(FromQString(tr("The %1 is not restored: %2.")
                                          .arg(backup, tr("the device's settings are not known"))));
            return;
        }
        if (plan.sending.empty()) {
            AfxMessageBox(FromQString(tr("Nothing to send: the device holds what the %1 holds, as"
                                         " of its last download or upload.")
                                          .arg(backup)));
            return;
        }
        const int settings = static_cast<int>(plan.changes->changes.size());
        const QString text =
            tr("Restoring the %1 will send %2, and change %n setting(s) on the device:", nullptr,
               settings)
                .arg(backup, FramesWords(plan));
        if (AfxMessageBoxWithDetail(FromQString(text), FromQString(ChangesDetail(plan)),
                                    MB_OKCANCEL) != IDOK)
            return;
    }
    // The device may have gone while a box was up.
    if (!WindowMenuAllows(IDM_RESTORE_BACKUP)) return;

    // The screen shows what the device is to hold, and the upload sends the
    // backup's record as it was reviewed.
    m_restoring = ask;
    m_mode = plan.record;
    RecordToScreen();
    m_screenFrom = EScreenFrom::EFile;
    m_changesOnlyAsked = ask.changesOnly;
    m_uploadBackup = ask.backup;
    if (!m_workers.Start(CExchangeWorkers::EUpload, [this] { UploadThread(this); })) {
        m_restoring.reset();
        m_changesOnlyAsked = false;
        return;
    }
    m_workers.Pause(kStartPause);
}
