/*
 * Carries operations on a Qt widget to the user-interface thread and routes notifications to
 * handlers. The property methods hand a lambda to Call, which runs it at once on that thread or
 * sends it through the gate from another. Posted messages use the same gate and end in Dispatch,
 * which searches the class's message map, then those of its bases, and falls back to
 * DefaultHandling. Attach comes first: without a widget reads give empty values, and without a
 * gate posts are dropped.
 */
#include "Wnd.h"

#include "MessageBox.h"

QString ToQString(const CString& text) {
    return QString::fromStdU16String(text.Str());
}

CString FromQString(const QString& text) {
    return CString(text.toStdU16String());
}

// Trims twice, so that a space before the colon goes too: " Name : " becomes "Name :", then "Name
// ", then "Name". Only one colon is removed.
QString NameFromLabel(const QString& text) {
    QString name = text.trimmed();
    if (name.endsWith(u':')) name.chop(1);
    return name.trimmed();
}

const MessageMap CWnd::s_messageMap{nullptr, {}};

CWnd::~CWnd() = default;

// The widget is held by a QPointer, which turns null when Qt deletes it; later operations then do
// nothing instead of reaching a dead widget.
void CWnd::Attach(QWidget* widget, std::shared_ptr<CCallGate> gate, int id) {
    m_widget = widget;
    m_gate = std::move(gate);
    m_id = id;
}

QWidget* CWnd::GetWidget() const {
    return m_widget.data();
}

bool CWnd::IsWindow() const {
    // The lambda runs only when the widget exists; otherwise Call returns a value-initialised
    // bool, which is false.
    return Call([](QWidget*) { return true; });
}

void CWnd::SetWindowText(const CString& text) {
    Call([&](QWidget* w) {
        // Controls with their own text property take it there; a window's
        // text is its title.
        const QString value = ToQString(text);
        // The order of the tests matters and GetWindowText repeats it, so a text that was set is
        // read back from the same place. A widget matching none of the three is left unchanged.
        if (w->metaObject()->indexOfProperty("text") >= 0) {
            w->setProperty("text", value);
        } else if (w->isWindow()) {
            w->setWindowTitle(value);
        } else if (w->metaObject()->indexOfProperty("title") >= 0) {
            w->setProperty("title", value);
        }
    });
}

CString CWnd::GetWindowText() const {
    return Call([](QWidget* w) {
        if (w->metaObject()->indexOfProperty("text") >= 0) {
            return FromQString(w->property("text").toString());
        }
        if (w->isWindow()) return FromQString(w->windowTitle());
        if (w->metaObject()->indexOfProperty("title") >= 0) {
            return FromQString(w->property("title").toString());
        }
        return CString();
    });
}

void CWnd::EnableWindow(bool enable) {
    Call([&](QWidget* w) { w->setEnabled(enable); });
}

bool CWnd::IsWindowEnabled() const {
    return Call([](QWidget* w) { return w->isEnabled(); });
}

void CWnd::ShowWindow(int show) {
    Call([&](QWidget* w) { w->setVisible(show != SW_HIDE); });
}

bool CWnd::IsWindowVisible() const {
    // Qt reports a widget as not visible while a parent is hidden, so a control reads false until
    // its dialog is shown, whatever ShowWindow was told.
    return Call([](QWidget* w) { return w->isVisible(); });
}

void CWnd::SetFocus() {
    Call([](QWidget* w) { w->setFocus(Qt::OtherFocusReason); });
}

bool CWnd::HasFocus() const {
    return Call([](QWidget* w) { return w->hasFocus(); });
}

void CWnd::SetAccessibleName(const CString& name) {
    Call([&](QWidget* w) { w->setAccessibleName(ToQString(name)); });
}

void CWnd::SetAccessibleDescription(const CString& description) {
    Call([&](QWidget* w) { w->setAccessibleDescription(ToQString(description)); });
}

// A plain window has no child controls to look up; CDialog overrides this.
CWnd* CWnd::GetDlgItem(int) const {
    return nullptr;
}

int CWnd::MessageBox(const CString& text, const CString& caption, unsigned type) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption.IsEmpty() ? AfxGetAppName() : caption;
    const unsigned icon = type & MB_ICONMASK;
    // The masked icon bits are compared as a whole value, because MB_ICONEXCLAMATION (0x30)
    // contains the bit of MB_ICONQUESTION (0x20) and a bit test would confuse them.
    request.icon = icon == MB_ICONEXCLAMATION ? BoxIcon::Exclamation
                   : icon == MB_ICONQUESTION  ? BoxIcon::Question
                                              : BoxIcon::None;
    request.buttons = type & MB_TYPEMASK;
    if (!CCallGate::OnUiThread()) {
        int answer = IDOK;
        // Goes through this window's gate and not the application's, so no box appears for a
        // window whose gate is closed. The call starts over with the original arguments, now on
        // the thread where GetWidget is allowed.
        SendCall([&] { answer = MessageBox(text, caption, type); });
        return answer;
    }
    // May be null when the widget is gone; ShowMessageBox then picks an active window as owner.
    request.owner = GetWidget();
    return ShowMessageBox(std::move(request));
}

void CWnd::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!m_gate) return;
    // The gate closes before this object goes away, so the pointer is good
    // whenever the queued call runs.
    m_gate->Post([this, message, wParam, lParam] {
        Dispatch(Notify::Registered, 0, MessageArgs{message, wParam, lParam});
    });
}

bool CWnd::SendCall(std::function<void()> fn) const {
    if (!m_gate) return false;
    return m_gate->Send(std::move(fn));
}

namespace {

// Searches the most derived map first and returns the first match, so a derived class's entry
// hides one of its base for the same notification and control.
const MessageMapEntry* FindEntry(const MessageMap* map, Notify notify, int id, unsigned message) {
    for (; map != nullptr; map = map->base) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.notify != notify) continue;
            // Registered messages are matched by number and their control id is ignored. The
            // number is asked for through a function at each search, as it is not a constant the
            // static table could hold.
            if (notify == Notify::Registered) {
                if (entry.registered != nullptr && entry.registered() == message) return &entry;
            } else if (entry.id == id) {
                return &entry;
            }
        }
    }
    return nullptr;
}

}  // namespace

// Looks at the maps only: false does not mean that nothing happens, as DefaultHandling may still
// act on the notification.
bool CWnd::HasHandler(Notify notify, int id, unsigned message) const {
    return FindEntry(GetMessageMap(), notify, id, message) != nullptr;
}

std::intptr_t CWnd::Dispatch(Notify notify, int id, const MessageArgs& args) {
    if (const MessageMapEntry* entry = FindEntry(GetMessageMap(), notify, id, args.message)) {
        return entry->handler(*this, args);
    }
    // Reached only without an entry, so a mapped handler replaces the default; one that still
    // wants it has to call it itself.
    return DefaultHandling(notify, id, args);
}

std::intptr_t CWnd::DefaultHandling(Notify, int, const MessageArgs&) {
    return 0;
}
