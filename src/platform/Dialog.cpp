/*
 * Builds Qt windows from dialog templates and turns what happens in them into notifications for
 * the dialog object. Building a window measures the translated texts, makes and places the
 * controls, and binds each numbered one to a handle; OnInitDialog then runs and the focus is set.
 * Clicks, changes, close requests and system commands go through Dispatch, and DefaultHandling
 * gives the standard ones their meaning. The window points back to its dialog and must be told to
 * forget it before it is deleted. Handles outlive the window, so a dialog can be run again.
 */
#include "Dialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <limits>

#include "AppIcon.h"
#include "DialogUnits.h"
#include "MessageBox.h"
#include "Translate.h"
#include "Widgets.h"
#include "WinApp.h"

namespace {
// Set on controls with an id other than IDC_STATIC. The event filter reads it to tell which focus
// losses to report, and for which id.
const char* const kIdProperty = "torvaneControlId";
// The control's index in the template, which the accessible window sorts by.
const char* const kOrderProperty = "torvaneTemplateOrder";

// Our font may be wider than the template's: a control with a text grows to
// it rather than cutting it.
void GrowToHint(QWidget* widget, QRect& rect) {
    // Changes the caller's rectangle in place and never shrinks it; the left and top edges stay
    // where the template put them.
    rect.setWidth(std::max(rect.width(), widget->sizeHint().width()));
    rect.setHeight(std::max(rect.height(), widget->sizeHint().height()));
}

QLabel* MakeLabel(const QString& text, QWidget* window, QRect& rect) {
    auto* label = new QLabel(text, window);
    // Without this Qt guesses the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GrowToHint(label, rect);
    return label;
}

QGroupBox* MakeGroupBox(const QString& text, QWidget* window) {
    auto* group = new QGroupBox(text, window);
    // The box is a sibling of the controls it frames, not their parent; the mouse must pass
    // through it to what lies beneath.
    group->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title sits on the frame line, so the template's controls near the
    // top of a group stay clear of the frame; its own background hides a
    // neighbour's frame that touches it.
    group->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; background-color: palette(window); }"));
    return group;
}

// The controls that have no caption of their own to be named by.
bool TakesNameFromLabel(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::DropDownList ||
           kind == ControlKind::ListView || kind == ControlKind::ProgressBar;
}

// A label's text as it reads: "&&" is an ampersand, any other "&" marks the
// mnemonic's letter.
QString WithoutMnemonic(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the marker and keeps the letter after it: "Sa&ve && E&xit" gives "Save &
        // Exit". A lone "&" at the very end has nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

// Declared ahead because the window's constructor installs it, while its body needs the complete
// window class.
QAccessibleInterface* DialogAccessibleFactory(const QString& className, QObject* object);

// The pixels a control's text needs beside the text itself: a button's
// margins and frame, a check box's indicator, a group's title inset.
int TextExtra(ControlKind kind, const QStyle* style) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return style->pixelMetric(QStyle::PM_ButtonMargin) +
                   2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
        case ControlKind::CheckBox:
            return style->pixelMetric(QStyle::PM_IndicatorWidth) +
                   style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 4;
        case ControlKind::GroupBox:
            return 16;
        default:
            return 0;
    }
}

// The dialog units a control's text may take, from its left edge: a label or
// a check box runs on to the next control on its right, within the group
// that holds it and the window. A label may also move left, as far as the
// control before it (before: how far). Any other control keeps its place.
struct Room {
    // Stays 0 for everything but labels.
    int before = 0;
    int width = 0;
};

// Takes the smallest gap on either side among the visible controls in the same row. A label at x
// 10, 40 wide, before an edit at x 80 in a window of 200 may reach 79, so its width is 69; with
// nothing on its left but the margin of 2, before is 8.
Room TextRoom(const DialogTemplate& t, const ControlTemplate& c) {
    if (c.kind != ControlKind::Label && c.kind != ControlKind::CheckBox) return {0, c.rect.cx};
    const DlgRect& r = c.rect;
    int left = 2;
    int right = t.cx - 2;
    for (const ControlTemplate& d : t.controls) {
        // The control is told from its neighbours by address, so c must be an element of
        // t.controls and not a copy.
        if (&d == &c || (d.style & kHidden) != 0) continue;
        const DlgRect& o = d.rect;
        if (d.kind == ControlKind::GroupBox) {
            // The right edge is not tested: a group holds a control whose left edge and full
            // height lie within it.
            const bool holds =
                o.x <= r.x && r.x < o.x + o.cx && o.y <= r.y && r.y + r.cy <= o.y + o.cy;
            if (holds) {
                left = std::max(left, o.x + 3);
                right = std::min(right, o.x + o.cx - 3);
            }
            // A group that does not hold the control is no obstacle either.
            continue;
        }
        // Controls that merely touch are in different rows: one ending at y 20 does not limit one
        // starting there.
        const bool sameRow = o.y < r.y + r.cy && r.y < o.y + o.cy;
        if (!sameRow) continue;
        if (o.x > r.x) right = std::min(right, o.x - 1);
        if (o.x + o.cx <= r.x) left = std::max(left, o.x + o.cx + 1);
    }
    const int before = c.kind == ControlKind::Label ? std::max(0, r.x - left) : 0;
    // Never less than the template's own width, even where a neighbour overlaps the control.
    return {before, std::max(r.cx, right - r.x)};
}

