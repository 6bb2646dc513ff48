#include "SimulatorTool.h"

#include <poll.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include "PelionSimulator.h"
#include "TorvaneVersion.h"

namespace {

constexpr const char* kName = "torvane-sim";

std::string ErrorText(long error) { return std::strerror(static_cast<int>(error)); }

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

void WaitReadable(int fd) {
    pollfd stop{fd, POLLIN, 0};
    while (::poll(&stop, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace

int RunSimulatorTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     int stopFd) {
    SimulatorOptions options;
    SimulatorFaults& faults = options.faults;
    std::string link;
    int learnDelayMs = static_cast<int>(options.learnDelay.count());

    const CLI::Range kNonNegative(0, std::numeric_limits<int>::max());
    CLI::App app{
        "Plays a Pelion GSM relay on a pseudo-terminal. Prints the terminal's path; "
        "open that path as the serial port. Stops on SIGINT or SIGTERM.",
        kName};
    app.set_version_flag("--version", std::string(kName) + " " + TORVANE_VERSION,
                         "Print the version and exit");
    app.add_option("--baud", options.baudRate, "Line rate that replies are paced at; 0: no pacing")
        ->check(kNonNegative)
        ->capture_default_str();
    app.add_option("--memory", options.memoryFile,
                   "Settings memory image (2048 bytes): loaded if it exists, saved on exit");
    app.add_option("--link", link, "Make a symbolic link to the pseudo-terminal here");
    app.add_option("--learn-delay", learnDelayMs, "Milliseconds before the learning answer")
        ->check(kNonNegative)
        ->capture_default_str();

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
    app.add_flag("--one-byte-chunks", faults.oneByteChunks, "Send replies one byte at a time");
    app.add_option("--noise", faults.noiseBeforeReply, "Text sent before every reply");
    app.add_flag("--never-send-end", faults.neverSendEnd, "Send the dump without its END");
    app.add_option("--short-dump", faults.shortDump, "Send only this many dump bytes, then END")
        ->check(kNonNegative);
    app.add_option("--end-inside-at", faults.endInsideImageAt,
                   "Put END into the dump at this offset")
        ->check(kNonNegative);
    app.add_option("--hang-up-after", faults.hangUpAfterBytes,
                   "Close the line after this many bytes of a reply")
        ->check(CLI::Range(0L, std::numeric_limits<long>::max()));

    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::ParseError& error) {
        return app.exit(error, out, err);
    }
    options.learnDelay = std::chrono::milliseconds{learnDelayMs};
    faults.learn = learnResults.at(learn);

    CPelionSimulator simulator(options);
    if (const long error = simulator.Start(); error != 0) {
        err << kName << ": cannot start: " << ErrorText(error);
        if (!options.memoryFile.empty()) err << " (memory file " << options.memoryFile << ")";
        err << '\n';
        return 1;
    }
    CLink served;
    if (!link.empty()) {
        if (const std::error_code error = served.Create(link, simulator.PortPath()); error) {
            err << kName << ": cannot make the link " << link << ": " << error.message() << '\n';
            return 1;
        }
    }
    out << simulator.PortPath() << std::endl;

    WaitReadable(stopFd);

    served.Remove();
    if (const long error = simulator.Stop(); error != 0) {
        err << kName << ": cannot save the memory to " << options.memoryFile << ": "
            << ErrorText(error) << '\n';
        return 1;
    }
    return 0;
}
