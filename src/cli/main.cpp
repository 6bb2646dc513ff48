#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "Cli.h"

namespace {

// The handler only writes the signal's number into a pipe; a thread reads
// it and asks the exchanges to stop. A zero byte ends the thread.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void RelaySignals(cli::CStopToken& stop) {
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == 0) return;
        // With no exchange under way there is nothing to finish cleanly.
        if (!stop.Request()) {
            std::signal(byte, SIG_DFL);
            std::raise(byte);
        }
        // A second Ctrl+C ends the program at once.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // No death by a closed pipe in the middle of an exchange: Run finishes
    // what it sends and then ends as a filter does.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    cli::Environment environment;
    environment.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    // A pipe whose reader has gone polls as an error.
    environment.outputGone = [] {
        pollfd output{STDOUT_FILENO, POLLOUT, 0};
        return ::poll(&output, 1, 0) == 1 && (output.revents & POLLERR) != 0;
    };
    cli::CStopToken stop;
    std::thread relay;
    if (::pipe2(g_signalPipe, O_CLOEXEC) == 0) {
        environment.stop = &stop;
        relay = std::thread(RelaySignals, std::ref(stop));
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    const int code = cli::Run(args, std::cout, std::cerr, environment);
    if (relay.joinable()) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        const char end = 0;
        [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &end, 1);
        relay.join();
    }
    if (code == cli::kExitBrokenPipe) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return code;
}
