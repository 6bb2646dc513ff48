#pragma once
// Modem-line changes and line errors of a real UART or USB adapter, found by
// comparing the driver's interrupt counters (or, failing those, the modem
// line states) between two looks. Devices without them, such as a
// pseudo-terminal, are simply not watched. Used by the listener thread only.

#include <cstdint>

namespace serial_line {

// The driver's counters; only differences matter.
struct LineCounts {
    int cts = 0, dsr = 0, rng = 0, dcd = 0;
    int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
};

struct LineChange {
    std::uint32_t events = 0;  // CSerial::EEvent bits
    std::uint32_t errors = 0;  // CSerial::EError bits
};

LineChange CompareCounts(const LineCounts& before, const LineCounts& after);
// Modem status bits as TIOCMGET gives them. Without counters a ring shows as
// the end of the ring signal.
LineChange CompareLines(int before, int after);

class LineWatch {
public:
    explicit LineWatch(int fd);

    // Whether a look can find anything that the mask asks for.
    bool Useful(std::uint32_t eventMask) const;
    // What changed since the previous look.
    LineChange Look();

private:
    int m_fd;
    bool m_counts = false;
    bool m_lines = false;
    LineCounts m_lastCounts;
    int m_lastLines = 0;
};

}  // namespace serial_line
