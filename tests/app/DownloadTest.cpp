// The download end to end: the click, the device's reply through the serial
// kit, the receive path, the parse worker and the filled screen.

#include <algorithm>

#include "Backups.h"
#include "ExchangeFixture.h"
#include "Profile.h"
#include "ReferenceRecord.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"

namespace {

using namespace std::chrono_literals;

using Texts = std::vector<std::string>;

namespace {

// The reply of the last download as the window kept it: its backup's bytes.
std::string KeptReply() {
    for (const backups::Set& set : backups::List(backups::Folder())) {
        if (set.kind != "download") continue;
        for (const std::string& path : set.paths) {
            if (path.ends_with(".bin")) return profile::ReadFile(path);
        }
    }
    return {};
}

}  // namespace

// The program's own "Simulator" at 9600 baud: the device answers at the line
// rate, so the reply comes in many reads.
TEST_F(ExchangeTest, DownloadAt9600FillsEveryFieldAndTheProgressFollowsTheDump) {
    ScratchFolder data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.Path().string()};
    OpenPort("Simulator", "9600");
    CPelionSimulator* device = View().SerialSetting().Simulator();
    ASSERT_NE(device, nullptr);
    device->SetMemory(KnownImage());

    // The box comes before the screen changes.
    std::string adminWhileBoxUp = "(no box)";
    QString progressNameWhileBoxUp;
    m_boxes.OnBox([&](const MessageBoxRequest& box) {
        if (box.text == CString(u"Complete receiver")) {
            adminWhileBoxUp = Text(*m_dlg, IDC_ADMIN_NUMBER);
            progressNameWhileBoxUp = Progress()->accessibleName();
        }
    });
    const Screen before = ReadScreen();
    Click(IDC_DOWNLOAD);
    EXPECT_EQ(EnabledControls(), (std::set<int>{IDC_ABOUT, IDC_PROGRESS}));
    EXPECT_EQ(Progress()->maximum(), CDeviceSession::kDumpProgressLength);
    // A screen reader hears what the bar shows.
    EXPECT_EQ(Progress()->accessibleName(), QStringLiteral("Download progress"));

    ASSERT_TRUE(WaitFor([&] { return ReadScreen() == KnownScreen(); }))
        << testing::PrintToString(ReadScreen());
    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
    EXPECT_EQ(adminWhileBoxUp, before.admin);
    EXPECT_EQ(progressNameWhileBoxUp, QStringLiteral("Download progress"));
    EXPECT_EQ(Progress()->accessibleName(), QStringLiteral("No transfer under way"));
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
    EXPECT_EQ(m_boxes.Boxes()[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(EnabledControls(), AllControls());
    EXPECT_EQ(device->Received(), "#GPRS2#");

    // One read of at most 256 bytes a notification, each shown as the dump
    // grows, full at its maximum even though more follows, and 0 at the end.
    ASSERT_GE(m_progressValues.size(), 3u);
    EXPECT_EQ(m_progressValues.back(), 0);
    const std::vector<int> growth(m_progressValues.begin(), m_progressValues.end() - 1);
    EXPECT_TRUE(std::is_sorted(growth.begin(), growth.end()));
    EXPECT_EQ(growth.back(), CDeviceSession::kDumpProgressLength);
    int previous = 0;
    for (int value : growth) {
        EXPECT_LE(value - previous, 256) << "a read of more than 256 bytes";
        previous = value;
    }
    // The zero bytes did not end the dump: the backup holds the whole reply.
    EXPECT_EQ(KeptReply(), "#GPRS2#" + KnownImage().Dump() + "END");
    EXPECT_FALSE(View().TransferRunning());
}

TEST_F(ExchangeTest, TheDownloadSaysWhichByteHasComeAndAboutHowLongIsLeft) {
    OpenPort("Simulator", "9600");
    CPelionSimulator* device = View().SerialSetting().Simulator();
    ASSERT_NE(device, nullptr);
    device->SetMemory(KnownImage());
    m_progressWords.clear();
    m_progressValues.clear();
    Click(IDC_DOWNLOAD);
    EXPECT_EQ(Progress()->format().toStdString(), "byte 0 of 1783, about 2 s left");
    EXPECT_EQ(Progress()->accessibleDescription(), Progress()->format());
    ASSERT_TRUE(WaitFor([&] { return ReadScreen() == KnownScreen(); }));
    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));

