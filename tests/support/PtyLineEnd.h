#pragma once
// The far side of a line in a process of its own, as torvane-sim or a
// network bridge is: a child that holds a pseudo-terminal's master and its
// terminal, and optionally another node as well, until destroyed.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class PtyLineEnd {
public:
    explicit PtyLineEnd(const std::string& alsoHold = {}) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        char name[128] = {};
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0) {
            if (master >= 0) ::close(master);
            return;
        }
        int ready[2];
        if (::pipe(ready) != 0) {
            ::close(master);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls from here on.
            const int terminal = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
            const int other =
                alsoHold.empty() ? 0 : ::open(alsoHold.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const char ok = terminal >= 0 && other >= 0;
            (void)!::write(ready[1], &ok, 1);
            for (;;) ::pause();
        }
        ::close(master);
        ::close(ready[1]);
        char ok = 0;
        if (m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok) m_path = name;
        ::close(ready[0]);
    }
    ~PtyLineEnd() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    PtyLineEnd(const PtyLineEnd&) = delete;
    PtyLineEnd& operator=(const PtyLineEnd&) = delete;

    // The terminal's path; empty when it could not be made.
    const std::string& Path() const { return m_path; }
    int Pid() const { return static_cast<int>(m_pid); }

private:
    pid_t m_pid = -1;
    std::string m_path;
};
