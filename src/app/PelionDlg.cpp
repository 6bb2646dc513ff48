#include "PelionDlg.h"

#include <utility>

#include "AppIcon.h"
#include "FieldRules.h"
#include "MessageBox.h"
#include "Resource.h"
#include "Serial.h"
#include "Settings.h"
#include "TorvaneVersion.h"
#include "Translate.h"

namespace {

// The controls a transfer or the port state switches together.
constexpr int kWorkingControls[] = {
    IDC_OPTION,        IDC_DOWNLOAD,    IDC_UPLOAD,        IDC_ADMIN_NUMBER,  IDC_SSM,
    IDC_RELAY_MSG,     IDC_PASSWORD,    IDC_RELAY_TIME,    IDC_GUEST_LIST,    IDC_GUEST_NUMBER,
    IDC_ADD_GUEST,     IDC_SELECT_ALL,  IDC_SELECT_NULL,   IDC_DELETE_GUESTS, IDC_GUEST_OK,
    IDC_SET_HOUR,      IDC_SET_MINUTE,  IDC_SET_SECOND,    IDC_GROUP1_HOUR,   IDC_GROUP1_MINUTE,
    IDC_GROUP1_SECOND, IDC_GROUP2_HOUR, IDC_GROUP2_MINUTE, IDC_GROUP2_SECOND, IDC_GROUP1_VALUE,
    IDC_GROUP2_VALUE,  IDC_LEARN,
};

constexpr int kPortControls[] = {
    IDC_DOWNLOAD,   IDC_UPLOAD,      IDC_ADMIN_NUMBER,  IDC_SSM,          IDC_RELAY_MSG,
    IDC_PASSWORD,   IDC_RELAY_TIME,  IDC_GUEST_LIST,    IDC_GUEST_NUMBER, IDC_ADD_GUEST,
    IDC_SELECT_ALL, IDC_SELECT_NULL, IDC_DELETE_GUESTS, IDC_GUEST_OK,
};

// The time edits, the group values and Learn: off until a port is open.
constexpr int kTimeAndLearnControls[] = {
    IDC_SET_HOUR,      IDC_SET_MINUTE,    IDC_SET_SECOND,   IDC_GROUP1_HOUR,
    IDC_GROUP1_MINUTE, IDC_GROUP1_SECOND, IDC_GROUP2_HOUR,  IDC_GROUP2_MINUTE,
    IDC_GROUP2_SECOND, IDC_GROUP1_VALUE,  IDC_GROUP2_VALUE, IDC_LEARN,
};

unsigned SerialMessage() { return CSerialWnd::DefaultComMsg(); }

// The names the template's labels cannot give: the check boxes' own text is
// their state, the grid's labels head rows and columns, and the list and the
// progress bar have none before them. The settings read as the profile's
// labels do.
constexpr std::pair<int, const char*> kControlNames[] = {
    {IDC_SSM, QT_TRANSLATE_NOOP("CPelionDlg", "SSM")},
    {IDC_RELAY_MSG, QT_TRANSLATE_NOOP("CPelionDlg", "Relay Msg")},
    {IDC_GUEST_LIST, QT_TRANSLATE_NOOP("CPelionDlg", "Guest numbers")},
    {IDC_SET_HOUR, QT_TRANSLATE_NOOP("CPelionDlg", "Set Hour")},
    {IDC_SET_MINUTE, QT_TRANSLATE_NOOP("CPelionDlg", "Set Minute")},
    {IDC_SET_SECOND, QT_TRANSLATE_NOOP("CPelionDlg", "Set Second")},
    {IDC_GROUP1_HOUR, QT_TRANSLATE_NOOP("CPelionDlg", "group1 Hour")},
    {IDC_GROUP1_MINUTE, QT_TRANSLATE_NOOP("CPelionDlg", "group1 Minute")},
    {IDC_GROUP1_SECOND, QT_TRANSLATE_NOOP("CPelionDlg", "group1 Second")},
    {IDC_GROUP1_VALUE, QT_TRANSLATE_NOOP("CPelionDlg", "group1 Value")},
    {IDC_GROUP2_HOUR, QT_TRANSLATE_NOOP("CPelionDlg", "group2 Hour")},
    {IDC_GROUP2_MINUTE, QT_TRANSLATE_NOOP("CPelionDlg", "group2 Minute")},
    {IDC_GROUP2_SECOND, QT_TRANSLATE_NOOP("CPelionDlg", "group2 Second")},
    {IDC_GROUP2_VALUE, QT_TRANSLATE_NOOP("CPelionDlg", "group2 Value")},
};

}  // namespace

