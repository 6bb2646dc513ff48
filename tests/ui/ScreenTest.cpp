// The main window's guest list, screen fields, default password setting and
// the checks that run when the user leaves a field.

#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <atomic>
#include <thread>

#include "Settings.h"
#include "UiTestSupport.h"
#include "Widgets.h"

namespace {

using Texts = std::vector<std::string>;

// Fixture for the tests that drive the main window. Guests go in through LoadGuests, which ends in
// ShowRecord, and come back through Table, which starts from ScreenRecord, so most guest checks
// cover both directions of the copy. Typed input goes through TypeInto, while text that the key
// filter would refuse is put in with SetWindowText.
class ScreenTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        EnableAll();
    }

    // The cast gives null when the control is not a line edit, and TypeInto uses the result
    // unchecked, so pass ids of line edits here.
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(Control(m_dlg, id)); }
    QTableWidget* List() { return qobject_cast<QTableWidget*>(Control(m_dlg, IDC_GUEST_LIST)); }

    // (number column, phone column) of every row.
    std::vector<std::pair<std::string, std::string>> Rows() {
        std::vector<std::pair<std::string, std::string>> rows;
        // Rows are read from the list itself, so the shown numbers can be compared with the packed
        // order that Table reports.
        for (int r = 0; r < View().GuestList().GetItemCount(); ++r) {
            rows.emplace_back(View().GuestList().GetItemText(r, 0).ToUtf8(),
                              View().GuestList().GetItemText(r, 1).ToUtf8());
        }
        return rows;
    }
    // The guest slots of a record up to the last one used.
    static Texts Used(const CPelionMode& record) {
        Texts used;
        for (const CString& slot : record.m_guests) used.push_back(slot.ToUtf8());
        while (!used.empty() && used.back().empty()) used.pop_back();
        return used;
    }
    // The guests the screen gives an upload or a saved file.
    Texts Table() { return Used(View().ScreenRecord()); }
    // The screen as it is, with these guests, as a download shows them.
    void LoadGuests(const Texts& slots) {
        // Starting from the current screen keeps the other fields as they are. The slots are
        // emptied first, or guests of a longer earlier list would stay behind the new ones. The
        // argument must not have more entries than m_guests has slots.
        CPelionMode record = View().ScreenRecord();
        for (CString& slot : record.m_guests) slot.Empty();
        for (std::size_t i = 0; i < slots.size(); ++i)
            record.m_guests[i] = CString::FromUtf8(slots[i]);
        View().ShowRecord(record);
    }
    void Click(int id) { QTest::mouseClick(Control(m_dlg, id), Qt::LeftButton); }
    // As the user does: click into the field, then type.
    void TypeInto(int id, const std::string& text) {
        QLineEdit* edit = Edit(id);
        // The click moves the focus, so it also sets off the leaving check of the field that had
        // it. keyClicks then sends single key events, which is what lets the field refuse
        // characters one at a time.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
};

// --- Guest list ---------------------------------------------------------------

// The two columns of old as they were, then the guests' names.
TEST_F(ScreenTest, GuestListIsSetUpWithItsColumnsAndCheckBoxes) {
    EXPECT_EQ(View().GuestList().GetColumnHeading(0).ToUtf8(), "Select");
    EXPECT_EQ(View().GuestList().GetColumnHeading(1).ToUtf8(), "Phone Number");
    EXPECT_EQ(View().GuestList().GetColumnHeading(2).ToUtf8(), "Name");
    // The number column as wide as sixteen digits need, the names the rest.
    const QFontMetrics metrics(List()->font());
    EXPECT_EQ(View().GuestList().GetColumnWidth(0), 100);
    EXPECT_GE(View().GuestList().GetColumnWidth(1),
              metrics.horizontalAdvance(QStringLiteral("0000000000000000")));
    EXPECT_LT(View().GuestList().GetColumnWidth(1), 350);
    // The three widths add up to exactly the viewport, so the names column ends at the right edge
    // with neither a gap nor sideways scrolling.
    EXPECT_EQ(View().GuestList().GetColumnWidth(0) + View().GuestList().GetColumnWidth(1) +
                  View().GuestList().GetColumnWidth(2),
              List()->viewport()->width());
    const unsigned style = View().GuestList().GetExtendedStyle();
    // The mask drops other style bits, so a further style on the list does not fail this check.
    EXPECT_EQ(style & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES),
              LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    // At least the image list's 15 pixels, more when the font needs it.
    EXPECT_GE(View().GuestList().GetRowHeight(), 15);
    EXPECT_GE(View().GuestList().GetRowHeight(), QFontMetrics(List()->font()).height());
    EXPECT_EQ(View().GuestList().GetItemCount(), 0);
}

