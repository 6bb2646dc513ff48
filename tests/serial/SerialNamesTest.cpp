#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MessageTarget.h"
#include "Serial.h"

namespace {

struct PathCase {
    const char* device;
    const char* path;
};

TEST(DevicePath, MapsComPortNamesAndLeavesOtherPathsAlone) {
    const PathCase cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM9", "/dev/ttyS8"},
        {R"(\\.\COM10)", "/dev/ttyS9"},
        {R"(\\.\COM32)", "/dev/ttyS31"},
        // Outside the two forms the port list produces: opened as they stand.
        {"COM10", "COM10"},
        {"COM0", "COM0"},
        {"COM01", "COM01"},
        {"COM1x", "COM1x"},
        {"COM", "COM"},
        {"com1", "com1"},
        {R"(\\.\COM9)", R"(\\.\COM9)"},
        {R"(\\.\COM33)", R"(\\.\COM33)"},
        {R"(\\.\COM100)", R"(\\.\COM100)"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-x-if00", "/dev/serial/by-id/usb-x-if00"},
        {"", ""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(CSerial::DevicePath(c.device), c.path) << "device " << c.device;
    }
}

TEST(RegisterWindowMessage, SameNameSameNumberFromTheRegisteredRange) {
    const unsigned first = RegisterWindowMessage("Torvane test message A");
    const unsigned second = RegisterWindowMessage("Torvane test message B");
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_GE(second, 0xC000u);
    EXPECT_NE(first, second);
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
