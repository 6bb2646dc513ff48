/*
 * Finds modem-line changes and line errors by comparing two readings of the driver. The
 * constructor takes the first reading and settles the source for the object's life: interrupt
 * counters if the driver has them, else the modem line states, else nothing. Look then reads
 * again, has CompareCounts or CompareLines turn the difference into CSerial bits, and keeps the
 * new reading as the base for the next look.
 */
#include "LineWatch.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include "Serial.h"

namespace serial_line {

namespace {

constexpr std::uint32_t kLineEvents =
    CSerial::EEventCTS | CSerial::EEventDSR | CSerial::EEventRLSD | CSerial::EEventRing;
constexpr std::uint32_t kErrorEvents = CSerial::EEventBreak | CSerial::EEventError;

bool ReadCounts(int fd, LineCounts& counts) {
    serial_icounter_struct raw{};
    if (ioctl(fd, TIOCGICOUNT, &raw) != 0) return false;
    // Filled by position, so this order must match the declaration of LineCounts; as every field
    // is an int, a swap would compile unnoticed.
    counts = {raw.cts,     raw.dsr,    raw.rng, raw.dcd,        raw.frame,
              raw.overrun, raw.parity, raw.brk, raw.buf_overrun};
    return true;
}

bool ReadLines(int fd, int& lines) { return ioctl(fd, TIOCMGET, &lines) == 0; }

}  // namespace

// Tests only for inequality, so a counter going from 5 to 8 gives one event, and a counter that
// wraps still counts as changed.
LineChange CompareCounts(const LineCounts& before, const LineCounts& after) {
    LineChange change;
    if (after.cts != before.cts) change.events |= CSerial::EEventCTS;
    if (after.dsr != before.dsr) change.events |= CSerial::EEventDSR;
    if (after.dcd != before.dcd) change.events |= CSerial::EEventRLSD;
    if (after.rng != before.rng) change.events |= CSerial::EEventRing;
    if (after.brk != before.brk) {
        change.events |= CSerial::EEventBreak;
        change.errors |= CSerial::EErrorBreak;
    }
    if (after.frame != before.frame) change.errors |= CSerial::EErrorFrame;
    if (after.parity != before.parity) change.errors |= CSerial::EErrorParity;
    if (after.overrun != before.overrun) change.errors |= CSerial::EErrorOverrun;
    if (after.bufOverrun != before.bufOverrun) change.errors |= CSerial::EErrorRxOver;
    // A break has its own event and is masked out here: a lone break sets EEventBreak only, while
    // a frame error sets EEventError too.
    if (change.errors & ~CSerial::EErrorBreak) change.events |= CSerial::EEventError;
    return change;
}

LineChange CompareLines(int before, int after) {
    LineChange change;
    const int changed = before ^ after;
    if (changed & TIOCM_CTS) change.events |= CSerial::EEventCTS;
    if (changed & TIOCM_DSR) change.events |= CSerial::EEventDSR;
    if (changed & TIOCM_CD) change.events |= CSerial::EEventRLSD;
    if ((before & TIOCM_RI) && !(after & TIOCM_RI)) change.events |= CSerial::EEventRing;
    return change;
}

LineWatch::LineWatch(int fd) : m_fd(fd) {
    // A pseudo-terminal refuses both (EINVAL or ENOTTY): nothing to watch.
    m_counts = ReadCounts(fd, m_lastCounts);
    if (!m_counts) m_lines = ReadLines(fd, m_lastLines);
}

bool LineWatch::Useful(std::uint32_t eventMask) const {
    if (m_counts) return (eventMask & (kLineEvents | kErrorEvents)) != 0;
    if (m_lines) return (eventMask & kLineEvents) != 0;
    return false;
}

LineChange LineWatch::Look() {
    if (m_counts) {
        LineCounts now;
        // The old reading is kept on failure, so the next look that succeeds still reports what
        // happened in between.
        if (!ReadCounts(m_fd, now)) return {};
        const LineChange change = CompareCounts(m_lastCounts, now);
        m_lastCounts = now;
        return change;
    }
    if (m_lines) {
        int now = 0;
        if (!ReadLines(m_fd, now)) return {};
        const LineChange change = CompareLines(m_lastLines, now);
        m_lastLines = now;
        return change;
    }
    return {};
}

}  // namespace serial_line
