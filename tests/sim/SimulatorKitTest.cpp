// The program's serial kit against the simulator: what the window program
// will see over the line, read the way its receive path reads.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "HexBytes.h"
#include "PelionMode.h"
#include "PelionSimulator.h"
#include "QueueTarget.h"
#include "ReferenceFrames.h"
#include "ReferenceRecord.h"
#include "SameSettings.h"
#include "Serial.h"
#include "TestPort.h"

namespace {

// Every event the kit can report, as the program sets it.
constexpr std::uint32_t kProgramMask = 0x1F9;
constexpr std::size_t kReadCapacity = 256;

// Plays the main window: queues what the listener posts and serves it on the
// test thread, one read of at most 256 bytes per receive notification.
class CWindow : public QueueTarget {
public:
    struct Stats {
        int notifications = 0;
        int emptyReads = 0;
        std::size_t largestRead = 0;
        bool foreignMessage = false;
    };

    // Serves notifications until done(received) holds or the deadline passes.
    std::string Receive(CSerial& port, const std::function<bool(const std::string&)>& done,
                        Stats& stats) {
        std::string received;
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!done(received)) {
            std::optional<PostedMessage> posted = Take(end);
            if (!posted) break;
            if (posted->message != CSerialWnd::DefaultComMsg() || posted->lParam != 0) {
                stats.foreignMessage = true;
            }
            if ((posted->wParam & CSerial::EEventRecv) == 0) continue;
            ++stats.notifications;
            std::array<char, kReadCapacity> buffer{};
            std::size_t count = 0;
            port.Read(buffer.data(), buffer.size(), &count);
            if (count == 0) ++stats.emptyReads;
            stats.largestRead = std::max(stats.largestRead, count);
            received.append(buffer.data(), count);
        }
        return received;
    }
};

const std::string kDownload = "#GPRS2#";

class SimulatorKitTest : public ::testing::Test {
protected:
    void Open(SimulatorOptions options) {
        options.learnDelay = std::chrono::milliseconds{0};
        m_simulator = std::make_unique<CPelionSimulator>(std::move(options));
        ASSERT_EQ(m_simulator->Start(), 0);
        ASSERT_EQ(m_port.Open(m_simulator->PortPath(), &m_window), 0);
        ASSERT_EQ(m_port.Setup(9600, 8, CSerial::EParNone, CSerial::EStop1), 0);
        ASSERT_EQ(m_port.SetMask(kProgramMask), 0);
        ASSERT_EQ(m_port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking), 0);
    }

    void TearDown() override { m_port.Close(); }

    std::string Download(CWindow::Stats& stats) {
        EXPECT_EQ(m_port.Write(kDownload.c_str()), 0);
        const std::size_t size = kDownload.size() + 1816 + 3;
        return m_window.Receive(
            m_port, [&](const std::string& s) { return s.size() >= size; }, stats);
    }

    // The reference frames, each preceded by its command, each answer awaited.
    void UploadReferenceFrames() {
        for (const auto& [index, hex] : kReferenceFrames) {
            SCOPED_TRACE("frame " + std::to_string(index));
            const std::string frame = FromHex(hex);
            ASSERT_EQ(m_port.Write("#GPRS1#"), 0);
            ASSERT_EQ(m_port.Write(frame.data(), frame.size()), 0);
            CWindow::Stats stats;
            const std::string answer = m_window.Receive(
                m_port, [](const std::string& s) { return s == "OK" || s.ends_with("ERROR"); },
                stats);
            ASSERT_EQ(answer, "OK");
        }
    }

    std::unique_ptr<CPelionSimulator> m_simulator;
    CWindow m_window;
    CSerialMFC m_port;
};

struct DownloadCase {
    const char* name;
    int baudRate;
    bool oneByteChunks;
};

void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class SimulatorKitDownloadTest : public SimulatorKitTest,
                                 public ::testing::WithParamInterface<DownloadCase> {};

// A burst puts the whole reply into the input queue at once: the kit must
// notify again while bytes remain, one notification per read, never an empty
// one.
TEST_P(SimulatorKitDownloadTest, DumpArrivesWholeInReadsOfAtMost256Bytes) {
    SimulatorOptions options;
    options.baudRate = GetParam().baudRate;
    options.faults.oneByteChunks = GetParam().oneByteChunks;
    Open(options);

    CWindow::Stats stats;
    const std::string reply = Download(stats);
    EXPECT_EQ(reply, kDownload + m_simulator->Memory().Dump() + "END");
    EXPECT_EQ(reply.size(), 1826u);
    EXPECT_LE(stats.largestRead, kReadCapacity);
    EXPECT_GE(stats.notifications,
              static_cast<int>((reply.size() + kReadCapacity - 1) / kReadCapacity));
    EXPECT_EQ(stats.emptyReads, 0);
    EXPECT_FALSE(stats.foreignMessage);

    // A notification left over from the download would show up here as an
    // empty read.
    ASSERT_EQ(m_port.Write("#LEARN#"), 0);
    CWindow::Stats after;
    EXPECT_EQ(m_window.Receive(
                  m_port, [](const std::string& s) { return s.ends_with("END"); }, after),
              "#LEARN#OKEND");
    EXPECT_EQ(after.emptyReads, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pacing, SimulatorKitDownloadTest,
    ::testing::Values(DownloadCase{"burst", 0, false}, DownloadCase{"paced_at_9600", 9600, false},
                      DownloadCase{"paced_at_115200_byte_by_byte", 115200, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the documented frames are sent: the guest slots in between keep the
// factory blanks, which is what the whole upload writes there anyway.
TEST_F(SimulatorKitTest, WorkedExampleUploadedThenDownloadedDecodesToTheSameRecord) {
    SimulatorOptions options;
    options.baudRate = 115200;
    Open(options);
    UploadReferenceFrames();
    EXPECT_EQ(m_simulator->Frames().size(), std::size(kReferenceFrames));

    CWindow::Stats stats;
    CPelionMode record;
    const std::string reply = Download(stats);
    ASSERT_EQ(reply.size(), 1826u);
    record.DecodeDump(reply);
    ExpectSameSettings(record, ReferenceRecord());
}

}  // namespace
