// The upload and RF learning end to end, closing the window during an
// upload, and the built-in simulator keeping what was uploaded.

#include <QLineEdit>
#include <QProgressBar>

#include "DeviceImages.h"
#include "ExchangeFixture.h"
#include "FrameChanges.h"
#include "Occurrences.h"
#include "ReferenceRecord.h"

namespace {

using Texts = std::vector<std::string>;
using namespace std::chrono_literals;

// The record the tests put on the screen: every field set, guests in slots
// 0, 1 and 249.
CPelionMode EditedRecord() { return ReferenceRecord(u"13579"); }

// What the screen hands to the encoder.
CPelionMode CompactedRecord() { return CompactedReferenceRecord(u"13579"); }

std::vector<std::string> ExpectedFrames() { return FramesOf(CompactedRecord()); }

TEST_F(ExchangeTest, UploadPutsTheFramesIntoTheDeviceMemory) {
    OpenPort("Test device", "115200");
    ReadDevice();
    const CDeviceMemory before = m_device.Memory();
    ShowRecord(EditedRecord());
    const Screen shown = ReadScreen();
    m_progressValues.clear();
    QString progressNameWhileBoxUp;
    m_boxes.OnBox(
        [&](const MessageBoxRequest&) { progressNameWhileBoxUp = Progress()->accessibleName(); });

    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete set"});
    // A screen reader hears what the bar showed, and that it is over.
    EXPECT_EQ(progressNameWhileBoxUp, QStringLiteral("Upload progress"));
    ASSERT_TRUE(WaitFor([&] { return EnabledControls() == AllControls(); }));
    EXPECT_EQ(Progress()->accessibleName(), QStringLiteral("No transfer under way"));
    EXPECT_EQ(m_boxes.Boxes()[0].icon, BoxIcon::Exclamation);

    // On the line: "#GPRS1#" and the frame, nothing else.
    const std::vector<std::string> frames = ExpectedFrames();
    ASSERT_EQ(frames.size(), 69u);
    std::string line;
    for (const std::string& frame : frames) line += "#GPRS1#" + frame;
    ASSERT_TRUE(m_device.WaitForReceived(m_receivedBefore + line.size(),
                                         std::chrono::milliseconds{kWaitMs}));
    EXPECT_EQ(ReceivedSinceRead(), line);
    EXPECT_EQ(m_device.Frames(), frames);

    // The device holds byte for byte what the frames say.
    const CDeviceMemory expected = AfterFrames(frames, before);
    EXPECT_EQ(m_device.Memory().Dump(), expected.Dump());
    for (std::size_t address = 0; address < CDeviceMemory::kSize; ++address) {
        ASSERT_EQ(m_device.Memory().Byte(address), expected.Byte(address)) << "address " << address;
    }

    // The creator's pause, then 50 ms after each command and 1000 ms after
    // each frame.
    std::vector<long> pauses{100};
    for (std::size_t i = 0; i < frames.size(); ++i) pauses.insert(pauses.end(), {50, 1000});
    EXPECT_EQ(m_pauses.Nominal(), pauses);
    // The bar counts the frames, then goes back to 0.
    std::vector<int> progress;
    for (int i = 1; i <= static_cast<int>(frames.size()); ++i) progress.push_back(i);
    progress.push_back(0);
    EXPECT_EQ(m_progressValues, progress);
    EXPECT_EQ(Progress()->maximum(), static_cast<int>(frames.size()));

    EXPECT_EQ(ReadScreen(), shown);
    EXPECT_EQ(EnabledControls(), AllControls());
}

TEST_F(ExchangeTest, TheUploadSaysWhichFrameIsOnItsWayAndAboutHowLongIsLeft) {
    OpenPort("Test device", "115200");
    ReadDevice();
    ShowRecord(EditedRecord());
    std::vector<std::string> descriptions;
    QObject::connect(Progress(), &QProgressBar::valueChanged, [&] {
        descriptions.push_back(Progress()->accessibleDescription().toStdString());
    });
    std::string wordsAtStart;
    m_pauses.Stretch(1, [&] {
        // On the worker, during the first frame's pause: read on the bar's thread.
        m_dlg->SendCall([&] { wordsAtStart = Progress()->format().toStdString(); });
        return std::chrono::nanoseconds(0);
    });
    m_progressWords.clear();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());

