#pragma once
// A real ser2net on the loopback, serving terminals (the simulator's) on
// TCP ports chosen free when it starts, from a configuration file the test
// writes into its own folder. Stopped by its process id.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class CSer2net {
public:
    enum class EKind { ERaw, ERfc2217 };
    struct SLine {
        std::string terminal;
        EKind kind = EKind::ERaw;
        int port = 0;  // chosen at start
        // "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
        std::string Name() const {
            return std::string(kind == EKind::ERaw ? "tcp://" : "rfc2217://") +
                   "127.0.0.1:" + std::to_string(port);
        }
    };

    // folder: where the configuration and the pid file go.
    CSer2net(std::string folder, std::vector<SLine> lines)
        : m_folder(std::move(folder)), m_lines(std::move(lines)) {}
    ~CSer2net() { Stop(); }
    CSer2net(const CSer2net&) = delete;
    CSer2net& operator=(const CSer2net&) = delete;

    // Starts it; true once every port listens. A port taken between the
    // choice and the start is chosen again.
    bool Start() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            ChoosePorts();
            WriteConfiguration();
            std::vector<std::string> args{
                "ser2net", "-n", "-u", "-c", Configuration(), "-P", m_folder + "/ser2net.pid"};
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                             (m_folder + "/ser2net.log").c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND, 0600);
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
            const int spawned =
                ::posix_spawnp(&m_pid, "ser2net", &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (spawned != 0) {
                m_pid = -1;
                return false;
            }
            if (AllListen()) return true;
            Stop();
        }
        return false;
    }
    // SIGTERM, and SIGKILL when it has not ended within two seconds (a
    // server that failed to start up may not).
    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_pid = -1;
    }
    // Stops and resumes the server, as a road that stalls. A stop takes
    // effect when the kernel next schedules the server, so Pause waits until
    // every thread of it, and of any process it started, shows as stopped.
    void Pause() const {
        const std::vector<pid_t> processes = Processes();
        for (pid_t pid : processes) ::kill(pid, SIGSTOP);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!AllStopped(processes) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Resume() const {
        for (pid_t pid : Processes()) ::kill(pid, SIGCONT);
    }

    pid_t Pid() const { return m_pid; }
    const SLine& Line(std::size_t i) const { return m_lines.at(i); }
    std::string Configuration() const { return m_folder + "/ser2net.yaml"; }

    // A port that nothing listens on now.
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(s);
        return port;
    }

private:
    // The server and the processes it started.
    std::vector<pid_t> Processes() const {
        std::vector<pid_t> processes;
        if (m_pid <= 0) return processes;
        processes.push_back(m_pid);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream status(entry.path() / "status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("PPid:", 0) == 0) {
                    if (std::stoi(line.substr(5)) == m_pid) processes.push_back(std::stoi(name));
                    break;
                }
            }
        }
        return processes;
    }
    // Whether every thread of these processes is stopped.
    static bool AllStopped(const std::vector<pid_t>& processes) {
        for (pid_t pid : processes) {
            std::error_code error;
            const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
            for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
                std::ifstream stat(task.path() / "stat");
                std::string all((std::istreambuf_iterator<char>(stat)), {});
                // The state follows the command's closing parenthesis.
                const std::size_t close = all.rfind(')');
                if (close == std::string::npos || close + 2 >= all.size()) continue;
                const char state = all[close + 2];
                if (state != 'T' && state != 't') return false;
            }
        }
        return true;
    }

    // Distinct ports below the range the kernel hands out to outgoing
    // connections, so that no client of the run takes one before the
    // server listens; each held until all are chosen.
    void ChoosePorts() {
        std::vector<int> held;
        std::set<int> taken;
        std::uint32_t seed =
            static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
            static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (SLine& line : m_lines) {
            for (;;) {
                seed = seed * 1664525u + 1013904223u;
                const int port = 20000 + static_cast<int>(seed >> 8) % 12000;
                if (taken.count(port) != 0) continue;
                const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(static_cast<std::uint16_t>(port));
                if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                    ::close(s);
                    continue;
                }
                held.push_back(s);
                taken.insert(port);
                line.port = port;
                break;
            }
        }
        for (int s : held) ::close(s);
    }

    void WriteConfiguration() const {
        std::ofstream out(Configuration(), std::ios::trunc);
        int n = 0;
        for (const SLine& line : m_lines) {
            out << "connection: &line" << n++ << "\n"
                << "  accepter: " << (line.kind == EKind::ERfc2217 ? "telnet(rfc2217)," : "")
                << "tcp,127.0.0.1," << line.port << "\n"
                << "  connector: serialdev," << line.terminal << ",115200n81,local\n";
        }
    }

    // The loopback ports in the listening state, with their sockets' inodes,
    // from the kernel's table.
    static std::map<int, std::string> Listening() {
        std::map<int, std::string> ports;
        std::ifstream table("/proc/net/tcp");
        std::string row;
        std::getline(table, row);
        while (std::getline(table, row)) {
            std::istringstream fields(row);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            if (state != "0A" || local.rfind("0100007F:", 0) != 0) continue;
            ports[std::stoi(local.substr(9), nullptr, 16)] = inode;
        }
        return ports;
    }

    // The inodes of the sockets this server holds.
    std::set<std::string> OwnSockets() const {
        std::set<std::string> inodes;
        const std::string folder = "/proc/" + std::to_string(m_pid) + "/fd";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::error_code unreadable;
            const std::string target = std::filesystem::read_symlink(entry.path(), unreadable);
            if (!unreadable && target.rfind("socket:[", 0) == 0) {
                inodes.insert(target.substr(8, target.size() - 9));
            }
        }
        return inodes;
    }

    // True once this server listens on every port. A port that another
    // process took between the choice and the start (another test's server)
    // is no success: its clients would reach a stranger's line.
    bool AllListen() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            const std::map<int, std::string> listening = Listening();
            const std::set<int> ours = [&] {
                std::set<int> found;
                const std::set<std::string> sockets = OwnSockets();
                for (const auto& [port, inode] : listening) {
                    if (sockets.count(inode) != 0) found.insert(port);
                }
                return found;
            }();
            bool all = true;
            for (const SLine& line : m_lines) {
                if (ours.count(line.port) != 0) continue;
                all = false;
                if (listening.count(line.port) != 0) return false;
            }
            if (all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string m_folder;
    std::vector<SLine> m_lines;
    mutable pid_t m_pid = -1;
};