// The room a cell gives its text: the column less the item view's margins.
int TextRoom(QTableWidget* list, int column) {
    // Qt's item delegate keeps this margin on both sides of the text. With a frame margin of 2 it
    // comes to 3, and a column of 100 pixels leaves 94 for the text.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return list->columnWidth(column) - 2 * margin;
}

TEST_F(ScreenTest, ANameOfThirtyCharactersShowsWholeAtTheTemplateSizeAndTheBordersDrag) {
    // A list filled to kMaxGuests brings up the vertical scroll bar, which narrows the viewport.
    // That makes this the tightest case for the names column.
    Texts full;
    for (int i = 0; i < kMaxGuests; ++i) full.push_back(std::to_string(5000000 + i));
    LoadGuests(full);
    const QString name = QStringLiteral("Flat 4, caretaker, back door W");
    ASSERT_EQ(name.size(), 30);
    View().GuestList().SetItemText(0, 2, FromQString(name));
    QTest::qWait(50);  // the scroll bar of a full list takes its room
    ASSERT_TRUE(List()->verticalScrollBar()->isVisible());

    // The window has to be at its minimum size here, otherwise the width checks below would pass
    // without proving anything about the smallest window.
    EXPECT_EQ(m_dlg.WindowSize(), m_dlg.GetWidget()->minimumSize());
    EXPECT_GE(TextRoom(List(), 2), QFontMetrics(List()->font()).horizontalAdvance(name));
    // Inside what the list shows, without scrolling sideways.
    EXPECT_LE(List()->columnViewportPosition(2) + List()->columnWidth(2),
              List()->viewport()->width());
    EXPECT_FALSE(List()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(List()->item(0, 2)->text(), name);

    // Dragging the number column's border wider takes the room from the names.
    QHeaderView* header = List()->horizontalHeader();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Interactive);
    const int number = List()->columnWidth(1);
    const int names = List()->columnWidth(2);
    // This is the last pixel inside the number column, where the header takes hold of the border.
    // A column starting at 100 and 150 wide gives 249.
    const int border = header->sectionViewportPosition(1) + number - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    // The event is built by hand because it must report the left button as held during the move;
    // without that the header sees a plain hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + 40, y),
                     header->viewport()->mapToGlobal(QPointF(border + 40, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 40, y));
    EXPECT_EQ(List()->columnWidth(1), number + 40);
    // The 40 pixels gained by one column are lost by the other, so the total still fits the
    // viewport.
    EXPECT_EQ(List()->columnWidth(2), names - 40);

    // A wider window gives the names the room.
    m_dlg.ResizeWindow(m_dlg.WindowSize() + QSize(200, 0));
    // The wait lets the resize reach the list before its columns are measured.
    QTest::qWait(20);
    EXPECT_EQ(List()->columnWidth(1), number + 40);
    // The number column keeps the width the user dragged it to, and the whole 200 goes to the
    // names: 40 less and 200 more makes 160 over the starting width.
    EXPECT_EQ(List()->columnWidth(2), names - 40 + 200);
}

