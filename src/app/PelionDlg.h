#pragma once
// CPelionDlg: the main window. Owns the port object, the settings record,
// the serial setting dialog and the control objects; routes every button and
// field notification to its handler; enables the controls by the port state.
//
// Thread contract: handlers run on the user-interface thread. EnableControls,
// DisablePortControls, RecordToScreen, ScreenToRecord and the guest list
// copies may also be called from a worker: they reach the controls only
// through sent calls that the user-interface thread serves, so that thread
// must not be waiting for the worker meanwhile. m_mutexPort keeps a read and
// a write of the port apart; m_mutexState guards m_bUploading.

#include <QIcon>
#include <cstdint>
#include <memory>
#include <string>

#include "Controls.h"
#include "DlgEditGuest.h"
#include "ExchangeWorkers.h"
#include "Mutex.h"
#include "PelionMode.h"
#include "QelDialog.h"
#include "SerialSettingDlg.h"

class CSerialMFC;

class CPelionDlg : public CQelDialog {
public:
    // extraPorts: more entries for the port list (tests add paths of their own).
    explicit CPelionDlg(CWnd* parent = nullptr,
                        std::vector<std::pair<CString, CString>> extraPorts = {});
    ~CPelionDlg() override;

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

    QIcon m_hIcon;
    bool m_bUploading = false;
    std::unique_ptr<CSerialMFC> m_pSerial;
    CSerialSettingDlg m_dlgSerialSetting;
    CPelionMode m_mode;
    std::string m_strReceive;
    CButton m_btnDownLoad;
    CButton m_btnUpLoad;
    CDlgEditGuest m_dlgEditGuest;
    std::int32_t m_nDumpLength = 1783;
    CProgressCtrl m_progress;
    CMutex m_mutexPort;
    CMutex m_mutexState;
    CListCtrl m_listGuest;

    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const override { return &s_messageMap; }

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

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

    // The exchanges' worker procedures; each takes the dialog.
    static int ParseThread(CPelionDlg* dlg);
    static int UploadThread(CPelionDlg* dlg);
    // Ends the workers' pauses, makes their sent calls return at once, closes
    // the port and joins them; the destructor's first step.
    void StopWorkers();
    CExchangeWorkers m_workers;

private:
    // The receive path after the read (user-interface thread).
    void ProcessReceived();
    void StartParseWorker();
    void FinishParse();
    void CompleteLearning();

    // From "END" until the parse worker has finished: m_dump is the worker's,
    // and received bytes wait in m_strReceive.
    bool m_bParsing = false;

    // The range check shared by the eleven time and value fields.
    void CheckTimeValue(int nID);

    CImageList m_guestRowImages;  // gives the guest rows their height
    CString m_strDefaultPassword;

    static const MessageMapEntry s_messageEntries[];
};

// The About box (template 100).
class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
