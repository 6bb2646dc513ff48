// The device link both faces use: on a port double it owns, with a clock and
// pauses of the test's own, and opening a port by name, against the
// simulated device on a pseudo-terminal. Backups go to a scratch folder.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backups.h"
#include "DeviceImages.h"
#include "DeviceLink.h"
#include "FakeDevicePort.h"
#include "PelionSimulator.h"
#include "Pauses.h"
#include "Profile.h"
#include "QueueTarget.h"
#include "Serial.h"
#include "ReferenceRecord.h"
#include "ReplyDump.h"
#include "SameSettings.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"

namespace {

using namespace std::chrono_literals;
using Clock = CDeviceLink::Clock;

// The kit's receive bit, with a port error in the high word that the link
// must not take for event bits.
constexpr std::uintptr_t kReceivedWithError = 0x0001 | (std::uintptr_t{0x7F} << 16);

// A whole reply is the 7-byte marker, the image and the 3-byte trailer. Tests also cut this string
// by position, so the settings begin at offset 7.
std::string Reply(const std::string& image) { return "#GPRS2#" + image + "END"; }

// What the link tells its face, as text.
class Face : public IDeviceLinkListener {
public:
    void OnBusy(bool) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnNotice(const SNotice& notice) override {
        notices.push_back(notice.kind);
        ports.push_back(notice.port);
    }
    void OnLearning(bool, bool) override {}
    void OnRecord(const CPelionMode& record, std::size_t arrived) override {
        records.push_back(record);
        settingsArrived = arrived;
        if (link) link->RecordShown();
    }
    void OnPortLost() override { ++lost; }
    void OnBackupFailed(const std::string& text) override { backupFailures.push_back(text); }

    CDeviceLink* link = nullptr;
    std::vector<SNotice::EKind> notices;
    std::vector<std::string> ports;  // of each notice
    std::vector<CPelionMode> records;
    std::size_t settingsArrived = 0;
    int lost = 0;
    std::vector<std::string> backupFailures;
};

// A link on a port double, its backups in a scratch folder.
struct OnDouble {
    OnDouble() { face.link = &link; }
    // Puts bytes on the line and tells the link, as the kit would.
    void Arrive(const std::string& bytes) {
        port.incoming += bytes;
        while (!port.incoming.empty()) link.OnPortEvent(kReceivedWithError);
    }
    std::vector<backups::Set> Backups() const { return backups::List(backups::Folder()); }

    ScratchFolder scratch;
    ScopedEnv dataHome{"XDG_DATA_HOME", scratch.Path().string()};
    std::unique_ptr<CFakeDevicePort> ownPort = std::make_unique<CFakeDevicePort>();
    CFakeDevicePort& port = *ownPort;
    Face face;
    // The link owns the double; the test looks at it through port.
    CDeviceLink link{std::move(ownPort), face};
};

// The image comes from the simulated device after it took the reference frames, so it is what such
// a device would dump and not what the decoder under test expects.
std::string ReferenceImage() { return AfterUpload(ReferenceRecord()).Dump(); }

// The link's plan of a whole record, without a backup of the device.
upload_plan::SPlan PlanOf(const CDeviceLink& link, const CPelionMode& record,
                          bool changesOnly = false) {
    upload_plan::SAsk ask;
    ask.wanted = upload_plan::Whole(record);
    ask.changesOnly = changesOnly;
    ask.backup = false;
    return link.PlanUpload(ask);
}

// The whole upload of plan, on the test's hooks.
EUploadEnd UploadOf(CDeviceLink& link, const upload_plan::SPlan& plan, SUploadHooks hooks) {
    hooks.plan = [plan] { return std::optional<upload_plan::SPlan>(plan); };
    return link.Upload(hooks);
}

TEST(DeviceLink, ADownloadUnpacksTheEventsKnowsTheDeviceAndKeepsItsBackup) {
    OnDouble b;
    b.link.Download();
    EXPECT_EQ(b.port.writes, (std::vector<std::string>{"#GPRS2#"}));
    const std::string reply = Reply(ReferenceImage());
    b.Arrive(reply);

    ASSERT_EQ(b.face.records.size(), 1u);
    ExpectSameSettings(b.face.records[0], ReferenceRecord());
    EXPECT_TRUE(b.link.ExchangeEnd().gotRecord);
    EXPECT_TRUE(b.link.DeviceKnown());
    // Nothing differs from what the device holds.
    EXPECT_TRUE(PlanOf(b.link, ReferenceRecord(), true).sending.empty());

    const std::vector<backups::Set> sets = b.Backups();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].kind, "download");
    EXPECT_EQ(sets[0].port, "COM3");
    // The session's dump is what the backup's reply holds.
    std::string bin;
    for (const std::string& path : sets[0].paths) {
        if (path.ends_with(".bin")) bin = profile::ReadFile(path);
    }
    EXPECT_EQ(bin, reply);
}

