// The kernel's terminal header only: <termios.h> must not be included here.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LineControl.h"
#include "LineFormat.h"
#include "LineWatch.h"
#include "PtyPair.h"

namespace {

using serial_line::ComposeFormat;
using serial_line::ComposeRaw;

// Gives ComposeRaw the hardest start: every input, output and local flag on and each special
// character 0x55, so whatever it fails to clear or write still shows afterwards.
termios2 EverythingSet() {
    termios2 line{};
    line.c_iflag = ~0u;
    line.c_oflag = ~0u;
    line.c_lflag = ~0u;
    // Both rate fields are emptied before B4800 goes in, because OR-ing a code into a field of all
    // ones would leave all ones. The input code is the same code moved up by IBSHIFT.
    line.c_cflag = ~(CBAUD | (CBAUD << IBSHIFT)) | B4800 | (B4800 << IBSHIFT);
    line.c_ispeed = line.c_ospeed = 4800;
    for (cc_t& special : line.c_cc) special = 0x55;
    return line;
}

// The member pointer says which flag word the bit belongs to, so one table and one loop can cover
// the input, output, local and control words.
struct Flag {
    const char* name;
    tcflag_t termios2::*field;
    tcflag_t bit;
};

TEST(ComposeRaw, ClearsEveryTranslatingFlagAndKeepsTheRate) {
    termios2 line = EverythingSet();
    ComposeRaw(line);

    const Flag mustBeOff[] = {
        {"BRKINT", &termios2::c_iflag, BRKINT},   {"IGNPAR", &termios2::c_iflag, IGNPAR},
        {"PARMRK", &termios2::c_iflag, PARMRK},   {"INPCK", &termios2::c_iflag, INPCK},
        {"ISTRIP", &termios2::c_iflag, ISTRIP},   {"INLCR", &termios2::c_iflag, INLCR},
        {"IGNCR", &termios2::c_iflag, IGNCR},     {"ICRNL", &termios2::c_iflag, ICRNL},
        {"IUCLC", &termios2::c_iflag, IUCLC},     {"IXON", &termios2::c_iflag, IXON},
        {"IXANY", &termios2::c_iflag, IXANY},     {"IXOFF", &termios2::c_iflag, IXOFF},
        {"IMAXBEL", &termios2::c_iflag, IMAXBEL}, {"IUTF8", &termios2::c_iflag, IUTF8},
        {"OPOST", &termios2::c_oflag, OPOST},     {"ONLCR", &termios2::c_oflag, ONLCR},
        {"OCRNL", &termios2::c_oflag, OCRNL},     {"ISIG", &termios2::c_lflag, ISIG},
        {"ICANON", &termios2::c_lflag, ICANON},   {"ECHO", &termios2::c_lflag, ECHO},
        {"ECHONL", &termios2::c_lflag, ECHONL},   {"IEXTEN", &termios2::c_lflag, IEXTEN},
        {"TOSTOP", &termios2::c_lflag, TOSTOP},   {"CRTSCTS", &termios2::c_cflag, CRTSCTS},
        {"PARENB", &termios2::c_cflag, PARENB},   {"PARODD", &termios2::c_cflag, PARODD},
        {"CMSPAR", &termios2::c_cflag, CMSPAR},   {"CSTOPB", &termios2::c_cflag, CSTOPB},
    };
    for (const Flag& flag : mustBeOff) EXPECT_EQ(line.*flag.field & flag.bit, 0u) << flag.name;

    EXPECT_NE(line.c_cflag & CREAD, 0u) << "the receiver must be on";
    EXPECT_NE(line.c_cflag & CLOCAL, 0u) << "the carrier line must not gate the port";
    // CSIZE is a field of several bits, so it is compared as a whole; testing single bits could
    // not tell one size from another.
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & CBAUD, static_cast<tcflag_t>(B4800));
    // The input rate has to survive too. It is shifted down first so that the same CBAUD mask fits
    // it.
    EXPECT_EQ((line.c_cflag >> IBSHIFT) & CBAUD, static_cast<tcflag_t>(B4800));
    // With VMIN 1 and VTIME 0 a blocking read waits for at least one byte and has no timer. Both
    // entries start as 0x55, so ComposeRaw has to write them itself.
    EXPECT_EQ(line.c_cc[VMIN], 1);
    EXPECT_EQ(line.c_cc[VTIME], 0);
}