    EXPECT_EQ(wordsAtStart, "frame 1 of 69, about 73 s left");
    // After each frame: the next one and what is left of the 1.05 s each takes.
    Texts words;
    for (int sent = 1; sent < 69; ++sent) {
        words.push_back("frame " + std::to_string(sent + 1) + " of 69, about " +
                        std::to_string(((69 - sent) * 1050 + 999) / 1000) + " s left");
    }
    words.push_back("all 69 frames sent");
    words.push_back("");  // the bar back at 0 says nothing
    EXPECT_EQ(m_progressWords, words);
    ASSERT_GE(words.size(), 12u);
    EXPECT_EQ(words[10], "frame 12 of 69, about 61 s left");
    EXPECT_EQ(descriptions, words);
    ASSERT_TRUE(WaitFor([&] { return EnabledControls() == AllControls(); }));
    EXPECT_FALSE(Progress()->isTextVisible());
    EXPECT_EQ(Progress()->accessibleDescription(), QString());
}

TEST_F(ExchangeTest, AnErrorReplyStopsTheUploadAfterThatFrameAndSaysHowFarItGot) {
    OpenPort("Test device", "115200");
    ReadDevice();
    ShowRecord(EditedRecord());
    Signal* errorShown = nullptr;
    m_boxes.OnBox([&](const MessageBoxRequest& box) {
        if (box.text == CString(u"DownLoad Error.") && errorShown != nullptr) errorShown->Raise();
    });
    for (const std::size_t k : {0u, 2u, 5u, 68u}) {
        SCOPED_TRACE(k);
        const std::size_t framesBefore = m_device.Frames().size();
        const std::size_t commandsBefore = Occurrences(m_device.Received(), "#GPRS1#");
        SimulatorFaults faults;
        faults.errorAtFrame = static_cast<int>(framesBefore + k);
        m_device.SetFaults(faults);
        m_boxes.Clear();
        // The second after frame k lasts until the window has shown the
        // error, as the real second does.
        Signal shown;
        errorShown = &shown;
        m_pauses.Stretch(m_pauses.Nominal().size() + 2 + 2 * k, [&] {
            EXPECT_TRUE(shown.Wait(std::chrono::milliseconds{kWaitMs}));
            return 0ns;
        });

        Click(IDC_UPLOAD);
        ASSERT_TRUE(WaitFor([&] {
            return m_boxes.Texts().size() == 2 && Control(*m_dlg, IDC_UPLOAD)->isEnabled();
        }));
        // Not "Complete set": one sentence of how far it got. The device
        // took the frames before the refused one, and the window knows it.
        const std::string rest =
            k == 68 ? "the other was not" : "the other " + std::to_string(69 - k) + " were not";
        EXPECT_EQ(m_boxes.Texts(),
                  (Texts{"DownLoad Error.",
                         std::to_string(k) + " of the 69 frames " + (k == 1 ? "was" : "were") +
                             " sent and " + rest + " (the device refused frame " +
                             std::to_string(k + 1) + "); Upload Changes Only sends the rest."}));
        EXPECT_TRUE(View().WindowMenuAllows(IDM_UPLOAD_CHANGES));
        EXPECT_EQ(m_device.Frames().size() - framesBefore, k + 1);
        EXPECT_EQ(Occurrences(m_device.Received(), "#GPRS1#") - commandsBefore, k + 1);
        EXPECT_EQ(EnabledControls(), AllControls());
        errorShown = nullptr;
    }
}

// A dump the device sends in the middle of an upload must not start a parse
// of the record the upload worker is using; its bytes go the way of every
// other reply during an upload.
TEST_F(ExchangeTest, ADumpDuringAnUploadStartsNoParse) {
    OpenPort("Test device", "115200");
    ReadDevice();
    ShowRecord(EditedRecord());
    Signal resume;
    // The second after frame 3 lasts until the device has had its say.
    m_pauses.Stretch(8, [&] {
        EXPECT_TRUE(resume.Wait(std::chrono::milliseconds{kWaitMs}));
        return 0ns;
    });
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitFor([&] { return m_pauses.Nominal().size() > 8; }));
    // As if the window had asked; it cannot while it uploads.
    ASSERT_EQ(m_device.Hear("#GPRS2#"), 0);
    ASSERT_EQ(m_device.Hear("#LEARN#"), 0);
    // The device answers in order: once learning's answer is in, the dump
    // has been read too.
    ASSERT_TRUE(WaitFor([&] { return !m_boxes.Texts().empty(); }));
    EXPECT_EQ(m_boxes.Texts(), Texts{"RF_Learned OK!"});
    // Still the upload's: it holds the controls, the screen is not refilled.
    EXPECT_EQ(EnabledControls(), (std::set<int>{IDC_ABOUT, IDC_PROGRESS}));
    resume.Raise();
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(m_boxes.Texts(), (Texts{"RF_Learned OK!", "Complete set"}));
    EXPECT_EQ(m_device.Frames(), ExpectedFrames());
}