const MessageMapEntry CPelionDlg::s_messageEntries[] = {
    msgmap::OnSysCommand<&CPelionDlg::OnSysCommand>(),
    msgmap::OnClicked<&CPelionDlg::OnOption>(IDC_OPTION),
    msgmap::OnClicked<&CPelionDlg::OnDownLoad>(IDC_DOWNLOAD),
    msgmap::OnClicked<&CPelionDlg::OnUpLoad>(IDC_UPLOAD),
    msgmap::OnClicked<&CPelionDlg::OnAbout>(IDC_ABOUT),
    msgmap::OnRegistered<&CPelionDlg::OnSerialEvent>(&SerialMessage),
    msgmap::OnClicked<&CPelionDlg::OnClickedSsm>(IDC_SSM),
    msgmap::OnClicked<&CPelionDlg::OnClickedRelayMsg>(IDC_RELAY_MSG),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusAdminNumber>(IDC_ADMIN_NUMBER),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusPassword>(IDC_PASSWORD),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusRelayTime>(IDC_RELAY_TIME),
    msgmap::OnChange<&CPelionDlg::OnChangeField>(IDC_PASSWORD),
    msgmap::OnChange<&CPelionDlg::OnChangeField>(IDC_RELAY_TIME),
    msgmap::OnChange<&CPelionDlg::OnChangeField>(IDC_ADMIN_NUMBER),
    msgmap::OnClose<&CPelionDlg::OnClose>(),
    msgmap::OnClicked<&CPelionDlg::OnAddGuest>(IDC_ADD_GUEST),
    msgmap::OnClicked<&CPelionDlg::OnSelectAllGuests>(IDC_SELECT_ALL),
    msgmap::OnClicked<&CPelionDlg::OnSelectNoGuests>(IDC_SELECT_NULL),
    msgmap::OnClicked<&CPelionDlg::OnDeleteGuests>(IDC_DELETE_GUESTS),
    msgmap::OnClicked<&CPelionDlg::OnGuestListOk>(IDC_GUEST_OK),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGuestNumber>(IDC_GUEST_NUMBER),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusSetHour>(IDC_SET_HOUR),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusSetMinute>(IDC_SET_MINUTE),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusSetSecond>(IDC_SET_SECOND),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGroup1Hour>(IDC_GROUP1_HOUR),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGroup1Minute>(IDC_GROUP1_MINUTE),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGroup1Second>(IDC_GROUP1_SECOND),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGroup2Hour>(IDC_GROUP2_HOUR),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGroup2Minute>(IDC_GROUP2_MINUTE),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGroup2Second>(IDC_GROUP2_SECOND),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGroup1Value>(IDC_GROUP1_VALUE),
    msgmap::OnKillFocus<&CPelionDlg::OnKillFocusGroup2Value>(IDC_GROUP2_VALUE),
    msgmap::OnClicked<&CPelionDlg::OnLearn>(IDC_LEARN),
    msgmap::OnEndEdit<&CPelionDlg::OnEndEditGuestName>(IDC_GUEST_LIST),
};
const MessageMap CPelionDlg::s_messageMap{&CQelDialog::s_messageMap, s_messageEntries};

CPelionDlg::CPelionDlg(CWnd* parent, std::vector<std::pair<CString, CString>> extraPorts)
    : CQelDialog(IDD_PELION_DIALOG, parent),
      m_hIcon(LoadAppIcon()),
      m_link(static_cast<IDeviceLinkListener&>(*this)),
      m_dlgSerialSetting(m_link, std::move(extraPorts)) {
    // The port's events reach the link on this window's thread.
    m_link.AnnounceEventsTo(this);
    m_replyClock.setSingleShot(true);
    QObject::connect(&m_replyClock, &QTimer::timeout, [this] { OnReplyClock(); });
}

CPelionDlg::~CPelionDlg() {
    // The workers first: the stop flag must be up before their calls fail.
    StopWorkers();
    // Nothing may reach this window from another thread any more.
    GetGate()->Close();
    m_link.ClosePort();
}

void CPelionDlg::DoDataExchange(CDataExchange* pDX) {
    CQelDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DOWNLOAD, m_btnDownLoad);
    DDX_Control(pDX, IDC_UPLOAD, m_btnUpLoad);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_GUEST_LIST, m_listGuest);
}

