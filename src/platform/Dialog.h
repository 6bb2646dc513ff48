#pragma once
// CDialog: a dialog built from a template of src/resources, run modally (or
// shown modeless, for tests and screenshots). The window exists only between
// the start of a run and its end; the CDialog object lives longer.
//
// Keys: Enter clicks the focused push button or else runs the IDOK command
// (OnOK by default), Escape runs IDCANCEL (OnCancel by default), the close
// request runs the Close notification (the cancel path by default). The
// context menu (right mouse button, Alt+Space) stands in for the system menu.
//
// Kill focus: an edit that loses the input focus for any reason except a
// popup sends its KillFocus notification, unless the dialog is ending, the
// edit is disabled, a message box is up or another KillFocus handler of this
// dialog is running; so a box shown by a check cannot set off checks of
// other fields. A click whose focus change made a check show a box is
// dropped, as the user answered the box instead.
//
// Names for screen readers, as the templates were written for them: an
// edit, drop-down list, list view or progress bar takes its name from the
// nearest label before it in the template, unless a control that takes the
// focus stands between them, and that label becomes its buddy (the label's
// mnemonic moves the focus to it). Where that gives no good name the dialog
// says it with SetControlName. Hidden controls are left out of the window's
// accessibility tree.
//
// Thread contract: user-interface thread, except the CWnd operations.

#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <vector>

#include "Controls.h"
#include "DialogTemplate.h"
#include "Wnd.h"

class CDialogWidget;
struct BaseUnits;

class CMenu {
public:
    struct Item {
        unsigned flags;
        unsigned id;
        CString text;
        std::vector<Item> popup;  // the entries of an MF_POPUP item
    };
    // A text may name its shortcut after a tab ("&Open\tCtrl+O"); the key
    // itself comes from CDialog::AddSystemMenuShortcut.
    bool AppendMenu(unsigned flags, unsigned id = 0, const CString& text = {});
    // An entry that opens the entries of popup; its commands are chosen as
    // the menu's own.
    bool AppendPopup(const CString& text, const CMenu& popup);
    // MF_ENABLED or MF_GRAYED for the item with this command; the previous
    // state, or -1 when there is no such item.
    int EnableMenuItem(unsigned id, unsigned enable);
    // The item's flags, or -1 when there is no such item.
    int GetMenuState(unsigned id) const;
    // Ticks or clears the item with this command, in popups too; false when
    // there is none.
    bool CheckMenuItem(unsigned id, bool checked);
    const std::vector<Item>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    std::vector<Item> m_items;
};

class CDialog;

struct CDataExchange {
    CDialog* dialog;
    bool saveAndValidate;
};

// Binds a member control object to the dialog's control with this number.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(int templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual std::intptr_t DoModal();
    // Builds and shows the window without a modal loop; OnInitDialog runs.
    bool Create(CWnd* parent = nullptr);
    void DestroyWindow();
    void EndDialog(int result);
    int GetResult() const { return m_result; }

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    bool UpdateData(bool saveAndValidate = true);

    CWnd* GetDlgItem(int id) const override;
    template <class T>
    T* GetDlgItemAs(int id) const {
        return dynamic_cast<T*>(GetDlgItem(id));
    }
    CWnd* GetParent() const { return m_runParent; }
    int GetTemplateId() const { return m_templateId; }
    const DialogTemplate* GetTemplate() const { return m_template; }

    // nullptr when the template has no system menu.
    CMenu* GetSystemMenu(bool revert);
    void SetIcon(const QIcon& icon, bool big);
    // Opens the system menu's stand-in at a position of the window.
    void ShowSystemMenu(const QPoint& globalPos);
    // While the window has the focus, the key runs the system menu command,
    // unless its item is grayed at that moment (after OnInitSystemMenu).
    // Needs the window: call from OnInitDialog.
    void AddSystemMenuShortcut(unsigned command, const QKeySequence& key);

    // The command that Enter and Escape send (IDOK, IDCANCEL).
    void SendCommand(int id);

    // The window's size in pixels; empty without a window. A resizable
    // template's window takes any size from the template's up; a smaller
    // one is raised to it. The controls follow the edges as their template
    // anchors them.
    QSize WindowSize() const;
    void ResizeWindow(const QSize& size);

    // Names a control where the template's labels give no good name (call
    // from OnInitDialog). The label that named it before lets it go; a label
    // of the template that reads this name becomes its buddy.
    void SetControlName(int id, const CString& name);

    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const override { return &s_messageMap; }

protected:
    // Default processing of the close request: the cancel path.
    void OnClose();
    // Default processing of the system menu's own commands.
    void OnSysCommand(unsigned command, std::intptr_t lParam);
    // Runs before the system menu opens and before one of its shortcuts
    // acts: the place to enable or gray its items.
    virtual void OnInitSystemMenu(CMenu* menu);

    std::intptr_t DefaultHandling(Notify notify, int id, const MessageArgs& args) override;

private:
    friend class CDialogWidget;

    bool BuildWindow(CWnd* parent);
    void ResetRunState();
    CDialogWidget* MakeWindow(CWnd* parent);
    void MakeControls(QWidget* window, const BaseUnits& base);
    // The widget of one template control; rect grows where the widget needs it.
    QWidget* MakeControl(const ControlTemplate& c, QWidget* window, QRect& rect);
    // widgets: one for each control of the template, in its order.
    void NameFromLabels(const std::vector<QWidget*>& widgets);
    void StartWindow();
    // Places the controls for the window's size, from their template places.
    void FollowEdges();
    void NotifyFocusOut(QWidget* control, int id, Qt::FocusReason reason);
    static void FillMenu(QMenu& menu, const std::vector<CMenu::Item>& items);
    bool TakeSwallowedPress();
    void RunSystemMenuShortcut(unsigned command);
    std::unique_ptr<CWnd> MakeItem(ControlKind kind) const;

    int m_templateId;
    const DialogTemplate* m_template;
    CWnd* m_pParentWnd;
    CWnd* m_runParent = nullptr;
    QPointer<CDialogWidget> m_window;
    std::map<int, std::unique_ptr<CWnd>> m_items;
    std::vector<QPointer<QLabel>> m_labels;  // the template's, in its order
    // Each anchored control with its place at the template's size.
    struct Anchored {
        QPointer<QWidget> widget;
        QRect rect;
        unsigned style;
    };
    std::vector<Anchored> m_anchored;
    QSize m_templateSize;
    CMenu m_sysMenu;
    QIcon m_icon;
    int m_result = 0;
    bool m_ending = false;
    bool m_inModalLoop = false;
    int m_killFocusDepth = 0;
    bool m_swallowPress = false;
};