// The answer shows its box and gives Learn its caption back, but the
// controls the upload holds come back only with "Complete set".
TEST_F(ExchangeTest, ALearningAnswerDuringAnUploadLeavesTheControlsToTheUpload) {
    OpenPort("Test device", "115200");
    ReadDevice();
    ShowRecord(EditedRecord());
    Click(IDC_LEARN);
    ASSERT_EQ(Text(*m_dlg, IDC_LEARN), "Learning....");
    // The answer would come at once; the test asks again during the upload.
    ASSERT_TRUE(WaitFor([&] { return Text(*m_dlg, IDC_LEARN) == "Learn"; }));
    m_boxes.Clear();

    Signal resume;
    m_pauses.Stretch(8, [&] {
        EXPECT_TRUE(resume.Wait(std::chrono::milliseconds{kWaitMs}));
        return 0ns;
    });
    std::set<int> enabledWhileCompleteSet{-1};
    m_boxes.OnBox([&](const MessageBoxRequest& box) {
        if (box.text == CString(u"Complete set")) enabledWhileCompleteSet = EnabledControls();
    });
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitFor([&] { return m_pauses.Nominal().size() > 8; }));
    ASSERT_EQ(m_device.Hear("#LEARN#"), 0);
    ASSERT_TRUE(WaitFor([&] { return !m_boxes.Texts().empty(); }));
    EXPECT_EQ(m_boxes.Texts(), Texts{"RF_Learned OK!"});
    EXPECT_EQ(Text(*m_dlg, IDC_LEARN), "Learn");
    const std::set<int> held = {IDC_ABOUT, IDC_PROGRESS};
    EXPECT_EQ(EnabledControls(), held);

    resume.Raise();
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(enabledWhileCompleteSet, held);
    EXPECT_EQ(EnabledControls(), AllControls());
    EXPECT_EQ(m_device.Frames(), ExpectedFrames());
}

TEST_F(ExchangeTest, TheDeviceHangingUpMidUploadEndsItAndSaysHowFarItGot) {
    OpenPort("Test device", "115200");
    ReadDevice();
    ShowRecord(EditedRecord());
    // The line goes in the second after frame 3, once the device has taken
    // it: the window counts a frame as sent when it is written, while the
    // device may still be reading it.
    m_pauses.Stretch(8, [&] {
        EXPECT_TRUE(m_device.WaitForFrames(4, std::chrono::milliseconds{kWaitMs}));
        m_device.Stop();
        return 0ns;
    });
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitFor([&] { return !m_boxes.Texts().empty(); }));
    ExpectDisconnected(
        "The device on Test device was disconnected after 4 of the 69 frames were sent.");
    EXPECT_EQ(m_device.Frames().size(), 4u);
    EXPECT_FALSE(View().TransferRunning());

    // A port opened again serves as before. (The test device's line is gone
    // for good: a restarted one may get another name.)
    OpenPort("Simulator", "115200");
    EXPECT_EQ(EnabledControls(), AllControls());
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
}

// Escape, the close box and the window menu's Close ask while an upload
// runs; No leaves it running to its end, Yes ends it once the frame under way
// is written (here: asked between a command and its frame) and closes.
TEST_F(ExchangeTest, ClosingDuringAnUploadAsksAndYesStopsAfterTheFrameUnderWay) {
    OpenPort("Test device", "115200");
    ReadDevice();
    ShowRecord(EditedRecord());
    const std::string question =
        "An upload is under way. Stop it once the frame being sent is written, and close the "
        "window?";
    // The second after frame 4 lasts until the window has been asked to close three ways.
    Signal asked;
    m_pauses.Stretch(8, [&] {
        EXPECT_TRUE(asked.Wait(std::chrono::milliseconds{kWaitMs}));
        return 0ns;
    });
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitFor([&] { return m_pauses.Nominal().size() > 8; }));
    QWidget* window = m_dlg->GetWidget();
    QTest::keyClick(window, Qt::Key_Escape);
    window->close();
    View().OnSysCommand(SC_CLOSE, 0);
    asked.Raise();
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(m_boxes.Texts(), (Texts{question, question, question, "Complete set"}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_boxes.Boxes()[i].buttons, MB_YESNO);
        EXPECT_EQ(m_boxes.Boxes()[i].icon, BoxIcon::Question);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(m_device.Frames(), ExpectedFrames());

    // Again, and Yes while the command of frame 4 waits for its frame.
    m_boxes.Clear();
    const std::size_t base = m_pauses.Nominal().size();
    const std::size_t receivedBefore = m_device.Received().size();
    Signal answered;
    m_pauses.Stretch(base + 7, [&] {
        EXPECT_TRUE(answered.Wait(std::chrono::milliseconds{kWaitMs}));
        return 0ns;
    });
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitFor([&] { return m_pauses.Nominal().size() > base + 7; }));
    m_boxes.Answer(IDYES);
    m_boxes.OnBox([&](const MessageBoxRequest&) { answered.Raise(); });
    QTest::keyClick(window, Qt::Key_Escape);
    // Escape has returned once the upload stopped and the window closed.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(m_boxes.Texts(), Texts{question});
    const std::vector<std::string> frames = ExpectedFrames();
    std::string line;
    for (std::size_t i = 0; i < 4; ++i) line += "#GPRS1#" + frames[i];
    ASSERT_TRUE(m_device.WaitForFrames(69 + 4, std::chrono::milliseconds{kWaitMs}));
    EXPECT_EQ(m_device.Received().substr(receivedBefore), line);
    // Nothing more follows the last frame.
    QTest::qWait(200);
    EXPECT_EQ(m_device.Received().substr(receivedBefore), line);
    EXPECT_EQ(m_device.Frames().size(), 69u + 4u);
    const std::string path = m_device.PortPath();
    m_dlg.reset();
    EXPECT_TRUE(LineIsFree(path));
}