    // Ten bit times a byte at 9600 baud for what has yet to come.
    ASSERT_EQ(m_progressWords.size(), m_progressValues.size());
    ASSERT_GE(m_progressValues.size(), 3u);
    for (std::size_t i = 0; i + 1 < m_progressValues.size(); ++i) {
        const int got = std::min(m_progressValues[i], CDeviceSession::kDumpProgressLength);
        const int left = std::max(1, ((1783 - got) * 10 * 1000 / 9600 + 999) / 1000);
        EXPECT_EQ(m_progressWords[i], got == 1783
                                          ? std::string("all 1783 bytes received")
                                          : "byte " + std::to_string(got) + " of 1783, about " +
                                                std::to_string(left) + " s left");
    }
    EXPECT_FALSE(Progress()->isTextVisible());
    EXPECT_EQ(Progress()->accessibleDescription(), QString());
}

TEST_F(ExchangeTest, RepliesInPiecesAndWithNoiseStillFillTheScreen) {
    struct Row {
        const char* what;
        SimulatorFaults faults;
    };
    SimulatorFaults oneByte;
    oneByte.oneByteChunks = true;
    oneByte.noiseBeforeReply = "AT\r\n#GPRS";  // a partial marker among the noise
    SimulatorFaults noise;
    noise.noiseBeforeReply = std::string("\0\x01noise END before the marker", 30);
    SimulatorFaults endUnused;
    endUnused.endInsideImageAt = DumpLayout::OffsetOf(0xD8);  // nothing is read there
    const Row rows[] = {
        {"one byte a read, the marker split, noise before it", oneByte},
        {"noise with an END and zero bytes before the marker", noise},
        {"END among the settings, in unused memory, is data", endUnused},
    };
    OpenPort("Test device", "115200");
    m_device.SetMemory(KnownImage());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_boxes.Clear();
        ShowRecord(CPelionMode());
        m_device.SetFaults(row.faults);
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
        EXPECT_EQ(ReadScreen(), KnownScreen());
        EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
    }
}

// A device that sends each reply in one burst.
class BurstDeviceTest : public ExchangeTest {
protected:
    BurstDeviceTest() : ExchangeTest(BurstDevice()) {}
    static SimulatorOptions BurstDevice() {
        SimulatorOptions options = FastDevice();
        options.baudRate = 0;
        return options;
    }
};

TEST_F(BurstDeviceTest, BytesAfterEndGoIntoTheDumpAndChangeNothing) {
    ScratchFolder data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.Path().string()};
    OpenPort("Test device", "115200");
    m_device.SetMemory(KnownImage());
    // Two frames queued right behind the download command: the window reads
    // nothing until the device has taken the second, so the "OK" to the
    // first is on the line by then and comes with the dump's "END".
    Click(IDC_DOWNLOAD);
    const std::string frame = "#GPRS1#" + std::string(
                                              "\x00\x06\x00\x0C\x31\x00\xD1\x30"
                                              "END",
                                              11);
    const std::string frames = frame + frame;
    ASSERT_EQ(m_device.Hear(frames), 0);
    ASSERT_TRUE(m_device.WaitForFrames(2, std::chrono::milliseconds{kWaitMs}));

    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
    EXPECT_EQ(ReadScreen(), KnownScreen());
    const std::string tail = "ENDOK";
    const std::string kept = KeptReply();
    ASSERT_GE(kept.size(), 7 + DumpLayout::kSize + tail.size());
    EXPECT_EQ(kept.substr(7 + DumpLayout::kSize, tail.size()), tail);
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
}

