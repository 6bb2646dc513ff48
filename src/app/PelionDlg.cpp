#include "PelionDlg.h"

#include <array>
#include <utility>

#include "AppIcon.h"
#include "MessageBox.h"
#include "Resource.h"
#include "Serial.h"
#include "Settings.h"
#include "SettingsTable.h"
#include "TorvaneVersion.h"
#include "Translate.h"

namespace {

// The guest list's own controls; its entry is the guest table's row.
constexpr int kGuestListControls[] = {IDC_GUEST_LIST,  IDC_ADD_GUEST,     IDC_SELECT_ALL,
                                      IDC_SELECT_NULL, IDC_DELETE_GUESTS, IDC_GUEST_OK};

// What needs an open port, Learn apart: the transfer buttons, every setting's
// control and the guest list.
constexpr auto kPortControls = [] {
    std::array<int, 2 + settings::kSettings.size() + std::size(kGuestListControls)> ids{};
    std::size_t n = 0;
    ids[n++] = IDC_DOWNLOAD;
    ids[n++] = IDC_UPLOAD;
    for (const settings::Setting& setting : settings::kSettings) ids[n++] = setting.control;
    for (int id : kGuestListControls) ids[n++] = id;
    return ids;
}();

// Wrapped in a function because the map's entry for a registered message takes an address to ask,
// not a number.
unsigned SerialMessage() { return CSerialWnd::DefaultComMsg(); }

// The entry that hands a setting's control to Method: a click of a switch,
// the leaving of any other field.
template <auto Method, int Control>
std::intptr_t CallWithControl(CWnd& window, const MessageArgs&) {
    using C = typename msgmap::MemberOf<decltype(Method)>::Class;
    (static_cast<C&>(window).*Method)(Control);
    return 0;
}
template <auto Method, std::size_t... I>
constexpr auto SettingEntries(std::index_sequence<I...>) {
    return std::array{MessageMapEntry{
        settings::kSettings[I].coding == settings::Coding::kSwitch ? Notify::Clicked
                                                                   : Notify::KillFocus,
        settings::kSettings[I].control, nullptr,
        &CallWithControl<Method, settings::kSettings[I].control>}...};
}
// One entry for each row of the settings table. The window's own map chains
// to these, so its named handlers take their controls first, and a row that
// none of them takes is still checked.
template <auto Method>
constexpr auto kSettingEntries =
    SettingEntries<Method>(std::make_index_sequence<settings::kSettings.size()>{});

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
const MessageMap CPelionDlg::s_messageMap{&s_settingsMessageMap, s_messageEntries};
const MessageMap CPelionDlg::s_settingsMessageMap{
    &CQelDialog::s_messageMap, kSettingEntries<&CPelionDlg::OnSettingControl>};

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

// Ties the members to the template's controls. Until this has run, m_listGuest and m_progress
// stand for no control, so InitGuestList has to come later.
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

    GetDlgItem(IDC_LEARN)->EnableWindow(false);
    InitDefaultFields();
    InitGuestList();
    GuestTableToList();
    NameControls();
    DescribeFieldRules();
    // As large as the user left it.
    if (const QSize size = ReadWindowSize(); !size.isEmpty()) ResizeWindow(size);
    return true;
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
        EnableControls(true);
    } else {
        ShowPortClosed();
    }
}

void CPelionDlg::ShowPortClosed() {
    // The link forgot the device as its port closed.
    GetDlgItem(IDC_DOWNLOAD)->EnableWindow(false);
    GetDlgItem(IDC_UPLOAD)->EnableWindow(false);
    GetDlgItem(IDC_LEARN)->EnableWindow(false);
    DisablePortControls();
    // A transfer that the port's loss ended had taken it away.
    GetDlgItem(IDC_OPTION)->EnableWindow(true);
}

void CPelionDlg::EnableControls(bool enable) {
    GetDlgItem(IDC_OPTION)->EnableWindow(enable);
    for (int id : kPortControls) GetDlgItem(id)->EnableWindow(enable);
    GetDlgItem(IDC_LEARN)->EnableWindow(enable);
}

// Leaves Option out, as it is the way to open a port again.
void CPelionDlg::DisablePortControls() {
    for (int id : kPortControls) GetDlgItem(id)->EnableWindow(false);
}

void CPelionDlg::OnSettingControl(int nID) {
    const settings::Setting* setting = settings::WithControl(nID);
    if (setting != nullptr && setting->flag != nullptr) {
        ToggleOnOff(nID);
    } else {
        CheckField(nID);
    }
}

// Three edits report each change here, and nothing is done with it: their checks run when the
// field loses the focus.
void CPelionDlg::OnChangeField() {}

void CPelionDlg::OnClose() {
    if (TransferUnderWay()) {
        StopAndClose();
        return;
    }
    if (AfxMessageBox(FromQString(tr("Application exit confirmation?")), MB_YESNO) == IDYES)
        CQelDialog::OnClose();
}

// Empty so that Enter, which a dialog takes as OK, does not close the main window. The guest
// list's OK button ends here too.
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
