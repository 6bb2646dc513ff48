// The device session on its own: byte streams in reads of every size, the
// upload's steps, learning, and a device that goes away. Bytes go in, and
// what it asks to send and says come out: no port, no window, no thread,
// no clock.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "DeviceMemory.h"
#include "DeviceSession.h"
#include "Protocol.h"
#include "Reads.h"
#include "ReferenceRecord.h"
#include "ReplyTimer.h"
#include "SameSettings.h"
#include "UploadSteps.h"

namespace {

using ELine = CDeviceSession::ELine;

// The download's progress range; the window's download test holds it to
// the words users read ("byte 0 of 1783").
const std::string kDumpRange = "range " + std::to_string(CDeviceSession::kDumpProgressLength);

// Everything the session says, as text, except the progress positions,
// which follow the reads and are kept apart, and the bytes it sends. Like
// the link, it closes its line when the device is gone.
class Recorder : public IDeviceSessionOwner {
public:
    void OnBusy(bool busy) override { events.push_back(busy ? "busy" : "free"); }
    void OnProgressRange(int maximum) override {
        events.push_back("range " + std::to_string(maximum));
    }
    void OnProgress(int position) override { positions.push_back(position); }
    void OnNotice(const SNotice& notice) override {
        static const char* const kNames[] = {
            "Complete receiver", "DownLoad Error.", "Complete set", "not open",        "learned",
            "learn failed",      "disconnected",    "no reply",     "no learn answer", "no end"};
        std::string text = kNames[notice.kind];
        // The port's name is the link's to give.
        if (!notice.port.empty()) text += " named " + notice.port;
        if (notice.kind == SNotice::EReplyBroken) text += " " + std::to_string(notice.replyBytes);
        if (notice.kind == SNotice::EDisconnected) {
            if (notice.duringUpload) {
                text += " " + std::to_string(notice.framesSent) + "/" +
                        std::to_string(notice.frameCount);
            }
        }
        events.push_back(text);
        if (onNotice) onNotice(notice);
    }
    void OnLearning(bool learning, bool transferRunning) override {
        events.push_back(learning          ? "learning"
                         : transferRunning ? "learn done, transfer holds"
                                           : "learn done");
    }
    void OnRecord(const CPelionMode& record, std::size_t settingsArrived) override {
        events.push_back("record " + record.m_admin.ToUtf8() + " " + record.m_guests[0].ToUtf8() +
                         " " + record.m_group2Value.ToUtf8() + " arrived " +
                         std::to_string(settingsArrived));
        lastRecord = record;
        // As the command line does: shown at once, inside the call.
        if (showAtOnce) session->RecordShown();
    }
    void OnPortLost() override {
        events.push_back("port lost");
        line = ELine::EClosed;
    }
    bool Send(std::string_view bytes) override {
        if (sendFails) return false;
        sent.emplace_back(bytes);
        return true;
    }

