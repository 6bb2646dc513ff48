#pragma once
// Dialog templates as data: every control with its number, kind, text,
// rectangle in dialog units and styles. Plain C++, no Qt.

#include <span>
#include <string_view>

#include "Resource.h"

enum class ControlKind {
    Label,
    Icon,  // the text is unused; shows the application icon
    Edit,
    PushButton,
    DefPushButton,
    CheckBox,  // two-state, flips itself on a click
    GroupBox,
    DropDownList,
    ListView,  // report view
    ProgressBar,
};

enum ControlStyle : unsigned {
    kStyleNone = 0,
    kTabStop = 1u << 0,
    kDigitsOnly = 1u << 1,
    kAutoHScroll = 1u << 2,
    kHidden = 1u << 3,
    kBorder = 1u << 4,
    kVScroll = 1u << 5,
    kAlignLeft = 1u << 6,
    // A drop-down list the user may also type into.
    kEditable = 1u << 7,
    // How a control follows the edges of a window made larger than its
    // template (kDlgResizable); without these it keeps its place and size.
    kFollowRight = 1u << 8,   // moves with the right edge
    kFollowBottom = 1u << 9,  // moves with the bottom edge
    kStretchWide = 1u << 10,  // its right side moves with the right edge
    kStretchTall = 1u << 11,  // its bottom moves with the bottom edge
};

enum DialogStyle : unsigned {
    kDlgNone = 0,
    kDlgSysMenu = 1u << 0,
    kDlgMinimizeBox = 1u << 1,
    kDlgMaximizeBox = 1u << 2,
    kDlgCentre = 1u << 3,
    kDlgAppWindow = 1u << 4,
    // The user may make the window larger than its template, never smaller.
    kDlgResizable = 1u << 5,
};

struct DlgRect {
    int x, y, cx, cy;
};

struct ControlTemplate {
    int id;  // IDC_STATIC for labels and group boxes without a number
    ControlKind kind;
    std::u16string_view text;
    DlgRect rect;
    unsigned style;
};

struct DialogTemplate {
    int id;
    std::u16string_view caption;
    int pointSize;  // of the dialog font; we use the desktop's own font
    int cx, cy;     // client size in dialog units
    unsigned style;
    std::span<const ControlTemplate> controls;  // in tab order
    // The translators' context of the caption and the controls' texts.
    const char* context;
};

// The translators' context of the string table.
inline constexpr char kStringsContext[] = "Strings";

// nullptr for a number that names no template.
const DialogTemplate* FindDialogTemplate(int id);

// The string table; empty for an unknown number.
std::u16string_view LoadResourceString(int id);
