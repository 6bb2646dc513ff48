/*
 * Exercises the kit's listener over a pseudo-terminal, with a message queue in the place of the
 * program's window. Bytes written on the master make the listener thread post a notification; the
 * test takes it from the queue and reads from the port, and that read is what lets the next
 * notification come. The tests check this exchange, that waiting costs next to no CPU, and how
 * Close, a hang-up and a Close from the listener's own callback turn out. Bytes are announced once
 * the port is open and its mask asks for them.
 */
#include <time.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PtyPair.h"
#include "QueueTarget.h"
#include "Serial.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uintptr_t kRecv = 0x0001;
constexpr std::uintptr_t kErr = 0x0080;
constexpr std::uint32_t kProgramMask = 0x1F9;
constexpr std::size_t kReadCapacity = 256;

// A quiet stretch long enough for a spinning listener to burn far more than
// the bound; the bound is loose enough for a loaded machine.
constexpr auto kQuietWindow = 300ms;
constexpr auto kCpuBound = 50ms;

// Counts the CPU time of the whole process, all threads together, so the listener's share shows
// without a handle on its thread.
std::chrono::nanoseconds ProcessCpu() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The test thread sleeps meanwhile, so what is spent is the listener's.
std::chrono::nanoseconds CpuDuringQuietWindow() {
    const auto before = ProcessCpu();
    std::this_thread::sleep_for(kQuietWindow);
    return ProcessCpu() - before;
}

// The reply to "#GPRS2#": the marker, a 1816-byte image with zero bytes in
// it, and "END".
std::string DownloadReply() {
    std::string image(1816, '\0');
    // The bytes run 0, 7, 14 and so on below 64: i = 9 gives 63, i = 10 gives 70 % 64 = 6. All
    // stay under 'A', so "END" cannot turn up inside the image.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 7) % 64);
    return "#GPRS2#" + image + "END";
}

class SerialListenerTest : public testing::Test {
protected:
    void OpenLikeTheProgram() {
        // The first zero selects the kit's default message number, the second is the lParam that
        // comes back with a notification.
        ASSERT_EQ(m_port.Open(m_pty.SlavePath(), &m_target, 0, 0, 0, 0), 0);
        ASSERT_EQ(m_port.Setup(9600, 8, CSerial::EParNone, CSerial::EStop1), 0);
        ASSERT_EQ(m_port.SetMask(kProgramMask), 0);
        ASSERT_EQ(m_port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking), 0);
    }

    // What the program's receive path does with one notification.
    std::string ReadOnce() {
        char buffer[kReadCapacity];
        std::size_t count = 0;
        m_port.Read(buffer, sizeof buffer, &count);
        return std::string(buffer, count);
    }

    // Members are destroyed in reverse order, so the queue and the line outlive the port that uses
    // them. Keep the port last.
    QueueTarget m_target;
    PtyPair m_pty;
    CSerialMFC m_port;
};

// The sizes in writes must add up to the 1826 bytes of the reply, as 7 + 500 + 1319 do, or the
// reading loop waits for bytes that never come.
struct Delivery {
    const char* name;
    std::vector<std::size_t> writes;
};

TEST_F(SerialListenerTest, ADownloadArrivesWholeWithOneNotificationPerRead) {
    const std::string reply = DownloadReply();
    ASSERT_EQ(reply.size(), 1826u);
    const Delivery deliveries[] = {
        {"one burst", {1826}},
        {"three writes", {7, 500, 1319}},
    };
    for (const Delivery& delivery : deliveries) {
        SCOPED_TRACE(delivery.name);
        QueueTarget target;
        // A fresh port for each delivery, but on the same line: it has to be closed at the end of
        // the pass, as the slave path takes one opener at a time.
        CSerialMFC port;
        ASSERT_EQ(port.Open(m_pty.SlavePath(), &target, 0, 0, 0, 0), 0);
        ASSERT_EQ(port.SetMask(kProgramMask), 0);
        ASSERT_EQ(port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking), 0);

        // The future is declared after the port and the queue, and the destructor of a std::async
        // future waits for its task. An early return from an ASSERT below therefore still joins
        // the writer before the data it refers to goes away.
        auto peer = std::async(std::launch::async, [&] {
            std::size_t offset = 0;
            bool ok = true;
            for (std::size_t size : delivery.writes) {
                ok = ok && m_pty.Write(std::string_view(reply).substr(offset, size));
                offset += size;
            }
            return ok;
        });

        // Nothing more is sent after the reply: bytes left over after a full
        // read must be announced again without waiting for new ones.
        std::string got;
        int notifications = 0;
        // Takes at least eight rounds: seven full reads make 1792 bytes, and the last 34 need one
        // more.
        while (got.size() < reply.size()) {
            const auto message = target.Take(5s);
            ASSERT_TRUE(message) << "stalled after " << got.size() << " bytes";
            ++notifications;
            EXPECT_EQ(message->message, CSerialWnd::DefaultComMsg());
            EXPECT_EQ(message->wParam, kRecv);
            EXPECT_EQ(message->lParam, 0);
            char buffer[kReadCapacity];
            std::size_t count = 0;
            EXPECT_EQ(port.Read(buffer, sizeof buffer, &count), 0);
            EXPECT_GT(count, 0u) << "a notification without bytes behind it";
            got.append(buffer, count);
        }
        EXPECT_TRUE(peer.get());
        EXPECT_EQ(got, reply);
        EXPECT_EQ(target.MaxDepth(), 1u) << "more than one notification was outstanding";
        std::cout << "[ info     ] " << delivery.name << ": " << notifications
                  << " notifications for " << got.size() << " bytes\n";
        EXPECT_EQ(port.Close(), 0);
    }
}

