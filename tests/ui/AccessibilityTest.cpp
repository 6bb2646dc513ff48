// What a screen reader and a keyboard user get from the windows: every
// control's name, rule and state through Qt's accessibility interface, the
// tab order against the templates, the guest list and the window menu
// without a mouse.

#include <QAccessible>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <span>

#include "Profile.h"
#include "QuietLinkListener.h"
#include "RestoreBackupDlg.h"
#include "SerialSettingDlg.h"
#include "UiTestSupport.h"

namespace {

struct Named {
    int id = 0;
    std::string name;
    std::string description;
    bool disabled = false;
    friend bool operator==(const Named&, const Named&) = default;
};

void PrintTo(const Named& n, std::ostream* os) {
    *os << n.id << " \"" << n.name << "\" \"" << n.description << "\""
        << (n.disabled ? " disabled" : "");
}

// The table the outside check reads too: per template, the controls in
// reading order, disabled as they are when the window opens.
std::vector<Named> ExpectedControls(int templateId) {
    std::ifstream file(TORVANE_ACCESSIBLE_NAMES);
    const nlohmann::json table = nlohmann::json::parse(file);
    for (const auto& window : table.at("windows")) {
        if (window.at("template").get<int>() != templateId) continue;
        std::vector<Named> controls;
        for (const auto& c : window.at("controls")) {
            controls.push_back({c.at("id").get<int>(), c.at("name").get<std::string>(),
                                c.value("description", std::string()),
                                c.value("startsDisabled", false)});
        }
        return controls;
    }
    ADD_FAILURE() << "no template " << templateId << " in the table";
    return {};
}

// What a reader names: whatever the user acts on, and the progress bar.
bool Nameable(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::Table:
        case QAccessible::List:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::ProgressBar:
            return true;
        default:
            return false;
    }
}

std::string Str(const QString& text) { return text.toStdString(); }

// The name a reader says. On Linux Qt names a combo box by its current
// entry and gives its label through the labelled-by relation, which is what
// readers there announce first.
std::string ReaderName(QAccessibleInterface* control) {
    if (control->role() == QAccessible::ComboBox) {
        const auto labels = control->relations(QAccessible::Label);
        return labels.size() == 1 ? Str(NameFromLabel(labels[0].first->text(QAccessible::Name)))
                                  : std::string();
    }
    return Str(control->text(QAccessible::Name));
}

// The nameable controls under a node in reading order; their own insides
// (cells, a list's popup) are theirs to name.
void Collect(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& found) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr) continue;
        if (Nameable(child->role())) {
            found.push_back(child);
        } else {
            Collect(child, found);
        }
    }
}

std::vector<QAccessibleInterface*> ReaderControls(QWidget* window) {
    std::vector<QAccessibleInterface*> found;
    Collect(QAccessible::queryAccessibleInterface(window), found);
    return found;
}

// One line for each fault a reader would meet in the window.
std::vector<std::string> ReaderFaults(QWidget* window) {
    std::vector<std::string> faults;
    std::set<std::string> names;
    for (QAccessibleInterface* control : ReaderControls(window)) {
        const QAccessible::State state = control->state();
        const std::string name = ReaderName(control);
        const std::string kind = control->object()->metaObject()->className();
        const std::string what = name.empty() ? "a " + kind : "\"" + name + "\"";
        if (name.empty()) faults.push_back("a " + kind + " without a name");
        if (!name.empty() && !names.insert(name).second) faults.push_back("two named " + what);
        const bool field = control->role() == QAccessible::EditableText && !state.readOnly;
        if (field && control->text(QAccessible::Description).isEmpty()) {
            faults.push_back(what + " without its rule");
        }
        if (state.invisible) faults.push_back("hidden " + what + " in the tree");
        auto* widget = qobject_cast<QWidget*>(control->object());
        if (widget != nullptr && state.disabled == widget->isEnabled()) {
            faults.push_back(what + " tells the wrong enabled state");
        }
    }
    return faults;
}

