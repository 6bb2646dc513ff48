// The window menu's entries above About: settings files, guest number files,
// the changes-only upload and the backup folder. Everything here runs on the
// user-interface thread.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "Backups.h"
#include "FileDialog.h"
#include "GuestRows.h"
#include "Language.h"
#include "MemoryMap.h"
#include "MessageBox.h"
#include "Pauses.h"
#include "PelionDlg.h"
#include "PortDriver.h"
#include "Profile.h"
#include "SafeText.h"
#include "Settings.h"
#include "SettingsTable.h"
#include "ShownText.h"

namespace {

// The filter is translated when a dialog asks for it; a constant set up before main would be made
// before any translator was installed. The "CPelionDlg" context keeps it with the texts of the
// class's own tr().
CString SettingsFilter() {
    return FromQString(
        QCoreApplication::translate("CPelionDlg", "Settings files (*.json);;All files (*)"));
}
CString GuestFilter() {
    return FromQString(
        QCoreApplication::translate("CPelionDlg", "Guest lists (*.csv *.txt);;All files (*)"));
}

CString Utf8(const std::string& text) { return CString::FromUtf8(text); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The language entries' commands, in the order of Languages().
constexpr unsigned kLanguageCommands[] = {IDM_LANGUAGE_FIRST, IDM_LANGUAGE_FIRST + 0x10,
                                          IDM_LANGUAGE_FIRST + 0x20, IDM_LANGUAGE_FIRST + 0x30};

// What an import did, in the words of guest_rows::ReportText.
QString ImportReport(const std::string& file, const guest_rows::Import& import) {
    // The count is passed as the number of the translation, so %n is filled in and the plural form
    // chosen by the window's language. It is an int there, hence the cast.
    const int added = static_cast<int>(import.added.size());
    QString text =
        QCoreApplication::translate("CPelionDlg", "%n guest number(s) added from %1.", "", added)
            .arg(Q(EscapeControls(file)));
    if (import.refused.empty()) return text;
    text += QStringLiteral("\n\n") + QCoreApplication::translate("CPelionDlg", "Not added:");
    for (const guest_rows::RefusedRow& row : import.refused) {
        // The cell is clipped first and its control characters escaped after that. Cell and reason
        // go in by one arg call: a cell that holds "%3" stays as typed, while with two calls the
        // reason would be put inside it too.
        text += u'\n' + QCoreApplication::translate("CPelionDlg", "Line %1: \"%2\", %3")
                            .arg(row.line)
                            .arg(Q(EscapeControls(Clipped(row.cell))), ShownText(row.reason));
    }
    return text;
}

// Cuts a path to its last part for the message boxes: "/home/me/guests.csv" is named "guests.csv".
std::string FileName(const CString& path) {
    return QFileInfo(ToQString(path)).fileName().toStdString();
}

}  // namespace

void CPelionDlg::AppendWindowMenuEntries(CMenu* menu) {
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, IDM_OPEN_SETTINGS,
                     FromQString(tr("&Open Settings File...\tCtrl+O")));
    menu->AppendMenu(MF_STRING, IDM_SAVE_SETTINGS,
                     FromQString(tr("&Save Settings File As...\tCtrl+S")));
    menu->AppendMenu(MF_STRING, IDM_IMPORT_GUESTS, FromQString(tr("&Import Guest Numbers...")));
    menu->AppendMenu(MF_STRING, IDM_EXPORT_GUESTS, FromQString(tr("&Export Guest Numbers...")));
    menu->AppendMenu(MF_STRING, IDM_FORGET_NAMES,
                     FromQString(tr("&Forget Names of Ticked Guests")));
    menu->AppendMenu(MF_STRING, IDM_UPLOAD_CHANGES, FromQString(tr("Upload &Changes Only")));
    menu->AppendMenu(MF_STRING, IDM_COMPARE_DEVICE, FromQString(tr("Compare With &Device")));
    menu->AppendMenu(MF_STRING, IDM_RESTORE_BACKUP, FromQString(tr("&Restore From Backup...")));
    menu->AppendMenu(MF_STRING, IDM_SHOW_BACKUPS, FromQString(tr("Show &Backups")));
    AppendLanguageMenu(menu);
    // The labels above only spell the two keys. The keys themselves are registered here for the
    // same commands, so a label and its key need to change together.
    AddSystemMenuShortcut(IDM_OPEN_SETTINGS, QKeySequence(Qt::CTRL | Qt::Key_O));
    AddSystemMenuShortcut(IDM_SAVE_SETTINGS, QKeySequence(Qt::CTRL | Qt::Key_S));
}

