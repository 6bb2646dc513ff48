// The upload plan both faces ask: on a link over a port double, the read it
// asks for before writing and what a failed or short read leaves on the line
// (the command that asked, nothing more); and the same plan for the window's
// screen and the command line's profile of the same settings. Backups go to a
// scratch folder.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backups.h"
#include "DeviceImages.h"
#include "DeviceLink.h"
#include "FakeDevicePort.h"
#include "MemoryMap.h"
#include "Profile.h"
#include "QuietLinkListener.h"
#include "ReferenceRecord.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "UploadPlan.h"

namespace {

using namespace std::chrono_literals;
using Clock = CDeviceLink::Clock;
using upload_plan::EStep;

std::string Reply(const std::string& image) { return "#GPRS2#" + image + "END"; }

// Hears nothing but the record, which it has shown at once.
class Face : public CQuietLinkListener {
public:
    void OnRecord(const CPelionMode&, std::size_t) override {
        if (link) link->RecordShown();
    }
    CDeviceLink* link = nullptr;
};

// A link that owns a port double, its backups in a scratch folder.
struct OnDouble {
    OnDouble() {
        face.link = &link;
        link.SetClock([this] { return now; });
    }
    void Arrive(const std::string& bytes) {
        port.incoming += bytes;
        while (!port.incoming.empty()) link.OnPortEvent(0x0001);
    }
    // The line stays silent until every wait has run out.
    void Silence() {
        now += 1h;
        link.Tick();
    }

    ScratchFolder scratch;
    ScopedEnv dataHome{"XDG_DATA_HOME", scratch.Path().string()};
    std::unique_ptr<CFakeDevicePort> ownPort = std::make_unique<CFakeDevicePort>();
    CFakeDevicePort& port = *ownPort;
    Face face;
    // The link owns the double; the test looks at it through port.
    CDeviceLink link{std::move(ownPort), face};
    Clock::time_point now{};
};

// The device holds the reference record; the screen has one guest more.
std::string DeviceImage() { return AfterUpload(ReferenceRecord()).Dump(); }
CPelionMode Edited() {
    CPelionMode record = ReferenceRecord();
    record.m_guests[5] = u"5550005";
    return record;
}

upload_plan::SAsk AskFor(const CPelionMode& record) {
    upload_plan::SAsk ask;
    ask.wanted = upload_plan::Whole(record);
    ask.baudRate = 115200;
    return ask;
}

TEST(UploadPlan, AFailedOrShortReadBeforeWritingSendsNothing) {
    const std::string whole = Reply(DeviceImage());
    struct Row {
        const char* what;
        std::string reply;  // then silence
        long readError;
        std::string_view refusal;
    };
    const Row rows[] = {
        {"no answer", "", 0, upload_plan::kReadFailed},
        {"a reply without its end", whole.substr(0, 7 + 400), 0, upload_plan::kReadFailed},
        {"a reply cut short at an end", whole.substr(0, 7 + 400) + "END", 0,
         upload_plan::kReadShort},
        {"the device hung up", "#GPRS2#", EIO, upload_plan::kReadFailed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OnDouble b;
        const upload_plan::SAsk ask = AskFor(Edited());
        ASSERT_EQ(b.link.PlanUpload(ask).step, EStep::EReadFirst);
        b.link.ReadBeforeUpload();
        EXPECT_TRUE(b.link.ReadingBeforeUpload());
        // Until the read has ended the plan still waits for it.
        EXPECT_EQ(b.link.PlanUpload(ask).step, EStep::EReadFirst);
        b.port.readError = row.readError;
        if (!row.reply.empty()) b.Arrive(row.reply);
        b.Silence();
        EXPECT_FALSE(b.link.ReadingBeforeUpload());

        const upload_plan::SPlan plan = b.link.PlanUpload(ask);
        EXPECT_EQ(plan.step, EStep::ERefused);
        EXPECT_EQ(plan.refusal, row.refusal);
        EXPECT_TRUE(plan.readFailed);
        EXPECT_TRUE(plan.sending.empty());
        // Without a backup the user may still send the whole screen; a
        // changes-only upload or a profile that leaves settings out may not.
        upload_plan::SAsk without = ask;
        without.backup = false;
        EXPECT_EQ(b.link.PlanUpload(without).step, EStep::ESend);
        without.changesOnly = true;
        EXPECT_EQ(b.link.PlanUpload(without).step, EStep::ERefused);
        SUploadHooks hooks;
        hooks.plan = [&plan] { return std::optional<upload_plan::SPlan>(plan); };
        EXPECT_EQ(b.link.Upload(hooks), EUploadEnd::ENotSent);
        EXPECT_EQ(b.port.writes, std::vector<std::string>{"#GPRS2#"});
        EXPECT_TRUE(b.link.UploadWroteNothing());
        // No backup claims to hold what was sent.
        for (const backups::Set& set : backups::List(backups::Folder()))
            EXPECT_NE(set.kind, "upload");
    }
}

TEST(UploadPlan, AWholeReadBeforeWritingIsTheBackupAndTheBaseOfTheChanges) {
    OnDouble b;
    const upload_plan::SAsk ask = AskFor(Edited());
    b.link.ReadBeforeUpload();
    b.Arrive(Reply(DeviceImage()));
    const upload_plan::SPlan plan = b.link.PlanUpload(ask);
    ASSERT_EQ(plan.step, EStep::ESend);
    EXPECT_EQ(plan.sending, FramesOf(Edited()));
    ASSERT_TRUE(plan.changes.has_value());
    ASSERT_EQ(plan.changes->changes.size(), 1u);
    EXPECT_EQ(profile::ChangeLine(plan.changes->changes[0]), "Guest 6: (empty) -> 5550005");

    // The read's backup holds what the device held before anything is written.
    const std::vector<backups::Set> sets = backups::List(backups::Folder());
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].kind, "download");
    std::string json;
    for (const std::string& path : sets[0].paths)
        if (path.ends_with(".json")) json = profile::ReadFile(path);
    EXPECT_EQ(AfterUpload(profile::Parse(json)).Dump(), DeviceImage());