TEST_F(ScreenTest, AddGuestCases) {
    Texts full;
    for (int i = 0; i < kMaxGuests; ++i) full.push_back(std::to_string(5000000 + i));
    // One press of the add button: the list and entry before it, then the boxes in the order they
    // appear, the list and the entry afterwards.
    struct Row {
        const char* what;
        Texts table;        // before
        std::string entry;  // set as the program would (pasted text)
        Texts boxes;
        Texts tableAfter;
        std::string entryAfter;
    };
    // The length is judged on the text as it was before a non-digit empties the entry. "12a4" has
    // four characters, so it gets both boxes, while " 123456" has seven and gets only the first. A
    // number that is too short is still added, and a full list refuses without a box and leaves
    // the entry alone.
    const Row rows[] = {
        {"first number", {}, "1234567", {}, {"1234567"}, "1234567"},
        {"listed number empties the entry", {"1234567"}, "1234567", {}, {"1234567"}, ""},
        {"short number is added after a warning",
         {"1234567"},
         "123",
         {"Enter at least 7 digits"},
         {"1234567", "123"},
         "123"},
        {"non-digit adds nothing",
         {"1234567"},
         "12a4",
         {"Only Can Input Number", "Enter at least 7 digits"},
         {"1234567"},
         ""},
        {"blank is a non-digit", {}, " 123456", {"Only Can Input Number"}, {}, ""},
        {"empty entry does nothing", {"1234567"}, "", {}, {"1234567"}, ""},
        {"full list takes no more", full, "7654321", {}, full, "7654321"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoadGuests(row.table);
        // Leaving the entry would run its own check first; start elsewhere.
        m_dlg.GetDlgItem(IDC_GUEST_NUMBER)->SetWindowText(CString());
        Control(m_dlg, IDC_OPTION)->setFocus();
        // Boxes raised while the row was being set up are dropped, so the comparison below sees
        // just those of the click.
        m_boxes.Clear();
        m_dlg.GetDlgItem(IDC_GUEST_NUMBER)->SetWindowText(CString::FromUtf8(row.entry));
        Click(IDC_ADD_GUEST);
        EXPECT_EQ(m_boxes.Texts(), row.boxes);
        EXPECT_EQ(Table(), row.tableAfter);
        // The list's row count is checked apart from the record, so a row that shows on screen but
        // never reaches the record would be noticed.
        EXPECT_EQ(static_cast<std::size_t>(View().GuestList().GetItemCount()),
                  row.tableAfter.size());
        EXPECT_EQ(Text(m_dlg, IDC_GUEST_NUMBER), row.entryAfter);
    }
}

TEST_F(ScreenTest, GapsFromADownloadAreRenumberedByAddAndDelete) {
    CPelionMode downloaded = View().ScreenRecord();
    for (CString& slot : downloaded.m_guests) slot.Empty();
    downloaded.m_guests[0] = u"1111111";
    downloaded.m_guests[2] = u"3333333";
    View().ShowRecord(downloaded);
    using R = std::vector<std::pair<std::string, std::string>>;
    // A downloaded guest is numbered by its slot, index plus one, so slot 2 shows as "3" although
    // it is the second row.
    EXPECT_EQ(Rows(), (R{{"1", "1111111"}, {"3", "3333333"}}));

    TypeInto(IDC_GUEST_NUMBER, "4444444");
    Click(IDC_ADD_GUEST);
    // An added guest gets the row count as its number, here the third row, without regard to the
    // numbers already shown. "3" therefore appears twice until a delete renumbers the rows.
    EXPECT_EQ(Rows(), (R{{"1", "1111111"}, {"3", "3333333"}, {"3", "4444444"}}));
    // The record is packed in row order and not by the number shown, so the gap closes and the two
    // rows numbered "3" do not overwrite each other.
    EXPECT_EQ(Table(), (Texts{"1111111", "3333333", "4444444"}));

    // No row is ticked, so nothing is removed, yet the press still renumbers the rows from 1.
    Click(IDC_DELETE_GUESTS);
    EXPECT_EQ(Rows(), (R{{"1", "1111111"}, {"2", "3333333"}, {"3", "4444444"}}));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(ScreenTest, SelectAllNullAndDelete) {
    using R = std::vector<std::pair<std::string, std::string>>;
    LoadGuests({"1111111", "2222222", "3333333"});

    Click(IDC_SELECT_ALL);
    // Clearing the ticks has to undo the select-all fully: a single tick left over would make the
    // delete below lose a guest.
    Click(IDC_SELECT_NULL);
    Click(IDC_DELETE_GUESTS);
    EXPECT_EQ(Rows(), (R{{"1", "1111111"}, {"2", "2222222"}, {"3", "3333333"}}));

    // A tick set by the user on the row's own check box.
    List()->item(1, 0)->setCheckState(Qt::Checked);
    // Row index 1 is the second guest. After it goes, the third moves up and is renumbered from
    // "3" to "2".
    Click(IDC_DELETE_GUESTS);
    EXPECT_EQ(Rows(), (R{{"1", "1111111"}, {"2", "3333333"}}));
    EXPECT_EQ(Table(), (Texts{"1111111", "3333333"}));

    Click(IDC_SELECT_ALL);
    for (int r = 0; r < 2; ++r) EXPECT_TRUE(View().GuestList().GetCheck(r));
    Click(IDC_DELETE_GUESTS);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Table().empty());
}

// --- Screen fields -------------------------------------------------------------

// Each row: the settings file's content (nullptr: no file) and the password
// field right after start-up.
TEST(DefaultPassword, ComesFromTheSettingsFileWhenItIsFiveDigits) {
    // This test stands outside the fixture because the settings file must be in place before a
    // dialog is created, so each row creates its own.
    const QString path = SettingsFilePath();
    // The value is handled as text, which is why "01234" keeps its leading zero. Four digits, six
    // digits, a letter or an empty value all fall back to the default.
    const struct {
        const char* file;
        const char* shown;
    } rows[] = {
        {nullptr, "80726"},
        {"[General]\nDefaultPassword=12345\n", "12345"},
        {"[General]\nDefaultPassword=01234\n", "01234"},
        {"[General]\nDefaultPassword=1234\n", "80726"},
        {"[General]\nDefaultPassword=123456\n", "80726"},
        {"[General]\nDefaultPassword=12a45\n", "80726"},
        {"[General]\nDefaultPassword=\n", "80726"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file ? row.file : "no file");
        // The file of the row before must go first, or the "no file" case would read a leftover
        // one.
        QFile::remove(path);
        if (row.file) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The QFile is closed at the end of this block, which flushes the content to disk
            // before the dialog reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.file);
        }
        {
            // Declared before the dialog, so the recorder is destroyed after it and is there for
            // the dialog's whole life.
            BoxRecorder boxes;
            CPelionDlg dlg;
            ASSERT_TRUE(dlg.Create());
            EXPECT_EQ(Text(dlg, IDC_PASSWORD), row.shown);
            dlg.DestroyWindow();
        }
        struct stat info {};
        // The file must exist even in the row that wrote none, so start-up has to create it. In
        // the other rows the test wrote it with the process's usual permissions, and start-up has
        // to bring those down to owner read and write. The mask removes the file type bits from
        // st_mode.
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Without a file one is left for the user to edit, holding the default,
    // in a folder only its owner may open.
    QFile::remove(path);
    const QString folder = QFileInfo(path).absolutePath();
    // This deletes whatever the settings folder holds, so the path has to belong to the test run
    // and not to a user's real settings.
    QDir(folder).removeRecursively();
    // The one call has to return the default and also create the folder and the file, both of
    // which are looked at below.
    EXPECT_EQ(ReadDefaultPassword(path).ToUtf8(), "80726");
    struct stat folderInfo {};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &folderInfo), 0);
    EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.readAll().indexOf("DefaultPassword=80726"), -1);
    // Leaves no settings file behind for the tests that follow.
    QFile::remove(path);
}