void CPelionDlg::AppendLanguageMenu(CMenu* menu) {
    CMenu languages;
    const std::span<const SLanguage> all = Languages();
    // The same index walks Languages() and kLanguageCommands here, in OnChooseLanguage and in
    // OnInitSystemMenu. A language added to Languages() therefore needs an id at the same position
    // in the table, which otherwise would be read past its end, and a case in WindowMenuAllows,
    // which answers false for ids it does not list.
    for (std::size_t i = 0; i < all.size(); ++i) {
        languages.AppendMenu(MF_STRING, kLanguageCommands[i], CString(all[i].name));
    }
    menu->AppendPopup(FromQString(tr("&Language")), languages);
}

void CPelionDlg::OnChooseLanguage(unsigned command) {
    const std::span<const SLanguage> all = Languages();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (kLanguageCommands[i] != command) continue;
        const QString code = QLatin1String(all[i].code);
        // The choice is stored before it is compared with the running language. Picking the
        // running language thus takes back an earlier choice of another one, and does so without a
        // box.
        KeepChosenLanguage(SettingsFilePath(), code);
        // The window's texts were set as it was built; they change when it is
        // built again.
        if (code != InstalledLanguage()) {
            AfxMessageBox(FromQString(tr("Torvane will show %1 from its next start.")
                                          .arg(QString::fromUtf16(all[i].name))));
        }
        return;
    }
}

// The one place that decides whether an entry may run now. OnInitSystemMenu greys the entries by
// it, and the handlers that touch the screen or the device ask it again on entry, as the state can
// change after the menu was drawn.
bool CPelionDlg::WindowMenuAllows(unsigned command) const {
    // A transfer rewrites the screen or reads it for the device. The upload
    // worker reads it from the UpLoad click on, before the session hears of
    // the upload; the parse worker fills it.
    const bool idle = !m_link.TransferRunning() && !m_link.Learning() &&
                      !m_workers.IsRunning(CExchangeWorkers::EUpload) &&
                      !m_workers.IsRunning(CExchangeWorkers::EParse);
    // What may change the screen or the device follows UpLoad.
    const bool changing = idle && m_btnUpLoad.IsWindowEnabled();
    switch (command) {
        case IDM_OPEN_SETTINGS:
        case IDM_IMPORT_GUESTS:
            return changing;
        case IDM_LANGUAGE_FIRST:
        case IDM_LANGUAGE_FIRST + 0x10:
        case IDM_LANGUAGE_FIRST + 0x20:
        case IDM_LANGUAGE_FIRST + 0x30:
            return true;
        // A changes-only upload is worked out against what the device holds, so the device has to
        // be known as well as its port open. Without that there would be nothing to compare the
        // screen with.
        case IDM_UPLOAD_CHANGES:
            return changing && m_link.DeviceKnown() && m_link.IsOpen();
        case IDM_RESTORE_BACKUP:
            // A device not known is read first.
            return changing && m_link.IsOpen();
        case IDM_COMPARE_DEVICE:
            // Comparing sends nothing to the device, so it asks for an idle link but does not
            // follow the UpLoad button as the changes-only upload does.
            return idle && m_link.DeviceKnown() && m_link.IsOpen();
        case IDM_SAVE_SETTINGS:
        case IDM_EXPORT_GUESTS:
            return idle;
        case IDM_FORGET_NAMES:
            return changing;
        case IDM_SHOW_BACKUPS:
            return true;
        default:
            return false;
    }
}

