// The simulator over a real pseudo-terminal, seen from the program's end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "DeviceImages.h"
#include "HexBytes.h"
#include "PelionSimulator.h"
#include "Protocol.h"
#include "ReferenceFrames.h"
#include "TestPort.h"

using namespace std::chrono_literals;

namespace {

const std::string kDownload = "#GPRS2#";
const std::string kWrite = "#GPRS1#";
const std::string kLearn = "#LEARN#";
// Lead byte 00, count 00 06 for the six bytes of two entries, then each entry as a two-byte
// address and a value: '1' to 0x000C and '1' to 0x00D1, and the trailer "END". Tests cut this
// frame by position: bytes 0 to 2 are the header, 3 to 7 the entries, 8 to 10 the trailer.
const std::string kSwitchFrame = FromHex("00 06 00 0C 31 00 D1 31 45 4E 44");

// Frames may be as slow as the test's deadline, so a loaded machine never
// makes a frame late; the time-out tests set their own.
SimulatorOptions FastOptions() {
    SimulatorOptions options;
    // A rate of 0 switches pacing off, so replies go out without waits.
    options.baudRate = 0;
    options.learnDelay = 0ms;
    options.frameTimeout = kDeadline;
    return options;
}

// Every byte value somewhere, so the dump carries all of them.
CDeviceMemory PatternMemory() {
    CDeviceMemory memory;
    for (std::size_t address = 0; address < CDeviceMemory::kSize; ++address) {
        // 7 is odd, so the products run through all 256 remainders before repeating: address 0
        // holds 3, address 36 holds 255, address 37 wraps to 6. Any 256 neighbouring addresses
        // therefore hold every byte value once.
        memory.SetByte(address, static_cast<std::uint8_t>(address * 7 + 3));
    }
    return memory;
}

// The comparisons take the whole memory and not the dump, because the dump is 1816 bytes and the
// memory 2048: a stray write outside the dumped part must show too.
std::vector<std::uint8_t> Bytes(const CDeviceMemory& memory) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t address = 0; address < CDeviceMemory::kSize; ++address) {
        bytes.push_back(memory.Byte(address));
    }
    return bytes;
}

// The device repeats the command as a marker, then sends the image and "END": 7 + 1816 + 3 = 1826
// bytes when nothing disturbs the reply.
std::string DownloadReply(const std::string& dump) { return kDownload + dump + "END"; }

class SimulatorTest : public ::testing::Test {
protected:
    // May be called again within one test: the new simulator replaces the old one, and then a new
    // port is opened on the new path. An ASSERT that fails in here leaves only this helper, not
    // the test that called it.
    void StartSimulator(SimulatorOptions options = FastOptions(),
                        CTestPort::EMode mode = CTestPort::EMode::Raw) {
        m_simulator = std::make_unique<CPelionSimulator>(std::move(options));
        ASSERT_EQ(m_simulator->Start(), 0);
        m_port = std::make_unique<CTestPort>(m_simulator->PortPath(), mode);
        ASSERT_TRUE(m_port->IsOpen());
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The memory is
    // read only for the length to wait for; comparing the content is left to the caller, and a
    // fault that changes the reply's length does not fit this helper.
    std::string Download() {
        EXPECT_TRUE(m_port->Send(kDownload));
        return m_port->ReadCount(DownloadReply(m_simulator->Memory().Dump()).size());
    }

    // "OK" or "ERROR", with whatever came before it.
    std::string Write(const std::string& frame) {
        // Command and frame go out as one burst. Since earlier bytes are returned too, a test that
        // compares the result with exactly "OK" also proves that nothing was left over from the
        // exchange before.
        EXPECT_TRUE(m_port->Send(kWrite + frame));
        return m_port->ReadUntil(
            [](const std::string& s) { return s.ends_with("OK") || s.ends_with("ERROR"); });
    }

    std::unique_ptr<CPelionSimulator> m_simulator;
    // Declared after the simulator so that it is destroyed first: the port closes while the other
    // end of the line still exists.
    std::unique_ptr<CTestPort> m_port;
};

TEST_F(SimulatorTest, DownloadSendsTheMarkerTheDumpOfTheMemoryAndEnd) {
    StartSimulator();
    m_simulator->SetMemory(PatternMemory());
    const std::string reply = Download();
    // The length is written out in numbers because the next comparison takes its text from Dump()
    // itself and would accept a dump of the wrong size.
    EXPECT_EQ(reply.size(), 7u + 1816u + 3u);
    EXPECT_EQ(reply, DownloadReply(PatternMemory().Dump()));
}

TEST_F(SimulatorTest, FreshDeviceDumpsItsFactorySettings) {
    StartSimulator();
    EXPECT_EQ(Download(), DownloadReply(CDeviceMemory().Dump()));
}

struct ExpectedWrite {
    int address;
    // Filled from C string literals in the table, so a zero byte would end the text early. A case
    // that needs one must build its string with an explicit length, as the one with spaces does.
    std::string bytes;
};

struct FrameCase {
    const char* name;
    // Matched against the number stored with each reference frame, not against its position in the
    // array.
    std::size_t frame;  // index in kReferenceFrames' upload
    std::vector<ExpectedWrite> writes;
};

// What each reference frame stores, from the memory map; every other byte
// must stay as it was.
const FrameCase kFrameCases[] = {
    {"administrator", 0, {{0x00BC, "\x08"}, {0x00BD, "55501234"}}},
    {"switches", 1, {{0x000C, "1"}, {0x00D1, "0"}}},
    {"password", 2, {{0x0002, "80726"}}},
    {"relay on-time", 3, {{0x0007, "00005"}}},
    {"guest slots 0 to 3",
     4,
     {{0x000D, "5550001"}, {0x0014, "5550002"}, {0x001B, std::string(14, ' ')}}},
    {"guest slots 245 to 248", 66, {{0x071C, std::string(28, ' ')}}},
    {"guest slot 249", 67, {{0x0738, "5550250"}}},
    {"time",
     68,
     {{0x00E7, "\x2D\x1E\x0C"},  // second, minute, hour
      {0x00EA, "\x03\x02\x01"},
      {0x00ED, "\x3A\x3B\x17"},
      {0x00F0, "\x01\x2C\x03\xE7"}}},
};

TEST_F(SimulatorTest, ReferenceFramesAreAnsweredOkAndStoreExactlyTheirBytes) {
    StartSimulator();
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.name);
        // No byte in the table is 0xAA, so a value that was not stored, or one stored at a wrong
        // address, differs from the expected image.
        const CDeviceMemory before = FilledMemory(0xAA);
        m_simulator->SetMemory(before);
        const auto* reference =
            std::find_if(std::begin(kReferenceFrames), std::end(kReferenceFrames),
                         [&](const auto& indexed) { return indexed.first == c.frame; });
        // Guards the dereference below against a case whose number is not among the reference
        // frames.
        ASSERT_NE(reference, std::end(kReferenceFrames));
        const std::string frame = FromHex(reference->second);