TEST_F(ScreenTest, DefaultFieldsAfterStartUp) {
    EXPECT_EQ(Text(m_dlg, IDC_PASSWORD), "80726");
    EXPECT_EQ(Text(m_dlg, IDC_RELAY_TIME), "00001");
    for (int id : {IDC_ADMIN_NUMBER, IDC_GUEST_NUMBER, IDC_SET_HOUR, IDC_SET_MINUTE, IDC_SET_SECOND,
                   IDC_GROUP1_HOUR, IDC_GROUP1_MINUTE, IDC_GROUP1_SECOND, IDC_GROUP2_HOUR,
                   IDC_GROUP2_MINUTE, IDC_GROUP2_SECOND, IDC_GROUP1_VALUE, IDC_GROUP2_VALUE}) {
        EXPECT_EQ(Text(m_dlg, id), "") << id;
    }
    // Label and check state are separate properties of the box, so both are checked.
    for (int id : {IDC_SSM, IDC_RELAY_MSG}) {
        EXPECT_EQ(Text(m_dlg, id), "OFF");
        EXPECT_EQ(m_dlg.GetDlgItemAs<CButton>(id)->GetCheck(), BST_UNCHECKED);
    }
}

TEST_F(ScreenTest, TypingStopsAtTheLimitAndRefusesNonDigits) {
    // Refused keys are skipped one by one and the rest still count: "1a2 -3" leaves "123". The
    // number typed may still be out of range, as the eleven nines are; range is looked at when the
    // field is left, not while typing.
    const struct {
        int id;
        const char* typed;
        const char* shown;
    } rows[] = {
        {IDC_ADMIN_NUMBER, "12345678901234567890", "1234567890123456"},
        {IDC_PASSWORD, "1234567", "12345"},
        {IDC_RELAY_TIME, "99999999", "99999"},
        {IDC_GUEST_NUMBER, "123456789", "1234567"},
        {IDC_SET_HOUR, "1a2 -3", "123"},
        {IDC_GROUP2_VALUE, "x99999999999", "99999999999"},
    };
    // Typing into the next field leaves the one before, which can raise a box: "123" in
    // IDC_SET_HOUR is past its bound of 24. The loop looks at the text alone, and the recorder is
    // emptied before the check that follows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        TypeInto(row.id, row.typed);
        EXPECT_EQ(Text(m_dlg, row.id), row.shown);
    }
    // What the program sets is shown as it is, and sets off no check.
    m_boxes.Clear();
    // This text breaks both typing rules, with seven characters where five fit and a letter among
    // them, and still has to appear unchanged.
    m_dlg.GetDlgItem(IDC_PASSWORD)->SetWindowText(u"12a4567");
    EXPECT_EQ(Text(m_dlg, IDC_PASSWORD), "12a4567");
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

