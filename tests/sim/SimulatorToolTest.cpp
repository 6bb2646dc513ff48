// The torvane-sim command: its arguments in-process, and the executable
// itself for the signals that stop it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "AnnouncedPorts.h"
#include "DeviceMemory.h"
#include "FileMode.h"
#include "HexBytes.h"
#include "SimulatorTool.h"
#include "TestPort.h"
#include "ToolProcess.h"

// Drives the simulator two ways: RunSimulatorTool called in this process with string streams for
// its output, and the built executable started as a child. In-process runs take a CPipe whose read
// end serves as the stop request, while child processes get real signals. A test that talks to the
// simulator first waits for its link or its printed path, then opens that with CTestPort, sends
// commands and compares the replies with a CDeviceMemory prepared the same way. The fixture gives
// each test its own folder and the two streams. A stream is read only after the thread writing to
// it has been joined.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Frame layout: a two-byte count, then that many bytes of three-byte entries (address high,
// address low, value), then "END". Here the count 6 covers 00 0C 31 and 00 D1 31, so '1' goes to
// 0x000C and to 0x00D1, and the whole frame is 11 bytes long.
const std::string kSwitchFrame = FromHex("00 06 00 0C 31 00 D1 31 45 4E 44");

// Owns both ends of a pipe used as a stop request. One byte written to it stays buffered, so it
// can be sent before anyone reads. If pipe2 fails both ends stay -1 and the destructor closes
// nothing.
class CPipe {
public:
    CPipe() {
        int fds[2];
        // O_CLOEXEC keeps the ends from leaking into executables started later by this process.
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            m_read = fds[0];
            m_write = fds[1];
        }
    }
    ~CPipe() {
        if (m_read >= 0) ::close(m_read);
        if (m_write >= 0) ::close(m_write);
    }
    // A copy would close the same descriptors a second time, perhaps after their numbers had been
    // reused.
    CPipe(const CPipe&) = delete;
    CPipe& operator=(const CPipe&) = delete;

    int ReadEnd() const { return m_read; }
    int WriteEnd() const { return m_write; }
    // Returns void because ASSERT_EQ leaves the function with a plain return; a failure is
    // recorded but does not stop the calling test.
    void Signal() const { ASSERT_EQ(::write(m_write, "x", 1), 1); }

private:
    int m_read = -1;
    int m_write = -1;
};

// Waits for a path to appear; polling is all a file offers here.
bool WaitForPath(const fs::path& path) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    std::error_code error;
    // symlink_status looks at the link itself, so a link counts as soon as it exists, whatever its
    // target. With the error_code overload a missing path gives false instead of an exception.
    while (!fs::exists(fs::symlink_status(path, error))) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Gives each test an empty folder and fresh output streams. The streams collect across runs within
// one test, so tests that loop over cases clear the ones they compare.
class SimulatorToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test name
        // separates the tests within one program.
        m_dir = fs::temp_directory_path() /
                ("torvane-sim-tool-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, since several tests
        // depend on the memory file or link not existing yet.
        fs::remove_all(m_dir);
        // Parents are created too: the name of a parameterized test contains a slash, which makes
        // the path one level deeper.
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs the tool until it ends by itself; a stop request is already
    // waiting, so a run that starts serving ends at once as well.
    int RunToEnd(const std::vector<std::string>& args) {
        CPipe stop;
        stop.Signal();
        return RunSimulatorTool(args, m_out, m_err, stop.ReadEnd());
    }

    fs::path m_dir;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

// One command line with the exit code and the text it must produce.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* mentioned;  // in the output on success, in the error line otherwise
};

