#pragma once
// A pseudo-terminal whose far end nobody serves: its slave is a port that
// opens and never answers. Locked ones refuse every open with EIO. The
// master is held, and closed with the object.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

class Pty {
public:
    explicit Pty(bool unlock = true) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (m_master < 0 || ::grantpt(m_master) != 0 || (unlock && ::unlockpt(m_master) != 0) ||
            ::ptsname_r(m_master, name, sizeof name) != 0) {
            return;
        }
        m_path = name;
    }
    ~Pty() {
        if (m_master >= 0) ::close(m_master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    // The slave's path; empty when no pseudo-terminal could be made.
    const std::string& Path() const { return m_path; }
    // The far end, for a test that speaks for the device.
    int Master() const { return m_master; }

private:
    int m_master = -1;
    std::string m_path;
};