TEST_F(BurstDeviceTest, ANewDumpDuringTheParseWaitsUntilTheWorkerHasFinished) {
    OpenPort("Test device", "115200");
    m_device.SetMemory(KnownImage());
    CDeviceMemory changed = KnownImage();
    for (int i = 0; i < 4; ++i) changed.SetByte(0x00C1 + static_cast<std::size_t>(i), '9');
    Screen changedScreen = KnownScreen();
    changedScreen.admin = "55509999";

    // While the creator pauses after starting the parse worker, the device
    // sends a whole new dump (the frame behind the command shows it has).
    m_pauses.Stretch(0, [&] {
        m_device.SetMemory(changed);
        const std::string again = "#GPRS2##GPRS1#" + std::string(
                                                         "\x00\x03\x00\xD2\x00"
                                                         "END",
                                                         8);
        EXPECT_EQ(m_device.Hear(again), 0);
        EXPECT_TRUE(m_device.WaitForFrames(1, std::chrono::milliseconds{kWaitMs}));
        return 0ns;
    });
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] {
        return m_boxes.Texts().size() == 2 && Control(*m_dlg, IDC_DOWNLOAD)->isEnabled();
    })) << testing::PrintToString(m_boxes.Texts());
    // The second dump was parsed on its own, not behind the first.
    EXPECT_EQ(ReadScreen(), changedScreen);
    EXPECT_EQ(m_pauses.Nominal(), (std::vector<long>{100, 100}));
}

TEST_F(ExchangeTest, AShortReplyFillsWhatItReachedAndSaysSo) {
    struct Row {
        const char* what;
        SimulatorFaults faults;
        std::size_t arrived;
        bool relayMsg;  // offset 207
    };
    SimulatorFaults cut;
    cut.shortDump = 200;
    SimulatorFaults endInside;
    endInside.shortDump = 215;         // in the unused bytes after Relay Msg
    endInside.endInsideImageAt = 208;  // data, in unused memory: the last "END" ends the reply
    const Row rows[] = {{"the device stops after 200 bytes", cut, 200, false},
                        {"END inside a short reply", endInside, 215, true}};
    // A short reply ends once the line has been silent: on the test's clock.
    CReplyTimer::Clock::time_point now = CReplyTimer::Clock::now();
    View().SetClock([&now] { return now; });
    OpenPort("Test device", "115200");
    // Blank beyond page 0: fields a short reply does not reach show
    // nothing either way.
    CDeviceMemory memory = KnownImage();
    for (int address : {0x0100, 0x01F5, 0x0738}) {
        for (int i = 0; i < 7; ++i) memory.SetByte(static_cast<std::size_t>(address + i), ' ');
    }
    memory.SetByte(0x00D1, '1');  // Relay Msg ON: only the longer reply reaches it
    m_device.SetMemory(memory);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_boxes.Clear();
        m_device.SetFaults(row.faults);
        ShowRecord(CPelionMode());
        const std::uint64_t before = View().BytesReceived();
        Click(IDC_DOWNLOAD);
        const std::uint64_t reply = 7 + row.arrived + 3;
        ASSERT_TRUE(WaitFor([&] { return View().BytesReceived() >= before + reply; }));
        EXPECT_NE(EnabledControls(), AllControls()) << "the reply holds the controls";
        now += std::chrono::seconds(3);
        ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
        const Texts boxes = m_boxes.Texts();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "Complete receiver");
        EXPECT_NE(boxes[1].find("incomplete"), std::string::npos) << boxes[1];
        EXPECT_NE(boxes[1].find(std::to_string(row.arrived) + " of the 1816"), std::string::npos)
            << boxes[1];
        EXPECT_EQ(m_boxes.Boxes()[1].icon, BoxIcon::Exclamation);

        const Screen s = ReadScreen();
        // Reached: the fields at the start of the dump.
        EXPECT_EQ(s.password, "24680");
        EXPECT_EQ(s.admin, "55501234");
        EXPECT_TRUE(s.ssm);
        EXPECT_EQ(s.relayMsg, row.relayMsg);
        ASSERT_FALSE(s.guests.empty());
        EXPECT_EQ(s.guests.back(), (std::pair<std::string, std::string>{"25", "5550024"}));
        // Not reached: the page 1 guests and the times and values, 0 each.
        EXPECT_EQ(s.times, std::vector<std::string>(11, "0"));
        // Back to idle.
        EXPECT_EQ(EnabledControls(), AllControls());
        EXPECT_EQ(Progress()->value(), 0);
    }
}