// A translated text may be longer than the English the template was drawn
// for. The window then widens as a whole, keeping its proportions, until
// every control has as much room for its text as it had for the English; in
// English nothing moves.
BaseUnits WidenForTexts(const DialogTemplate& t, BaseUnits base, const QFont& font) {
    const QFontMetrics metrics(font);
    const QStyle* style = QApplication::style();
    // Of all controls, the largest of translated need over English room,
    // as a fraction need / room.
    qint64 need = 1;
    qint64 room = 1;
    const auto consider = [&](ControlKind kind, std::u16string_view english, int width) {
        const QString source =
            QString::fromUtf16(english.data(), static_cast<qsizetype>(english.size()));
        const QString translated = TranslateText(t.context, english);
        // An untranslated text asks for nothing, which is why an English window keeps its units.
        if (translated == source) return;
        const int extra = TextExtra(kind, style);
        const int englishNeed = metrics.horizontalAdvance(WithoutMnemonic(source)) + extra;
        const int translatedNeed = metrics.horizontalAdvance(WithoutMnemonic(translated)) + extra;
        // Where the English is itself wider than its place, the English need is the measure, so a
        // translation of equal length does not widen the window.
        const int englishRoom = std::max(width, englishNeed);
        // Compares translatedNeed / englishRoom with need / room by multiplying across, in 64
        // bits, so no rounding decides which text is the largest.
        if (qint64{translatedNeed} * room > need * englishRoom) {
            need = translatedNeed;
            room = englishRoom;
        }
    };
    for (const ControlTemplate& c : t.controls) {
        if (c.text.empty() || c.kind == ControlKind::Icon) continue;
        const Room room = TextRoom(t, c);
        // One rectangle from the furthest left the text may start to the furthest right it may
        // end, so the conversion to pixels happens once.
        const DlgRect reach{c.rect.x - room.before, c.rect.y, room.before + room.width, c.rect.cy};
        consider(c.kind, c.text, DialogToPixels(reach, base).width());
    }
    if (need <= room) return base;
    BaseUnits wide = base;
    // Rounded up, or the widest text could lack a pixel: a base of 8 with need 130 and room 100
    // gives 10.4, so 11. Only the horizontal unit changes; heights stay.
    wide.x = static_cast<int>((qint64{base.x} * need + room - 1) / room);
    return wide;
}
}  // namespace

// The Qt window of a CDialog; forwards keys, the close request, the context
// menu and the focus changes of its edits to its owner.
class CDialogWidget : public QDialog {
public:
    CDialogWidget(CDialog& owner, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), m_owner(&owner) {
        auto* sysMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
        QObject::connect(sysMenuKey, &QShortcut::activated, this, [this] {
            if (m_owner) m_owner->ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
        });
        // One filter for the whole application sees the focus changes of
        // the edits and the presses on every control of this window.
        qApp->installEventFilter(this);
        // The factory belongs to the process, not to a window, so the static makes the first
        // window install it and later ones skip it.
        [[maybe_unused]] static const bool accessibleWindows = [] {
            QAccessible::installFactory(&DialogAccessibleFactory);
            return true;
        }();
    }
    ~CDialogWidget() override {
        // Cleared before the base class tears the window down, so that an event arriving meanwhile
        // finds no dialog to call.
        m_owner = nullptr;
        qApp->removeEventFilter(this);
    }
    void Forget() { m_owner = nullptr; }
    void AddShortcut(unsigned command, const QKeySequence& key) {
        // The shortcut is a child of the window and goes with it, so a dialog that is run again
        // has to add its shortcuts again.
        auto* shortcut = new QShortcut(key, this);
        QObject::connect(shortcut, &QShortcut::activated, this, [this, command] {
            if (m_owner) m_owner->RunSystemMenuShortcut(command);
        });
    }

