// The window menu's exchanges against the simulated device: the backups a
// download and an upload keep, a backup folder that cannot be written, and
// the upload of changes only.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Backups.h"
#include "Cli.h"
#include "DeviceImages.h"
#include "ExchangeFixture.h"
#include "FileMode.h"
#include "FrameChanges.h"
#include "MemoryMap.h"
#include "Occurrences.h"
#include "PhoneBook.h"
#include "Profile.h"
#include "ReferenceRecord.h"

namespace {

using Texts = std::vector<std::string>;

// The reads before an upload that fail or come back short, and the clause
// that says so.
struct SFailedRead {
    const char* what;
    SimulatorFaults faults;
    const char* clause;
};
std::vector<SFailedRead> FailedReads() {
    SimulatorFaults shortReply;
    shortReply.shortDump = 900;
    SimulatorFaults noEnd;
    noEnd.neverSendEnd = true;
    return {
        {"short", shortReply, "the device's settings came back short"},
        {"without its end", noEnd, "the device could not be read first"},
    };
}

// Each test keeps its backups in a folder of its own; the variable is set
// before the window and the device start.
class WindowFilesTest : public ExchangeTest {
protected:
    void SetUp() override {
        m_previousData = std::getenv("XDG_DATA_HOME");
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        ExchangeTest::SetUp();
    }
    void TearDown() override {
        ExchangeTest::TearDown();
        setenv("XDG_DATA_HOME", m_previousData.c_str(), 1);
    }
    virtual std::string DataHome() { return m_data.path().toStdString(); }
    std::string BackupFolder() { return DataHome() + "/Torvane/backups"; }
    // Backup files whose names end so, oldest first.
    Texts Backups(const std::string& ending) {
        Texts paths;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(BackupFolder(), error)) {
            const std::string path = entry.path().string();
            if (path.size() >= ending.size() &&
                path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
                paths.push_back(path);
            }
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    // Restore From Backup... with the oldest backup chosen (every read keeps a
    // newer one); the boxes it shows get the answer, unless it is 0.
    bool RestoreOldestBackup(int answer) {
        WhenModal(
            [&](QWidget* chooser) {
                auto* list = chooser->findChild<QTableWidget*>();
                ASSERT_NE(list, nullptr);
                list->setCurrentCell(list->rowCount() - 1, 0);
                QTest::keyClick(chooser, Qt::Key_Return);
            },
            m_dlg->GetWidget());
        m_boxes.Clear();
        if (answer != 0) m_boxes.Answer(answer);
        return ChooseFromWindowMenu(*m_dlg, "Restore From Backup...");
    }
    // Whether the window menu's entry may be chosen now.
    bool EntryEnabled(const std::string& entry) {
        for (const auto& [text, enabled] : WindowMenuEntries(*m_dlg)) {
            if (text == entry) return enabled;
        }
        ADD_FAILURE() << "no " << entry;
        return false;
    }
    void Download() {
        m_boxes.Clear();
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(WaitFor([&] {
            return !m_boxes.Texts().empty() && Control(*m_dlg, IDC_DOWNLOAD)->isEnabled();
        }));
    }

    QTemporaryDir m_data;
    std::string m_previousData;
    FileDialogRecorder m_files;
};

TEST_F(WindowFilesTest, ADownloadKeepsItsProfileAndReplyAndTheProfileIsTheScreen) {
    m_device.SetMemory(KnownImage());
    OpenPort("Test device", "115200");
    Download();
    ASSERT_EQ(ReadScreen(), KnownScreen());
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});

    const Texts profiles = Backups("_download.json");
    const Texts replies = Backups("_download.bin");
    ASSERT_EQ(profiles.size(), 1u);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(profiles[0].substr(0, profiles[0].size() - 5),
              replies[0].substr(0, replies[0].size() - 4));
    // They hold the device's password.
    EXPECT_EQ(ModeOf(BackupFolder()), 0700);
    EXPECT_EQ(ModeOf(profiles[0]), 0600);
    EXPECT_EQ(ModeOf(replies[0]), 0600);
    // The reply as it came: the marker, the device's settings, the trailer.
    const std::string reply = profile::ReadFile(replies[0]);
    const std::string settings = m_device.Memory().Dump().substr(0, DumpLayout::kSize);
    EXPECT_EQ(reply.substr(0, 7 + DumpLayout::kSize), "#GPRS2#" + settings);
    // With the port's name as the list shows it.
    const Texts ports = Backups("_download.port");
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(profile::ReadFile(ports[0]), "Test device");

    // Shown on a changed screen, the backup's profile shows what the download
    // showed (its short guest numbers keep the window's "Open" from taking it).
    ShowRecord(CPelionMode());
    ASSERT_NE(ReadScreen(), KnownScreen());
    ShowRecord(profile::Parse(profile::ReadFile(profiles[0])));
    EXPECT_EQ(ReadScreen(), KnownScreen());
}

// "Torvane" is a file, so the backup folder cannot be made, even by root.
class UnwritableBackupsTest : public WindowFilesTest {
protected:
    std::string DataHome() override {
        const std::string home = m_data.path().toStdString() + "/blocked";
        std::filesystem::create_directories(home);
        std::ofstream(home + "/Torvane") << "in the way";
        return home;
    }
};

TEST_F(UnwritableBackupsTest, TheUserIsToldOnceAndTheExchangesComplete) {
    m_device.SetMemory(KnownImage());
    OpenPort("Test device", "115200");
    Download();
    ASSERT_TRUE(WaitFor([&] { return ReadScreen() == KnownScreen(); }));
    ASSERT_EQ(m_boxes.Texts().size(), 2u) << testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(m_boxes.Texts()[0], "Complete receiver");
    const std::string told = m_boxes.Texts()[1];
    EXPECT_EQ(told.rfind("No backup was kept of this download: cannot create " + BackupFolder(), 0),
              0u)
        << told;

    // Not again while backups keep failing: a download and an upload.
    Download();
    ASSERT_TRUE(WaitFor([&] { return ReadScreen() == KnownScreen(); }));
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
    m_boxes.Clear();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete set"});
    EXPECT_EQ(m_device.Frames().size(), 69u);
}

