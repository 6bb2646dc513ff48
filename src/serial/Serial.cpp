/*
 * Opens a terminal device exclusively, sets its format, moves bytes through it and puts its
 * settings back on closing. The descriptor is non-blocking, so a transfer that cannot go on sleeps
 * in WaitPort, which polls the port together with a cancel eventfd. Read and Write hold m_ioMutex
 * shared for the whole transfer. Close signals the eventfd first and then takes the mutex
 * exclusively, so the descriptor is not closed under a running transfer. The terminal settings
 * themselves are handled by serial_line.
 */
#include "Serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "LineControl.h"

namespace {

// Closes the descriptor unless released; drops the exclusive mode first.
class PendingFd {
public:
    explicit PendingFd(int fd) : m_fd(fd) {}
    PendingFd(const PendingFd&) = delete;
    PendingFd& operator=(const PendingFd&) = delete;
    ~PendingFd() {
        if (m_fd < 0) return;
        // The exclusive mode belongs to the terminal, not to this descriptor, and would outlast
        // the close while another process has the terminal open.
        if (m_exclusive) ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
    int Get() const { return m_fd; }
    // To be called once TIOCEXCL has succeeded. Set earlier, a failed open would drop the
    // exclusive mode of the program that holds the port.
    void MarkExclusive() { m_exclusive = true; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
    bool m_exclusive = false;
};

void ClearEvent(int fd) {
    std::uint64_t count = 0;
    // One read sets the counter back to zero. With nothing to clear, the non-blocking descriptor
    // fails with EAGAIN, which ends the loop.
    while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

long CheckFormat(int baudRate, int dataBits, int parity, int stopBits) {
    if (baudRate <= 0) return EINVAL;
    if (dataBits < 5 || dataBits > 8) return EINVAL;
    if (parity < CSerial::EParNone || parity > CSerial::EParSpace) return EINVAL;
    // A UART sends 1.5 stop bits only with 5 data bits, and 2 only with more.
    switch (stopBits) {
        case CSerial::EStop1:
            return 0;
        case CSerial::EStop1_5:
            return dataBits == 5 ? 0 : EINVAL;
        case CSerial::EStop2:
            return dataBits == 5 ? EINVAL : 0;
        default:
            return EINVAL;
    }
}

}  // namespace

CSerial::CSerial() {
    m_cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // A constructor has no result to return, so the error is kept for Open to report.
    if (m_cancelFd < 0) m_cancelError = errno;
}

CSerial::~CSerial() {
    // Inside a destructor no derived override runs any more, so a derived class has to stop its
    // own work in its own destructor.
    CSerial::Close();
    if (m_cancelFd >= 0) ::close(m_cancelFd);
}

long CSerial::Open(const std::string& device, unsigned /*inQueue*/, unsigned /*outQueue*/) {
    if (m_fd.load() >= 0) return EALREADY;
    if (m_cancelFd < 0) return m_cancelError;
    if (device.empty()) return ENOENT;

    // O_NOCTTY keeps the port from becoming the controlling terminal. O_NONBLOCK keeps the open
    // from waiting for a carrier and makes later reads and writes give EAGAIN, on which the
    // cancellable waits depend.
    PendingFd port(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (port.Get() < 0) return errno;
    if (!isatty(port.Get())) return ENOTTY;
    // root passes TIOCEXCL, so the lock is what keeps a second program out.
    if (flock(port.Get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? EBUSY : errno;
    // errno is copied into the result before PendingFd's destructor makes calls that could change
    // it.
    if (ioctl(port.Get(), TIOCEXCL) != 0) return errno;
    port.MarkExclusive();

    serial_line::SavedPtr saved;
    if (int error = serial_line::Save(port.Get(), saved)) return error;
    if (int error = serial_line::MakeRaw(port.Get())) {
        // MakeRaw may have changed part of the settings before it failed.
        serial_line::Restore(port.Get(), *saved);
        return error;
    }
    // Bytes left over from before the open would look like a reply.
    serial_line::Flush(port.Get());

    // A signal left in the eventfd would cancel the first wait on the new port.
    ClearEvent(m_cancelFd);
    m_hungUp = false;
    m_eventMask = 0;
    m_readTimeout = EReadTimeoutBlocking;
    m_saved = std::move(saved);
    // Comes last, because other threads take a descriptor of 0 or more to mean that the port is
    // open and its state is set.
    m_fd = port.Release();
    return 0;
}

long CSerial::Close() {
    if (m_fd.load() < 0) return 0;
    // Wake any Read or Write waiting for the port, then wait for them to leave.
    const std::uint64_t one = 1;
    // This must come before the lock: a blocking Read holds the mutex shared while it waits, and
    // without the signal Close could wait for it forever.
    if (m_cancelFd >= 0) {
        while (::write(m_cancelFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    std::unique_lock lock(m_ioMutex);
    // From here on a Read or Write that was waiting for the lock finds -1 and returns EBADF.
    const int fd = m_fd.exchange(-1);
    // Errors do not matter here: a device that has gone takes its settings along.
    if (m_saved) serial_line::Restore(fd, *m_saved);
    m_saved.reset();
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    // All transfers have left by now, so nobody still needs the signal.
    if (m_cancelFd >= 0) ClearEvent(m_cancelFd);
    return 0;
}

bool CSerial::IsOpen() const { return m_fd.load() >= 0; }

long CSerial::Setup(int baudRate, int dataBits, int parity, int stopBits) {
    // Takes no I/O lock, so a Read waiting on another thread does not hold it up. The descriptor
    // stays valid because Setup and Close are called from one thread.
    const int fd = m_fd.load();
    if (fd < 0) return EBADF;
    if (long error = CheckFormat(baudRate, dataBits, parity, stopBits)) return error;
    return serial_line::SetFormat(fd, static_cast<unsigned>(baudRate), dataBits, parity, stopBits);
}

long CSerial::GetSetup(int& baudRate, int& dataBits, int& parity, int& stopBits) const {
    const int fd = m_fd.load();
    if (fd < 0) return EBADF;
    return serial_line::GetFormat(fd, baudRate, dataBits, parity, stopBits);
}

long CSerial::SetMask(std::uint32_t eventMask) {
    if (m_fd.load() < 0) return EBADF;
    // Stored before the hook runs, so that an override of OnMaskChanged sees the new mask.
    m_eventMask = eventMask;
    OnMaskChanged();
    return 0;
}

std::uint32_t CSerial::GetMask() const { return m_eventMask.load(); }

long CSerial::SetupReadTimeouts(EReadTimeout timeout) {
    if (m_fd.load() < 0) return EBADF;
    if (timeout != EReadTimeoutBlocking && timeout != EReadTimeoutNonblocking) return EINVAL;
    // Applies from the next Read on; one already running looked at the mode when it started.
    m_readTimeout = timeout;
    return 0;
}

long CSerial::WaitPort(short events) {
    const int fd = m_fd.load();
    for (;;) {
        // There is no time limit: the wait ends with the port, the cancel signal or an error.
        pollfd fds[2] = {{fd, events, 0}, {m_cancelFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Checked first, so a cancel wins even when the port is ready too.
        if (fds[1].revents != 0) return ECANCELED;
        if (fds[0].revents & POLLNVAL) return EBADF;
        // Readiness, a hang-up or an error: the next read or write tells which.
        return 0;
    }
}

// Bytes that came before an error are still counted: with a capacity of 10, 4 bytes and then a
// Close give *bytesRead = 4 and ECANCELED.
long CSerial::ReadBlocking(unsigned char* buffer, std::size_t capacity, std::size_t* bytesRead) {
    const int fd = m_fd.load();
    std::size_t got = 0;
    long result = 0;
    while (got < capacity) {
        const ssize_t count = ::read(fd, buffer + got, capacity - got);
        if (count > 0) {
            got += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) {
            if ((result = WaitPort(POLLIN)) != 0) break;
            continue;
        }
        // A read of zero bytes leaves no errno, so it is given EIO here, the same as a hang-up the
        // driver reports itself.
        result = count == 0 ? EIO : errno;
        if (result == EIO) m_hungUp = true;
        break;
    }
    *bytesRead = got;
    return result;
}

long CSerial::Read(void* buffer, std::size_t capacity, std::size_t* bytesRead) {
    std::size_t count = 0;
    if (bytesRead) *bytesRead = 0;
    if (buffer == nullptr && capacity != 0) return EINVAL;

    long result = 0;
    {
        std::shared_lock lock(m_ioMutex);
        // Loaded under the lock; a descriptor fetched before it could have been closed in the
        // meantime.
        const int fd = m_fd.load();
        if (fd < 0) return EBADF;
        auto* bytes = static_cast<unsigned char*>(buffer);
        // An empty read takes no bytes but still reaches OnReadDone, so it acknowledges the
        // receive notification.
        if (capacity == 0) {
            result = 0;
        } else if (m_readTimeout.load() == EReadTimeoutBlocking) {
            result = ReadBlocking(bytes, capacity, &count);
        } else {
            ssize_t got;
            do {
                got = ::read(fd, bytes, capacity);
            } while (got < 0 && errno == EINTR);
            if (got > 0) {
                count = static_cast<std::size_t>(got);
            } else if (got == 0 || errno == EIO) {
                // VMIN is 1, so zero bytes mean the device has gone.
                m_hungUp = true;
                result = EIO;
            } else if (errno != EAGAIN) {
                // EAGAIN stays out of this branch and leaves result and count at 0: nothing has
                // arrived yet, which is not an error here.
                result = errno;
            }
        }
        if (bytesRead) *bytesRead = count;
        // Still under the lock so that Close cannot slip in between.
        OnReadDone();
    }
    return result;
}

long CSerial::Write(const void* data, std::size_t size, std::size_t* bytesWritten) {
    if (bytesWritten) *bytesWritten = 0;
    if (data == nullptr && size != 0) return EINVAL;

    std::shared_lock lock(m_ioMutex);
    const int fd = m_fd.load();
    if (fd < 0) return EBADF;

    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    long result = 0;
    while (done < size) {
        // The driver may take just a part: if 60 of 100 bytes go, the next call starts at offset
        // 60 with 40 left.
        const ssize_t count = ::write(fd, bytes + done, size - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) {
            if ((result = WaitPort(POLLOUT)) != 0) break;
            continue;
        }
        // A write that takes nothing and gives no error ends as EIO, so the loop cannot spin.
        result = count < 0 ? errno : EIO;
        break;
    }
    // Counts the bytes the driver accepted, and is set before Drain, so a failing Drain still
    // reports them all.
    if (bytesWritten) *bytesWritten = done;
    if (result != 0) return result;
    // The caller's pauses are meant to start once the bytes are on the line.
    return serial_line::Drain(fd);
}

long CSerial::Write(const char* text, std::size_t* bytesWritten) {
    // Tested here because strlen must not be given a null pointer.
    if (text == nullptr) {
        if (bytesWritten) *bytesWritten = 0;
        return EINVAL;
    }
    return Write(text, std::strlen(text), bytesWritten);
}
