/*
 * Puts up modal message boxes and returns the button chosen as an ID such as IDOK or IDNO.
 * AfxMessageBox and AfxMessageBoxWithDetail turn a type word into a MessageBoxRequest and pass it
 * to ShowMessageBox, which moves to the user-interface thread, fills in caption and owner, and
 * then asks the hook or ShowQtBox. The hook and both counters are reached there only after the
 * thread check, so they need no lock.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "CallGate.h"
#include "Wnd.h"

namespace {

// Touched on the user-interface thread only.
MessageBoxHook g_hook;
int g_depth = 0;
int g_count = 0;

// The static is initialised once, even when two threads make the first call together.
std::shared_ptr<CCallGate> AppGate() {
    static const std::shared_ptr<CCallGate> gate = CCallGate::Create();
    return gate;
}

// The detail is a list that may run to hundreds of lines: a field that
// scrolls keeps the box on the screen.
int ShowDetailBox(const MessageBoxRequest& request) {
    QDialog box(request.owner);
    box.setWindowTitle(ToQString(request.caption));
    box.setWindowModality(Qt::ApplicationModal);
    // The layout and the widgets belong to box, which lives on the stack, so its destructor
    // deletes them.
    auto* layout = new QVBoxLayout(&box);
    auto* text = new QLabel(ToQString(request.text), &box);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* detail = new QPlainTextEdit(ToQString(request.detail), &box);
    // Named by the text above it, as a template's field is by its label.
    detail->setAccessibleName(NameFromLabel(text->text()));
    detail->setReadOnly(true);
    // A long line scrolls sideways, so each entry of a list stays on one line.
    detail->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(detail);
    const bool asking = request.buttons == MB_OKCANCEL;
    auto* buttons = new QDialogButtonBox(
        asking ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    // Sized from the font: with characters 7 pixels wide and 16 high on average, the box opens at
    // 448 by 384.
    box.resize(box.fontMetrics().averageCharWidth() * 64, box.fontMetrics().height() * 24);
    const bool accepted = box.exec() == QDialog::Accepted;
    // With OK alone, closing the box by Escape still counts as IDOK; when asking, it gives
    // IDCANCEL.
    return accepted || !asking ? IDOK : IDCANCEL;
}

int ShowQtBox(const MessageBoxRequest& request) {
    // OK/Cancel goes to the detail box even without a detail, so the code below meets only OK and
    // Yes/No.
    if (!request.detail.IsEmpty() || request.buttons == MB_OKCANCEL) return ShowDetailBox(request);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (request.icon == BoxIcon::Exclamation) icon = QMessageBox::Warning;
    if (request.icon == BoxIcon::Question) icon = QMessageBox::Question;
    const bool yesNo = request.buttons == MB_YESNO;
    QMessageBox box(icon, ToQString(request.caption), ToQString(request.text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, request.owner);
    box.setWindowModality(Qt::ApplicationModal);
    if (yesNo && request.defaultNo) box.setDefaultButton(QMessageBox::No);
    const int answer = box.exec();
    if (!yesNo) return IDOK;
    // Anything but Yes, Escape included, counts as No.
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    // After the swap the parameter holds the previous hook.
    std::swap(g_hook, hook);
    return hook;
}

CString AfxGetAppName() {
    return FromQString(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

int MessageBoxDepth() { return g_depth; }

int MessageBoxCount() { return g_count; }

int ShowMessageBox(MessageBoxRequest request) {
    if (!CCallGate::OnUiThread()) {
        // The refusing answer stands if the sent call never runs.
        int answer = request.buttons == MB_YESNO      ? IDNO
                     : request.buttons == MB_OKCANCEL ? IDCANCEL
                                                      : IDOK;
        // Capturing by reference works because Send waits; the inner call passes the thread check
        // and shows the box.
        AppGate()->Send([&] { answer = ShowMessageBox(request); });
        return answer;
    }
    if (request.caption.IsEmpty()) request.caption = AfxGetAppName();
    if (request.owner == nullptr) request.owner = QApplication::activeModalWidget();
    if (request.owner == nullptr) request.owner = QApplication::activeWindow();
    // Raised before the box opens, because its event loop can run handlers that ask for the depth
    // or open another box.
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
    request.defaultNo = (type & MB_DEFBUTTON2) != 0;
    const unsigned icon = type & MB_ICONMASK;
    // MB_YESNO without icon bits gets the question icon, MB_YESNO with MB_ICONEXCLAMATION keeps
    // the exclamation.
    if (icon == MB_ICONQUESTION || (icon == 0 && request.buttons == MB_YESNO)) {
        request.icon = BoxIcon::Question;
    } else {
        request.icon = BoxIcon::Exclamation;
    }
    return ShowMessageBox(std::move(request));
}

int AfxMessageBoxWithDetail(const CString& text, const CString& detail, unsigned type) {
    MessageBoxRequest request;
    request.text = text;
    request.detail = detail;
    // Any type other than MB_OKCANCEL, MB_YESNO included, becomes OK alone.
    request.buttons = (type & MB_TYPEMASK) == MB_OKCANCEL ? MB_OKCANCEL : MB_OK;
    request.icon = request.buttons == MB_OKCANCEL ? BoxIcon::Question : BoxIcon::Exclamation;
    return ShowMessageBox(std::move(request));
}