// A device whose guests fill slots 0 to 2, as the screen keeps them.
CDeviceMemory CompactImage() { return AfterUpload(CompactedReferenceRecord(u"13579")); }

TEST_F(WindowFilesTest, UploadChangesOnlySendsTheOneFrameAGuestChanged) {
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    const auto changesOnlyEnabled = [&] { return EntryEnabled("Upload Changes Only"); };
    EXPECT_FALSE(changesOnlyEnabled()) << "before a download";
    Download();
    EXPECT_TRUE(changesOnlyEnabled());

    // One guest more: slot 3.
    auto* entry = qobject_cast<QLineEdit*>(Control(*m_dlg, IDC_GUEST_NUMBER));
    entry->setFocus();
    QTest::keyClicks(entry, "5550003");
    Click(IDC_ADD_GUEST);
    ASSERT_EQ(ReadScreen().guests.back(), (std::pair<std::string, std::string>{"4", "5550003"}));

    m_boxes.Clear();
    const std::size_t received = m_device.Received().size();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_TRUE(WaitFor([&] {
        return m_boxes.Texts().size() == 3 && Control(*m_dlg, IDC_UPLOAD)->isEnabled();
    })) << testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(m_boxes.Texts()[0].rfind("Upload Changes Only will send 1 of the 69 frames", 0), 0u)
        << m_boxes.Texts()[0];
    EXPECT_EQ(m_boxes.Boxes()[0].detail, "Guest 4: (empty) -> 5550003\n");
    const Texts texts = m_boxes.Texts();
    EXPECT_EQ(
        Texts(texts.begin() + 1, texts.end()),
        (Texts{"Complete set",
               "Changes only: sent 1 of the 69 frames; the device held the others already."}));

    // What the whole upload would send, and the one frame that differs.
    CPelionMode edited = CompactedReferenceRecord(u"13579");
    edited.m_guests[3] = u"5550003";
    const std::vector<std::string> frames = FramesOf(edited);
    const std::string before = CompactImage().Dump();
    const CDeviceMemory expected = AfterFrames(frames, CompactImage());
    // With the pauses shortened to nothing, "Complete set" may come before
    // the device has read the frame.
    ASSERT_TRUE(m_device.WaitForFrames(1, std::chrono::milliseconds(kWaitMs)));
    ASSERT_EQ(m_device.Frames().size(), 1u);
    EXPECT_EQ(m_device.Received().substr(received), "#GPRS1#" + m_device.Frames()[0]);
    EXPECT_NE(std::find(frames.begin(), frames.end(), m_device.Frames()[0]), frames.end());
    EXPECT_NE(before, expected.Dump());
    EXPECT_EQ(m_device.Memory().Dump(), expected.Dump());
    EXPECT_EQ(Progress()->maximum(), 1);

    // The upload kept the profile it sent.
    const Texts uploads = Backups("_upload.json");
    ASSERT_EQ(uploads.size(), 1u);
    const CPelionMode kept = profile::Parse(profile::ReadFile(uploads[0]));
    EXPECT_EQ(kept.m_guests[3], CString(u"5550003"));

    // The device now holds what was sent: nothing differs any more.
    m_boxes.Clear();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0].rfind("Nothing to send", 0), 0u) << m_boxes.Texts()[0];
    EXPECT_EQ(m_device.Frames().size(), 1u);
    EXPECT_EQ(Backups("_upload.json").size(), 1u);

    // Closed and opened again in one visit to Option: another device may be
    // on the line, so there is nothing to compare with until a download.
    CSerialSettingDlg& settings = View().SerialSetting();
    WhenModal(
        [&](QWidget*) {
            QTest::mouseClick(Control(settings, IDC_OPEN_CLOSE), Qt::LeftButton);
            QTest::mouseClick(Control(settings, IDC_OPEN_CLOSE), Qt::LeftButton);
        },
        m_dlg->GetWidget());
    Click(IDC_OPTION);
    ASSERT_TRUE(View().PortOpen());
    EXPECT_FALSE(changesOnlyEnabled());
}

