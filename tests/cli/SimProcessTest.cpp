// torvane-cli against a torvane-sim running as a process of its own, as a
// user runs them: the simulator holds both ends of its terminal, so it is the
// line, not a program in the way. A program that holds the same terminal and
// reads the replies away is named once the device does not answer.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "PortHolder.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "ToolProcess.h"

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

class SimProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_sim.Started());
        m_pty = m_sim.OutLine();
        ASSERT_FALSE(m_pty.empty());
    }
    Result Run(const std::vector<std::string>& args) {
        cli::Environment environment;
        environment.replyGap = std::chrono::milliseconds(300);
        std::ostringstream out, err;
        const int code = cli::Run(args, out, err, environment);
        return {code, out.str(), err.str()};
    }

    ScratchFolder m_runtime;
    ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.Path().string()};
    // Paced at 9600 baud: its reply lasts about two seconds, long enough for
    // a second reader to take part of it.
    CToolProcess m_sim{TORVANE_SIM_PATH,
                       {"--baud", "9600", "--name", "table"},
                       {"XDG_RUNTIME_DIR=" + m_runtime.Path().string()}};
    std::string m_pty;
};

TEST_F(SimProcessTest, ItsTerminalIsUsableAndOpensWithoutAWarning) {
    const Result doctor = Run({"doctor", "--port", "torvane-sim:table"});
    EXPECT_EQ(doctor.code, cli::kExitOk) << doctor.out;
    EXPECT_NE(doctor.out.find("ok: " + m_pty + ": "), std::string::npos) << doctor.out;
    EXPECT_NE(doctor.out.find(": can be used"), std::string::npos) << doctor.out;
    EXPECT_EQ(doctor.out.find("in use"), std::string::npos) << doctor.out;

    const Result download = Run({"download", "--port", "torvane-sim:table", "--quiet"});
    EXPECT_EQ(download.code, cli::kExitOk) << download.err;
    EXPECT_EQ(download.err, "");
}

TEST_F(SimProcessTest, AProgramThatReadsTheRepliesAwayIsNamed) {
    PortHolder thief(m_pty, PortHolder::ELock::EReadAway);
    ASSERT_TRUE(thief.Holding());
    const Result download =
        Run({"download", "--port", "torvane-sim:table", "--quiet", "--timeout", "3"});
    EXPECT_NE(download.code, cli::kExitOk) << download.err;
    const std::string named =
        "torvane-cli: torvane-sim:table: warning: The port torvane-sim:table (" + m_pty +
        ") is open in " + PortHolder::ProgramName() + " (process " + std::to_string(thief.Pid()) +
        ") as well, which may take the device's replies.\n";
    EXPECT_NE(download.err.find(named), std::string::npos) << download.err;

    // The doctor names it too, program first, as download found the port:
    // it opens (the thief holds no lock), and another program shares it.
    const Result doctor = Run({"doctor", "--port", "torvane-sim:table"});
    EXPECT_EQ(doctor.code, cli::kExitOk) << doctor.out;
    EXPECT_NE(doctor.out.find("warning: " + m_pty + ": open in " + PortHolder::ProgramName() +
                              " (process " + std::to_string(thief.Pid()) +
                              ") as well, which may take the device's replies. Fix: Close " +
                              PortHolder::ProgramName() +
                              "; only if it will not close, end it: kill " +
                              std::to_string(thief.Pid()) + "."),
              std::string::npos)
        << doctor.out;
}

}  // namespace
