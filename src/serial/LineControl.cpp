// Only the kernel's terminal header here: <termios.h> must not be included.
#include "LineControl.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <cstddef>

#include "LineFormat.h"

namespace serial_line {

struct Saved {
    termios2 line;
};

void SavedDeleter::operator()(Saved* saved) const noexcept { delete saved; }

namespace {

struct StandardRate {
    unsigned rate;
    unsigned code;
};

// Standard rates keep their classic codes so that tools reading the line with
// the older interface still see the right rate.
constexpr StandardRate kStandardRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};  // 5 to 8 data bits

// By parity code: none, odd, even, mark (always 1), space (always 0).
constexpr tcflag_t kParities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                  PARENB | CMSPAR};

unsigned RateCode(unsigned rate) {
    for (const StandardRate& standard : kStandardRates) {
        if (standard.rate == rate) return standard.code;
    }
    return BOTHER;
}

int Get(int fd, termios2& line) { return ioctl(fd, TCGETS2, &line) == 0 ? 0 : errno; }
int Set(int fd, const termios2& line) { return ioctl(fd, TCSETS2, &line) == 0 ? 0 : errno; }

}  // namespace

void ComposeRaw(termios2& line) {
    line.c_iflag = IGNBRK;  // a break is reported as an event, not as a zero byte
    line.c_oflag = 0;
    line.c_lflag = 0;
    const tcflag_t rate = line.c_cflag & (CBAUD | (CBAUD << IBSHIFT));
    // HUPCL lowers the modem lines when the last user lets go, so the device
    // sees the port closed.
    line.c_cflag = rate | CS8 | CREAD | CLOCAL | HUPCL;
    for (cc_t& special : line.c_cc) special = 0;
    // VMIN 1: with O_NONBLOCK "nothing yet" is EAGAIN and zero bytes mean the
    // peer has gone.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
}

void ComposeFormat(termios2& line, unsigned baudRate, int dataBits, int parity, int stopBits) {
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT) | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    // The input rate field stays 0, which means "as the output rate".
    line.c_cflag |= RateCode(baudRate);
    line.c_ispeed = baudRate;
    line.c_ospeed = baudRate;

    if (dataBits >= 5 && dataBits <= 8) line.c_cflag |= kSizes[dataBits - 5];
    if (parity >= 0 && parity <= 4) line.c_cflag |= kParities[parity];
    if (parity != 0) {
        line.c_iflag |= INPCK;
    } else {
        line.c_iflag &= ~INPCK;
    }

    // With 5 data bits a UART sends 1.5 stop bits for CSTOPB, else 2.
    if (stopBits != 0) line.c_cflag |= CSTOPB;
}

RunningFormat DecomposeFormat(const termios2& line) {
    RunningFormat format;
    format.baudRate = line.c_ospeed;
    for (int bits = 5; bits <= 8; ++bits) {
        if ((line.c_cflag & CSIZE) == kSizes[bits - 5]) format.dataBits = bits;
    }
    format.parity = 0;
    const tcflag_t parity = line.c_cflag & (PARENB | PARODD | CMSPAR);
    for (int code = 1; code <= 4; ++code) {
        if (parity == kParities[code]) format.parity = code;
    }
    if (line.c_cflag & CSTOPB) format.stopBits = format.dataBits == 5 ? 1 : 2;
    return format;
}

int Save(int fd, SavedPtr& saved) {
    SavedPtr copy(new Saved{});
    if (int error = Get(fd, copy->line)) return error;
    saved = std::move(copy);
    return 0;
}

int Restore(int fd, const Saved& saved) { return Set(fd, saved.line); }

int MakeRaw(int fd) {
    termios2 line{};
    if (int error = Get(fd, line)) return error;
    ComposeRaw(line);
    return Set(fd, line);
}

int SetFormat(int fd, unsigned baudRate, int dataBits, int parity, int stopBits) {
    termios2 line{};
    if (int error = Get(fd, line)) return error;
    ComposeFormat(line, baudRate, dataBits, parity, stopBits);
    return Set(fd, line);
}

int GetFormat(int fd, int& baudRate, int& dataBits, int& parity, int& stopBits) {
    termios2 line{};
    if (int error = Get(fd, line)) return error;
    const RunningFormat format = DecomposeFormat(line);
    baudRate = static_cast<int>(format.baudRate);
    dataBits = format.dataBits;
    parity = format.parity;
    stopBits = format.stopBits;
    return 0;
}

int Flush(int fd) { return ioctl(fd, TCFLSH, TCIOFLUSH) == 0 ? 0 : errno; }

int Drain(int fd) {
    // TCSBRK with a non-zero argument waits for the output without a break.
    while (ioctl(fd, TCSBRK, 1) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace serial_line
