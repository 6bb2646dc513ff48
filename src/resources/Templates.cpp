/*
 * Holds the layout and source text of the program's dialogs as compile-time tables and hands them
 * out by number. Each dialog has a table of controls in tab order, and its row in kTemplates
 * points to that table by a span, so one lookup reaches the whole dialog. The context given with a
 * table's texts has to equal the one in the dialog's row, or translations would be sought under
 * the wrong heading. Nothing is built at run time or changed afterwards, so lookups need no setup
 * and may come in any order from any thread.
 */
#include "DialogTemplate.h"

#include <array>

#include "TrNoop.h"

namespace {

// The base for the edit fields: a stop for the Tab key and a border. It carries no limit on what
// is typed, so each entry adds kDigitsOnly itself, and a new entry that leaves it out describes a
// field that also takes letters.
constexpr unsigned kEdit = kTabStop | kBorder;
// The base for the drop-down lists, which on its own lets the user pick only from the list. The
// port's entry adds kEditable, giving 1 | 32 | 128 = 161. Combine flags with | and not +: adding a
// flag that is already set carries into the next bit, as kTabStop + kTabStop is 2, which is
// kDigitsOnly.
constexpr unsigned kCombo = kTabStop | kVScroll;
// The main window made larger: the buttons keep to the right edge, the
// guest numbers take the room.
constexpr unsigned kRightColumn = kFollowRight;
// Both directions are needed to keep the guest list clear of its neighbours. With the window 40
// units wider and 30 taller, the list grows from 310 by 110 to 350 by 140, so its bottom goes from
// 245 to 275. The Add row below it carries kFollowBottom and goes from 247 to 277, which keeps the
// gap of 2. The frame's right side goes from 319 to 359 while the right column's frame moves from
// 324 to 364. A control added below or beside the list needs the matching follow flag, or the list
// grows over it.
constexpr unsigned kGrows = kStretchWide | kStretchTall;

// "About Torvane".
// clang-format off
constexpr ControlTemplate kAboutControls[] = {
    {IDR_MAINFRAME, ControlKind::Icon, u"", {14, 19, 21, 20}, kStyleNone},
    {IDC_VERSION, ControlKind::Label, TORVANE_TR_NOOP_U("AboutBox", "Torvane, Version %1"), {42, 26, 114, 8}, kStyleNone},
    {IDOK, ControlKind::DefPushButton, TORVANE_TR_NOOP_U("AboutBox", "OK"), {141, 52, 50, 14}, kTabStop},
};
// clang-format on

// The main window, in tab order.
// clang-format off
constexpr ControlTemplate kMainControls[] = {
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Phone Number 1:"), {15, 18, 56, 8}, kStyleNone},
    {IDC_ADMIN_NUMBER, ControlKind::Edit, u"", {76, 16, 75, 12}, kEdit | kDigitsOnly},
    {IDC_STATIC, ControlKind::GroupBox, TORVANE_TR_NOOP_U("MainDialog", "Turn ON/OFF "), {167, 6, 152, 28}, kStyleNone},
    {IDC_OPTION, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "Option"), {330, 20, 50, 16}, kTabStop | kRightColumn},
    {IDC_DOWNLOAD, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "DownLoad"), {330, 48, 50, 16}, kTabStop | kRightColumn},
    {IDC_UPLOAD, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "UpLoad"), {330, 71, 50, 16}, kTabStop | kRightColumn},
    {IDC_ABOUT, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "About"), {330, 250, 50, 16}, kTabStop | kRightColumn | kFollowBottom},
    {IDC_STATIC, ControlKind::GroupBox, TORVANE_TR_NOOP_U("MainDialog", "Serial Setting"), {324, 7, 61, 272}, kRightColumn | kStretchTall},
    {IDC_PROGRESS, ControlKind::ProgressBar, u"", {7, 283, 378, 14}, kBorder | kFollowBottom | kStretchWide},
    {IDC_STATIC, ControlKind::GroupBox, TORVANE_TR_NOOP_U("MainDialog", "Programming the Administrator Numbers"), {8, 6, 152, 29}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "SSM:"), {182, 21, 17, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Relay Msg:"), {237, 21, 36, 8}, kStyleNone},
    {IDC_SSM, ControlKind::CheckBox, TORVANE_TR_NOOP_U("MainDialog", "OFF"), {201, 21, 29, 10}, kTabStop},
    {IDC_RELAY_MSG, ControlKind::CheckBox, TORVANE_TR_NOOP_U("MainDialog", "OFF"), {275, 21, 29, 10}, kTabStop},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Password:"), {14, 45, 34, 8}, kStyleNone},
    {IDC_PASSWORD, ControlKind::Edit, u"", {53, 44, 39, 12}, kEdit | kDigitsOnly},
    {IDC_STATIC, ControlKind::GroupBox, TORVANE_TR_NOOP_U("MainDialog", "Change Password"), {8, 34, 89, 26}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Relay On Time:"), {175, 46, 50, 8}, kStyleNone},
    {IDC_RELAY_TIME, ControlKind::Edit, u"", {239, 43, 39, 12}, kEdit | kDigitsOnly},
    {IDC_STATIC, ControlKind::GroupBox, TORVANE_TR_NOOP_U("MainDialog", "Set Time"), {167, 34, 152, 25}, kStyleNone},
    {IDC_STATIC, ControlKind::GroupBox, TORVANE_TR_NOOP_U("MainDialog", "Programming the Guest Numbers"), {8, 126, 311, 152}, kGrows},
    {IDC_GUEST_LIST, ControlKind::ListView, u"", {8, 135, 310, 110}, kTabStop | kBorder | kAlignLeft | kGrows},
    {IDC_SELECT_ALL, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "Select All"), {81, 262, 50, 14}, kTabStop | kFollowBottom},
    {IDC_SELECT_NULL, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "Select Null"), {147, 262, 50, 14}, kTabStop | kFollowBottom},
    {IDC_DELETE_GUESTS, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "Delete "), {213, 262, 50, 14}, kTabStop | kFollowBottom},
    {IDC_GUEST_OK, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "OK"), {327, 169, 50, 14}, kTabStop | kHidden | kRightColumn},
    {IDC_ADD_GUEST, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "Add"), {213, 247, 50, 14}, kTabStop | kFollowBottom},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Guest Number:"), {81, 250, 49, 8}, kFollowBottom},
    {IDC_GUEST_NUMBER, ControlKind::Edit, u"", {146, 247, 50, 14}, kEdit | kDigitsOnly | kAutoHScroll | kFollowBottom},
    {IDC_STATIC, ControlKind::GroupBox, TORVANE_TR_NOOP_U("MainDialog", "Time Setting"), {7, 59, 196, 66}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "group1:"), {16, 99, 26, 8}, kStyleNone},
    {IDC_GROUP1_VALUE, ControlKind::Edit, u"", {158, 97, 41, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "group2:"), {16, 112, 26, 8}, kStyleNone},
    {IDC_GROUP2_VALUE, ControlKind::Edit, u"", {158, 111, 41, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Hour"), {62, 68, 16, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Minute"), {92, 68, 22, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Second"), {125, 68, 24, 8}, kStyleNone},
    {IDC_SET_HOUR, ControlKind::Edit, u"", {54, 83, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_SET_MINUTE, ControlKind::Edit, u"", {88, 83, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_SET_SECOND, ControlKind::Edit, u"", {122, 83, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP1_HOUR, ControlKind::Edit, u"", {54, 97, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP1_MINUTE, ControlKind::Edit, u"", {88, 97, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP1_SECOND, ControlKind::Edit, u"", {122, 97, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP2_HOUR, ControlKind::Edit, u"", {54, 111, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP2_MINUTE, ControlKind::Edit, u"", {88, 111, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP2_SECOND, ControlKind::Edit, u"", {122, 111, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("MainDialog", "Set:"), {19, 85, 14, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::GroupBox, TORVANE_TR_NOOP_U("MainDialog", "RF_Learn"), {206, 59, 112, 67}, kStyleNone},
    {IDC_LEARN, ControlKind::PushButton, TORVANE_TR_NOOP_U("MainDialog", "Learn"), {225, 90, 76, 14}, kTabStop},
};
// clang-format on
static_assert(std::size(kMainControls) == 49);

// "Serial Setting".
// clang-format off
constexpr ControlTemplate kSerialControls[] = {
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("SerialSetting", "COM:"), {26, 11, 19, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("SerialSetting", "Baudrate:"), {12, 26, 33, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("SerialSetting", "DataBits:"), {15, 41, 30, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("SerialSetting", "Parity:"), {23, 56, 22, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("SerialSetting", "StopBits:"), {15, 71, 30, 8}, kStyleNone},
    // Wide enough for an adapter's /dev/serial/by-id name. A device
    // server's port is typed in: tcp://HOST:PORT, rfc2217://HOST:PORT.
    {IDC_PORT, ControlKind::DropDownList, u"", {48, 9, 200, 30}, kCombo | kEditable},
    {IDC_BAUD_RATE, ControlKind::DropDownList, u"", {48, 24, 62, 30}, kCombo},
    {IDC_DATA_BITS, ControlKind::DropDownList, u"", {48, 39, 62, 30}, kCombo},
    {IDC_PARITY, ControlKind::DropDownList, u"", {48, 54, 62, 30}, kCombo},
    {IDC_STOP_BITS, ControlKind::DropDownList, u"", {48, 69, 62, 12}, kCombo},
    {IDC_OPEN_CLOSE, ControlKind::PushButton, TORVANE_TR_NOOP_U("SerialSetting", "Open"), {48, 86, 62, 14}, kTabStop},
};
// clang-format on

// "Restore From Backup": the backups of the device on the open port.
// clang-format off
constexpr ControlTemplate kRestoreControls[] = {
    {IDC_STATIC, ControlKind::Label, TORVANE_TR_NOOP_U("RestoreBackup", "Backups of the device on this port, newest first:"), {7, 7, 260, 8}, kStyleNone},
    {IDC_BACKUP_LIST, ControlKind::ListView, u"", {7, 18, 260, 120}, kTabStop | kBorder | kAlignLeft},
    {IDOK, ControlKind::DefPushButton, TORVANE_TR_NOOP_U("RestoreBackup", "OK"), {161, 144, 50, 14}, kTabStop},
    {IDCANCEL, ControlKind::PushButton, TORVANE_TR_NOOP_U("RestoreBackup", "Cancel"), {217, 144, 50, 14}, kTabStop},
};
// clang-format on

constexpr DialogTemplate kTemplates[] = {
    {IDD_ABOUTBOX, TORVANE_TR_NOOP_U("AboutBox", "About Torvane"), 8, 198, 73,
     kDlgSysMenu | kDlgCentre, kAboutControls, "AboutBox"},
    {IDD_PELION_DIALOG, TORVANE_TR_NOOP_U("MainDialog", "Torvane"), 8, 389, 300,
     kDlgSysMenu | kDlgMinimizeBox | kDlgMaximizeBox | kDlgCentre | kDlgAppWindow | kDlgResizable,
     kMainControls, "MainDialog"},
    {IDD_SERIAL_SETTING, TORVANE_TR_NOOP_U("SerialSetting", "Serial Setting"), 8, 267, 107,
     kDlgSysMenu, kSerialControls, "SerialSetting"},
    {IDD_RESTORE_BACKUP, TORVANE_TR_NOOP_U("RestoreBackup", "Restore From Backup"), 8, 274, 165,
     kDlgSysMenu, kRestoreControls, "RestoreBackup"},
};

}  // namespace

// Compares the number with each row of kTemplates in turn, so the order of the rows matters only
// if two share a number, when the first wins. The result points into static data: it stays valid
// for the life of the program, along with the controls and texts reached through it, and the
// caller must not free it.
const DialogTemplate* FindDialogTemplate(int id) {
    // The loop variable has to be a reference. Taken by value, t would be a copy that ends with
    // each pass, and the address returned below would dangle.
    for (const DialogTemplate& t : kTemplates) {
        // Only the dialog's own number is matched. Control numbers are no key across dialogs: IDOK
        // stands in both the About and the restore tables, and IDC_STATIC repeats within one, so a
        // control is identified only together with its template.
        if (t.id == id) return &t;
    }
    // Reached only after every row has been compared, so callers must test the pointer before
    // using it. A new dialog is found once it has a row in kTemplates; a table of controls alone
    // is not enough.
    return nullptr;
}

// The view returned refers to a literal or to nothing, so it can be kept without copying and no
// call can invalidate it. The text comes back untranslated; a caller that wants it in the user's
// language looks it up under kStringsContext.
std::u16string_view LoadResourceString(int id) {
    // The context is spelled out here and has to stay equal to kStringsContext, since the two are
    // separate literals that nothing compares. The ampersand is part of the text returned: in a Qt
    // menu it marks the following letter, A, as the shortcut, and elsewhere it may show as it
    // stands.
    if (id == IDS_ABOUTBOX) return TORVANE_TR_NOOP_U("Strings", "&About Pelion...");
    // An empty view has a size of 0 and a null data pointer, so test it with empty() and don't
    // hand data() to code that expects a terminated string. No error is raised, which means a
    // mistyped number shows up only as missing text.
    return {};
}