struct ScreenValues {
    std::map<int, std::string> texts;
    int ssm, relayMsg;
    std::vector<std::pair<std::string, std::string>> guests;
};

// The text fields that are copied to and from a record. IDC_GUEST_NUMBER is left out because it is
// the entry for the list and its text is not restored with a record.
constexpr int kTextFields[] = {
    IDC_ADMIN_NUMBER,  IDC_PASSWORD,      IDC_RELAY_TIME,    IDC_SET_HOUR,      IDC_SET_MINUTE,
    IDC_SET_SECOND,    IDC_GROUP1_HOUR,   IDC_GROUP1_MINUTE, IDC_GROUP1_SECOND, IDC_GROUP2_HOUR,
    IDC_GROUP2_MINUTE, IDC_GROUP2_SECOND, IDC_GROUP1_VALUE,  IDC_GROUP2_VALUE};

TEST_F(ScreenTest, RecordToScreenShowsEveryFieldAndSwitchLabels) {
    // The values differ from field to field, and the two switches are opposite, so two fields
    // swapped in the copy would show up.
    CPelionMode record;
    record.m_admin = u"0123456789";
    record.m_password = u"55555";
    record.m_relayOnTime = u"00042";
    record.m_ssm = true;
    record.m_relayMsg = false;
    record.m_setHour = u"1";
    record.m_setMinute = u"2";
    record.m_setSecond = u"3";
    record.m_group1Hour = u"4";
    record.m_group1Minute = u"5";
    record.m_group1Second = u"6";
    record.m_group2Hour = u"7";
    record.m_group2Minute = u"8";
    record.m_group2Second = u"9";
    record.m_group1Value = u"999";
    record.m_group2Value = u"1000";  // a device value the screen would refuse
    record.m_guests[0] = u"7777777";
    View().ShowRecord(record);
    const std::map<int, std::string> expected = {{IDC_ADMIN_NUMBER, "0123456789"},
                                                 {IDC_PASSWORD, "55555"},
                                                 {IDC_RELAY_TIME, "00042"},
                                                 {IDC_SET_HOUR, "1"},
                                                 {IDC_SET_MINUTE, "2"},
                                                 {IDC_SET_SECOND, "3"},
                                                 {IDC_GROUP1_HOUR, "4"},
                                                 {IDC_GROUP1_MINUTE, "5"},
                                                 {IDC_GROUP1_SECOND, "6"},
                                                 {IDC_GROUP2_HOUR, "7"},
                                                 {IDC_GROUP2_MINUTE, "8"},
                                                 {IDC_GROUP2_SECOND, "9"},
                                                 {IDC_GROUP1_VALUE, "999"},
                                                 {IDC_GROUP2_VALUE, "1000"}};
    for (const auto& [id, text] : expected) EXPECT_EQ(Text(m_dlg, id), text) << id;
    EXPECT_EQ(m_dlg.GetDlgItemAs<CButton>(IDC_SSM)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(Text(m_dlg, IDC_SSM), "ON");
    EXPECT_EQ(m_dlg.GetDlgItemAs<CButton>(IDC_RELAY_MSG)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Text(m_dlg, IDC_RELAY_MSG), "OFF");
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{{"1", "7777777"}}));
    // Showing a record runs no field checks: 1000 is refused when the user leaves
    // IDC_GROUP2_VALUE, but passes without a box here.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// The copies run on a worker, as the exchanges call them.
