// The window menu's file entries through the real menu: settings files,
// guest number files, the shortcuts, what is grayed when, and the backup
// folder. File dialogs are answered through their hook.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FileMode.h"
#include "Profile.h"
#include "SettingsTable.h"
#include "UiTestSupport.h"

namespace {

using Texts = std::vector<std::string>;

// A complete profile: sixteen settings, one of them on and one off so that the two states can be
// told apart, and two guests. The tests parse it, write it to files and cut or alter copies of it,
// so a changed value here also changes the screen texts and the quoted search strings further
// down.
const std::string kWorkedExample = R"({ "format": "torvane-profile", "version": 1,
  "admin": "55501234", "password": "80726", "relayOnTime": "00005",
  "ssm": true, "relayMsg": false,
  "setHour": "12", "setMinute": "30", "setSecond": "45",
  "group1Hour": "1", "group1Minute": "2", "group1Second": "3", "group1Value": "300",
  "group2Hour": "23", "group2Minute": "59", "group2Second": "58", "group2Value": "999",
  "guests": ["5550001", "5550002"] })";

// Adds a scratch folder and the file dialog recorder to the shown main window. A test puts a state
// on the screen, picks a menu entry with Choose, and compares what Screen or Guests reads back,
// along with the boxes the base class recorded.
class WindowMenuTest : public MainWindowTest {
protected:
    // Every setting's field text, the check boxes' states, and the guest
    // rows, in the settings table's order.
    Texts Screen() {
        Texts texts;
        // The guest setting is skipped here because its control is a list, read row by row below.
        // An on/off setting gives two entries: its text here, "ON" or "OFF", and its tick in the
        // next loop. With the worked example, indexes 0 to 15 are texts, 16 and 17 are ticks, and
        // the guests start at 18.
        for (const settings::Setting& setting : settings::kSettings) {
            if (setting.coding != settings::Coding::kGuests)
                texts.push_back(Text(m_dlg, setting.control));
        }
        for (const settings::Setting& setting : settings::kSettings) {
            if (!setting.flag) continue;
            const bool checked =
                m_dlg.GetDlgItemAs<CButton>(setting.control)->GetCheck() == BST_CHECKED;
            texts.push_back(checked ? "x" : "-");
        }
        // A row reads as slot and number, such as "1:5550001". The name in column 2 is left out,
        // so comparing two screens says nothing about names.
        for (int row = 0; row < View().GuestList().GetItemCount(); ++row) {
            texts.push_back(View().GuestList().GetItemText(row, 0).ToUtf8() + ":" +
                            View().GuestList().GetItemText(row, 1).ToUtf8());
        }
        return texts;
    }
    Texts Guests() {
        Texts numbers;
        for (int row = 0; row < View().GuestList().GetItemCount(); ++row) {
            numbers.push_back(View().GuestList().GetItemText(row, 1).ToUtf8());
        }
        return numbers;
    }
    void ShowGuests(const Texts& numbers) {
        // The record is a new one, so every setting except the guests goes to the window at the
        // record's own default. Nothing here checks the length of the list against the record's
        // guest slots; the tests pass at most 250 numbers.
        CPelionMode record;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            record.m_guests[i] = CString::FromUtf8(numbers[i]);
        }
        View().ShowRecord(record);
    }
    std::string Path(const std::string& name) { return (m_dir.path() + "/").toStdString() + name; }
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller hands the path to the window. Binary mode keeps CR LF and zero bytes
        // as given, and an earlier file of the same name is replaced.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string ReadFile(const std::string& path) { return profile::ReadFile(path); }
    // Through the menu, answering its file dialog with path.
    void Choose(const std::string& entry, const std::string& path) {
        // The answer is queued first because the file dialog is asked for while the menu choice is
        // still being handled. If the entry is grayed the path stays in the queue for the next
        // dialog. The failed assertion leaves only this helper, and the test itself goes on.
        m_files.Answer(path);
        ASSERT_TRUE(ChooseFromWindowMenu(m_dlg, entry)) << entry;
    }

    QTemporaryDir m_dir;
    FileDialogRecorder m_files;
};