        EXPECT_EQ(Write(frame), "OK");

        // The expected image is the old memory with the listed writes laid over it. For guest
        // slots 0 to 3 the last write puts 14 blanks at 0x001B to 0x0028, and everything outside
        // the writes has to stay 0xAA.
        std::vector<std::uint8_t> expected = Bytes(before);
        for (const ExpectedWrite& write : c.writes) {
            for (std::size_t i = 0; i < write.bytes.size(); ++i) {
                expected[static_cast<std::size_t>(write.address) + i] =
                    static_cast<std::uint8_t>(write.bytes[i]);
            }
        }
        EXPECT_EQ(Bytes(m_simulator->Memory()), expected);
        EXPECT_EQ(m_simulator->Frames().back(), frame);
    }
}

struct BadFrameCase {
    const char* name;
    std::string sent;      // after "#GPRS1#"
    std::string recorded;  // what Frames() holds for it: up to the byte that gave it away
};

// A frame is given up at the first byte that cannot belong to it, and that byte is not recorded.
// With a second address of 08 00 the high byte alone decides, since 0x0800 is 2048, one past the
// last address, so the record ends after the first entry. For a wrong trailer the "EN" that did
// match is left out as well.
const BadFrameCase kBadFrames[] = {
    {"lead byte not zero", FromHex("01 06 00 0C 31 00 D1 31 45 4E 44"), ""},
    {"count not a multiple of three", FromHex("00 04 00 0C 31 00 45 4E 44"), FromHex("00")},
    {"trailer not END", FromHex("00 06 00 0C 31 00 D1 31 45 4E 58"),
     FromHex("00 06 00 0C 31 00 D1 31")},
    {"second entry past the memory", FromHex("00 06 00 0C 31 08 00 31 45 4E 44"),
     FromHex("00 06 00 0C 31")},
    {"first address one past the memory", FromHex("00 03 08 00 31 45 4E 44"), FromHex("00 03")},
    {"highest address", FromHex("00 03 FF FF 31 45 4E 44"), FromHex("00 03")},
};

TEST_F(SimulatorTest, BadFramesAreAnsweredErrorChangeNothingAndKeepTheLineInStep) {
    StartSimulator();
    for (const BadFrameCase& c : kBadFrames) {
        SCOPED_TRACE(c.name);
        const CDeviceMemory before = FilledMemory(0x55);
        m_simulator->SetMemory(before);

        EXPECT_EQ(Write(c.sent), "ERROR");
        // Two of these frames carry a valid entry for 0x000C before the part that is wrong. The
        // memory must still be unchanged, so entries may be stored only once the whole frame has
        // been accepted.
        EXPECT_EQ(Bytes(m_simulator->Memory()), Bytes(before));
        EXPECT_EQ(m_simulator->Frames().back(), c.recorded);

        // A good frame straight afterwards shows that the rest of the refused one was passed over:
        // bytes still counted as frame data, or a second "ERROR", would spoil this answer.
        EXPECT_EQ(Write(kSwitchFrame), "OK");
        EXPECT_EQ(m_simulator->Memory().Byte(0x000C), '1');
    }
}