void CPelionDlg::OnInitSystemMenu(CMenu* menu) {
    // The language the window starts in next time is ticked.
    const QString next = StartLanguage(SettingsFilePath());
    const std::span<const SLanguage> all = Languages();
    for (std::size_t i = 0; i < all.size(); ++i) {
        menu->CheckMenuItem(kLanguageCommands[i], next == QLatin1String(all[i].code));
    }
    // The language entries are not in this list: WindowMenuAllows answers true for them in any
    // state, so they need no greying.
    for (unsigned command : {IDM_OPEN_SETTINGS, IDM_SAVE_SETTINGS, IDM_IMPORT_GUESTS,
                             IDM_EXPORT_GUESTS, IDM_FORGET_NAMES, IDM_UPLOAD_CHANGES,
                             IDM_COMPARE_DEVICE, IDM_RESTORE_BACKUP, IDM_SHOW_BACKUPS}) {
        menu->EnableMenuItem(command, WindowMenuAllows(command) ? MF_ENABLED : MF_GRAYED);
    }
}

// Reads the screen into m_mode and returns a copy. The reset comes first so that no value of an
// earlier record is left where ScreenToRecord writes nothing. Each call overwrites m_mode, so a
// caller that still needs the old record has to copy it before.
CPelionMode CPelionDlg::ScreenRecord() {
    m_mode.Reset();
    ScreenToRecord();
    return m_mode;
}

// Shows the open or save dialog and returns the chosen path, or an empty string when none was
// chosen, which the callers take as a silent end. The open, save, import and export commands share
// m_lastFolder: after "/a/b/x.json" is opened, an export starts in "/a/b". A dialog left without a
// name does not move it, and until a first choice the home folder is used.
CString CPelionDlg::AskFileName(bool save, const CString& title, const CString& fileName,
                                const CString& filter, const CString& suffix) {
    FileDialogRequest request;
    request.save = save;
    request.title = title;
    request.folder = m_lastFolder.IsEmpty() ? FromQString(QDir::homePath()) : m_lastFolder;
    request.fileName = fileName;
    request.filter = filter;
    request.suffix = suffix;
    request.owner = GetWidget();
    const CString path = GetFileName(request);
    if (!path.IsEmpty()) m_lastFolder = FromQString(QFileInfo(ToQString(path)).absolutePath());
    return path;
}

void CPelionDlg::OnOpenSettingsFile() {
    if (!WindowMenuAllows(IDM_OPEN_SETTINGS)) return;
    const CString path =
        AskFileName(false, FromQString(tr("Open Settings File")), {}, SettingsFilter(), {});
    if (path.IsEmpty()) return;
    profile::Parsed parsed;
    try {
        parsed = profile::ParseGiven(profile::ReadFile(path.ToUtf8()));
    } catch (const profile::Error& error) {
        AfxMessageBox(FromQString(
            tr("%1 was not opened: %2.").arg(Q(FileName(path)), ShownText(error.what()))));
        return;
    }
    // The file is read, parsed and checked before anything in the window changes. A single refused
    // value therefore turns the whole file down and leaves the record, the guest names and the
    // screen as they were; the box lists each problem on its own line.
    const std::vector<profile::Problem> problems = profile::Check(parsed);
    if (!problems.empty()) {
        AfxMessageBox(FromQString(tr("%1 was not opened; the screen would refuse:%2")
                                      .arg(Q(FileName(path)), ProblemsWords(problems, true))));
        return;
    }
    // A setting the file leaves out keeps what the screen shows.
    m_mode = profile::Fill(parsed, ScreenRecord());
    // The record and the names that came with it are both in place before RecordToScreen shows
    // them.
    m_screenFrom = EScreenFrom::EFile;
    GiveGuestNames(parsed.names);
    RecordToScreen();
    // A short dump is no reason to refuse the file: the screen is filled by now, and the box only
    // warns. With 10 bytes missing it says that DumpLayout::kSize - 10 of the DumpLayout::kSize
    // bytes came.
    if (const std::size_t missing = parsed.record.m_dumpMissing; missing > 0) {
        AfxMessageBox(FromQString(
            tr("%1 was made from a short dump: only %2 of the %3 settings bytes came, and the"
               " fields they did not reach show empty, OFF or 0. Check every field before"
               " UpLoad.")
                .arg(Q(FileName(path)))
                .arg(DumpLayout::kSize - missing)
                .arg(DumpLayout::kSize)));
    }
}

