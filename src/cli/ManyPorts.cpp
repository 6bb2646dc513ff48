/*
 * Runs one command on several ports at once, a thread for each, and reports the results in the
 * order of the runs. RunOnPorts hands every thread its own PortRun, which RunOne fills with the
 * exit code, the texts, the results and the time; a terminal also gets a progress board that the
 * threads share under a mutex. Report only reads the runs, so it must wait until RunOnPorts has
 * returned. The last functions turn a port's name into a file name and into an identity that is
 * equal for different names of one port.
 */
#include "ManyPorts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "JsonOutput.h"
#include "PortDriver.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// One line per port on a terminal, redrawn in place: the cursor goes back
// up over the lines drawn last time. Redraws are spaced out, except the
// last, so that many ports cost the terminal little.
class CProgressBoard {
public:
    // The lines keep the order of runs, so a run's index is also its line's index. The longest
    // port name sets the width of the label column.
    CProgressBoard(const std::vector<PortRun>& runs, std::ostream& err) : m_err(err) {
        for (const PortRun& run : runs) {
            m_labels.push_back(run.line.port);
            m_width = std::max(m_width, run.line.port.size());
        }
        m_lines.assign(runs.size(), "starting");
    }

    // Called from the port threads. The text is stored even when the redraw is skipped, so the
    // next redraw shows it: an update 40 ms after the last redraw waits, unless force is set.
    void Set(std::size_t index, const std::string& text, bool force = false) {
        // Held while writing too, so that the screens of two threads do not mix.
        std::lock_guard lock(m_mutex);
        m_lines[index] = text;
        const auto now = Clock::now();
        if (!force && m_drawn && now - m_lastDraw < std::chrono::milliseconds(100)) return;
        m_lastDraw = now;
        std::string screen;
        // A redraw leaves the cursor below the last line, so with three ports it goes up three
        // lines first. This holds only while nothing else writes to the terminal and no text
        // contains a newline.
        if (m_drawn) screen += "\x1b[" + std::to_string(m_lines.size()) + "A";
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            std::string label = m_labels[i];
            label.resize(m_width, ' ');
            // The escape at the end clears what is left of a longer text drawn before.
            screen += "\r" + label + "  " + m_lines[i] + "\x1b[K\n";
        }
        m_err << screen << std::flush;
        m_drawn = true;
    }

private:
    std::mutex m_mutex;
    std::ostream& m_err;
    std::vector<std::string> m_labels;
    std::vector<std::string> m_lines;
    std::size_t m_width = 0;
    // Until the first drawing m_lastDraw holds no real time, so this flag lets that drawing
    // through and keeps the cursor from moving up.
    bool m_drawn = false;
    Clock::time_point m_lastDraw{};
};

// The result's words when the link gave none.
std::string ResultWords(int code, const SFailure& failure) {
    if (code == kExitOk) return "done";
    // The failure's kind says more than the exit code, so the code is consulted only when there is
    // no failure.
    if (failure.kind != SFailure::ENone) return FailureWords(failure);
    switch (code) {
        case kExitShortDump:
            return "short dump";
        case kExitDifferent:
            return "differs";
        case kExitNoAnswer:
            return "no answer";
        case kExitBadInput:
            return "bad input";
        default:
            return "failed";
    }
}

// The port's error: its first message that is no warning, without the
// program's and the port's names in front.
std::string ErrorLine(const PortRun& run) {
    // From "torvane-cli: P: warning: x" and then "torvane-cli: P: no answer" on port P this gives
    // "no answer". The program's name is removed before the port's, as they stand in that order.
    // With nothing but warnings the first one is returned, its "warning: " kept.
    std::istringstream in(run.err);
    std::string first;
    for (std::string line; std::getline(in, line);) {
        for (const std::string& lead : {std::string("torvane-cli: "), run.line.port + ": "}) {
            if (line.starts_with(lead)) line.erase(0, lead.size());
        }
        if (first.empty()) first = line;
        if (!line.starts_with("warning: ")) return line;
    }
    return first;
}