struct CutInCase {
    const char* name;
    std::string sent;   // one burst
    // What must follow the "ERROR" that each of these bursts earns first.
    std::string reply;  // "dump" stands for the download reply
    std::string recorded;
};

// The bytes that gave a frame away are read as commands again, so a command
// that follows a broken frame at once is still served.
TEST_F(SimulatorTest, CommandRightAfterABrokenFrameIsServed) {
    const std::string dump = "dump";
    // In each case the '#' of the next command is what breaks the frame. As a lead byte it is not
    // zero; as a count its value 35 is no multiple of three; as the high byte of an address it
    // points far past 0x07FF; as a trailer it is not 'E'. It must then be read again as the start
    // of a command, or the command behind it would be lost.
    const CutInCase cases[] = {
        {"no frame at all, download", kWrite + kDownload, dump, ""},
        {"missing trailer, download", kWrite + FromHex("00 03 00 0C 31") + kDownload, dump,
         FromHex("00 03 00 0C 31")},
        {"missing trailer, next frame", kWrite + FromHex("00 03 00 0C 31") + kWrite + kSwitchFrame,
         "OK", FromHex("00 03 00 0C 31")},
        {"download where the count belongs", kWrite + FromHex("00") + kDownload, dump,
         FromHex("00")},
        {"download where an address belongs", kWrite + FromHex("00 06 00 0C 31") + kDownload, dump,
         FromHex("00 06 00 0C 31")},
    };
    StartSimulator();
    for (const CutInCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CDeviceMemory before = FilledMemory(0x55);
        m_simulator->SetMemory(before);
        // The broken frame is looked up by this position and not with back(), because a good frame
        // in the same burst is listed after it.
        const std::size_t frames = m_simulator->Frames().size();
        const std::string expected =
            "ERROR" + (c.reply == dump ? DownloadReply(before.Dump()) : c.reply);

        ASSERT_TRUE(m_port->Send(c.sent));
        // With a download behind it the expected text is 5 + 1826 = 1831 bytes, and the error must
        // come first.
        EXPECT_EQ(m_port->ReadCount(expected.size()), expected);

        const std::vector<std::string> listed = m_simulator->Frames();
        ASSERT_GT(listed.size(), frames);
        EXPECT_EQ(listed[frames], c.recorded);
        if (c.reply == "OK") {
            EXPECT_EQ(m_simulator->Memory().Byte(0x000C), '1');
            EXPECT_EQ(m_simulator->Memory().Byte(0x000D), 0x55);
        } else {
            EXPECT_EQ(Bytes(m_simulator->Memory()), Bytes(before));
        }
    }
}

// A clock that moves only when the test says; the simulator reads it on its
// serving thread.
class CTestClock {
public:
    std::chrono::steady_clock::time_point Now() const {
        return m_start + std::chrono::nanoseconds(m_elapsed.load());
    }
    void Advance(std::chrono::nanoseconds by) { m_elapsed += by.count(); }

private:
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // Atomic because the test thread advances it while the serving thread reads it through Now().
    // The start never changes after construction, so it needs no such protection.
    std::atomic<long long> m_elapsed{0};
};

struct LateCase {
    const char* name;
    // Each piece is read before the clock moves by the gap after it.
    std::vector<std::pair<std::string, std::chrono::minutes>> pieces;
    std::string reply;  // "ERROR" + "dump" stands for the download reply
    std::string recorded;
};

