// The main window's control states, its close paths and system menu, and
// the serial setting dialog against the simulator and against ports that
// cannot be opened.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "AnnouncedPorts.h"
#include "PelionSimulator.h"
#include "PortHolder.h"
#include "ScratchFolder.h"
#include "Serial.h"
#include "SerialSettingDlg.h"
#include "Settings.h"
#include "UiTestSupport.h"

namespace {

// Tests compare this set for equality, so a further enabled control fails them just as a missing
// one does. It is the expected state at start, after the port is closed, after a failed Open and
// after a lost adapter. The progress bar is in it because it counts as enabled although it does
// nothing when clicked.
const std::set<int> kClosedPortControls = {IDC_OPTION, IDC_ABOUT, IDC_PROGRESS};

TEST_F(MainWindowTest, StartsWithOnlyOptionAndAboutEnabledAndEnterDoesNothing) {
    EXPECT_EQ(EnabledControls(m_dlg), kClosedPortControls);
    EXPECT_TRUE(Control(m_dlg, IDC_OPTION)->hasFocus());
    // Enter on a focused button presses it; anywhere else it is OnOK.
    Control(m_dlg, IDC_OPTION)->clearFocus();
    // Qt has separate key codes for the main keyboard's Return and the keypad's Enter, so both are
    // sent.
    QTest::keyClick(m_dlg.GetWidget(), Qt::Key_Return);
    QTest::keyClick(m_dlg.GetWidget(), Qt::Key_Enter);
    EXPECT_TRUE(m_dlg.GetWidget()->isVisible());
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_FALSE(Control(m_dlg, IDC_GUEST_OK)->isVisible());
}

TEST_F(MainWindowTest, EscapeClosesAtOnce) {
    // Escape takes another path than the close box: it ends the dialog with IDCANCEL and raises no
    // confirmation.
    QTest::keyClick(m_dlg.GetWidget(), Qt::Key_Escape);
    EXPECT_FALSE(m_dlg.GetWidget()->isVisible());
    EXPECT_EQ(m_dlg.GetResult(), IDCANCEL);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(MainWindowTest, CloseBoxAsksAndNoKeepsTheWindow) {
    // The answer is set before close() because the box is raised and answered inside that call;
    // set later, it would come too late.
    m_boxes.Answer(IDNO);
    m_dlg.GetWidget()->close();
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"Application exit confirmation?"});
    EXPECT_EQ(m_boxes.Boxes()[0].buttons, MB_YESNO);
    EXPECT_EQ(m_boxes.Boxes()[0].icon, BoxIcon::Question);
    EXPECT_TRUE(m_dlg.GetWidget()->isVisible());
    EXPECT_EQ(EnabledControls(m_dlg), kClosedPortControls);

    m_boxes.Answer(IDYES);
    m_dlg.GetWidget()->close();
    EXPECT_FALSE(m_dlg.GetWidget()->isVisible());
    // A confirmed close gives the same result as Escape, so the result does not tell the two
    // apart.
    EXPECT_EQ(m_dlg.GetResult(), IDCANCEL);
}

