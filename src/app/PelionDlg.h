#pragma once
// CPelionDlg: the main window. Owns the device link, the settings record,
// the serial setting dialog and the control objects; routes every button and
// field notification to its handler; enables the controls by the port state.
//
// The device and its port are the link's (m_link), which the serial setting
// dialog has open the port: the window feeds it each port event it is
// announced and the reply clock's ticks, and shows what the link tells it.
//
// Thread contract: handlers and the link run on the user-interface thread;
// the kit's listener thread only posts the announcement of a port event.
// EnableControls, DisablePortControls, RecordToScreen, ScreenToRecord and
// the guest list copies may also be called from a worker: they reach the
// controls only through sent calls that the user-interface thread serves, so
// that thread must not be waiting for the worker meanwhile. The upload
// worker runs the link's upload, which writes the port while the receive
// path may read it, and reaches the session only through sent calls.

#include <QCoreApplication>
#include <QIcon>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backups.h"
#include "Controls.h"
#include "DeviceLink.h"
#include "ExchangeWorkers.h"
#include "PelionMode.h"
#include "PhoneBook.h"
#include "PortDriver.h"
#include "QelDialog.h"
#include "SerialSettingDlg.h"
#include "UploadPlan.h"

class CPelionDlg : public CQelDialog, private IDeviceLinkListener {
    Q_DECLARE_TR_FUNCTIONS(CPelionDlg)

public:
    // extraPorts: more entries for the port list (tests add paths of their own).
    explicit CPelionDlg(CWnd* parent = nullptr,
                        std::vector<std::pair<CString, CString>> extraPorts = {});
    ~CPelionDlg() override;

    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const override { return &s_messageMap; }

    // What tests and benchmarks reach inside the window (tests/support).
    class TestView;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnInitSystemMenu(CMenu* menu) override;

    // Handlers, in the order of the message map.
    void OnSysCommand(unsigned command, std::intptr_t lParam);
    void OnOption();
    void OnDownLoad();
    void OnUpLoad();
    void OnAbout();
    std::intptr_t OnSerialEvent(std::uintptr_t wParam, std::intptr_t lParam);
    void OnClickedSsm();
    void OnClickedRelayMsg();
    void OnKillFocusAdminNumber();
    void OnKillFocusPassword();
    void OnKillFocusRelayTime();
    void OnChangeField();
    void OnClose();
    void OnAddGuest();
    void OnSelectAllGuests();
    void OnSelectNoGuests();
    void OnDeleteGuests();
    void OnGuestListOk();
    void OnKillFocusGuestNumber();
    void OnKillFocusSetHour();
    void OnKillFocusSetMinute();
    void OnKillFocusSetSecond();
    void OnKillFocusGroup1Hour();
    void OnKillFocusGroup1Minute();
    void OnKillFocusGroup1Second();
    void OnKillFocusGroup2Hour();
    void OnKillFocusGroup2Minute();
    void OnKillFocusGroup2Second();
    void OnKillFocusGroup1Value();
    void OnKillFocusGroup2Value();
    void OnLearn();
    std::intptr_t OnEndEditGuestName(std::uintptr_t row, std::intptr_t column);
    // Below the handlers above: a setting's control that none of them takes
    // is checked by its row of the settings table, a switch's label kept.
    void OnSettingControl(int nID);

    // The window menu's entries above About (WindowMenu.cpp).
    void OnOpenSettingsFile();
    void OnSaveSettingsFile();
    void OnImportGuests();
    void OnExportGuests();
    void OnUploadChangesOnly();
    void OnShowBackups();
    void OnCompareWithDevice();
    void OnForgetGuestNames();
    // RestoreBackup.cpp.
    void OnRestoreBackup();

private:
    void EnableControls(bool enable);
    void DisablePortControls();

    // Screen fields.
    void InitDefaultFields();
    void RecordToScreen();
    void ScreenToRecord();