TEST_F(WindowMenuTest, EntriesSitAboveAboutAndFollowUpLoad) {
    using Entries = std::vector<std::pair<std::string, bool>>;
    // Port closed: what changes the screen or the device follows UpLoad.
    EXPECT_EQ(WindowMenuEntries(m_dlg), (Entries{{"Minimize", true},
                                                 {"Close", true},
                                                 {"Open Settings File...", false},
                                                 {"Save Settings File As...", true},
                                                 {"Import Guest Numbers...", false},
                                                 {"Export Guest Numbers...", true},
                                                 {"Forget Names of Ticked Guests", false},
                                                 {"Upload Changes Only", false},
                                                 {"Compare With Device", false},
                                                 {"Restore From Backup...", false},
                                                 {"Show Backups", true},
                                                 {"Language", true},
                                                 {"About Pelion...", true}}));
    EnableAll();
    const Entries open = WindowMenuEntries(m_dlg);
    // Stops the test before the indexing below could run past a shorter menu. The indexes follow
    // the order of the list above, counted from 0.
    ASSERT_EQ(open.size(), 13u);
    EXPECT_TRUE(open[2].second);   // Open
    EXPECT_TRUE(open[4].second);   // Import
    EXPECT_TRUE(open[6].second);   // Forget names
    EXPECT_FALSE(open[7].second);  // Changes only: no download yet
    EXPECT_FALSE(open[8].second);  // Compare: no download yet
    EXPECT_FALSE(open[9].second);  // Restore: no download yet
    // With UpLoad alone disabled and the other controls still on, Open, Import and Forget turn
    // gray again. So they follow that button, while saving stays possible.
    m_dlg.GetDlgItem(IDC_UPLOAD)->EnableWindow(false);
    const Entries noUpload = WindowMenuEntries(m_dlg);
    ASSERT_EQ(noUpload.size(), 13u);
    EXPECT_FALSE(noUpload[2].second);
    EXPECT_FALSE(noUpload[4].second);
    EXPECT_FALSE(noUpload[6].second);
    EXPECT_TRUE(noUpload[3].second);

    // A grayed entry cannot be chosen.
    EXPECT_FALSE(ChooseFromWindowMenu(m_dlg, "Open Settings File..."));
    // The refused choice closes the menu, and no request reached the recorder, so the command did
    // not run behind the grayed entry.
    EXPECT_TRUE(m_files.Requests().empty());
}