void CPelionDlg::OnSaveSettingsFile() {
    if (!WindowMenuAllows(IDM_SAVE_SETTINGS)) return;
    const CString path = AskFileName(true, FromQString(tr("Save Settings File As")),
                                     u"settings.json", SettingsFilter(), u"json");
    if (path.IsEmpty()) return;
    try {
        // The screen is read after the dialog has closed, so the file gets what the window shows
        // at that moment. Building the text is inside the try as well, so a profile::Error from
        // Write is reported in the same way as one from the disk.
        profile::WriteFileAtomically(path.ToUtf8(),
                                     profile::Write(ScreenRecord(), ListedGuestNames()));
    } catch (const profile::Error& error) {
        AfxMessageBox(FromQString(
            tr("%1 was not saved: %2.").arg(Q(FileName(path)), ShownText(error.what()))));
    }
}

void CPelionDlg::OnImportGuests() {
    if (!WindowMenuAllows(IDM_IMPORT_GUESTS)) return;
    const CString path =
        AskFileName(false, FromQString(tr("Import Guest Numbers")), {}, GuestFilter(), {});
    if (path.IsEmpty()) return;
    std::string text;
    try {
        text = profile::ReadFile(path.ToUtf8());
    } catch (const profile::Error& error) {
        AfxMessageBox(FromQString(
            tr("%1 was not read: %2.").arg(Q(FileName(path)), ShownText(error.what()))));
        return;
    }
    // Column 0 of the list shows the row's position, column 1 the number and column 2 the name.
    // ReadRows gets the numbers already listed along with the limit kMaxGuests, and sorts the
    // file's lines into those to add and those refused with a reason.
    std::vector<std::string> listed;
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        listed.push_back(m_listGuest.GetItemText(row, 1).ToUtf8());
    }
    const guest_rows::Import import = guest_rows::ReadRows(text, listed, kMaxGuests);
    // The file's names are handed over before any name is looked up for a row, so that the rows
    // below can show them. The phone book is fetched once and serves both loops.
    GiveGuestNames(import.names);
    const phone_book::Names book = PhoneBookNames();
    // Listed numbers take the names the file gives them.
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        const CString number = m_listGuest.GetItemText(row, 1);
        // Only rows whose number the file names are written again; the others keep the name they
        // show.
        if (import.names.count(number.ToUtf8()) != 0)
            m_listGuest.SetItemText(row, 2, GuestNameFor(number, book));
    }
    // As "Add" appends: the next row, numbered by its position.
    for (const std::string& number : import.added) {
        // The count taken before the insert is the new row's index, and one more is its label:
        // with 4 guests listed, the next goes in at index 4 and reads "5".
        const int rows = m_listGuest.GetItemCount();
        const int row = m_listGuest.InsertItem(rows, CString::Format(u"%d", rows + 1));
        m_listGuest.SetItemText(row, 1, Utf8(number));
        m_listGuest.SetItemText(row, 2, GuestNameFor(Utf8(number), book));
    }
    // Both loops write to the list control alone, so the table is brought in line once, after the
    // last row. The report follows when the import is done: refused lines do not undo the numbers
    // that were added.
    GuestListToTable();
    MessageBox(FromQString(ImportReport(FileName(path), import)), CString(), MB_OK);
}

