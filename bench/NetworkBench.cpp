// torvane-cli over a serial device server against the same simulated device
// reached directly: a real ser2net on the loopback bridges the simulators'
// terminals, one raw and one RFC 2217 port each. The devices serve at 9600
// baud in a child process, so the process's time is the tool's alone.
//
//   road 0: the terminal itself; 1: tcp://; 2: rfc2217://
//   download:      the command, against the line time of the 1826 bytes
//   changes-only:  a one-guest edit: a download and one frame
//   full upload:   69 frames with the real pauses, to 1 relay or to 100
//                  behind the one ser2net (ratio: 100 over 1)

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "DeviceFarm.h"
#include "DeviceMemory.h"
#include "Profile.h"
#include "Protocol.h"
#include "ReferenceRecord.h"
#include "ScratchFolder.h"
#include "Ser2net.h"

namespace {

using Clock = std::chrono::steady_clock;
// The rate the farm's devices serve at.
constexpr int kBaudRate = 9600;

// The devices, each behind a raw and an RFC 2217 port of one ser2net.
struct SSite {
    SSite(int count, bool holdReference) {
        if (holdReference) {
            CPelionMode record = ReferenceRecord();
            const std::vector<std::string> recordFrames = record.EncodeFrames();
            CDeviceMemory memory;
            for (const std::string& frame : recordFrames) memory.ApplyFrame(frame);
            for (int i = 0; i < count; ++i) {
                memory.Save(folder / ("memory-" + std::to_string(i) + ".bin"));
            }
        }
        farm = std::make_unique<CDeviceFarm>(count, folder.Path().string());
        std::vector<CSer2net::SLine> lines;
        for (const std::string& port : farm->Ports()) {
            lines.push_back({port, CSer2net::EKind::ERaw});
            lines.push_back({port, CSer2net::EKind::ERfc2217});
        }
        server = std::make_unique<CSer2net>(folder.Path().string(), lines);
        ready = farm->Ports().size() == static_cast<std::size_t>(count) && server->Start();
    }
    // Device i by the road.
    std::string Port(int i, int road) const {
        if (road == 0) return farm->Ports()[static_cast<std::size_t>(i)];
        return server->Line(static_cast<std::size_t>(2 * i + road - 1)).Name();
    }

    ScratchFolder folder;
    std::unique_ptr<CDeviceFarm> farm;
    std::unique_ptr<CSer2net> server;
    bool ready = false;
};

double Time(const std::vector<std::string>& args, std::string& error) {
    std::ostringstream out, err;
    const auto start = Clock::now();
    const int code = cli::Run(args, out, err);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    error = err.str();
    return code == 0 ? seconds : -1;
}

const char* const kRoads[] = {"direct", "tcp", "rfc2217"};

void BM_NetworkDownload(benchmark::State& state) {
    const int road = static_cast<int>(state.range(0));
    state.SetLabel(kRoads[road]);
    SSite site(1, true);
    if (!site.ready) return state.SkipWithError("the devices or ser2net did not start");
    const double line =
        static_cast<double>(protocol::kReplyLength) * protocol::kBitTimesPerByte / kBaudRate;
    double total = 0;
    for (auto _ : state) {
        std::string error;
        const double seconds =
            Time({"download", "--port", site.Port(0, road), "--baud", std::to_string(kBaudRate),
                  "-o", site.folder / "p.json", "--no-backup"},
                 error);
        if (seconds < 0) return state.SkipWithError(("the download failed: " + error).c_str());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["ratio_to_line"] = total / static_cast<double>(state.iterations()) / line;
}

void BM_NetworkChangesOnly(benchmark::State& state) {
    const int road = static_cast<int>(state.range(0));
    state.SetLabel(kRoads[road]);
    SSite site(1, true);
    if (!site.ready) return state.SkipWithError("the devices or ser2net did not start");
    CPelionMode record = ReferenceRecord();
    double total = 0;
    int edit = 0;
    for (auto _ : state) {
        // Another guest each time, so that each run sends one frame.
        record.m_guests[1 + 4 * edit] = CString::FromUtf8("555090" + std::to_string(edit));
        ++edit;
        profile::WriteFileAtomically(site.folder / "p.json", profile::Write(record));
        std::string error;
        const double seconds =
            Time({"upload", site.folder / "p.json", "--port", site.Port(0, road), "--baud",
                  std::to_string(kBaudRate), "--changes-only", "--no-backup"},
                 error);
        if (seconds < 0) return state.SkipWithError(("the upload failed: " + error).c_str());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["mean_s"] = total / static_cast<double>(state.iterations());
}

double g_oneRelay = 0;

void BM_NetworkFullUpload(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SSite site(count, false);
    if (!site.ready) return state.SkipWithError("the devices or ser2net did not start");
    profile::WriteFileAtomically(site.folder / "p.json", profile::Write(ReferenceRecord()));
    std::vector<std::string> args = {"upload", site.folder / "p.json", "--baud",
                                     std::to_string(kBaudRate), "--no-backup"};
    for (int i = 0; i < count; ++i) args.insert(args.end(), {"--port", site.Port(i, 2)});
    double wall = 0;
    for (auto _ : state) {
        std::string error;
        const double seconds = Time(args, error);
        if (seconds < 0) return state.SkipWithError(("the upload failed: " + error).c_str());
        state.SetIterationTime(seconds);
        wall += seconds;
    }
    const double mean = wall / static_cast<double>(state.iterations());
    state.counters["wall_s"] = mean;
    if (count == 1) g_oneRelay = mean;
    if (count > 1 && g_oneRelay > 0) state.counters["ratio"] = mean / g_oneRelay;
}

BENCHMARK(BM_NetworkDownload)
    ->DenseRange(0, 2)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkChangesOnly)
    ->DenseRange(0, 2)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkFullUpload)
    ->Arg(1)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