TEST_F(WindowMenuTest, ShortcutsOpenTheFileDialogsOnlyWhenTheirEntryIsEnabled) {
    QWidget* window = m_dlg.GetWidget();
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(m_files.Requests().empty()) << "Open with the port closed";
    // No answer is queued in this test, so the recorder returns an empty path, which counts as a
    // cancelled dialog. The request is still recorded, which is what gets counted, and the
    // cancelled dialogs must not bring up a box.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_files.Requests().size(), 1u);
    EXPECT_TRUE(m_files.Requests()[0].save);

    // Also with the focus in a field.
    EnableAll();
    // The key goes to the widget that holds the focus, not to the window, so the shortcut has to
    // work even while a text field is the one receiving the keystrokes.
    Control(m_dlg, IDC_ADMIN_NUMBER)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(m_files.Requests().size(), 2u);
    EXPECT_FALSE(m_files.Requests()[1].save);
    EXPECT_EQ(m_files.Requests()[1].title.ToUtf8(), "Open Settings File");
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(WindowMenuTest, OpeningAGoodFileFillsTheScreen) {
    EnableAll();
    Choose("Open Settings File...", WriteFile("site.json", kWorkedExample));
    EXPECT_TRUE(m_boxes.Boxes().empty()) << testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(Screen(), (Texts{"55501234", "80726", "00005", "ON", "OFF",       "12",       "30",
                               "45",       "1",     "2",     "3",  "300",       "23",       "59",
                               "58",       "999",   "x",     "-",  "1:5550001", "2:5550002"}));
}

// A file that leaves settings out changes only those it gives; one made
// from a short dump is opened, with a box that says so.
TEST_F(WindowMenuTest, AFileThatLeavesSettingsOutKeepsTheScreensValuesThere) {
    EnableAll();
    Choose("Open Settings File...", WriteFile("site.json", kWorkedExample));
    const Texts example = Screen();
    Choose("Open Settings File...",
           WriteFile("some.json", R"({"setHour": "7", "relayMsg": true, "guests": ["5559999"]})"));
    EXPECT_TRUE(m_boxes.Boxes().empty()) << testing::PrintToString(m_boxes.Texts());
    Texts expected = example;
    // Indexes into the list Screen builds: 4 is the text of the relay message setting and 17 its
    // tick, so one changed setting shows in two places.
    expected[4] = "ON";  // Relay Msg
    expected[5] = "7";   // Set Hour
    expected[17] = "x";
    // Keeps the sixteen texts and two ticks and drops both guest rows. A guest list in the file
    // replaces the whole list on the screen instead of adding to it, so a single row is left.
    expected.resize(18);
    expected.push_back("1:5559999");
    EXPECT_EQ(Screen(), expected);

    CPelionMode cut = profile::Parse(kWorkedExample);
    // 1816 settings bytes less 1796 missing leaves the 20 that the box mentions. The count travels
    // inside the written file. The values themselves are still the full worked example, so the
    // screen must return to it: the box warns but does not refuse.
    cut.m_dumpMissing = 1796;
    Choose("Open Settings File...", WriteFile("short.json", profile::Write(cut)));
    EXPECT_EQ(m_boxes.Texts(),
              Texts{"short.json was made from a short dump: only 20 of the 1816 settings bytes "
                    "came, and the fields they did not reach show empty, OFF or 0. Check every "
                    "field before UpLoad."});
    EXPECT_EQ(Screen(), example);
}

std::string ManyKeys(int count) {
    std::string json = "{";
    // The comma goes before each key except the first, so ManyKeys(2) gives {"k0":0,"k1":0} and
    // ManyKeys(0) gives {}.
    for (int i = 0; i < count; ++i) json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return json + "}";
}

TEST_F(WindowMenuTest, AFileThatIsRefusedChangesNothingAndOneBoxSaysWhy) {
    struct Row {
        const char* what;
        std::string json;
        Texts inBox;
    };
    std::string twoBad = kWorkedExample;
    // The quotes are part of the search, so only a whole value can match, and the first "12" is
    // the hour. 24 is one past the last hour, and the second guest loses its seventh digit.
    twoBad.replace(twoBad.find("\"12\""), 4, "\"24\"");
    twoBad.replace(twoBad.find("\"5550002\""), 9, "\"555000\"");
    const Row rows[] = {
        {"two values the fields refuse", twoBad, {"Set Hour: ", "Guest 2: "}},
        {"not JSON", "admin=55501234", {"invalid JSON"}},
        {"not a profile", R"({"format": "other"})", {"not a profile"}},
        {"a version nested 60,000 deep",
         "{\"version\": " + std::string(60000, '[') + std::string(60000, ']') + "}",
         {"too large for a profile: nested deeper than 8 levels"}},
        {"an object of 300,000 keys", ManyKeys(300000),
         {"too large for a profile: more than 8192 values"}},
    };
    EnableAll();
    // Starts from a filled screen, so that a refused file which had been applied in part, or had
    // cleared fields, would show up as a difference.
    Choose("Open Settings File...", WriteFile("site.json", kWorkedExample));
    const Texts before = Screen();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Emptied for each row, so that the count of one below belongs to this file alone.
        m_boxes.Clear();
        Choose("Open Settings File...", WriteFile("bad.json", row.json));
        EXPECT_EQ(Screen(), before);
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        const std::string box = m_boxes.Texts()[0];
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // box begins with the file's name.
        EXPECT_EQ(box.rfind("bad.json was not opened", 0), 0u) << box;
        for (const std::string& piece : row.inBox) {
            EXPECT_NE(box.find(piece), std::string::npos) << piece << " in " << box;
        }
    }
    // Each problem with its rule, one a line.
    const std::vector<profile::Problem> problems = profile::Check(profile::Parse(twoBad));
    // The expected text is built from these problems, so it pins how the box lays them out and
    // leaves the wording of the rules to the profile code. The count is asserted first because
    // both entries are indexed.
    ASSERT_EQ(problems.size(), 2u);
    m_boxes.Clear();
    Choose("Open Settings File...", WriteFile("bad.json", twoBad));
    EXPECT_EQ(m_boxes.Texts(),
              Texts{"bad.json was not opened; the screen would refuse:\n" +
                    profile::KeyLabel(problems[0].key) + ": " + problems[0].rule + "\n" +
                    profile::KeyLabel(problems[1].key) + ": " + problems[1].rule});
}

