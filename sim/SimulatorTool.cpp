#include "SimulatorTool.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "AnnouncedPorts.h"
#include "MemoryMap.h"
#include "PelionSimulator.h"
#include "TorvaneVersion.h"

namespace {

constexpr const char* kName = "torvane-sim";
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
constexpr const char* kSavePauseVariable = "TORVANE_SIM_SAVE_PAUSE_MS";

std::string ErrorText(long error) { return std::strerror(static_cast<int>(error)); }

long Errno() { return errno != 0 ? errno : EIO; }

// A symbolic link to the served path. An old link (from a run that did not
// end cleanly) is replaced; anything else at that path is left alone.
class CLink {
public:
    CLink() = default;
    CLink(const CLink&) = delete;
    CLink& operator=(const CLink&) = delete;
    ~CLink() { Remove(); }

    std::error_code Create(const std::filesystem::path& link, const std::string& target) {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(link, error);
        if (fs::exists(status)) {
            if (!fs::is_symlink(status)) return std::make_error_code(std::errc::file_exists);
            if (fs::remove(link, error); error) return error;
        }
        fs::create_symlink(target, link, error);
        if (!error) {
            m_link = link;
            m_target = target;
        }
        return error;
    }

    // Only while it still points where this run put it.
    void Remove() {
        if (m_link.empty()) return;
        std::error_code error;
        if (std::filesystem::read_symlink(m_link, error) == m_target && !error) {
            std::filesystem::remove(m_link, error);
        }
        m_link.clear();
    }

private:
    std::filesystem::path m_link;
    std::filesystem::path m_target;
};

// Blocks until one of the descriptors is readable; true for the first.
bool WaitReadable(int first, int second) {
    std::array<pollfd, 2> fds{{{first, POLLIN, 0}, {second, POLLIN, 0}}};
    while (::poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {
    }
    return fds[0].revents != 0;
}

// The serving thread's way to wake the tool when it ends by itself.
class CFinishPipe {
public:
    CFinishPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            m_read = fds[0];
            m_write = fds[1];
        }
    }
    ~CFinishPipe() {
        if (m_read >= 0) ::close(m_read);
        if (m_write >= 0) ::close(m_write);
    }
    CFinishPipe(const CFinishPipe&) = delete;
    CFinishPipe& operator=(const CFinishPipe&) = delete;

    bool IsOpen() const { return m_read >= 0; }
    int ReadEnd() const { return m_read; }
    void Signal() const { [[maybe_unused]] const ssize_t written = ::write(m_write, "x", 1); }

private:
    int m_read = -1;
    int m_write = -1;
};

}  // namespace

int RunSimulatorTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     int stopFd) {
    std::mutex errMutex;
    const auto say = [&](const std::string& line) {
        std::lock_guard lock(errMutex);
        err << line << std::endl;
    };

    SimulatorOptions options;
    SimulatorFaults& faults = options.faults;
    std::string link;
    std::string name;
    bool verbose = false;
    int learnDelayMs = static_cast<int>(options.learnDelay.count());

    const CLI::Range kNonNegative(0, std::numeric_limits<int>::max());
    CLI::App app{
        "Plays a Pelion GSM relay on a pseudo-terminal. Prints the terminal's path; "
        "open that path as the serial port. Stops on SIGINT or SIGTERM. Exit codes: 0 done, "
        "1 the system failed, 2 bad arguments or a memory file that cannot be used.",
        kName};
    app.set_version_flag("--version", std::string(kName) + " " + TORVANE_VERSION,
                         "Print the version and exit");
    app.add_option("--baud", options.baudRate, "Line rate that replies are paced at; 0: no pacing")
        ->check(kNonNegative)
        ->capture_default_str();
    app.add_option("--memory", options.memoryFile,
                   "Settings memory image (" + std::to_string(MemoryMap::kSize) +
                       " bytes): loaded if it exists, else a fresh device (its folder must "
                       "exist); saved on exit, atomically");
    app.add_option("--link", link, "Make a symbolic link to the pseudo-terminal here");
    app.add_option("--name", name,
                   "Offer the pseudo-terminal to Torvane's window and torvane-cli under this name "
                   "(letters, digits, . _ -; default: the process id)")
        ->check([](const std::string& text) {
            return announced_ports::ValidName(text)
                       ? std::string()
                       : "a name of letters, digits, '.', '_' and '-', up to 64, not " + text;
        });
    app.add_option("--learn-delay", learnDelayMs, "Milliseconds before the learning answer")
        ->check(kNonNegative)
        ->capture_default_str();
    app.add_flag("--verbose", verbose,
                 "Log each command, frame and answer on stderr, one line each");

    const std::map<std::string, SimulatorFaults::Learn> learnResults{
        {"ok", SimulatorFaults::Learn::Ok},
        {"er", SimulatorFaults::Learn::Er},
        {"both", SimulatorFaults::Learn::Both},
        {"none", SimulatorFaults::Learn::None},
        {"silent", SimulatorFaults::Learn::Silent}};
    std::string learn = "ok";
    app.add_option("--learn", learn,
                   "Learning answer: ok, er, both (OK and ER), none (no result), silent")
        ->transform(CLI::IsMember(learnResults, CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--error-at-frame", faults.errorAtFrame,
                   "Answer ERROR to this frame (0 = first) and ignore it")
        ->check(kNonNegative);
    app.add_flag("--echo", faults.echo, "Send every byte received back before answering it");
    app.add_flag("--one-byte-chunks", faults.oneByteChunks, "Send replies one byte at a time");
    app.add_option("--noise", faults.noiseBeforeReply, "Text sent before every reply");
    app.add_flag("--never-send-end", faults.neverSendEnd, "Send the dump without its END");
    app.add_option("--short-dump", faults.shortDump, "Send only this many dump bytes, then END")
        ->check(kNonNegative);
    app.add_option("--end-inside-at", faults.endInsideImageAt,
                   "Put END into the dump at this offset")
        ->check(kNonNegative);
    app.add_option("--hang-up-after", faults.hangUpAfterBytes,
                   "Close the line after this many bytes of a reply, say so, save the memory "
                   "and exit with 0")
        ->check(CLI::Range(0L, std::numeric_limits<long>::max()));

    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::Success& help) {
        return app.exit(help, out, err);
    } catch (const CLI::ParseError& error) {
        say(std::string(kName) + ": " + error.what());
        std::lock_guard lock(errMutex);
        err << app.help() << std::flush;
        return kExitBadInput;
    }
    options.learnDelay = std::chrono::milliseconds{learnDelayMs};
    faults.learn = learnResults.at(learn);
    if (verbose) options.log = say;

    CFinishPipe finished;
    if (!finished.IsOpen()) {
        say(std::string(kName) + ": cannot start: " + ErrorText(Errno()));
        return kExitFailed;
    }
    options.finished = [&finished] { finished.Signal(); };

    if (const char* pause = std::getenv(kSavePauseVariable); pause != nullptr) {
        const std::chrono::milliseconds wait{std::atol(pause)};
        options.beforeSaveRename = [say, wait](const std::filesystem::path& temporary) {
            say(std::string("saving through ") + temporary.string());
            std::this_thread::sleep_for(wait);
        };
    }

    CPelionSimulator simulator(options);
    if (const long error = simulator.Start(); error != 0) {
        if (const std::string problem = simulator.MemoryFileProblem(); !problem.empty()) {
            say(std::string(kName) + ": " + problem);
            return kExitBadInput;
        }
        say(std::string(kName) + ": cannot start: " + ErrorText(error));
        return kExitFailed;
    }
    CLink served;
    if (!link.empty()) {
        if (const std::error_code error = served.Create(link, simulator.PortPath()); error) {
            say(std::string(kName) + ": cannot make the link " + link + ": " + error.message());
            return kExitFailed;
        }
    }
    // Given a name, the user counts on finding it; the process id is a courtesy.
    announced_ports::CAnnouncement announced;
    const std::string announcedName = name.empty() ? std::to_string(::getpid()) : name;
    int holder = 0;
    if (const int error = announced.Announce(announced_ports::Folder(), announcedName,
                                             simulator.PortPath(), &holder);
        error != 0) {
        const std::string problem =
            error == EEXIST
                ? "the name " + announcedName + " is taken by process " + std::to_string(holder)
                : "cannot offer the port in " + announced_ports::Folder().string() + ": " +
                      ErrorText(error);
        say(std::string(kName) + ": " + problem);
        if (!name.empty()) return error == EEXIST ? kExitBadInput : kExitFailed;
    }
    out << simulator.PortPath() << std::endl;

    int code = 0;
    if (!WaitReadable(stopFd, finished.ReadEnd())) {
        if (simulator.HungUp()) {
            say(std::string(kName) + ": hung up the line after " +
                std::to_string(faults.hangUpAfterBytes) + " bytes of a reply, as asked; exiting");
        } else {
            say(std::string(kName) + ": the line failed; exiting");
            code = kExitFailed;
        }
    }

    served.Remove();
    announced.Withdraw();
    if (const long error = simulator.Stop(); error != 0) {
        say(std::string(kName) + ": cannot save the memory to " + options.memoryFile + ": " +
            ErrorText(error));
        return kExitFailed;
    }
    return code;
}