// A usage error is one line naming the problem, then the usage, and exit
// code 2 whatever the argument library thinks of it.
TEST_F(SimulatorToolTest, ArgumentsAreCheckedBeforeAnythingIsServed) {
    const ArgumentCase cases[] = {
        {"help", {"--help"}, 0, "--hang-up-after"},
        {"negative baud rate", {"--baud", "-1"}, 2, "--baud"},
        {"baud rate not a number", {"--baud", "fast"}, 2, "--baud"},
        {"unknown learning answer", {"--learn", "maybe"}, 2, "--learn"},
        {"negative frame number", {"--error-at-frame", "-2"}, 2, "--error-at-frame"},
        {"short dump not a number", {"--short-dump", "x"}, 2, "--short-dump"},
        {"unknown option", {"--loud"}, 2, "--loud"},
        {"value missing", {"--memory"}, 2, "--memory"},
        {"stray argument", {"pelion.bin"}, 2, "pelion.bin"},
        {"negative learning delay", {"--learn-delay", "-5"}, 2, "--learn-delay"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the output of the previous case would still be there and could satisfy the
        // searches below.
        m_out.str("");
        m_err.str("");
        const int code = RunToEnd(c.args);
        EXPECT_EQ(code, c.code);
        if (c.code == 0) {
            EXPECT_NE(m_out.str().find(c.mentioned), std::string::npos) << m_out.str();
            // A served path would show up as /dev/ in the output, so its absence shows that asking
            // for help starts no serving.
            EXPECT_EQ(m_out.str().find("/dev/"), std::string::npos);
            continue;
        }
        const std::string err = m_err.str();
        // Without any newline, find gives npos and substr takes the whole text, so the checks
        // below still have something to report.
        const std::string first = err.substr(0, err.find('\n'));
        EXPECT_TRUE(first.starts_with("torvane-sim: ")) << first;
        EXPECT_NE(first.find(c.mentioned), std::string::npos) << first;
        // The search begins where the first line ends, so a usage text printed ahead of the
        // problem does not count.
        EXPECT_NE(err.find("Usage: torvane-sim", first.size()), std::string::npos) << err;
        EXPECT_EQ(m_out.str(), "");
    }
}

// Runs the tool twice on one memory file: the first run creates it and writes the switch, the
// second must load it and dump the same values.
TEST_F(SimulatorToolTest, ServesThroughTheLinkAndKeepsTheMemoryInItsFile) {
    const fs::path memory = m_dir / "pelion.bin";
    const fs::path link = m_dir / "pelion-port";
    const std::vector<std::string> args{"--baud",        "0",      "--memory",
                                        memory.string(), "--link", link.string()};
    // Private whatever the umask: it holds the password.
    const ScopedUmask scoped(0);
    std::string served;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        CPipe stop;
        m_out.str("");
        // Stays -1 unless the tool returns, so a missing result cannot pass for success. The
        // thread writes it, and it is read only after join.
        int code = -1;
        std::thread tool([&] { code = RunSimulatorTool(args, m_out, m_err, stop.ReadEnd()); });
        // The result is kept and asserted only after the join. Leaving the test here would destroy
        // a joinable std::thread, which terminates the program; for the same reason the block
        // below uses only EXPECT.
        const bool linked = WaitForPath(link);
        if (linked) {
            // The target has to be read while the tool runs, because the link is gone after the
            // stop. It is compared with the printed path later.
            served = fs::read_symlink(link).string();
            CTestPort port(link.string());
            EXPECT_TRUE(port.IsOpen());
            if (run == 0) {
                EXPECT_TRUE(port.Send("#GPRS1#" + kSwitchFrame));
                EXPECT_EQ(port.ReadCount(2), "OK");
            } else {
                // The switch written in the first run comes back.
                CDeviceMemory expected;
                expected.SetByte(0x000C, '1');
                expected.SetByte(0x00D1, '1');
                EXPECT_TRUE(port.Send("#GPRS2#"));
                // The reply is 1826 bytes: 7 for "#GPRS2#", 1816 for the dump and 3 for "END".
                EXPECT_EQ(port.ReadCount(1826), "#GPRS2#" + expected.Dump() + "END");
            }
        }
        stop.Signal();
        tool.join();
        ASSERT_TRUE(linked) << m_err.str();
        EXPECT_EQ(code, 0) << m_err.str();
        EXPECT_EQ(m_out.str(), served + "\n");
        // The link must be gone for the second run as well, or WaitForPath would find the old one
        // and return before the new terminal is served.
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        ASSERT_EQ(fs::file_size(memory), CDeviceMemory::kSize);
        // With the umask at 0 nothing is masked out, so 0600 can only come from the mode the tool
        // itself sets.
        EXPECT_EQ(ModeOf(memory.string()), 0600);
    }
}

