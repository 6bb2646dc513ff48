/*
 * Drives a CSerial against a pseudo-terminal whose far end the test plays itself: bytes written
 * through m_pty come out of the port's Read, and what the port writes is read back from m_pty.
 * Results are errno numbers with 0 for success. A port is opened first, then set up, then read and
 * written, and Close both ends waiting calls and puts the line's old settings back. Calls that
 * might block run on a thread of their own and are awaited with a time limit, so a fault shows as
 * a failure. Where a test needs a call to be really waiting, it watches that thread through /proc
 * before going on.
 */
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "PtyPair.h"
#include "Serial.h"

namespace {

using namespace std::chrono_literals;

// Generous: only there so that a fault hangs no test run.
constexpr auto kHangGuard = 10s;

std::string AllByteValues() {
    std::string bytes;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    return bytes;
}

// True once the thread sleeps in poll, where Read and Write wait for the line
// and nowhere else; /proc names the system call a blocked thread is in.
bool WaitUntilBlockedInPoll(const std::atomic<pid_t>& thread) {
    // The steady clock keeps the deadline right even if the system time is changed during the run.
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (std::chrono::steady_clock::now() < end) {
        // Zero means that the thread has not stored its id yet, so there is nothing to look up.
        if (const pid_t tid = thread.load(); tid != 0) {
            std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
            long number = -1;
            // The file begins with a call number only while the thread is blocked. For a running
            // thread it holds the word "running", the extraction fails and the loop tries again.
            if (syscall >> number) {
#ifdef SYS_poll
                // Some architectures have no poll system call and the C library uses ppoll there,
                // so the first comparison is conditional and the second is always made.
                if (number == SYS_poll) return true;
#endif
                if (number == SYS_ppoll) return true;
            }
        }
        std::this_thread::yield();
    }
    // The time ran out. The callers have to check the result, since going on would test a thread
    // that is not waiting.
    return false;
}

class SerialPortTest : public testing::Test {
protected:
    // A failed ASSERT leaves only this method and not the calling test, which then carries on with
    // a port that is not ready.
    void OpenNonblocking() {
        ASSERT_EQ(m_port.Open(m_pty.SlavePath()), 0);
        ASSERT_EQ(m_port.Setup(9600, 8, CSerial::EParNone, CSerial::EStop1), 0);
        ASSERT_EQ(m_port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking), 0);
    }

    // Reads until size bytes have come, waiting through the blocking mode of
    // the kit so that the test needs no sleeps.
    std::string ReadFromPort(std::size_t size) {
        // In this mode Read returns once the full size has come, which spares the caller any
        // polling.
        EXPECT_EQ(m_port.SetupReadTimeouts(CSerial::EReadTimeoutBlocking), 0);
        std::string got(size, '\0');
        std::size_t count = 0;
        // The reader writes into the local variables got and count, so this method must not return
        // before the read has ended.
        auto reader =
            std::async(std::launch::async, [&] { return m_port.Read(got.data(), size, &count); });
        if (reader.wait_for(kHangGuard) != std::future_status::ready) {
            // Without this the get() below would wait forever. The cancelled read then returns an
            // error, so the check on get() fails as well.
            m_port.Close();  // cancels the read
            ADD_FAILURE() << "the port did not deliver " << size << " bytes";
        }
        EXPECT_EQ(reader.get(), 0);
        // Cuts off the zero filling if fewer bytes came than were asked for.
        got.resize(count);
        // Back to the mode OpenNonblocking set, which the calling tests rely on for their next
        // reads.
        m_port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking);
        return got;
    }

    // Declared before the port, so it is destroyed after it and the terminal outlives the object
    // that uses it.
    PtyPair m_pty;
    CSerial m_port;
};

TEST_F(SerialPortTest, OpensAndClosesAPseudoTerminal) {
    EXPECT_FALSE(m_port.IsOpen());
    ASSERT_EQ(m_port.Open(m_pty.SlavePath()), 0);
    EXPECT_TRUE(m_port.IsOpen());
    // The refused second open must leave the first one as it was, which the next line checks.
    EXPECT_EQ(m_port.Open(m_pty.SlavePath()), EALREADY) << "the same object opened twice";
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_EQ(m_port.Close(), 0);
    EXPECT_FALSE(m_port.IsOpen());
    // Closing twice is harmless and reports success, so callers need not ask IsOpen first.
    EXPECT_EQ(m_port.Close(), 0) << "closing a closed port";
    EXPECT_EQ(m_port.Open(m_pty.SlavePath()), 0) << "reopening after close";
}

