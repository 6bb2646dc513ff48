// Who holds a port, with real processes on pseudo-terminals made here: the
// far side of the line is not a rival, a process that holds the terminal
// alone is, and this process and its ancestors never are.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>
#include <vector>

#include "PortHolder.h"
#include "PortHolders.h"
#include "PtyLineEnd.h"

namespace {

std::vector<int> Pids(const std::vector<SPortHolder>& holders) {
    std::vector<int> pids;
    for (const SPortHolder& holder : holders) pids.push_back(holder.pid);
    return pids;
}

TEST(PortHolders, TheTerminalsOtherEndIsTheLineNotARival) {
    PtyLineEnd line;
    ASSERT_FALSE(line.Path().empty());
    // The far side holds the master and the terminal: nobody to name.
    EXPECT_TRUE(PortOpeners(line.Path()).empty());

    // A process on the terminal alone that reads away what the far side sends.
    PortHolder thief(line.Path(), PortHolder::ELock::EReadAway);
    ASSERT_TRUE(thief.Holding());
    // The far side of another line that holds this terminal as well.
    PtyLineEnd bridge(line.Path());
    ASSERT_FALSE(bridge.Path().empty());

    const std::vector<SPortHolder> holders = PortOpeners(line.Path());
    EXPECT_EQ(Pids(holders), (std::vector<int>{std::min(thief.Pid(), bridge.Pid()),
                                               std::max(thief.Pid(), bridge.Pid())}));
    for (const SPortHolder& holder : holders) {
        EXPECT_EQ(holder.program, PortHolder::ProgramName());
    }
    EXPECT_EQ(HolderText(holders.front()),
              PortHolder::ProgramName() + " (process " + std::to_string(holders.front().pid) + ")");
    // Each line's far side stays unnamed on its own terminal.
    EXPECT_TRUE(PortOpeners(bridge.Path()).empty());
}

// A port named by a link to the terminal (as torvane-sim --link makes one)
// is the terminal: its far side is still the line, a thief still a rival.
TEST(PortHolders, ALinkToTheTerminalIsTheTerminal) {
    PtyLineEnd line;
    ASSERT_FALSE(line.Path().empty());
    char folder[] = "/tmp/torvane-holders-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/pelion";
    ASSERT_EQ(::symlink(line.Path().c_str(), link.c_str()), 0);
    EXPECT_TRUE(PortOpeners(link).empty());

    PortHolder thief(line.Path(), PortHolder::ELock::EReadAway);
    ASSERT_TRUE(thief.Holding());
    EXPECT_EQ(Pids(PortOpeners(link)), std::vector<int>{thief.Pid()});
    ::unlink(link.c_str());
    ::rmdir(folder);
}

TEST(PortHolders, ThisProcessAndItsAncestorsAreNeverNamed) {
    PtyLineEnd line;
    ASSERT_FALSE(line.Path().empty());
    const int terminal = ::open(line.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    EXPECT_TRUE(PortOpeners(line.Path()).empty()) << "this process";

    // A child inherits the terminal: named by this process, while to the
    // child this process is an ancestor and the child itself is not named.
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;) ::pause();
    }
    ASSERT_GT(child, 0);
    EXPECT_EQ(Pids(PortOpeners(line.Path())), std::vector<int>{static_cast<int>(child)});
    EXPECT_TRUE(PortOpeners(line.Path(), "/", static_cast<int>(child)).empty());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(terminal);
}

TEST(PortHolders, TextsNameTheProgramFirst) {
    EXPECT_EQ(HoldersText({}), "another program");
    EXPECT_EQ(HoldersText({{4242, "minicom"}, {17, ""}}),
              "minicom (process 4242), a program (process 17)");
}

}  // namespace
