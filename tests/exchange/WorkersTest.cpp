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
