#pragma once
// The serial-port kit on the POSIX terminal interface.
//
// Thread contract: one object per port. Open, Setup, GetSetup, SetMask,
// SetupReadTimeouts, StartListener, StopListener and Close are called from
// one thread, the port's owner (the window's user-interface thread, or the
// thread a command-line run drives its port from). Read, Write and IsOpen
// may be called from any thread, a read and a write at the same time too.
// Close may run while another thread is inside Read or Write: it cancels
// their waits and holds the descriptor until they have left. The listener
// of CSerialEx runs on a thread of its own and only calls OnEvent.
//
// Every operation returns a system error code (errno), 0 on success. Nothing
// throws.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "MessageTarget.h"

namespace serial_line {
struct Saved;
struct SavedDeleter {
    void operator()(Saved* saved) const noexcept;
};
}  // namespace serial_line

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

    CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;
    virtual ~CSerial();

    // The device path is opened as it stands (port_names resolves the names
    // users give). The port is held exclusively (a second opener gets
    // EBUSY); the line starts raw, 8N1, at the rate it had, with an empty
    // event mask and blocking reads. Opening an object that is already open
    // gives EALREADY. The queue sizes are accepted and
    // ignored: the drivers here have buffers of their own size.
    virtual long Open(const std::string& device, unsigned inQueue = 0, unsigned outQueue = 0);
    // Restores the line as it was found and releases the port. Always
    // succeeds, also after the device has gone away.
    virtual long Close();
    bool IsOpen() const;

    // Any positive rate; data bits 5..8; parity and stop bits as the enums.
    // 1.5 stop bits only with 5 data bits, 2 not with 5: else EINVAL.
    long Setup(int baudRate, int dataBits, int parity, int stopBits);
    // What the line really runs, read back from the driver: some drivers
    // take settings they cannot run and quietly keep others.
    long GetSetup(int& baudRate, int& dataBits, int& parity, int& stopBits) const;
    // The events (EEvent bits) the listener reports; other bits are ignored.
    long SetMask(std::uint32_t eventMask);
    std::uint32_t GetMask() const;
    // Blocking: a read waits until the whole capacity has arrived.
    // Non-blocking: a read returns at once with what has arrived.
    long SetupReadTimeouts(EReadTimeout timeout);

    // At most capacity bytes, no terminating zero added. A device that has
    // gone away gives EIO. Every read acknowledges the listener's receive
    // notification, so it may notify again while bytes remain.
    long Read(void* buffer, std::size_t capacity, std::size_t* bytesRead = nullptr);
    // Returns once every byte has been transmitted (zero bytes included).
    long Write(const void* data, std::size_t size, std::size_t* bytesWritten = nullptr);
    // The text without its terminating zero.
    long Write(const char* text, std::size_t* bytesWritten = nullptr);

protected:
    // The descriptor for the listener; -1 while closed. The listener may use
    // it without the I/O lock because Close stops the listener first.
    int PortFd() const { return m_fd.load(); }
    // Set by a read that found the device gone; cleared by Open.
    bool HungUp() const { return m_hungUp.load(); }

    // Called on the reading thread after every Read on an open port.
    virtual void OnReadDone() {}
    // Called on the calling thread after SetMask.
    virtual void OnMaskChanged() {}

private:
    long ReadBlocking(unsigned char* buffer, std::size_t capacity, std::size_t* bytesRead);
    long WaitPort(short events);

    std::atomic<int> m_fd{-1};
    // Readable while a Close is cancelling the waits of Read and Write.
    int m_cancelFd = -1;
    long m_cancelError = 0;
    // Shared by Read and Write, exclusive for Close.
    std::shared_mutex m_ioMutex;
    std::unique_ptr<serial_line::Saved, serial_line::SavedDeleter> m_saved;
    std::atomic<std::uint32_t> m_eventMask{0};
    std::atomic<EReadTimeout> m_readTimeout{EReadTimeoutBlocking};
    std::atomic<bool> m_hungUp{false};
};

// Adds the listener: one thread per open port that waits in poll() on the
// port and a wake descriptor and calls OnEvent for every event in the mask.
// It never spins: while a receive notification is outstanding (no Read since)
// the port is not watched for input, and after a hang-up (reported once as
// EEventError) the port leaves the poll set. Modem-line and line-error
// events come only from devices that report them; a pseudo-terminal does not.
//
// A class that implements OnEvent must call StopListener (or Close) in its
// own destructor, before its part of the object is gone.
class CSerialEx : public CSerial {
public:
    CSerialEx();
    ~CSerialEx() override;

    // Stops and joins the listener, then closes the port. Called from
    // OnEvent it would wait for itself: it returns EDEADLK and does nothing.
    long Close() override;

    // The port must be open (EBADF otherwise); starting twice is harmless.
    long StartListener();
    // Waits for the listener to end; harmless when none runs. EDEADLK when
    // called from OnEvent.
    long StopListener();
    bool IsListening() const;

protected:
    // Listener thread. events: EEvent bits (low 16 bits of the posted word);
    // errors: EError bits that came with them.
    virtual void OnEvent(std::uint32_t events, std::uint32_t errors) = 0;

    void OnReadDone() override;
    void OnMaskChanged() override;

private:
    void Listen();
    void Wake();

    std::thread m_listener;
    // Counts wake requests; lives as long as the object so that a Read on
    // another thread never writes to a closed descriptor.
    int m_wakeFd = -1;
    int m_wakeError = 0;
    std::atomic<bool> m_stop{false};
    // True from a receive notification until the next Read.
    std::atomic<bool> m_rxOutstanding{false};
};

// Posts every event to a message target: message number, the word
// (errors << 16) | events, and the parameter given at open.
class CSerialWnd : public CSerialEx {
public:
    CSerialWnd() = default;
    ~CSerialWnd() override;

    // message 0 means DefaultComMsg(). Opens the port and starts the
    // listener; target must outlive the open port (EINVAL if null).
    long Open(const std::string& device, CMessageTarget* target, unsigned message = 0,
              std::intptr_t lParam = 0, unsigned inQueue = 0, unsigned outQueue = 0);

    // The registered message "CSerialWnd_DefaultComMsg".
    static unsigned DefaultComMsg();

protected:
    void OnEvent(std::uint32_t events, std::uint32_t errors) override;

private:
    // A target-less open would leave the listener nothing to post to.
    using CSerialEx::Open;

    // Written only while the listener is stopped.
    CMessageTarget* m_target = nullptr;
    unsigned m_message = 0;
    std::intptr_t m_lParam = 0;
};

// The form the program uses: the target is the main window.
class CSerialMFC : public CSerialWnd {
public:
    CSerialMFC() = default;
    ~CSerialMFC() override;
};