    // Qt calls this to dismiss a dialog. It becomes the cancel command instead of closing the
    // window, so OnCancel or the dialog's own handler decides.
    void reject() override {
        if (m_owner) m_owner->SendCommand(IDCANCEL);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Combinations with Ctrl or Alt go to Qt, so Ctrl+Enter, for one, is not taken as OK.
        if (m_owner == nullptr || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            QDialog::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
            case Qt::Key_Escape:
                m_owner->SendCommand(IDCANCEL);
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter presses the button that has the focus; from any other control it means OK,
                // whichever button is drawn as the default.
                if (auto* button = qobject_cast<QPushButton*>(focusWidget());
                    button != nullptr && button->isEnabled() && button->window() == this) {
                    button->click();
                } else {
                    m_owner->SendCommand(IDOK);
                }
                return;
            default:
                QDialog::keyPressEvent(event);
        }
    }

    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        if (m_owner) m_owner->FollowEdges();
    }

    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps the window open. It closes when the Close notification leads to
        // EndDialog.
        event->ignore();
        if (m_owner) m_owner->Dispatch(Notify::Close, 0);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (m_owner) m_owner->ShowSystemMenu(event->globalPos());
    }

    // Being installed on the application, this sees the events of every window, so each case first
    // checks that the widget belongs to this one.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_owner == nullptr) return false;
        switch (event->type()) {
            case QEvent::FocusOut:
                if (auto* widget = qobject_cast<QWidget*>(watched);
                    widget != nullptr && widget->window() == this &&
                    widget->property(kIdProperty).isValid()) {
                    m_owner->NotifyFocusOut(widget, widget->property(kIdProperty).toInt(),
                                            static_cast<QFocusEvent*>(event)->reason());
                }
                // The focus event is observed, not consumed: the control still has to handle it.
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (auto* widget = qobject_cast<QWidget*>(watched);
                    widget != nullptr && widget->window() == this) {
                    // True drops the press before the control gets it.
                    return m_owner->TakeSwallowedPress();
                }
                return false;
            default:
                return false;
        }
    }

private:
    // Not owned; null once the dialog has let go of the window, which is why each use tests it.
    CDialog* m_owner;
};

namespace {

// A dialog's window as a screen reader sees it: Qt's own, less the controls
// that are hidden (a button that is never shown is no button to find), in
// the template's order rather than the stacking order the group boxes
// change.
class CDialogAccessible : public QAccessibleWidget {
public:
    explicit CDialogAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Dialog) {}

    // Count, child and index each build the list afresh, so their numbers agree and follow
    // controls being shown or hidden.
    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Shown();
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        // An interface without a widget casts to null, which is not in the list, so the answer is
        // -1.
        return static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Menus and other windows that are children are left out. isHidden rather than
            // isVisible is tested, because before the window itself is shown none of its controls
            // is visible.
            if (child != nullptr && !child->isWindow() && !child->isHidden()) shown.append(child);
        }
        // Widgets of no template go last, as they came.
        const auto order = [](const QWidget* w) {
            const QVariant at = w->property(kOrderProperty);
            return at.isValid() ? at.toInt() : std::numeric_limits<int>::max();
        };
        // The sort must be stable: widgets without an order all compare equal and would otherwise
        // lose their sequence.
        std::stable_sort(shown.begin(), shown.end(),
                         [&](const QWidget* a, const QWidget* b) { return order(a) < order(b); });
        return shown;
    }
};

QAccessibleInterface* DialogAccessibleFactory(const QString&, QObject* object) {
    // The cast tells our window from other dialogs; the class has no Q_OBJECT, so Qt's class name
    // would not. Null leaves the object to Qt's other factories.
    if (auto* window = dynamic_cast<CDialogWidget*>(object)) return new CDialogAccessible(window);
    return nullptr;
}

}  // namespace

bool CMenu::AppendMenu(unsigned flags, unsigned id, const CString& text) {
    m_items.push_back({flags, id, text, {}});
    return true;
}

bool CMenu::AppendPopup(const CString& text, const CMenu& popup) {
    // The popup's items are copied, so changes made to it afterwards do not show in this menu. Use
    // CheckMenuItem on this one instead.
    m_items.push_back({MF_POPUP, 0, text, popup.Items()});
    return true;
}

namespace {
// Searches depth first and changes the first match. A popup is searched but its own id is not
// compared.
bool CheckIn(std::vector<CMenu::Item>& items, unsigned id, bool checked) {
    for (CMenu::Item& item : items) {
        if ((item.flags & MF_POPUP) != 0) {
            if (CheckIn(item.popup, id, checked)) return true;
        } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == id) {
            item.flags = checked ? (item.flags | MF_CHECKED) : (item.flags & ~MF_CHECKED);
            return true;
        }
    }
    return false;
}
}  // namespace

