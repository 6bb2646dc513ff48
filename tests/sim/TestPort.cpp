/*
 * Moves bytes over a non-blocking terminal descriptor, with poll doing the waiting. The named
 * reads all run through ReadUntil and differ only in their stop condition. A hang-up noticed there
 * is remembered: later reads return empty at once, and Close no longer restores the settings.
 */
#include "TestPort.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

CTestPort::CTestPort(const std::string& path, EMode mode) {
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Leaving here keeps m_restore false, so Close won't write back settings that were never
    // changed.
    if (m_fd < 0 || mode == EMode::AsFound || ::tcgetattr(m_fd, &m_saved) != 0) return;
    termios raw = m_saved;
    raw.c_iflag = 0;
    raw.c_oflag = 0;
    raw.c_lflag = 0;
    raw.c_cflag = CS8 | CREAD | CLOCAL;
    // With VMIN at 0, a read finding no data could return 0, which ReadUntil takes for a hang-up.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::cfsetispeed(&raw, B9600);
    ::cfsetospeed(&raw, B9600);
    m_restore = ::tcsetattr(m_fd, TCSANOW, &raw) == 0;
}

CTestPort::~CTestPort() { Close(); }

void CTestPort::Close() {
    if (m_fd < 0) return;
    if (m_restore && !m_hungUp) ::tcsetattr(m_fd, TCSANOW, &m_saved);
    ::close(m_fd);
    m_fd = -1;
}

bool CTestPort::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n > 0) {
            // A write may be partial: if 4 of 10 bytes go, the loop continues with the other 6.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd room{m_fd, POLLOUT, 0};
            // The deadline applies to each wait for room, not to the whole send.
            if (::poll(&room, 1, static_cast<int>(kDeadline.count())) <= 0) return false;
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

std::string CTestPort::ReadUntil(const std::function<bool(const std::string&)>& done,
                                 std::chrono::milliseconds deadline) {
    using namespace std::chrono;
    std::string received;
    const auto end = steady_clock::now() + deadline;
    std::array<char, 512> buffer{};
    while (m_fd >= 0 && !m_hungUp && !done(received)) {
        const auto left = duration_cast<milliseconds>(end - steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{m_fd, POLLIN, 0};
        // The cast drops fractions, so 5.7 ms left polls for 6 rather than waking early.
        if (::poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n > 0) {
            received.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || errno == EIO) {
            m_hungUp = true;
        }
    }
    return received;
}

std::string CTestPort::ReadUntilEndsWith(std::string_view tail) {
    return ReadUntil([tail](const std::string& s) { return s.ends_with(tail); });
}

// May return more than count: with 5 bytes waiting, asking for 3 can return all 5.
std::string CTestPort::ReadCount(std::size_t count) {
    return ReadUntil([count](const std::string& s) { return s.size() >= count; });
}

std::string CTestPort::ReadUntilHangUp() {
    return ReadUntil([](const std::string&) { return false; });
}