// The first four members are the arguments of ComposeFormat, the rest what must come out. Parity
// runs 0 none, 1 odd, 2 even, 3 mark, 4 space; stopBits 0 is one stop bit, 1 is one and a half, 2
// is two.
struct FormatCase {
    unsigned rate;
    int dataBits, parity, stopBits;
    tcflag_t rateCode, size;
    bool parenb, parodd, cmspar, cstopb;
};

TEST(ComposeFormat, SetsRateSizeParityAndStopBits) {
    // Rates without a B constant, such as 14400, must yield BOTHER. Mark and space both need
    // CMSPAR and differ in PARODD. One and a half and two stop bits both set CSTOPB, so reading
    // them back needs more than that flag: here 5 data bits go with 1, and 6 or 8 with 2.
    const FormatCase cases[] = {
        {9600, 8, 0, 0, B9600, CS8, false, false, false, false},
        {110, 8, 0, 0, B110, CS8, false, false, false, false},
        {14400, 7, 2, 0, BOTHER, CS7, true, false, false, false},  // even
        {56000, 8, 1, 2, BOTHER, CS8, true, true, false, true},    // odd, 2 stop
        {128000, 5, 3, 1, BOTHER, CS5, true, true, true, true},    // mark, 1.5 stop
        {256000, 6, 4, 2, BOTHER, CS6, true, false, true, true},   // space, 2 stop
        {115200, 5, 0, 0, B115200, CS5, false, false, false, false},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.dataBits << " parity " << c.parity
                                        << " stop " << c.stopBits);
        termios2 line{};
        // Left from an earlier odd-parity setup at 4800, with flags that must survive.
        line.c_iflag = INPCK | IGNBRK;
        line.c_lflag = 0;
        // The old input rate differs from the old output rate, and all parity and stop flags are
        // on, so a setting that is only added and never cleared fails the rows that want it off.
        line.c_cflag = B4800 | (B1200 << IBSHIFT) | CS8 | PARENB | PARODD | CMSPAR | CSTOPB |
                       CREAD | CLOCAL | HUPCL;
        ComposeFormat(line, c.rate, c.dataBits, c.parity, c.stopBits);

        EXPECT_EQ(line.c_cflag & CBAUD, c.rateCode);
        // A zero input field tells the kernel to use the output rate for input. A leftover B1200
        // here would split the two directions.
        EXPECT_EQ((line.c_cflag >> IBSHIFT) & CBAUD, 0u)
            << "input rate must follow the output rate";
        // The number in c_ospeed gives the rate only under BOTHER; for the other rows the rate
        // code above and the read-back below cover it.
        if (c.rateCode == BOTHER) {
            EXPECT_EQ(line.c_ospeed, c.rate);
        }
        EXPECT_EQ(line.c_cflag & CSIZE, c.size);
        EXPECT_EQ((line.c_cflag & PARENB) != 0, c.parenb);
        EXPECT_EQ((line.c_cflag & PARODD) != 0, c.parodd);
        EXPECT_EQ((line.c_cflag & CMSPAR) != 0, c.cmspar);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.cstopb);
        EXPECT_EQ((line.c_iflag & INPCK) != 0, c.parity != 0)
            << "parity check on exactly with parity";
        EXPECT_NE(line.c_iflag & IGNBRK, 0u);
        EXPECT_EQ(line.c_cflag & (CREAD | CLOCAL | HUPCL),
                  static_cast<tcflag_t>(CREAD | CLOCAL | HUPCL));
        // Read back, the flags name what was set.
        const serial_line::RunningFormat running = serial_line::DecomposeFormat(line);
        EXPECT_EQ(running.baudRate, c.rate);
        EXPECT_EQ(running.dataBits, c.dataBits);
        EXPECT_EQ(running.parity, c.parity);
        EXPECT_EQ(running.stopBits, c.stopBits);
    }
}

// A pseudo-terminal stores settings without any hardware, so this shows that the kernel accepts
// and reports each rate, not that a given UART can run at it.
TEST(SetFormat, TheKernelTakesEveryRateOfThePortDialog) {
    PtyPair pty;
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const unsigned rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                              19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (unsigned rate : rates) {
        ASSERT_EQ(serial_line::SetFormat(fd, rate, 8, 0, 0), 0) << rate;
        termios2 now{};
        // TCGETS2 returns the speeds as plain numbers, so 14400 can be compared directly although
        // it has no code of its own.
        ASSERT_EQ(ioctl(fd, TCGETS2, &now), 0);
        EXPECT_EQ(now.c_ospeed, rate);
        EXPECT_EQ(now.c_ispeed, rate);
    }
    ::close(fd);
}