// The gaps are measured on the test's clock with a one-hour time-out, so
// the real line never makes a frame late here; the next piece arriving is
// what lets the simulator see the gap.
TEST_F(SimulatorTest, FrameThatStopsArrivingIsAnsweredErrorAndDropped) {
    const std::string frame = kSwitchFrame;
    // One minute to either side of the one-hour time-out set below.
    const auto over = 61min;
    const auto under = 59min;
    // The time-out runs from the last byte that arrived, not from the start of the frame: in the
    // last case three gaps of 59 minutes add up to 177, yet the frame is accepted. In "trailer
    // late" the "END" that comes after the gap only reveals the time-out; it is no command, so a
    // lone "ERROR" is the whole answer.
    const LateCase cases[] = {
        {"nothing after the command", {{kWrite, over}, {kDownload, 0min}}, "ERRORdump", ""},
        {"truncated frame, then a download",
         {{kWrite + frame.substr(0, 5), over}, {kDownload, 0min}},
         "ERRORdump",
         frame.substr(0, 5)},
        {"header only, then the next frame",
         {{kWrite + frame.substr(0, 2), over}, {kWrite + frame, 0min}},
         "ERROROK",
         frame.substr(0, 2)},
        {"trailer late",
         {{kWrite + frame.substr(0, 8), over}, {"END", 0min}},
         "ERROR",
         frame.substr(0, 8)},
        {"every gap short, though the frame took hours",
         {{kWrite, under},
          {frame.substr(0, 4), under},
          {frame.substr(4, 4), under},
          {frame.substr(8), 0min}},
         "OK",
         frame},
    };
    CTestClock clock;
    SimulatorOptions options = FastOptions();
    options.frameTimeout = 1h;
    options.clock = [&clock] { return clock.Now(); };
    StartSimulator(options);
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CDeviceMemory before = FilledMemory(0x55);
        m_simulator->SetMemory(before);
        const std::size_t frames = m_simulator->Frames().size();
        std::string expected = c.reply;
        if (expected.ends_with("dump")) {
            // The table cannot hold the real reply, which depends on the memory set in this pass,
            // so the last four characters are swapped for it here.
            expected.replace(expected.size() - 4, 4, DownloadReply(before.Dump()));
        }

        for (const auto& [piece, gap] : c.pieces) {
            // The count covers all bytes since the start, so each piece is awaited on top of what
            // came before. The clock may move only once the piece has been read; moved earlier,
            // the gap would fall before the piece instead of after it.
            const std::size_t received = m_simulator->Received().size();
            ASSERT_TRUE(m_port->Send(piece));
            ASSERT_TRUE(m_simulator->WaitForReceived(received + piece.size(), kDeadline));
            clock.Advance(gap);
        }
        EXPECT_EQ(m_port->ReadCount(expected.size()), expected);

        const std::vector<std::string> listed = m_simulator->Frames();
        ASSERT_GT(listed.size(), frames);
        EXPECT_EQ(listed[frames], c.recorded);
        if (c.reply.ends_with("OK")) {
            EXPECT_EQ(m_simulator->Memory().Byte(0x00D1), '1');
        } else {
            EXPECT_EQ(Bytes(m_simulator->Memory()), Bytes(before));
        }
    }
}

// The real clock and the device's own 500 ms: the new user's case of a frame
// cut short, then a download.
TEST_F(SimulatorTest, TruncatedFrameTimesOutOnItsOwnAndTheDownloadIsAnswered) {
    SimulatorOptions options = FastOptions();
    // Puts back the default that FastOptions() replaced with the test deadline; the next check
    // pins that default to the device's value.
    options.frameTimeout = SimulatorOptions{}.frameTimeout;
    ASSERT_EQ(options.frameTimeout, 500ms);
    StartSimulator(options);
    ASSERT_TRUE(m_port->Send(kWrite + kSwitchFrame.substr(0, 5)));
    // Nothing more is sent after the five bytes, so the simulator has to notice the time-out by
    // itself, without a new byte to wake it.
    EXPECT_EQ(m_port->ReadUntilEndsWith("ERROR"), "ERROR");
    EXPECT_EQ(Download(), DownloadReply(CDeviceMemory().Dump()));
    EXPECT_EQ(m_simulator->Frames(), std::vector<std::string>{kSwitchFrame.substr(0, 5)});
}

TEST_F(SimulatorTest, ErrorAtFrameRefusesThatFrameOnly) {
    SimulatorOptions options = FastOptions();
    // Frames are counted from zero, so 1 refuses the second of the three frames below.
    options.faults.errorAtFrame = 1;
    StartSimulator(options);
    const CDeviceMemory before = m_simulator->Memory();

    EXPECT_EQ(Write(FromHex("00 03 00 0C 31 45 4E 44")), "OK");
    EXPECT_EQ(Write(FromHex("00 03 00 0D 39 45 4E 44")), "ERROR");
    EXPECT_EQ(Write(FromHex("00 03 00 0E 38 45 4E 44")), "OK");

    const CDeviceMemory after = m_simulator->Memory();
    EXPECT_EQ(after.Byte(0x0C), '1');
    EXPECT_EQ(after.Byte(0x0D), before.Byte(0x0D));
    EXPECT_EQ(after.Byte(0x0E), '8');
    // The refused frame is well formed and is listed like the others; the fault changes its answer
    // and keeps it out of the memory.
    EXPECT_EQ(m_simulator->Frames().size(), 3u);
}

struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;  // each read by the simulator before the next is sent
    std::string reply;                // "dump": the download reply
};