// A line that echoes the command: the echo is skipped and the screen shows
// the device. A device whose values the field checks refuse: the fields show
// them as they came, and one box names them all.
TEST_F(ExchangeTest, AnEchoIsSkippedAndRefusedValuesAreNamedInOneBox) {
    OpenPort("Test device", "115200");
    SimulatorFaults echo;
    echo.echo = true;
    m_device.SetFaults(echo);
    m_device.SetMemory(KnownImage());
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] {
        return !m_boxes.Texts().empty() && Control(*m_dlg, IDC_DOWNLOAD)->isEnabled();
    }));
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
    EXPECT_EQ(ReadScreen(), KnownScreen());

    m_boxes.Clear();
    CDeviceMemory odd = KnownImage();
    for (int i = 0; i < 5; ++i) odd.SetByte(0x0002 + i, static_cast<std::uint8_t>("#GPRS"[i]));
    odd.SetByte(0x00E9, 32);  // Set Hour
    // Guest 2: text where digits belong.
    for (int i = 0; i < 7; ++i) odd.SetByte(0x0014 + i, static_cast<std::uint8_t>("12#4567"[i]));
    m_device.SetMemory(odd);
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] {
        return m_boxes.Texts().size() == 2 && Control(*m_dlg, IDC_DOWNLOAD)->isEnabled();
    })) << testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(m_boxes.Texts()[0], "Complete receiver");
    EXPECT_EQ(m_boxes.Texts()[1],
              "The device's reply holds values the field checks refuse; it may not be the "
              "device's own (a line that echoes or adds noise). Check them before you upload:\n"
              "Password: exactly 5 digits\nSet Hour: digits only, a number below 24\nGuest 2: "
              "digits only, up to 7");
    EXPECT_EQ(m_boxes.Boxes()[1].icon, BoxIcon::Exclamation);
    const Screen screen = ReadScreen();
    EXPECT_EQ(screen.password, "#GPRS");
    EXPECT_EQ(screen.admin, KnownScreen().admin);
}

TEST_F(ExchangeTest, TheDeviceHangingUpMidReplyClosesThePortAndSaysSo) {
    OpenPort("Test device", "115200");
    SimulatorFaults faults;
    faults.hangUpAfterBytes = 600;
    m_device.SetFaults(faults);
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] { return !m_boxes.Texts().empty(); }));
    ExpectDisconnected("The device on Test device was disconnected. ");
}

TEST_F(ExchangeTest, ClosingTheWindowDuringTheParseStopsTheWorker) {
    OpenPort("Test device", "115200");
    m_device.SetMemory(KnownImage());
    // Queued from inside the box, before the worker exists: the window goes
    // while the worker waits for its first call.
    bool closed = false;
    m_boxes.OnBox([&](const MessageBoxRequest& box) {
        if (box.text != CString(u"Complete receiver")) return;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                CloseWindow();
                closed = true;
            },
            Qt::QueuedConnection);
    });
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] { return closed; }));
    EXPECT_EQ(m_boxes.Texts(), Texts{"Complete receiver"});
    EXPECT_TRUE(LineIsFree(m_device.PortPath()));
}

TEST_F(ExchangeTest, HandlersWithThePortClosed) {
    struct Row {
        const char* what;
        std::function<void()> click;
        bool controlsStayEnabled;
    };
    const Row rows[] = {
        {"DownLoad", [&] { View().OnDownLoad(); }, false},
        {"Learn", [&] { View().OnLearn(); }, true},
        {"UpLoad", [&] { View().OnUpLoad(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        View().EnableControls(true);
        m_boxes.Clear();
        row.click();
        ASSERT_TRUE(WaitFor([&] { return !m_boxes.Texts().empty(); }));
        EXPECT_EQ(m_boxes.Texts(), Texts{"Serial port isn't open."});
        EXPECT_EQ(Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(), row.controlsStayEnabled);
        EXPECT_EQ(Text(*m_dlg, IDC_LEARN), "Learn");
    }
}

}  // namespace

// The driver's time-outs in the window, on a clock of the test's own: a
// device that never answers, or stops in the middle of its reply.
// The window on the silent line, its time-outs on the test's clock.
class SilentLineTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        ASSERT_FALSE(Silent().path.empty());
        View().SetClock([this] { return now; });
        OpenPort("Silent line", "9600");
        enabled = EnabledControls();
    }
    CReplyTimer::Clock::time_point now = CReplyTimer::Clock::now();
    std::set<int> enabled;
};

