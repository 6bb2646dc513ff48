// The window menu's entries above About: settings files, guest number files,
// the changes-only upload and the backup folder. Everything here runs on the
// user-interface thread.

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
#include "MemoryMap.h"
#include "MessageBox.h"
#include "Pauses.h"
#include "PelionDlg.h"
#include "PortDriver.h"
#include "Profile.h"
#include "Serial.h"

namespace {

constexpr char16_t kSettingsFilter[] = u"Settings files (*.json);;All files (*)";
constexpr char16_t kGuestFilter[] = u"Guest lists (*.csv *.txt);;All files (*)";

CString Utf8(const std::string& text) { return CString::FromUtf8(text); }

std::string FileName(const CString& path) {
    return QFileInfo(ToQString(path)).fileName().toStdString();
}

}  // namespace

void CPelionDlg::AppendWindowMenuEntries(CMenu* menu) {
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, IDM_OPEN_SETTINGS, u"&Open Settings File...\tCtrl+O");
    menu->AppendMenu(MF_STRING, IDM_SAVE_SETTINGS, u"&Save Settings File As...\tCtrl+S");
    menu->AppendMenu(MF_STRING, IDM_IMPORT_GUESTS, u"&Import Guest Numbers...");
    menu->AppendMenu(MF_STRING, IDM_EXPORT_GUESTS, u"&Export Guest Numbers...");
    menu->AppendMenu(MF_STRING, IDM_FORGET_NAMES, u"&Forget Names of Ticked Guests");
    menu->AppendMenu(MF_STRING, IDM_UPLOAD_CHANGES, u"Upload &Changes Only");
    menu->AppendMenu(MF_STRING, IDM_COMPARE_DEVICE, u"Compare With &Device");
    menu->AppendMenu(MF_STRING, IDM_SHOW_BACKUPS, u"Show &Backups");
    AddSystemMenuShortcut(IDM_OPEN_SETTINGS, QKeySequence(Qt::CTRL | Qt::Key_O));
    AddSystemMenuShortcut(IDM_SAVE_SETTINGS, QKeySequence(Qt::CTRL | Qt::Key_S));
}

bool CPelionDlg::WindowMenuAllows(unsigned command) const {
    // A transfer rewrites the screen or reads it for the device. The upload
    // worker reads it from the UpLoad click on, before the session hears of
    // the upload; the parse worker fills it.
    const bool idle = !m_link.Session().TransferRunning() && !m_link.Session().Learning() &&
                      !m_workers.IsRunning(CExchangeWorkers::EUpload) &&
                      !m_workers.IsRunning(CExchangeWorkers::EParse);
    // What may change the screen or the device follows UpLoad.
    const bool changing = idle && m_btnUpLoad.IsWindowEnabled();
    switch (command) {
        case IDM_OPEN_SETTINGS:
        case IDM_IMPORT_GUESTS:
            return changing;
        case IDM_UPLOAD_CHANGES:
            return changing && m_link.Knowledge().Known() && m_pSerial->IsOpen();
        case IDM_COMPARE_DEVICE:
            return idle && m_link.Knowledge().Known() && m_pSerial->IsOpen();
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
    for (unsigned command :
         {IDM_OPEN_SETTINGS, IDM_SAVE_SETTINGS, IDM_IMPORT_GUESTS, IDM_EXPORT_GUESTS,
          IDM_FORGET_NAMES, IDM_UPLOAD_CHANGES, IDM_COMPARE_DEVICE, IDM_SHOW_BACKUPS}) {
        menu->EnableMenuItem(command, WindowMenuAllows(command) ? MF_ENABLED : MF_GRAYED);
    }
}

CPelionMode CPelionDlg::ScreenRecord() {
    m_mode.Reset();
    ScreenToRecord();
    return m_mode;
}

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
    const CString path = AskFileName(false, u"Open Settings File", {}, kSettingsFilter, {});
    if (path.IsEmpty()) return;
    profile::Parsed parsed;
    try {
        parsed = profile::ParseGiven(profile::ReadFile(path.ToUtf8()));
    } catch (const profile::Error& error) {
        AfxMessageBox(Utf8(FileName(path) + " was not opened: " + error.what() + "."));
        return;
    }
    const std::vector<profile::Problem> problems = profile::Check(parsed);
    if (!problems.empty()) {
        AfxMessageBox(Utf8(FileName(path) + " was not opened; the screen would refuse:" +
                           profile::ProblemsText(problems, profile::EProblemsLayout::ELines)));
        return;
    }
    // A setting the file leaves out keeps what the screen shows.
    m_mode = profile::Fill(parsed, ScreenRecord());
    m_screenFrom = EScreenFrom::EFile;
    GiveGuestNames(parsed.names);
    RecordToScreen();
    if (const std::size_t missing = parsed.record.m_dumpMissing; missing > 0) {
        AfxMessageBox(Utf8(FileName(path) + " was made from a short dump: only " +
                           std::to_string(DumpLayout::kSize - missing) + " of the " +
                           std::to_string(DumpLayout::kSize) +
                           " settings bytes came, and the fields they did not reach show empty, "
                           "OFF or 0. Check every field before UpLoad."));
    }
}