// The tool must fail and name the path, and the file must keep its type and its 7 bytes.
// symlink_status makes sure it was not swapped for a link to some other regular file.
TEST_F(SimulatorToolTest, ExistingFileAtTheLinkPathIsLeftAlone) {
    const fs::path link = m_dir / "taken";
    std::ofstream(link) << "keep me";
    EXPECT_NE(RunToEnd({"--link", link.string()}), 0);
    EXPECT_NE(m_err.str().find(link.string()), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    EXPECT_EQ(fs::file_size(link), 7u);
}

// The text is 18 bytes long where an image needs 2048, so the start fails and no served path is
// printed.
TEST_F(SimulatorToolTest, MemoryFileThatIsNoImageStopsTheStart) {
    const fs::path memory = m_dir / "notes.txt";
    std::ofstream(memory) << "not a memory image";
    EXPECT_NE(RunToEnd({"--memory", memory.string()}), 0);
    EXPECT_NE(m_err.str().find(memory.string()), std::string::npos);
    EXPECT_EQ(m_out.str(), "");
}

// One way a memory file can be unusable: how to set it up and the exact reason expected.
struct MemoryFileCase {
    const char* name;
    const char* file;  // in the test's folder
    // Puts the path into the state under test; for the missing folder it does nothing.
    std::function<void(const fs::path&)> make;
    const char* reason;  // after "memory file <path>: "; {folder} is the file's folder
};

TEST_F(SimulatorToolTest, UnusableMemoryFileIsNamedWithTheReason) {
    // Builds a maker for a file of the given size. The inner lambda copies size, because it runs
    // after the outer call has returned.
    const auto sized = [](std::size_t size) {
        return [size](const fs::path& path) {
            std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        };
    };
    const MemoryFileCase cases[] = {
        {"empty", "empty.bin", sized(0), "too short (0 bytes, needs 2048)"},
        {"too short", "short.bin", sized(100), "too short (100 bytes, needs 2048)"},
        {"too long", "long.bin", sized(CDeviceMemory::kSize + 1),
         "too long (2049 bytes, needs 2048)"},
        {"not readable", "folder.bin", [](const fs::path& path) { fs::create_directory(path); },
         "not readable (Is a directory)"},
        {"missing, with its folder", "gone/pelion.bin", [](const fs::path&) {},
         "missing, and so is its folder {folder}"},
    };
    for (const MemoryFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_out.str("");
        m_err.str("");
        const fs::path file = m_dir / c.file;
        c.make(file);
        // For a missing file the type is not_found, so the comparison after the run also shows
        // that the tool created nothing there.
        const auto before = fs::status(file).type();
        // file_size throws for a directory or a missing path, so only regular files are measured.
        const std::uintmax_t size = fs::is_regular_file(file) ? fs::file_size(file) : 0;

        EXPECT_EQ(RunToEnd({"--baud", "0", "--memory", file.string()}), 2);

        std::string reason = c.reason;
        // The folder is known only at run time. The 8 is the length of "{folder}", so for
        // gone/pelion.bin the reason ends with the path of gone inside the test's folder.
        if (const auto at = reason.find("{folder}"); at != std::string::npos) {
            reason.replace(at, 8, file.parent_path().string());
        }
        // Compares the whole error text, so unlike an argument error this one must not be followed
        // by the usage.
        EXPECT_EQ(m_err.str(), "torvane-sim: memory file " + file.string() + ": " + reason + "\n");
        EXPECT_EQ(m_out.str(), "");
        EXPECT_EQ(fs::status(file).type(), before);
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(fs::file_size(file), size);
        }
    }
}