// The review before a changes-only upload: what it lists, Cancel, then OK;
// and the same list from "Compare With Device", which sends nothing.
TEST_F(WindowFilesTest, TheReviewListsTheEditedSettingsAndOnlyOkSendsTheirFrames) {
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    const auto compareEnabled = [&] { return EntryEnabled("Compare With Device"); };
    EXPECT_FALSE(compareEnabled()) << "before a download";
    Download();
    ASSERT_TRUE(compareEnabled());

    // The phone number, the relay's switch and a guest in a free slot.
    const CPelionMode held = CompactedReferenceRecord(u"13579");
    CPelionMode edited = held;
    edited.m_admin = u"55509999";
    edited.m_relayMsg = !held.m_relayMsg;
    edited.m_guests[3] = u"5550003";
    ShowRecord(edited);
    const std::string expected = "Phone Number 1: " + held.m_admin.ToUtf8() + " -> 55509999\n" +
                                 "Relay Msg: " + (held.m_relayMsg ? "ON -> OFF" : "OFF -> ON") +
                                 "\nGuest 4: (empty) -> 5550003\n";
    // The frames a changes-only upload of it sends, found from the bytes.
    const std::vector<std::string> frames = FramesOf(edited);
    std::vector<std::string> changed;
    for (std::size_t index : ChangedFrames(frames, CompactImage().Dump())) {
        changed.push_back(frames[index]);
    }
    ASSERT_FALSE(changed.empty());
    const std::string sends = "send " + std::to_string(changed.size()) + " of the 69 frames";

    const std::size_t received = m_device.Received().size();
    m_boxes.Clear();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Compare With Device"));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].buttons, MB_OK);
    EXPECT_EQ(m_boxes.Boxes()[0].detail, expected);
    EXPECT_NE(m_boxes.Texts()[0].find("would " + sends), std::string::npos) << m_boxes.Texts()[0];

    m_boxes.Clear();
    m_boxes.Answer(IDCANCEL);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].buttons, MB_OKCANCEL);
    EXPECT_EQ(m_boxes.Boxes()[0].detail, expected);
    EXPECT_NE(m_boxes.Texts()[0].find("will " + sends), std::string::npos) << m_boxes.Texts()[0];
    EXPECT_EQ(EnabledControls(), AllControls()) << "an upload holds the controls";
    EXPECT_TRUE(Backups("_upload.json").empty());
    // A download asks, so the device has had its chance to see anything sent.
    Download();
    EXPECT_EQ(m_device.Received().substr(received), "#GPRS2#") << "only the download's command";
    EXPECT_TRUE(m_device.Frames().empty());

    ShowRecord(edited);
    m_boxes.Clear();
    m_boxes.Answer(IDOK);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_TRUE(WaitFor([&] {
        return m_boxes.Texts().size() == 3 && Control(*m_dlg, IDC_UPLOAD)->isEnabled();
    })) << testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(m_boxes.Texts()[1], "Complete set");
    ASSERT_TRUE(m_device.WaitForFrames(changed.size(), std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(m_device.Frames(), changed);
    EXPECT_EQ(m_device.Memory().Dump(), AfterFrames(frames, CompactImage()).Dump());

    // Now the device holds the screen.
    m_boxes.Clear();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Compare With Device"));
    EXPECT_EQ(m_boxes.Texts(),
              Texts{"The device holds what the screen shows, as of its last download or upload."});
}

// Restore From Backup lists the backups of the device on the open port,
// newest first, reviews what restoring one changes, and sends only those
// frames, keeping the upload's backup as every upload does.
TEST_F(WindowFilesTest, RestoreListsThisPortsBackupsAndSendsOnlyTheFramesThatChange) {
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    EXPECT_TRUE(EntryEnabled("Restore From Backup...")) << "before a download";
    Download();
    const CPelionMode downloaded = View().ScreenRecord();
    // Another device's backup, on another port.
    backups::Keep(BackupFolder(), std::chrono::system_clock::now(), "download",
                  {{"json", profile::Write(downloaded)}, {"port", "COM7"}});

    // The screen edited and sent, changes only.
    CPelionMode edited = CompactedReferenceRecord(u"13579");
    edited.m_admin = u"55509999";
    edited.m_relayMsg = !edited.m_relayMsg;
    edited.m_guests[3] = u"5550003";
    // A changes-only upload ends with "Complete set" and its note.
    const auto ended = [&] {
        return WaitFor([&] {
            return m_boxes.Texts().size() == 3 && Control(*m_dlg, IDC_UPLOAD)->isEnabled();
        });
    };
    ShowRecord(edited);
    m_boxes.Clear();
    m_boxes.Answer(IDOK);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_TRUE(ended()) << testing::PrintToString(m_boxes.Texts());
    ASSERT_EQ(Backups("_upload.json").size(), 1u);
    const CDeviceMemory edits = m_device.Memory();
    const std::size_t framesBefore = m_device.Frames().size();

    // Back to what the download read.
    const std::vector<std::string> frames = FramesOf(downloaded);
    std::vector<std::string> changed;
    for (std::size_t index : ChangedFrames(frames, edits.Dump())) changed.push_back(frames[index]);
    ASSERT_FALSE(changed.empty());
    std::vector<std::vector<std::string>> rows;
    WhenModal(
        [&](QWidget* chooser) {
            auto* list = chooser->findChild<QTableWidget*>();
            ASSERT_NE(list, nullptr);
            for (int row = 0; row < list->rowCount(); ++row) {
                rows.push_back({});
                for (int column = 0; column < 3; ++column)
                    rows.back().push_back(list->item(row, column)->text().toStdString());
            }
            list->setCurrentCell(1, 0);
            QTest::keyClick(chooser, Qt::Key_Return);
        },
        m_dlg->GetWidget());
    m_boxes.Clear();
    m_boxes.Answer(IDOK);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Restore From Backup..."));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "UpLoad");
    EXPECT_EQ(rows[1][1], "DownLoad");
    EXPECT_EQ(rows[0][2], "Test device");
    EXPECT_EQ(rows[1][2], "Test device");
    EXPECT_GE(rows[0][0], rows[1][0]);
    EXPECT_EQ(rows[1][0].size(), 19u) << rows[1][0];

    ASSERT_TRUE(ended()) << testing::PrintToString(m_boxes.Texts());
    const RecordedBox& review = m_boxes.Boxes()[0];
    EXPECT_EQ(review.buttons, MB_OKCANCEL);
    EXPECT_EQ(review.text.rfind("Restoring the backup of " + rows[1][0] +
                                    " (DownLoad, Test device) will send " +
                                    std::to_string(changed.size()) + " of the 69 frames",
                                0),
              0u)
        << review.text;
    EXPECT_EQ(review.detail, "Phone Number 1: 55509999 -> " + downloaded.m_admin.ToUtf8() +
                                 "\nRelay Msg: " + (edited.m_relayMsg ? "ON -> OFF" : "OFF -> ON") +
                                 "\nGuest 4: 5550003 -> (empty)\n");
    EXPECT_EQ(m_boxes.Texts()[1], "Complete set");
    ASSERT_TRUE(
        m_device.WaitForFrames(framesBefore + changed.size(), std::chrono::milliseconds(kWaitMs)));
    const std::vector<std::string> received = m_device.Frames();
    EXPECT_EQ(std::vector<std::string>(received.begin() + static_cast<std::ptrdiff_t>(framesBefore),
                                       received.end()),
              changed);
    EXPECT_EQ(m_device.Memory().Dump(), AfterFrames(frames, edits).Dump());
    EXPECT_EQ(m_boxes.Texts()[2], "Changes only: sent " + std::to_string(changed.size()) +
                                      " of the 69 frames; the device held the others already.");
    // The screen shows what the device holds now, and the upload kept its backup.
    EXPECT_EQ(Text(*m_dlg, IDC_ADMIN_NUMBER), downloaded.m_admin.ToUtf8());
    EXPECT_EQ(Backups("_upload.json").size(), 2u);
    m_boxes.Clear();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Compare With Device"));
    EXPECT_EQ(m_boxes.Texts(),
              Texts{"The device holds what the screen shows, as of its last download or upload."});
}

// No backup of this port's device: one box says so. A backup the screen
// would refuse sends nothing.
TEST_F(WindowFilesTest, RestoreSaysWhenNoBackupIsKeptAndRefusesOneTheScreenWould) {
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    Download();
    std::filesystem::remove_all(BackupFolder());
    m_boxes.Clear();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Restore From Backup..."));
    EXPECT_EQ(m_boxes.Texts(),
              Texts{"No backup of the device on Test device is kept in " + BackupFolder() + "."});

    CPelionMode refused = View().ScreenRecord();
    refused.m_password = u"12";
    backups::Keep(BackupFolder(), std::chrono::system_clock::now(), "upload",
                  {{"json", profile::Write(refused)}, {"port", "Test device"}});
    const std::size_t received = m_device.Received().size();
    WhenModal([&](QWidget* chooser) { QTest::keyClick(chooser, Qt::Key_Return); },
              m_dlg->GetWidget());
    m_boxes.Clear();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Restore From Backup..."));
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("(UpLoad, Test device) is not restored; the screen would "
                                      "refuse:"),
              std::string::npos)
        << m_boxes.Texts()[0];
    EXPECT_NE(m_boxes.Texts()[0].find("Password"), std::string::npos) << m_boxes.Texts()[0];
    EXPECT_EQ(EnabledControls(), AllControls()) << "an upload holds the controls";
    EXPECT_EQ(m_device.Received().size(), received);
}

