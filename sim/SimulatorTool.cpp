/*
 * Runs one simulator as a command-line tool. It parses the arguments, starts the simulator, sets
 * up the optional link and the announced name, prints the terminal's path, and then waits until
 * the stop descriptor or the finish pipe becomes readable. On the way out the link and the name go
 * first, and then the simulator is stopped, which saves its memory. The error lines and the finish
 * pipe are used by callbacks on the serving thread, so both are created before the simulator and
 * outlive it.
 */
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
#include <optional>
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
        // Looks at the link itself and does not follow it. An old link to a terminal that is gone
        // would otherwise seem absent, and making the new one would fail.
        const fs::file_status status = fs::symlink_status(link, error);
        if (fs::exists(status)) {
            if (!fs::is_symlink(status)) return std::make_error_code(std::errc::file_exists);
            if (fs::remove(link, error); error) return error;
        }
        fs::create_symlink(target, link, error);
        if (!error) {
            // Noted only on success, so Remove never touches a path where this object made no
            // link.
            m_link = link;
            m_target = target;
        }
        return error;
    }

    // Only while it still points where this run put it.
    void Remove() {
        // Empty when no link was made or it is already removed, so the destructor may follow an
        // explicit call.
        if (m_link.empty()) return;
        std::error_code error;
        // If a later run has put its own link at this path, the target differs and the link stays.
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
    // A signal that interrupts the wait does not end it; the descriptors decide.
    while (::poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {
    }
    // When both are ready the first wins, so a request to stop outranks a serving thread that
    // ended at the same moment. A hang-up on the first descriptor counts like a byte.
    return fds[0].revents != 0;
}

// The serving thread's way to wake the tool when it ends by itself.
class CFinishPipe {
public:
    // If the pipe cannot be made both ends stay -1 and IsOpen tells; the caller then reads errno
    // for the reason.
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
    // The byte is never read, so the read end stays readable and a wait that begins after the
    // signal still returns at once. The pipe does not block, so the serving thread cannot get
    // stuck here.
    void Signal() const { [[maybe_unused]] const ssize_t written = ::write(m_write, "x", 1); }

private:
    int m_read = -1;
    int m_write = -1;
};

// Lines on err from the calling thread and the serving thread, one at a
// time.
class CErrorLines {
public:
    explicit CErrorLines(std::ostream& err) : m_err(err) {}
    CErrorLines(const CErrorLines&) = delete;
    CErrorLines& operator=(const CErrorLines&) = delete;

    void Say(const std::string& line) {
        const std::lock_guard lock(m_lock);
        m_err << line << std::endl;
    }
    // Adds no line end, for text such as the help that brings its own.
    void Show(const std::string& text) {
        const std::lock_guard lock(m_lock);
        m_err << text << std::flush;
    }

private:
    std::mutex m_lock;
    std::ostream& m_err;
};

// The arguments as parsed: the simulator's options and what the tool
// itself does around it.
struct SToolArguments {
    SimulatorOptions options;
    std::string link;
    std::string name;
    bool verbose = false;
    // Parsed as a plain number and turned into options.learnDelay after parsing.
    int learnDelayMs = 0;
    // Holds a key of LearnResults, the default included; the lookup after parsing depends on that.
    std::string learn = "ok";
};

// The one table behind both the check of --learn and the lookup of its value, so the two cannot
// drift apart.
const std::map<std::string, SimulatorFaults::Learn>& LearnResults() {
    static const std::map<std::string, SimulatorFaults::Learn> results{
        {"ok", SimulatorFaults::Learn::Ok},
        {"er", SimulatorFaults::Learn::Er},
        {"both", SimulatorFaults::Learn::Both},
        {"none", SimulatorFaults::Learn::None},
        {"silent", SimulatorFaults::Learn::Silent}};
    return results;
}

// The faults use -1 for "off", and this range keeps it from being typed: a fault stays off by
// leaving its option out.
const CLI::Range kNonNegative(0, std::numeric_limits<int>::max());

// How the device is served and offered.
void AddServingOptions(CLI::App& app, SToolArguments& parsed) {
    // The options are bound to the fields of parsed by reference, so parsing writes straight into
    // them, and parsed must outlive the parse.
    SimulatorOptions& options = parsed.options;
    app.add_option("--baud", options.baudRate, "Line rate that replies are paced at; 0: no pacing")
        ->check(kNonNegative)
        ->capture_default_str();
    app.add_option("--memory", options.memoryFile,
                   "Settings memory image (" + std::to_string(MemoryMap::kSize) +
                       " bytes): loaded if it exists, else a fresh device (its folder must "
                       "exist); saved on exit, atomically");
    app.add_option("--link", parsed.link, "Make a symbolic link to the pseudo-terminal here");
    app.add_option("--name", parsed.name,
                   "Offer the pseudo-terminal to Torvane's window and torvane-cli under this name "
                   "(letters, digits, . _ -; default: the process id)")
        ->check([](const std::string& text) {
            // A check returns an empty text to accept the value, and the message to show
            // otherwise.
            return announced_ports::ValidName(text)
                       ? std::string()
                       : "a name of letters, digits, '.', '_' and '-', up to 64, not " + text;
        });
    app.add_option("--learn-delay", parsed.learnDelayMs, "Milliseconds before the learning answer")
        ->check(kNonNegative)
        ->capture_default_str();
    app.add_flag("--verbose", parsed.verbose,
                 "Log each command, frame and answer on stderr, one line each");
}

// The faults a test asks the device to show.
void AddFaultOptions(CLI::App& app, SToolArguments& parsed) {
    SimulatorFaults& faults = parsed.options.faults;
    // The transform replaces what was typed with the matching key, so "ER" is stored as "er" and
    // the exact lookup in ParseArguments finds it.
    app.add_option("--learn", parsed.learn,
                   "Learning answer: ok, er, both (OK and ER), none (no result), silent")
        ->transform(CLI::IsMember(LearnResults(), CLI::ignore_case))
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
    // Has a range of its own because the field is a long. 0 is allowed and closes the line before
    // the first byte of a reply.
    app.add_option("--hang-up-after", faults.hangUpAfterBytes,
                   "Close the line after this many bytes of a reply, say so, save the memory "
                   "and exit with 0")
        ->check(CLI::Range(0L, std::numeric_limits<long>::max()));
}

// The exit code when the tool ends here (help, version, bad arguments);
// nothing when it goes on to serve.
std::optional<int> ParseArguments(const std::vector<std::string>& args, SToolArguments& parsed,
                                  std::ostream& out, std::ostream& err, CErrorLines& errors) {
    // Set before the options are added, so that the help shows the simulator's own default as the
    // default of --learn-delay.
    parsed.learnDelayMs = static_cast<int>(parsed.options.learnDelay.count());
    CLI::App app{
        "Plays a Pelion GSM relay on a pseudo-terminal. Prints the terminal's path; "
        "open that path as the serial port. Stops on SIGINT or SIGTERM. Exit codes: 0 done, "
        "1 the system failed, 2 bad arguments or a memory file that cannot be used.",
        kName};
    app.set_version_flag("--version", std::string(kName) + " " + TORVANE_VERSION,
                         "Print the version and exit");
    AddServingOptions(app, parsed);
    AddFaultOptions(app, parsed);
    try {
        // This overload of parse takes the arguments last one first, hence the reverse iterators.
        // The program's name must not be among them.
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::Success& help) {
        // Help and version arrive as exceptions as well. Success is itself a ParseError, so it has
        // to be caught first, or asking for help would count as bad arguments.
        return app.exit(help, out, err);
    } catch (const CLI::ParseError& error) {
        errors.Say(std::string(kName) + ": " + error.what());
        errors.Show(app.help());
        return kExitBadInput;
    }
    parsed.options.learnDelay = std::chrono::milliseconds{parsed.learnDelayMs};
    // Cannot throw: the value is either the default or a key that the transform let through.
    parsed.options.faults.learn = LearnResults().at(parsed.learn);
    return std::nullopt;
}

// The test hook of the save at exit (see SimulatorTool.h).
void PauseBeforeSaving(SimulatorOptions& options, CErrorLines& errors) {
    if (const char* pause = std::getenv(kSavePauseVariable); pause != nullptr) {
        // Text that is not a number gives 0: the line is still printed, but there is no pause.
        const std::chrono::milliseconds wait{std::atol(pause)};
        // Runs inside Stop on the thread that called it. It keeps a reference to errors, which
        // therefore has to outlive the simulator.
        options.beforeSaveRename = [&errors, wait](const std::filesystem::path& temporary) {
            errors.Say(std::string("saving through ") + temporary.string());
            std::this_thread::sleep_for(wait);
        };
    }
}

// Offers the port to the other programs. Given a name, the user counts on
// finding it: the exit code when it cannot be had. The process id is a
// courtesy.
std::optional<int> Announce(announced_ports::CAnnouncement& announced, const std::string& name,
                            const std::string& path, CErrorLines& errors) {
    // Without a name the process id is used, and a failure below is then reported but does not
    // stop the tool.
    const std::string announcedName = name.empty() ? std::to_string(::getpid()) : name;
    int holder = 0;
    const int error = announced.Announce(announced_ports::Folder(), announcedName, path, &holder);
    if (error == 0) return std::nullopt;
    const std::string problem =
        error == EEXIST
            ? "the name " + announcedName + " is taken by process " + std::to_string(holder)
            : "cannot offer the port in " + announced_ports::Folder().string() + ": " +
                  ErrorText(error);
    errors.Say(std::string(kName) + ": " + problem);
    // A name that is taken counts as bad input, since the user can choose another; anything else
    // is a failure of the system.
    if (!name.empty()) return error == EEXIST ? kExitBadInput : kExitFailed;
    return std::nullopt;
}

// Serves until asked to stop or until the serving thread ends by itself:
// the exit code so far.
int ServeUntilTheEnd(int stopFd, const CFinishPipe& finished, const CPelionSimulator& simulator,
                     long hangUpAfterBytes, CErrorLines& errors) {
    if (WaitReadable(stopFd, finished.ReadEnd())) return 0;
    // The flag is already settled here: the serving thread sets it in HangUp, before it runs the
    // callback that wakes this wait.
    if (simulator.HungUp()) {
        errors.Say(std::string(kName) + ": hung up the line after " +
                   std::to_string(hangUpAfterBytes) + " bytes of a reply, as asked; exiting");
        return 0;
    }
    errors.Say(std::string(kName) + ": the line failed; exiting");
    return kExitFailed;
}

}  // namespace

int RunSimulatorTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     int stopFd) {
    CErrorLines errors(err);
    SToolArguments parsed;
    if (const std::optional<int> code = ParseArguments(args, parsed, out, err, errors)) {
        return *code;
    }
    SimulatorOptions& options = parsed.options;
    if (parsed.verbose) options.log = [&errors](const std::string& line) { errors.Say(line); };

    // Declared before the simulator and so destroyed after it: the simulator's destructor joins
    // the thread that may still call Signal.
    CFinishPipe finished;
    if (!finished.IsOpen()) {
        errors.Say(std::string(kName) + ": cannot start: " + ErrorText(Errno()));
        return kExitFailed;
    }
    // Only wakes the main thread. Stop has to be called from there, as the serving thread cannot
    // join itself.
    options.finished = [&finished] { finished.Signal(); };
    PauseBeforeSaving(options, errors);

    // Takes its own copy, so the options must be complete by now; a later change to them would not
    // reach the simulator.
    CPelionSimulator simulator(options);
    if (const long error = simulator.Start(); error != 0) {
        // Trouble with the memory file, a failed lock included, exits with 2 and names the file.
        // Other failures to start exit with 1.
        if (const std::string problem = simulator.MemoryFileProblem(); !problem.empty()) {
            errors.Say(std::string(kName) + ": " + problem);
            return kExitBadInput;
        }
        errors.Say(std::string(kName) + ": cannot start: " + ErrorText(error));
        return kExitFailed;
    }
    // Declared after the simulator, so on an early return the link is gone before the simulator's
    // destructor closes the line.
    CLink served;
    if (!parsed.link.empty()) {
        if (const std::error_code error = served.Create(parsed.link, simulator.PortPath()); error) {
            errors.Say(std::string(kName) + ": cannot make the link " + parsed.link + ": " +
                       error.message());
            // The memory is still saved on this way out, through the simulator's destructor,
            // though a failure of that save is not reported.
            return kExitFailed;
        }
    }
    announced_ports::CAnnouncement announced;
    if (const std::optional<int> code =
            Announce(announced, parsed.name, simulator.PortPath(), errors)) {
        return *code;
    }
    // Printed after the link and the name are in place, and flushed, so a script that waits for
    // this line can use them at once.
    out << simulator.PortPath() << std::endl;

    const int code =
        ServeUntilTheEnd(stopFd, finished, simulator, options.faults.hangUpAfterBytes, errors);
    // Withdrawn before Stop, so that no other program is led to a terminal about to close.
    served.Remove();
    announced.Withdraw();
    // Needed after a hang-up too: the thread has ended by then, but it is joined and the memory
    // saved only here. A failed save replaces the exit code found so far.
    if (const long error = simulator.Stop(); error != 0) {
        errors.Say(std::string(kName) + ": cannot save the memory to " + options.memoryFile + ": " +
                   ErrorText(error));
        return kExitFailed;
    }
    return code;
}