TEST_F(WindowMenuTest, SaveThenReopenRoundTripsTheWorkedExample) {
    EnableAll();
    Choose("Open Settings File...", WriteFile("example.json", kWorkedExample));
    const Texts shown = Screen();
    Choose("Save Settings File As...", Path("saved.json"));
    ASSERT_EQ(m_files.Requests().size(), 2u);
    EXPECT_TRUE(m_files.Requests()[1].save);
    // The dialog starts where the last file was.
    EXPECT_EQ(m_files.Requests()[1].folder.ToUtf8(),
              QDir(m_dir.path()).absolutePath().toStdString());
    EXPECT_TRUE(m_boxes.Boxes().empty()) << testing::PrintToString(m_boxes.Texts());

    const CPelionMode example = profile::Parse(kWorkedExample);
    const CPelionMode saved = profile::Parse(ReadFile(Path("saved.json")));
    EXPECT_TRUE(profile::Compare(example, saved).empty());
    // Stricter than the comparison above: the saved bytes must equal what the profile writer makes
    // of the example, so nothing is lost or added on the way through the screen.
    EXPECT_EQ(ReadFile(Path("saved.json")), profile::Write(example));
    // The profile schema's test validates what the window saves.
    if (const char* keep = std::getenv("TORVANE_KEEP_SAVED_PROFILE")) {
        std::filesystem::copy_file(Path("saved.json"), keep,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    ShowGuests({});
    // Proves that the screen really changed; otherwise the last comparison would pass even if
    // reopening the file did nothing.
    ASSERT_NE(Screen(), shown);
    Choose("Open Settings File...", Path("saved.json"));
    EXPECT_EQ(Screen(), shown);
}

TEST_F(WindowMenuTest, ASavedFileIsPrivateUnlessItWasNotAndALinkStays) {
    EnableAll();
    // With a mask of 0 the system removes no permission bits, so the 0600 found below must come
    // from the saving code itself.
    const ScopedUmask scoped(0);
    Choose("Save Settings File As...", Path("new.json"));
    EXPECT_EQ(ModeOf(Path("new.json")), 0600);

    ASSERT_EQ(::chmod(Path("new.json").c_str(), 0640), 0);
    // The link's target is relative and resolves in the link's own folder. Saving to link.json
    // must therefore change new.json, keeping both the link and the 0640 set just before.
    ASSERT_EQ(::symlink("new.json", Path("link.json").c_str()), 0);
    ShowGuests({"5550001"});
    Choose("Save Settings File As...", Path("link.json"));
    EXPECT_TRUE(m_boxes.Boxes().empty()) << testing::PrintToString(m_boxes.Texts());
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.json")));
    EXPECT_EQ(ModeOf(Path("new.json")), 0640);
    EXPECT_EQ(profile::Parse(ReadFile(Path("new.json"))).m_guests[0].ToUtf8(), "5550001");
}

// Text as a spreadsheet saves it for "Unicode text": UTF-16, little-endian,
// behind its mark.
std::string Utf16(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    // Low byte first, then a zero byte, so "5" becomes 35 00 in hex. This is right for ASCII only.
    // The braces make a two-character string in which the zero byte counts.
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

TEST_F(WindowMenuTest, ImportAddsWhatAddWouldAndReportsEveryOtherRow) {
    Texts full;
    // 248 distinct seven-digit numbers leave room for two more below the limit of 250, so the last
    // row of the table adds two of its four numbers and reports the others.
    for (int i = 0; i < 248; ++i) full.push_back(std::to_string(6000000 + i));
    struct Row {
        const char* what;
        std::string file;
        Texts listed;
        Texts added;
        std::string report;
    };
    // Each row gives the file, the guests listed beforehand, the numbers expected to be added and
    // the whole report. Line numbers in a report count from 1 over the file's lines. Neither the
    // header row nor the "sep=" line is reported as a number that was not added.
    const Row rows[] = {
        {"header row, byte-order mark, comma and CR LF",
         "\xEF\xBB\xBFnumber,name\r\n5550001,Ann\r\n5550002,Bob\r\n",
         {},
         {"5550001", "5550002"},
         "2 guest numbers added from guests.csv."},
        {"semicolons, a separator inside quotes",
         "5550001;\"Rossi; Ann\"\n5550002;Bob\n",
         {},
         {"5550001", "5550002"},
         "2 guest numbers added from guests.csv."},
        {"tabs",
         "5550001\tAnn\n5550002\tBob\n",
         {},
         {"5550001", "5550002"},
         "2 guest numbers added from guests.csv."},
        {"short number and letters",
         "123\n55500a1\n5550003\n",
         {},
         {"5550003"},
         "1 guest number added from guests.csv.\n\nNot added:\nLine 1: \"123\", not exactly 7 "
         "digits\nLine 2: \"55500a1\", a non-digit"},
        {"duplicates within the file and against the list",
         "5550001\n5550002\n5550002\n",
         {"5550001"},
         {"5550002"},
         "1 guest number added from guests.csv.\n\nNot added:\nLine 1: \"5550001\", already "
         "listed\nLine 3: \"5550002\", repeated in the file"},
        {"a name that is no UTF-8, and an escape code, crash nothing",
         "5550001,B\xC0\x80" "b\n5550002,\xED\xA0\x80x\n\x1b[2J\n5550003,Ann\n",
         {},
         {"5550003"},
         "1 guest number added from guests.csv.\n\nNot added:\nLine 1: \"5550001\", name not "
         "UTF-8 text\nLine 2: \"5550002\", name not UTF-8 text\nLine 3: \"\\x1B[2J\", a "
         "non-digit"},
        {"UTF-16 with its mark, sep= and CR-only lines", Utf16("sep=;\r5550001;Ann\r"),
         {},
         {"5550001"},
         "1 guest number added from guests.csv."},
        {"more than 250",
         "5550001\n5550002\n5550003\n5550004\n",
         full,
         {"5550001", "5550002"},
         "2 guest numbers added from guests.csv.\n\nNot added:\nLine 3: \"5550003\", no room "
         "beyond 250\nLine 4: \"5550004\", no room beyond 250"},
    };
    EnableAll();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShowGuests(row.listed);
        m_boxes.Clear();
        Choose("Import Guest Numbers...", WriteFile("guests.csv", row.file));
        Texts expected = row.listed;
        // New numbers go after those already listed, in file order.
        expected.insert(expected.end(), row.added.begin(), row.added.end());
        EXPECT_EQ(Guests(), expected);
        // Rows numbered as "Add" numbers them, and the record follows.
        const int last = View().GuestList().GetItemCount() - 1;
        EXPECT_EQ(View().GuestList().GetItemText(last, 0).ToUtf8(), std::to_string(last + 1));
        EXPECT_EQ(View().ScreenRecord().m_guests[static_cast<std::size_t>(last)].ToUtf8(), expected.back());
        EXPECT_EQ(m_boxes.Texts(), Texts{row.report});
    }

    // A file that cannot be read adds nothing.
    ShowGuests({"5550001"});
    m_boxes.Clear();
    Choose("Import Guest Numbers...", Path("missing.csv"));
    EXPECT_EQ(Guests(), Texts{"5550001"});
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0].rfind("missing.csv was not read: ", 0), 0u) << m_boxes.Texts()[0];
}

