// What opening a port costs on a quiet machine and on a busy one: 400 idle
// processes holding 50 descriptors each, 20,000 in all, about what a desktop
// with a browser has. The open (with its close) should not grow with them;
// looking for the port's other holders, which reads every process's
// descriptors, does, and is timed beside it for comparison.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "MessageTarget.h"
#include "PortDriver.h"
#include "Pty.h"
#include "Serial.h"

namespace {

constexpr int kProcesses = 400;
constexpr int kDescriptorsEach = 50;

class NullTarget : public CMessageTarget {
public:
    void PostMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
};

// Idle children, each holding kDescriptorsEach descriptors, until destroyed.
class BusyMachine {
public:
    explicit BusyMachine(bool busy) {
        if (!busy) return;
        for (int i = 0; i < kProcesses; ++i) {
            int ready[2];
            if (::pipe(ready) != 0) break;
            const pid_t pid = ::fork();
            if (pid == 0) {
                for (int n = 0; n < kDescriptorsEach; ++n) ::open("/dev/null", O_RDONLY);
                const char ok = 1;
                (void)!::write(ready[1], &ok, 1);
                for (;;) ::pause();
            }
            ::close(ready[1]);
            char ok = 0;
            if (pid > 0 && ::read(ready[0], &ok, 1) == 1) m_children.push_back(pid);
            ::close(ready[0]);
        }
    }
    ~BusyMachine() {
        for (const pid_t pid : m_children) ::kill(pid, SIGKILL);
        for (const pid_t pid : m_children) ::waitpid(pid, nullptr, 0);
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;
    int Descriptors() const { return static_cast<int>(m_children.size()) * kDescriptorsEach; }

private:
    std::vector<pid_t> m_children;
};

// A pseudo-terminal of this process and the driver that opens it.
struct Line {
    Pty pty;
    CSerialWnd port;
    NullTarget target;
    CPortDriver driver;
    bool Open() {
        return !pty.Path().empty() && driver.Open(port, pty.Path(), {}, &target).Opened();
    }
};

void BM_OpenPort(benchmark::State& state) {
    const BusyMachine machine(state.range(0) != 0);
    Line line;
    for (auto _ : state) {
        if (!line.Open()) return state.SkipWithError("the open failed");
        line.port.Close();
    }
    state.counters["descriptors"] = machine.Descriptors();
}

void BM_LookForHolders(benchmark::State& state) {
    const BusyMachine machine(state.range(0) != 0);
    Line line;
    if (!line.Open()) return state.SkipWithError("the open failed");
    for (auto _ : state) benchmark::DoNotOptimize(line.driver.RivalsWarning());
    state.counters["descriptors"] = machine.Descriptors();
}

}  // namespace

// 0: the machine as it is; 1: with the 20,000 descriptors.
BENCHMARK(BM_OpenPort)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(12)
    ->ReportAggregatesOnly();
BENCHMARK(BM_LookForHolders)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(12)
    ->ReportAggregatesOnly();

BENCHMARK_MAIN();