TEST_F(SimulatorTest, CommandsAreFoundInTheByteStreamHoweverTheyArrive) {
    const std::string frame = kWrite + kSwitchFrame;
    // A '#' in the middle of a partial command has to start a new match: "#GPRS" followed by
    // "#GPRS2#" is still one download. The noise is given its length of 7 because it contains a
    // zero byte. An empty list of pieces stands for the whole frame sent byte by byte, 18 pieces
    // in all.
    const SplitCase cases[] = {
        {"download in two pieces", {"#GP", "RS2#"}, "dump"},
        {"download after noise and a partial command",
         {std::string("\r\n\0#GPR", 7), "#GPRS2#"},
         "dump"},
        {"download after a partial command", {"#GPRS", "#GPRS2#"}, "dump"},
        {"frame cut after its lead byte", {frame.substr(0, 8), frame.substr(8)}, "OK"},
        {"frame cut inside its trailer",
         {frame.substr(0, frame.size() - 2), frame.substr(frame.size() - 2)},
         "OK"},
        {"frame byte by byte", {}, "OK"},
        {"learn in two pieces", {"#LEA", "RN#"}, "#LEARN#OKEND"},
    };
    StartSimulator();
    // A copy, because the byte-by-byte case fills in its pieces below.
    for (SplitCase c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pieces.empty()) {
            for (const char byte : frame) c.pieces.emplace_back(1, byte);
        }
        const std::string reply =
            c.reply == "dump" ? DownloadReply(m_simulator->Memory().Dump()) : c.reply;
        for (const std::string& piece : c.pieces) {
            const std::size_t received = m_simulator->Received().size();
            ASSERT_TRUE(m_port->Send(piece));
            // Without this wait two pieces could reach the simulator in a single read, and the cut
            // between them would not be tested.
            ASSERT_TRUE(m_simulator->WaitForReceived(received + piece.size(), kDeadline));
        }
        EXPECT_EQ(m_port->ReadCount(reply.size()), reply);
    }
}

struct FaultCase {
    const char* name;
    std::function<void(SimulatorFaults&)> set;
    std::string command;
    // The reply expected, given the dump.
    std::function<std::string(const std::string& dump)> reply;
};

// Each case is followed by a frame whose "OK" shows that nothing more of the
// faulty reply came (an "END" that must be missing, for one).
TEST_F(SimulatorTest, FaultsShapeTheRepliesAsAsked) {
    using Learn = SimulatorFaults::Learn;
    // The length is explicit because of the zero byte inside: 13 bytes in all.
    const std::string noise("\r\n+CSQ: 17\0\r\n", 13);
    // The inner function keeps its own copy of the text, as it is called long after the argument
    // here is gone.
    const auto fixed = [](std::string reply) {
        return [reply](const std::string&) { return reply; };
    };
    // Each case starts from default faults and sets one. A short dump of 0 is a real request for
    // an empty image, not "no fault". An "END" placed at 1815 has room for its 'E' only, so the
    // reply closes with "E" and then the true "END".
    const FaultCase cases[] = {
        {"noise before the reply", [&](SimulatorFaults& f) { f.noiseBeforeReply = noise; },
         kDownload, [&](const std::string& d) { return noise + DownloadReply(d); }},
        {"dump without END", [](SimulatorFaults& f) { f.neverSendEnd = true; }, kDownload,
         [](const std::string& d) { return kDownload + d; }},
        {"short dump", [](SimulatorFaults& f) { f.shortDump = 100; }, kDownload,
         [](const std::string& d) { return DownloadReply(d.substr(0, 100)); }},
        {"empty dump", [](SimulatorFaults& f) { f.shortDump = 0; }, kDownload,
         fixed(kDownload + "END")},
        {"END inside the image", [](SimulatorFaults& f) { f.endInsideImageAt = 40; }, kDownload,
         [](const std::string& d) {
             // The false "END" overwrites three bytes and does not push the rest along: 40 + 3 +
             // 1773 is still 1816, so the reply's length gives no hint of it.
             return DownloadReply(d.substr(0, 40) + "END" + d.substr(43));
         }},
        {"END cut at the image's end", [](SimulatorFaults& f) { f.endInsideImageAt = 1815; },
         kDownload, [](const std::string& d) { return DownloadReply(d.substr(0, 1815) + "E"); }},
        {"one byte at a time", [](SimulatorFaults& f) { f.oneByteChunks = true; }, kDownload,
         [](const std::string& d) { return DownloadReply(d); }},
        {"learned", [](SimulatorFaults& f) { f.learn = Learn::Ok; }, kLearn, fixed("#LEARN#OKEND")},
        {"learning failed", [](SimulatorFaults& f) { f.learn = Learn::Er; }, kLearn,
         fixed("#LEARN#EREND")},
        {"learning with both results", [](SimulatorFaults& f) { f.learn = Learn::Both; }, kLearn,
         fixed("#LEARN#OKEREND")},
        {"learning without result", [](SimulatorFaults& f) { f.learn = Learn::None; }, kLearn,
         fixed("#LEARN#END")},
        {"learning silent", [](SimulatorFaults& f) { f.learn = Learn::Silent; }, kLearn, fixed("")},
        {"noise before a learning answer", [&](SimulatorFaults& f) { f.noiseBeforeReply = noise; },
         kLearn, fixed(noise + "#LEARN#OKEND")},
    };
    StartSimulator();
    const std::string dump = PatternMemory().Dump();
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in every pass, because the closing frame of the pass before wrote to 0x000C and
        // 0x00D1 and the dump would no longer match.
        m_simulator->SetMemory(PatternMemory());
        SimulatorFaults faults;
        c.set(faults);
        m_simulator->SetFaults(faults);
        // Noise is sent before every reply, so it also stands before the closing "OK". For silent
        // learning the expected text is that "OK" alone.
        const std::string expected = c.reply(dump) + faults.noiseBeforeReply + "OK";
        ASSERT_TRUE(m_port->Send(c.command));
        ASSERT_TRUE(m_port->Send(kWrite + kSwitchFrame));
        EXPECT_EQ(m_port->ReadCount(expected.size()), expected);
    }
}