// Serves the tool in-process on a thread until it ends by itself or is
// stopped; the link tells where it serves.
class CToolRun {
public:
    // The thread starts here and writes to out and err by reference. Both must outlive this object
    // and may be read only after Stop, or after Ended returned a code. The arguments are moved
    // into the thread's own closure.
    CToolRun(std::vector<std::string> args, std::ostream& out, std::ostream& err)
        : m_done(m_code.get_future()), m_thread([this, args = std::move(args), &out, &err] {
              m_code.set_value(RunSimulatorTool(args, out, err, m_stop.ReadEnd()));
          }) {}
    // Makes it safe to leave a test early through an ASSERT: a tool still running is stopped and
    // joined. After Stop or a successful Ended the thread is no longer joinable and nothing is
    // sent.
    ~CToolRun() {
        if (m_thread.joinable()) Stop();
    }
    // The thread holds this object's address, so it must stay in place; deleting the copies also
    // rules out moves.
    CToolRun(const CToolRun&) = delete;
    CToolRun& operator=(const CToolRun&) = delete;

    // Asks it to stop; its exit code.
    int Stop() {
        m_stop.Signal();
        m_thread.join();
        return m_done.get();
    }
    // Its exit code once it ended by itself within the deadline.
    std::optional<int> Ended() {
        // On a timeout the thread is left running and joinable, so the destructor can still stop
        // it.
        if (m_done.wait_for(kDeadline) != std::future_status::ready) return std::nullopt;
        m_thread.join();
        return m_done.get();
    }

private:
    // Members are initialized in this order whatever the constructor's list says. The thread uses
    // the pipe and the promise at once, so it must stay last, and the future must follow the
    // promise it comes from.
    CPipe m_stop;
    std::promise<int> m_code;
    std::future<int> m_done;
    std::thread m_thread;
};

// Extra arguments and the complete error output they must lead to.
struct VerboseCase {
    const char* name;
    std::vector<std::string> extra;
    std::string logged;
};

