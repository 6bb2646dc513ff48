/*
 * Spawns the child with its standard output and errors each going into a pipe whose read end stays
 * here. OutLine and ErrLine share ReadLine but keep separate buffers, so bytes read past one
 * newline wait for the next call. Ended reaps the child and clears the pid; otherwise the
 * destructor kills and reaps it. A failed pipe or spawn does not throw, so Started has to be asked
 * first.
 */
#pragma once
// A program of this project run as a process of its own, its output and
// errors read line by line with a deadline.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Each call to OutLine, ErrLine or Ended gets this whole time anew.
inline constexpr std::chrono::milliseconds kToolDeadline{10000};

class CToolProcess {
public:
    // environment: "NAME=value" entries added to the test's own.
    CToolProcess(const std::string& program, std::vector<std::string> args,
                 const std::vector<std::string>& environment = {}) {
        int out[2];
        int err[2];
        // Close-on-exec leaves the child only the ends duplicated onto its standard output and
        // errors, not these originals.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        if (::pipe2(err, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return;
        }
        m_out = out[0];
        m_err = err[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The added entries go before the inherited ones, because getenv normally returns the
        // first match: a given "LANG=C" wins over the test's own LANG.
        std::vector<std::string> variables(environment);
        for (char** variable = environ; *variable != nullptr; ++variable) {
            variables.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        // This side's write ends must go too, or the reads would never see end of file after the
        // child exits.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
    }
    ~CToolProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }
    CToolProcess(const CToolProcess&) = delete;
    CToolProcess& operator=(const CToolProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    bool Signal(int signal) const { return ::kill(m_pid, signal) == 0; }

    // The next line without its newline; empty when none came in time.
    std::string OutLine() { return ReadLine(m_out, m_outBuffer); }
    std::string ErrLine() { return ReadLine(m_err, m_errBuffer); }

    // The wait status once it ended within the deadline.
    std::optional<int> Ended() {
        const auto end = std::chrono::steady_clock::now() + kToolDeadline;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            // WNOHANG gives 0 while the child runs. Once reaped, its pid may be reused, so it is
            // cleared before the destructor could signal it.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            // waitpid offers no deadline; a short poll stands in for one.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

private:
    static std::string ReadLine(int fd, std::string& buffer) {
        const auto end = std::chrono::steady_clock::now() + kToolDeadline;
        std::array<char, 256> chunk{};
        // After one read of "a\nb\nc", two calls return "a" and "b" without polling; "c" stays
        // until its newline comes.
        while (buffer.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd ready{fd, POLLIN, 0};
            // The cast drops fractions, so 5.7 ms left becomes 5 and the added 1 keeps poll from
            // waking early.
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0) {
                return {};
            }
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n <= 0) return {};
            buffer.append(chunk.data(), static_cast<std::size_t>(n));
        }
        const std::size_t newline = buffer.find('\n');
        std::string line = buffer.substr(0, newline);
        buffer.erase(0, newline + 1);
        return line;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outBuffer;
    std::string m_errBuffer;
};