TEST_F(MainWindowTest, SystemMenuStandInOffersAboutAfterASeparator) {
    const auto& items = m_dlg.GetSystemMenu(false)->Items();
    // This must stop the test when it fails: with fewer than two items the unsigned size() - 2
    // below would wrap round to a huge index.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[items.size() - 2].flags, MF_SEPARATOR);
    EXPECT_EQ(items.back().id, IDM_ABOUTBOX);
    EXPECT_EQ(items.back().text.ToUtf8(), "&About Pelion...");

    // Alt+Space opens it; its last item shows the same box as "About".
    std::string aboutTitle;
    // The open menu runs its own event loop inside the key press further down, so the steps that
    // drive it are queued first and run from within that loop. If no popup is up, the assertion
    // leaves only this lambda, aboutTitle stays empty and the title check after the key press
    // fails.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // Armed before the keys that choose the item, because the About box is modal and holds up
        // the Return key press until Escape closes it.
        WhenModal([&](QWidget* about) {
            aboutTitle = about->windowTitle().toStdString();
            QTest::keyClick(about, Qt::Key_Escape);
        });
        // With nothing selected yet, Up wraps round to the last item of the menu, which is the
        // About entry checked above.
        QTest::keyClick(popup, Qt::Key_Up);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QTest::keyClick(m_dlg.GetWidget(), Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(aboutTitle, "About Torvane");

    // Emptied so that the second title check cannot pass on what the first box left behind.
    aboutTitle.clear();
    WhenModal([&](QWidget* about) {
        aboutTitle = about->windowTitle().toStdString();
        QTest::mouseClick(about->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QTest::mouseClick(Control(m_dlg, IDC_ABOUT), Qt::LeftButton);
    EXPECT_EQ(aboutTitle, "About Torvane");
}

// --- A larger window ----------------------------------------------------------

// How many guest rows the list shows whole.
int RowsShown(QTableWidget* list) {
    int rows = 0;
    for (int row = 0; row < list->rowCount(); ++row) {
        const int top = list->rowViewportPosition(row);
        // A row counts only if both its edges lie inside the viewport. With a viewport 100 high
        // and rows of 30, the rows at 0, 30 and 60 count, the last ending at 90; the one at 90
        // would end at 120 and does not. Rows scrolled off above have a negative top.
        if (top >= 0 && top + list->rowHeight(row) <= list->viewport()->height()) ++rows;
    }
    return rows;
}

TEST_F(MainWindowTest, ATallerWiderWindowGivesTheGuestsTheRoomAndKeepsTheRestInPlace) {
    // Every guest slot gets a number of its own, so the taller list has further rows to reveal.
    // RowsShown measures the list's height only as long as there are more rows than fit.
    CPelionMode full = View().ScreenRecord();
    for (int i = 0; i < kMaxGuests; ++i)
        full.m_guests[static_cast<std::size_t>(i)] = CString::Format(u"%d", 6100000 + i);
    View().ShowRecord(full);
    auto* list = qobject_cast<QTableWidget*>(Control(m_dlg, IDC_GUEST_LIST));
    QWidget* window = m_dlg.GetWidget();
    const QSize start = window->size();
    // The size the window starts at is also its lower limit, which the end of this test tries to
    // go below.
    EXPECT_EQ(window->minimumSize(), start);
    std::map<int, QRect> before;
    for (int id : AllControls(m_dlg)) before[id] = Control(m_dlg, id)->geometry();
    const int rowsBefore = RowsShown(list);

    const QSize larger(start.width() * 5 / 4, start.height() * 3 / 2);
    m_dlg.ResizeWindow(larger);
    // Lets the event loop deliver the resize and lay the controls out before any geometry is read.
    QTest::qWait(20);
    ASSERT_EQ(window->size(), larger);
    // The growth is taken from the two sizes and not from the factors, so integer rounding does no
    // harm: a width of 401 becomes 501, and wider is 100.
    const int wider = larger.width() - start.width();
    const int taller = larger.height() - start.height();
    EXPECT_GT(RowsShown(list), rowsBefore + 5) << rowsBefore;

    for (int id : AllControls(m_dlg)) {
        SCOPED_TRACE(id);
        // Each expected rectangle is the old one plus the growth. From 400 x 600 to 500 x 900,
        // wider is 100 and taller 300: the list keeps its top left corner and gains 100 by 300,
        // About moves by both, and the progress bar moves down 300 and gets 100 wider. A new
        // control that should move needs a case here, or it is expected to stay put.
        QRect expected = before[id];
        switch (id) {
            case IDC_GUEST_LIST:
                expected.adjust(0, 0, wider, taller);
                break;
            case IDC_OPTION:
            case IDC_DOWNLOAD:
            case IDC_UPLOAD:
            case IDC_GUEST_OK:
                expected.translate(wider, 0);
                break;
            case IDC_ABOUT:
                expected.translate(wider, taller);
                break;
            case IDC_PROGRESS:
                expected.translate(0, taller);
                expected.setWidth(expected.width() + wider);
                break;
            case IDC_GUEST_NUMBER:
            case IDC_ADD_GUEST:
            case IDC_SELECT_ALL:
            case IDC_SELECT_NULL:
            case IDC_DELETE_GUESTS:
                expected.translate(0, taller);
                break;
            default:
                break;  // the settings above the guests keep their place
        }
        EXPECT_EQ(Control(m_dlg, id)->geometry(), expected);
    }

    // Never smaller than the template.
    m_dlg.ResizeWindow(QSize(start.width() / 2, start.height() / 2));
    EXPECT_EQ(window->size(), start);
    // Going back to the first size must give back each rectangle exactly, so the layout may not
    // gather rounding errors from one resize to the next.
    for (int id : AllControls(m_dlg)) EXPECT_EQ(Control(m_dlg, id)->geometry(), before[id]) << id;
}

TEST_F(MainWindowTest, TheSizeTheWindowClosedAtIsTheSizeItOpensAt) {
    const QSize start = m_dlg.WindowSize();
    const int listHeight = Control(m_dlg, IDC_GUEST_LIST)->height();
    const QSize larger = start + QSize(120, 240);
    m_dlg.ResizeWindow(larger);
    // The window is closed as a user would close it and then destroyed before the next one is
    // created, so the second dialog can know the size only from what was stored.
    QTest::keyClick(m_dlg.GetWidget(), Qt::Key_Escape);
    ASSERT_FALSE(m_dlg.GetWidget()->isVisible());
    m_dlg.DestroyWindow();

    CPelionDlg again;
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(again.WindowSize(), larger);
    auto* list = qobject_cast<QTableWidget*>(Control(again, IDC_GUEST_LIST));
    // The whole extra height of 240 goes to the list; no other control shares in it.
    EXPECT_EQ(list->height(), listHeight + 240);
    again.DestroyWindow();
    // A size the file holds that is below the template's opens at the template's.
    WriteWindowSize(QSize(10, 10));
    // Created only after the tiny size was written, so that it meets that size on opening. 10 x 10
    // is raised to the starting size in both directions.
    CPelionDlg small;
    ASSERT_TRUE(small.Create());
    EXPECT_EQ(small.WindowSize(), start);
    small.DestroyWindow();
}

TEST(TransferWords, SayWhereTheTransferIsAndAboutHowLongIsLeft) {
    const struct {
        bool uploading;
        int position, maximum, baudRate;
        const char* words;
    } rows[] = {
        {true, 0, 69, 9600, "frame 1 of 69, about 73 s left"},
        {true, 11, 69, 9600, "frame 12 of 69, about 61 s left"},
        {true, 68, 69, 115200, "frame 69 of 69, about 2 s left"},
        {true, 69, 69, 9600, "all 69 frames sent"},
        {true, 0, 3, 9600, "frame 1 of 3, about 4 s left"},
        {false, 0, 1783, 1200, "byte 0 of 1783, about 15 s left"},
        {false, 900, 1783, 9600, "byte 900 of 1783, about 1 s left"},
        {false, 1782, 1783, 115200, "byte 1782 of 1783, about 1 s left"},
        {false, 2000, 1783, 9600, "all 1783 bytes received"},
        {false, 0, 0, 9600, ""},
    };
    for (const auto& row : rows) {
        // The last rows of each kind hold the edges: a position at or past the maximum gives the
        // "all" wording with the maximum, so 2000 of 1783 still says 1783; one byte left at 115200
        // baud says 1 s and not 0; a maximum of 0 gives no words at all.
        EXPECT_EQ(TransferWords(row.uploading, row.position, row.maximum, row.baudRate).ToUtf8(),
                  row.words);
    }
}

// --- Serial setting dialog --------------------------------------------------

const CString kMissingPort = u"/nonexistent/ttyTorvane";

// A path whose open fails with EACCES: a file of the test's own without
// permissions, or for root (who passes permission bits) a read-only
// kernel attribute.
std::string AccessDeniedPath() {
    // Static, so each call names the same file for the whole run: the path the fixture puts in the
    // port list is the one the failure test probes.
    static QTemporaryFile file;
    if (::geteuid() != 0 && file.open()) {
        // Permissions are checked when a file is opened, so the handle held here goes on working
        // while every new open by this user is refused.
        file.setPermissions(QFileDevice::Permissions());
        return file.fileName().toStdString();
    }
    return "/sys/devices/system/cpu/online";
}

struct Selection {
    QString port, baud, dataBits, parity, stopBits;
};

// A file that opens but is no terminal.
std::string PlainFilePath() {
    static QTemporaryFile file;
    // Opening is what creates the file and gives it its name. Later calls find it open and return
    // the same path.
    if (!file.isOpen()) (void)file.open();
    return file.fileName().toStdString();
}

// A pseudo-terminal that lives as long as the test program, for a child
// process to hold.
std::string SparePtyPath() {
    // The lambda runs once, on the first call. The master descriptor is left open on purpose,
    // since closing it would hang up the device end whose path is handed out.
    static const std::string path = [] {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        // The device end can be opened only after grantpt and unlockpt, so the order matters. If
        // any step fails the path is empty, which the tests notice through their checks on the
        // path or on the holder.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0) {
            return std::string();
        }
        return std::string(name);
    }();
    return path;
}

class SerialSettingTest : public MainWindowTest {
protected:
    // Four ports are added to the list, and tests choose them by the second string of each pair.
    // Each stands for one outcome of Open: no such device, no permission, not a terminal, and a
    // port that a PortHolder may hold.
    SerialSettingTest()
        : MainWindowTest({{kMissingPort, u"Missing"},
                          {CString::FromUtf8(AccessDeniedPath()), u"Locked"},
                          {CString::FromUtf8(PlainFilePath()), u"Plain file"},
                          {CString::FromUtf8(SparePtyPath()), u"Held"}}) {}

    // The widget argument is not used; the control is looked up through the view's own setting
    // dialog. For another window's dialog use ShownOnOption instead.
    QComboBox* Combo(QWidget*, int id) {
        return qobject_cast<QComboBox*>(Control(View().SerialSetting(), id));
    }
    void Choose(QWidget* dialog, const Selection& s) {
        const std::pair<int, QString> choices[] = {{IDC_PORT, s.port},
                                                   {IDC_BAUD_RATE, s.baud},
                                                   {IDC_DATA_BITS, s.dataBits},
                                                   {IDC_PARITY, s.parity},
                                                   {IDC_STOP_BITS, s.stopBits}};
        for (const auto& [id, text] : choices) {
            QComboBox* combo = Combo(dialog, id);
            const int index = combo->findText(text);
            // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) would
            // quietly clear the choice. A failure here leaves only Choose, so the calling action
            // still runs on.
            ASSERT_GE(index, 0) << text.toStdString();
            combo->setCurrentIndex(index);
        }
    }
    Selection Shown(QWidget* dialog) {
        return {Combo(dialog, IDC_PORT)->currentText(), Combo(dialog, IDC_BAUD_RATE)->currentText(),
                Combo(dialog, IDC_DATA_BITS)->currentText(),
                Combo(dialog, IDC_PARITY)->currentText(),
                Combo(dialog, IDC_STOP_BITS)->currentText()};
    }
    bool ListsEnabled() {
        bool all = true;
        // Relies on the ids of the five lists following one another from IDC_PORT to
        // IDC_STOP_BITS. The result is false as soon as one list is disabled, so a false does not
        // say that all of them are.
        for (int id = IDC_PORT; id <= IDC_STOP_BITS; ++id) {
            all = all && Control(View().SerialSetting(), id)->isEnabled();
        }
        return all;
    }
    QPushButton* OpenClose() {
        return qobject_cast<QPushButton*>(Control(View().SerialSetting(), IDC_OPEN_CLOSE));
    }
    // Runs "Option" with action inside the dialog; the dialog is closed
    // with Escape afterwards if the action left it up.
    void RunOption(std::function<void(QWidget*)> action) {
        // The action is armed before the click, because the click runs the modal dialog and
        // returns only once that is closed. Code after RunOption therefore sees the state the
        // dialog left behind, and a dialog still up after the action has to be closed or the click
        // would not return.
        WhenModal(
            [&](QWidget* dialog) {
                action(dialog);
                if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
            },
            m_dlg.GetWidget());
        QTest::mouseClick(Control(m_dlg, IDC_OPTION), Qt::LeftButton);
    }
};

void ExpectShown(const Selection& shown, const Selection& expected) {
    EXPECT_EQ(shown.port, expected.port);
    EXPECT_EQ(shown.baud, expected.baud);
    EXPECT_EQ(shown.dataBits, expected.dataBits);
    EXPECT_EQ(shown.parity, expected.parity);
    EXPECT_EQ(shown.stopBits, expected.stopBits);
}

TEST_F(SerialSettingTest, PortListKeepsTheComNamesFirstThenFoundPortsThenSimulator) {
    const auto& ports = View().SerialSetting().Options().m_ports;
    ASSERT_GE(ports.size(), 35u);
    EXPECT_EQ(ports[0], (std::pair<CString, CString>{u"COM1", u"COM1"}));
    EXPECT_EQ(ports[8], (std::pair<CString, CString>{u"COM9", u"COM9"}));
    EXPECT_EQ(ports[9], (std::pair<CString, CString>{u"\\\\.\\COM10", u"COM10"}));
    EXPECT_EQ(ports[31], (std::pair<CString, CString>{u"\\\\.\\COM32", u"COM32"}));
    // Ports found on the machine vary in number, so the tail is counted from the end: the
    // fixture's four and the simulator make five. With no port found there are 32 + 5 = 37 entries
    // and this is index 32; with two found it is index 34.
    EXPECT_EQ(ports[ports.size() - 5].first, kMissingPort);
    EXPECT_EQ(ports.back(),
              (std::pair<CString, CString>{CString::FromUtf8(std::string(port_names::kSimulator)),
                                           u"Simulator"}));
}

// What the Serial Setting dialog of a window shows when it opens.
Selection ShownOnOption(CPelionDlg& dlg) {
    Selection shown;
    CSerialSettingDlg& settings = CPelionDlg::TestView(dlg).SerialSetting();
    // Does for any window what RunOption does for the fixture's own: the reading is armed first,
    // and Escape ends the dialog so that OnOption below can return with shown filled in.
    WhenModal(
        [&](QWidget* dialog) {
            const auto text = [&](int id) {
                return qobject_cast<QComboBox*>(Control(settings, id))->currentText();
            };
            shown = {text(IDC_PORT), text(IDC_BAUD_RATE), text(IDC_DATA_BITS), text(IDC_PARITY),
                     text(IDC_STOP_BITS)};
            QTest::keyClick(dialog, Qt::Key_Escape);
        },
        dlg.GetWidget());
    CPelionDlg::TestView(dlg).OnOption();
    return shown;
}

TEST_F(SerialSettingTest, OpenThenCloseThenTheLastOpenAgainAlsoAfterARestart) {
    // Differs from the defaults in all five fields, so a setting that is not carried over shows up
    // whichever it is.
    const Selection chosen{"Simulator", "19200", "7", "Even", "2"};
    const Selection defaults{"COM1", "9600", "8", "No", "1"};

    RunOption([&](QWidget* dialog) {
        ExpectShown(Shown(dialog), defaults);
        EXPECT_EQ(OpenClose()->text(), QStringLiteral("Open"));
        EXPECT_TRUE(ListsEnabled());
        Choose(dialog, chosen);
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
        // A successful Open closes the dialog, while closing the port further down leaves it up
        // with its lists enabled again, ready for another choice.
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Open success!"});
    EXPECT_EQ(m_boxes.Boxes()[0].icon, BoxIcon::Exclamation);
    EXPECT_TRUE(View().SerialSetting().PortOpen());
    EXPECT_TRUE(View().PortOpen());
    // With the port open every control is expected to be enabled, which is the full set and no
    // list kept by hand.
    std::set<int> expected = AllControls(m_dlg);
    EXPECT_EQ(EnabledControls(m_dlg), expected);

    m_boxes.Clear();
    RunOption([&](QWidget* dialog) {
        ExpectShown(Shown(dialog), chosen);
        // The label is compared with its mnemonic sign: "Open" when the dialog comes up on a
        // closed port, "&Close" while the port is open, and "&Open" after a close or a failed
        // attempt.
        EXPECT_EQ(OpenClose()->text(), QStringLiteral("&Close"));
        EXPECT_FALSE(ListsEnabled());
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(OpenClose()->text(), QStringLiteral("&Open"));
        EXPECT_TRUE(ListsEnabled());
        ExpectShown(Shown(dialog), chosen);
    });
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Close success!"});
    EXPECT_FALSE(View().SerialSetting().PortOpen());
    EXPECT_FALSE(View().PortOpen());
    EXPECT_EQ(EnabledControls(m_dlg), kClosedPortControls);

    // The settings of the last successful Open, not the defaults.
    RunOption([&](QWidget* dialog) { ExpectShown(Shown(dialog), chosen); });

    m_dlg.DestroyWindow();
    CPelionDlg restarted;
    ASSERT_TRUE(restarted.Create());
    ExpectShown(ShownOnOption(restarted), chosen);
    restarted.DestroyWindow();

    // Without a settings file: the defaults.
    QFile::remove(SettingsFilePath());
    // Built after the settings file is gone, so it has nothing to read and must fall back on the
    // defaults.
    CPelionDlg fresh;
    ASSERT_TRUE(fresh.Create());
    ExpectShown(ShownOnOption(fresh), defaults);
    fresh.DestroyWindow();
}

// A device server's port, typed in once, comes back as typed; whether it
// answers shows when it is opened.
TEST_F(SerialSettingTest, ARememberedDeviceServersPortIsOfferedAgain) {
    SLastPort last;
    last.path = last.name = u"tcp://127.0.0.1:4001";
    last.baudRate = 115200;
    last.dataBits = 8;
    // Parity and stop bits are stored as codes and not as the texts shown: 0 and 0 come back as
    // "No" and "1" below.
    last.parity = 0;
    last.stopBits = 0;
    // Written while the window already exists, so the dialog has to take up the stored port when
    // it opens and not only when the window is created.
    WriteLastPort(last);
    RunOption([&](QWidget* dialog) {
        ExpectShown(Shown(dialog), {"tcp://127.0.0.1:4001", "115200", "8", "No", "1"});
        // findText returns the first match, so a second entry with the same text earlier in the
        // list would give a smaller index than the current one.
        EXPECT_EQ(Combo(dialog, IDC_PORT)->findText("tcp://127.0.0.1:4001"),
                  Combo(dialog, IDC_PORT)->currentIndex());
    });
}

TEST_F(SerialSettingTest, ParityAndStopBitsComeBackInTheirOwnLists) {
    // 1.5 stop bits go with 5 data bits; together with 8 the simulator's line refuses them, as the
    // failure table below expects. The open must succeed here, since only a successful one is
    // remembered.
    const Selection chosen{"Simulator", "4800", "5", "Space", "1.5"};
    RunOption([&](QWidget* dialog) {
        Choose(dialog, chosen);
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
    });
    ASSERT_TRUE(View().PortOpen());
    RunOption([&](QWidget* dialog) { ExpectShown(Shown(dialog), chosen); });
}

TEST_F(SerialSettingTest, EveryFailureShowsOneBoxWithItsReasonAndKeepsTheDialogUp) {
    struct Row {
        const char* what;
        Selection selection;
        // The box's text begins and ends so.
        std::string begins, ends;
    };
    const std::string locked = AccessDeniedPath();
    // Tries the open directly to learn what this machine answers. close() is called only after a
    // success, so errno is still the one from open() when it is returned; 0 means the file opened.
    const int openError = [&] {
        const int fd = ::open(locked.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        return fd >= 0 ? 0 : errno;
    }();
    // Root opens any file of ours; the kernel attribute it falls back on is
    // refused with EROFS where /sys is mounted read-only.
    const bool canTestPermission = openError == EACCES;
    if (!canTestPermission) {
        std::cout << "[ skipped  ] no permission row: " << locked << " gives "
                  << std::strerror(openError) << ", not EACCES, on this machine\n";
    }
    const std::string held = SparePtyPath();
    ASSERT_FALSE(held.empty());
    // The exclusive lock makes the dialog's own Open fail, where ENone in a later test lets it
    // through. The holder has to live until the loop is done, because the expected text quotes its
    // process id.
    PortHolder holder(held, PortHolder::ELock::EExclusive);
    ASSERT_TRUE(holder.Holding());
    const std::string plain = PlainFilePath();
    const Row rows[] = {
        {"absent device",
         {"Missing", "9600", "8", "No", "1"},
         "There is no port " + kMissingPort.ToUtf8() + ".",
         ""},
        {"settings the line refuses",
         {"Simulator", "9600", "8", "No", "1.5"},
         "The driver of the simulator (",
         ") refused the line setting 1.5 stop bits with 8 data bits."},
        {"no permission",
         {"Locked", "9600", "8", "No", "1"},
         "You have no permission to open " + locked + ". ",
         // Nobody's group may write it: the remedy goes through an administrator.
         "then add your user to that group."},
        {"not a serial port",
         {"Plain file", "9600", "8", "No", "1"},
         plain + " is not a serial port.",
         ""},
        {"in use by another program",
         {"Held", "9600", "8", "No", "1"},
         "The port " + held + " is in use by " + PortHolder::ProgramName() + " (process " +
             std::to_string(holder.Pid()) + ").",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.selection.port == QStringLiteral("Locked") && !canTestPermission) continue;
        // Boxes of the row before would spoil the count of exactly one below.
        m_boxes.Clear();
        RunOption([&](QWidget* dialog) {
            EXPECT_EQ(OpenClose()->text(), QStringLiteral("Open"));
            Choose(dialog, row.selection);
            QTest::mouseClick(OpenClose(), Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
            // The button read "Open" when the dialog came up, so "&Open" shows that the attempt
            // went through and set the label back. The choices stay as they were and the lists
            // usable, so the user can correct one and try again.
            EXPECT_EQ(OpenClose()->text(), QStringLiteral("&Open"));
            EXPECT_TRUE(ListsEnabled());
            ExpectShown(Shown(dialog), row.selection);
        });
        EXPECT_FALSE(View().PortOpen());
        EXPECT_FALSE(View().SerialSetting().PortOpen());
        EXPECT_EQ(EnabledControls(m_dlg), kClosedPortControls);
        const std::vector<std::string> texts = m_boxes.Texts();
        // Has to hold before texts[0] is read. In the comparison after it, substr simply stops at
        // the end of a shorter text, which then fails without going out of range.
        ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
        EXPECT_EQ(texts[0].substr(0, row.begins.size()), row.begins) << texts[0];
        EXPECT_TRUE(texts[0].ends_with(row.ends)) << texts[0];
    }
}

TEST_F(SerialSettingTest, ComTenReachesTtyS9AsOnTheCommandLine) {
    RunOption([&](QWidget* dialog) {
        Choose(dialog, {"COM10", "9600", "8", "No", "1"});
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
    });
    // Whatever this machine has there, the box names the node it tried.
    if (View().PortOpen()) GTEST_SKIP() << "this machine has a serial port at /dev/ttyS9";
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("/dev/ttyS9"), std::string::npos) << m_boxes.Texts()[0];
}

// Who else holds the port is looked for only once a device does not answer
// (the exchange tests show that box); the open itself warns of nobody.
TEST_F(SerialSettingTest, APortAnotherProgramHoldsOpenOpensQuietlyAndTheHolderIsKnownWhenAsked) {
    const std::string held = SparePtyPath();
    // Holds the port open without a lock, so the second open succeeds and the holder is reported
    // only when RivalsWarning is called.
    PortHolder holder(held, PortHolder::ELock::ENone);
    ASSERT_TRUE(holder.Holding());
    RunOption([&](QWidget* dialog) {
        Choose(dialog, {"Held", "9600", "8", "No", "1"});
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
    });
    EXPECT_TRUE(View().PortOpen());
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"Open success!"}));
    EXPECT_EQ(View().RivalsWarning(),
              "The port " + held + " is open in " + PortHolder::ProgramName() + " (process " +
                  std::to_string(holder.Pid()) + ") as well, which may take the device's replies.");
}

TEST(AccessDenied, NamesTheDeviceAndTheGroup) {
    EXPECT_EQ(AccessDeniedMessage("/dev/ttyUSB0", "dialout").ToUtf8(),
              "You have no permission to open /dev/ttyUSB0. Add your user to the group \"dialout\" "
              "that owns it (sudo usermod -aG dialout $USER), then log out and in again.");
    // Without a group name the wording is left open; only the device must still be named.
    EXPECT_NE(AccessDeniedMessage("/dev/ttyS4", "").ToUtf8().find("/dev/ttyS4"), std::string::npos);
}

TEST(MainWindowLife, DestroyingTheWindowClosesAnOpenPort) {
    SimulatorOptions options;
    options.baudRate = 0;
    CPelionSimulator simulator(options);
    ASSERT_EQ(simulator.Start(), 0);
    BoxRecorder boxes;
    // Held by pointer so that the test can destroy the window halfway through. The simulator is
    // declared earlier and outlives it, which keeps the path valid for the second open.
    auto dlg = std::make_unique<CPelionDlg>(
        nullptr, std::vector<std::pair<CString, CString>>{
                     {CString::FromUtf8(simulator.PortPath()), u"Device"}});
    ASSERT_TRUE(dlg->Create());
    CSerialSettingDlg& settings = CPelionDlg::TestView(*dlg).SerialSetting();
    WhenModal(
        [&](QWidget*) {
            auto* port = qobject_cast<QComboBox*>(Control(settings, IDC_PORT));
            port->setCurrentIndex(port->findText(QStringLiteral("Device")));
            QTest::mouseClick(Control(settings, IDC_OPEN_CLOSE), Qt::LeftButton);
        },
        dlg->GetWidget());
    QTest::mouseClick(Control(*dlg, IDC_OPTION), Qt::LeftButton);
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Open success!"});
    // The port goes with the window; the line must be free again.
    dlg.reset();
    CSerial again;
    // Opens the same path afresh; 0 means that the destroyed window let go of the line.
    EXPECT_EQ(again.Open(simulator.PortPath()), 0);
}

}  // namespace

namespace {

// A pseudo-terminal whose device end the test holds; closing it is the
// adapter being pulled out.
class Pty {
public:
    Pty() {
        // O_NOCTTY keeps the terminal from becoming the test's controlling one, whose hang-up
        // could signal the test itself. O_CLOEXEC keeps the master out of programs started later;
        // a copy there would hold the line up after Pull().
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0 &&
            ::ptsname_r(m_master, name, sizeof name) == 0) {
            // Set only when every step worked, so an empty Path() is the sign of failure that the
            // tests check for.
            m_path = name;
        }
    }
    ~Pty() { Pull(); }
    // A copy would close the same descriptor a second time.
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& Path() const { return m_path; }
    void Pull() {
        if (m_master >= 0) ::close(m_master);
        // Makes a second Pull() do nothing, so the destructor after an explicit one does not close
        // a number that may by then belong to another file.
        m_master = -1;
    }

private:
    int m_master = -1;
    std::string m_path;
};

// Ports come and go under made-up /sys and /dev trees, and running
// simulators are offered in the runtime folder of the test's own.
class ComingAndGoingTest : public SerialSettingTest {
protected:
    void SetUp() override {
        // The folders are redirected before the base SetUp runs, so the look for ports made from
        // there on sees the scratch trees and not the machine's own.
        View().SerialSetting().LookForPortsUnder(m_scratch / "sys", m_scratch / "dev");
        // create_symlink does not make parent folders, so dev and by-id must exist before PlugIn
        // puts links into them.
        std::filesystem::create_directories(m_scratch.Path() / "dev" / "serial" / "by-id");
        SerialSettingTest::SetUp();
    }
    // An adapter at /dev/<node> behind its by-id name, which is the device end of pty.
    void PlugIn(const std::string& node, const Pty& pty) {
        namespace fs = std::filesystem;
        fs::create_directories(m_scratch.Path() / "sys" / "class" / "tty" / node / "device");
        fs::create_symlink(pty.Path(), m_scratch.Path() / "dev" / node);
        // The target is relative to the link's own folder: from dev/serial/by-id, ../../ttyUSB0 is
        // dev/ttyUSB0. The link has the same name for every node, so one adapter must be unplugged
        // before the next is plugged in, or creating the link throws.
        fs::create_symlink("../../" + node, m_scratch.Path() / "dev" / "serial" / "by-id" / kById);
    }
    void Unplug(const std::string& node) {
        namespace fs = std::filesystem;
        fs::remove_all(m_scratch.Path() / "sys" / "class" / "tty" / node);
        // Removes the link and not the pseudo-terminal behind it, so a port that is open stays
        // connected until Pull().
        fs::remove(m_scratch.Path() / "dev" / node);
        fs::remove(m_scratch.Path() / "dev" / "serial" / "by-id" / kById);
    }
    QStringList PortsShown(QWidget* dialog) {
        QStringList shown;
        QComboBox* ports = Combo(dialog, IDC_PORT);
        for (int i = 0; i < ports->count(); ++i) shown << ports->itemText(i);
        return shown;
    }
    std::filesystem::path AnnounceFolder() const {
        return std::filesystem::path(m_runtimeHome.path().toStdString()) / "torvane" / "ports";
    }

    static constexpr const char* kById = "usb-Maker_Relay_A1-if00-port0";
    ScratchFolder m_scratch;
};

TEST_F(ComingAndGoingTest, AnAdapterLostAndPluggedBackUnderAnotherNodeOpensAgain) {
    auto first = std::make_unique<Pty>();
    ASSERT_FALSE(first->Path().empty());
    PlugIn("ttyUSB0", *first);
    RunOption([&](QWidget* dialog) {
        Choose(dialog, {kById, "9600", "8", "No", "1"});
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
    });
    ASSERT_TRUE(View().PortOpen());
    m_boxes.Clear();

    // The node goes before the line hangs up, so by the time the window notices the loss, the
    // adapter can no longer be found.
    Unplug("ttyUSB0");
    first->Pull();
    // The window learns of the loss through its event loop, so the wait has to keep that running.
    // It ends with the first box, or after 5 s, when the count below fails.
    QDeadlineTimer deadline(5000);
    while (m_boxes.Texts().empty() && !deadline.hasExpired()) QTest::qWait(10);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("was disconnected"), std::string::npos) << m_boxes.Texts()[0];
    EXPECT_FALSE(View().PortOpen());
    EXPECT_EQ(EnabledControls(m_dlg), kClosedPortControls);

    // Gone from the list while it is out.
    RunOption([&](QWidget* dialog) { EXPECT_FALSE(PortsShown(dialog).contains(kById)); });

    Pty second;
    // Another terminal behind another node, but the same by-id name: that name is all the user has
    // to recognise the adapter by.
    PlugIn("ttyUSB1", second);
    m_boxes.Clear();
    RunOption([&](QWidget* dialog) {
        EXPECT_TRUE(PortsShown(dialog).contains(kById));
        Choose(dialog, {kById, "9600", "8", "No", "1"});
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
    });
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Open success!"});
    ASSERT_TRUE(View().PortOpen());
    const CSerialOptionLists& options = View().SerialSetting().Options();
    // The path in use is the node the by-id link leads to, not the link itself.
    EXPECT_EQ(options.GetPortPath().ToUtf8(), (m_scratch.Path() / "dev" / "ttyUSB1").string());

    // While open, the list keeps naming it even if it vanishes before the
    // window notices.
    Unplug("ttyUSB1");
    // The second terminal was not pulled, so the port is still open although its node and link are
    // gone.
    RunOption([&](QWidget* dialog) {
        EXPECT_EQ(Combo(dialog, IDC_PORT)->currentText(), QString(kById));
    });
}

TEST_F(ComingAndGoingTest, ARememberedAdapterThatIsGoneOpensOnCom1WithItsLineSettings) {
    Pty pty;
    ASSERT_FALSE(pty.Path().empty());
    PlugIn("ttyUSB0", pty);
    RunOption([&](QWidget* dialog) {
        // Readable whole in the box, and told apart in the dropped list.
        QComboBox* ports = Combo(dialog, IDC_PORT);
        const int index = ports->findText(kById);
        ASSERT_GE(index, 0);
        EXPECT_EQ(ports->itemData(index, Qt::AccessibleDescriptionRole).toString(),
                  QStringLiteral("a serial port of this machine"));
        QStyleOptionComboBox option;
        option.initFrom(ports);
        // The style gives the part of the box left for text, without the arrow. It is measured
        // against a longer name than the one plugged in, so the width must not merely fit the
        // entries present.
        const QRect field = ports->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, ports);
        EXPECT_GE(field.width(), ports->fontMetrics().horizontalAdvance(QStringLiteral(
                                     "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")));
        Choose(dialog, {kById, "19200", "7", "Even", "2"});
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
    });
    ASSERT_TRUE(View().PortOpen());
    // Closes the port from inside the dialog; the dialog stays up after that, and RunOption ends
    // it with Escape.
    RunOption([&](QWidget*) { QTest::mouseClick(OpenClose(), Qt::LeftButton); });
    ASSERT_FALSE(View().PortOpen());
    // The next run with the port closed shows it again.
    RunOption([&](QWidget* dialog) {
        ExpectShown(Shown(dialog), {kById, "19200", "7", "Even", "2"});
    });

    Unplug("ttyUSB0");
    m_dlg.DestroyWindow();
    CPelionDlg restarted;
    // A new window looks in the usual places until told otherwise, so this comes before Create().
    CPelionDlg::TestView(restarted).SerialSetting().LookForPortsUnder(m_scratch / "sys",
                                                                      m_scratch / "dev");
    ASSERT_TRUE(restarted.Create());
    // Only the port falls back to COM1; the speed, data bits, parity and stop bits of the lost
    // adapter are kept.
    ExpectShown(ShownOnOption(restarted), {"COM1", "19200", "7", "Even", "2"});
    restarted.DestroyWindow();
}

