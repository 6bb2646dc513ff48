#pragma once
// CWnd: a window of the dialog layer, bound to a Qt widget.
//
// Thread contract: the widget belongs to the user-interface thread. Every
// control operation below may still be called from any thread: off that
// thread it becomes a sent call (the caller waits until the user-interface
// thread has run it), which is how workers reach the controls. When the
// window's gate is closed the operation does nothing and reads return empty
// values. Message handlers always run on the user-interface thread.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "AfxTypes.h"
#include "CString.h"
#include "CallGate.h"
#include "MessageMap.h"
#include "MessageTarget.h"

QString ToQString(const CString& text);
CString FromQString(const QString& text);

// A label's text as the name of the control it labels: without the colon
// that ends it, so that a reader does not say it.
QString NameFromLabel(const QString& text);

class CWnd : public CMessageTarget {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    // Binds this object to a control of a dialog (user-interface thread).
    void Attach(QWidget* widget, std::shared_ptr<CCallGate> gate, int id);
    QWidget* GetWidget() const;  // user-interface thread only
    int GetDlgCtrlID() const { return m_id; }

    bool IsWindow() const;
    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void ShowWindow(int show);
    bool IsWindowVisible() const;
    void SetFocus();
    bool HasFocus() const;

    // What a screen reader says of the control: its name and, for a field,
    // its rule. A dialog names its controls from the template's labels
    // (CDialog); these set what the labels cannot give.
    void SetAccessibleName(const CString& name);
    void SetAccessibleDescription(const CString& description);

    virtual CWnd* GetDlgItem(int id) const;

    // The window's own box: no icon unless the type asks for one, this
    // window as owner, the application's name as caption.
    int MessageBox(const CString& text, const CString& caption = {}, unsigned type = MB_OK);

    // Queues a message for the message map; callable from any thread.
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Runs fn on the user-interface thread and waits for it; false when the
    // window's gate is closed.
    bool SendCall(std::function<void()> fn) const;
    std::shared_ptr<CCallGate> GetGate() const { return m_gate; }

    // Routes a notification through the message map chain (user-interface
    // thread). Without a matching entry the default handling runs.
    std::intptr_t Dispatch(Notify notify, int id, const MessageArgs& args = {});
    bool HasHandler(Notify notify, int id, unsigned message = 0) const;

    static const MessageMap s_messageMap;
    virtual const MessageMap* GetMessageMap() const { return &s_messageMap; }

protected:
    virtual std::intptr_t DefaultHandling(Notify notify, int id, const MessageArgs& args);

    // Runs op(widget) on the user-interface thread, as a sent call from other
    // threads; a value-initialised result when the widget is gone.
    template <class Widget = QWidget, class Op>
    auto Call(Op op) const {
        using R = decltype(op(std::declval<Widget*>()));
        auto run = [&]() -> R {
            auto* w = dynamic_cast<Widget*>(m_widget.data());
            if (w == nullptr) return R();
            return op(w);
        };
        if constexpr (std::is_void_v<R>) {
            if (CCallGate::OnUiThread()) return run();
            if (m_gate) m_gate->Send(run);
        } else {
            if (CCallGate::OnUiThread()) return run();
            R result{};
            if (m_gate) m_gate->Send([&] { result = run(); });
            return result;
        }
    }

    void SetGate(std::shared_ptr<CCallGate> gate) { m_gate = std::move(gate); }

private:
    QPointer<QWidget> m_widget;
    std::shared_ptr<CCallGate> m_gate;
    int m_id = 0;
};