TEST_F(SerialPortTest, ASecondOpenerGetsBusyUntilTheFirstCloses) {
    ASSERT_EQ(m_port.Open(m_pty.SlavePath()), 0);
    CSerial other;
    // The refusal comes although both objects live in the same process.
    EXPECT_EQ(other.Open(m_pty.SlavePath()), EBUSY);
    EXPECT_FALSE(other.IsOpen());
    ASSERT_EQ(m_port.Close(), 0);
    // The object that was refused is still usable and needs no reset before it tries again.
    EXPECT_EQ(other.Open(m_pty.SlavePath()), 0);
}

TEST(SerialOpen, MissingAndNonTerminalPathsAreRefusedWithTheirErrno) {
    const std::filesystem::path dir = testing::TempDir();
    const std::string missing = (dir / "torvane-no-such-dir" / "ttyUSB9").string();
    const std::string plainFile = (dir / "torvane-plain-file").string();
    std::ofstream(plainFile) << "not a terminal";

    struct Case {
        std::string path;
        long expected;
    };
    // The first path does not exist. The second can be opened, but it is no terminal and so has to
    // be refused after the open.
    const Case cases[] = {{missing, ENOENT}, {plainFile, ENOTTY}};
    for (const Case& c : cases) {
        CSerial port;
        EXPECT_EQ(port.Open(c.path), c.expected) << c.path;
        // A failed Open must not leave the object half open.
        EXPECT_FALSE(port.IsOpen()) << c.path;
    }
    std::remove(plainFile.c_str());
}

TEST(SerialOpen, OperationsOnAClosedPortReportBadDescriptor) {
    CSerial port;
    char buffer[8];
    // A value no call here would produce, so that the zero below proves the count was written even
    // though the call failed.
    std::size_t count = 99;
    EXPECT_EQ(port.Setup(9600, 8, 0, 0), EBADF);
    EXPECT_EQ(port.SetMask(0x1F9), EBADF);
    EXPECT_EQ(port.SetupReadTimeouts(CSerial::EReadTimeoutNonblocking), EBADF);
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &count), EBADF);
    EXPECT_EQ(count, 0u);
    count = 99;
    EXPECT_EQ(port.Write("x", &count), EBADF);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(port.Close(), 0);
}

TEST_F(SerialPortTest, EverySetupCombinationIsAcceptedOrRefusedAsAUartWould) {
    ASSERT_EQ(m_port.Open(m_pty.SlavePath()), 0);
    // All 15 rates are run with 4 data sizes, 5 parities and 3 stop settings, 900 setups on one
    // open port. For each rate and parity 8 of the 12 size and stop pairs are valid, so 600 must
    // pass and 300 must fail.
    const int rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                         19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int rate : rates) {
        for (int dataBits = 5; dataBits <= 8; ++dataBits) {
            for (int parity = 0; parity <= 4; ++parity) {
                for (int stopBits = 0; stopBits <= 2; ++stopBits) {
                    // 1.5 stop bits only with 5 data bits; 2 not with 5.
                    const bool accepted = stopBits == CSerial::EStop1 ||
                                          (stopBits == CSerial::EStop1_5 && dataBits == 5) ||
                                          (stopBits == CSerial::EStop2 && dataBits != 5);
                    const long result = m_port.Setup(rate, dataBits, parity, stopBits);
                    if (accepted) {
                        EXPECT_EQ(result, 0)
                            << rate << " " << dataBits << " " << parity << " " << stopBits;
                    } else {
                        // Any error will do here; the test below pins the exact code for values
                        // outside their range.
                        EXPECT_NE(result, 0)
                            << rate << " " << dataBits << " " << parity << " " << stopBits;
                    }
                }
            }
        }
    }
}

TEST_F(SerialPortTest, OutOfRangeSetupValuesAreRefused) {
    ASSERT_EQ(m_port.Open(m_pty.SlavePath()), 0);
    struct Case {
        int rate, dataBits, parity, stopBits;
    };
    // Each row spoils one value of a good setup. Apart from the rates these lie just outside the
    // range: data bits 5 to 8, parity 0 to 4, stop bits 0 to 2.
    const Case cases[] = {
        {0, 8, 0, 0},     {-9600, 8, 0, 0}, {9600, 4, 0, 0},  {9600, 9, 0, 0},
        {9600, 8, -1, 0}, {9600, 8, 5, 0},  {9600, 8, 0, -1}, {9600, 8, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_port.Setup(c.rate, c.dataBits, c.parity, c.stopBits), EINVAL)
            << c.rate << " " << c.dataBits << " " << c.parity << " " << c.stopBits;
    }
    EXPECT_EQ(m_port.Setup(9600, 8, 0, 0), 0) << "the port still takes a good setup";
}

