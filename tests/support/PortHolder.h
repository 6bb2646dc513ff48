#pragma once
// Another program holding a port: a child process that opens the node, locks
// it if asked, or reads away whatever comes, and waits until the holder is
// destroyed. Its program name is this test program's, its process id the
// child's.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

class PortHolder {
public:
    enum class ELock { ENone, EExclusive, EReadAway };

    PortHolder(const std::string& node, ELock lock) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls from here on. Nothing of this
            // program's is kept, as another program would have none of it
            // (a pseudo-terminal's master would make it the line's far side).
            if (ready[1] > 3) ::close_range(3, static_cast<unsigned>(ready[1]) - 1, 0);
            ::close_range(static_cast<unsigned>(ready[1]) + 1, ~0U, 0);
            const int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            char ok = fd >= 0 && (lock != ELock::EExclusive || ::flock(fd, LOCK_EX | LOCK_NB) == 0);
            (void)!::write(ready[1], &ok, 1);
            if (lock == ELock::EReadAway && ok) {
                ::fcntl(fd, F_SETFL, O_RDWR);
                char bytes[256];
                for (;;) {
                    const ssize_t n = ::read(fd, bytes, sizeof bytes);
                    if (n <= 0 && !(n < 0 && errno == EINTR)) break;
                }
            }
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