std::vector<Named> ReadControls(CDialog& dialog) {
    std::map<QObject*, int> ids;
    for (const ControlTemplate& c : dialog.GetTemplate()->controls) {
        if (c.id != IDC_STATIC) ids[Control(dialog, c.id)] = c.id;
    }
    std::vector<Named> read;
    for (QAccessibleInterface* control : ReaderControls(dialog.GetWidget())) {
        const auto found = ids.find(control->object());
        read.push_back({found == ids.end() ? 0 : found->second, ReaderName(control),
                        Str(control->text(QAccessible::Description)),
                        control->state().disabled != 0});
    }
    return read;
}

std::vector<Named> Enabled(std::vector<Named> controls) {
    for (Named& c : controls) c.disabled = false;
    return controls;
}

// The checks must be able to fail: a window with each fault once.
TEST(Accessibility, TheWalkFindsEachFaultAReaderWouldMeet) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));  // no name, no rule
    auto* twin = new QLineEdit(&window);
    twin->setAccessibleName(QStringLiteral("Twin"));
    twin->setAccessibleDescription(QStringLiteral("a rule"));
    layout->addWidget(twin);
    layout->addWidget(new QPushButton(QStringLiteral("Twin"), &window));
    auto* hidden = new QPushButton(QStringLiteral("Hidden"), &window);
    layout->addWidget(hidden);
    window.show();
    hidden->hide();

    const std::vector<std::string> expected = {"a QLineEdit without a name",
                                               "a QLineEdit without its rule", "two named \"Twin\"",
                                               "hidden \"Hidden\" in the tree"};
    EXPECT_EQ(ReaderFaults(&window), expected);
}

TEST_F(MainWindowTest, EveryControlIsNamedOnceWithItsRuleAndItsState) {
    const std::vector<Named> expected = ExpectedControls(IDD_PELION_DIALOG);
    EXPECT_EQ(ReaderFaults(m_dlg.GetWidget()), std::vector<std::string>{});
    EXPECT_EQ(ReadControls(m_dlg), expected);
    EnableAll();
    EXPECT_EQ(ReaderFaults(m_dlg.GetWidget()), std::vector<std::string>{});
    EXPECT_EQ(ReadControls(m_dlg), Enabled(expected));
    // The hidden "OK" is nowhere in the tree.
    const QWidget* ok = Control(m_dlg, IDC_GUEST_OK);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_dlg.GetWidget());
    for (int i = 0; i < window->childCount(); ++i) EXPECT_NE(window->child(i)->object(), ok);
}

TEST(Accessibility, SerialSettingRestoreAndAboutNameEveryControlOnce) {
    CQuietLinkListener listener;
    CDeviceLink link(listener);
    CSerialSettingDlg serial(link);
    CRestoreBackupDlg restore({{"2027-01-02_10-20-30.456", "download", "COM3", {}}});
    CAboutDlg about;
    for (CDialog* dialog : std::initializer_list<CDialog*>{&serial, &restore, &about}) {
        ASSERT_TRUE(dialog->Create());
        EXPECT_EQ(ReaderFaults(dialog->GetWidget()), std::vector<std::string>{});
        EXPECT_EQ(ReadControls(*dialog), ExpectedControls(dialog->GetTemplateId()));
        dialog->DestroyWindow();
    }
}

// The screen's settings read as the profile's labels call them, through
// the accessibility interface a screen reader asks; the guest table's label
// names its slots.
TEST_F(MainWindowTest, SettingsAreNamedAsTheProfileLabelsThem) {
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.coding == settings::Coding::kGuests) continue;
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(Control(m_dlg, setting.control));
        ASSERT_NE(control, nullptr) << setting.key;
        EXPECT_EQ(Str(control->text(QAccessible::Name)), setting.label) << setting.key;
    }
}

