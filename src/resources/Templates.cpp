#include "DialogTemplate.h"

#include <array>

#include "TorvaneVersion.h"

namespace {

constexpr unsigned kEdit = kTabStop | kBorder;
constexpr unsigned kCombo = kTabStop | kVScroll;

// "About Torvane".
constexpr ControlTemplate kAboutControls[] = {
    {IDR_MAINFRAME, ControlKind::Icon, u"", {14, 19, 21, 20}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"Torvane, Version " TORVANE_VERSION, {42, 26, 114, 8}, kStyleNone},
    {IDOK, ControlKind::DefPushButton, u"OK", {141, 52, 50, 14}, kTabStop},
};

// The main window, in tab order.
constexpr ControlTemplate kMainControls[] = {
    {IDC_STATIC, ControlKind::Label, u"Phone Number 1:", {15, 18, 56, 8}, kStyleNone},
    {IDC_ADMIN_NUMBER, ControlKind::Edit, u"", {76, 16, 75, 12}, kEdit | kDigitsOnly},
    {IDC_STATIC, ControlKind::GroupBox, u"Turn ON/OFF ", {167, 6, 152, 28}, kStyleNone},
    {IDC_OPTION, ControlKind::PushButton, u"Option", {330, 20, 50, 16}, kTabStop},
    {IDC_DOWNLOAD, ControlKind::PushButton, u"DownLoad", {330, 48, 50, 16}, kTabStop},
    {IDC_UPLOAD, ControlKind::PushButton, u"UpLoad", {330, 71, 50, 16}, kTabStop},
    {IDC_ABOUT, ControlKind::PushButton, u"About", {330, 250, 50, 16}, kTabStop},
    {IDC_STATIC, ControlKind::GroupBox, u"Serial Setting", {324, 7, 61, 272}, kStyleNone},
    {IDC_PROGRESS, ControlKind::ProgressBar, u"", {7, 283, 378, 14}, kBorder},
    {IDC_STATIC, ControlKind::GroupBox, u"Programming the Administrator Numbers", {8, 6, 152, 29}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"SSM:", {182, 21, 17, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"Relay Msg:", {237, 21, 36, 8}, kStyleNone},
    {IDC_SSM, ControlKind::CheckBox, u"OFF", {201, 21, 29, 10}, kTabStop},
    {IDC_RELAY_MSG, ControlKind::CheckBox, u"OFF", {275, 21, 29, 10}, kTabStop},
    {IDC_STATIC, ControlKind::Label, u"Password:", {14, 45, 34, 8}, kStyleNone},
    {IDC_PASSWORD, ControlKind::Edit, u"", {53, 44, 39, 12}, kEdit | kDigitsOnly},
    {IDC_STATIC, ControlKind::GroupBox, u"Change Password", {8, 34, 89, 26}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"Relay On Time:", {175, 46, 50, 8}, kStyleNone},
    {IDC_RELAY_TIME, ControlKind::Edit, u"", {239, 43, 39, 12}, kEdit | kDigitsOnly},
    {IDC_STATIC, ControlKind::GroupBox, u"Set Time", {167, 34, 152, 25}, kStyleNone},
    {IDC_STATIC, ControlKind::GroupBox, u"Programming the Guest Numbers", {8, 126, 311, 152}, kStyleNone},
    {IDC_GUEST_LIST, ControlKind::ListView, u"", {8, 135, 310, 110}, kTabStop | kBorder | kAlignLeft},
    {IDC_SELECT_ALL, ControlKind::PushButton, u"Select All", {81, 262, 50, 14}, kTabStop},
    {IDC_SELECT_NULL, ControlKind::PushButton, u"Select Null", {147, 262, 50, 14}, kTabStop},
    {IDC_DELETE_GUESTS, ControlKind::PushButton, u"Delete ", {213, 262, 50, 14}, kTabStop},
    {IDC_GUEST_OK, ControlKind::PushButton, u"OK", {327, 169, 50, 14}, kTabStop | kHidden},
    {IDC_ADD_GUEST, ControlKind::PushButton, u"Add", {213, 247, 50, 14}, kTabStop},
    {IDC_STATIC, ControlKind::Label, u"Guest Number:", {81, 250, 49, 8}, kStyleNone},
    {IDC_GUEST_NUMBER, ControlKind::Edit, u"", {146, 247, 50, 14}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_STATIC, ControlKind::GroupBox, u"Time Setting", {7, 59, 196, 66}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"group1:", {16, 99, 26, 8}, kStyleNone},
    {IDC_GROUP1_VALUE, ControlKind::Edit, u"", {158, 97, 41, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_STATIC, ControlKind::Label, u"group2:", {16, 112, 26, 8}, kStyleNone},
    {IDC_GROUP2_VALUE, ControlKind::Edit, u"", {158, 111, 41, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_STATIC, ControlKind::Label, u"Hour", {62, 68, 16, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"Minute", {92, 68, 22, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"Second", {125, 68, 24, 8}, kStyleNone},
    {IDC_SET_HOUR, ControlKind::Edit, u"", {54, 83, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_SET_MINUTE, ControlKind::Edit, u"", {88, 83, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_SET_SECOND, ControlKind::Edit, u"", {122, 83, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP1_HOUR, ControlKind::Edit, u"", {54, 97, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP1_MINUTE, ControlKind::Edit, u"", {88, 97, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP1_SECOND, ControlKind::Edit, u"", {122, 97, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP2_HOUR, ControlKind::Edit, u"", {54, 111, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP2_MINUTE, ControlKind::Edit, u"", {88, 111, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_GROUP2_SECOND, ControlKind::Edit, u"", {122, 111, 28, 12}, kEdit | kDigitsOnly | kAutoHScroll},
    {IDC_STATIC, ControlKind::Label, u"Set:", {19, 85, 14, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::GroupBox, u"RF_Learn", {206, 59, 112, 67}, kStyleNone},
    {IDC_LEARN, ControlKind::PushButton, u"Learn", {225, 90, 76, 14}, kTabStop},
};
static_assert(std::size(kMainControls) == 49);

// "Serial Setting".
constexpr ControlTemplate kSerialControls[] = {
    {IDC_STATIC, ControlKind::Label, u"COM:", {26, 11, 19, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"Baudrate:", {12, 26, 33, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"DataBits:", {15, 41, 30, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"Parity:", {23, 56, 22, 8}, kStyleNone},
    {IDC_STATIC, ControlKind::Label, u"StopBits:", {15, 71, 30, 8}, kStyleNone},
    // A device server's port is typed in: tcp://HOST:PORT, rfc2217://HOST:PORT.
    {IDC_PORT, ControlKind::DropDownList, u"", {48, 9, 62, 30}, kCombo | kEditable},
    {IDC_BAUD_RATE, ControlKind::DropDownList, u"", {48, 24, 62, 30}, kCombo},
    {IDC_DATA_BITS, ControlKind::DropDownList, u"", {48, 39, 62, 30}, kCombo},
    {IDC_PARITY, ControlKind::DropDownList, u"", {48, 54, 62, 30}, kCombo},
    {IDC_STOP_BITS, ControlKind::DropDownList, u"", {48, 69, 62, 12}, kCombo},
    {IDC_OPEN_CLOSE, ControlKind::PushButton, u"Open", {48, 86, 62, 14}, kTabStop},
};

// The guest editor: the lower half of the main window on its own.
constexpr ControlTemplate kEditGuestControls[] = {
    {IDC_GUEST_LIST, ControlKind::ListView, u"", {7, 7, 310, 110}, kTabStop | kBorder | kAlignLeft},
    {IDC_SELECT_ALL, ControlKind::PushButton, u"Select All", {80, 139, 50, 14}, kTabStop},
    {IDC_SELECT_NULL, ControlKind::PushButton, u"Select Null", {146, 139, 50, 14}, kTabStop},
    {IDC_DELETE_GUESTS, ControlKind::PushButton, u"Delete ", {212, 139, 50, 14}, kTabStop},
    {IDC_GUEST_OK, ControlKind::PushButton, u"OK", {267, 139, 50, 14}, kTabStop | kHidden},
    {IDC_ADD_GUEST, ControlKind::PushButton, u"Add", {212, 122, 50, 14}, kTabStop},
    {IDC_GUEST_NUMBER, ControlKind::Edit, u"", {146, 122, 50, 14}, kEdit | kDigitsOnly | kAutoHScroll},
};

constexpr DialogTemplate kTemplates[] = {
    {IDD_ABOUTBOX, u"About Torvane", 8, 198, 73, kDlgSysMenu | kDlgCentre, kAboutControls},
    {IDD_PELION_DIALOG, u"Torvane", 8, 389, 300,
     kDlgSysMenu | kDlgMinimizeBox | kDlgMaximizeBox | kDlgCentre | kDlgAppWindow, kMainControls},
    {IDD_SERIAL_SETTING, u"Serial Setting", 8, 129, 107, kDlgSysMenu, kSerialControls},
    {IDD_EDIT_GUEST, u"Dialog", 8, 324, 160, kDlgSysMenu, kEditGuestControls},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate& t : kTemplates) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

std::u16string_view LoadResourceString(int id) {
    if (id == IDS_ABOUTBOX) return u"&About Pelion...";
    return {};
}