Json PortJson(const PortRun& run) {
    const std::string device = port_names::DevicePath(run.line.port);
    // device is null when the port has no device path.
    Json port{{"port", run.line.port},
              {"device", device.empty() ? Json() : Json(device)},
              {"outcome", OutcomeWord(run.code, run.failure)},
              {"code", run.code}};
    // Differences are a result, not an error.
    if (run.code != kExitOk && run.code != kExitDifferent) port["message"] = ErrorLine(run);
    // To a tenth of a second: 12.34 becomes 123.4, then 123, then 12.3.
    port["seconds"] = std::round(run.seconds * 10) / 10;
    const SPortResults& results = run.results;
    if (results.frames) {
        Json frames{{"sent", results.frames->sent}};
        if (results.frames->total) frames["total"] = *results.frames->total;
        if (results.frames->device) frames["device"] = *results.frames->device;
        port["frames"] = std::move(frames);
    }
    // An empty list still gives "changes": [], which tells a comparison without differences from
    // no comparison at all.
    if (results.changes) {
        Json changes = Json::array();
        for (const profile::Change& change : *results.changes)
            changes.push_back(ChangeJson(change));
        port["changes"] = std::move(changes);
    }
    Json files = Json::object();
    if (!results.profile.empty()) files["profile"] = results.profile;
    if (!results.raw.empty()) files["raw"] = results.raw;
    if (!results.trace.empty()) files["trace"] = results.trace;
    if (!results.backups.empty()) files["backups"] = results.backups;
    port["files"] = std::move(files);
    return port;
}

void RunOne(PortRun& run, const PortCommand& command, const Environment& environment,
            CProgressBoard* board, std::size_t index) {
    // Each port collects its text here and not on the real streams, which keeps ports apart and
    // leaves the progress board undisturbed.
    std::ostringstream out, err;
    const auto start = Clock::now();
    // Outside the try, so that a command that threw still reports the files
    // it wrote.
    std::optional<CPortExchange> link;
    try {
        link.emplace(run.line, environment, err);
        if (board) {
            // The link keeps a plain pointer to the board; RunOnPorts joins the threads before it
            // destroys the board.
            link->ShowProgressOn([board, index](const std::string& text, bool lasting) {
                board->Set(index, text, lasting);
            });
        }
        run.code = command(*link, out, err);
    } catch (const std::exception& e) {
        // An exception that left a thread's function would end the whole program, so it becomes
        // this port's message and code.
        err << "torvane-cli: " << run.line.port << ": " << e.what() << "\n";
        run.code = kExitBadInput;
    }
    // link is empty when its construction threw. Finish comes before the results and err are read,
    // so that what it adds is included. A failed trace changes the code only if the command
    // succeeded.
    if (link) {
        link->Finish();
        if (link->TraceFailed() && run.code == kExitOk) run.code = kExitBadInput;
        run.failure = link->Failure();
        run.nothingSent = link->NothingSent();
        run.results = link->Results();
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.result = ResultWords(run.code, run.failure);
    if (run.nothingSent) run.result += ", nothing was sent";
    run.out = out.str();
    run.err = err.str();
    if (board) board->Set(index, run.result, true);
}

// Each line of text, with the port in front.
std::string Prefixed(const std::string& port, const std::string& text) {
    std::string lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines += port + ": " + line + "\n";
    return lines;
}

}  // namespace

void RunOnPorts(std::vector<PortRun>& runs, const PortCommand& command,
                const Environment& environment, std::ostream& err) {
    // One quiet port is enough to turn the board off for all.
    const bool quiet =
        std::any_of(runs.begin(), runs.end(), [](const PortRun& run) { return run.line.quiet; });
    std::unique_ptr<CProgressBoard> board;
    if (environment.errIsTerminal && !quiet) board = std::make_unique<CProgressBoard>(runs, err);
    std::vector<std::thread> threads;
    threads.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // std::thread copies its arguments, hence the reference wrappers. runs must not be resized
        // while the threads hold references into it.
        threads.emplace_back(RunOne, std::ref(runs[i]), std::cref(command), std::cref(environment),
                             board.get(), i);
    }
    for (std::thread& thread : threads) thread.join();
}

