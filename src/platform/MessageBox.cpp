#include "MessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "CallGate.h"
#include "Wnd.h"

namespace {

// Touched on the user-interface thread only.
MessageBoxHook g_hook;
int g_depth = 0;
int g_count = 0;

std::shared_ptr<CCallGate> AppGate() {
    static const std::shared_ptr<CCallGate> gate = CCallGate::Create();
    return gate;
}

int ShowQtBox(const MessageBoxRequest& request) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (request.icon == BoxIcon::Exclamation) icon = QMessageBox::Warning;
    if (request.icon == BoxIcon::Question) icon = QMessageBox::Question;
    const bool yesNo = request.buttons == MB_YESNO;
    QMessageBox box(icon, ToQString(request.caption), ToQString(request.text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, request.owner);
    box.setWindowModality(Qt::ApplicationModal);
    const int answer = box.exec();
    if (!yesNo) return IDOK;
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::swap(g_hook, hook);
    return hook;
}

CString AfxGetAppName() {
    return FromQString(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

int MessageBoxDepth() {
    return g_depth;
}

int MessageBoxCount() {
    return g_count;
}

int ShowMessageBox(MessageBoxRequest request) {
    if (!CCallGate::OnUiThread()) {
        int answer = request.buttons == MB_YESNO ? IDNO : IDOK;
        AppGate()->Send([&] { answer = ShowMessageBox(request); });
        return answer;
    }
    if (request.caption.IsEmpty()) request.caption = AfxGetAppName();
    if (request.owner == nullptr) request.owner = QApplication::activeModalWidget();
    if (request.owner == nullptr) request.owner = QApplication::activeWindow();
    ++g_depth;
    ++g_count;
    const int answer = g_hook ? g_hook(request) : ShowQtBox(request);
    --g_depth;
    return answer;
}

int AfxMessageBox(const CString& text, unsigned type) {
    MessageBoxRequest request;
    request.text = text;
    request.buttons = type & MB_TYPEMASK;
    const unsigned icon = type & MB_ICONMASK;
    if (icon == MB_ICONQUESTION || (icon == 0 && request.buttons == MB_YESNO)) {
        request.icon = BoxIcon::Question;
    } else {
        request.icon = BoxIcon::Exclamation;
    }
    return ShowMessageBox(std::move(request));
}