struct PacingCase {
    const char* name;
    int baudRate;
    bool oneByteChunks;
    std::size_t chunk;  // bytes a wait stands for; 0: no waits
};

// The waits go through the test's sleeper, so what is checked is the line
// time the simulator asks for, not the clock.
TEST_F(SimulatorTest, RepliesArePacedInChunksAtTheLineRate) {
    const PacingCase cases[] = {
        {"9600 baud", 9600, false, CPelionSimulator::kChunkSize},
        {"115200 baud", 115200, false, CPelionSimulator::kChunkSize},
        {"one byte at a time", 2400, true, 1},
        {"no pacing", 0, false, 0},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex mutex;
        std::vector<std::chrono::nanoseconds> waits;
        SimulatorOptions options = FastOptions();
        options.baudRate = c.baudRate;
        options.faults.oneByteChunks = c.oneByteChunks;
        // Called on the serving thread, hence the lock. It returns at once, so even the slow rates
        // take no real time.
        options.sleeper = [&](std::chrono::nanoseconds wait) {
            std::lock_guard lock(mutex);
            waits.push_back(wait);
        };
        StartSimulator(options);
        const std::string reply = Download();
        ASSERT_EQ(reply, DownloadReply(CDeviceMemory().Dump()));
        // Ends the serving before the waits are judged, so that none is added afterwards; the
        // sleeper also refers to variables that end with this pass.
        m_simulator->Stop();

        std::lock_guard lock(mutex);
        if (c.chunk == 0) {
            EXPECT_TRUE(waits.empty());
            continue;
        }
        const auto lineTime = [&](std::size_t bytes) {
            // Widening the first factor makes the whole product 64 bits wide, as 1826 bytes times
            // a billion would overflow an int. Dividing last loses less than a nanosecond per
            // call.
            return std::chrono::nanoseconds(static_cast<long long>(bytes) *
                                            protocol::kBitTimesPerByte * 1'000'000'000 /
                                            c.baudRate);
        };
        // Rounded up, since a last partial chunk has its own wait. At one byte per chunk that
        // makes 1826 waits.
        const std::size_t chunks = (reply.size() + c.chunk - 1) / c.chunk;
        ASSERT_EQ(waits.size(), chunks);
        std::chrono::nanoseconds total{0};
        // The last wait is left out because its chunk may be shorter; the total below covers it.
        // Writing i + 1 keeps the unsigned bound from wrapping when there are no waits.
        for (std::size_t i = 0; i + 1 < waits.size(); ++i) EXPECT_EQ(waits[i], lineTime(c.chunk));
        for (const auto wait : waits) total += wait;
        // Each wait may have been rounded down by up to a nanosecond, so the sum may be off by one
        // nanosecond per chunk.
        EXPECT_LE(std::chrono::abs(total - lineTime(reply.size())),
                  std::chrono::nanoseconds(chunks));
    }
}

TEST_F(SimulatorTest, LearningAnswersAfterItsDelay) {
    std::mutex mutex;
    std::vector<std::chrono::nanoseconds> waits;
    SimulatorOptions options = FastOptions();
    options.learnDelay = 1500ms;
    options.sleeper = [&](std::chrono::nanoseconds wait) {
        std::lock_guard lock(mutex);
        waits.push_back(wait);
        // Nothing of the answer may be on the line yet.
        EXPECT_EQ(m_simulator->Received(), kLearn);
    };
    StartSimulator(options);
    ASSERT_TRUE(m_port->Send(kLearn));
    EXPECT_EQ(m_port->ReadUntilEndsWith("END"), "#LEARN#OKEND");
    m_simulator->Stop();
    std::lock_guard lock(mutex);
    // With pacing off, the learning delay is the single wait asked for; a second entry would mean
    // an extra pause somewhere.
    EXPECT_EQ(waits, std::vector<std::chrono::nanoseconds>{1500ms});
}