TEST_F(ScreenTest, CrossThreadScreenToRecordThenRecordToScreenLeavesTheScreenAsItWas) {
    std::map<int, std::string> typed;
    int n = 10;
    // The fields get 10, 11, 12 and so on, so no two hold the same text and a mix-up cannot go
    // unnoticed.
    for (int id : kTextFields) {
        typed[id] = std::to_string(n++);
        m_dlg.GetDlgItem(id)->SetWindowText(CString::FromUtf8(typed[id]));
    }
    typed[IDC_SET_HOUR] = "";  // an empty time field stays empty
    m_dlg.GetDlgItem(IDC_SET_HOUR)->SetWindowText(CString());
    Click(IDC_SSM);  // ON
    LoadGuests({"1111111", "2222222"});
    // The third guest comes in by the add button and the first two by a record, so the copy covers
    // rows made in both ways.
    TypeInto(IDC_GUEST_NUMBER, "3333333");
    Click(IDC_ADD_GUEST);

    // QTRY_VERIFY_WITH_TIMEOUT keeps handling events while it waits, so work the job passes to the
    // UI thread can run. A bare join would block that thread, and both sides could wait for each
    // other. The flag is set after the job, and the join makes what the job wrote, such as taken,
    // visible here.
    auto runOnWorker = [&](std::function<void()> job) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            job();
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
        worker.join();
    };
    CPelionMode taken;
    runOnWorker([&] { taken = View().ScreenRecord(); });
    EXPECT_EQ(taken.m_admin.ToUtf8(), typed[IDC_ADMIN_NUMBER]);
    EXPECT_EQ(taken.m_group2Value.ToUtf8(), typed[IDC_GROUP2_VALUE]);
    EXPECT_EQ(taken.m_setHour.ToUtf8(), "");
    EXPECT_TRUE(taken.m_ssm);
    EXPECT_FALSE(taken.m_relayMsg);
    EXPECT_EQ(Used(taken), (Texts{"1111111", "2222222", "3333333"}));

    // Change the screen, then bring the record back.
    for (int id : kTextFields) m_dlg.GetDlgItem(id)->SetWindowText(u"x");
    // The two clicks turn IDC_SSM off and IDC_RELAY_MSG on, the opposite of what the record holds,
    // so bringing it back has to change both.
    Click(IDC_SSM);
    Click(IDC_RELAY_MSG);
    View().GuestList().DeleteAllItems();
    runOnWorker([&] { View().ShowRecord(taken); });
    // IDC_SET_HOUR holds "x" by now and its recorded text is empty, so an empty value must clear
    // the field and not be passed over.
    for (int id : kTextFields) EXPECT_EQ(Text(m_dlg, id), typed[id]) << id;
    EXPECT_EQ(Text(m_dlg, IDC_SSM), "ON");
    EXPECT_EQ(m_dlg.GetDlgItemAs<CButton>(IDC_SSM)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(Text(m_dlg, IDC_RELAY_MSG), "OFF");
    EXPECT_EQ(m_dlg.GetDlgItemAs<CButton>(IDC_RELAY_MSG)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::string, std::string>>{
                          {"1", "1111111"}, {"2", "2222222"}, {"3", "3333333"}}));
}

TEST_F(ScreenTest, CheckBoxLabelAlwaysNamesItsState) {
    // In the last two rows the label disagrees with the state before the click. The label must
    // follow the new check state: an unticked box already labelled "ON" becomes ticked and stays
    // "ON", where merely swapping the label would give "OFF".
    const struct {
        int id;
        int before;
        const char16_t* label;
        const char* after;
    } rows[] = {
        {IDC_SSM, BST_UNCHECKED, u"OFF", "ON"},
        {IDC_SSM, BST_CHECKED, u"ON", "OFF"},
        {IDC_RELAY_MSG, BST_UNCHECKED, u"ON", "ON"},
        {IDC_RELAY_MSG, BST_CHECKED, u"OFF", "OFF"},
    };
    for (const auto& row : rows) {
        auto* box = m_dlg.GetDlgItemAs<CButton>(row.id);
        box->SetCheck(row.before);
        box->SetWindowText(row.label);
        Click(row.id);
        EXPECT_EQ(Text(m_dlg, row.id), row.after);
        EXPECT_EQ(box->GetCheck(), std::string(row.after) == "ON" ? BST_CHECKED : BST_UNCHECKED);
    }
}

// --- Field checks ----------------------------------------------------------------

