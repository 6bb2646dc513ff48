// A full upload at 9600 baud with the real pauses, to one simulated device
// and to eight at once, each device on a pseudo-terminal of its own. The
// devices serve in a child process, so the process's CPU time is the
// tool's alone.
//
//   wall_s:    the whole command
//   cpu_share: the tool's CPU time (user and system) over that wall time
//   ratio:     eight devices' wall time over one device's (on the 8 row)

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "DeviceFarm.h"
#include "Profile.h"
#include "ReferenceRecord.h"
#include "ScratchFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double g_oneDevice = 0;

void BM_UploadToMany(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ScratchFolder folder;
    const std::string profile = folder.File("p.json", profile::Write(ReferenceRecord()));
    CDeviceFarm farm(count);
    if (farm.Ports().size() != static_cast<std::size_t>(count))
        return state.SkipWithError("the simulated devices did not start");
    std::vector<std::string> args = {"upload", profile};
    for (const std::string& port : farm.Ports()) args.insert(args.end(), {"--port", port});
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        const double cpuBefore = CpuSeconds();
        const auto start = Clock::now();
        const int code = cli::Run(args, out, err);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu += CpuSeconds() - cpuBefore;
        if (code != 0) return state.SkipWithError(("the upload failed: " + err.str()).c_str());
        state.SetIterationTime(seconds);
        wall += seconds;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / iterations;
    state.counters["cpu_share"] = cpu / wall;
    if (count == 1) g_oneDevice = wall / iterations;
    if (count > 1 && g_oneDevice > 0) state.counters["ratio"] = wall / iterations / g_oneDevice;
}

BENCHMARK(BM_UploadToMany)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