TEST_F(SerialListenerTest, AnOutstandingNotificationIsNeitherRepeatedNorSpunOn) {
    OpenLikeTheProgram();
    ASSERT_TRUE(m_pty.Write(std::string(300, 'x')));
    // Taking the notification from the queue does not answer it, a read does; it stays outstanding
    // through the quiet window.
    ASSERT_TRUE(m_target.Take(5s));

    // Unread bytes wait while the receiver is busy: no second notification,
    // no CPU.
    const auto busy = CpuDuringQuietWindow();
    EXPECT_LT(busy, kCpuBound) << "listener spent CPU while a notification was outstanding";
    EXPECT_EQ(m_target.Pending(), 0u);

    EXPECT_EQ(ReadOnce().size(), 256u);
    ASSERT_TRUE(m_target.Take(5s)) << "the 44 bytes left were not announced";
    EXPECT_EQ(ReadOnce().size(), 44u);

    // Everything read: the port is idle.
    const auto idle = CpuDuringQuietWindow();
    EXPECT_LT(idle, kCpuBound) << "an idle open port costs CPU";
    EXPECT_EQ(m_target.Pending(), 0u);
}

TEST_F(SerialListenerTest, BytesWaitingUnannouncedUntilTheMaskAsksForThem) {
    ASSERT_EQ(m_port.Open(m_pty.SlavePath(), &m_target), 0);
    ASSERT_EQ(m_port.SetupReadTimeouts(CSerial::EReadTimeoutBlocking), 0);
    ASSERT_TRUE(m_pty.Write("xabc"));
    // A blocking read of the first byte shows that the rest has arrived too.
    char first = 0;
    ASSERT_EQ(m_port.Read(&first, 1), 0);
    ASSERT_EQ(first, 'x');
    ASSERT_EQ(m_port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking), 0);

    // The empty mask of a fresh port: unread bytes neither notify nor spin.
    const auto cpu = CpuDuringQuietWindow();
    EXPECT_LT(cpu, kCpuBound);
    EXPECT_EQ(m_target.Pending(), 0u);

    // No new byte arrives here, so the mask change itself has to make the listener look at the
    // line again.
    ASSERT_EQ(m_port.SetMask(kProgramMask), 0);
    const auto message = m_target.Take(5s);
    ASSERT_TRUE(message) << "the mask change did not bring the waiting bytes up";
    EXPECT_EQ(message->wParam, kRecv);
    EXPECT_EQ(ReadOnce(), "abc");
}

TEST_F(SerialListenerTest, MessageNumberAndParameterAreThoseGivenAtOpen) {
    CSerialMFC refused;
    // A refused Open must leave the line free, or the next Open of the same path would get EBUSY.
    EXPECT_EQ(refused.Open(m_pty.SlavePath(), nullptr), EINVAL);
    EXPECT_FALSE(refused.IsOpen());

    const unsigned own = RegisterWindowMessage("Torvane listener test message");
    ASSERT_EQ(m_port.Open(m_pty.SlavePath(), &m_target, own, 0x5A5A), 0);
    ASSERT_EQ(m_port.SetMask(kProgramMask), 0);
    ASSERT_TRUE(m_pty.Write("OK"));
    const auto message = m_target.Take(5s);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, own);
    EXPECT_EQ(message->lParam, 0x5A5A);
    EXPECT_EQ(message->wParam, kRecv);
}