// Both cases hold the same conversation, so the only difference is the option: the full log with
// it, an empty error stream without it. The long dump is logged by its size, 1816 bytes, not its
// contents.
TEST_F(SimulatorToolTest, VerboseLogsEachCommandFrameAndAnswerOnALine) {
    const VerboseCase cases[] = {
        {"verbose",
         {"--verbose"},
         "command #GPRS1#\n"
         "frame 00 06 00 0C 31 00 D1 31 45 4E 44\n"
         "answer OK\n"
         "command #GPRS1#\n"
         "frame 00 refused: count 4 is not a multiple of 3\n"
         "answer ERROR\n"
         "command #GPRS2#\n"
         "answer #GPRS2# + 1816 bytes + END\n"
         "command #LEARN#\n"
         "answer #LEARN#OKEND\n"},
        {"quiet", {}, ""},
    };
    const fs::path link = m_dir / "pelion-port";
    for (const VerboseCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_err.str("");
        std::vector<std::string> args{"--baud", "0", "--learn-delay", "0", "--link", link.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        CToolRun tool(args, m_out, m_err);
        ASSERT_TRUE(WaitForPath(link));
        {
            CTestPort port(link.string());
            ASSERT_TRUE(port.IsOpen());
            ASSERT_TRUE(port.Send("#GPRS1#" + kSwitchFrame));
            EXPECT_EQ(port.ReadCount(2), "OK");
            // The count says 4, which is one whole three-byte entry and one byte over, so the
            // frame is refused with ERROR.
            ASSERT_TRUE(port.Send("#GPRS1#" + FromHex("00 04 00 0C 31 00 45 4E 44")));
            EXPECT_EQ(port.ReadCount(5), "ERROR");
            ASSERT_TRUE(port.Send("#GPRS2#"));
            EXPECT_EQ(port.ReadCount(1826).size(), 1826u);
            ASSERT_TRUE(port.Send("#LEARN#"));
            EXPECT_EQ(port.ReadUntilEndsWith("END"), "#LEARN#OKEND");
        }
        EXPECT_EQ(tool.Stop(), 0);
        // Safe to read only because Stop has joined the thread that writes the log.
        EXPECT_EQ(m_err.str(), c.logged);
    }
}

// The limit of 10 counts within one reply: "OK" with its 2 bytes passes whole, and the dump still
// delivers 10 bytes of its 1826 before the line drops. A running total would leave only 8.
TEST_F(SimulatorToolTest, InjectedHangUpIsReportedAndTheToolExits) {
    const fs::path memory = m_dir / "pelion.bin";
    const fs::path link = m_dir / "pelion-port";
    CToolRun tool({"--baud", "0", "--hang-up-after", "10", "--memory", memory.string(), "--link",
                   link.string()},
                  m_out, m_err);
    ASSERT_TRUE(WaitForPath(link));
    {
        CTestPort port(link.string());
        ASSERT_TRUE(port.Send("#GPRS1#" + kSwitchFrame));
        EXPECT_EQ(port.ReadCount(2), "OK");
        ASSERT_TRUE(port.Send("#GPRS2#"));
        EXPECT_EQ(port.ReadUntilHangUp().size(), 10u);
        EXPECT_TRUE(port.HungUp());
    }
    // Ended sends no stop request, so a code here means that the tool finished because of the
    // hang-up.
    const std::optional<int> code = tool.Ended();
    ASSERT_TRUE(code) << "still serving after the hang-up";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(m_err.str(),
              "torvane-sim: hung up the line after 10 bytes of a reply, as asked; exiting\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    CDeviceMemory saved;
    // The memory is saved on this way out too, with the switch written before the hang-up.
    ASSERT_TRUE(saved.Load(memory));
    EXPECT_EQ(saved.Byte(0x000C), '1');
}

// --echo sends every byte back before the answer, as a line that echoes.
TEST_F(SimulatorToolTest, EchoSendsTheCommandBackBeforeTheAnswer) {
    const fs::path link = m_dir / "pelion-port";
    CToolRun tool({"--baud", "0", "--echo", "--link", link.string()}, m_out, m_err);
    ASSERT_TRUE(WaitForPath(link));
    CTestPort port(link.string());
    ASSERT_TRUE(port.Send("#GPRS1#" + kSwitchFrame));
    // 7 bytes of command and 11 of frame come back first, then the 2 of "OK": 20 in all.
    EXPECT_EQ(port.ReadCount(7 + kSwitchFrame.size() + 2), "#GPRS1#" + kSwitchFrame + "OK");
    ASSERT_TRUE(port.Send("#GPRS2#"));
    CDeviceMemory expected;
    expected.SetByte(0x000C, '1');
    expected.SetByte(0x00D1, '1');
    // The first "#GPRS2#" is the echo and the second opens the reply itself, hence 7 bytes on top
    // of the usual 1826.
    EXPECT_EQ(port.ReadCount(7 + 1826), "#GPRS2##GPRS2#" + expected.Dump() + "END");
}

// The executable itself, with its output and errors read line by line.
class CSimProcess : public CToolProcess {
public:
    explicit CSimProcess(std::vector<std::string> args,
                         const std::vector<std::string>& environment = {})
        : CToolProcess(TORVANE_SIM_PATH, std::move(args), environment) {}
};

// A kill in the middle of the save, after the new image is written and
// before it replaces the old one, leaves a file the next start takes.
TEST_F(SimulatorToolTest, MemoryFileSurvivesAKillDuringTheSave) {
    const fs::path memory = m_dir / "pelion.bin";
    CDeviceMemory old;
    // Makes the old image differ from a blank one, so a file that was merely created anew would
    // not pass as the kept one.
    old.SetByte(0x0002, 'x');
    ASSERT_TRUE(old.Save(memory));
    const std::vector<std::string> args{"--baud", "0", "--memory", memory.string()};
    {
        // Holds the save for 600000 ms, ten minutes, between writing the new image and replacing
        // the old one, so the kill lands inside that gap without a race.
        CSimProcess tool(args, {"TORVANE_SIM_SAVE_PAUSE_MS=600000"});
        ASSERT_TRUE(tool.Started());
        const std::string served = tool.OutLine();
        ASSERT_FALSE(served.empty());
        {
            CTestPort port(served);
            ASSERT_TRUE(port.Send("#GPRS1#" + kSwitchFrame));
            EXPECT_EQ(port.ReadCount(2), "OK");
        }
        // The save happens on the way out, so this signal is what starts it.
        ASSERT_TRUE(tool.Signal(SIGTERM));
        // Reading this line is the synchronization: once it arrives the tool is in the pause, and
        // the line tells where the new image lies.
        const std::string saving = tool.ErrLine();
        const std::string prefix = "saving through ";
        ASSERT_TRUE(saving.starts_with(prefix)) << saving;
        const fs::path temporary = saving.substr(prefix.size());
        // The temporary has to sit beside the memory file, as a rename replaces a file in one step
        // only within one file system.
        EXPECT_EQ(temporary.parent_path(), m_dir);
        // The new image is whole in the temporary; the kill comes now.
        CDeviceMemory pending;
        ASSERT_TRUE(pending.Load(temporary));
        EXPECT_EQ(pending.Byte(0x000C), '1');
        // SIGKILL cannot be caught, so the tool gets no chance to finish the save or tidy up.
        ASSERT_TRUE(tool.Signal(SIGKILL));
        const std::optional<int> status = tool.Ended();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << *status;
    }
    CDeviceMemory kept;
    ASSERT_TRUE(kept.Load(memory));
    // The old contents are complete and hold nothing of the switch that was still pending.
    EXPECT_EQ(kept.Dump(), old.Dump());

    CSimProcess again(args);
    ASSERT_TRUE(again.Started());
    const std::string served = again.OutLine();
    // The streamed ErrLine is evaluated only when the assertion fails, so a good start does not
    // wait for an error line.
    ASSERT_FALSE(served.empty()) << again.ErrLine();
    {
        CTestPort port(served);
        ASSERT_TRUE(port.Send("#GPRS2#"));
        EXPECT_EQ(port.ReadCount(1826), "#GPRS2#" + old.Dump() + "END");
    }
    ASSERT_TRUE(again.Signal(SIGTERM));
    const std::optional<int> status = again.Ended();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

// Adds the signal number as the parameter to the usual folder and streams.
class SimulatorSignalTest : public SimulatorToolTest, public ::testing::WithParamInterface<int> {};

// The executable itself: prints the path, serves, and on the signal saves its
// memory and exits normally.
TEST_P(SimulatorSignalTest, SignalStopsTheToolCleanly) {
    const fs::path memory = m_dir / "pelion.bin";
    CSimProcess tool({"--baud", "0", "--memory", memory.string()});
    ASSERT_TRUE(tool.Started());

    // The first line is the served path.
    const std::string served = tool.OutLine();
    ASSERT_FALSE(served.empty());
    {
        CTestPort port(served);
        ASSERT_TRUE(port.IsOpen());
        ASSERT_TRUE(port.Send("#GPRS1#" + kSwitchFrame));
        EXPECT_EQ(port.ReadCount(2), "OK");
    }

    ASSERT_TRUE(tool.Signal(GetParam()));
    const std::optional<int> status = tool.Ended();
    ASSERT_TRUE(status) << "the tool did not stop";
    // Tells a handled signal from a deadly one: a process killed by the signal's default action
    // has not exited, and its exit status would mean nothing.
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    CDeviceMemory saved;
    ASSERT_TRUE(saved.Load(memory));
    // The switch was only sent over the line, so finding it in the file proves the save on exit.
    EXPECT_EQ(saved.Byte(0x000C), '1');
}

// Each signal becomes a test of its own, with its name in the test's name.
INSTANTIATE_TEST_SUITE_P(Signals, SimulatorSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                             // Any value other than SIGINT is labelled SIGTERM. A third signal
                             // needs its own label here, since GoogleTest rejects duplicate names.
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace

namespace {

// The offer is looked up in a runtime folder inside the test's own, so simulators running
// elsewhere on the machine cannot interfere. Both passes use the same name and folder, so the
// second also needs the first tool to have withdrawn its offer.
TEST_F(SimulatorToolTest, ANamedSimulatorOffersItsTerminalUntilItStops) {
    const fs::path runtime = m_dir / "run";
    fs::create_directories(runtime);
    const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime.string()};
    const fs::path folder = runtime / "torvane" / "ports";
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        CSimProcess tool({"--baud", "0", "--name", "bench"}, environment);
        ASSERT_TRUE(tool.Started());
        const std::string served = tool.OutLine();
        ASSERT_FALSE(served.empty());
        // Looked up right after the path was printed, so the offer must already be in place by
        // then.
        const std::optional<announced_ports::Port> offered = announced_ports::Find(folder, "bench");
        ASSERT_TRUE(offered);
        EXPECT_EQ(offered->pty, served);

        // A second one may not take the name.
        CSimProcess second({"--baud", "0", "--name", "bench"}, environment);
        // The message names the holder's process id, which must match the one in the offer.
        EXPECT_EQ(second.ErrLine(), "torvane-sim: the name bench is taken by process " +
                                        std::to_string(offered->pid));
        const std::optional<int> refused = second.Ended();
        ASSERT_TRUE(refused);
        EXPECT_EQ(WEXITSTATUS(*refused), 2);
        // The refused start must not have replaced or removed the first tool's offer.
        EXPECT_EQ(announced_ports::Find(folder, "bench")->pid, offered->pid);

        ASSERT_TRUE(tool.Signal(signal));
        const std::optional<int> code = tool.Ended();
        ASSERT_TRUE(code);
        EXPECT_EQ(WEXITSTATUS(*code), 0);
        EXPECT_FALSE(fs::exists(folder / "bench"));
    }
}

// Offering the port is a courtesy to an unnamed simulator, which serves
// all the same; a named one is started to be found, so it ends.
TEST_F(SimulatorToolTest, AnOfferThatCannotBeMadeEndsOnlyANamedSimulator) {
    const fs::path notAFolder = m_dir / "runtime-file";
    // A regular file where the runtime folder should be makes creating anything below it fail with
    // "Not a directory".
    std::ofstream(notAFolder) << "";
    const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + notAFolder.string()};
    const std::string problem = "torvane-sim: cannot offer the port in " +
                                (notAFolder / "torvane" / "ports").string() + ": Not a directory";

    CSimProcess unnamed({"--baud", "0"}, environment);
    ASSERT_TRUE(unnamed.Started());
    // The same message appears in both cases; only what follows differs. The unnamed tool goes on
    // to print its path and later exits with 0.
    EXPECT_EQ(unnamed.ErrLine(), problem);
    EXPECT_TRUE(unnamed.OutLine().starts_with("/dev/pts/"));
    ASSERT_TRUE(unnamed.Signal(SIGTERM));
    const std::optional<int> served = unnamed.Ended();
    ASSERT_TRUE(served);
    EXPECT_EQ(WEXITSTATUS(*served), 0);

    CSimProcess named({"--baud", "0", "--name", "bench"}, environment);
    EXPECT_EQ(named.ErrLine(), problem);
    const std::optional<int> refused = named.Ended();
    ASSERT_TRUE(refused);
    // A failed offer gives 1, whereas a name already taken gives 2.
    EXPECT_EQ(WEXITSTATUS(*refused), 1);
    // The named tool ends without printing a path, so nobody is sent to a terminal that is not
    // served.
    EXPECT_EQ(named.OutLine(), "");
}

}  // namespace