struct HangUpCase {
    const char* name;
    std::string noise;
    // Counts noise and reply together: with "xyz" and 5 the program gets the noise and then "#G".
    long after;
    std::size_t delivered;  // bytes of noise + reply the program gets
};

TEST_F(SimulatorTest, HangUpClosesTheLineAfterTheGivenBytes) {
    const HangUpCase cases[] = {
        {"inside the dump", "", 100, 100},
        {"inside the noise", "ab", 1, 1},
        {"before the first byte", "", 0, 0},
        {"right after the reply", "", 1826, 1826},
        {"byte by byte, inside the marker", "xyz", 5, 5},
    };
    for (const HangUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorOptions options = FastOptions();
        options.faults.noiseBeforeReply = c.noise;
        options.faults.hangUpAfterBytes = c.after;
        // The cases with noise are also the ones sent byte by byte; the others go out in normal
        // chunks, so the cut must be exact inside a chunk as well.
        options.faults.oneByteChunks = !c.noise.empty();
        StartSimulator(options);
        const std::string whole = c.noise + DownloadReply(CDeviceMemory().Dump());
        ASSERT_TRUE(m_port->Send(kDownload));
        EXPECT_EQ(m_port->ReadUntilHangUp(), whole.substr(0, c.delivered));
        EXPECT_TRUE(m_port->HungUp());
        // After the hang-up the simulator must finish by itself, and stopping it afterwards is
        // still no error.
        EXPECT_TRUE(m_simulator->WaitForFinish(kDeadline));
        EXPECT_EQ(m_simulator->Stop(), 0);
    }
}

TEST_F(SimulatorTest, ReplyShorterThanTheHangUpCountKeepsTheLine) {
    SimulatorOptions options = FastOptions();
    options.faults.hangUpAfterBytes = 3;
    StartSimulator(options);
    EXPECT_EQ(Write(kSwitchFrame), "OK");
    // The second "OK" brings the total to four bytes, past the limit of 3. The line stays up
    // because the count starts anew with each reply.
    EXPECT_EQ(Write(kSwitchFrame), "OK");
    EXPECT_FALSE(m_simulator->Finished());
}

// The port is opened without touching its settings: only the simulator's own
// settings stand between the bytes and the other end.
TEST_F(SimulatorTest, EveryByteValuePassesUnchangedBothWays) {
    StartSimulator(FastOptions(), CTestPort::EMode::AsFound);
    std::string all;
    // Among these are bytes a terminal in its usual mode would act on or change, such as carriage
    // return, interrupt and flow control. In rising order they spell no command, so no reply mixes
    // in.
    for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
    ASSERT_TRUE(m_port->Send(all));
    ASSERT_TRUE(m_simulator->WaitForReceived(all.size(), kDeadline));
    EXPECT_EQ(m_simulator->Received(), all);

    m_simulator->SetMemory(PatternMemory());
    EXPECT_EQ(Download(), DownloadReply(PatternMemory().Dump()));
}

TEST_F(SimulatorTest, LineOutlivesTheProgramClosingItsPort) {
    StartSimulator();
    m_port->Close();
    // A simulator that lost its line would end at once; a sound one never.
    EXPECT_FALSE(m_simulator->WaitForFinish(200ms));
    m_port = std::make_unique<CTestPort>(m_simulator->PortPath());
    ASSERT_TRUE(m_port->IsOpen());
    EXPECT_EQ(Download(), DownloadReply(CDeviceMemory().Dump()));
    EXPECT_FALSE(m_simulator->Finished());
}

TEST_F(SimulatorTest, StopReturnsWhileRepliesPileUpUnread) {
    StartSimulator();
    std::string commands;
    // The replies come to 200 times 1826, or 365,200 bytes, more than a pseudo-terminal holds. As
    // nobody reads them, the simulator gets stuck in its writing, and Stop() has to end it there.
    for (int i = 0; i < 200; ++i) commands += kDownload;
    ASSERT_TRUE(m_port->Send(commands));
    ASSERT_TRUE(m_simulator->WaitForReceived(kDownload.size(), kDeadline));
    EXPECT_EQ(m_simulator->Stop(), 0);
    EXPECT_FALSE(m_simulator->IsRunning());
}

TEST_F(SimulatorTest, StopCutsTheLearningDelayShort) {
    SimulatorOptions options = FastOptions();
    // No sleeper is set, so this is a real wait: if Stop() did not break it off, the test would
    // hang for an hour.
    options.learnDelay = std::chrono::hours(1);
    StartSimulator(options);
    ASSERT_TRUE(m_port->Send(kLearn));
    ASSERT_TRUE(m_simulator->WaitForReceived(kLearn.size(), kDeadline));
    EXPECT_EQ(m_simulator->Stop(), 0);
    EXPECT_FALSE(m_simulator->IsRunning());
}