// Closed by its destructor, as the program's end does, the window ends the
// upload's pause at once.
TEST_F(ExchangeTest, DestroyingTheWindowDuringAnUploadEndsItsPause) {
    OpenPort("Test device", "115200");
    ReadDevice();
    ShowRecord(EditedRecord());
    // The second after frame 3 would last an hour: only the closing ends it.
    m_pauses.Stretch(8, [] { return std::chrono::nanoseconds(1h); });
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitFor([&] { return m_pauses.Nominal().size() > 8; }));
    ASSERT_TRUE(m_device.WaitForFrames(4, std::chrono::milliseconds{kWaitMs}));

    const std::string path = m_device.PortPath();
    m_dlg.reset();
    EXPECT_EQ(Occurrences(ReceivedSinceRead(), "#GPRS1#"), 4u);
    EXPECT_EQ(m_device.Frames().size(), 4u);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(LineIsFree(path));
}

TEST_F(ExchangeTest, LearningShowsTheAnswerAndRestoresTheButtons) {
    struct Row {
        const char* what;
        SimulatorFaults::Learn answer;
        bool oneByteChunks;
        Texts boxes;
    };
    const Row rows[] = {
        {"OK", SimulatorFaults::Learn::Ok, false, {"RF_Learned OK!"}},
        {"ER", SimulatorFaults::Learn::Er, false, {"RF_Learned fail!"}},
        {"OK wins over ER", SimulatorFaults::Learn::Both, false, {"RF_Learned OK!"}},
        {"neither", SimulatorFaults::Learn::None, false, {}},
        {"split over reads", SimulatorFaults::Learn::Ok, true, {"RF_Learned OK!"}},
    };
    const std::vector<int> buttons = {IDC_LEARN, IDC_DOWNLOAD, IDC_UPLOAD, IDC_OPTION};
    OpenPort("Test device", "115200");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_boxes.Clear();
        SimulatorFaults faults;
        faults.learn = row.answer;
        faults.oneByteChunks = row.oneByteChunks;
        m_device.SetFaults(faults);

        Click(IDC_LEARN);
        EXPECT_EQ(Text(*m_dlg, IDC_LEARN), "Learning....");
        for (int id : buttons) EXPECT_FALSE(Control(*m_dlg, id)->isEnabled()) << id;
        // The fields stay usable while the device learns.
        EXPECT_TRUE(Control(*m_dlg, IDC_ADMIN_NUMBER)->isEnabled());

        ASSERT_TRUE(WaitFor([&] { return Text(*m_dlg, IDC_LEARN) == "Learn"; }));
        EXPECT_EQ(m_boxes.Texts(), row.boxes);
        for (const RecordedBox& box : m_boxes.Boxes()) EXPECT_EQ(box.icon, BoxIcon::None);
        EXPECT_EQ(EnabledControls(), AllControls());
    }
}