// Right after Open, with no DownLoad, Restore From Backup reads the device
// first as UpLoad does: the screen stays, no "Complete receiver", the read is
// the backup of what the device held, and the review compares with what came.
// Cancel sends nothing; OK, on the read of a moment ago, only the frames that
// change.
TEST_F(WindowFilesTest, RestoreRightAfterOpenReadsTheDeviceFirstThenSendsOnlyTheChanges) {
    m_device.SetMemory(CompactImage());
    const CPelionMode held = CompactedReferenceRecord(u"13579");
    CPelionMode wanted = held;
    wanted.m_admin = u"55509999";
    wanted.m_guests[3] = u"5550003";
    backups::Keep(BackupFolder(), std::chrono::system_clock::now() - std::chrono::hours(1),
                  "download", {{"json", profile::Write(wanted)}, {"port", "Test device"}});
    EXPECT_FALSE(EntryEnabled("Restore From Backup...")) << "with the port closed";
    OpenPort("Test device", "115200");
    EXPECT_TRUE(EntryEnabled("Restore From Backup...")) << "after Open, before a DownLoad";
    const Screen startUp = ReadScreen();

    ASSERT_TRUE(RestoreOldestBackup(IDCANCEL));
    ASSERT_TRUE(WaitFor(
        [&] { return !m_boxes.Texts().empty() && Control(*m_dlg, IDC_UPLOAD)->isEnabled(); }));
    ASSERT_EQ(m_boxes.Texts().size(), 1u) << testing::PrintToString(m_boxes.Texts());
    const RecordedBox review = m_boxes.Boxes()[0];
    const std::vector<std::string> frames = FramesOf(wanted);
    std::vector<std::string> changed;
    for (std::size_t index : ChangedFrames(frames, CompactImage().Dump()))
        changed.push_back(frames[index]);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(review.buttons, MB_OKCANCEL);
    EXPECT_NE(review.text.find("(DownLoad, Test device) will send " +
                               std::to_string(changed.size()) + " of the 69 frames"),
              std::string::npos)
        << review.text;
    const auto shown = [](const CString& value) {
        return value.IsEmpty() ? std::string("(empty)") : value.ToUtf8();
    };
    EXPECT_EQ(review.detail, "Phone Number 1: " + shown(held.m_admin) + " -> 55509999\nGuest 4: " +
                                 shown(held.m_guests[3]) + " -> 5550003\n");
    EXPECT_EQ(m_device.Received(), "#GPRS2#");
    EXPECT_TRUE(m_device.Frames().empty());
    EXPECT_EQ(ReadScreen(), startUp);
    const Texts replies = Backups("_download.bin");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(profile::ReadFile(replies[0]), "#GPRS2#" + CompactImage().Dump() + "END");

    ASSERT_TRUE(RestoreOldestBackup(IDOK));
    ASSERT_TRUE(WaitFor([&] {
        return m_boxes.Texts().size() == 3 && Control(*m_dlg, IDC_UPLOAD)->isEnabled();
    })) << testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(m_boxes.Texts()[0], review.text);
    EXPECT_EQ(m_boxes.Texts()[1], "Complete set");
    ASSERT_TRUE(m_device.WaitForFrames(changed.size(), std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(m_device.Frames(), changed);
    EXPECT_EQ(Occurrences(m_device.Received(), "#GPRS2#"), 1u);
    EXPECT_EQ(m_device.Received().rfind("#GPRS2##GPRS1#", 0), 0u);
    EXPECT_EQ(m_device.Memory().Dump(), AfterFrames(frames, CompactImage()).Dump());
    EXPECT_EQ(Text(*m_dlg, IDC_ADMIN_NUMBER), "55509999");
    EXPECT_EQ(Backups("_upload.json").size(), 1u);
}

// A restore's read that fails or comes back short sends nothing, with
// UpLoad's box (No unless the user says Yes); Yes sends the whole backup as
// it stands, without a backup.
TEST_F(WindowFilesTest, ARestoresFailedOrShortReadSendsNothingUnlessTheUserGoesWithoutABackup) {
    const std::vector<SFailedRead> rows = FailedReads();
    m_device.SetMemory(KnownImage());
    CPelionMode wanted = CompactedReferenceRecord(u"13579");
    backups::Keep(BackupFolder(), std::chrono::system_clock::now() - std::chrono::hours(1),
                  "download", {{"json", profile::Write(wanted)}, {"port", "Test device"}});
    OpenPort("Test device", "115200");
    const Screen startUp = ReadScreen();
    for (const SFailedRead& row : rows) {
        SCOPED_TRACE(row.what);
        m_device.SetFaults(row.faults);
        const std::size_t received = m_device.Received().size();
        ASSERT_TRUE(RestoreOldestBackup(0));
        ASSERT_TRUE(WaitFor(
            [&] { return !m_boxes.Texts().empty() && Control(*m_dlg, IDC_UPLOAD)->isEnabled(); }));
        ASSERT_EQ(m_boxes.Texts().size(), 1u) << testing::PrintToString(m_boxes.Texts());
        EXPECT_EQ(m_boxes.Texts()[0],
                  std::string("UpLoad sent nothing: ") + row.clause +
                      ", so no backup holds what it has. UpLoad anyway, without a backup? The "
                      "device then holds only what the screen shows.");
        EXPECT_EQ(m_boxes.Boxes()[0].buttons, MB_YESNO);
        EXPECT_EQ(m_device.Received().substr(received), "#GPRS2#");
        EXPECT_EQ(ReadScreen(), startUp);
        EXPECT_EQ(EnabledControls(), AllControls()) << "an upload holds the controls";
    }
    EXPECT_TRUE(m_device.Frames().empty());
    EXPECT_TRUE(Backups("_upload.json").empty());

    // Yes: the whole backup goes, after one more read and no review.
    const std::size_t received = m_device.Received().size();
    ASSERT_TRUE(RestoreOldestBackup(IDYES));
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(m_boxes.Texts().back(), "Complete set");
    ASSERT_TRUE(m_device.WaitForFrames(69, std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(Occurrences(m_device.Received().substr(received), "#GPRS2#"), 1u);
    EXPECT_EQ(m_device.Frames(), FramesOf(wanted));
    EXPECT_EQ(Text(*m_dlg, IDC_ADMIN_NUMBER), wanted.m_admin.ToUtf8());
    // What was sent is kept, as every upload keeps it.
    EXPECT_EQ(Backups("_upload.json").size(), 1u);
}

// A review of every guest slot scrolls in its detail rather than growing the box.
TEST_F(WindowFilesTest, TheReviewOfAFullGuestListNamesEverySlot) {
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    Download();
    CPelionMode full = CompactedReferenceRecord(u"13579");
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        full.m_guests[static_cast<std::size_t>(slot)] = CString::Format(u"%d", 6100000 + slot);
    }
    ShowRecord(full);
    m_boxes.Clear();
    m_boxes.Answer(IDCANCEL);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const std::string& detail = m_boxes.Boxes()[0].detail;
    for (int slot : {3, 124, 249}) {
        const std::string line = "Guest " + std::to_string(slot + 1) + ": (empty) -> " +
                                 std::to_string(6100000 + slot) + "\n";
        EXPECT_NE(detail.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Occurrences(detail, "Guest "), 250u);
    EXPECT_TRUE(m_device.Frames().empty());
}

// From the UpLoad click the worker copies the screen, before the session
// hears of the upload: nothing may change the screen or start an exchange
// meanwhile. Nothing here serves the worker's calls until the upload is
// awaited, so the session is still idle when the entries are tried.
TEST_F(WindowFilesTest, EntriesThatChangeTheScreenAreRefusedRightAfterTheUpLoadClick) {
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    Download();
    const Screen shown = ReadScreen();
    CPelionMode other = ReferenceRecord(u"24680");
    const std::string profileFile = m_data.filePath("other.json").toStdString();
    profile::WriteFileAtomically(profileFile, profile::Write(other));
    const std::string guestsFile = m_data.filePath("guests.csv").toStdString();
    profile::WriteFileAtomically(guestsFile, "5551111\n5552222\n");
    m_files.Answer(profileFile);
    m_files.Answer(guestsFile);

    // The boxes took the activation, which the shortcut needs.
    QWidget* window = m_dlg->GetWidget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    m_boxes.Clear();
    Click(IDC_UPLOAD);
    ASSERT_FALSE(View().TransferRunning()) << "the worker was served too early";
    for (unsigned command : {IDM_OPEN_SETTINGS, IDM_SAVE_SETTINGS, IDM_IMPORT_GUESTS,
                             IDM_EXPORT_GUESTS, IDM_UPLOAD_CHANGES}) {
        EXPECT_FALSE(View().WindowMenuAllows(command)) << command;
    }
    EXPECT_TRUE(View().WindowMenuAllows(IDM_SHOW_BACKUPS));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    View().OnSysCommand(IDM_IMPORT_GUESTS, 0);
    View().OnSysCommand(IDM_UPLOAD_CHANGES, 0);
    EXPECT_TRUE(m_files.Requests().empty());

    ASSERT_TRUE(WaitForUploadEnd());
    // One whole upload of what the screen showed at the click.
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete set"});
    EXPECT_EQ(m_device.Frames().size(), 69u);
    EXPECT_EQ(ReadScreen(), shown);
    EXPECT_EQ(m_device.Memory().Dump(), CompactImage().Dump());
    // Once the worker is done the entries are back.
    EXPECT_TRUE(View().WindowMenuAllows(IDM_IMPORT_GUESTS));
    EXPECT_TRUE(View().WindowMenuAllows(IDM_OPEN_SETTINGS));
}

// UpLoad on a screen nobody filled, with no read of the device since the
// port opened: the device is read first (the screen stays), the read is the
// backup, and the review says what the upload would erase. Cancel sends
// nothing; OK sends the whole screen.
TEST_F(WindowFilesTest, UpLoadWithoutADownLoadReadsFirstKeepsTheBackupAndAsks) {
    m_device.SetMemory(KnownImage());
    OpenPort("Test device", "115200");
    const Screen startUp = ReadScreen();
    m_boxes.Answer(IDCANCEL);
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitFor([&] { return !m_boxes.Texts().empty(); }));
    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_UPLOAD)->isEnabled(); }));
    ASSERT_EQ(m_boxes.Texts().size(), 1u) << testing::PrintToString(m_boxes.Texts());
    const RecordedBox review = m_boxes.Boxes()[0];
    EXPECT_EQ(review.text.rfind("UpLoad will send 69 of the 69 frames, in about ", 0), 0u)
        << review.text;
    EXPECT_EQ(review.buttons, MB_OKCANCEL);
    for (const char* line :
         {"Phone Number 1: 55501234 -> (empty)\n", "Guest 1: 5550001 -> (empty)\n",
          "Guest 250: 5550249 -> (empty)\n", "SSM: ON -> OFF\n"}) {
        EXPECT_NE(review.detail.find(line), std::string::npos) << line << review.detail;
    }
    // Read as DownLoad reads, without a word and without touching the screen.
    EXPECT_EQ(m_device.Received(), "#GPRS2#");
    EXPECT_TRUE(m_device.Frames().empty());
    EXPECT_EQ(ReadScreen(), startUp);
    // The read is the backup: the reply as the device sent it.
    const Texts replies = Backups("_download.bin");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(profile::ReadFile(replies[0]), "#GPRS2#" + KnownImage().Dump() + "END");
    EXPECT_TRUE(Backups("_upload.json").empty());

    // Again, OK: the read of a moment ago stands; the whole screen goes.
    m_boxes.Clear();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    EXPECT_EQ(m_boxes.Texts()[0], review.text);
    EXPECT_EQ(m_boxes.Texts()[1], "Complete set");
    ASSERT_TRUE(m_device.WaitForFrames(69, std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(Occurrences(m_device.Received(), "#GPRS2#"), 1u);
    EXPECT_EQ(Backups("_download.bin").size(), 1u);
    EXPECT_EQ(Backups("_upload.json").size(), 1u);
    EXPECT_EQ(m_device.Memory().Dump(), AfterFrames(m_device.Frames(), KnownImage()).Dump());
}

// A read that fails or comes back short sends nothing; the box offers to go
// without a backup (No is the answer unless the user says Yes).
TEST_F(WindowFilesTest, AFailedOrShortReadSendsNothingUnlessTheUserGoesWithoutABackup) {
    const std::vector<SFailedRead> rows = FailedReads();
    m_device.SetMemory(KnownImage());
    OpenPort("Test device", "115200");
    const Screen startUp = ReadScreen();
    for (const SFailedRead& row : rows) {
        SCOPED_TRACE(row.what);
        m_device.SetFaults(row.faults);
        m_boxes.Clear();
        const std::size_t received = m_device.Received().size();
        Click(IDC_UPLOAD);
        ASSERT_TRUE(WaitFor(
            [&] { return !m_boxes.Texts().empty() && Control(*m_dlg, IDC_UPLOAD)->isEnabled(); }));
        ASSERT_EQ(m_boxes.Texts().size(), 1u) << testing::PrintToString(m_boxes.Texts());
        EXPECT_EQ(m_boxes.Texts()[0],
                  std::string("UpLoad sent nothing: ") + row.clause +
                      ", so no backup holds what it has. UpLoad anyway, without a backup? The "
                      "device then holds only what the screen shows.");
        EXPECT_EQ(m_boxes.Boxes()[0].buttons, MB_YESNO);
        EXPECT_EQ(m_device.Received().substr(received), "#GPRS2#");
        EXPECT_EQ(ReadScreen(), startUp);
    }
    EXPECT_TRUE(m_device.Frames().empty());

    // Yes: the screen goes as it stands, with no read and no review.
    m_boxes.Clear();
    m_boxes.Answer(IDYES);
    const std::size_t received = m_device.Received().size();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(m_boxes.Texts().back(), "Complete set");
    ASSERT_TRUE(m_device.WaitForFrames(69, std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(Occurrences(m_device.Received().substr(received), "#GPRS2#"), 1u);
    EXPECT_EQ(Occurrences(m_device.Received().substr(received), "#GPRS1#"), 69u);
}

// A screen filled from a short dump carries its mark until a whole
// DownLoad replaces it; UpLoad and Upload Changes Only refuse it.
TEST_F(WindowFilesTest, AMarkedScreenIsRefusedUntilAWholeDownLoad) {
    const std::string refusal =
        "The screen was made from a short dump: only 900 of the 1816 settings bytes came, "
        "nothing was sent; download again, or remove \"shortDump\" after checking every field "
        "by hand.";
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    CPelionMode marked = ReferenceRecord(u"24680");
    marked.m_dumpMissing = DumpLayout::kSize - 900;
    const std::string markedFile = m_data.filePath("marked.json").toStdString();
    profile::WriteFileAtomically(markedFile, profile::Write(marked));
    const auto open = [&] {
        m_files.Answer(markedFile);
        ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Open Settings File..."));
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_NE(m_boxes.Texts()[0].find("was made from a short dump"), std::string::npos);
        m_boxes.Clear();
    };
    open();
    Click(IDC_UPLOAD);
    EXPECT_EQ(m_boxes.Texts(), Texts{refusal});
    EXPECT_TRUE(m_device.Received().empty());

    // A whole download knows the device; the marked file over it is still refused.
    Download();
    m_boxes.Clear();
    open();
    ASSERT_TRUE(EntryEnabled("Upload Changes Only"));
    for (const auto& send : std::vector<std::function<void()>>{
             [&] { Click(IDC_UPLOAD); },
             [&] { ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only")); }}) {
        m_boxes.Clear();
        const std::size_t received = m_device.Received().size();
        send();
        EXPECT_EQ(m_boxes.Texts(), Texts{refusal});
        EXPECT_EQ(m_device.Received().size(), received);
    }

    // A short DownLoad marks the screen as well; a whole one takes the mark away.
    SimulatorFaults shortReply;
    shortReply.shortDump = 900;
    m_device.SetFaults(shortReply);
    Download();
    m_device.SetFaults({});
    m_boxes.Clear();
    Click(IDC_UPLOAD);
    EXPECT_EQ(m_boxes.Texts(), Texts{refusal});
    Download();
    m_boxes.Clear();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete set"});
}

// A device holding a value the field checks refuse may not have been read
// right: no changes-only upload, nor a comparison, is planned on it, and
// nothing is sent.
TEST_F(WindowFilesTest, AReadTheFieldChecksRefuseIsNoBaseForChangesOnly) {
    CDeviceMemory memory = CompactImage();
    memory.SetByte(0x00E9, 99);  // Set Hour
    m_device.SetMemory(memory);
    OpenPort("Test device", "115200");
    Download();
    const struct {
        const char* entry;
        const char* lead;
    } rows[] = {
        {"Upload Changes Only", "Upload Changes Only sent nothing: "},
        {"Compare With Device", "Upload Changes Only would send nothing: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        m_boxes.Clear();
        const std::size_t received = m_device.Received().size();
        ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, row.entry));
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        const std::string text = m_boxes.Texts()[0];
        EXPECT_EQ(text.rfind(std::string(row.lead) + "the device holds values the field checks "
                                                     "refuse",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("(Set Hour: "), std::string::npos) << text;
        EXPECT_EQ(m_device.Received().size(), received);
    }
}

// The window and the command line ask the same plan: the review before
// Upload Changes Only lists what `torvane-cli upload --changes-only
// --dry-run` lists for the screen saved as a profile, with the same frames
// and time.
TEST_F(WindowFilesTest, TheReviewAndTheCommandLinesDryRunAgree) {
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    Download();
    auto* admin = qobject_cast<QLineEdit*>(Control(*m_dlg, IDC_ADMIN_NUMBER));
    admin->setFocus();
    admin->selectAll();
    QTest::keyClicks(admin, "55509999");
    auto* entry = qobject_cast<QLineEdit*>(Control(*m_dlg, IDC_GUEST_NUMBER));
    entry->setFocus();
    QTest::keyClicks(entry, "5550003");
    Click(IDC_ADD_GUEST);
    m_boxes.Clear();
    m_boxes.Answer(IDCANCEL);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const RecordedBox review = m_boxes.Boxes()[0];
    const std::string lead = "Upload Changes Only will send ";
    ASSERT_EQ(review.text.rfind(lead, 0), 0u) << review.text;
    const std::string summary =
        review.text.substr(lead.size(), review.text.find(", and change") - lead.size());
    EXPECT_EQ(summary.rfind("2 of the 69 frames, in about ", 0), 0u) << summary;
    EXPECT_EQ(review.detail,
              "Phone Number 1: 55501234 -> 55509999\nGuest 4: (empty) -> 5550003\n");

    const std::string file = m_data.filePath("screen.json").toStdString();
    m_files.Answer(file);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Save Settings File As..."));
    // The line is the window's until it lets go of it.
    m_boxes.Clear();
    ClosePort();
    std::ostringstream out, err;
    ASSERT_EQ(cli::Run({"upload", "--port", m_device.PortPath(), "--baud", "115200", file,
                        "--changes-only", "--dry-run", "--no-backup"},
                       out, err),
              0)
        << err.str();
    const std::string text = out.str();
    const std::size_t would = text.find("would send ");
    ASSERT_NE(would, std::string::npos) << text;
    EXPECT_EQ(text.substr(0, would), review.detail);
    EXPECT_EQ(text.substr(would, text.find(';', would) - would), "would send " + summary);
}

// Guest names: typed in the list, saved and opened with the settings, kept
// in the phone book that fills them in after a download on a fresh screen,
// named by the review box, and forgotten on request. None reaches the device.
class GuestNamesTest : public WindowFilesTest {
protected:
    QTableWidget* List() { return qobject_cast<QTableWidget*>(Control(*m_dlg, IDC_GUEST_LIST)); }
    std::string NameAt(int row) { return View().GuestList().GetItemText(row, 2).ToUtf8(); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int row = 0; row < View().GuestList().GetItemCount(); ++row)
            names.push_back(NameAt(row));
        return names;
    }
    // Types into the editor the list opened, then Enter.
    void TypeName(const QString& name) {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor opened";
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        // The list takes the edit from its editor's Enter on its next turn.
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == List(); }));
    }
    std::string BookPath() { return DataHome() + "/Torvane/phone-book.json"; }
    // The list with the keyboard's focus on this row; boxes may have taken
    // the activation.
    void FocusRow(int row) {
        m_dlg->GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg->GetWidget()));
        List()->setFocus();
        List()->setCurrentCell(row, 1);
    }
};