TEST_F(SimulatorTest, StartingTwiceIsRefused) {
    StartSimulator();
    EXPECT_EQ(m_simulator->Start(), EALREADY);
    // The refused second start must leave the first run serving as before.
    EXPECT_EQ(Download(), DownloadReply(CDeviceMemory().Dump()));
}

class SimulatorMemoryFileTest : public SimulatorTest {
protected:
    void SetUp() override {
        // Process number and test name keep tests that run side by side out of each other's files.
        // Anything left by an earlier run under the same name is removed first; a missing
        // directory is no error there.
        m_dir = std::filesystem::temp_directory_path() /
                ("torvane-sim-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        // The port and the simulator must go before the directory: as fixture members they would
        // otherwise outlive this function, with the memory file deleted under a running simulator.
        m_port.reset();
        m_simulator.reset();
        std::filesystem::remove_all(m_dir);
    }
    SimulatorOptions WithFile(const std::filesystem::path& file) {
        SimulatorOptions options = FastOptions();
        options.memoryFile = file.string();
        return options;
    }
    std::filesystem::path m_dir;
};

TEST_F(SimulatorMemoryFileTest, MemoryIsSavedAtStopAndLoadedAtTheNextStart) {
    const auto file = m_dir / "pelion.bin";
    StartSimulator(WithFile(file));
    EXPECT_EQ(Download(), DownloadReply(CDeviceMemory().Dump()));
    // The administrator frame: it sets the number's length at 0x00BC.
    EXPECT_EQ(Write(FromHex(kReferenceFrames[0].second)), "OK");
    const CDeviceMemory written = m_simulator->Memory();
    EXPECT_EQ(m_simulator->Stop(), 0);

    ASSERT_EQ(std::filesystem::file_size(file), CDeviceMemory::kSize);
    // Starts from zeros so that the comparison rests on what Load() brings in and not on the
    // factory settings of a new object.
    CDeviceMemory saved = FilledMemory(0);
    ASSERT_TRUE(saved.Load(file));
    EXPECT_EQ(Bytes(saved), Bytes(written));
    EXPECT_EQ(saved.Byte(0x00BC), 8);

    StartSimulator(WithFile(file));
    // Checked before any command is sent: the saved image must already be in place when Start()
    // returns.
    EXPECT_EQ(Bytes(m_simulator->Memory()), Bytes(written));
    EXPECT_EQ(Download(), DownloadReply(written.Dump()));
}

TEST_F(SimulatorMemoryFileTest, FileThatIsNoMemoryImageIsRefused) {
    const auto file = m_dir / "short.bin";
    // The temporary stream closes at the end of this statement, so all 100 bytes are in the file
    // before the simulator opens it.
    std::ofstream(file, std::ios::binary) << std::string(100, 'x');
    CPelionSimulator simulator(WithFile(file));
    EXPECT_EQ(simulator.Start(), EINVAL);
    EXPECT_EQ(simulator.MemoryFileProblem(),
              "memory file " + file.string() + ": too short (100 bytes, needs 2048)");
    EXPECT_FALSE(simulator.IsRunning());
    EXPECT_EQ(simulator.Stop(), 0);
    // Stopping a simulator that never started must not save: the refused file keeps its 100 bytes
    // instead of being replaced by a full image.
    EXPECT_EQ(std::filesystem::file_size(file), 100u);
}

// Two runs on one memory file: the second waits for the first to save, then
// starts from its memory, so the first run's change is not lost.
TEST_F(SimulatorMemoryFileTest, TwoRunsOnOneFileKeepBothChanges) {
    const auto file = m_dir / "pelion.bin";
    CPelionSimulator first(WithFile(file));
    ASSERT_EQ(first.Start(), 0);
    std::atomic<bool> secondStarted{false};
    CPelionSimulator second(WithFile(file));
    // Start() of the second run blocks until the first has saved, so it needs its own thread;
    // called here directly, it would never let the test reach the first Stop().
    std::thread starting([&] {
        EXPECT_EQ(second.Start(), 0);
        secondStarted = true;
    });
    CDeviceMemory changed = first.Memory();
    changed.SetByte(0x0002, '1');
    first.SetMemory(changed);
    // However long it waits, the second cannot start before the first saves.
    EXPECT_FALSE(secondStarted.load());
    EXPECT_EQ(first.Stop(), 0);
    starting.join();
    ASSERT_TRUE(secondStarted.load());
    CDeviceMemory both = second.Memory();
    // The '1' was set in the first run after the second had been told to start, so the second must
    // read the file after its wait and not before.
    EXPECT_EQ(both.Byte(0x0002), '1');
    both.SetByte(0x0003, '2');
    second.SetMemory(both);
    EXPECT_EQ(second.Stop(), 0);
    CDeviceMemory saved;
    ASSERT_TRUE(saved.Load(file));
    EXPECT_EQ(saved.Byte(0x0002), '1');
    EXPECT_EQ(saved.Byte(0x0003), '2');
}

}  // namespace