// The code returned is the first in the order of runs that is not kExitOk: 0, 4, 5 gives 4. The
// collected messages go to err in the JSON form too.
int Report(const std::vector<PortRun>& runs, bool json, std::ostream& out, std::ostream& err) {
    int code = kExitOk;
    for (const PortRun& run : runs) {
        if (code == kExitOk) code = run.code;
        // The link's messages name their port already.
        err << run.err;
    }
    if (json) {
        Json ports = Json::array();
        for (const PortRun& run : runs) ports.push_back(PortJson(run));
        out << JsonText(Json{{"code", code}, {"ports", std::move(ports)}});
        return code;
    }
    std::string text;
    for (const PortRun& run : runs) text += Prefixed(run.line.port, run.out);
    // The lengths of the headings PORT and RESULT are the smallest widths.
    std::size_t portWidth = 4, resultWidth = 6;
    for (const PortRun& run : runs) {
        portWidth = std::max(portWidth, run.line.port.size());
        resultWidth = std::max(resultWidth, run.result.size());
    }
    const auto row = [&](std::string port, std::string result, const std::string& time) {
        port.resize(portWidth, ' ');
        result.resize(resultWidth, ' ');
        text += port + "  " + result + "  " + time + "\n";
    };
    row("PORT", "RESULT", "TIME");
    for (const PortRun& run : runs) {
        char time[32];
        std::snprintf(time, sizeof time, "%.1f s", run.seconds);
        row(run.line.port, run.result, time);
    }
    out << text;
    return code;
}

const char* OutcomeWord(int code, const SFailure& failure) {
    // The failure's kind decides first; the code is used when the kind is ENone.
    switch (failure.kind) {
        case SFailure::EPortError:
            // A memory file that is no memory image is the user's input.
            return code == kExitBadInput ? "bad-input" : "port-error";
        case SFailure::ENoAnswer:
            return "no-answer";
        case SFailure::EBrokenReply:
            return "broken-reply";
        case SFailure::ERefused:
            return "refused";
        case SFailure::ELost:
            return "lost";
        case SFailure::EStopped:
            return "stopped";
        case SFailure::ENone:
            break;
    }
    switch (code) {
        case kExitOk:
            return "done";
        case kExitShortDump:
            return "short-dump";
        case kExitDifferent:
            return "different";
        case kExitNoAnswer:
            return "no-answer";
        case kExitRefused:
            return "refused";
        case kExitPort:
            return "port-error";
        case kExitStopped:
            return "stopped";
        default:
            return "bad-input";
    }
}

// "/dev/ttyUSB0" becomes "ttyUSB0" and "/dev/serial/by-id/x:1" becomes "serial_by-id_x_1".
std::string PortFileName(const std::string& port) {
    std::string name = port.starts_with("/dev/") ? port.substr(5) : port;
    for (char& c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!kept) c = '_';
    }
    // Never hidden, never "." or "..".
    if (name.empty() || name[0] == '.') name.insert(0, "_");
    return name;
}

std::string PortIdentity(const std::string& port) {
    if (port_names::IsSimulator(port)) return std::string(port_names::kSimulator);
    // Either kind of name reaches the one line behind the server's port.
    if (port_names::IsNetwork(port)) {
        const auto address = port_names::NetworkAddress(port);
        return address ? "network " + address->Place() : port;
    }
    std::error_code error;
    // Links are resolved, so a by-id link and the node it points to give the same identity.
    // weakly_canonical also accepts a path that does not exist; on an error the unresolved node
    // stands in.
    const std::filesystem::path node =
        std::filesystem::weakly_canonical(port_names::NodeOf(port), error);
    return error ? port_names::NodeOf(port) : node.string();
}

}  // namespace cli