TEST_F(SerialPortTest, TheLineIsRawBothWaysAndTheOriginalSettingsComeBack) {
    // Has to come before the port is opened, since those are the settings Close is expected to
    // bring back.
    ASSERT_TRUE(MakeSlaveCooked(m_pty.SlavePath()));
    CookedLine before{};
    // Read back from the terminal and not taken from CookedSettings(), so the comparison at the
    // end is with what the line really had.
    ASSERT_TRUE(ReadSlaveSettings(m_pty.SlavePath(), before));
    ASSERT_EQ(before.lflag, CookedSettings().lflag) << "the line did not take the cooked settings";
    OpenNonblocking();
    const std::string bytes = AllByteValues();

    // Zero bytes, line ends, control characters and 8-bit values all pass
    // unchanged, with no echo and no flow control eating any of them.
    ASSERT_TRUE(m_pty.Write(bytes));
    EXPECT_EQ(ReadFromPort(bytes.size()), bytes);

    std::size_t written = 0;
    EXPECT_EQ(m_port.Write(bytes.data(), bytes.size(), &written), 0);
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(m_pty.ReadExactly(bytes.size()), bytes);

    ASSERT_EQ(m_port.Close(), 0);
    CookedLine after{};
    // Read through a separate descriptor, as the port's own is closed by now.
    ASSERT_TRUE(ReadSlaveSettings(m_pty.SlavePath(), after));
    EXPECT_EQ(after.iflag, before.iflag);
    EXPECT_EQ(after.oflag, before.oflag);
    EXPECT_EQ(after.lflag, before.lflag);
    EXPECT_EQ(after.cflag, before.cflag);
}

TEST_F(SerialPortTest, TextWritesSendNoTerminatingZeroAndEmptyWritesSendNothing) {
    OpenNonblocking();
    std::size_t written = 99;
    EXPECT_EQ(m_port.Write("#GPRS2#", &written), 0);
    // The seven characters of the text, without the zero that ends it in memory.
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(m_port.Write("", &written), 0);
    EXPECT_EQ(written, 0u);
    // A null pointer is accepted when the length is zero, while the same pointer given as a text
    // is refused at the end of this test.
    EXPECT_EQ(m_port.Write(nullptr, 0, &written), 0);
    EXPECT_EQ(m_port.Write("END"), 0);
    // Anything extra would show up before or between the two texts.
    EXPECT_EQ(m_pty.ReadExactly(10), "#GPRS2#END");
    EXPECT_EQ(m_port.Write(static_cast<const char*>(nullptr)), EINVAL);
}

TEST_F(SerialPortTest, FramesWithZeroBytesArriveWhole) {
    OpenNonblocking();
    // The length of 11 is 4 + 5 + 2 and must be given, or the string would end at its first zero
    // byte. The literal is split because a hex escape takes in every hex digit that follows, so
    // the 8 would otherwise become part of \x05.
    const std::string frame(
        "\x00\x10\x00\x05"
        "80726"
        "\x00\x00",
        11);
    EXPECT_EQ(m_port.Write(frame.data(), frame.size()), 0);
    EXPECT_EQ(m_pty.ReadExactly(frame.size()), frame);
}

