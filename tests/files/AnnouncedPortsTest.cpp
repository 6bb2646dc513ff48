// The folder where running simulators offer their pseudo-terminals.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AnnouncedPorts.h"
#include "FileMode.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace announced_ports;

// A process id that was used and is gone.
int DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    // An exited child stays a zombie, and its id still exists, until its parent waits for it.
    // Without the wait a check for a live process would still find the id.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class AnnouncedPortsTest : public ::testing::Test {
protected:
    // The folder is only named here, not made, so a test either announces something first or
    // creates it itself.
    AnnouncedPortsTest() : m_folder(m_scratch.Path() / "torvane" / "ports") {
        ::chmod(m_scratch.Path().c_str(), 0700);
        // The master side has to stay open for the whole test: the terminal's name under /dev/pts
        // lasts only as long as its master does.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        // If any of these steps fails, m_pty stays empty. Tests that need a terminal assert that
        // it isn't, so a machine without one fails there and not at a later, misleading line.
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0 &&
            ::ptsname_r(m_master, name, sizeof name) == 0) {
            m_pty = name;
        }
    }
    ~AnnouncedPortsTest() override {
        if (m_master >= 0) ::close(m_master);
    }
    // Writes an entry by hand, as another process would have left it: one line with the terminal,
    // one with the owner's id. The folder must exist already, as a stream that cannot open its
    // file drops the text without an error.
    void WriteEntry(const std::string& name, int pid) {
        std::ofstream(m_folder / name) << "pty " << m_pty << "\npid " << pid << "\n";
    }

    // m_folder is built from m_scratch, so m_scratch must stay declared before it.
    ScratchFolder m_scratch;
    fs::path m_folder;
    int m_master = -1;
    std::string m_pty;
};

TEST_F(AnnouncedPortsTest, AnEntryIsListedWhileItsOwnerHoldsItAndGoesWithIt) {
    ASSERT_FALSE(m_pty.empty());
    {
        // The inner scope ends the announcement's life, so the two checks after it see what its
        // destructor leaves behind.
        CAnnouncement announced;
        ASSERT_EQ(announced.Announce(m_folder, "flaky", m_pty), 0);
        struct stat info {};
        ASSERT_EQ(::stat(m_folder.c_str(), &info), 0);
        // The mask keeps the permission bits together with set-id and sticky bits, and drops the
        // file type that st_mode also carries.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        const std::vector<Port> ports = List(m_folder);
        ASSERT_EQ(ports.size(), 1u);
        EXPECT_EQ(ports[0].name, "flaky");
        EXPECT_EQ(ports[0].pty, m_pty);
        EXPECT_EQ(ports[0].pid, ::getpid());
        ASSERT_TRUE(Find(m_folder, "flaky"));
        EXPECT_FALSE(Find(m_folder, "other"));
    }
    EXPECT_TRUE(List(m_folder).empty());
    EXPECT_FALSE(fs::exists(m_folder / "flaky"));
}

TEST_F(AnnouncedPortsTest, AStaleEntryIsNotListedAndIsRemoved) {
    ASSERT_FALSE(m_pty.empty());
    // A real announcement goes first, as it also makes the folder the hand-written entries need.
    CAnnouncement live;
    ASSERT_EQ(live.Announce(m_folder, "live", m_pty), 0);
    WriteEntry("dead", DeadPid());
    // The process lives but its terminal is gone: the number was reused.
    std::ofstream(m_folder / "reused")
        << "pty " << (m_scratch.Path() / "gone").string() << "\npid " << ::getppid() << "\n";

    // List is the one call between writing the stale entries and looking for their files, so it is
    // List that removes them as well as leaving them out.
    const std::vector<Port> ports = List(m_folder);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "live");
    EXPECT_FALSE(fs::exists(m_folder / "dead"));
    EXPECT_FALSE(fs::exists(m_folder / "reused"));

    // A stale name may be taken again.
    WriteEntry("again", DeadPid());
    CAnnouncement again;
    EXPECT_EQ(again.Announce(m_folder, "again", m_pty), 0);
}

TEST_F(AnnouncedPortsTest, ANameALiveProcessHoldsIsRefusedAndLeftAlone) {
    ASSERT_FALSE(m_pty.empty());
    fs::create_directories(m_folder);
    // The parent process is alive during the test and is not this process, so the entry counts as
    // held by somebody else.
    WriteEntry("taken", static_cast<int>(::getppid()));
    CAnnouncement announced;
    int holder = 0;
    EXPECT_EQ(announced.Announce(m_folder, "taken", m_pty, &holder), EEXIST);
    EXPECT_EQ(holder, ::getppid());
    // Withdrawing after a refused Announce must do nothing: the file under that name belongs to
    // the other holder.
    announced.Withdraw();
    EXPECT_TRUE(fs::exists(m_folder / "taken"));
}

TEST_F(AnnouncedPortsTest, NamesThatCouldLeaveTheFolderOrHideAreRefused) {
    for (const char* name : {"", ".hidden", "../up", "a/b", "with space"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ValidName(name));
        CAnnouncement announced;
        EXPECT_EQ(announced.Announce(m_folder, name, m_pty), EINVAL);
    }
    EXPECT_TRUE(ValidName("bench-2.relay_A"));
    EXPECT_FALSE(ValidName(std::string(65, 'a')));
}

TEST_F(AnnouncedPortsTest, AFolderOthersMayWriteIsNotTrusted) {
    ASSERT_FALSE(m_pty.empty());
    fs::create_directories(m_folder);
    // The owner is this live process and the terminal exists, so nothing but the folder's mode can
    // keep this entry out of the list.
    WriteEntry("planted", static_cast<int>(::getpid()));
    ::chmod(m_folder.c_str(), 0777);
    EXPECT_TRUE(List(m_folder).empty());
    CAnnouncement announced;
    EXPECT_EQ(announced.Announce(m_folder, "mine", m_pty), EPERM);
}

TEST(AnnouncedPortsFolder, FollowsTheRuntimeFolderElseAFolderOfThisUserInTmp) {
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because changing the environment may invalidate the pointer getenv
    // returned.
    const std::string saved = before ? before : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(Folder(), fs::path("/run/user/4242/torvane/ports"));
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Folder(), fs::path("/tmp/torvane-" + std::to_string(::getuid()) + "/ports"));
    if (before) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace

namespace {

// Without a runtime folder the entries live under /tmp, where only the
// folders' modes keep other users out.
TEST(AnnouncedPortsFolderMode, BothFoldersArePrivateWhateverTheUmask) {
    ScratchFolder scratch;
    const fs::path folder = scratch.Path() / "torvane-4242" / "ports";
    // With no umask bits to help, the modes below come entirely from what the code asks for.
    ScopedUmask open(0);
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    char pty[128] = {};
    ASSERT_EQ(::ptsname_r(master, pty, sizeof pty), 0);
    announced_ports::CAnnouncement announced;
    EXPECT_EQ(announced.Announce(folder, "bench", pty), 0);
    // The parent is checked too: if others could write there, they could rename or replace the
    // private folder inside it.
    for (const fs::path& made : {folder.parent_path(), folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
    }
    ::close(master);
}

}  // namespace
