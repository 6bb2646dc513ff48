// How close torvane-cli comes to the time the line and the pauses take at the
// least, against the built-in simulator ("--port sim"), which sends at the
// chosen rate. Everything else is the tool's own.
//
//   download:      (command to profile) / (line time of the 1826 bytes)
//   upload:        (whole upload) / (69 x 1.05 s)
//   changes-only:  the whole time after a one-guest edit: a download, then
//                  one frame with its 1.05 s

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Cli.h"
#include "DeviceMemory.h"
#include "Profile.h"
#include "Protocol.h"
#include "ReferenceRecord.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kBitsPerByte = 10.0;
constexpr std::size_t kReplyBytes = protocol::kReplyLength;

// Seconds one run of the tool took; negative when it failed.
double Time(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const auto start = Clock::now();
    const int code = cli::Run(args, out, err);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return code == 0 ? seconds : -1;
}

std::vector<std::string> Sim(std::vector<std::string> args, int baudRate,
                             const std::string& memory) {
    args.insert(args.begin() + 1,
                {"--port", "sim", "--baud", std::to_string(baudRate), "--sim-memory", memory});
    return args;
}

void BM_CliDownload(benchmark::State& state) {
    const int baudRate = static_cast<int>(state.range(0));
    ScratchFolder folder;
    const double line = static_cast<double>(kReplyBytes) * kBitsPerByte / baudRate;
    double total = 0;
    for (auto _ : state) {
        const double seconds =
            Time(Sim({"download", "-o", folder / "p.json"}, baudRate, folder / "memory.bin"));
        if (seconds < 0) return state.SkipWithError("the download failed");
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["line_s"] = line;
    state.counters["ratio"] = total / static_cast<double>(state.iterations()) / line;
}

void BM_CliUpload(benchmark::State& state) {
    const int baudRate = static_cast<int>(state.range(0));
    const bool changesOnly = state.range(1) != 0;
    ScratchFolder folder;
    const std::string memory = folder / "memory.bin";
    CPelionMode record = ReferenceRecord();
    if (changesOnly) {
        // The device holds the reference; the profile changes one guest.
        const std::vector<std::string> recordFrames = record.EncodeFrames();
        CDeviceMemory device;
        for (const std::string& frame : recordFrames) device.ApplyFrame(frame);
        device.Save(memory);
        record.m_guests[1] = u"5550003";
    }
    profile::WriteFileAtomically(folder / "p.json", profile::Write(record));
    std::vector<std::string> args = {"upload", folder / "p.json"};
    if (changesOnly) args.push_back("--changes-only");
    double total = 0;
    for (auto _ : state) {
        const double seconds = Time(Sim(args, baudRate, memory));
        if (seconds < 0) return state.SkipWithError("the upload failed");
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / static_cast<double>(state.iterations());
    if (!changesOnly) state.counters["ratio"] = mean / (69 * 1.05);
}

BENCHMARK(BM_CliDownload)
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliUpload)
    ->Args({9600, 0})
    ->Args({115200, 0})
    ->Args({9600, 1})
    ->Args({115200, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