struct CountCase {
    const char* what;
    int serial_line::LineCounts::*counter;
    std::uint32_t events, errors;
};

TEST(LineWatch, CounterChangesBecomeEventsAndErrors) {
    // Frame, parity and the two overruns share event 0x0080 and are told apart only by their error
    // bit. A break has its own event, 0x0040, and an error bit as well.
    const CountCase cases[] = {
        {"cts", &serial_line::LineCounts::cts, 0x0008, 0},
        {"dsr", &serial_line::LineCounts::dsr, 0x0010, 0},
        {"dcd", &serial_line::LineCounts::dcd, 0x0020, 0},
        {"ring", &serial_line::LineCounts::rng, 0x0100, 0},
        {"break", &serial_line::LineCounts::brk, 0x0040, 0x0010},
        {"frame", &serial_line::LineCounts::frame, 0x0080, 0x0008},
        {"parity", &serial_line::LineCounts::parity, 0x0080, 0x0004},
        {"overrun", &serial_line::LineCounts::overrun, 0x0080, 0x0002},
        {"buffer overrun", &serial_line::LineCounts::bufOverrun, 0x0080, 0x0001},
    };
    // The counts start above zero, so a comparison that looked at the later values alone would
    // report events for unchanged counters.
    const serial_line::LineCounts before{3, 1, 4, 1, 5, 9, 2, 6, 5};
    for (const CountCase& c : cases) {
        serial_line::LineCounts after = before;
        // A step of two stands for several changes between two looks; they still merge into one
        // event bit.
        after.*c.counter += 2;
        const serial_line::LineChange change = serial_line::CompareCounts(before, after);
        EXPECT_EQ(change.events, c.events) << c.what;
        EXPECT_EQ(change.errors, c.errors) << c.what;
    }
    const serial_line::LineChange none = serial_line::CompareCounts(before, before);
    EXPECT_EQ(none.events, 0u);
    EXPECT_EQ(none.errors, 0u);

    serial_line::LineCounts both = before;
    both.cts += 1;
    both.frame += 1;
    const serial_line::LineChange together = serial_line::CompareCounts(before, both);
    // 0x0008 for cts and 0x0080 for the frame error combine to 0x0088. The 0x0008 in errors is the
    // frame error bit, which merely has the same number as the cts event.
    EXPECT_EQ(together.events, 0x0088u);
    EXPECT_EQ(together.errors, 0x0008u);
}

struct LinesCase {
    const char* what;
    int before, after;
    std::uint32_t events;
};

TEST(LineWatch, ModemLineChangesBecomeEvents) {
    // CTS, DSR and carrier count as events when they change, but ring only when it ends: TIOCM_RI
    // going from set to clear gives 0x0100, the other way gives nothing. DTR and RTS are driven
    // from this side and are ignored.
    const LinesCase cases[] = {
        {"cts rises", 0, TIOCM_CTS, 0x0008},
        {"dsr falls", TIOCM_DSR, 0, 0x0010},
        {"carrier rises", 0, TIOCM_CD, 0x0020},
        {"ring ends", TIOCM_RI, 0, 0x0100},
        {"ring starts", 0, TIOCM_RI, 0},
        {"own outputs change", 0, TIOCM_DTR | TIOCM_RTS, 0},
        {"nothing changes", TIOCM_CTS | TIOCM_DSR, TIOCM_CTS | TIOCM_DSR, 0},
        {"cts and dsr together", 0, TIOCM_CTS | TIOCM_DSR, 0x0018},
    };
    for (const LinesCase& c : cases) {
        const serial_line::LineChange change = serial_line::CompareLines(c.before, c.after);
        EXPECT_EQ(change.events, c.events) << c.what;
        EXPECT_EQ(change.errors, 0u) << c.what;
    }
}

// The mask 0x1F9 holds every event bit used in the tests above, plus 0x0001, so Useful must refuse
// even when all of those events are asked for.
TEST(LineWatch, APseudoTerminalHasNothingToWatch) {
    PtyPair pty;
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    serial_line::LineWatch watch(fd);
    // The listener would otherwise wake up periodically on an idle port.
    EXPECT_FALSE(watch.Useful(0x1F9));
    // Look must stay callable on a port that is not worth watching, and then report no events.
    const serial_line::LineChange change = watch.Look();
    EXPECT_EQ(change.events, 0u);
    ::close(fd);
}

}  // namespace
