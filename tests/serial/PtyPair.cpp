/*
 * Opens a pseudo-terminal and plays the far end of a serial line through its master, while the
 * code being tested opens the slave by path. The object owns the master descriptor until
 * CloseMaster or destruction. The free functions open the slave briefly to change or read its
 * settings, which outlast that descriptor as long as the master is open.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

PtyPair::PtyPair() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) throw std::runtime_error("posix_openpt failed");
    char name[128];
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0) {
        ::close(m_master);
        // The destructor does not run when a constructor throws, hence the close just before.
        throw std::runtime_error("pseudo-terminal setup failed");
    }
    m_slavePath = name;
    // The peer side passes bytes as they are.
    termios raw{};
    // On Linux these calls on the master act on the slave's settings, the same ones
    // MakeSlaveCooked later overwrites.
    tcgetattr(m_master, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_master, TCSANOW, &raw);
}

PtyPair::~PtyPair() { CloseMaster(); }

// Loops because a write may take only part of the bytes; on false, some may already have gone out.
bool PtyPair::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(m_master, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

std::string PtyPair::ReadExactly(std::size_t size, std::chrono::milliseconds deadline) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (got.size() < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{m_master, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, so the result may be
        // short.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const std::size_t want = std::min(sizeof buffer, size - got.size());
        const ssize_t count = ::read(m_master, buffer, want);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        got.append(buffer, static_cast<std::size_t>(count));
    }
    return got;
}

void PtyPair::CloseMaster() {
    if (m_master >= 0) ::close(m_master);
    // Makes a second call, or the destructor afterwards, do nothing.
    m_master = -1;
}

CookedLine CookedSettings() {
    // What a login terminal uses, plus the flags that a careless raw mode
    // leaves alone.
    return {ICRNL | IXON | IXOFF | IXANY | ISTRIP | BRKINT, OPOST | ONLCR,
            ECHO | ECHOE | ICANON | ISIG | IEXTEN, HUPCL | CRTSCTS};
}

bool MakeSlaveCooked(const std::string& slavePath) {
    const int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios line{};
    bool ok = tcgetattr(fd, &line) == 0;
    const CookedLine cooked = CookedSettings();
    line.c_iflag = cooked.iflag;
    line.c_oflag = cooked.oflag;
    line.c_lflag = cooked.lflag;
    // Added rather than assigned, to keep the character size and receiver bits.
    line.c_cflag |= cooked.cflag;
    cfsetspeed(&line, B4800);
    ok = ok && tcsetattr(fd, TCSANOW, &line) == 0;
    ::close(fd);
    return ok;
}

bool ReadSlaveSettings(const std::string& slavePath, CookedLine& line) {
    const int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios now{};
    const bool ok = tcgetattr(fd, &now) == 0;
    ::close(fd);
    line = {now.c_iflag, now.c_oflag, now.c_lflag, now.c_cflag};
    return ok;
}