TEST_F(SerialPortTest, NonblockingReadsReturnAtOnceWithAtMostTheCapacity) {
    OpenNonblocking();
    char buffer[256];
    std::size_t count = 99;
    // Run on another thread so that a read which wrongly blocks is noticed by the time limit.
    auto empty =
        std::async(std::launch::async, [&] { return m_port.Read(buffer, sizeof buffer, &count); });
    ASSERT_EQ(empty.wait_for(kHangGuard), std::future_status::ready)
        << "a read with nothing waiting blocked";
    EXPECT_EQ(empty.get(), 0);
    EXPECT_EQ(count, 0u);

    const std::string reply(300, 'r');
    ASSERT_TRUE(m_pty.Write(reply));
    // Wait for all of it through a blocking read of the first byte.
    EXPECT_EQ(ReadFromPort(1), "r");
    // Of the 300 bytes one has been taken, so 299 are left: this read is capped at its capacity of
    // 100, the next gets the remaining 199 although it has room for 256, and the last finds none.
    EXPECT_EQ(m_port.Read(buffer, 100, &count), 0);
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(m_port.Read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(count, 199u);
    EXPECT_EQ(m_port.Read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(SerialPortTest, BlockingReadsWaitForTheWholeCapacity) {
    // No timeout mode is set here, so the test also shows that a freshly opened port reads in
    // blocking mode.
    ASSERT_EQ(m_port.Open(m_pty.SlavePath()), 0);
    ASSERT_TRUE(m_pty.Write("abcd"));
    std::string got(10, '\0');
    std::size_t count = 0;
    auto reader =
        std::async(std::launch::async, [&] { return m_port.Read(got.data(), got.size(), &count); });
    // The first four bytes do not satisfy the read for ten; these six complete it, and the reader
    // returns both parts joined in order.
    ASSERT_TRUE(m_pty.Write("efghij"));
    ASSERT_EQ(reader.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(got, "abcdefghij");
}

TEST_F(SerialPortTest, ALargeWriteCompletesWhileThePeerReadsSlowly) {
    OpenNonblocking();
    // Far more than a pseudo-terminal buffers, so the write must wait for room.
    std::string bytes(256 * 1024, '\0');
    // The pattern repeats every 251 bytes, which does not divide evenly into blocks of a power of
    // two, so a block lost, repeated or swapped on the way would change the result.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    // Reads on a helper thread while this one writes. That is within the rule of PtyPair as long
    // as nothing else here touches the pair until peer.get() returns.
    auto peer =
        std::async(std::launch::async, [&] { return m_pty.ReadExactly(bytes.size(), kHangGuard); });
    std::size_t written = 0;
    EXPECT_EQ(m_port.Write(bytes.data(), bytes.size(), &written), 0);
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(peer.get(), bytes);
}

// The window reads and writes its port on different threads: a write goes
// out while a blocking read waits for the answer to it.
TEST_F(SerialPortTest, AWriteGoesOutWhileAReadWaitsOnAnotherThread) {
    ASSERT_EQ(m_port.Open(m_pty.SlavePath()), 0);
    std::string got(4, '\0');
    std::size_t count = 0;
    std::atomic<pid_t> readerThread{0};
    auto reader = std::async(std::launch::async, [&] {
        // Stored before the call to Read, so that the test can find this thread while it is
        // blocked.
        readerThread = ::gettid();
        return m_port.Read(got.data(), got.size(), &count);
    });
    // Without this the write could go out before the read had begun, and the test would pass
    // without showing anything.
    ASSERT_TRUE(WaitUntilBlockedInPoll(readerThread));
    auto writer = std::async(std::launch::async, [&] { return m_port.Write("ping"); });
    // If Read kept a lock that Write needs, the write could not finish here, because the answer
    // the read waits for is sent only further down.
    ASSERT_EQ(writer.wait_for(kHangGuard), std::future_status::ready) << "the write waited";
    EXPECT_EQ(writer.get(), 0);
    EXPECT_EQ(m_pty.ReadExactly(4), "ping");
    ASSERT_TRUE(m_pty.Write("pong"));
    ASSERT_EQ(reader.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    EXPECT_EQ(got.substr(0, count), "pong");
}

TEST_F(SerialPortTest, CloseEndsAReadOrWriteThatWaitsOnAnotherThread) {
    struct Case {
        const char* what;
        bool write;
    };
    // Both cases use the same terminal one after the other, so the second open also depends on the
    // first port having let go of it.
    for (const Case c : {Case{"blocking read", false}, Case{"write into a full line", true}}) {
        SCOPED_TRACE(c.what);
        CSerial port;
        ASSERT_EQ(port.Open(m_pty.SlavePath()), 0);
        // 4 MiB is far more than the line buffers, and nobody reads the far end, so the write has
        // to stop and wait. The read case uses only the first 16 bytes.
        std::string buffer(4 * 1024 * 1024, 'w');
        std::atomic<pid_t> waiterThread{0};
        auto waiter = std::async(std::launch::async, [&] {
            waiterThread = ::gettid();
            return c.write ? port.Write(buffer.data(), buffer.size())
                           : port.Read(buffer.data(), 16);
        });
        // A Close that came first would only show that a closed port refuses.
        const bool waiting = WaitUntilBlockedInPoll(waiterThread);
        auto closer = std::async(std::launch::async, [&] { return port.Close(); });
        ASSERT_EQ(closer.wait_for(kHangGuard), std::future_status::ready) << "Close hung";
        EXPECT_EQ(closer.get(), 0);
        ASSERT_EQ(waiter.wait_for(kHangGuard), std::future_status::ready);
        // Checked only now and not before the Close: leaving the test earlier would have the
        // future's destructor wait for a call that nothing ends.
        ASSERT_TRUE(waiting) << "the call never got to wait for the line";
        // A call interrupted by Close reports this code, which tells it apart from the EBADF of a
        // call made on a closed port.
        EXPECT_EQ(waiter.get(), ECANCELED);
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST_F(SerialPortTest, AReadAfterTheDeviceHasGoneReportsIoError) {
    OpenNonblocking();
    // Closing the far end hangs up the line, much as when an adapter is pulled out.
    m_pty.CloseMaster();
    char buffer[16];
    std::size_t count = 99;
    // Nonblocking mode must not hide the loss: a read with merely nothing waiting returns 0 with a
    // count of zero, so the error code is what tells the two apart.
    EXPECT_EQ(m_port.Read(buffer, sizeof buffer, &count), EIO);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(m_port.IsOpen()) << "the port stays held until it is closed";
    EXPECT_EQ(m_port.Close(), 0);
    EXPECT_FALSE(m_port.IsOpen());
}

}  // namespace