// A label that names a control is its buddy; the reader finds it as the
// control's label. Labels that head a row or column of the grid label none.
TEST(Accessibility, EachLabelLabelsTheControlItNames) {
    struct Row {
        const char* label;
        int id;  // 0: none
    };
    const Row mainRows[] = {
        {"Phone Number 1:", IDC_ADMIN_NUMBER},
        {"SSM:", IDC_SSM},
        {"Relay Msg:", IDC_RELAY_MSG},
        {"Password:", IDC_PASSWORD},
        {"Relay On Time:", IDC_RELAY_TIME},
        {"Guest Number:", IDC_GUEST_NUMBER},
        {"group1:", 0},
        {"group2:", 0},
        {"Hour", 0},
        {"Minute", 0},
        {"Second", 0},
        {"Set:", 0},
    };
    const Row serialRows[] = {
        {"COM:", IDC_PORT},      {"Baudrate:", IDC_BAUD_RATE}, {"DataBits:", IDC_DATA_BITS},
        {"Parity:", IDC_PARITY}, {"StopBits:", IDC_STOP_BITS},
    };
    CPelionDlg main;
    CQuietLinkListener listener;
    CDeviceLink link(listener);
    CSerialSettingDlg serial(link);
    const std::pair<CDialog*, std::span<const Row>> dialogs[] = {{&main, mainRows},
                                                                 {&serial, serialRows}};
    for (const auto& [dialog, rows] : dialogs) {
        ASSERT_TRUE(dialog->Create());
        const QList<QLabel*> labels = dialog->GetWidget()->findChildren<QLabel*>();
        for (const Row& row : rows) {
            const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) {
                return l->text() == QString::fromUtf8(row.label);
            });
            ASSERT_NE(label, labels.end()) << row.label;
            QWidget* control = row.id != 0 ? Control(*dialog, row.id) : nullptr;
            EXPECT_EQ((*label)->buddy(), control) << row.label;
            if (control == nullptr) continue;
            const auto relations =
                QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label);
            ASSERT_EQ(relations.size(), 1) << row.label;
            EXPECT_EQ(relations[0].first->object(), *label) << row.label;
        }
        dialog->DestroyWindow();
    }
}

// No label of the templates has a mnemonic today; one given to a label
// moves the focus to the control the label names.
TEST_F(MainWindowTest, ALabelsMnemonicMovesTheFocusToTheControlItNames) {
    EnableAll();
    const QList<QLabel*> labels = m_dlg.GetWidget()->findChildren<QLabel*>();
    const auto password = std::find_if(labels.begin(), labels.end(), [](QLabel* l) {
        return l->text() == QStringLiteral("Password:");
    });
    ASSERT_NE(password, labels.end());
    (*password)->setText(QStringLiteral("Pass&word:"));
    Control(m_dlg, IDC_OPTION)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Control(m_dlg, IDC_OPTION), Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Control(m_dlg, IDC_PASSWORD));
}