void CPelionDlg::OnSaveSettingsFile() {
    if (!WindowMenuAllows(IDM_SAVE_SETTINGS)) return;
    const CString path =
        AskFileName(true, u"Save Settings File As", u"settings.json", kSettingsFilter, u"json");
    if (path.IsEmpty()) return;
    try {
        profile::WriteFileAtomically(path.ToUtf8(),
                                     profile::Write(ScreenRecord(), ListedGuestNames()));
    } catch (const profile::Error& error) {
        AfxMessageBox(Utf8(FileName(path) + " was not saved: " + error.what() + "."));
    }
}

void CPelionDlg::OnImportGuests() {
    if (!WindowMenuAllows(IDM_IMPORT_GUESTS)) return;
    const CString path = AskFileName(false, u"Import Guest Numbers", {}, kGuestFilter, {});
    if (path.IsEmpty()) return;
    std::string text;
    try {
        text = profile::ReadFile(path.ToUtf8());
    } catch (const profile::Error& error) {
        AfxMessageBox(Utf8(FileName(path) + " was not read: " + error.what() + "."));
        return;
    }
    std::vector<std::string> listed;
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        listed.push_back(m_listGuest.GetItemText(row, 1).ToUtf8());
    }
    const guest_rows::Import import = guest_rows::ReadRows(text, listed, kMaxGuests);
    GiveGuestNames(import.names);
    const phone_book::Names book = PhoneBookNames();
    // Listed numbers take the names the file gives them.
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        const CString number = m_listGuest.GetItemText(row, 1);
        if (import.names.count(number.ToUtf8()) != 0)
            m_listGuest.SetItemText(row, 2, GuestNameFor(number, book));
    }
    // As "Add" appends: the next row, numbered by its position.
    for (const std::string& number : import.added) {
        const int rows = m_listGuest.GetItemCount();
        const int row = m_listGuest.InsertItem(rows, CString::Format(u"%d", rows + 1));
        m_listGuest.SetItemText(row, 1, Utf8(number));
        m_listGuest.SetItemText(row, 2, GuestNameFor(Utf8(number), book));
    }
    GuestListToTable();
    MessageBox(Utf8(guest_rows::ReportText(FileName(path), import)), CString(), MB_OK);
}

void CPelionDlg::OnExportGuests() {
    if (!WindowMenuAllows(IDM_EXPORT_GUESTS)) return;
    const CString path =
        AskFileName(true, u"Export Guest Numbers", u"guests.csv", kGuestFilter, u"csv");
    if (path.IsEmpty()) return;
    std::vector<guest_rows::Row> rows;
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        rows.push_back({m_listGuest.GetItemText(row, 0).ToUtf8(),
                        m_listGuest.GetItemText(row, 1).ToUtf8(),
                        m_listGuest.GetItemText(row, 2).ToUtf8()});
    }
    try {
        profile::WriteFileAtomically(path.ToUtf8(), guest_rows::WriteRows(rows));
    } catch (const profile::Error& error) {
        AfxMessageBox(Utf8(FileName(path) + " was not saved: " + error.what() + "."));
    }
}

