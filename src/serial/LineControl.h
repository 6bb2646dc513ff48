#pragma once
// Line settings of an open terminal descriptor, through the kernel's termios2
// interface so that any rate can be set. This header stays free of the
// system's terminal headers; callers need not care which one they use.
// Every function returns an errno code, 0 on success. Not thread-aware: the
// caller keeps the descriptor alive.

#include <memory>

#include "Serial.h"

namespace serial_line {

using SavedPtr = std::unique_ptr<Saved, SavedDeleter>;

int Save(int fd, SavedPtr& saved);
int Restore(int fd, const Saved& saved);

// Binary raw mode, 8N1, no flow control; the rate is kept.
int MakeRaw(int fd);
// Expects a combination that CSerial::Setup has accepted.
int SetFormat(int fd, unsigned baudRate, int dataBits, int parity, int stopBits);
// What the line runs now, which a driver may have changed from what it was
// given; CSerial's codes.
int GetFormat(int fd, int& baudRate, int& dataBits, int& parity, int& stopBits);

// Discards what is queued in both directions.
int Flush(int fd);
// Waits until everything written has left the transmitter.
int Drain(int fd);

}  // namespace serial_line
