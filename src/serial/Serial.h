#pragma once
// The serial-port kit on the POSIX terminal interface.
//
// Thread contract: one object per port. Open, Setup, SetMask,
// SetupReadTimeouts and Close are called from one thread (the user-interface
// thread). Read and Write may be called from any thread; the program's own
// port lock keeps a read and a write from overlapping. The listener of
// CSerialEx runs on a thread of its own and only calls OnEvent.
//
// Every operation returns a system error code (errno), 0 on success.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "MessageTarget.h"

class CSerial {
public:
    enum EParity { EParNone = 0, EParOdd = 1, EParEven = 2, EParMark = 3, EParSpace = 4 };
    enum EStopBits { EStop1 = 0, EStop1_5 = 1, EStop2 = 2 };
    enum EEvent : std::uint32_t {
        EEventRecv = 0x0001,
        EEventCTS = 0x0008,
        EEventDSR = 0x0010,
        EEventRLSD = 0x0020,
        EEventBreak = 0x0040,
        EEventError = 0x0080,
        EEventRing = 0x0100,
    };
    enum EError : std::uint32_t {
        EErrorRxOver = 0x0001,
        EErrorOverrun = 0x0002,
        EErrorParity = 0x0004,
        EErrorFrame = 0x0008,
        EErrorBreak = 0x0010,
    };
    enum EReadTimeout { EReadTimeoutBlocking, EReadTimeoutNonblocking };

    CSerial() = default;
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;
    virtual ~CSerial();

    // "COM1".."COM9" and "\\.\COM10".."\\.\COM32" name /dev/ttyS0..31;
    // any other path is opened as it stands. The line starts raw, 8N1.
    virtual long Open(const std::string& device, unsigned inQueue = 0, unsigned outQueue = 0);
    virtual long Close();
    bool IsOpen() const;

    long Setup(int baudRate, int dataBits, int parity, int stopBits);
    long SetMask(std::uint32_t eventMask);
    long SetupReadTimeouts(EReadTimeout timeout);

    // Returns at once with what has arrived, at most capacity bytes.
    long Read(void* buffer, std::size_t capacity, std::size_t* bytesRead = nullptr);
    // Returns once every byte has been transmitted.
    long Write(const void* data, std::size_t size, std::size_t* bytesWritten = nullptr);
    long Write(const char* text, std::size_t* bytesWritten = nullptr);

    // Maps the Windows port names; other paths unchanged.
    static std::string DevicePath(const std::string& device);
};