TEST(DeviceLink, AnUploadRunsItsStepsOnPausesFromOutsideAndKeepsItsBackup) {
    OnDouble b;
    b.link.Download();
    b.Arrive(Reply(ReferenceImage()));
    b.port.writes.clear();
    b.face.notices.clear();
    CPelionMode record = ReferenceRecord();
    record.m_admin = u"55509999";
    const std::vector<std::string> frames = FramesOf(record);
    std::vector<std::chrono::milliseconds> pauses;
    SUploadHooks hooks;
    hooks.pause = [&](std::chrono::milliseconds pause) {
        pauses.push_back(pause);
        return true;
    };
    EXPECT_EQ(UploadOf(b.link, PlanOf(b.link, record), hooks), EUploadEnd::EDone);

    ASSERT_EQ(b.port.writes.size(), 2 * frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(b.port.writes[2 * i], "#GPRS1#");
        EXPECT_EQ(b.port.writes[2 * i + 1], frames[i]);
    }
    EXPECT_EQ(pauses.size(), 2 * frames.size());
    EXPECT_FALSE(b.link.UploadWroteNothing());
    EXPECT_EQ(b.face.notices, (std::vector<SNotice::EKind>{SNotice::ECompleteSet}));
    // A whole upload is what the device holds now.
    EXPECT_TRUE(b.link.UploadResult().whole);
    EXPECT_TRUE(b.link.DeviceKnown());
    EXPECT_TRUE(PlanOf(b.link, record, true).sending.empty());

    const std::vector<backups::Set> sets = b.Backups();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].kind, "upload");
    EXPECT_EQ(profile::Parse(profile::ReadFile(sets[0].paths.front())).m_admin, u"55509999");
}

TEST(DeviceLink, AChangesOnlyUploadSendsWhatDiffersFromTheLastDownload) {
    OnDouble b;
    b.link.Download();
    b.Arrive(Reply(ReferenceImage()));
    CPelionMode changed = ReferenceRecord();
    changed.m_admin = u"55509999";
    const std::vector<std::string> frames = FramesOf(changed);
    const std::vector<std::string> sending = PlanOf(b.link, changed, true).sending;
    ASSERT_FALSE(sending.empty());
    ASSERT_LT(sending.size(), frames.size());

    b.port.writes.clear();
    SUploadHooks hooks;
    hooks.pause = [](std::chrono::milliseconds) { return true; };
    EXPECT_EQ(UploadOf(b.link, PlanOf(b.link, changed, true), hooks), EUploadEnd::EDone);
    EXPECT_EQ(b.port.writes.size(), 2 * sending.size());
    EXPECT_TRUE(b.link.UploadResult().changesOnly);
    EXPECT_EQ(b.link.UploadResult().framesSent, sending.size());
}

// Abandoned in the pause between the second frame's command and the frame:
// the frame still follows its command, after the command's whole pause, and
// nothing after it.
TEST(DeviceLink, AnUploadAbandonedInAPauseEndsInterrupted) {
    OnDouble b;
    int pauses = 0;
    std::vector<std::chrono::milliseconds> settled;
    SUploadHooks hooks;
    hooks.pause = [&](std::chrono::milliseconds) { return ++pauses < 3; };
    hooks.settle = [&](std::chrono::milliseconds pause) { settled.push_back(pause); };
    const upload_plan::SPlan plan = PlanOf(b.link, ReferenceRecord());
    EXPECT_EQ(UploadOf(b.link, plan, hooks), EUploadEnd::EInterrupted);
    ASSERT_EQ(b.port.writes.size(), 4u);
    EXPECT_EQ(b.port.writes[2], "#GPRS1#");
    EXPECT_EQ(b.port.writes[3], plan.sending[1]);
    EXPECT_EQ(settled, std::vector<std::chrono::milliseconds>{kCommandPause});
    EXPECT_EQ(b.link.FramesSent(), 2);
}