void CPelionDlg::OnExportGuests() {
    if (!WindowMenuAllows(IDM_EXPORT_GUESTS)) return;
    const CString path = AskFileName(true, FromQString(tr("Export Guest Numbers")), u"guests.csv",
                                     GuestFilter(), u"csv");
    if (path.IsEmpty()) return;
    std::vector<guest_rows::Row> rows;
    // The listed guests are all written, ticked or not, with the position, number and name as the
    // columns show them.
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        rows.push_back({m_listGuest.GetItemText(row, 0).ToUtf8(),
                        m_listGuest.GetItemText(row, 1).ToUtf8(),
                        m_listGuest.GetItemText(row, 2).ToUtf8()});
    }
    try {
        profile::WriteFileAtomically(path.ToUtf8(), guest_rows::WriteRows(rows));
    } catch (const profile::Error& error) {
        AfxMessageBox(FromQString(
            tr("%1 was not saved: %2.").arg(Q(FileName(path)), ShownText(error.what()))));
    }
}

void CPelionDlg::OnUploadChangesOnly() {
    if (!WindowMenuAllows(IDM_UPLOAD_CHANGES)) return;
    // False covers a refused plan, nothing to send and a cancelled box. ReviewChanges has told the
    // user what there was to tell, so the command ends without a further message.
    if (!ReviewChanges(EReview::EChangesOnly)) return;
    // The device may have gone while the box was up: what it listed no longer holds.
    if (!WindowMenuAllows(IDM_UPLOAD_CHANGES)) return;
    // Both flags are set before Start, because UploadThread may be running on the worker before
    // Start returns. If no worker starts, the changes-only request is taken back so that it does
    // not wait for a later upload.
    m_changesOnlyAsked = true;
    m_uploadBackup = true;
    if (!m_workers.Start(CExchangeWorkers::EUpload, [this] { UploadThread(this); })) {
        m_changesOnlyAsked = false;
        return;
    }
    m_workers.Pause(kStartPause);
}

void CPelionDlg::OnForgetGuestNames() {
    if (!WindowMenuAllows(IDM_FORGET_NAMES)) return;
    std::vector<std::string> numbers;
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        if (m_listGuest.GetCheck(row)) numbers.push_back(m_listGuest.GetItemText(row, 1).ToUtf8());
    }
    if (numbers.empty()) {
        AfxMessageBox(FromQString(tr("Tick the guests whose names this computer should forget.")));
        return;
    }
    std::vector<std::string> forgotten;
    try {
        // The phone book is changed first. If that fails, the rows and m_guestNames are still
        // untouched, and the box can truthfully say that no name was forgotten.
        forgotten = phone_book::Forget(phone_book::Path(), numbers);
    } catch (const profile::Error& error) {
        AfxMessageBox(FromQString(tr("No name was forgotten: %1.").arg(ShownText(error.what()))));
        return;
    }
    // The book's names and those given here only.
    std::set<std::string> named(forgotten.begin(), forgotten.end());
    // A set counts a number once, wherever its name was kept. With three guests ticked, one named
    // in the book and on screen, one named on screen alone and one without a name, the count is 2.
    // The name column has to be read before it is cleared, and the entry in m_guestNames goes too,
    // or a name given by a file would outlive the command.
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        if (!m_listGuest.GetCheck(row)) continue;
        const std::string number = m_listGuest.GetItemText(row, 1).ToUtf8();
        if (!m_listGuest.GetItemText(row, 2).IsEmpty()) named.insert(number);
        m_guestNames.erase(number);
        m_listGuest.SetItemText(row, 2, CString());
    }
    const std::size_t count = named.size();
    MessageBox(FromQString(tr("This computer has forgotten the names of %n guest(s).", nullptr,
                              static_cast<int>(count))),
               CString(), MB_OK);
}

void CPelionDlg::OnCompareWithDevice() {
    if (!WindowMenuAllows(IDM_COMPARE_DEVICE)) return;
    ReviewChanges(EReview::ECompare);
}

// Gathers what PlanUpload works from: the whole record as the wanted state, the kind of upload,
// and the baud rate set in the serial dialog at this moment. The names are taken by value and
// moved on, so a temporary is not copied.
upload_plan::SAsk CPelionDlg::UploadAsk(const CPelionMode& record, bool changesOnly, bool backup,
                                        phone_book::Names names) const {
    upload_plan::SAsk ask;
    ask.wanted = upload_plan::Whole(record);
    ask.changesOnly = changesOnly;
    ask.backup = backup;
    ask.baudRate = m_dlgSerialSetting.BaudRate();
    ask.names = std::move(names);
    return ask;
}