    b.port.writes.clear();
    SUploadHooks hooks;
    hooks.plan = [&plan] { return std::optional<upload_plan::SPlan>(plan); };
    hooks.pause = [](std::chrono::milliseconds) { return true; };
    EXPECT_EQ(b.link.Upload(hooks), EUploadEnd::EDone);
    EXPECT_EQ(b.port.writes.size(), 2 * plan.sending.size());
}

// The window asks with its screen, the command line with a profile file of
// the same settings, maybe leaving some out: the device gets the same frames.
TEST(UploadPlan, TheScreenAndAProfileOfTheSameSettingsPlanTheSame) {
    const std::string device = DeviceImage().substr(0, DumpLayout::kSize);
    const CPelionMode screen = Edited();
    std::string partialJson = profile::Write(screen);
    // The password left out: the device's, the same, fills it.
    const std::string key = "\"password\"";
    const std::size_t at = partialJson.find(key);
    ASSERT_NE(at, std::string::npos);
    partialJson.erase(at, partialJson.find('\n', at) - at + 1);
    const struct {
        const char* what;
        profile::Parsed wanted;
        bool whole;
    } faces[] = {
        {"a whole profile", profile::ParseGiven(profile::Write(screen)), true},
        {"a profile without the password", profile::ParseGiven(partialJson), false},
    };
    for (const bool changesOnly : {false, true}) {
        upload_plan::SAsk window = AskFor(screen);
        window.changesOnly = changesOnly;
        const upload_plan::SPlan fromWindow = upload_plan::Plan(window, device);
        ASSERT_EQ(fromWindow.step, EStep::ESend);
        EXPECT_EQ(fromWindow.sending.size(), changesOnly ? 1u : fromWindow.frames.size());
        for (const auto& face : faces) {
            SCOPED_TRACE(face.what);
            ASSERT_EQ(face.wanted.Missing().empty(), face.whole);
            upload_plan::SAsk cli = window;
            cli.wanted = face.wanted;
            const upload_plan::SPlan fromCli = upload_plan::Plan(cli, device);
            ASSERT_EQ(fromCli.step, EStep::ESend);
            EXPECT_EQ(fromCli.frames, fromWindow.frames);
            EXPECT_EQ(fromCli.sending, fromWindow.sending);
            EXPECT_EQ(fromCli.time, fromWindow.time);
            EXPECT_EQ(fromCli.changes->changes, fromWindow.changes->changes);
            EXPECT_EQ(fromCli.Summary(), fromWindow.Summary());
        }
    }
}