TEST(DeviceLink, LearningEndsInAValue) {
    const struct {
        const char* answer;
        ELearnOutcome outcome;
    } rows[] = {
        {"#LEARN#OKEND", ELearnOutcome::ELearned},
        {"#LEARN#EREND", ELearnOutcome::EFailed},
        {"#LEARN#END", ELearnOutcome::ENone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        OnDouble b;
        b.link.Learn();
        EXPECT_FALSE(b.link.ExchangeEnd().learnAnswered);
        b.Arrive(row.answer);
        EXPECT_TRUE(b.link.ExchangeEnd().learnAnswered);
        EXPECT_EQ(b.link.ExchangeEnd().learned, row.outcome);
        EXPECT_FALSE(b.link.ExchangeEnd().noAnswer);
    }
}

TEST(DeviceLink, WaitsEndOnTheOutsideClockAndNotBefore) {
    const struct {
        const char* what;
        bool learn;
        std::chrono::milliseconds quiet;  // the last look without an end
        std::chrono::milliseconds ends;
    } rows[] = {
        {"a download", false, 9999ms, 10000ms},
        {"learning", true, 59999ms, 60000ms},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OnDouble b;
        Clock::time_point now{};
        b.link.SetClock([&] { return now; });
        row.learn ? b.link.Learn() : b.link.Download();
        EXPECT_EQ(b.link.NextDeadline(), Clock::time_point{} + row.ends);
        now = Clock::time_point{} + row.quiet;
        EXPECT_TRUE(b.link.Tick());
        EXPECT_FALSE(b.link.ExchangeEnd().noAnswer);
        now = Clock::time_point{} + row.ends;
        EXPECT_TRUE(b.link.Tick());
        EXPECT_TRUE(b.link.ExchangeEnd().noAnswer);
        EXPECT_EQ(b.face.notices.back(), row.learn ? SNotice::ENoLearnAnswer : SNotice::ENoReply);
        EXPECT_EQ(b.link.NextDeadline(), Clock::time_point::max());
    }
}

TEST(DeviceLink, AReplyThatFallsSilentEndsShortAtTheGapOfTheLinesRate) {
    OnDouble b;
    Clock::time_point now{};
    b.link.SetClock([&] { return now; });
    // At 110 baud three chunks take longer than the gap.
    b.link.SetReplyTimes(SReplyTimes{}, 110);
    EXPECT_EQ(b.link.ReplyGap(), 8730ms);
    b.link.Download();
    now += 1s;
    b.Arrive(Reply(ReferenceImage()).substr(0, 7 + 300) + "END");
    EXPECT_EQ(b.link.NextDeadline(), now + 8730ms);
    now += 8730ms;
    b.link.Tick();
    EXPECT_TRUE(b.link.ExchangeEnd().cutShort);
    ASSERT_EQ(b.face.records.size(), 1u);
    EXPECT_EQ(b.face.settingsArrived, 300u);
    // A short download is no base for leaving frames out.
    EXPECT_FALSE(b.link.DeviceKnown());
}

// A line that never stops: noise before any marker, then a reply without
// END. What the link keeps stays within its bounds whatever comes, the reply
// ends at its size limit and the sentence says so; a reply that trickles in
// just inside every gap ends at its deadline.
TEST(DeviceLink, WhatAnEndlessLineSendsIsKeptWithinBounds) {
    OnDouble b;
    Clock::time_point now{};
    b.link.SetClock([&] { return now; });
    b.link.Capture(true);
    b.link.StartTrace();
    b.link.Download();
    const std::string noise(64 * 1024, 'x');
    for (int i = 0; i < 64; ++i) b.Arrive(noise);  // 4 MiB without a marker
    EXPECT_LE(b.link.Captured().size(), 128u * 1024);
    EXPECT_LE(b.link.TraceText().size(), 5u * 1024 * 1024);
    b.Arrive("#GPRS2#" + std::string(10000, '7'));
    EXPECT_EQ(b.link.ExchangeEnd().brokenReply, 7 + CReplyDump::kMaxTaken);
    EXPECT_EQ(b.link.ReplyEndSentence(),
              "the reply went on past 2850 bytes, longer than any the device sends, without its "
              "end");
    EXPECT_NE(b.link.Captured().find("#GPRS2#"), std::string::npos);

    // A byte every 1.9 s keeps the gap from running out; the deadline does.
    OnDouble slow;
    slow.link.SetClock([&] { return now; });
    slow.link.Download();
    slow.Arrive("#GPRS2#" + ReferenceImage().substr(0, 100) + "END");
    const Clock::time_point began = now;
    while (!slow.link.ExchangeEnd().gotRecord && now - began < 1h) {
        now += 1900ms;
        slow.Arrive("7");
        slow.link.Tick();
    }
    EXPECT_TRUE(slow.link.ExchangeEnd().cutShort);
    EXPECT_EQ(slow.link.ExchangeEnd().replyEnding, SNotice::EDeadline);
    EXPECT_LE(now - began, WholeReplyAllowance(SReplyTimes{}.gap, 9600) + 1900ms);
    EXPECT_EQ(slow.face.settingsArrived, 100u);
    EXPECT_EQ(slow.link.ReplyEndSentence().rfind("the reply took longer than ", 0), 0u)
        << slow.link.ReplyEndSentence();
}

TEST(DeviceLink, APortLostEndsTheExchangeAndForgetsTheDevice) {
    OnDouble b;
    b.link.Download();
    b.Arrive(Reply(ReferenceImage()));
    ASSERT_TRUE(b.link.DeviceKnown());
    b.link.Download();
    b.port.readError = EIO;
    b.Arrive("#GPRS2#");
    EXPECT_EQ(b.face.lost, 1);
    EXPECT_TRUE(b.link.ExchangeEnd().lost);
    EXPECT_FALSE(b.link.DeviceKnown());
}

// The link reads its port as the events say, a read at most 256 bytes, and
// tells the session what came and when the line is gone.
TEST(DeviceLink, ReadsThePortWhenItsEventsSayBytesOrTroubleCame) {
    constexpr std::uintptr_t kLineStateChange = 0x0008;
    constexpr std::uintptr_t kLineError = 0x0080;
    const std::string reply = Reply(ReferenceImage());
    {
        OnDouble b;
        b.link.Download();
        b.port.incoming = reply;
        b.link.OnPortEvent(kLineStateChange);
        EXPECT_EQ(b.port.incoming.size(), reply.size());
        // A line error without a hang-up reads what is there and ends nothing.
        int reads = 0;
        while (!b.port.incoming.empty() && reads < 100) {
            b.link.OnPortEvent(reads == 0 ? kLineError : kReceivedWithError);
            ++reads;
        }
        EXPECT_EQ(reads, 8);  // 1826 bytes
        EXPECT_EQ(b.face.records.size(), 1u);
        b.link.OnPortEvent(kLineError);
        EXPECT_EQ(b.face.notices, (std::vector<SNotice::EKind>{SNotice::ECompleteReceiver}));
        EXPECT_EQ(b.face.lost, 0);
    }
    // The read that brings the last bytes says the device is gone: the bytes
    // count, the loss is told once, and the port is read no more.
    OnDouble b;
    b.link.Learn();
    b.port.incoming = "#LEARN#OK" + std::string(500, 'x');
    b.port.readError = EIO;
    for (int i = 0; i < 3; ++i) b.link.OnPortEvent(kReceivedWithError);
    EXPECT_TRUE(b.port.incoming.empty());
    EXPECT_EQ(b.face.lost, 1);
    EXPECT_EQ(b.face.notices, (std::vector<SNotice::EKind>{SNotice::EDisconnected}));
    b.port.incoming = "END";
    b.link.OnPortEvent(kReceivedWithError);
    EXPECT_EQ(b.port.incoming, "END");
    EXPECT_FALSE(b.link.ExchangeEnd().learnAnswered);
    EXPECT_EQ(b.face.lost, 1);
}

// The session asks for its commands to be written; the link writes them on
// its port, and a closed port or a failed write is what the session hears.
// The notices that say where name the port.
TEST(DeviceLink, WritesTheSessionsCommandsAndNamesItsPortInTheNotices) {
    {
        OnDouble b;
        b.port.open = false;
        b.link.Download();
        b.link.Learn();
        EXPECT_EQ(UploadOf(b.link, PlanOf(b.link, ReferenceRecord()), {}), EUploadEnd::ENotSent);
        EXPECT_TRUE(b.port.writes.empty());
        EXPECT_EQ(b.face.notices, std::vector<SNotice::EKind>(3, SNotice::EPortNotOpen));
        EXPECT_EQ(b.face.ports, std::vector<std::string>(3, ""));
    }
    {
        OnDouble b;
        b.port.writeError = EIO;
        b.link.Learn();
        EXPECT_EQ(b.face.lost, 1);
        EXPECT_EQ(b.face.notices, (std::vector<SNotice::EKind>{SNotice::EDisconnected}));
        EXPECT_EQ(b.face.ports, (std::vector<std::string>{"COM3"}));
        EXPECT_FALSE(b.link.ExchangeEnd().learnAnswered);
    }
    OnDouble b;
    Clock::time_point now{};
    b.link.SetClock([&] { return now; });
    b.link.Download();
    b.Arrive(Reply(ReferenceImage()));
    b.link.Download();
    b.Arrive("#GPRS2#" + ReferenceImage().substr(0, 100));
    now += 1h;
    b.link.Tick();
    b.link.Download();
    now += 1h;
    b.link.Tick();
    b.link.Learn();
    now += 1h;
    b.link.Tick();
    EXPECT_EQ(b.port.writes, (std::vector<std::string>{"#GPRS2#", "#GPRS2#", "#GPRS2#", "#LEARN#"}));
    EXPECT_EQ(b.face.notices,
              (std::vector<SNotice::EKind>{SNotice::ECompleteReceiver, SNotice::EReplyBroken,
                                           SNotice::ENoReply, SNotice::ENoLearnAnswer}));
    EXPECT_EQ(b.face.ports, std::vector<std::string>(4, "COM3"));
    SUploadHooks hooks;
    hooks.pause = [](std::chrono::milliseconds) { return true; };
    EXPECT_EQ(UploadOf(b.link, PlanOf(b.link, ReferenceRecord()), hooks), EUploadEnd::EDone);
    EXPECT_EQ(b.face.notices.back(), SNotice::ECompleteSet);
    EXPECT_EQ(b.face.ports.back(), "");
}

TEST(DeviceLink, BackupsAreKeptOnlyWhenAskedAndAFailureIsToldOnce) {
    {
        OnDouble b;
        b.link.KeepBackups(false);
        b.link.Download();
        b.Arrive(Reply(ReferenceImage()));
        EXPECT_TRUE(b.Backups().empty());
        EXPECT_TRUE(b.face.backupFailures.empty());
    }
    OnDouble b;
    // A file where the data folder should be: no backup can be kept.
    const std::string blocked = b.scratch.File("blocked", "x");
    ScopedEnv dataHome{"XDG_DATA_HOME", blocked};
    for (int i = 0; i < 2; ++i) {
        b.link.Download();
        b.Arrive(Reply(ReferenceImage()));
    }
    EXPECT_EQ(b.face.records.size(), 2u);
    EXPECT_EQ(b.face.backupFailures.size(), 1u);
}

// The link owning its port, opened by the name the user gave.
class OwnedLink : public ::testing::Test {
protected:
    void SetUp() override {
        SimulatorOptions options;
        // Must be the same rate as in Line(), which the tests open the port with.
        options.baudRate = 115200;
        options.learnDelay = 10ms;
        m_device = std::make_unique<CPelionSimulator>(options);
        ASSERT_EQ(m_device->Start(), 0);
        // Gives the running simulator the reference record, so a download has known contents to
        // compare with.
        m_device->SetMemory(AfterUpload(ReferenceRecord()));
        m_face.link = &m_link;
    }
    SLineSettings Line() const {
        SLineSettings line;
        line.baudRate = 115200;
        return line;
    }

    ScratchFolder m_scratch;
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_scratch.Path().string()};
    std::unique_ptr<CPelionSimulator> m_device;
    Face m_face;
    // Constructed with the listener alone, the link has a port of its own. It is declared after
    // the simulator and is therefore destroyed before it.
    CDeviceLink m_link{m_face};
};

