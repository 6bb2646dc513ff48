// What the window knows of the device between exchanges: which downloads it
// trusts, the frames a changes-only upload leaves out, what an upload's end
// makes of the knowledge, and when it is forgotten. Checked against the
// simulated device's memory, never against the class's own arithmetic.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "DeviceKnowledge.h"
#include "MemoryMap.h"
#include "ReferenceRecord.h"

namespace {

// The device holds the reference record; the screen shows it with guest
// slot 5 added, which only frame 5 carries.
struct Fixture {
    Fixture() {
        device = AfterUpload(ReferenceRecord());
        CPelionMode edited = ReferenceRecord();
        edited.m_guests[5] = u"5550005";
        frames = FramesOf(edited);
    }
    std::string DeviceDump() const { return device.Dump(); }
    // Known from a whole download of the device.
    void Download() { knowledge.Downloaded(DeviceDump(), DumpLayout::kSize); }

    CDeviceMemory device;
    std::vector<std::string> frames;
    CDeviceKnowledge knowledge;
};

constexpr std::size_t kGuestFrame = 5;

// How the session saw an upload end with this many frames sent.
SUploadOutcome Ended(std::size_t sent, bool refused = false) {
    SUploadOutcome outcome;
    outcome.kind = refused ? SUploadOutcome::ERefused : SUploadOutcome::EComplete;
    outcome.framesSent = static_cast<int>(sent);
    return outcome;
}

TEST(DeviceKnowledge, OnlyAWholeDownloadIsKnown) {
    const std::string dump = AfterUpload(ReferenceRecord()).Dump();
    ASSERT_EQ(dump.size(), DumpLayout::kSize);
    struct Row {
        const char* what;
        std::string dump;
        std::size_t arrived;
        bool known;
    };
    const Row rows[] = {
        {"whole", dump, DumpLayout::kSize, true},
        {"whole with the trailer's bytes", dump + "END", DumpLayout::kSize, true},
        {"one settings byte short", dump.substr(0, DumpLayout::kSize - 1), DumpLayout::kSize - 1,
         false},
        {"said whole, bytes missing", dump.substr(0, 100), DumpLayout::kSize, false},
        {"nothing", "", 0, false},
    };
    for (const Row& row : rows) {
        Fixture f;
        // A short download also forgets what an earlier one gave.
        f.Download();
        f.knowledge.Downloaded(row.dump, row.arrived);
        EXPECT_EQ(f.knowledge.Known(), row.known) << row.what;
        if (row.known) {
            EXPECT_EQ(f.knowledge.Settings(), dump) << row.what;
        }
    }
}

TEST(DeviceKnowledge, AChangesOnlyPlanLeavesOutWhatTheDeviceHolds) {
    struct Row {
        const char* what;
        bool download;
        bool request;
        bool withdraw;
        std::vector<std::size_t> planned;  // empty: every frame
        bool changesOnly;
    };
    const Row rows[] = {
        {"asked, known", true, true, false, {kGuestFrame}, true},
        {"not asked", true, false, false, {}, false},
        {"asked, nothing known", false, true, false, {}, false},
        {"asked, then withdrawn", true, true, true, {}, false},
    };
    for (const Row& row : rows) {
        Fixture f;
        if (row.download) f.Download();
        if (row.request) f.knowledge.RequestChangesOnly();
        if (row.withdraw) f.knowledge.WithdrawRequest();
        std::vector<std::string> expected;
        for (std::size_t index : row.planned) expected.push_back(f.frames[index]);
        if (row.planned.empty()) expected = f.frames;
        const std::vector<std::string> planned = f.knowledge.PlanUpload(f.frames);
        EXPECT_EQ(planned, expected) << row.what;
        const SUploadResult outcome = f.knowledge.UploadEnded(Ended(planned.size()));
        EXPECT_EQ(outcome.changesOnly, row.changesOnly) << row.what;
        EXPECT_EQ(outcome.framesPlanned, expected.size()) << row.what;
        EXPECT_EQ(outcome.framesEncoded, f.frames.size()) << row.what;
    }
}

TEST(DeviceKnowledge, TheRequestServesOnePlanOnly) {
    Fixture f;
    f.Download();
    f.knowledge.RequestChangesOnly();
    ASSERT_EQ(f.knowledge.PlanUpload(f.frames).size(), 1u);
    f.knowledge.UploadEnded(Ended(1));
    // The next UpLoad is a whole one again.
    EXPECT_EQ(f.knowledge.PlanUpload(f.frames), f.frames);
}

TEST(DeviceKnowledge, ChangedFramesAreCountedAgainstWhatIsKnown) {
    Fixture f;
    EXPECT_EQ(f.knowledge.ChangedFrameCount(f.frames), f.frames.size()) << "nothing known";
    f.Download();
    EXPECT_EQ(f.knowledge.ChangedFrameCount(f.frames), 1u);
    EXPECT_EQ(f.knowledge.ChangedFrameCount(FramesOf(ReferenceRecord())), 0u);
}

// After each ending, what is known must be what the device really holds,
// or nothing. A device that refuses a frame ("ERROR") does not write it.
TEST(DeviceKnowledge, AnUploadsEndKeepsTheKnowledgeTrueOrForgetsIt) {
    using K = SUploadOutcome;
    struct Row {
        const char* what;
        bool changesOnly;
        SUploadOutcome::EKind kind;
        std::size_t shortBy;  // frames of the plan not sent
        bool whole;
        bool known;
    };
    const Row rows[] = {
        {"changes only, all sent", true, K::EComplete, 0, true, true},
        {"whole record, all sent", false, K::EComplete, 0, true, true},
        {"changes only, refused", true, K::ERefused, 0, false, true},
        {"whole record, refused at the last frame", false, K::ERefused, 0, false, true},
        {"whole record, refused half way", false, K::ERefused, 30, false, true},
        {"whole record, stopped one frame short", false, K::EStopped, 1, false, true},
        {"changes only, stopped before its frame", true, K::EStopped, 1, false, true},
        {"whole record, the device went away", false, K::ELost, 10, false, false},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.Download();
        if (row.changesOnly) f.knowledge.RequestChangesOnly();
        const std::vector<std::string> planned = f.knowledge.PlanUpload(f.frames);
        const std::size_t sent = planned.size() - row.shortBy;
        const CDeviceMemory before = f.device;
        SUploadOutcome outcome = Ended(sent);
        outcome.kind = row.kind;
        if (row.kind == K::ERefused) outcome.refusedFrame = static_cast<int>(sent);
        // The device takes the frames that were sent, but not one it refused.
        const std::size_t taken = row.kind == K::ERefused ? sent - 1 : sent;
        f.device =
            AfterFrames({planned.begin(), planned.begin() + static_cast<long>(taken)}, f.device);
        const SUploadResult result = f.knowledge.UploadEnded(outcome);
        EXPECT_EQ(result.whole, row.whole) << row.what;
        EXPECT_EQ(result.framesSent, sent) << row.what;
        if (row.known) {
            EXPECT_EQ(f.knowledge.Settings(), f.DeviceDump()) << row.what;
            // A changes-only upload now sends what did not arrive: after it
            // the device holds the whole record.
            f.knowledge.RequestChangesOnly();
            const std::vector<std::string> rest = f.knowledge.PlanUpload(f.frames);
            EXPECT_EQ(AfterFrames(rest, f.device).Dump(), AfterFrames(f.frames, before).Dump())
                << row.what;
        } else {
            EXPECT_FALSE(f.knowledge.Known()) << row.what;
        }
    }
}

TEST(DeviceKnowledge, AWholeUploadOnAnUnknownDeviceTeachesNothing) {
    Fixture f;
    const std::vector<std::string> planned = f.knowledge.PlanUpload(f.frames);
    EXPECT_TRUE(f.knowledge.UploadEnded(Ended(planned.size())).whole);
    EXPECT_FALSE(f.knowledge.Known());
}

// A refusal belongs to its own upload: the next one starts clean.
TEST(DeviceKnowledge, ARefusalDoesNotOutliveItsUpload) {
    Fixture f;
    f.Download();
    f.knowledge.PlanUpload(f.frames);
    SUploadOutcome refused = Ended(1, true);
    refused.refusedFrame = 1;
    EXPECT_FALSE(f.knowledge.UploadEnded(refused).whole);
    f.Download();
    const std::vector<std::string> planned = f.knowledge.PlanUpload(f.frames);
    EXPECT_TRUE(f.knowledge.UploadEnded(Ended(planned.size())).whole);
    EXPECT_EQ(f.knowledge.Settings(), AfterFrames(f.frames, f.device).Dump());
}

TEST(DeviceKnowledge, ThePortClosingOrTheUploadBreakingOffForgets) {
    struct Row {
        const char* what;
        void (*end)(CDeviceKnowledge&);
    };
    const Row rows[] = {
        {"port closed", [](CDeviceKnowledge& k) { k.Forget(); }},
        {"upload broken off", [](CDeviceKnowledge& k) { k.UploadBrokenOff(); }},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.Download();
        f.knowledge.RequestChangesOnly();
        ASSERT_EQ(f.knowledge.PlanUpload(f.frames).size(), 1u) << row.what;
        row.end(f.knowledge);
        EXPECT_FALSE(f.knowledge.Known()) << row.what;
        EXPECT_EQ(f.knowledge.ChangedFrameCount(f.frames), f.frames.size()) << row.what;
    }
    // A broken-off upload leaves no plan behind: a late end says nothing of
    // changes only and teaches nothing.
    Fixture f;
    f.Download();
    f.knowledge.RequestChangesOnly();
    f.knowledge.PlanUpload(f.frames);
    f.knowledge.UploadBrokenOff();
    const SUploadResult late = f.knowledge.UploadEnded(Ended(0));
    EXPECT_FALSE(late.changesOnly);
    EXPECT_FALSE(f.knowledge.Known());
}

}  // namespace