    // Guest list.
    void InitGuestList();
    void GuestTableToList();
    void GuestListToTable();
    bool FindGuestInList(const CString& text);
    bool RejectListedGuest();
    void AppendGuest();

    // Guest names (GuestList.cpp): they live on this computer only, in the
    // list's Name column, in the names given in this window and in the
    // phone book; the record never holds them.
    // The name to show for number: the one given in this window, else the
    // phone book's.
    CString GuestNameFor(const CString& number, const phone_book::Names& book) const;
    // The phone book's names; none when it cannot be read (the reason is
    // kept for TellPhoneBookProblem). Any thread that may touch the list.
    phone_book::Names PhoneBookNames();
    // Gives names in this window and teaches them to the phone book.
    void GiveGuestNames(const phone_book::Names& names);
    // The names of the list's rows that have one.
    phone_book::Names ListedGuestNames() const;
    // The phone book's, with the list's over them.
    phone_book::Names KnownGuestNames();
    // Shows a phone book problem not yet shown (user-interface thread).
    void TellPhoneBookProblem();

    // The backups kept of the device on the open port, newest first; only
    // sets with their settings.
    std::vector<backups::Set> BackupsOfOpenPort() const;
    // A restore's way to the worker, as UpLoad's: the read before writing
    // when the device is not known, the refusals, the review. `backup`
    // names the chosen backup in the boxes.
    void PlanRestore(upload_plan::SAsk ask, const QString& backup);

    // Whether the window menu's entry with this command may run now.
    bool WindowMenuAllows(unsigned command) const;

    // The clock the reply time-outs are measured on (tests bring their
    // own); before the port opens.
    void SetClock(std::function<CDeviceLink::Clock::time_point()> clock);

    // The exchanges' worker procedures; each takes the dialog.
    static int ParseThread(CPelionDlg* dlg);
    static int UploadThread(CPelionDlg* dlg);
    // Ends the workers' pauses, makes their sent calls return at once, closes
    // the port and joins them; the destructor's first step.
    void StopWorkers();

    // What the link asks the window to show (user-interface thread).
    void OnBusy(bool busy) override;
    void OnProgressRange(int maximum) override;
    void OnProgress(int position) override;
    void OnNotice(const SNotice& notice) override;
    void OnLearning(bool learning, bool transferRunning) override;
    void OnRecord(const CPelionMode& record, std::size_t settingsArrived) override;
    void OnPortLost() override;
    void OnBackupFailed(const std::string& text) override;

    void FinishParse();
    // Arms the reply clock for the link's next deadline; on its tick, the
    // link ends the waits that ran out.
    void WatchReply();
    void OnReplyClock();
    // As after start-up: of the numbered controls only Option and About.
    void ShowPortClosed();

    // The window menu (WindowMenu.cpp), user-interface thread.
    void AppendWindowMenuEntries(CMenu* menu);
    CPelionMode ScreenRecord();
    CString AskFileName(bool save, const CString& title, const CString& fileName,
                        const CString& filter, const CString& suffix);
    // What an upload of this record asks of the plan; backup: what the
    // device holds is read and kept first; names: the guests' names for its
    // list of changes.
    upload_plan::SAsk UploadAsk(const CPelionMode& record, bool changesOnly, bool backup,
                                phone_book::Names names) const;
    // UpLoad's way to the worker: the read before writing, the refusals,
    // the review of a screen nobody filled.
    void StartUpload(bool backup);
    void AfterReadBeforeUpload();
    // A download, an upload, learning or the filling of the screen runs.
    bool TransferUnderWay() const;
    // Asks whether to stop what runs; Yes ends an upload after the frame
    // under way, then closes the window.
    void StopAndClose();
    // The note of a changes-only upload after "Complete set", else empty.
    CString UploadEnded();
    // Shows what an upload of the screen would change on the device, and
    // the frames it would send (those the plan sends). Asking (EChangesOnly,
    // EUpLoad): with OK and Cancel, true when the user lets it go ahead; the
    // box says so when nothing differs, and false.
    enum class EReview { ECompare, EChangesOnly, EUpLoad };
    bool ReviewChanges(EReview review);
    bool ReviewPlan(EReview review, const upload_plan::SPlan& plan);
    // Why a plan may not go, in a sentence after the lead ("UpLoad sent nothing").
    static CString RefusedText(const CString& lead, const upload_plan::SPlan& plan);
    // The read before writing failed or came back short: nothing went, and
    // the user may go on without a backup.
    static CString ReadFailedText(const upload_plan::SPlan& plan);
    // The window menu's Language entry and the choice of one of its languages.
    void AppendLanguageMenu(CMenu* menu);
    void OnChooseLanguage(unsigned command);