// Bytes that arrive while the result box is up are read in the box's own
// loop; they must not find the same answer again and show it twice.
TEST_F(ExchangeTest, LearningResultIsShownOnceWhenMoreBytesArriveMeanwhile) {
    OpenPort("Test device", "115200");
    bool sentMore = false;
    m_boxes.OnBox([&](const MessageBoxRequest& box) {
        if (sentMore || box.text.ToUtf8() != "RF_Learned OK!") return;
        sentMore = true;
        // A frame that does not start with 0x00 makes the device say "ERROR".
        const std::uint64_t before = View().BytesReceived();
        EXPECT_EQ(m_device.Hear("#GPRS1#\x01"), 0);
        EXPECT_TRUE(WaitFor([&] {
            return m_device.Received().find("#GPRS1#") != std::string::npos &&
                   View().BytesReceived() >= before + 5;
        }));
    });
    Click(IDC_LEARN);
    ASSERT_TRUE(WaitFor([&] { return Text(*m_dlg, IDC_LEARN) == "Learn"; }));
    EXPECT_TRUE(sentMore);
    EXPECT_EQ(m_boxes.Texts(), Texts{"RF_Learned OK!"});
}

// Upload, close and reopen the port, download: the program's own simulator
// still holds what was uploaded.
class BuiltInSimulatorTest : public ExchangeTest {
protected:
    // After the upload: closed, opened again and read into a cleared screen,
    // which then shows what was uploaded.
    void ReadBackAfterReopening(const Screen& uploaded) {
        m_boxes.Clear();
        ClosePort();
        OpenPort("Simulator", "115200");

        ShowRecord(CPelionMode());
        ASSERT_NE(ReadScreen(), uploaded);
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
        EXPECT_EQ(ReadScreen(), uploaded);
        EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
    }
};

TEST_F(BuiltInSimulatorTest, KeepsWhatWasUploadedAcrossClosingThePort) {
    OpenPort("Simulator", "115200");
    ReadDevice();
    ShowRecord(CompactedRecord());
    const Screen uploaded = ReadScreen();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(WaitForUploadEnd());
    ASSERT_EQ(m_boxes.Texts(), Texts{"Complete set"});
    CPelionSimulator* device = View().SerialSetting().Simulator();
    const std::vector<std::string> frames = ExpectedFrames();
    ASSERT_TRUE(device->WaitForFrames(frames.size(), std::chrono::milliseconds{kWaitMs}));
    EXPECT_EQ(device->Frames(), frames);
    ReadBackAfterReopening(uploaded);
}

// The one exchange end to end with the real 50 ms and 1000 ms pauses around
// every frame: a changes-only upload of a few settings (a few seconds), so
// that the pacing the device needs is the one the window really waits.
TEST_F(BuiltInSimulatorTest, ChangesOnlyUploadWithTheRealPausesThenDownload) {
    View().SetPauseLength({});
    OpenPort("Simulator", "115200");
    CPelionSimulator* device = View().SerialSetting().Simulator();
    ASSERT_NE(device, nullptr);
    const CPelionMode held = CompactedRecord();
    const CDeviceMemory before = AfterUpload(held);
    device->SetMemory(before);
    ReadDevice();

    CPelionMode edited = held;
    edited.m_admin = u"55509999";
    edited.m_relayMsg = !held.m_relayMsg;
    edited.m_guests[3] = u"5550003";
    ShowRecord(edited);
    const Screen uploaded = ReadScreen();
    const std::vector<std::string> frames = FramesOf(edited);
    std::vector<std::string> changed;
    for (std::size_t index : ChangedFrames(frames, before.Dump())) changed.push_back(frames[index]);
    ASSERT_GE(changed.size(), 2u);
    ASSERT_LT(changed.size(), frames.size());

    ASSERT_TRUE(ChooseFromWindowMenu(*m_dlg, "Upload Changes Only"));
    ASSERT_TRUE(WaitFor(
        [&] { return m_boxes.Texts().size() == 3 && Control(*m_dlg, IDC_UPLOAD)->isEnabled(); },
        120000))
        << testing::PrintToString(m_boxes.Texts());
    const std::string sent = std::to_string(changed.size()) + " of the 69 frames";
    const Texts texts = m_boxes.Texts();
    EXPECT_EQ(texts[0].rfind("Upload Changes Only will send " + sent, 0), 0u) << texts[0];
    EXPECT_EQ(Texts(texts.begin() + 1, texts.end()),
              (Texts{"Complete set",
                     "Changes only: sent " + sent + "; the device held the others already."}));
    ASSERT_TRUE(device->WaitForFrames(changed.size(), std::chrono::milliseconds{kWaitMs}));
    EXPECT_EQ(device->Frames(), changed);
    EXPECT_EQ(device->Memory().Dump(), AfterFrames(changed, before).Dump());
    ReadBackAfterReopening(uploaded);
}

}  // namespace