// The review before Upload Changes Only, as the real box shows it.
TEST(Accessibility, TheReviewBoxNamesItsListByTheTextAboveIt) {
    const MessageBoxHook previous = SetMessageBoxHook({});
    std::vector<std::string> faults = {"(the box never came)"};
    std::vector<std::string> names;
    WhenModal([&](QWidget* box) {
        faults = ReaderFaults(box);
        for (QAccessibleInterface* control : ReaderControls(box)) {
            names.push_back(Str(control->text(QAccessible::Name)));
        }
        box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    AfxMessageBoxWithDetail(
        u"Upload Changes Only will send 1 of the 69 frames, in about 2 s, and"
        u" change 1 setting on the device:",
        u"Guest 1: (empty) -> 6100001\n", MB_OKCANCEL);
    SetMessageBoxHook(previous);
    EXPECT_EQ(faults, std::vector<std::string>{});
    const std::vector<std::string> expected = {
        "Upload Changes Only will send 1 of the 69 frames, in about 2 s, and change 1 setting on"
        " the device",
        "OK", "Cancel"};
    EXPECT_EQ(names, expected);
}

// After a refused value the focus is back in the field, and the reader says
// which field and its rule.
TEST_F(MainWindowTest, AfterARefusalTheFocusIsBackInTheNamedField) {
    EnableAll();
    const struct {
        int id;
        const char* refused;
    } rows[] = {
        {IDC_ADMIN_NUMBER, "1234"}, {IDC_PASSWORD, "12"},       {IDC_RELAY_TIME, "00000"},
        {IDC_GUEST_NUMBER, "12"},   {IDC_SET_HOUR, "24"},       {IDC_SET_MINUTE, "60"},
        {IDC_SET_SECOND, "60"},     {IDC_GROUP1_HOUR, "24"},    {IDC_GROUP1_MINUTE, "60"},
        {IDC_GROUP1_SECOND, "60"},  {IDC_GROUP1_VALUE, "1000"}, {IDC_GROUP2_HOUR, "24"},
        {IDC_GROUP2_MINUTE, "60"},  {IDC_GROUP2_SECOND, "60"},  {IDC_GROUP2_VALUE, "1000"},
    };
    const std::vector<Named> table = ExpectedControls(IDD_PELION_DIALOG);
    for (const auto& row : rows) {
        const auto expected = std::find_if(table.begin(), table.end(),
                                           [&](const Named& n) { return n.id == row.id; });
        ASSERT_NE(expected, table.end()) << row.id;
        QWidget* field = Control(m_dlg, row.id);
        const CString before = m_dlg.GetDlgItem(row.id)->GetWindowText();
        field->setFocus(Qt::OtherFocusReason);
        m_dlg.GetDlgItem(row.id)->SetWindowText(CString::FromUtf8(row.refused));
        m_boxes.Clear();
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_FALSE(m_boxes.Boxes().empty()) << expected->name;
        ASSERT_EQ(QApplication::focusWidget(), field) << expected->name;
        QAccessibleInterface* focused =
            QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        EXPECT_EQ(Str(focused->text(QAccessible::Name)), expected->name);
        EXPECT_EQ(Str(focused->text(QAccessible::Description)), expected->description);
        // Left as it was, so that leaving it for the next row passes.
        m_dlg.GetDlgItem(row.id)->SetWindowText(before);
    }
}

// The controls Tab visits, from the template: its tab stops in its order,
// less those hidden or disabled now.
std::vector<int> TemplateTabOrder(CDialog& dialog) {
    std::vector<int> order;
    for (const ControlTemplate& c : dialog.GetTemplate()->controls) {
        if ((c.style & kTabStop) == 0 || (c.style & kHidden) != 0) continue;
        if (Control(dialog, c.id)->isEnabled()) order.push_back(c.id);
    }
    return order;
}

int FocusedId(CDialog& dialog) {
    for (const ControlTemplate& c : dialog.GetTemplate()->controls) {
        if (c.id != IDC_STATIC && Control(dialog, c.id) == QApplication::focusWidget()) return c.id;
    }
    return 0;
}

// Presses Tab (or Shift+Tab) once for each control and once more, from the
// first; the controls the focus went to.
std::vector<int> TabRound(CDialog& dialog, bool forward, std::size_t count) {
    std::vector<int> visited;
    for (std::size_t i = 0; i <= count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        visited.push_back(FocusedId(dialog));
    }
    return visited;
}

void ExpectTabOrder(CDialog& dialog, const char* state) {
    const std::vector<int> order = TemplateTabOrder(dialog);
    ASSERT_FALSE(order.empty()) << state;
    Control(dialog, order.front())->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(FocusedId(dialog), order.front()) << state;

    std::vector<int> forward(order.begin() + 1, order.end());
    forward.insert(forward.end(), order.begin(),
                   order.begin() + 2 > order.end() ? order.end() : order.begin() + 2);
    forward.resize(order.size() + 1, order.front());
    EXPECT_EQ(TabRound(dialog, true, order.size()), forward) << state << ", Tab";

    // Back from the second control: the first, then the last, on to the second.
    std::vector<int> backward(order.rbegin(), order.rend());
    std::rotate(backward.begin(), backward.end() - 1, backward.end());
    backward.push_back(backward.front());
    EXPECT_EQ(TabRound(dialog, false, order.size()), backward) << state << ", Shift+Tab";
}

TEST_F(MainWindowTest, TabAndShiftTabVisitTheEnabledControlsInTemplateOrder) {
    ExpectTabOrder(m_dlg, "port closed");
    EnableAll();
    // A list with rows, whose cells Tab must not visit one by one.
    for (const char* number : {"6100001", "6100002"}) {
        m_dlg.GetDlgItem(IDC_GUEST_NUMBER)->SetWindowText(CString::FromUtf8(number));
        View().OnAddGuest();
    }
    m_dlg.GetDlgItem(IDC_GUEST_NUMBER)->SetWindowText(CString());
    ASSERT_EQ(View().GuestList().GetItemCount(), 2);
    ExpectTabOrder(m_dlg, "port open");
    EXPECT_EQ(TemplateTabOrder(m_dlg).size(), 27u);  // every working control but the hidden OK
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{});
}

TEST(Keyboard, TabAndShiftTabVisitSerialSettingInTemplateOrder) {
    CQuietLinkListener listener;
    CDeviceLink link(listener);
    CSerialSettingDlg dlg(link);
    ASSERT_TRUE(dlg.Create());
    dlg.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetWidget()));
    EXPECT_EQ(TemplateTabOrder(dlg), (std::vector<int>{IDC_PORT, IDC_BAUD_RATE, IDC_DATA_BITS,
                                                       IDC_PARITY, IDC_STOP_BITS, IDC_OPEN_CLOSE}));
    ExpectTabOrder(dlg, "Serial Setting");
    dlg.DestroyWindow();
}