TEST_F(GuestNamesTest, TypedSavedOpenedFilledAfterADownloadAndNamedInTheReview) {
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    Download();
    ASSERT_EQ(ReadScreen().guests.size(), 3u);
    // "Select" and "Phone Number" stay the first two columns; the name is the third.
    ASSERT_EQ(List()->columnCount(), 3);
    EXPECT_EQ(View().GuestList().GetColumnHeading(2).ToUtf8(), "Name");
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "", ""}));

    // F2 on the first row, a double click on the second's number.
    FocusRow(0);
    QTest::keyClick(List(), Qt::Key_F2);
    TypeName("  Anna Rossi ");
    const QRect second = List()->visualItemRect(List()->item(1, 1));
    // A view takes a double click only on the cell its press went to.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, second.center());
    TypeName("Rossi, Marco");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Anna Rossi", "Rossi, Marco", ""}));
    // The phone book learned them, privately.
    EXPECT_EQ(phone_book::Read(BookPath()),
              (phone_book::Names{{"5550001", "Anna Rossi"}, {"5550002", "Rossi, Marco"}}));
    EXPECT_EQ(ModeOf(BookPath()), 0600);

    // A name that is none is not kept.
    m_boxes.Clear();
    FocusRow(2);
    QTest::keyClick(List(), Qt::Key_Return);
    TypeName(QString(65, QLatin1Char('x')));
    EXPECT_EQ(m_boxes.Texts(), Texts{"The name was not kept: name longer than 64 characters."});
    EXPECT_EQ(NameAt(2), "");

    const std::string saved = m_data.filePath("gate.json").toStdString();
    m_files.Answer(saved);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Save Settings File As..."));
    const profile::Parsed file = profile::ParseGiven(profile::ReadFile(saved));
    EXPECT_EQ(file.names,
              (phone_book::Names{{"5550001", "Anna Rossi"}, {"5550002", "Rossi, Marco"}}));

    // Another computer: no phone book. The file brings the names.
    std::filesystem::remove(BookPath());
    m_boxes.Clear();
    ClosePort();
    CloseWindow();
    OpenWindow();
    OpenPort("Test device", "115200");
    m_files.Answer(saved);
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Open Settings File..."));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Anna Rossi", "Rossi, Marco", ""}));
    EXPECT_EQ(phone_book::Read(BookPath()).size(), 2u);

    // A fresh screen again: the download's numbers get the book's names.
    m_boxes.Clear();
    ClosePort();
    CloseWindow();
    OpenWindow();
    OpenPort("Test device", "115200");
    Download();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Anna Rossi", "Rossi, Marco", ""}));

    // The review names the guests it changes, the removed one too.
    View().GuestList().SetCheck(0, true);
    Click(IDC_DELETE_GUESTS);
    m_boxes.Clear();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Compare With Device"));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].detail,
              "Guest 1: 5550001 (Anna Rossi) -> 5550002 (Rossi, Marco)\n"
              "Guest 2: 5550002 (Rossi, Marco) -> 5550250\n"
              "Guest 3: 5550250 -> (empty)\n");
    // Removed from the device, a guest keeps a name on this computer.
    EXPECT_EQ(phone_book::NameOf(phone_book::Read(BookPath()), "5550001"), "Anna Rossi");

    // Forgetting is asked for: the ticked rows' names go, the book's too.
    View().GuestList().SetCheck(0, true);
    m_boxes.Clear();
    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Forget Names of Ticked Guests"));
    EXPECT_EQ(m_boxes.Texts(), Texts{"This computer has forgotten the names of 1 guest."});
    EXPECT_EQ(Names(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(phone_book::Read(BookPath()), (phone_book::Names{{"5550001", "Anna Rossi"}}));

    // Nothing of it went to the device: an upload sends the frames of the
    // numbers alone.
    m_boxes.Clear();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());
    CPelionMode shown = CompactedReferenceRecord(u"13579");
    shown.m_guests[0] = u"5550002";
    shown.m_guests[1] = u"5550250";
    shown.m_guests[2].Empty();
    ASSERT_TRUE(m_device.WaitForFrames(69, std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(m_device.Frames(), FramesOf(shown));
}

// A damaged phone book is said once and left as it is; the list goes on
// without it.
TEST_F(GuestNamesTest, ADamagedPhoneBookIsToldAndLeftAlone) {
    std::filesystem::create_directories(DataHome() + "/Torvane");
    std::ofstream(BookPath()) << "not a phone book";
    m_device.SetMemory(CompactImage());
    OpenPort("Test device", "115200");
    Download();
    ASSERT_TRUE(WaitFor([&] { return m_boxes.Texts().size() == 2; }));
    EXPECT_EQ(m_boxes.Texts()[1], "Guest names: the phone book " + BookPath() +
                                      " is damaged (not JSON); it was left as it is. The list "
                                      "shows the names it can without it.");
    FocusRow(0);
    QTest::keyClick(List(), Qt::Key_F2);
    TypeName("Anna");
    EXPECT_EQ(NameAt(0), "Anna");
    EXPECT_EQ(profile::ReadFile(BookPath()), "not a phone book");
}

}  // namespace