    CDeviceSession* session = nullptr;
    bool showAtOnce = true;
    // The line as the owner's commands find it, and whether its writes fail.
    ELine line = ELine::EOpen;
    bool sendFails = false;
    std::vector<std::string> sent;
    std::function<void(const SNotice&)> onNotice;
    std::vector<std::string> events;
    std::vector<int> positions;
    CPelionMode lastRecord;
};

struct Fixture {
    Fixture() { recorder.session = &session; }
    void Download() { session.Download(recorder.line); }
    void Learn() { session.Learn(recorder.line); }
    bool UploadFrames(std::vector<std::string> frames) {
        return session.UploadFrames(std::move(frames), recorder.line);
    }
    // The step runner's write, on the line Send writes on.
    long Write(std::string_view bytes) { return recorder.Send(bytes) ? 0 : EIO; }
    Recorder recorder;
    CDeviceSession session{recorder};
};

using Events = std::vector<std::string>;

// The image of a device that took the reference record's frames: zero bytes
// in the unused addresses, blanks in the empty guest slots.
std::string ReferenceImage() { return AfterUpload(ReferenceRecord()).Dump(); }

// For the reference image this gives 7 + 1816 + 3 = 1826 bytes, a figure the tests below rely on.
std::string Reply(const std::string& image) { return "#GPRS2#" + image + "END"; }

// Overwrites three bytes in place. The length stays the same, so all later settings keep their
// offsets.
std::string WithEnd(std::string bytes, std::size_t at) {
    bytes.replace(at, 3, "END");
    return bytes;
}

// What a complete reply must give: the reference record's three numbers, and all 1816 settings
// bytes arrived.
const std::string kRecordEvent = "record 55501234 5550001 999 arrived 1816";

// Reads of the stream: whole, a byte at a time, in fixed chunks, cut once,
// and cut at random places.
std::vector<std::vector<std::string>> Splits(const std::string& stream) {
    std::vector<std::vector<std::string>> splits;
    splits.push_back({stream});
    for (std::size_t size : {1, 2, 3, 7, 256}) splits.push_back(ChunkedReads(stream, size));
    // Two reads, cut everywhere in and around each marker and at a stride
    // through the rest (every cut of a long stream would take minutes under
    // the sanitizers).
    std::set<std::size_t> cuts;
    // Starts at 1, because a cut at 0 would leave the first read empty.
    for (std::size_t cut = 1; cut < stream.size(); cut += 97) cuts.insert(cut);
    for (std::string_view marker : {"#GPRS2#", "#LEARN#", "END", "ERROR", "OK", "ER"}) {
        for (std::size_t at = stream.find(marker); at != std::string::npos;
             at = stream.find(marker, at + 1)) {
            // Runs from the marker's first byte to one past the byte behind it. A 7-byte marker at
            // 0 is cut at 1 to 8. Cuts beyond the stream's end can arise here and are dropped
            // below.
            for (std::size_t cut = at == 0 ? 1 : at; cut <= at + marker.size() + 1; ++cut)
                cuts.insert(cut);
        }
    }
    // The set has already merged cuts found twice, for instance inside ERROR, which also contains
    // ER.
    for (std::size_t cut : cuts) {
        if (cut < stream.size()) splits.push_back({stream.substr(0, cut), stream.substr(cut)});
    }
    // Adds reads of irregular lengths, which the fixed chunks and the single cuts do not cover.
    for (ReadList& reads : RandomReads(stream, 300, 20, 7)) splits.push_back(reads);
    return splits;
}

// One stream with the events it must cause. The expected events hold for any way of cutting the
// stream into reads.
struct StreamRow {
    std::string what;
    bool askFirst;  // DownLoad clicked before the stream comes
    std::string stream;
    Events expected;
    bool silentAfter = false;  // the owner says the line fell silent behind the stream
};

std::vector<StreamRow> StreamRows() {
    const std::string image = ReferenceImage();
    std::string endInside = image;
    endInside.replace(1500, 3, "END");
    std::string endUnused = image;
    endUnused.replace(DumpLayout::OffsetOf(0xD8), 3, "END");
    const std::string noise = "AT\r\n#GPRS" + std::string("\0\x01", 2) + " END ER";
    const Events download = {"busy", kDumpRange, "busy", "Complete receiver", kRecordEvent, "free"};
    const Events shortDownload = {
        "busy", kDumpRange, "busy", "Complete receiver", "record 55501234 5550001 0 arrived 300",
        "free"};
    // A reply without any END is no dump: a notice with the bytes that came,
    // and no record.
    const auto broken = [](const std::string& what, const std::string& settings) {
        return StreamRow{"a reply without END after " + what, true, "#GPRS2#" + settings,
                         Events{"busy", kDumpRange, "busy",
                                "no end " + std::to_string(7 + settings.size()), "free"},
                         true};
    };
    return {
        {"a reply", true, Reply(image), download},
        {"noise, a broken marker, END and zero bytes before the reply", true, noise + Reply(image),
         download},
        {"END inside the image is data", true, Reply(endInside), download},
        {"END in unused memory is data", true, Reply(endUnused), download},
        {"bytes after the final END, and silence", true, Reply(image) + "xy\r\n", download, true},
        {"a short reply ends at its last END once silent", true,
         "#GPRS2#" + image.substr(0, 300) + "END" + std::string(40, 'x'), shortDownload, true},
        {"a short reply with END among its bytes", true,
         "#GPRS2#" + WithEnd(image.substr(0, 300), 100) + "END", shortDownload, true},
        broken("300 bytes", image.substr(0, 300)),
        broken("nothing", ""),
        broken("one byte", image.substr(0, 1)),
        broken("1815 bytes", image.substr(0, 1815)),
        broken("every settings byte and two more", image + "EN"),
        {"silence before the marker ends nothing", true, noise, {"busy", kDumpRange}, true},
        {"a dump the device sends unasked",
         false,
         Reply(image),
         {"busy", "Complete receiver", kRecordEvent, "free"}},
        {"replies back to back: dump, learning answer, dump",
         true,
         Reply(image) + "#LEARN#OKEND" + Reply(image),
         {"busy", kDumpRange, "busy", "Complete receiver", kRecordEvent, "free", "learned",
          "learn done", "busy", "Complete receiver", kRecordEvent, "free"}},
        {"learning answers: OK, ER, both, neither, with noise between",
         false,
         "#LEARN#OKEND" + std::string("x\0y", 3) + "#LEARN#EREND#LEARN#ER,OKEND#LEARN#END",
         {"learned", "learn done", "learn failed", "learn done", "learned", "learn done",
          "learn done"},
         true},
    };
}

Events Feed(const StreamRow& row, const std::vector<std::string>& reads) {
    Fixture f;
    if (row.askFirst) f.Download();
    for (const std::string& read : reads) f.session.Receive(read);
    if (row.silentAfter) f.session.ReplySilent();
    Events events = f.recorder.events;
    events.push_back(f.session.State() == CDeviceSession::EState::EIdle ? "(idle)" : "(not idle)");
    return events;
}

TEST(DeviceSession, EverySplitOfAStreamGivesWhatTheWholeStreamGives) {
    for (const StreamRow& row : StreamRows()) {
        SCOPED_TRACE(row.what);
        Events expected = row.expected;
        // A row whose last event is the progress range had no reply begin, so its session must
        // still be waiting. In the other rows it has to be idle again.
        const bool waiting = expected.back() == kDumpRange;
        expected.push_back(waiting ? "(not idle)" : "(idle)");
        // The uncut stream is checked against the row, and the splits are then checked against the
        // uncut stream.
        const Events whole = Feed(row, {row.stream});
        EXPECT_EQ(whole, expected);
        for (const std::vector<std::string>& reads : Splits(row.stream)) {
            const Events split = Feed(row, reads);
            if (split != whole) {
                ADD_FAILURE() << reads.size() << " reads, the first of " << reads.front().size()
                              << " bytes: " << testing::PrintToString(split);
                // One failing split is enough for a row, as thousands more would probably fail for
                // the same reason.
                break;
            }
        }
    }
}

// Silence ends a reply under way and nothing else: each row brings the
// session into a state, then the owner says the line fell silent.
TEST(DeviceSession, SilenceEndsOnlyAReplyUnderWay) {
    struct Row {
        const char* what;
        std::function<void(Fixture&)> setUp;
        CDeviceSession::EState state;  // after the silence
        Events said;                   // by the silence
    };
    const std::string reply = Reply(ReferenceImage());
    const Row rows[] = {
        {"idle", [](Fixture&) {}, CDeviceSession::EState::EIdle, {}},
        {"asked, nothing came",
         [](Fixture& f) { f.Download(); },
         CDeviceSession::EState::EWaiting,
         {}},
        {"asked, half a marker came",
         [](Fixture& f) {
             f.Download();
             f.session.Receive("#GPR");
         },
         CDeviceSession::EState::EWaiting,
         {}},
        {"the marker and nothing more",
         [](Fixture& f) {
             f.Download();
             f.session.Receive("#GPRS2#");
         },
         CDeviceSession::EState::EIdle,
         {"no end 7", "free"}},
        {"a record with the owner",
         [&](Fixture& f) {
             f.recorder.showAtOnce = false;
             f.session.Receive(reply);
         },
         CDeviceSession::EState::EShowing,
         {}},
        {"an upload",
         [](Fixture& f) {
             f.session.UploadStarting();
             f.UploadFrames({"frame"});
             f.session.Receive("#GPRS2#");  // an upload's dump is one more reply
         },
         CDeviceSession::EState::EUploading,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        row.setUp(f);
        const std::size_t before = f.recorder.events.size();
        f.session.ReplySilent();
        EXPECT_EQ(f.session.State(), row.state);
        EXPECT_EQ(
            Events(f.recorder.events.begin() + static_cast<long>(before), f.recorder.events.end()),
            row.said);
    }
}

// A short reply's record is the one its settings bytes give, its trailer
// no part of them, and the dump keeps the reply as it came.
TEST(DeviceSession, AShortReplyHandsOverWhatItsSettingsGive) {
    Fixture f;
    f.recorder.showAtOnce = false;
    f.Download();
    const std::string image = ReferenceImage();
    const std::string reply = "#GPRS2#" + image.substr(0, 14) + "END";  // ends in guest slot 0
    f.session.Receive(reply);
    EXPECT_EQ(f.session.State(), CDeviceSession::EState::EReceiving);
    f.session.ReplySilent();
    EXPECT_EQ(f.session.State(), CDeviceSession::EState::EShowing);
    EXPECT_EQ(f.recorder.events.back(), "record  555 0 arrived 14");
    EXPECT_EQ(f.recorder.lastRecord.m_dumpMissing, DumpLayout::kSize - 14);
    EXPECT_EQ(f.session.Dump(), reply);
    EXPECT_EQ(f.recorder.positions.back(), static_cast<int>(reply.size()));
}

TEST(DeviceSession, DownloadSendsTheCommandAndHandsOverTheDecodedDump) {
    Fixture f;
    f.recorder.showAtOnce = false;
    f.Download();
    EXPECT_EQ(f.recorder.sent, std::vector<std::string>{"#GPRS2#"});
    EXPECT_EQ(f.session.State(), CDeviceSession::EState::EWaiting);
    const std::string reply = Reply(ReferenceImage());
    f.session.Receive(reply.substr(0, 1000));
    EXPECT_EQ(f.session.State(), CDeviceSession::EState::EReceiving);
    // Bytes behind "END" in the same read stay with the dump and are read
    // again once the record has been shown.
    f.session.Receive(reply.substr(1000) + "#LEARN#OKEND");
    EXPECT_EQ(f.session.State(), CDeviceSession::EState::EShowing);
    EXPECT_EQ(f.session.Dump().substr(f.session.Dump().size() - 15), "END#LEARN#OKEND");
    EXPECT_EQ(f.session.HeldBytes(), 12u);
    ExpectSameSettings(f.recorder.lastRecord, ReferenceRecord());
    EXPECT_EQ(f.recorder.lastRecord.m_dumpMissing, 0u);
    EXPECT_EQ(f.recorder.positions,
              (std::vector<int>{0, 1000, static_cast<int>(f.session.Dump().size())}));

    f.session.RecordShown();
    EXPECT_EQ(f.recorder.events, (Events{"busy", kDumpRange, "busy", "Complete receiver",
                                         kRecordEvent, "free", "learned", "learn done"}));
    EXPECT_TRUE(f.session.ReceiveBuffer().empty());
    EXPECT_EQ(f.session.HeldBytes(), 0u);
}

TEST(DeviceSession, BuffersStayBoundedWhateverComes) {
    Fixture f;
    // Far longer than any reply and without a marker, so nothing of it may be kept.
    const std::string noise(100000, 'x');
    f.session.Receive(noise + "#GPR");
    EXPECT_EQ(f.session.ReceiveBuffer(), "#GPR");  // a marker may still begin there
    // Completes the marker across two reads. This works only if the session kept its first four
    // bytes.
    f.session.Receive("S2#");
    EXPECT_EQ(f.session.State(), CDeviceSession::EState::EReceiving);
    // A dump whose "END" never comes keeps its settings and a tail for "END".
    for (int i = 0; i < 100; ++i) f.session.Receive(std::string(1000, '7'));
    // At most the size of a whole reply, although 100000 bytes were sent: the marker, the
    // settings, and as many trailing bytes as an END could be spread over.
    EXPECT_LE(f.session.Dump().size(), 7u + 1816 + 3);
    f.session.Receive("END");
    EXPECT_EQ(f.session.State(), CDeviceSession::EState::EIdle);
    // The first 1816 bytes after the marker were kept as settings, so the late END completes a
    // full dump and not a short one.
    EXPECT_EQ(f.recorder.lastRecord.m_dumpMissing, 0u);

    // Bytes held while a record is shown have a ceiling too.
    f.recorder.showAtOnce = false;
    f.session.Receive(Reply(ReferenceImage()));
    ASSERT_EQ(f.session.State(), CDeviceSession::EState::EShowing);
    for (int i = 0; i < 100; ++i) f.session.Receive(std::string(1000, 'y'));
    // With 100000 bytes sent, the held bytes must stop at the ceiling itself, not somewhere below
    // it.
    EXPECT_EQ(f.session.HeldBytes(), CDeviceSession::kMaxHeld);
    f.session.RecordShown();
    // The held bytes are read again once the record is shown. They contain no marker and so leave
    // nothing behind.
    EXPECT_EQ(f.session.HeldBytes(), 0u);
    EXPECT_TRUE(f.session.ReceiveBuffer().empty());
}

// The plan of an upload: command, 50 ms, frame, 1000 ms, for every frame.
std::vector<std::string> Plan(const std::vector<std::string>& frames) {
    std::vector<std::string> plan;
    for (const std::string& frame : frames) {
        // Four steps a frame: for frame k from 0 the command is step 4k, the frame itself is 4k +
        // 2, and the pauses are 4k + 1 and 4k + 3. The tests below choose their moments by these
        // numbers.
        plan.insert(plan.end(), {"write #GPRS1#", "pause 50", "write " + frame, "pause 1000"});
    }
    return plan;
}

// Runs the upload's steps, writing through the port, and calls between(i)
// before step i. Returns the steps up to "done".
std::vector<std::string> RunUpload(Fixture& f, const std::vector<std::string>& frames,
                                   const std::function<void(std::size_t)>& between = {}) {
    f.session.UploadStarting();
    std::vector<std::string> steps;
    if (!f.UploadFrames(frames)) return steps;
    SUploadHooks hooks;
    hooks.onOwner = [&](const std::function<void()>& call) {
        if (steps.size() >= 1000) return false;
        if (between) between(steps.size());
        call();
        return true;
    };
    hooks.lastStep = [&] { steps.push_back("done"); };
    const auto write = [&](std::string_view bytes) {
        steps.push_back("write " + std::string(bytes));
        return f.Write(bytes);
    };
    hooks.pause = [&](std::chrono::milliseconds pause) {
        steps.push_back("pause " + std::to_string(pause.count()));
        return true;
    };
    EXPECT_EQ(RunUploadSteps(f.session, hooks, write), EStepsEnd::EDone);
    return steps;
}

std::vector<std::string> ReferenceFrames() { return FramesOf(ReferenceRecord()); }

TEST(DeviceSession, UploadPacesEveryFrameAndEndsWithCompleteSet) {
    Fixture f;
    const std::vector<std::string> frames = ReferenceFrames();
    ASSERT_EQ(frames.size(), 69u);
    std::vector<std::string> expected = Plan(frames);
    expected.push_back("done");
    EXPECT_EQ(RunUpload(f, frames), expected);
    std::vector<std::string> line;
    for (const std::string& frame : frames) line.insert(line.end(), {"#GPRS1#", frame});
    EXPECT_EQ(f.recorder.sent, line);
    EXPECT_EQ(f.recorder.events, (Events{"busy", "range 69", "Complete set", "free"}));
    std::vector<int> positions{0};
    for (int i = 1; i <= 69; ++i) positions.push_back(i);
    positions.push_back(0);
    EXPECT_EQ(f.recorder.positions, positions);
    EXPECT_FALSE(f.session.Uploading());
    EXPECT_EQ(f.session.FramesSent(), 69);
}

TEST(DeviceSession, AnErrorStopsTheUploadAfterTheFrameItAnswers) {
    const std::vector<std::string> frames = ReferenceFrames();
    // The frame counts from 0. The replies may come in pieces, with the word ERROR cut apart or
    // directly behind an OK.
    struct Row {
        std::size_t frame;
        std::vector<std::string> replies;  // arrive during the second after that frame
    };
    const Row rows[] = {
        {0, {"ERROR"}}, {5, {"OK", "ERR", "OR"}}, {68, {"OKERROR"}}, {30, {"E", "RROR"}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        Fixture f;
        // Frame 5, for instance, is followed by pause number 23. The error is delivered before
        // step 24 is asked for, so the session knows of it before it could hand out the next
        // command.
        const std::size_t pauseAfterFrame = 4 * row.frame + 3;
        const std::vector<std::string> steps = RunUpload(f, frames, [&](std::size_t i) {
            if (i == pauseAfterFrame + 1) {
                for (const std::string& reply : row.replies) f.session.Receive(reply);
            } else if (i % 4 == 0) {
                // An OK before each command shows that good answers do not stop the upload, and
                // that they don't hide an ERROR that comes later.
                f.session.Receive("OK");
            }
        });
        std::vector<std::string> expected = Plan(frames);
        // The refused frame keeps all its four steps. For frame 5 that makes 24, and then "done"
        // with no further command.
        expected.resize(4 * (row.frame + 1));
        expected.push_back("done");
        EXPECT_EQ(steps, expected);
        // An error does not replace the closing notice: "Complete set" still follows, and the
        // controls are given back.
        EXPECT_EQ(f.recorder.events,
                  (Events{"busy", "range 69", "DownLoad Error.", "Complete set", "free"}));
        EXPECT_EQ(f.session.FramesSent(), static_cast<int>(row.frame + 1));
        // The answers must not stay behind, or an old ERROR could stop the next upload.
        EXPECT_TRUE(f.session.ReceiveBuffer().empty());
    }
}

TEST(UploadSteps, EndWhereTheSessionOrAHookEndsThemAndTheOutcomeSaysHowFarTheyGot) {
    const std::vector<std::string> frames = ReferenceFrames();
    struct Row {
        const char* what;
        // Called before each step's request, with the steps handed out so far.
        std::function<void(Fixture&, std::size_t)> before;
        bool askFails = false;    // the window goes after the 10th step
        bool pauseFails = false;  // a pause is abandoned (the window closes)
        EStepsEnd end;
        SUploadOutcome::EKind outcome;
        int framesSent;
        int refusedFrame;
    };
    // Step 4k + 3 is the pause after frame k (from 0).
    const Row rows[] = {
        {"every frame", {}, false, false, EStepsEnd::EDone, SUploadOutcome::EComplete, 69, 0},
        {"the device refuses the sixth frame",
         [](Fixture& f, std::size_t step) {
             if (step == 4 * 5 + 3 + 1) f.session.Receive("ERROR");
         },
         false, false, EStepsEnd::EDone, SUploadOutcome::ERefused, 6, 6},
        {"the device goes away while the third frame is written",
         [](Fixture& f, std::size_t step) {
             if (step == 4 * 2 + 2) f.recorder.sendFails = true;
         },
         false, false, EStepsEnd::EDone, SUploadOutcome::ELost, 2, 0},
        {"the device hangs up during a pause",
         [](Fixture& f, std::size_t step) {
             if (step == 4 * 3 + 3 + 1) {
                 f.session.LineLost();
             }
         },
         false, false, EStepsEnd::EDone, SUploadOutcome::ELost, 4, 0},
        {"the window closes",
         {},
         true,
         false,
         EStepsEnd::EInterrupted,
         SUploadOutcome::ERunning,
         2,
         0},
        // At the second frame's command pause: the frame still follows.
        {"a pause is abandoned",
         {},
         false,
         true,
         EStepsEnd::EInterrupted,
         SUploadOutcome::ERunning,
         2,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        f.session.UploadStarting();
        ASSERT_TRUE(f.UploadFrames(frames));
        std::size_t asked = 0;
        SUploadHooks hooks;
        hooks.onOwner = [&](const std::function<void()>& call) {
            if (row.askFails && asked == 10) return false;
            if (row.before) row.before(f, asked);
            ++asked;
            call();
            return true;
        };
        const auto write = [&](std::string_view bytes) { return f.Write(bytes); };
        hooks.pause = [&](std::chrono::milliseconds) { return !(row.pauseFails && asked > 4); };
        hooks.settle = [](std::chrono::milliseconds) {};
        EXPECT_EQ(RunUploadSteps(f.session, hooks, write), row.end);
        // Whatever ended it, short of a lost line, no command is left
        // without its frame.
        ASSERT_FALSE(f.recorder.sent.empty());
        if (row.outcome != SUploadOutcome::ELost) {
            EXPECT_NE(f.recorder.sent.back(), "#GPRS1#");
        }
        const SUploadOutcome& outcome = f.session.UploadOutcome();
        EXPECT_EQ(outcome.kind, row.outcome);
        EXPECT_EQ(outcome.framesSent, row.framesSent);
        EXPECT_EQ(outcome.frameCount, 69);
        EXPECT_EQ(outcome.refusedFrame, row.refusedFrame);
    }
}

// The device may answer a frame before its owner has reported the write:
// the answer still belongs to that frame.
TEST(DeviceSession, AnErrorBeforeTheFramesWriteIsReportedBelongsToThatFrame) {
    Fixture f;
    f.session.UploadStarting();
    ASSERT_TRUE(f.UploadFrames(ReferenceFrames()));
    EXPECT_EQ(f.session.NextUploadStep(0).kind, SUploadStep::EWrite);  // the command
    EXPECT_EQ(f.session.NextUploadStep(0).kind, SUploadStep::EPause);
    EXPECT_EQ(f.session.NextUploadStep(0).kind, SUploadStep::EWrite);  // the first frame
    f.session.Receive("ERROR");
    EXPECT_EQ(f.session.UploadOutcome().kind, SUploadOutcome::ERefused);
    EXPECT_EQ(f.session.UploadOutcome().refusedFrame, 1);
}

TEST(DeviceSession, UploadWithThePortClosedSaysSoAndHoldsTheControls) {
    Fixture f;
    f.recorder.line = ELine::EClosed;
    EXPECT_TRUE(RunUpload(f, ReferenceFrames()).empty());
    EXPECT_EQ(f.recorder.events, (Events{"busy", "range 69", "not open"}));
    EXPECT_TRUE(f.recorder.sent.empty());
}

TEST(DeviceSession, LearningSendsTheCommandAndTheAnswerEndsIt) {
    struct Row {
        const char* what;
        std::string before;  // came before the click
        std::vector<std::string> answer;
        Events expected;
    };
    const Row rows[] = {
        {"OK", "", {"#LEARN#OKEND"}, {"learning", "learned", "learn done"}},
        {"ER", "", {"#LEARN#EREND"}, {"learning", "learn failed", "learn done"}},
        {"neither", "", {"#LEARN#END"}, {"learning", "learn done"}},
        {"zero bytes between, over several reads",
         "",
         {"#LEARN#", std::string("\0OK\0", 4), "END"},
         {"learning", "learned", "learn done"}},
        {"an OK from before the click wins over ER",
         "OK",
         {"#LEARN#EREND"},
         {"learning", "learned", "learn done"}},
        {"no answer yet", "", {"#LEARN#OK"}, {"learning"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        f.session.Receive(row.before);
        f.Learn();
        EXPECT_EQ(f.recorder.sent, std::vector<std::string>{"#LEARN#"});
        for (const std::string& read : row.answer) f.session.Receive(read);
        EXPECT_EQ(f.recorder.events, row.expected);
        EXPECT_EQ(f.session.Learning(), row.expected.size() == 1);
    }
    Fixture closed;
    closed.recorder.line = ELine::EClosed;
    closed.Learn();
    EXPECT_EQ(closed.recorder.events, Events{"not open"});
    EXPECT_TRUE(closed.recorder.sent.empty());
}

TEST(DeviceSession, ALearningAnswerDuringATransferLeavesItsControlsHeld) {
    // During an upload: the box and the caption, but the controls come back
    // only with "Complete set".
    Fixture up;
    up.Learn();
    const std::vector<std::string> frames = ReferenceFrames();
    RunUpload(up, frames, [&](std::size_t i) {
        if (i == 10) up.session.Receive("#LEARN#OKEND");
    });
    EXPECT_EQ(up.recorder.events, (Events{"learning", "busy", "range 69", "learned",
                                          "learn done, transfer holds", "Complete set", "free"}));

    // While a download waits for its reply, and while its record is shown.
    Fixture down;
    down.recorder.showAtOnce = false;
    down.Learn();
    down.Download();
    down.session.Receive("#LEARN#EREND");
    down.session.Receive(Reply(ReferenceImage()) + "#LEARN#OKEND");
    EXPECT_EQ(down.session.State(), CDeviceSession::EState::EShowing);
    down.session.RecordShown();
    EXPECT_EQ(down.recorder.events,
              (Events{"learning", "busy", kDumpRange, "learn failed", "learn done, transfer holds",
                      "busy", "Complete receiver", kRecordEvent, "free", "learned", "learn done"}));
}

TEST(DeviceSession, ADeviceThatGoesAwayEndsWhatRanAndSaysSoOnce) {
    struct Row {
        const char* what;
        std::function<void(Fixture&)> run;
        Events expected;
    };
    const std::string reply = Reply(ReferenceImage());
    const Row rows[] = {
        {"waiting for the reply: the line hangs up",
         [](Fixture& f) {
             f.Download();
             f.session.LineLost();
         },
         {"busy", kDumpRange, "port lost", "disconnected"}},
        {"in the middle of the dump",
         [&](Fixture& f) {
             f.Download();
             f.session.Receive(reply.substr(0, 600));
             f.session.LineLost();
         },
         {"busy", kDumpRange, "busy", "port lost", "disconnected"}},
        {"the download command cannot be written",
         [](Fixture& f) {
             f.recorder.sendFails = true;
             f.Download();
         },
         {"busy", "port lost", "disconnected"}},
        {"learning: the answer never comes, the line hangs up",
         [](Fixture& f) {
             f.Learn();
             f.session.LineLost();
         },
         {"learning", "port lost", "disconnected"}},
        {"idle",
         [](Fixture& f) { f.session.LineLost(); },
         {"port lost", "disconnected"}},
        {"an upload whose frame write fails",
         [](Fixture& f) {
             RunUpload(f, ReferenceFrames(), [&](std::size_t i) {
                 if (i == 4 * 3 + 2) f.recorder.sendFails = true;  // frame 3
             });
         },
         {"busy", "range 69", "port lost", "disconnected 3/69"}},
        {"an upload whose line hangs up during a pause",
         [](Fixture& f) {
             const std::vector<std::string> steps =
                 RunUpload(f, ReferenceFrames(), [&](std::size_t i) {
                     if (i == 4 * 5 + 4) f.session.LineLost();  // in the second after frame 5
                 });
             EXPECT_EQ(steps.back(), "done");
             EXPECT_EQ(steps.size(), 4u * 5 + 5);
         },
         {"busy", "range 69", "port lost", "disconnected 6/69"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        row.run(f);
        EXPECT_EQ(f.recorder.events, row.expected);
        EXPECT_EQ(f.session.State(), CDeviceSession::EState::EIdle);
        EXPECT_FALSE(f.session.Learning());
        // Nothing more comes of the gone line, and it is lost once.
        const std::size_t said = f.recorder.events.size();
        f.session.Receive("#LEARN#OKEND" + reply);
        f.session.LineLost();
        EXPECT_EQ(f.recorder.events.size(), said);
        EXPECT_TRUE(f.session.Lost());
        // The owner closed it.
        f.Download();
        EXPECT_EQ(f.recorder.events.back(), "not open");
    }
}

// A box is a nested event loop: bytes that come while it is up wait until
// it is closed, and come after the ones the session was looking at.
TEST(DeviceSession, BytesArrivingInsideABoxQueueBehindTheRest) {
    Fixture f;
    f.recorder.onNotice = [&](const SNotice& notice) {
        // Only the first answer sets this off, so the bytes are added once. They arrive while
        // "#LEARN#END" from the same read is still unread.
        if (notice.kind == SNotice::ELearnedOk) f.session.Receive("#LEARN#EREND");
    };
    f.session.Receive("#LEARN#OKEND#LEARN#END");
    // The third event belongs to the answer that was already there. The failure sent from inside
    // the notice comes after it, so the order on the line is kept.
    EXPECT_EQ(f.recorder.events,
              (Events{"learned", "learn done", "learn done", "learn failed", "learn done"}));
}

TEST(DeviceSession, AfterThePortIsOpenedAgainTheSessionServesAsNew) {
    Fixture f;
    f.Download();
    f.session.LineLost();
    f.recorder.line = ELine::EOpen;
    f.session.PortOpened();
    EXPECT_FALSE(f.session.Lost());
    f.recorder.events.clear();
    f.Download();
    f.session.Receive(Reply(ReferenceImage()));
    EXPECT_EQ(f.recorder.events,
              (Events{"busy", kDumpRange, "busy", "Complete receiver", kRecordEvent, "free"}));
}

}  // namespace

namespace {

using Clock = CReplyTimer::Clock;
using namespace std::chrono_literals;

// The session with the driver's time-outs on a clock of the test's own.
struct TimedFixture : Fixture {
    // Looks at the clock without any bytes arriving. The timer is first brought up to date with
    // the session's state and only then asked whether a wait ran out, so that it judges the
    // current wait and not an earlier one.
    void At(std::chrono::milliseconds when) {
        now = Clock::time_point{} + when;
        timer.Update(f.session, now);
        timer.Expire(f.session, now);
    }
    // Takes bytes at a given time. The timer must learn of them at that same time, because the gap
    // is measured from the last bytes of a reply.
    void Receive(std::chrono::milliseconds when, const std::string& bytes) {
        now = Clock::time_point{} + when;
        f.session.Receive(bytes);
        timer.Update(f.session, now);
    }
    // Another name for this same object, so these methods and the tests can write f.session as
    // elsewhere.
    Fixture& f = *this;
    CReplyTimer timer{SReplyTimes{}, 9600};
    Clock::time_point now{};
};

}  // namespace

TEST(ReplyTimer, EndsAWaitThatRunsOutAndNoOtherWait) {
    const std::string reply = Reply(ReferenceImage());
    struct Row {
        const char* what;
        bool learn;
        // (time, bytes) arriving, then the clock is looked at every 100 ms up to `until`.
        std::vector<std::pair<std::chrono::milliseconds, std::string>> arrivals;
        std::chrono::milliseconds until;
        Events expected;
    };
    const Events begun = {"busy", kDumpRange, "busy"};
    auto with = [](Events events, std::initializer_list<std::string> more) {
        events.insert(events.end(), more);
        return events;
    };
    const Row rows[] = {
        {"a silent device: nothing at 9.9 s, the notice at 10 s",
         false,
         {},
         9900ms,
         {"busy", kDumpRange}},
        {"a silent device", false, {}, 10000ms, {"busy", kDumpRange, "no reply", "free"}},
        {"a whole reply in pieces, each within the gap",
         false,
         {{9000ms, reply.substr(0, 900)}, {10900ms, reply.substr(900)}},
         30000ms,
         with(begun, {"Complete receiver", kRecordEvent, "free"})},
        {"a reply that falls silent ends short after the gap, not before",
         false,
         {{500ms, reply.substr(0, 7 + 300) + "END"}},
         2400ms,
         begun},
        {"a reply that falls silent ends short",
         false,
         {{500ms, reply.substr(0, 7 + 300) + "END"}},
         2500ms,
         with(begun, {"Complete receiver", "record 55501234 5550001 0 arrived 300", "free"})},
        {"a reply that falls silent without any END fails after the gap",
         false,
         {{500ms, reply.substr(0, 7 + 300)}},
         2500ms,
         with(begun, {"no end 307", "free"})},
        {"noise does not start the gap clock",
         false,
         {{9000ms, "AT\r\n"}},
         10000ms,
         {"busy", kDumpRange, "no reply", "free"}},
        {"learning waits 60 s", true, {}, 59900ms, {"learning"}},
        {"learning without an answer",
         true,
         {},
         60000ms,
         {"learning", "no learn answer", "learn done"}},
        {"bytes of a reply after its time-out are not a reply",
         false,
         {{10500ms, reply.substr(7)}},
         20000ms,
         {"busy", kDumpRange, "no reply", "free"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TimedFixture t;
        if (row.learn) {
            t.f.Learn();
        } else {
            t.f.Download();
        }
        t.timer.Update(t.f.session, t.now);
        auto next = row.arrivals.begin();
        for (std::chrono::milliseconds when = 0ms; when <= row.until; when += 100ms) {
            while (next != row.arrivals.end() && next->first <= when) {
                t.Receive(next->first, next->second);
                ++next;
            }
            t.At(when);
        }
        EXPECT_EQ(t.f.recorder.events, row.expected);
    }
}

TEST(ReplyTimer, ADeviceServersRoundTripIsAddedToTheAnswerAndTheGap) {
    const std::string reply = Reply(ReferenceImage());
    // No answer: at 10 s on a local port, at 10.3 s over a road of 300 ms.
    for (const auto& [delay, silentAt] :
         {std::pair{0ms, 10000ms}, std::pair{300ms, 10300ms}}) {
        TimedFixture t;
        t.timer.SetNetworkDelay(delay);
        t.f.Download();
        t.timer.Update(t.f.session, t.now);
        t.At(silentAt - 1ms);
        EXPECT_EQ(t.f.recorder.events, (Events{"busy", kDumpRange})) << delay.count();
        t.At(silentAt);
        EXPECT_EQ(t.f.recorder.events, (Events{"busy", kDumpRange, "no reply", "free"}))
            << delay.count();
    }
    // A reply that falls silent ends 2 s after its last byte, and 300 ms later
    // over the road.
    TimedFixture t;
    t.timer.SetNetworkDelay(300ms);
    EXPECT_EQ(t.timer.Gap(), 2300ms);
    t.f.Download();
    t.timer.Update(t.f.session, t.now);
    t.Receive(500ms, reply.substr(0, 7 + 300));
    t.At(2799ms);
    EXPECT_EQ(t.f.recorder.events, (Events{"busy", kDumpRange, "busy"}));
    t.At(2800ms);
    EXPECT_EQ(t.f.recorder.events, (Events{"busy", kDumpRange, "busy", "no end 307", "free"}));
}

TEST(ReplyTimer, TheGapAllowsThreeOfTheDevicesChunksAtSlowRates) {
    // From 600 baud upwards the 2000 ms are enough and stay as they are. Below that the gap grows
    // with the time of a chunk: 3201 ms is three times 1067 and 8730 ms three times 2910.
    const struct {
        int baudRate;
        std::chrono::milliseconds gap;
    } rows[] = {{115200, 2000ms}, {9600, 2000ms}, {1200, 2000ms},
                {600, 2000ms},    {300, 3201ms},  {110, 8730ms}};
    for (const auto& row : rows) {
        EXPECT_EQ(GapAllowance(2000ms, row.baudRate), row.gap) << row.baudRate;
        // The chunk the device sends at that rate fits three times.
        EXPECT_GE(
            GapAllowance(2000ms, row.baudRate).count() * row.baudRate,
            3 * protocol::kBitTimesPerByte * 1000 * static_cast<long long>(kDeviceChunkBytes));
    }
    // The timer must arrive at the same gap from its default times and the rate, as it did in the
    // table.
    EXPECT_EQ(CReplyTimer(SReplyTimes{}, 110).Gap(), 8730ms);
}