TEST_F(OwnedLink, OpensByNameDownloadsAndLearnsFeedingItsOwnEvents) {
    const SPortOpen opened = m_link.Open(m_device->PortPath(), Line());
    ASSERT_TRUE(opened.Opened()) << opened.reason;
    EXPECT_EQ(m_link.PortName(), m_device->PortPath());

    // Capturing is switched on around the download only, so the captured bytes are one complete
    // reply and can be compared as a whole.
    m_link.Capture(true);
    m_link.Download();
    // No one feeds events from outside here. Await has the link handle its own port's events until
    // the condition holds.
    m_link.Await([&] { return m_link.ExchangeEnd().gotRecord; });
    m_link.Capture(false);
    ASSERT_EQ(m_face.records.size(), 1u);
    ExpectSameSettings(m_face.records[0], ReferenceRecord());
    EXPECT_EQ(m_link.Captured(), Reply(ReferenceImage()));

    m_link.Learn();
    m_link.Await([&] { return m_link.ExchangeEnd().learnAnswered; });
    EXPECT_EQ(m_link.ExchangeEnd().learned, ELearnOutcome::ELearned);
    EXPECT_EQ(m_link.Close(), 0);
}

// An owner with an event loop of its own: each event is announced with the
// kit's message, and each announcement feeds one event on the owner's
// thread; nothing is fed until then.
TEST_F(OwnedLink, AnnouncesEachEventAndFeedsOneForEachAnnouncement) {
    QueueTarget owner;
    m_link.AnnounceEventsTo(&owner);
    ASSERT_TRUE(m_link.Open(m_device->PortPath(), Line(), "Test device").Opened());
    EXPECT_EQ(m_link.PortName(), "Test device");
    m_link.Download();
    int announced = 0;
    while (m_face.records.empty()) {
        const std::optional<PostedMessage> message = owner.Take(5s);
        ASSERT_TRUE(message.has_value()) << "no announcement after " << announced;
        EXPECT_EQ(message->message, CSerialWnd::DefaultComMsg());
        ++announced;
        const std::uint64_t before = m_link.BytesReceived();
        m_link.FeedAnnounced();
        // A receive notification is outstanding until its read, so every
        // announcement has bytes to read behind it.
        EXPECT_GT(m_link.BytesReceived(), before) << "announcement " << announced;
    }
    ExpectSameSettings(m_face.records[0], ReferenceRecord());
    EXPECT_GE(announced, 2) << "the reply comes in reads of at most 256 bytes";
    EXPECT_TRUE(m_link.DeviceKnown());

    // Closing forgets the device; the announcements stop with the port.
    m_link.ClosePort();
    EXPECT_FALSE(m_link.IsOpen());
    EXPECT_FALSE(m_link.DeviceKnown());
    while (owner.Take(0ms)) m_link.FeedAnnounced();
    EXPECT_FALSE(owner.Take(100ms).has_value());
}

TEST_F(OwnedLink, AFailedOpenSaysWhy) {
    // A name inside the scratch folder is sure not to exist, whatever ports the machine has.
    const SPortOpen opened = m_link.Open((m_scratch.Path() / "ttyNONE").string(), Line());
    EXPECT_EQ(opened.kind, SPortOpen::ENoDevice);
    EXPECT_EQ(opened.reason, "There is no port " + (m_scratch.Path() / "ttyNONE").string() + ".");
}

TEST_F(OwnedLink, AStopEndsTheWaitAndEveryLaterOne) {
    ASSERT_TRUE(m_link.Open(m_device->PortPath(), Line()).Opened());
    m_link.Stop();
    m_link.Learn();
    // Without the stop this would wait the whole learning time.
    m_link.Await([] { return false; });
    EXPECT_TRUE(m_link.Stopped());
    // The stop is not used up by the first wait: an hour's feeding also comes back with false.
    EXPECT_FALSE(m_link.FeedFor(1h));
}

}  // namespace