bool CPelionDlg::OnInitDialog() {
    CQelDialog::OnInitDialog();

    if (CMenu* sysMenu = GetSystemMenu(false)) {
        AppendWindowMenuEntries(sysMenu);
        const CString about =
            FromQString(TranslateText(kStringsContext, LoadResourceString(IDS_ABOUTBOX)));
        if (!about.IsEmpty()) {
            sysMenu->AppendMenu(MF_SEPARATOR);
            sysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);

    for (int id : kTimeAndLearnControls) GetDlgItem(id)->EnableWindow(false);
    InitDefaultFields();

    auto* guestNumber = GetDlgItemAs<CEdit>(IDC_GUEST_NUMBER);
    guestNumber->SetWindowText(CString());
    guestNumber->LimitText(field_rules::kGuest.max);

    InitGuestList();
    GuestTableToList();
    NameControls();
    DescribeFieldRules();
    // As large as the user left it.
    if (const QSize size = ReadWindowSize(); !size.isEmpty()) ResizeWindow(size);
    return true;
}

void CPelionDlg::NameControls() {
    for (const auto& [id, name] : kControlNames) SetControlName(id, FromQString(tr(name)));
    SetControlName(IDC_PROGRESS, ProgressName(false, false));
}

void CPelionDlg::OnSysCommand(unsigned command, std::intptr_t lParam) {
    switch (command & 0xFFF0) {
        case IDM_ABOUTBOX: {
            CAboutDlg about;
            about.DoModal();
            break;
        }
        case IDM_OPEN_SETTINGS:
            OnOpenSettingsFile();
            break;
        case IDM_SAVE_SETTINGS:
            OnSaveSettingsFile();
            break;
        case IDM_IMPORT_GUESTS:
            OnImportGuests();
            break;
        case IDM_EXPORT_GUESTS:
            OnExportGuests();
            break;
        case IDM_UPLOAD_CHANGES:
            OnUploadChangesOnly();
            break;
        case IDM_SHOW_BACKUPS:
            OnShowBackups();
            break;
        case IDM_COMPARE_DEVICE:
            OnCompareWithDevice();
            break;
        case IDM_FORGET_NAMES:
            OnForgetGuestNames();
            break;
        case IDM_LANGUAGE_FIRST:
        case IDM_LANGUAGE_FIRST + 0x10:
        case IDM_LANGUAGE_FIRST + 0x20:
        case IDM_LANGUAGE_FIRST + 0x30:
            OnChooseLanguage(command & 0xFFF0);
            break;
        case IDM_RESTORE_BACKUP:
            OnRestoreBackup();
            break;
        default:
            CQelDialog::OnSysCommand(command, lParam);
    }
}

void CPelionDlg::OnAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CPelionDlg::OnOption() {
    // The link forgets the device when the dialog closes or opens its port.
    m_dlgSerialSetting.DoModal();
    if (m_dlgSerialSetting.PortOpen()) {
        GetDlgItem(IDC_DOWNLOAD)->EnableWindow(true);
        GetDlgItem(IDC_UPLOAD)->EnableWindow(true);
        for (int id : kTimeAndLearnControls) GetDlgItem(id)->EnableWindow(true);
        EnableControls(true);
    } else {
        ShowPortClosed();
    }
}

void CPelionDlg::ShowPortClosed() {
    // Another device may be on the port when it opens again.
    m_link.ForgetDevice();
    GetDlgItem(IDC_DOWNLOAD)->EnableWindow(false);
    GetDlgItem(IDC_UPLOAD)->EnableWindow(false);
    for (int id : kTimeAndLearnControls) GetDlgItem(id)->EnableWindow(false);
    DisablePortControls();
    // A transfer that the port's loss ended had taken it away.
    GetDlgItem(IDC_OPTION)->EnableWindow(true);
}

void CPelionDlg::EnableControls(bool enable) {
    for (int id : kWorkingControls) GetDlgItem(id)->EnableWindow(enable);
}

void CPelionDlg::DisablePortControls() {
    for (int id : kPortControls) GetDlgItem(id)->EnableWindow(false);
}

void CPelionDlg::OnChangeField() {}

void CPelionDlg::OnClose() {
    if (TransferUnderWay()) {
        StopAndClose();
        return;
    }
    if (AfxMessageBox(FromQString(tr("Application exit confirmation?")), MB_YESNO) == IDYES)
        CQelDialog::OnClose();
}

void CPelionDlg::OnOK() {}

void CPelionDlg::OnCancel() {
    // Every way out of the window comes here, the close box's included.
    if (const QSize size = WindowSize(); !size.isEmpty()) WriteWindowSize(size);
    // Escape closes at once, unless that would cut a transfer short.
    if (TransferUnderWay()) {
        StopAndClose();
        return;
    }
    CQelDialog::OnCancel();
}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The template's text leaves the version to the box.
    GetDlgItem(IDC_VERSION)
        ->SetWindowText(FromQString(TranslateText(GetTemplate()->context, u"Torvane, Version %1")
                                        .arg(QStringLiteral(TORVANE_VERSION))));
    return true;
}