TEST(UploadPlan, AShortDumpsMarkIsRefusedWithItsRemedyBeforeAnyRead) {
    CPelionMode marked = Edited();
    marked.m_dumpMissing = DumpLayout::kSize - 900;
    for (const bool backup : {true, false}) {
        upload_plan::SAsk ask = AskFor(marked);
        ask.backup = backup;
        const upload_plan::SPlan plan = upload_plan::Plan(ask, std::nullopt);
        EXPECT_EQ(plan.step, EStep::ERefused);
        EXPECT_FALSE(plan.readFailed);
        EXPECT_EQ(plan.refusal,
                  "made from a short dump: only 900 of the 1816 settings bytes came, nothing was "
                  "sent; download again, or remove \"shortDump\" after checking every field by "
                  "hand");
    }
    // A profile that leaves settings out keeps no mark of a whole device's.
    upload_plan::SAsk ask = AskFor(Edited());
    EXPECT_EQ(upload_plan::Plan(ask, DeviceImage().substr(0, DumpLayout::kSize)).step,
              EStep::ESend);
}

TEST(UploadPlan, WithoutABackupOrChangesOnlyAWholeRecordNeedsNoRead) {
    upload_plan::SAsk ask = AskFor(Edited());
    ask.backup = false;
    const upload_plan::SPlan plan = upload_plan::Plan(ask, std::nullopt);
    ASSERT_EQ(plan.step, EStep::ESend);
    EXPECT_EQ(plan.sending, FramesOf(Edited()));
    EXPECT_FALSE(plan.changes.has_value());
    // A little over 1.05 s a frame: the pauses and the bytes on the line.
    EXPECT_GE(plan.time, 69 * 1050ms);
    EXPECT_LT(plan.time, 69 * 1050ms + 1s);
    EXPECT_EQ(plan.Summary().rfind("69 of the 69 frames, in about 7", 0), 0u) << plan.Summary();
}

// A device read whose values the field checks refuse (an echo shifted it,
// noise came into it) fills no setting a profile leaves out and is no base
// for changes only; a whole profile that needs it for neither goes out.
TEST(UploadPlan, RefusedValuesOfTheDeviceFillNothingAndAreNoBase) {
    std::string shifted = DeviceImage();
    shifted.replace(0, 5, "#GPRS");                           // the password
    shifted[DumpLayout::kTimes + 2] = static_cast<char>(32);  // Set Hour
    const std::string known = shifted.substr(0, DumpLayout::kSize);
    profile::Parsed onlyAdmin;
    onlyAdmin.record.m_admin = u"55501234";
    onlyAdmin.given = {"admin"};
    profile::Parsed withPassword = onlyAdmin;
    withPassword.record.m_password = u"12345";
    withPassword.given.push_back("password");
    struct Row {
        const char* what;
        profile::Parsed wanted;
        bool changesOnly;
        std::string refusal;  // empty: sent
    };
    const Row rows[] = {
        {"a profile of the admin number alone", onlyAdmin, false,
         "the device holds values the field checks refuse, so it may not have been read right "
         "(Password: exactly 5 digits; Set Hour: digits only, a number below 24); give those "
         "settings in the profile"},
        {"a profile that gives the password but not the hour", withPassword, false,
         "the device holds values the field checks refuse, so it may not have been read right "
         "(Set Hour: digits only, a number below 24); give those settings in the profile"},
        {"changes only", upload_plan::Whole(Edited()), true,
         "the device holds values the field checks refuse, so it may not have been read right "
         "(Password: exactly 5 digits; Set Hour: digits only, a number below 24); upload "
         "without changes only, giving those settings"},
        {"a whole profile", upload_plan::Whole(Edited()), false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        upload_plan::SAsk ask;
        ask.wanted = row.wanted;
        ask.changesOnly = row.changesOnly;
        const upload_plan::SPlan plan = upload_plan::Plan(ask, known);
        EXPECT_EQ(plan.refusal, row.refusal);
        EXPECT_EQ(plan.MaySend(), row.refusal.empty());
        if (plan.MaySend()) {
            EXPECT_EQ(plan.sending, FramesOf(Edited()));
        }
    }
}

}  // namespace