// Arrows move between the rows and Space ticks the row's box, in any
// column; F2 and Enter edit the row's name; Tab goes on to the next control.
TEST_F(MainWindowTest, TheGuestListWorksWithoutAMouse) {
    EnableAll();
    for (const char* number : {"6100001", "6100002", "6100003"}) {
        m_dlg.GetDlgItem(IDC_GUEST_NUMBER)->SetWindowText(CString::FromUtf8(number));
        View().OnAddGuest();
    }
    ASSERT_EQ(View().GuestList().GetItemCount(), 3);
    auto* list = qobject_cast<QTableWidget*>(Control(m_dlg, IDC_GUEST_LIST));
    Control(m_dlg, IDC_GUEST_NUMBER)->setFocus(Qt::OtherFocusReason);
    m_dlg.GetDlgItem(IDC_GUEST_NUMBER)->SetWindowText(CString());
    // Shift+Tab from the entry: Add, Delete, Select Null, Select All, the list.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    }
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_EQ(list->currentRow(), 0);

    const auto ticks = [&] {
        std::vector<bool> ticked;
        for (int row = 0; row < 3; ++row) ticked.push_back(View().GuestList().GetCheck(row));
        return ticked;
    };
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false}));
    QTest::keyClick(list, Qt::Key_Right);  // the cursor in the number's column
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, true}));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false}));
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, false}));
    // F2 or Enter types the row's name in place; Enter keeps it and gives
    // the keys back to the list.
    for (const auto& [key, name] :
         {std::pair{Qt::Key_F2, "Ann"}, std::pair{Qt::Key_Return, "Bo"}}) {
        QTest::keyClick(list, key);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(list->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        // The list takes the edit from its editor's Enter on its next turn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 5000));
        EXPECT_EQ(View().GuestList().GetItemText(0, 2).ToUtf8(), name);
    }
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, false}));
    // What the keys ticked is what Delete removes.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control(m_dlg, IDC_SELECT_ALL));
    View().OnDeleteGuests();
    ASSERT_EQ(View().GuestList().GetItemCount(), 1);
    EXPECT_EQ(View().GuestList().GetItemText(0, 1).ToUtf8(), "6100003");
}

// Alt+Space opens the window menu; Down reaches every entry that can be
// chosen, and each has its letter.
TEST_F(MainWindowTest, TheWindowMenuIsReachedAndWalkedFromTheKeyboard) {
    std::vector<std::string> expected;
    for (const auto& [entry, enabled] : WindowMenuEntries(m_dlg)) {
        if (enabled) expected.push_back(entry);
    }
    ASSERT_GE(expected.size(), 3u);
    std::vector<std::string> reached;
    std::vector<std::string> withoutLetter;
    WithWindowMenu(m_dlg, [&](QMenu* menu) {
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->text().contains(u'&'))
                withoutLetter.push_back(EntryText(action));
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
            reached.push_back(menu->activeAction() ? EntryText(menu->activeAction()) : "");
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(withoutLetter, std::vector<std::string>{});
}

}  // namespace
