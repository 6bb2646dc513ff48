// The dialog layer itself: dialog units, message maps against the templates,
// posted and sent calls from other threads, keys and the close request.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QScrollBar>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "DialogUnits.h"
#include "SerialSettingDlg.h"
#include "UiTestSupport.h"

namespace {

// Halves move away from zero in both directions: 7*6/4 = 10.5 gives 11 and -10.5 gives -11, so
// adding a half before truncating would be wrong for negative products. A zero denominator is
// answered with -1 instead of a division.
TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    struct Row {
        int number, numerator, denominator, expected;
    };
    const Row rows[] = {
        {7, 6, 4, 11},                   // 10.5
        {283, 13, 8, 460},               // 459.875
        {378, 6, 4, 567},                // exact
        {14, 13, 8, 23},                 // 22.75
        {9, 13, 8, 15},                  // 14.625
        {-7, 6, 4, -11},                 // -10.5
        {5, 1, 0, -1},                   // no denominator
        {1000000000, 3, 2, 1500000000},  // the product needs 64 bits
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MulDiv(r.number, r.numerator, r.denominator), r.expected)
            << r.number << "*" << r.numerator << "/" << r.denominator;
    }
}

// The first metric is the width of 52 letters together: 312/52 = 6.0, 338/52 = 6.5 and 285/52 =
// 5.48. Horizontal units are then quarters of the base width and vertical ones eighths of the
// height, so x = 7*6/4 = 10.5 becomes 11 and y = 283*13/8 = 459.875 becomes 460.
TEST(DialogUnits, BaseUnitsAreTheRoundedMeanLetterWidthAndTheHeight) {
    EXPECT_EQ(BaseUnitsFromMetrics(312, 13), (BaseUnits{6, 13}));  // mean 6.0
    EXPECT_EQ(BaseUnitsFromMetrics(338, 16), (BaseUnits{7, 16}));  // mean 6.5 rounds up
    EXPECT_EQ(BaseUnitsFromMetrics(285, 15), (BaseUnits{5, 15}));  // mean 5.48
    EXPECT_EQ(DialogToPixels({7, 283, 378, 14}, BaseUnits{6, 13}), QRect(11, 460, 567, 23));
}

TEST(DialogUnits, TheMainWindowFollowsItsTemplateInTheDialogFont) {
    CPelionDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* window = dlg.GetWidget();
    // The base comes from the font the window really has, so the expected sizes hold whichever
    // font is installed, where fixed pixel numbers would not.
    const BaseUnits base = BaseUnitsForFont(window->font());
    EXPECT_EQ(window->size(), DialogSizeToPixels(389, 300, base));
    EXPECT_EQ(Control(dlg, IDC_PROGRESS)->geometry(), DialogToPixels({7, 283, 378, 14}, base));
    EXPECT_EQ(Control(dlg, IDC_LEARN)->geometry(), DialogToPixels({225, 90, 76, 14}, base));
    dlg.DestroyWindow();
}

// Every control number a message map names exists in the dialog's template.
TEST(MessageMaps, EveryNumberExistsInItsTemplate) {
    const struct {
        const char* name;
        const MessageMap* map;
        int templateId;
    } dialogs[] = {
        {"CPelionDlg", &CPelionDlg::s_messageMap, IDD_PELION_DIALOG},
        {"CSerialSettingDlg", &CSerialSettingDlg::s_messageMap, IDD_SERIAL_SETTING},
    };
    for (const auto& d : dialogs) {
        const DialogTemplate* t = FindDialogTemplate(d.templateId);
        ASSERT_NE(t, nullptr) << d.name;
        int numbered = 0;
        // Follows the base links up to the null at the end, so inherited entries are checked
        // against this template as well.
        for (const MessageMap* map = d.map; map != nullptr; map = map->base) {
            for (const MessageMapEntry& entry : map->entries) {
                // Only these three kinds of notification are tied to a control number here;
                // entries of other kinds have no control to look up.
                const bool byControl = entry.notify == Notify::Clicked ||
                                       entry.notify == Notify::KillFocus ||
                                       entry.notify == Notify::Change;
                if (!byControl) continue;
                ++numbered;
                const bool found =
                    std::any_of(t->controls.begin(), t->controls.end(),
                                [&](const ControlTemplate& c) { return c.id == entry.id; });
                EXPECT_TRUE(found) << d.name << " maps control " << entry.id;
            }
        }
        // Without this a map that lost its control entries would pass, since the loop would then
        // compare nothing.
        EXPECT_GT(numbered, 0) << d.name;
    }
}

