// What hostile input costs the readers that refuse it: profiles of 4 MiB
// built to nest deep, to hold many keys or one huge key, and a line that
// sends without end behind the download marker. Each is refused or ended at
// a limit the code sets; this measures how long that takes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "DeviceSession.h"
#include "Profile.h"
#include "ReplyDump.h"

namespace {

constexpr std::size_t kFileSize = 4 * 1024 * 1024 - 64;

std::string Deep() {
    const std::size_t depth = (kFileSize - 16) / 2;
    return "{\"version\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

std::string Wide() {
    std::string json = "{";
    for (int i = 0; json.size() < kFileSize - 16; ++i)
        json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return json + "}";
}

std::string LongKey() { return "{\"" + std::string(kFileSize - 16, 'k') + "\": 1}"; }

void Refuse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        try {
            profile::ParseGiven(text);
            state.SkipWithError("accepted");
        } catch (const profile::Error& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024 * 1024);
}

void BM_RefuseDeepProfile(benchmark::State& state) { Refuse(state, Deep()); }
void BM_RefuseWideProfile(benchmark::State& state) { Refuse(state, Wide()); }
void BM_RefuseLongKeyProfile(benchmark::State& state) { Refuse(state, LongKey()); }
BENCHMARK(BM_RefuseDeepProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseWideProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseLongKeyProfile)->Unit(benchmark::kMillisecond);

class CQuiet : public IDeviceSessionOwner {
public:
    void OnBusy(bool) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnNotice(const SNotice& notice) override { ended = notice.kind == SNotice::EReplyBroken; }
    void OnLearning(bool, bool) override {}
    void OnRecord(const CPelionMode&, std::size_t) override {}
    void OnPortLost() override {}
    bool Send(std::string_view) override { return true; }
    bool ended = false;
};

// 64 MiB behind the marker in reads of 256 bytes: the reply ends at its size
// limit and the rest is noise; the session's buffers stay as they were.
void BM_EndlessReply(benchmark::State& state) {
    const std::string chunk(256, '7');
    std::size_t kept = 0;
    for (auto _ : state) {
        CQuiet listener;
        CDeviceSession session(listener);
        session.Download(CDeviceSession::ELine::EOpen);
        session.Receive("#GPRS2#");
        for (int i = 0; i < 64 * 4096; ++i) session.Receive(chunk);
        if (!listener.ended) state.SkipWithError("the reply did not end");
        kept = std::max(kept, session.Dump().size() + session.ReceiveBuffer().size() +
                                  session.HeldBytes());
    }
    state.counters["kept bytes"] = static_cast<double>(kept);
    state.counters["MiB sent"] = 64;
}
BENCHMARK(BM_EndlessReply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