TEST_F(SerialListenerTest, CloseStopsTheListenerPromptly) {
    OpenLikeTheProgram();
    ASSERT_TRUE(m_pty.Write("#LEARN#"));
    ASSERT_TRUE(m_target.Take(5s));
    EXPECT_TRUE(m_port.IsListening());

    // A notification is outstanding, so the listener sits in poll().
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_port.Close(), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    std::cout << "[ info     ] Close took " << micros << " us\n";
    RecordProperty("close_us", static_cast<int>(micros));
    EXPECT_LT(took, 1s) << "hang guard only; the aim is well under 100 ms";
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_FALSE(m_port.IsListening());
}

TEST_F(SerialListenerTest, AHangUpMidReplyIsReportedOnceAndThenCostsNothing) {
    OpenLikeTheProgram();
    const std::string reply = DownloadReply();
    ASSERT_TRUE(m_pty.Write(std::string_view(reply).substr(0, 600)));
    ASSERT_TRUE(m_target.Take(5s));
    EXPECT_FALSE(ReadOnce().empty());

    m_pty.CloseMaster();
    int errorReports = 0;
    while (errorReports == 0) {
        const auto message = m_target.Take(5s);
        ASSERT_TRUE(message) << "the hang-up was not reported";
        // The read answers the notification, so that bytes still left can be announced on the way
        // to the error report.
        if (message->wParam & kRecv) ReadOnce();
        if (message->wParam & kErr) {
            ++errorReports;
            EXPECT_EQ(message->wParam, kErr) << "the hang-up comes alone, without line errors";
        }
    }

    const auto cpu = CpuDuringQuietWindow();
    EXPECT_LT(cpu, kCpuBound) << "the listener keeps polling a device that has gone";
    while (const auto late = m_target.Take(0ms)) {
        // The count carries on from the loop above, so a report repeated during the quiet window
        // would make it 2.
        if (late->wParam & kErr) ++errorReports;
    }
    EXPECT_EQ(errorReports, 1);

    char buffer[16];
    EXPECT_EQ(m_port.Read(buffer, sizeof buffer), EIO);
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_EQ(m_port.Close(), 0);
    EXPECT_FALSE(m_port.IsOpen());
}

// A listener of its own that tries to close the port from its callback.
class SelfClosingPort : public CSerialEx {
public:
    // The listener has to end here and not in a base destructor: by then m_once and m_closeResult
    // are gone and OnEvent no longer resolves to this class.
    ~SelfClosingPort() override { StopListener(); }
    std::future<long> FirstCloseResult() { return m_closeResult.get_future(); }

protected:
    void OnEvent(std::uint32_t, std::uint32_t) override {
        // Runs on the listener thread, where Close would have to wait for the very thread it is
        // called on. It returns EDEADLK and the port stays open.
        const long result = Close();
        // A second set_value would throw, so only the first result is handed over.
        std::call_once(m_once, [&] { m_closeResult.set_value(result); });
    }

private:
    std::once_flag m_once;
    std::promise<long> m_closeResult;
};

TEST(SerialEx, ListenerStartsOnlyOnAnOpenPortAndCannotJoinItself) {
    PtyPair pty;
    SelfClosingPort port;
    EXPECT_EQ(port.StartListener(), EBADF);
    ASSERT_EQ(port.Open(pty.SlavePath()), 0);
    ASSERT_EQ(port.SetMask(CSerial::EEventRecv), 0);
    EXPECT_EQ(port.StartListener(), 0);
    EXPECT_EQ(port.StartListener(), 0) << "starting twice";
    EXPECT_TRUE(port.IsListening());

    auto closeResult = port.FirstCloseResult();
    ASSERT_TRUE(pty.Write("?"));
    ASSERT_EQ(closeResult.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(closeResult.get(), EDEADLK);
    EXPECT_TRUE(port.IsOpen());

    // Called from the test thread, the join is possible, and the port that could not close itself
    // can now be stopped and closed.
    EXPECT_EQ(port.StopListener(), 0);
    EXPECT_FALSE(port.IsListening());
    EXPECT_EQ(port.StopListener(), 0) << "stopping twice";
    EXPECT_EQ(port.Close(), 0);
}

}  // namespace