TEST_F(ScreenTest, CheckNumberFieldCases) {
    // One direct call of CheckNumberField with its least and greatest length, then the boxes in
    // order and the text left in the field.
    struct Row {
        int id, min, max;
        const char* text;
        Texts boxes;
        const char* after;
    };
    // Empty text passes whatever the least length is. Length is judged before a non-digit clears
    // the field, so "1a" gets two boxes and "12a45" one, and " 1234567" counts as eight
    // characters. Too many plain digits are cut to the limit, 17 down to 16. The last row holds
    // full-width digits, which are refused as non-digits and counted as five characters, not as
    // their fifteen UTF-8 bytes.
    const Row rows[] = {
        {IDC_ADMIN_NUMBER, 8, 16, "", {}, ""},
        {IDC_ADMIN_NUMBER, 8, 16, "1234", {"Enter at least 8 digits"}, "1234"},
        {IDC_ADMIN_NUMBER, 8, 16, "12345678", {}, "12345678"},
        {IDC_PASSWORD, 5, 5, "12a45", {"Only Can Input Number"}, ""},
        {IDC_ADMIN_NUMBER, 8, 16, "1a", {"Only Can Input Number", "Enter at least 8 digits"}, ""},
        {IDC_ADMIN_NUMBER,
         8,
         16,
         "12345678901234567",
         {"Enter up to 16 digits"},
         "1234567890123456"},
        {IDC_GUEST_NUMBER, 7, 7, " 1234567", {"Only Can Input Number", "Enter up to 7 digits"}, ""},
        {IDC_RELAY_TIME, 5, 5, "\uFF11\uFF12\uFF13\uFF14\uFF15", {"Only Can Input Number"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        m_boxes.Clear();
        m_dlg.GetDlgItem(row.id)->SetWindowText(CString::FromUtf8(row.text));
        Control(m_dlg, IDC_OPTION)->setFocus();
        m_dlg.CheckNumberField(row.id, row.min, row.max);
        EXPECT_EQ(m_boxes.Texts(), row.boxes);
        for (const RecordedBox& box : m_boxes.Boxes()) EXPECT_EQ(box.icon, BoxIcon::Exclamation);
        EXPECT_EQ(Text(m_dlg, row.id), row.after);
        // The check puts the focus in the field when it has complained, and leaves it alone
        // otherwise.
        EXPECT_EQ(Control(m_dlg, row.id)->hasFocus(), !row.boxes.empty());
    }
}

TEST_F(ScreenTest, RangeChecksOnLeavingAField) {
    // The bound itself is refused: 23 is the last hour accepted and 24 the first one turned down.
    const struct {
        int id;
        int bound;
    } fields[] = {
        {IDC_SET_HOUR, 24},       {IDC_SET_MINUTE, 60},     {IDC_SET_SECOND, 60},
        {IDC_GROUP1_HOUR, 24},    {IDC_GROUP1_MINUTE, 60},  {IDC_GROUP1_SECOND, 60},
        {IDC_GROUP2_HOUR, 24},    {IDC_GROUP2_MINUTE, 60},  {IDC_GROUP2_SECOND, 60},
        {IDC_GROUP1_VALUE, 1000}, {IDC_GROUP2_VALUE, 1000},
    };
    for (const auto& field : fields) {
        const std::string refused =
            "Please set here with a number smaller than " + std::to_string(field.bound) + "!";
        // The long run of nines does not fit a signed 64-bit integer. It must be refused like any
        // large number and not wrap round or fail to convert into something that passes.
        const struct {
            std::string text;
            bool complains;
        } values[] = {
            {std::to_string(field.bound), true},
            {std::to_string(field.bound - 1), false},
            {"", false},
            {"0", false},
            {"99999999999999999999", true},
        };
        for (const auto& value : values) {
            SCOPED_TRACE(std::to_string(field.id) + " <- '" + value.text + "'");
            m_boxes.Clear();
            TypeInto(field.id, value.text);
            Click(IDC_ADMIN_NUMBER);  // leave it for another field
            if (value.complains) {
                // Stops the test unless there is exactly one box, since the next lines read the
                // first element of the list.
                ASSERT_EQ(m_boxes.Texts(), Texts{refused});
                EXPECT_EQ(m_boxes.Boxes()[0].icon, BoxIcon::None);
                EXPECT_EQ(m_boxes.Boxes()[0].buttons, MB_OK);
                EXPECT_TRUE(Control(m_dlg, field.id)->hasFocus());
            } else {
                EXPECT_TRUE(m_boxes.Boxes().empty());
                EXPECT_TRUE(Control(m_dlg, IDC_ADMIN_NUMBER)->hasFocus());
            }
            // A range complaint leaves the refused text in place for the user to correct, unlike
            // the non-digit check, which empties the field.
            EXPECT_EQ(Text(m_dlg, field.id), value.text);
            // Start the next case from a field that has nothing to say.
            m_dlg.GetDlgItem(field.id)->SetWindowText(CString());
            Control(m_dlg, IDC_ADMIN_NUMBER)->setFocus();
        }
    }
}

TEST_F(ScreenTest, RelayOnTimeOnLeaving) {
    // The length check comes first and the zero check second. "0000" fails both and gets two
    // boxes, while "0001" is only too short. Empty text passes the length check but still counts
    // as zero. A zero empties the field, whereas a short nonzero number stays.
    const struct {
        const char* text;
        Texts boxes;
        const char* after;
    } rows[] = {
        {"", {"Nonzero"}, ""},
        {"00000", {"Nonzero"}, ""},
        {"0001", {"Enter at least 5 digits"}, "0001"},
        {"0000", {"Enter at least 5 digits", "Nonzero"}, ""},
        {"00030", {}, "00030"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        m_boxes.Clear();
        TypeInto(IDC_RELAY_TIME, row.text);
        // The Tab key leaves the field as a user would. After a complaint the focus is back in the
        // field, so the next row starts there.
        QTest::keyClick(Edit(IDC_RELAY_TIME), Qt::Key_Tab);
        EXPECT_EQ(m_boxes.Texts(), row.boxes);
        for (const RecordedBox& box : m_boxes.Boxes()) EXPECT_EQ(box.icon, BoxIcon::Exclamation);
        EXPECT_EQ(Text(m_dlg, IDC_RELAY_TIME), row.after);
        EXPECT_EQ(Control(m_dlg, IDC_RELAY_TIME)->hasFocus(), !row.boxes.empty());
    }
}

TEST_F(ScreenTest, EveryWayOfLeavingChecksOnceAndTheFocusComesBack) {
    // Declared before the table because the last way of leaving holds a reference to it.
    QWidget other;
    other.resize(100, 100);
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"tab", [&] { QTest::keyClick(Edit(IDC_SET_HOUR), Qt::Key_Tab); }},
        {"another field holding a bad value too", [&] { Click(IDC_SET_MINUTE); }},
        {"a button", [&] { Click(IDC_SELECT_ALL); }},
        {"another window",
         [&] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
    };
    // One row is needed so that a select-all that got through would leave a tick to find.
    LoadGuests({"1111111"});
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // 60 is itself out of range for minutes. If the focus passing through this field and back
        // set off its check, a second box would be recorded.
        m_dlg.GetDlgItem(IDC_SET_MINUTE)->SetWindowText(u"60");
        TypeInto(IDC_SET_HOUR, "24");
        m_boxes.Clear();
        way.leave();
        // Needed for the way that goes to another window; the focus can be back in the field only
        // once the main window is active again.
        m_dlg.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.GetWidget()));
        EXPECT_EQ(m_boxes.Texts(), Texts{"Please set here with a number smaller than 24!"});
        EXPECT_TRUE(Control(m_dlg, IDC_SET_HOUR)->hasFocus());
        // The click that left the field went to the box, not to the button.
        EXPECT_FALSE(View().GuestList().GetCheck(0));
        // Hidden so that the next way starts with the main window alone on screen.
        other.hide();
        m_dlg.GetDlgItem(IDC_SET_HOUR)->SetWindowText(CString());
    }
}