TEST_F(SilentLineTest, ASilentDeviceEndsDownLoadAndLearnWithABoxAndGivesTheControlsBack) {
    const struct {
        const char* what;
        int button;
        std::chrono::seconds wait;
        std::string box;
    } rows[] = {
        {"DownLoad", IDC_DOWNLOAD, std::chrono::seconds(10),
         "No answer from the device on Silent line within 10 s. Check the port and the line "
         "settings under Option."},
        {"Learn", IDC_LEARN, std::chrono::seconds(60),
         "No learning answer from the device on Silent line within 60 s. Check the port and the "
         "line settings under Option."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_boxes.Clear();
        Click(row.button);
        EXPECT_NE(EnabledControls(), enabled) << "the wait holds the controls";
        now += row.wait;
        ASSERT_TRUE(WaitFor([&] {
            return !m_boxes.Texts().empty() && EnabledControls() == enabled;
        })) << testing::PrintToString(m_boxes.Texts());
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{row.box});
        EXPECT_EQ(Text(*m_dlg, IDC_LEARN), "Learn");
    }
}

// A reply that falls silent without any "END" is not the device's memory:
// one box, the screen as it was, the controls back.
TEST_F(SilentLineTest, AReplyWithoutItsEndIsAFailedDownloadThatKeepsTheScreen) {
    const std::string image = KnownImage().Dump();
    for (const std::size_t bytes :
         {std::size_t{0}, std::size_t{1}, std::size_t{500}, std::size_t{1815}}) {
        SCOPED_TRACE(bytes);
        m_boxes.Clear();
        CPelionMode shown = ReferenceRecord();
        ShowRecord(shown);
        const Screen before = ReadScreen();
        const std::uint64_t received = View().BytesReceived();
        Click(IDC_DOWNLOAD);
        ASSERT_TRUE(Silent().Send("#GPRS2#" + image.substr(0, bytes)));
        ASSERT_TRUE(WaitFor([&] { return View().BytesReceived() >= received + 7 + bytes; }));
        EXPECT_NE(EnabledControls(), enabled) << "the reply holds the controls";
        now += std::chrono::seconds(3);
        ASSERT_TRUE(WaitFor([&] {
            return !m_boxes.Texts().empty() && EnabledControls() == enabled;
        })) << testing::PrintToString(m_boxes.Texts());
        EXPECT_EQ(m_boxes.Texts(),
                  std::vector<std::string>{"The reply of the device on Silent line stopped after " +
                                           std::to_string(7 + bytes) +
                                           " bytes without its end, so it is not the device's "
                                           "settings. The screen keeps what it showed; try "
                                           "DownLoad again."});
        EXPECT_EQ(ReadScreen(), before);
        EXPECT_EQ(Progress()->value(), 0);
    }
}

TEST_F(SilentLineTest, AReplyThatFallsSilentEndsShortWithTheFieldsItReached) {
    Click(IDC_DOWNLOAD);
    const std::string image = KnownImage().Dump();
    // A short reply: its END, then silence.
    ASSERT_TRUE(Silent().Send("#GPRS2#" + image.substr(0, 0xD1) + "END"));
    ASSERT_TRUE(WaitFor([&] { return View().BytesReceived() >= 7 + 0xD1 + 3; }));
    now += std::chrono::seconds(3);
    ASSERT_TRUE(WaitFor([&] {
        return m_boxes.Texts().size() == 2 && EnabledControls() == enabled;
    })) << testing::PrintToString(m_boxes.Texts());
    EXPECT_EQ(m_boxes.Texts()[0], "Complete receiver");
    EXPECT_EQ(
        m_boxes.Texts()[1].rfind("The device's reply was incomplete: 209 of the 1816 bytes", 0), 0u)
        << m_boxes.Texts()[1];
    // The fields the reply reached, and not those beyond.
    const Screen screen = ReadScreen();
    EXPECT_EQ(screen.admin, KnownScreen().admin);
    EXPECT_EQ(screen.password, KnownScreen().password);
    EXPECT_EQ(screen.relayMsgLabel, "OFF");
    EXPECT_EQ(screen.times, std::vector<std::string>(11, "0"));

    // The rest of the reply, after its time-out, is nobody's answer.
    m_boxes.Clear();
    ASSERT_TRUE(Silent().Send(image.substr(0xD1) + "END"));
    ASSERT_TRUE(WaitFor([&] { return View().BytesReceived() >= 7 + 1816 + 6; }));
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(EnabledControls(), enabled);
}