TEST_F(ComingAndGoingTest, AComNamesNodeIsThatComEntryNotOneOfItsOwn) {
    Pty pty;
    ASSERT_FALSE(pty.Path().empty());
    // ttyS2 is COM3, counting from 0 against 1, so it stands at index 2 of the list. PlugIn makes
    // a by-id link for it as well, and neither that name nor the node's may appear as a further
    // entry.
    PlugIn("ttyS2", pty);
    RunOption([&](QWidget* dialog) {
        const QStringList shown = PortsShown(dialog);
        EXPECT_EQ(shown.count(QStringLiteral("COM3")), 1);
        EXPECT_FALSE(shown.contains(kById));
        EXPECT_FALSE(shown.contains(QStringLiteral("ttyS2")));
        // What a screen reader says of each entry.
        const auto described = [&](int index) {
            return Combo(dialog, IDC_PORT)
                ->itemData(index, Qt::AccessibleDescriptionRole)
                .toString()
                .toStdString();
        };
        EXPECT_EQ(described(2), (m_scratch.Path() / "dev" / "ttyS2").string() +
                                    ", a serial port of this machine");
        // Index 3 is COM4, whose node ttyS3 was not plugged in; the entry stays in the list and
        // its description says that nothing is there.
        EXPECT_EQ(described(3), "no serial port found at /dev/ttyS3");
    });
}

