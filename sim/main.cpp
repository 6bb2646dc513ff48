#include <signal.h>
#include <sys/signalfd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "SimulatorTool.h"

int main(int argc, char** argv) {
    // Blocked before any thread starts, so the signals only ever reach the
    // signalfd and the tool stops through its ordinary path.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (stopFd < 0) {
        std::perror("torvane-sim: signalfd");
        return 1;
    }
    return RunSimulatorTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                            stopFd);
}