bool CMenu::CheckMenuItem(unsigned id, bool checked) { return CheckIn(m_items, id, checked); }

// Looks at the top level only, unlike CheckMenuItem. Returns the old MF_GRAYED bit, or -1 when the
// id is not there.
int CMenu::EnableMenuItem(unsigned id, unsigned enable) {
    for (Item& item : m_items) {
        if ((item.flags & MF_SEPARATOR) != 0 || item.id != id) continue;
        const int previous = static_cast<int>(item.flags & MF_GRAYED);
        // Masked so that the caller's other bits cannot alter the item; MF_ENABLED is 0 and so
        // clears the grey.
        item.flags = (item.flags & ~MF_GRAYED) | (enable & MF_GRAYED);
        return previous;
    }
    return -1;
}

int CMenu::GetMenuState(unsigned id) const {
    for (const Item& item : m_items) {
        if ((item.flags & MF_SEPARATOR) == 0 && item.id == id) return static_cast<int>(item.flags);
    }
    // An enabled, unchecked item has state 0, so a missing one needs a value of its own.
    return -1;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    CWnd* item = pDX->dialog->GetDlgItem(id);
    // An id the dialog does not have leaves the control bound to no widget. The control shares the
    // dialog's gate, so its calls from other threads stop when the dialog goes.
    control.Attach(item ? item->GetWidget() : nullptr, pDX->dialog->GetGate(), id);
}

const MessageMap CDialog::s_messageMap{&CWnd::s_messageMap, {}};

CDialog::CDialog(int templateId, CWnd* parent)
    : m_templateId(templateId), m_template(FindDialogTemplate(templateId)), m_pParentWnd(parent) {
    SetGate(CCallGate::Create());
    GetSystemMenu(true);
}

CDialog::~CDialog() {
    // Closed before the window goes: callers waiting in Send are released if their function has
    // not started, and posted calls that capture this dialog are dropped.
    GetGate()->Close();
    DestroyWindow();
}

// Null when the template has no system menu. With revert the menu is refilled and whatever was
// added to it is lost; the pointer stays that of the same member.
CMenu* CDialog::GetSystemMenu(bool revert) {
    if (m_template == nullptr || (m_template->style & kDlgSysMenu) == 0) return nullptr;
    if (revert) {
        m_sysMenu.Clear();
        if ((m_template->style & kDlgMinimizeBox) != 0) {
            m_sysMenu.AppendMenu(MF_STRING, SC_MINIMIZE,
                                 FromQString(QCoreApplication::translate("CDialog", "Mi&nimize")));
            m_sysMenu.AppendMenu(MF_SEPARATOR);
        }
        m_sysMenu.AppendMenu(MF_STRING, SC_CLOSE,
                             FromQString(QCoreApplication::translate("CDialog", "&Close\tAlt+F4")));
    }
    return &m_sysMenu;
}

void CDialog::SetIcon(const QIcon& icon, bool) {
    m_icon = icon;
    if (m_window) m_window->setWindowIcon(icon);
}

void CDialog::ShowSystemMenu(const QPoint& globalPos) {
    if (!m_window || GetSystemMenu(false) == nullptr) return;
    // Lets the dialog set checks and greys just before the menu is shown.
    OnInitSystemMenu(&m_sysMenu);
    QMenu menu(m_window);
    FillMenu(menu, m_sysMenu.Items());
    // exec returns null when the menu is dismissed, and then nothing is sent. The command travels
    // in wParam, where DefaultHandling reads it.
    if (QAction* chosen = menu.exec(globalPos)) {
        Dispatch(Notify::SysCommand, 0, MessageArgs{0, chosen->data().toUInt(), 0});
    }
}