TEST_F(ComingAndGoingTest, ARunningSimulatorIsListedByItsNameAfterTheSimulatorAndOpens) {
    SimulatorOptions simulatorOptions;
    simulatorOptions.baudRate = 0;
    CPelionSimulator simulator(simulatorOptions);
    ASSERT_EQ(simulator.Start(), 0);
    announced_ports::CAnnouncement announced;
    ASSERT_EQ(announced.Announce(AnnounceFolder(), "flaky", simulator.PortPath()), 0);
    // One left behind by a simulator that was killed.
    const pid_t gone = ::fork();
    // The child leaves with _exit so that it does not run the cleanup belonging to the test
    // program. Once waitpid has reaped it, its process id stands for a process that has ended.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The entry names a port that does work, so only the dead process id can rule it out. The
    // unnamed stream is closed at the end of the statement, which puts the text on disk before the
    // dialog looks.
    std::ofstream(AnnounceFolder() / "killed")
        << "pty " << simulator.PortPath() << "\npid " << gone << "\n";

    RunOption([&](QWidget* dialog) {
        const QStringList shown = PortsShown(dialog);
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{"Simulator", "torvane-sim flaky"}));
        EXPECT_FALSE(shown.contains("torvane-sim killed"));
        Choose(dialog, {"torvane-sim flaky", "9600", "8", "No", "1"});
        QTest::mouseClick(OpenClose(), Qt::LeftButton);
    });
    // Looking for ports also clears away the stale announcement, beyond leaving it out of the
    // list.
    EXPECT_FALSE(std::filesystem::exists(AnnounceFolder() / "killed"));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Open success!"});
    ASSERT_TRUE(View().PortOpen());
    // The window's own built-in simulator was not started: it opened the running one.
    EXPECT_EQ(View().SerialSetting().Simulator(), nullptr);
    // An announced simulator is kept as a scheme and its name, not as the path of its terminal.
    EXPECT_EQ(View().SerialSetting().Options().GetPortPath(), CString(u"torvane-sim:flaky"));

    // Gone when that simulator ends.
    RunOption([&](QWidget*) { QTest::mouseClick(OpenClose(), Qt::LeftButton); });
    ASSERT_FALSE(View().PortOpen());
    // Withdrawn only after the port is closed, since a port that is open keeps its place in the
    // list even when it can no longer be found.
    announced.Withdraw();
    RunOption(
        [&](QWidget* dialog) { EXPECT_FALSE(PortsShown(dialog).contains("torvane-sim flaky")); });
}

}  // namespace
