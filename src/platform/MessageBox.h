#pragma once
// Message boxes. Every box has the application's name as caption. A box
// asked for off the user-interface thread is shown there through a sent
// call, and the caller gets the answer.
//
// Tests replace the real Qt boxes with a hook that sees each request and
// gives the answer; the hook runs on the user-interface thread.

#include <QWidget>
#include <functional>

#include "AfxTypes.h"
#include "CString.h"

inline constexpr unsigned MB_ICONQUESTION = 0x0020;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
inline constexpr unsigned MB_ICONMASK = 0x00F0;

enum class BoxIcon { None, Exclamation, Question };

struct MessageBoxRequest {
    CString text;
    CString caption;
    BoxIcon icon = BoxIcon::None;
    unsigned buttons = MB_OK;  // MB_OK, MB_OKCANCEL or MB_YESNO
    // No (or Cancel) is the default: Enter does not say yes.
    bool defaultNo = false;
    // Shown below the text in a read-only field that scrolls, for lists too
    // long for a box; empty: none.
    CString detail;
    QWidget* owner = nullptr;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Returns the hook that was set before; an empty hook shows real boxes.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The application's standard box: exclamation icon for OK, question icon for
// Yes/No, owned by the active window.
int AfxMessageBox(const CString& text, unsigned type = MB_OK);

// A box with a scrolling detail under the text; OK and Cancel when asking,
// else OK alone. IDOK or IDCANCEL.
int AfxMessageBoxWithDetail(const CString& text, const CString& detail, unsigned type = MB_OK);

// Shows a box on the user-interface thread (any thread may call).
int ShowMessageBox(MessageBoxRequest request);

// The executable's file name without its extension.
CString AfxGetAppName();

// Boxes up at this moment, and boxes shown so far (user-interface thread).
int MessageBoxDepth();
int MessageBoxCount();