TEST(Templates, MainWindowHasItsControlsOnce) {
    const DialogTemplate* t = FindDialogTemplate(IDD_PELION_DIALOG);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->controls.size(), 49u);
    std::set<int> ids;
    for (const ControlTemplate& c : t->controls) {
        // IDC_STATIC may repeat. With 49 controls in all and 29 distinct other numbers, the
        // remaining 20 controls share it.
        if (c.id != IDC_STATIC) {
            EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        }
    }
    EXPECT_EQ(ids.size(), 29u);
    EXPECT_EQ(LoadResourceString(IDS_ABOUTBOX), u"&About Pelion...");
}

// A dialog that records a registered message and a click.
class ProbeDialog : public CDialog {
public:
    // Borrows the about box template, which supplies the IDOK control that the worker test renames
    // and disables.
    ProbeDialog() : CDialog(IDD_ABOUTBOX) {}

    // The number is known only at run time, so the map entry takes this function rather than a
    // constant. The local static registers the name once, and its initialisation is thread-safe,
    // which matters because the posting thread calls this too.
    static unsigned ProbeMessage() {
        static const unsigned number = RegisterWindowMessage("TorvaneTestProbe");
        return number;
    }
    std::intptr_t OnProbe(std::uintptr_t wParam, std::intptr_t lParam) {
        received.push_back({wParam, lParam});
        // Accumulates with &&, so a single delivery on another thread leaves the flag false for
        // good.
        onUiThread = onUiThread && CCallGate::OnUiThread();
        return 0;
    }

    std::vector<std::pair<std::uintptr_t, std::intptr_t>> received;
    bool onUiThread = true;

    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const override { return &s_messageMap; }

private:
    static const MessageMapEntry s_entries[];
};

const MessageMapEntry ProbeDialog::s_entries[] = {
    msgmap::OnRegistered<&ProbeDialog::OnProbe>(&ProbeDialog::ProbeMessage),
};
const MessageMap ProbeDialog::s_messageMap{&CDialog::s_messageMap, s_entries};

TEST(CrossThread, PostedMessagesReachTheMapOnTheUiThreadInOrder) {
    ProbeDialog dlg;
    ASSERT_TRUE(dlg.Create());
    std::thread poster([&] {
        dlg.PostMessage(ProbeDialog::ProbeMessage(), 1, 10);
        dlg.PostMessage(RegisterWindowMessage("TorvaneTestOther"), 99, 99);  // no entry: ignored
        dlg.PostMessage(ProbeDialog::ProbeMessage(), 0x00040001, 0);
    });
    // Joins before any events are served, so this also shows that PostMessage doesn't wait for the
    // UI thread; if it did, the test would hang here.
    poster.join();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.received.size(), std::size_t{2}, 5000);
    EXPECT_EQ(dlg.received[0], (std::pair<std::uintptr_t, std::intptr_t>{1, 10}));
    // The unmapped message was posted between the two others, so finding this one at index 1
    // proves it was dropped. The value is wider than 16 bits and must arrive whole.
    EXPECT_EQ(dlg.received[1], (std::pair<std::uintptr_t, std::intptr_t>{0x00040001, 0}));
    EXPECT_TRUE(dlg.onUiThread);
    dlg.DestroyWindow();
}

TEST(CrossThread, ControlOperationsFromAWorkerAreSentCalls) {
    BoxRecorder boxes;
    ProbeDialog dlg;
    ASSERT_TRUE(dlg.Create());
    std::atomic<bool> done{false};
    std::string readBack;
    int answer = 0;
    bool hookOnUiThread = false;
    boxes.OnBox([&](const MessageBoxRequest&) { hookOnUiThread = CCallGate::OnUiThread(); });
    boxes.Answer(IDYES);
    // Every step depends on the one before being finished: the text read back has to be the one
    // just set, and the box's answer has to be returned to this thread.
    std::thread worker([&] {
        CWnd* ok = dlg.GetDlgItem(IDOK);
        ok->SetWindowText(u"Fine");
        ok->EnableWindow(false);
        readBack = ok->GetWindowText().ToUtf8();
        answer = AfxMessageBox(u"Go on?", MB_YESNO);
        done = true;
    });
    // The sent calls need the UI thread, so it has to serve events until the worker is done.
    // Joining straight away would leave both threads waiting for each other. The plain variables
    // are read only after the join.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    worker.join();
    auto* button = qobject_cast<QAbstractButton*>(Control(dlg, IDOK));
    EXPECT_EQ(button->text(), QStringLiteral("Fine"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(readBack, "Fine");
    EXPECT_EQ(answer, IDYES);
    EXPECT_TRUE(hookOnUiThread);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].icon, BoxIcon::Question);
    dlg.DestroyWindow();
}

