#pragma once
// The permission bits of a file, and a umask set for one scope, for the
// tests of the files that hold the device's password.

#include <sys/stat.h>

#include <string>

// The permission bits, or -1 when the file is not there.
inline int ModeOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// The umask is the process's: only single-threaded moments of a test may
// set it.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};