void CPelionDlg::OnUploadChangesOnly() {
    if (!WindowMenuAllows(IDM_UPLOAD_CHANGES)) return;
    if (!ReviewChanges(EReview::EChangesOnly)) return;
    // The device may have gone while the box was up: what it listed no longer holds.
    if (!WindowMenuAllows(IDM_UPLOAD_CHANGES)) return;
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
        AfxMessageBox(u"Tick the guests whose names this computer should forget.");
        return;
    }
    std::vector<std::string> forgotten;
    try {
        forgotten = phone_book::Forget(phone_book::Path(), numbers);
    } catch (const profile::Error& error) {
        AfxMessageBox(Utf8(std::string("No name was forgotten: ") + error.what() + "."));
        return;
    }
    // The book's names and those given here only.
    std::set<std::string> named(forgotten.begin(), forgotten.end());
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        if (!m_listGuest.GetCheck(row)) continue;
        const std::string number = m_listGuest.GetItemText(row, 1).ToUtf8();
        if (!m_listGuest.GetItemText(row, 2).IsEmpty()) named.insert(number);
        m_guestNames.erase(number);
        m_listGuest.SetItemText(row, 2, CString());
    }
    const std::size_t count = named.size();
    MessageBox(Utf8("This computer has forgotten the names of " + std::to_string(count) +
                    (count == 1 ? " guest." : " guests.")),
               CString(), MB_OK);
}

void CPelionDlg::OnCompareWithDevice() {
    if (!WindowMenuAllows(IDM_COMPARE_DEVICE)) return;
    ReviewChanges(EReview::ECompare);
}

upload_plan::SAsk CPelionDlg::UploadAsk(const CPelionMode& record, bool changesOnly, bool backup,
                                        phone_book::Names names) const {
    upload_plan::SAsk ask;
    ask.wanted = upload_plan::Whole(record);
    ask.changesOnly = changesOnly;
    ask.backup = backup;
    const CSerialOptionLists& options = m_dlgSerialSetting.m_options;
    ask.baudRate = options.m_baudRates.at(static_cast<std::size_t>(options.m_nBaudRate)).first;
    ask.names = std::move(names);
    return ask;
}

bool CPelionDlg::ReviewChanges(EReview review) {
    const upload_plan::SPlan plan = m_link.PlanUpload(
        UploadAsk(ScreenRecord(), review != EReview::EUpLoad, true, KnownGuestNames()));
    if (!plan.MaySend()) {
        AfxMessageBox(RefusedText(u"Upload Changes Only", plan));
        return false;
    }
    return ReviewPlan(review, plan);
}

bool CPelionDlg::ReviewPlan(EReview review, const upload_plan::SPlan& plan) {
    if (!plan.changes) return false;
    const bool asking = review != EReview::ECompare;
    if (plan.sending.empty()) {
        AfxMessageBox(asking ? u"Nothing to send: the device holds what the screen shows, as of"
                               u" its last download or upload."
                             : u"The device holds what the screen shows, as of its last download"
                               u" or upload.");
        return false;
    }
    const std::size_t settings = plan.changes->changes.size();
    const std::string frames = plan.Summary();
    const std::string counted =
        std::to_string(settings) + (settings == 1 ? " setting" : " settings");
    std::string text;
    switch (review) {
        case EReview::ECompare:
            text = "The screen differs from the device in " + counted +
                   ". Upload Changes Only would send " + frames + ".";
            break;
        case EReview::EChangesOnly:
            text = "Upload Changes Only will send " + frames + ", and change " + counted +
                   " on the device:";
            break;
        case EReview::EUpLoad:
            text = "UpLoad will send " + frames + ", and change " + counted + " on the device:";
            break;
    }
    std::string detail;
    for (const profile::Change& change : plan.changes->changes) {
        detail += profile::ChangeLine(change) + "\n";
    }
    // Bytes differ that no field shows (the device's leftovers past a number).
    if (detail.empty())
        detail =
            "No setting shown on the screen changes; the frames rewrite memory"
            " around them.\n";
    return AfxMessageBoxWithDetail(Utf8(text), Utf8(detail), asking ? MB_OKCANCEL : MB_OK) ==
               IDOK &&
           asking;
}

CString CPelionDlg::UploadEnded() {
    const SUploadResult& outcome = m_link.UploadResult();
    if (!outcome.changesOnly) return {};
    std::string note = "Changes only: sent " + std::to_string(outcome.framesSent) + " of the " +
                       std::to_string(outcome.framesEncoded) + " frames";
    note += outcome.whole ? "; the device held the others already."
                          : " (" + std::to_string(outcome.framesPlanned) +
                                " differed) before the upload stopped.";
    return Utf8(note);
}

void CPelionDlg::OnShowBackups() {
    const std::string folder = backups::Folder();
    try {
        backups::MakeFolder(folder);
    } catch (const profile::Error& error) {
        AfxMessageBox(
            Utf8(std::string("The backup folder cannot be shown: ") + error.what() + "."));
        return;
    }
    if (!OpenFolder(Utf8(folder))) {
        AfxMessageBox(Utf8("The desktop could not show the backup folder " + folder + "."));
    }
}