// A spreadsheet's names go beside the numbers it adds and those listed
// already; the export writes them and reads back.
TEST_F(WindowMenuTest, ImportNamesTheGuestsAndExportWritesTheNames) {
    EnableAll();
    // The number listed beforehand is reported as not added, yet it still takes its name from the
    // file. The columns also stand in the opposite order to the other files, with a comma and
    // doubled quotes inside quoted names.
    ShowGuests({"5550001"});
    m_boxes.Clear();
    Choose(
        "Import Guest Numbers...",
        WriteFile("names.csv", "Name,Number\n\"Rossi, Anna\",5550001\n\"Bo \"\"B\"\"\",5550002\n"));
    EXPECT_EQ(m_boxes.Texts(), Texts{"1 guest number added from names.csv.\n\nNot added:\n"
                                     "Line 2: \"5550001\", already listed"});
    const auto names = [&] {
        Texts texts;
        for (int row = 0; row < View().GuestList().GetItemCount(); ++row)
            texts.push_back(View().GuestList().GetItemText(row, 2).ToUtf8());
        return texts;
    };
    EXPECT_EQ(names(), (Texts{"Rossi, Anna", "Bo \"B\""}));
    Choose("Export Guest Numbers...", Path("out.csv"));
    // A name holding a comma or a quote is written in quotes, with inner quotes doubled, which is
    // the form the import has just read.
    EXPECT_EQ(ReadFile(Path("out.csv")),
              "slot,number,name\n1,5550001,\"Rossi, Anna\"\n2,5550002,\"Bo \"\"B\"\"\"\n");
    ShowGuests({});
    // The phone book names the numbers the list shows again.
    ShowGuests({"5550002"});
    EXPECT_EQ(names(), Texts{"Bo \"B\""});
}

