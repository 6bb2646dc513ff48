// The workers' stop flag and pauses on their own.

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "ExchangeWorkers.h"

namespace {

using namespace std::chrono_literals;

TEST(ExchangeWorkers, StopEndsAPauseThatHasBegunAndEveryLaterOne) {
    CExchangeWorkers workers;
    std::promise<void> pausing;
    std::atomic<bool> result{true};
    ASSERT_TRUE(workers.Start(CExchangeWorkers::EUpload, [&] {
        pausing.set_value();
        result = workers.Pause(std::chrono::milliseconds(std::chrono::hours(1)));
    }));
    pausing.get_future().wait();
    auto stopped = std::async(std::launch::async, [&] { workers.StopAndJoin(); });
    ASSERT_EQ(stopped.wait_for(20s), std::future_status::ready) << "the pause was not cut short";
    EXPECT_FALSE(result.load());
    EXPECT_FALSE(workers.Pause(std::chrono::milliseconds(std::chrono::hours(1))));
    EXPECT_FALSE(workers.Start(CExchangeWorkers::EParse, [] {}));
}

TEST(ExchangeWorkers, OneWorkerOfAKindAtATime) {
    CExchangeWorkers workers;
    workers.SetPauseLength([](std::chrono::milliseconds) { return 0ns; });
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    auto work = [&] {
        ++runs;
        released.wait();
    };
    ASSERT_TRUE(workers.Start(CExchangeWorkers::EUpload, work));
    EXPECT_TRUE(workers.IsRunning(CExchangeWorkers::EUpload));
    // A second click while the first still runs starts nothing; the other
    // kind may run.
    EXPECT_FALSE(workers.Start(CExchangeWorkers::EUpload, work));
    EXPECT_TRUE(workers.Start(CExchangeWorkers::EParse, [] {}));
    release.set_value();
    workers.Join(CExchangeWorkers::EUpload);
    EXPECT_FALSE(workers.IsRunning(CExchangeWorkers::EUpload));
    // A returned worker is joined by the next start.
    EXPECT_TRUE(workers.Start(CExchangeWorkers::EUpload, work));
    // So is one that has said it needs nothing more, once it ends.
    workers.Join(CExchangeWorkers::EParse);  // the quick one above may still be returning
    std::promise<void> last;
    std::atomic<bool> lastEnded{false};
    ASSERT_TRUE(workers.Start(CExchangeWorkers::EParse, [&] {
        last.get_future().wait();
        lastEnded = true;
    }));
    workers.Release(CExchangeWorkers::EParse);
    EXPECT_FALSE(workers.IsRunning(CExchangeWorkers::EParse));
    last.set_value();
    EXPECT_TRUE(workers.Start(CExchangeWorkers::EParse, [] {}));
    EXPECT_TRUE(lastEnded.load());
    workers.StopAndJoin();
    EXPECT_EQ(runs.load(), 2);
}

}  // namespace

namespace {

// Hurry ends a frame's pause under way and every later one until the next
// start, but not the pause between a command and its frame.
TEST(ExchangeWorkers, HurryEndsTheHurriablePausesUntilTheNextStart) {
    CExchangeWorkers workers;
    workers.SetPauseLength([](std::chrono::milliseconds) { return std::chrono::hours(1); });
    std::atomic<int> ended{0};
    ASSERT_TRUE(workers.Start(CExchangeWorkers::EUpload, [&] {
        EXPECT_TRUE(workers.Pause(std::chrono::milliseconds(1000), true));
        ++ended;
        EXPECT_TRUE(workers.Pause(std::chrono::milliseconds(1000), true));
        ++ended;
    }));
    workers.Hurry();
    workers.Join(CExchangeWorkers::EUpload);
    EXPECT_EQ(ended.load(), 2);

    // A pause that may not be hurried waits for its own end.
    workers.SetPauseLength([](std::chrono::milliseconds) { return std::chrono::milliseconds(50); });
    ASSERT_TRUE(workers.Start(CExchangeWorkers::EUpload, [&] {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(workers.Pause(std::chrono::milliseconds(50), false));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    }));
    workers.Hurry();
    workers.Join(CExchangeWorkers::EUpload);
}

}  // namespace