    // The check of the setting this field shows, by its rule: its digits,
    // that it is not zero, or its bound.
    void CheckField(int nID);
    // What a screen reader says: the names the template's labels cannot
    // give, and each field's rule as its description.
    void NameControls();
    void DescribeFieldRules();
    // The progress bar's name says what it shows.
    static CString ProgressName(bool busy, bool uploading);
    // Shown on the progress bar and as its description; empty for none.
    void ShowTransferWords(const CString& words);

    QIcon m_hIcon;
    // The device on the port, which it owns; the dialog opens it.
    CDeviceLink m_link;
    CSerialSettingDlg m_dlgSerialSetting;
    // The screen's copy of the settings: filled from a download, read for an
    // upload.
    CPelionMode m_mode;
    CButton m_btnDownLoad;
    CButton m_btnUpLoad;
    CProgressCtrl m_progress;
    CListCtrl m_listGuest;
    CExchangeWorkers m_workers;

    // The settings bytes the dump being shown brought.
    std::size_t m_settingsArrived = 0;
    // The values of the last downloaded record that the field checks refuse.
    std::vector<profile::Problem> m_refusedValues;
    // The upload the worker starts leaves out what the device holds, and
    // whether it was to read the device first.
    bool m_changesOnlyAsked = false;
    // The upload the worker starts restores a backup: this ask, not the
    // screen. Set before the worker starts, taken by it.
    std::optional<upload_plan::SAsk> m_restoring;
    bool m_uploadBackup = true;
    // A read of the device for UpLoad runs; the screen stays as it is.
    bool m_readBeforeUpload = false;
    // That read is a restore's: planned again with it once it ends.
    struct SRestoreAsk {
        upload_plan::SAsk ask;
        QString backup;
    };
    std::optional<SRestoreAsk> m_restoreAfterRead;
    // Where what the screen shows came from: a screen nobody filled asks
    // before a full UpLoad.
    enum class EScreenFrom { EStartUp, EDevice, EFile };
    EScreenFrom m_screenFrom = EScreenFrom::EStartUp;
    // The window closes once the upload has stopped; the worker sees it.
    bool m_closing = false;
    std::atomic<bool> m_stopAsked{false};

    QTimer m_replyClock;
    // Where the next file dialog starts.
    CString m_lastFolder;

    // Names given in this window, number to name: typed, opened or imported;
    // an empty name is one cleared here. The parse worker reads it while the
    // list is disabled.
    phone_book::Names m_guestNames;
    // Why the phone book could not be used, and the last such text shown.
    std::string m_phoneBookProblem;
    std::string m_phoneBookTold;

    CImageList m_guestRowImages;  // gives the guest rows their height
    CString m_strDefaultPassword;

    static const MessageMapEntry s_messageEntries[];
    static const MessageMap s_settingsMessageMap;
};

// What the progress bar says of a transfer at this position of its range:
// "frame 12 of 69, about 61 s left", "byte 900 of 1783, about 1 s left".
// Empty for an empty range.
CString TransferWords(bool uploading, int position, int maximum, int baudRate);

// The About box (template 100).
class CAboutDlg : public CDialog {
    Q_DECLARE_TR_FUNCTIONS(CAboutDlg)

public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

protected:
    bool OnInitDialog() override;
};