TEST_F(WindowMenuTest, ExportThenImportIntoAnEmptyListGivesTheSameList) {
    EnableAll();
    Texts numbers;
    // Steps of 37 give distinct numbers from 6100000 to 6109213, all seven digits long, and 250 of
    // them fill the list to its limit.
    for (int i = 0; i < 250; ++i) numbers.push_back(std::to_string(6100000 + i * 37));
    ShowGuests(numbers);
    const Texts shown = Screen();
    Choose("Export Guest Numbers...", Path("list.csv"));
    const std::string text = ReadFile(Path("list.csv"));
    // 17 characters of header and two rows of 11 make 39. A guest without a name keeps the comma
    // before the empty field.
    EXPECT_EQ(text.substr(0, 39), "slot,number,name\n1,6100000,\n2,6100037,\n");

    ShowGuests({});
    m_boxes.Clear();
    Choose("Import Guest Numbers...", Path("list.csv"));
    EXPECT_EQ(Screen(), shown);
    EXPECT_EQ(m_boxes.Texts(), Texts{"250 guest numbers added from list.csv."});
}

TEST_F(WindowMenuTest, ShowBackupsShowsTheBackupFolderMadeIfNeeded) {
    // The fixture has pointed this variable at a new temporary folder before the test body runs,
    // so the backup folder is looked for there and has to be created by the command.
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Torvane/backups";
    ASSERT_TRUE(ChooseFromWindowMenu(m_dlg, "Show Backups"));
    EXPECT_EQ(m_files.Folders(), Texts{folder});
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace
