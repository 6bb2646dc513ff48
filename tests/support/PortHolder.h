#pragma once
// Another program holding a port: a child process that opens the node, locks
// it if asked, and waits until the holder is destroyed. Its program name is
// this test program's, its process id the child's.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

class PortHolder {
public:
    enum class ELock { ENone, EExclusive };

    PortHolder(const std::string& node, ELock lock) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls from here on.
            const int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            char ok = fd >= 0 && (lock == ELock::ENone || ::flock(fd, LOCK_EX | LOCK_NB) == 0);
            (void)!::write(ready[1], &ok, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        m_holding = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok;
        ::close(ready[0]);
    }
    ~PortHolder() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool Holding() const { return m_holding; }
    int Pid() const { return static_cast<int>(m_pid); }

    // The name the system shows for this program (and so for the child).
    static std::string ProgramName() {
        std::ifstream comm("/proc/self/comm");
        std::string name;
        std::getline(comm, name);
        return name;
    }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};