void CDialog::FillMenu(QMenu& menu, const std::vector<CMenu::Item>& items) {
    for (const CMenu::Item& item : items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            menu.addSeparator();
        } else if ((item.flags & MF_POPUP) != 0) {
            QMenu* sub = menu.addMenu(ToQString(item.text));
            sub->setEnabled((item.flags & MF_GRAYED) == 0);
            FillMenu(*sub, item.popup);
        } else {
            QAction* action = menu.addAction(ToQString(item.text));
            action->setData(item.id);
            action->setEnabled((item.flags & MF_GRAYED) == 0);
            // Only an item that is checked is made checkable, so the rest show no empty box.
            if ((item.flags & MF_CHECKED) != 0) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

void CDialog::OnInitSystemMenu(CMenu*) {}

// Needs the window to exist, so OnInitDialog is the earliest place to call it; before that it does
// nothing.
void CDialog::AddSystemMenuShortcut(unsigned command, const QKeySequence& key) {
    if (m_window) m_window->AddShortcut(command, key);
}

void CDialog::RunSystemMenuShortcut(unsigned command) {
    CMenu* menu = GetSystemMenu(false);
    if (menu == nullptr) return;
    // Refreshed as if the menu were being opened, so a shortcut obeys the same greys as the item.
    // A command missing from the menu's top level is not run either.
    OnInitSystemMenu(menu);
    const int state = menu->GetMenuState(command);
    if (state < 0 || (state & static_cast<int>(MF_GRAYED)) != 0) return;
    Dispatch(Notify::SysCommand, 0, MessageArgs{0, command, 0});
}

// The handle must suit the widget MakeControl creates for the same kind: a CListCtrl, for example,
// calls into a CListViewWidget. Change the two switches together.
std::unique_ptr<CWnd> CDialog::MakeItem(ControlKind kind) const {
    switch (kind) {
        case ControlKind::Edit:
            return std::make_unique<CEdit>();
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::GroupBox:
            return std::make_unique<CButton>();
        case ControlKind::DropDownList:
            return std::make_unique<CComboBox>();
        case ControlKind::ListView:
            return std::make_unique<CListCtrl>();
        case ControlKind::ProgressBar:
            return std::make_unique<CProgressCtrl>();
        case ControlKind::Label:
        case ControlKind::Icon:
            return std::make_unique<CStatic>();
    }
    return std::make_unique<CWnd>();
}

bool CDialog::BuildWindow(CWnd* parent) {
    if (m_template == nullptr) return false;
    // Must come before ResetRunState: destroying an earlier window sets m_ending, which would make
    // the new one count as already finished.
    DestroyWindow();
    ResetRunState();
    CDialogWidget* window = MakeWindow(parent);
    // The units depend on the window's font, so the window is made first and sized afterwards.
    const BaseUnits base =
        WidenForTexts(*m_template, BaseUnitsForFont(window->font()), window->font());
    // Kept as the smallest size and as the zero point from which FollowEdges measures growth.
    m_templateSize = DialogSizeToPixels(m_template->cx, m_template->cy, base);
    if ((m_template->style & kDlgResizable) != 0) {
        window->setMinimumSize(m_templateSize);
        window->resize(m_templateSize);
    } else {
        window->setFixedSize(m_templateSize);
    }
    MakeControls(window, base);
    Attach(window, GetGate(), 0);
    return true;
}

void CDialog::ResetRunState() {
    m_ending = false;
    m_result = 0;
    m_killFocusDepth = 0;
    m_swallowPress = false;
    GetSystemMenu(true);  // every window starts with its own system menu
}

CDialogWidget* CDialog::MakeWindow(CWnd* parent) {
    m_runParent = parent ? parent : m_pParentWnd;
    // Falls back to the main window, except for the main window's own dialog, which cannot be its
    // own parent.
    if (m_runParent == nullptr && AfxGetMainWnd() != this) m_runParent = AfxGetMainWnd();
    QWidget* parentWidget = m_runParent ? m_runParent->GetWidget() : nullptr;

    Qt::WindowFlags flags = (m_template->style & kDlgAppWindow) ? Qt::Window : Qt::Dialog;
    // CustomizeWindowHint turns off Qt's default buttons, so the title bar gets just those named
    // here.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (m_template->style & kDlgSysMenu) flags |= Qt::WindowSystemMenuHint;
    if (m_template->style & kDlgMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if ((m_template->style & kDlgMaximizeBox) && (m_template->style & kDlgResizable))
        flags |= Qt::WindowMaximizeButtonHint;
    auto* window = new CDialogWidget(*this, parentWidget, flags);
    m_window = window;
    window->setWindowTitle(TranslateText(m_template->context, m_template->caption));
    if (!m_icon.isNull()) window->setWindowIcon(m_icon);
    return window;
}

void CDialog::MakeControls(QWidget* window, const BaseUnits& base) {
    QWidget* previousTabStop = nullptr;
    std::vector<QWidget*> groupBoxes;
    std::vector<QWidget*> widgets;
    m_labels.clear();
    m_anchored.clear();
    constexpr unsigned kAnchors = kFollowRight | kFollowBottom | kStretchWide | kStretchTall;
    for (const ControlTemplate& c : m_template->controls) {
        QRect rect = DialogToPixels(c.rect, base);
        // MakeControl may enlarge rect for the font, so the geometry is set after it and not from
        // the template directly.
        QWidget* widget = MakeControl(c, window, rect);
        // A label longer than the room on its right moves left into the room
        // before it.
        if (const Room room = TextRoom(*m_template, c); room.before > 0) {
            const int right = DialogToPixels(DlgRect{c.rect.x, 0, room.width, 0}, base).width();
            const int before = DialogToPixels(DlgRect{0, 0, room.before, 0}, base).width();
            // Moves by the shortfall and no further than the free space: a label 120 pixels wide
            // with 100 on its right and 30 before it moves 20; one 150 wide moves 30.
            rect.moveLeft(rect.x() - std::clamp(rect.width() - right, 0, before));
        }
        widget->setProperty(kOrderProperty, static_cast<int>(widgets.size()));
        // One widget for each template control, in the same order; NameFromLabels relies on equal
        // indexes in the two lists.
        widgets.push_back(widget);
        if (c.kind == ControlKind::GroupBox) groupBoxes.push_back(widget);
        if (c.kind == ControlKind::Label) m_labels.emplace_back(static_cast<QLabel*>(widget));
        widget->setGeometry(rect);
        // Remembers the rectangle at template size, after growth and shifting, for FollowEdges to
        // start from.
        if ((c.style & kAnchors) != 0) m_anchored.push_back({widget, rect, c.style});
        const bool takesFocus = (c.style & kTabStop) != 0;
        widget->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
        if (takesFocus) {
            // Chains each tab stop to the one before, so the Tab key follows the template's order.
            if (previousTabStop) QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
        if ((c.style & kHidden) != 0) widget->hide();
        if (c.id != IDC_STATIC) {
            widget->setProperty(kIdProperty, c.id);
            // An existing handle is kept and bound to the new widget, so pointers from GetDlgItem
            // stay good when the dialog is run again.
            std::unique_ptr<CWnd>& item = m_items[c.id];
            if (!item) item = MakeItem(c.kind);
            item->Attach(widget, GetGate(), c.id);
        }
    }
    // Group boxes only frame the controls in them: all below the controls,
    // a later one above an earlier one so its title covers what it touches.
    for (auto group = groupBoxes.rbegin(); group != groupBoxes.rend(); ++group) (*group)->lower();
    NameFromLabels(widgets);
}

void CDialog::FollowEdges() {
    if (!m_window) return;
    // Never smaller than the template, whatever the window manager did.
    const int wider = std::max(0, m_window->width() - m_templateSize.width());
    const int taller = std::max(0, m_window->height() - m_templateSize.height());
    // Each pass starts from the stored rectangle, not the current one, so repeated resizing does
    // not add up. If a window of 400 grows to 460, a control following the right edge at x 300
    // goes to 360, and one stretching at 380 wide becomes 440.
    for (const Anchored& a : m_anchored) {
        // The widget may have been deleted since its rectangle was stored.
        if (!a.widget) continue;
        QRect rect = a.rect;
        if ((a.style & kFollowRight) != 0) rect.translate(wider, 0);
        if ((a.style & kFollowBottom) != 0) rect.translate(0, taller);
        if ((a.style & kStretchWide) != 0) rect.setWidth(rect.width() + wider);
        if ((a.style & kStretchTall) != 0) rect.setHeight(rect.height() + taller);
        a.widget->setGeometry(rect);
    }
}

QSize CDialog::WindowSize() const { return m_window ? m_window->size() : QSize(); }

void CDialog::ResizeWindow(const QSize& size) {
    if (!m_window || (m_template->style & kDlgResizable) == 0) return;
    m_window->resize(size.expandedTo(m_templateSize));
    // Qt may hold back the resize event while the window is hidden, so the controls are moved now.
    FollowEdges();
}

void CDialog::NameFromLabels(const std::vector<QWidget*>& widgets) {
    const std::span<const ControlTemplate> controls = m_template->controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!TakesNameFromLabel(controls[i].kind)) continue;
        // Walks back from the control to the nearest visible label. In the order label, edit,
        // edit, the second edit meets the first one, a tab stop, and gets no name.
        for (std::size_t before = i; before-- > 0;) {
            const ControlTemplate& c = controls[before];
            if ((c.style & kHidden) != 0) continue;
            if (c.kind == ControlKind::Label) {
                auto* label = static_cast<QLabel*>(widgets[before]);
                widgets[i]->setAccessibleName(NameFromLabel(WithoutMnemonic(label->text())));
                // The first control a label names is the one its mnemonic
                // reaches, as the next one to take the focus.
                if (label->buddy() == nullptr) label->setBuddy(widgets[i]);
                break;
            }
            // A label past another focusable control is that control's.
            if ((c.style & kTabStop) != 0) break;
        }
    }
}

// Renames the control for screen readers and moves the mnemonic to the label that reads the same.
void CDialog::SetControlName(int id, const CString& name) {
    CWnd* item = GetDlgItem(id);
    QWidget* control = item != nullptr ? item->GetWidget() : nullptr;
    if (control == nullptr) return;
    const QString text = ToQString(name);
    control->setAccessibleName(text);
    QLabel* reading = nullptr;
    for (QLabel* label : m_labels) {
        if (label == nullptr) continue;
        // Released before the comparison below, so the control's present label can be chosen again
        // if it still matches the name.
        if (label->buddy() == control) label->setBuddy(nullptr);
        // A label that is another control's buddy is left to it; of the free ones, the first in
        // template order wins.
        if (reading == nullptr && label->buddy() == nullptr &&
            NameFromLabel(WithoutMnemonic(label->text())) == text) {
            reading = label;
        }
    }
    if (reading != nullptr) reading->setBuddy(control);
}

// The rectangle goes in at the template's size and may come back larger, or lower for a drop-down
// list. Signals are connected with the window as context, so they end with it.
QWidget* CDialog::MakeControl(const ControlTemplate& c, QWidget* window, QRect& rect) {
    const QString text = TranslateText(m_template->context, c.text);
    switch (c.kind) {
        case ControlKind::Label:
            return MakeLabel(text, window, rect);
        case ControlKind::Icon: {
            auto* icon = new QLabel(window);
            icon->setPixmap(LoadAppIcon().pixmap(32, 32));
            rect.setSize(rect.size().expandedTo(QSize(32, 32)));
            return icon;
        }
        case ControlKind::Edit: {
            auto* edit = new CEditWidget(window);
            edit->SetDigitsOnly((c.style & kDigitsOnly) != 0);
            // textChanged also fires when the program sets the text, so the Change notification is
            // not proof of typing.
            QObject::connect(edit, &QLineEdit::textChanged, window,
                             [this, id = c.id] { Dispatch(Notify::Change, id); });
            return edit;
        }
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(text, window);
            // Otherwise Qt would make whichever button has the focus the default one, in place of
            // the template's.
            button->setAutoDefault(false);
            button->setDefault(c.kind == ControlKind::DefPushButton);
            QObject::connect(button, &QPushButton::clicked, window,
                             [this, id = c.id] { SendCommand(id); });
            return button;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text, window);
            GrowToHint(box, rect);
            // clicked comes from the user; SetCheck raises no command.
            QObject::connect(box, &QCheckBox::clicked, window,
                             [this, id = c.id] { SendCommand(id); });
            return box;
        }
        case ControlKind::GroupBox:
            return MakeGroupBox(text, window);
        case ControlKind::DropDownList: {
            auto* combo = new QComboBox(window);
            if ((c.style & kEditable) != 0) {
                combo->setEditable(true);
                // A typed name is the user's choice, not a new entry.
                combo->setInsertPolicy(QComboBox::NoInsert);
            }
            // The template's height includes the dropped list.
            rect.setHeight(combo->sizeHint().height());
            return combo;
        }
        case ControlKind::ListView: {
            auto* list = new CListViewWidget(window);
            list->SetEditedHandler([this, id = c.id](int row, int column) {
                Dispatch(Notify::EndEdit, id,
                         MessageArgs{0, static_cast<std::uintptr_t>(row), column});
            });
            return list;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(window);
            bar->setTextVisible(false);
            bar->setRange(0, 100);
            // A new bar has no value yet and would count as not started; this puts it at the lower
            // end.
            bar->setValue(0);
            return bar;
        }
    }
    return new QWidget(window);
}

