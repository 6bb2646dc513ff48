// The window against a torvane-sim running as a process of its own, as a
// user runs one: it opens with no warning, since the simulator is the line's
// far side; a program that holds the same terminal and reads the replies
// away is named in the box that says the reply went wrong.

#include <gtest/gtest.h>

#include <string>

#include "ExchangeFixture.h"
#include "PortHolder.h"
#include "Resource.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "ToolProcess.h"

namespace {

class WindowSimProcessTest : public ExchangeTest {
protected:
    ScratchFolder m_runtime;
    ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.Path().string()};
    // Paced at 9600 baud: its reply lasts about two seconds, long enough for
    // a second reader to take part of it.
    CToolProcess m_sim{TORVANE_SIM_PATH,
                       {"--baud", "9600", "--name", "table"},
                       {"XDG_RUNTIME_DIR=" + m_runtime.Path().string()}};
};

TEST_F(WindowSimProcessTest, OpensWithoutAWarningAndNamesAReaderThatTakesTheReplies) {
    ASSERT_TRUE(m_sim.Started());
    const std::string pty = m_sim.OutLine();
    ASSERT_FALSE(pty.empty());
    // Asserts that "Open success!" is the only box.
    OpenPort("torvane-sim table", "9600");

    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Complete receiver"});
    m_boxes.Clear();

    PortHolder thief(pty, PortHolder::ELock::EReadAway);
    ASSERT_TRUE(thief.Holding());
    const std::string named = "The port torvane-sim:table (" + pty + ") is open in " +
                              PortHolder::ProgramName() + " (process " +
                              std::to_string(thief.Pid()) +
                              ") as well, which may take the device's replies.";
    Click(IDC_DOWNLOAD);
    // A reply cut short, or none at all after the ten seconds of waiting.
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& text : m_boxes.Texts()) {
            if (text.ends_with(named)) return true;
        }
        return false;
    })) << testing::PrintToString(m_boxes.Texts());
}

}  // namespace
