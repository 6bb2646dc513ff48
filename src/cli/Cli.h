#pragma once
// torvane-cli: what the window does with a device, for scripts, plus the
// offline inspection of profiles and replies. Run is the whole tool; main
// only hands it the process's arguments, streams and surroundings. No shared
// state: calls may run on any thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Doctor.h"
#include "PortDriver.h"
#include "ReplyTimer.h"

namespace cli {

inline constexpr int kExitOk = 0;
// doctor: no port (or not the one named) can be used.
inline constexpr int kExitNoUsablePort = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitShortDump = 3;
inline constexpr int kExitDifferent = 4;
inline constexpr int kExitNoAnswer = 5;
inline constexpr int kExitRefused = 6;
inline constexpr int kExitPort = 7;
// Stopped by Ctrl+C or SIGTERM, as a shell counts an interrupted command.
inline constexpr int kExitStopped = 130;
// The reader of the output went away (| head); main ends by SIGPIPE then,
// as a shell counts it.
inline constexpr int kExitBrokenPipe = 141;

// A request that every exchange under way stop at its next safe point: a
// frame being written is finished, nothing more is sent. Safe from any
// thread, not from a signal handler (main relays signals to it).
class CStopToken {
public:
    // False when nothing was listening: no exchange was under way.
    bool Request();
    bool Requested() const;
    // wake runs once a stop is requested, at once if one already was; it
    // must not call back into the token.
    int Subscribe(std::function<void()> wake);
    void Unsubscribe(int id);
    // Sleeps up to length, less when a stop is requested.
    void Pause(std::chrono::milliseconds length);

    // Listens while it lives, so that a request meanwhile has someone to
    // stop; null: listens to nothing.
    class CListening {
    public:
        explicit CListening(CStopToken* token);
        ~CListening();
        CListening(const CListening&) = delete;
        CListening& operator=(const CListening&) = delete;

    private:
        CStopToken* m_token;
        int m_id = -1;
    };

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_requestedChanged;
    bool m_requested = false;
    int m_nextId = 0;
    std::map<int, std::function<void()>> m_wakes;
};

// What the tool takes from its surroundings; tests shorten the waits.
struct Environment {
    // How long a pause of the given nominal length really lasts (the
    // upload's 50 ms and 1000 ms); empty: the nominal length.
    std::function<std::chrono::milliseconds(std::chrono::milliseconds)> pauseLength;
    // The longest silence allowed inside a reply.
    std::chrono::milliseconds replyGap = SReplyTimes{}.gap;
    // Progress goes to err only when it is a terminal.
    bool errIsTerminal = false;
    // How long the built-in simulator takes to learn a remote.
    std::chrono::milliseconds simulatorLearnDelay{1500};
    // What "-" reads; null: the process's standard input.
    std::istream* input = nullptr;
    // The clock and the pause between looks while --wait-port waits;
    // empty: the steady clock and a sleep.
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    // The machine `doctor` examines; empty: this one.
    std::function<doctor::Machine()> machine;
    // Stops the exchanges when requested; null: they run to their end.
    CStopToken* stop = nullptr;
    // Whether the reader of out has gone away; empty: a failed write said
    // EPIPE.
    std::function<bool()> outputGone;
};

// `args` are the arguments after the program name. On failure one line goes
// to `err`; results go to `out`. A file name "-" reads the input or writes
// to `out`. Output that cannot be written (a full disk) is a failure too;
// a reader that went away ends the run quietly with kExitBrokenPipe.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Environment& environment = {});

}  // namespace cli