TEST(CrossThread, AClosedGateRunsNothing) {
    auto gate = CCallGate::Create();
    bool ran = false;
    gate->Close();
    // Send is tried from a worker and joined with no events served, so it must return false at
    // once instead of waiting. Post is then refused on this thread, and processEvents would run
    // anything queued by mistake.
    std::thread worker([&] { EXPECT_FALSE(gate->Send([&] { ran = true; })); });
    worker.join();
    EXPECT_FALSE(gate->Post([&] { ran = true; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(CrossThread, AGateClosedWhileACallWaitsReleasesTheCaller) {
    auto gate = CCallGate::Create();
    std::atomic<bool> returned{false};
    // Starts as true so that the false expected at the end can only have come from Send.
    bool sent = true;
    bool ran = false;
    std::thread worker([&] {
        sent = gate->Send([&] { ran = true; });
        returned = true;
    });
    // No events are served here, so nothing but Close can release the call;
    // closing before the worker waits would only test the closed gate.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gate->WaitingCalls() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // Kept in a variable and asserted after the join: a failing ASSERT returns from the function,
    // and destroying a thread that is still joinable ends the whole program.
    const bool waited = gate->WaitingCalls() == 1;
    EXPECT_FALSE(returned.load());
    gate->Close();
    worker.join();
    ASSERT_TRUE(waited) << "the worker never got to wait in Send";
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(gate->WaitingCalls(), 0u);
    // Gives a call still sitting in the queue its chance to run; releasing the caller is not
    // enough, the call itself must be dropped too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(sent);
}

TEST(MessageBoxes, StandardAndPlainBoxesCarryTheAppNameAndTheirIcons) {
    BoxRecorder boxes;
    ProbeDialog dlg;
    ASSERT_TRUE(dlg.Create());
    // AfxMessageBox picks an icon from the buttons when none is given: an exclamation mark by
    // default, a question mark for MB_YESNO. The dialog's own MessageBox adds none.
    AfxMessageBox(u"one");
    AfxMessageBox(u"two", MB_YESNO);
    dlg.MessageBox(u"three");
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    const std::string app = AfxGetAppName().ToUtf8();
    EXPECT_EQ(app, TORVANE_UI_TESTS_NAME);  // the executable's name, without its folder
    EXPECT_EQ(boxes.Boxes()[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(boxes.Boxes()[1].icon, BoxIcon::Question);
    EXPECT_EQ(boxes.Boxes()[1].buttons, MB_YESNO);
    EXPECT_EQ(boxes.Boxes()[2].icon, BoxIcon::None);
    for (const RecordedBox& box : boxes.Boxes()) EXPECT_EQ(box.caption, app);
    dlg.DestroyWindow();
}

}  // namespace

namespace {

// The real box, no hook: the detail sits in a read-only field that scrolls,
// and each button gives its answer.
TEST(MessageBoxes, ADetailScrollsInItsOwnFieldAndEachButtonAnswers) {
    // An empty hook lets the real box appear. The previous one is kept and put back at the end,
    // because the hook is shared with the other tests.
    const MessageBoxHook previous = SetMessageBoxHook({});
    std::string detail;
    for (int guest = 1; guest <= 250; ++guest) {
        detail += "Guest " + std::to_string(guest) + ": (empty) -> " +
                  std::to_string(6100000 + guest) + "\n";
    }
    for (const auto& [button, answer] :
         {std::pair{QDialogButtonBox::Cancel, IDCANCEL}, std::pair{QDialogButtonBox::Ok, IDOK}}) {
        std::string shown;
        bool readOnly = false;
        bool scrolls = false;
        // Has to be arranged before the call below, which doesn't return until the box is
        // answered. The init-capture copies the button, as a structured binding can't be captured
        // by name before C++20.
        WhenModal([&, button = button](QWidget* box) {
            auto* field = box->findChild<QPlainTextEdit*>();
            auto* buttons = box->findChild<QDialogButtonBox*>();
            if (field == nullptr || buttons == nullptr) {
                ADD_FAILURE() << "no detail field or buttons";
                // Closes the box even on failure, or the modal call would never return.
                box->close();
                return;
            }
            shown = field->toPlainText().toStdString();
            readOnly = field->isReadOnly();
            // A maximum above zero means the 250 lines don't fit in the field's visible height.
            scrolls = field->verticalScrollBar()->maximum() > 0;
            QTest::mouseClick(buttons->button(button), Qt::LeftButton);
        });
        EXPECT_EQ(AfxMessageBoxWithDetail(u"Upload?", CString::FromUtf8(detail), MB_OKCANCEL),
                  answer);
        EXPECT_TRUE(shown == detail) << "the detail is not shown as it is";
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(scrolls);
    }
    SetMessageBoxHook(previous);
}

}  // namespace