// A real box takes the focus from the field it complains about; neither that
// nor the focus coming back sets off further checks.
TEST_F(ScreenTest, ABoxTakingTheFocusSetsOffNoFurtherChecks) {
    QWidget boxWindow;
    boxWindow.resize(100, 60);
    // The hook runs while the check is still waiting for its box, so the focus leaves and returns
    // in the middle of that check, as with a modal box. It runs for both boxes of this test.
    m_boxes.OnBox([&](const MessageBoxRequest&) {
        boxWindow.show();
        boxWindow.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&boxWindow));
        boxWindow.hide();
        m_dlg.GetWidget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_dlg.GetWidget()));
    });
    // This field and the next hold values their own checks would refuse, 1000 against a bound of
    // 1000 and two digits where eight are needed, so a stray check would add a box to the list.
    m_dlg.GetDlgItem(IDC_GROUP1_VALUE)->SetWindowText(u"1000");
    m_dlg.GetDlgItem(IDC_ADMIN_NUMBER)->SetWindowText(u"12");
    TypeInto(IDC_RELAY_TIME, "0");
    Click(IDC_GROUP1_VALUE);
    // "0" is one digit of five and also zero, which accounts for both boxes. Clicking into
    // IDC_GROUP1_VALUE adds none, and the focus ends where the complaint was.
    EXPECT_EQ(m_boxes.Texts(), (Texts{"Enter at least 5 digits", "Nonzero"}));
    EXPECT_TRUE(Control(m_dlg, IDC_RELAY_TIME)->hasFocus());
    EXPECT_EQ(Text(m_dlg, IDC_RELAY_TIME), "");
}

}  // namespace