// Plans an upload of the screen as it stands and puts it to the user; true means that the user
// agreed to send it. A comparison is planned as a changes-only upload, which is why its refusal
// speaks of Upload Changes Only. Nothing is sent from here.
bool CPelionDlg::ReviewChanges(EReview review) {
    const upload_plan::SPlan plan = m_link.PlanUpload(
        UploadAsk(ScreenRecord(), review != EReview::EUpLoad, true, KnownGuestNames()));
    if (!plan.MaySend()) {
        AfxMessageBox(RefusedText(
            FromQString(review == EReview::ECompare ? tr("Upload Changes Only would send nothing")
                                                    : tr("Upload Changes Only sent nothing")),
            plan));
        return false;
    }
    return ReviewPlan(review, plan);
}

// Shows the plan in the words of the given review. The result is true only when a question was
// asked and answered with OK, so a comparison ends in false whatever the user presses. A plan
// without a list of changes ends in false with no box.
bool CPelionDlg::ReviewPlan(EReview review, const upload_plan::SPlan& plan) {
    if (!plan.changes) return false;
    const bool asking = review != EReview::ECompare;
    // The frames decide here, not the list of changes. Bytes can differ where no field shows it:
    // the plan then has a frame to send and 0 settings changed, and ChangesDetail gives the reason
    // in place of a list.
    if (plan.sending.empty()) {
        AfxMessageBox(FromQString(asking ? tr("Nothing to send: the device holds what the screen"
                                              " shows, as of its last download or upload.")
                                         : tr("The device holds what the screen shows, as of its"
                                              " last download or upload.")));
        return false;
    }
    const QString frames = FramesWords(plan);
    const int count = static_cast<int>(plan.changes->changes.size());
    QString text;
    switch (review) {
        case EReview::ECompare:
            text = tr("The screen differs from the device in %n setting(s). Upload Changes Only"
                      " would send %1.",
                      nullptr, count)
                       .arg(frames);
            break;
        case EReview::EChangesOnly:
            text = tr("Upload Changes Only will send %1, and change %n setting(s) on the device:",
                      nullptr, count)
                       .arg(frames);
            break;
        case EReview::EUpLoad:
            text =
                tr("UpLoad will send %1, and change %n setting(s) on the device:", nullptr, count)
                    .arg(frames);
            break;
    }
    // A comparison has an OK button alone, which also answers IDOK. The last condition keeps that
    // from counting as consent to an upload.
    return AfxMessageBoxWithDetail(FromQString(text), FromQString(ChangesDetail(plan)),
                                   asking ? MB_OKCANCEL : MB_OK) == IDOK &&
           asking;
}

CString CPelionDlg::UploadEnded() {
    // An upload that stopped short says how far it got in its own box.
    const SUploadResult& outcome = m_link.UploadResult();
    // Only a changes-only upload that ran to its end gets this line; any other yields an empty
    // string. With 3 frames sent of 69 encoded, it says that the device held the others already.
    if (!outcome.changesOnly || !outcome.whole) return {};
    return FromQString(
        tr("Changes only: sent %1 of the %2 frames; the device held the others already.")
            .arg(outcome.framesSent)
            .arg(outcome.framesEncoded));
}

void CPelionDlg::OnShowBackups() {
    const std::string folder = backups::Folder();
    try {
        // The folder is made if need be before it is shown, so the entry also works when no backup
        // has been kept yet. Making it and opening it fail separately, each with its own box.
        backups::MakeFolder(folder);
    } catch (const profile::Error& error) {
        AfxMessageBox(
            FromQString(tr("The backup folder cannot be shown: %1.").arg(ShownText(error.what()))));
        return;
    }
    if (!OpenFolder(Utf8(folder))) {
        AfxMessageBox(
            FromQString(tr("The desktop could not show the backup folder %1.").arg(Q(folder))));
    }
}
