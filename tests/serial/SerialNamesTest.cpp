/*
 * Checks the process-wide numbering of message names: the same text gives the same number,
 * different texts give different ones, and the empty name gives 0. The last test lets several
 * threads register the same names at once and compares what they were given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MessageTarget.h"
#include "Serial.h"

namespace {

TEST(RegisterWindowMessage, SameNameSameNumberFromTheRegisteredRange) {
    const unsigned first = RegisterWindowMessage("Torvane test message A");
    const unsigned second = RegisterWindowMessage("Torvane test message B");
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_GE(second, 0xC000u);
    EXPECT_NE(first, second);
    // A string built at run time shows that the text counts, not the address of the literal.
    EXPECT_EQ(RegisterWindowMessage(std::string("Torvane test message A")), first);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(RegisterWindowMessage, DefaultComMsgIsTheRegisteredKitMessage) {
    const unsigned number = CSerialWnd::DefaultComMsg();
    EXPECT_GE(number, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("CSerialWnd_DefaultComMsg"), number);
}

TEST(RegisterWindowMessage, ThreadsRacingForTheSameNamesAgree) {
    constexpr int kThreads = 6;
    constexpr int kNames = 40;
    std::vector<std::vector<unsigned>> seen(kThreads, std::vector<unsigned>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            // Each thread walks the names in its own order.
            for (int i = 0; i < kNames; ++i) {
                // 7 and 40 share no factor, so each thread meets all 40 names once. Thread 1
                // starts at 13, then takes 20, 27, 34 and 1.
                const int name = (i * 7 + t * 13) % kNames;
                seen[t][name] = RegisterWindowMessage("race " + std::to_string(name));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
    const std::set<unsigned> distinct(seen[0].begin(), seen[0].end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kNames));
    EXPECT_EQ(distinct.count(0u), 0u);
}

}  // namespace