void CDialog::StartWindow() {
    // OnInitDialog returns false when it has placed the focus itself. It may also have ended the
    // dialog, hence the checks that follow.
    const bool defaultFocus = OnInitDialog();
    if (!defaultFocus || m_ending || !m_window) return;
    for (const ControlTemplate& c : m_template->controls) {
        if ((c.style & kTabStop) == 0 || (c.style & kHidden) != 0 || c.id == IDC_STATIC) continue;
        // Present for every id that passed the test above, since MakeControls made a handle for
        // it.
        QWidget* widget = m_items[c.id]->GetWidget();
        if (widget != nullptr && widget->isEnabled()) {
            // With the Tab reason an edit selects its text, as if the user had tabbed into it.
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

std::intptr_t CDialog::DoModal() {
    if (!BuildWindow(nullptr)) return -1;
    m_inModalLoop = true;
    StartWindow();
    // EndDialog called during OnInitDialog skips the loop, so the window never appears, and its
    // result is still returned.
    if (!m_ending && m_window) {
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->exec();
    }
    m_inModalLoop = false;
    const int result = m_result;
    // Deleted after the loop has returned, so a handler running inside it can call EndDialog while
    // its window still exists.
    DestroyWindow();
    return result;
}

bool CDialog::Create(CWnd* parent) {
    if (!BuildWindow(parent)) return false;
    // Unlike in DoModal, the window is already on screen when OnInitDialog runs.
    m_window->show();
    StartWindow();
    return true;
}

void CDialog::DestroyWindow() {
    if (!m_window) return;
    // Everything that could call back is cut off before the delete: m_ending silences
    // NotifyFocusOut, Forget detaches the window, and m_window is null by the time the controls
    // are destroyed. A second call returns at the top.
    m_ending = true;
    CDialogWidget* window = m_window;
    window->Forget();
    m_window = nullptr;
    delete window;
}

void CDialog::EndDialog(int result) {
    // Result and flag are set before done, because hiding the window moves the focus and
    // NotifyFocusOut must already see the dialog as ending. The window itself is kept until
    // DestroyWindow.
    m_result = result;
    m_ending = true;
    if (m_window) m_window->done(result);
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    // A failed exchange leaves the dialog open.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange exchange{this, saveAndValidate};
    DoDataExchange(&exchange);
    return true;
}

CWnd* CDialog::GetDlgItem(int id) const {
    const auto found = m_items.find(id);
    // The dialog keeps ownership of the handle; callers must not delete it.
    return found == m_items.end() ? nullptr : found->second.get();
}

// Gives Enter, Escape and a real click the same path, so one handler for the id serves them all.
void CDialog::SendCommand(int id) { Dispatch(Notify::Clicked, id); }

void CDialog::OnClose() { OnCancel(); }

void CDialog::OnSysCommand(unsigned command, std::intptr_t) {
    // Drops the low four bits, so 0xF063 is still SC_CLOSE, 0xF060.
    switch (command & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a notification, not as a direct OnClose, so that a Close handler sees the
            // menu's command as it sees the title bar's button.
            Dispatch(Notify::Close, 0);
            break;
        case SC_MINIMIZE:
            if (m_window) m_window->showMinimized();
            break;
        default:
            break;
    }
}

std::intptr_t CDialog::DefaultHandling(Notify notify, int id, const MessageArgs& args) {
    switch (notify) {
        case Notify::Clicked:
            if (id == IDOK) OnOK();
            if (id == IDCANCEL) OnCancel();
            break;
        case Notify::Close:
            OnClose();
            break;
        case Notify::SysCommand:
            OnSysCommand(static_cast<unsigned>(args.wParam), args.lParam);
            break;
        default:
            break;
    }
    return 0;
}

void CDialog::NotifyFocusOut(QWidget* control, int id, Qt::FocusReason reason) {
    // A menu or dropped list takes the focus for a moment; the user has not left the control.
    if (reason == Qt::PopupFocusReason) return;
    if (m_ending || !m_window) return;
    // Disabling or hiding a control also takes its focus away, which is the program's doing and
    // not the user's.
    if (!control->isEnabled() || !control->isVisible()) return;
    // A handler that opens a message box or moves the focus would otherwise set off further
    // notifications from within itself.
    if (MessageBoxDepth() > 0 || m_killFocusDepth > 0) return;
    if (!HasHandler(Notify::KillFocus, id)) return;

    // A count that differs after the handler shows that it opened a box, even though that box is
    // closed again by then.
    const int boxesBefore = MessageBoxCount();
    ++m_killFocusDepth;
    Dispatch(Notify::KillFocus, id);
    --m_killFocusDepth;
    // Only the mouse needs this: a press on a button that brought up a box about the field just
    // left must not also click the button.
    if (reason == Qt::MouseFocusReason && MessageBoxCount() != boxesBefore) {
        // The press that moved the focus is delivered right after this; drop
        // it, and forget the flag if it never comes.
        m_swallowPress = true;
        // Goes through the gate so that it is dropped, and this not touched, if the dialog is
        // destroyed first.
        GetGate()->Post([this] { m_swallowPress = false; });
    }
}

// Reading the flag clears it, so one press is dropped and the next works.
bool CDialog::TakeSwallowedPress() { return std::exchange(m_swallowPress, false); }
