#pragma once
// How the kit composes termios2 flags, apart from the ioctls so that the
// composition can be checked without a device. Includes the kernel's
// terminal header, which cannot meet <termios.h> in one file.

#include <asm/termbits.h>

namespace serial_line {

// Binary raw mode: no echo, no line editing, no character translation, no
// signals, no flow control, no parity check; receiver on, modem lines do not
// gate the line, 8N1, a read waits for one byte (VMIN 1, VTIME 0). The rate
// is kept. Every flag is set or cleared here, none is left as it was.
void ComposeRaw(termios2& line);

// Rate, data bits, parity and stop bits, and the parity check that goes with
// them; other flags are left alone. Expects an accepted combination.
void ComposeFormat(termios2& line, unsigned baudRate, int dataBits, int parity, int stopBits);

// What a line's flags say it runs, in CSerial's codes: the inverse of
// ComposeFormat for every combination that Setup accepts.
struct RunningFormat {
    unsigned baudRate = 0;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
};
RunningFormat DecomposeFormat(const termios2& line);

}  // namespace serial_line