namespace {

// A stop asked at any step of an upload ends it after a whole frame: never
// between a command and its frame. What the device took stays known, so a
// changes-only upload sends the rest.
TEST(UploadPlan, AStopEndsAfterTheFrameUnderWayAndChangesOnlySendsTheRest) {
    const std::string device = DeviceImage();
    CPelionMode wanted = ReferenceRecord(u"13579");
    wanted.m_admin = u"55509999";
    for (int stopAtPause : {1, 2, 3, 4}) {
        SCOPED_TRACE(stopAtPause);
        OnDouble b;
        b.link.Download();
        b.Arrive(Reply(device));
        b.port.writes.clear();
        upload_plan::SAsk ask = AskFor(wanted);
        const upload_plan::SPlan plan = b.link.PlanUpload(ask);
        ASSERT_EQ(plan.step, EStep::ESend);
        ASSERT_GE(plan.sending.size(), 3u);
        int pauses = 0;
        SUploadHooks hooks;
        hooks.plan = [&plan] { return std::optional<upload_plan::SPlan>(plan); };
        hooks.pause = [&](std::chrono::milliseconds) {
            if (++pauses == stopAtPause) b.link.RequestUploadStop();
            return true;
        };
        EXPECT_EQ(b.link.Upload(hooks), EUploadEnd::EDone);
        // Pauses 1 and 2 belong to frame 1, 3 and 4 to frame 2.
        const std::size_t frames = static_cast<std::size_t>((stopAtPause + 1) / 2);
        ASSERT_EQ(b.port.writes.size(), 2 * frames);
        for (std::size_t i = 0; i < frames; ++i) {
            EXPECT_EQ(b.port.writes[2 * i], "#GPRS1#");
            EXPECT_EQ(b.port.writes[2 * i + 1], plan.sending[i]);
        }
        EXPECT_EQ(b.link.UploadOutcome().kind, SUploadOutcome::EStopped);
        EXPECT_FALSE(b.link.UploadResult().whole);
        EXPECT_EQ(b.link.UploadResult().framesSent, frames);

        ask.changesOnly = true;
        const upload_plan::SPlan rest = b.link.PlanUpload(ask);
        ASSERT_EQ(rest.step, EStep::ESend);
        CDeviceMemory after =
            AfterFrames({plan.sending.begin(), plan.sending.begin() + static_cast<long>(frames)},
                        AfterUpload(ReferenceRecord()));
        EXPECT_EQ(AfterFrames(rest.sending, after).Dump(), AfterUpload(wanted).Dump());
    }
}

}  // namespace

namespace {

// The command line's stop ends the pause under way: one between a command
// and its frame still lets the frame go.
TEST(UploadPlan, AnUploadAbandonedInItsCommandsPauseStillWritesTheFrame) {
    for (const int abandonAt : {1, 2, 3}) {
        SCOPED_TRACE(abandonAt);
        OnDouble b;
        upload_plan::SAsk ask = AskFor(Edited());
        ask.backup = false;
        const upload_plan::SPlan plan = b.link.PlanUpload(ask);
        int pauses = 0;
        SUploadHooks hooks;
        hooks.plan = [&plan] { return std::optional<upload_plan::SPlan>(plan); };
        hooks.pause = [&](std::chrono::milliseconds) { return ++pauses < abandonAt; };
        EXPECT_EQ(b.link.Upload(hooks), EUploadEnd::EInterrupted);
        // Pauses 1 and 2 belong to frame 1, 3 to frame 2.
        const std::size_t frames = static_cast<std::size_t>((abandonAt + 1) / 2);
        ASSERT_EQ(b.port.writes.size(), 2 * frames);
        EXPECT_EQ(b.port.writes.back(), plan.sending[frames - 1]);
        EXPECT_EQ(b.link.FramesSent(), static_cast<int>(frames));
    }
}

}  // namespace
