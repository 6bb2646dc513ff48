// Private atomic writing: the mode of new and replaced files under any umask,
// the owner of a replaced file, symbolic links, devices and the private
// folder.

#include <fcntl.h>
#include <csignal>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AtomicFile.h"
#include "FileMode.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Gives the file's bytes unchanged. A missing file reads as an empty string, so comparing with
// expected text also fails when the file was never written.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Counts the names directly in the folder, hidden ones included, without going into subfolders.
// The tests use it to notice a temporary file that was not cleaned up.
std::size_t Entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class AtomicFileTest : public ::testing::Test {
protected:
    ScratchFolder m_scratch;
    // This refers to the path inside m_scratch, which must therefore be declared first.
    const fs::path& m_dir = m_scratch.Path();
};

TEST_F(AtomicFileTest, ANewFileIsPrivateWhateverTheUmask) {
    // The last mask takes away even the owner's write bit: a file created with 0600 would come out
    // as 0600 & ~0277 = 0400. Reaching 0600 there takes a mode set explicitly, not just one passed
    // to open.
    for (const mode_t mask : {0000, 0022, 0077, 0277}) {
        SCOPED_TRACE(mask);
        const ScopedUmask scoped(mask);
        const fs::path path = m_dir / ("new-" + std::to_string(mask));
        ASSERT_EQ(files::WriteAtomically(path, "secret"), 0);
        EXPECT_EQ(Read(path), "secret");
        EXPECT_EQ(ModeOf(path), 0600);
    }
    // One file for each of the four masks. A fifth entry would be a leftover temporary.
    EXPECT_EQ(Entries(m_dir), 4u) << "no temporary left behind";
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsModeAndOwner) {
    const fs::path path = m_dir / "p.json";
    // None of these modes may turn into the 0600 of a new file. With 0400 an owner other than root
    // cannot open the old file for writing, so success there has to come from replacing it.
    for (const mode_t mode : {0600, 0640, 0644, 0400, 0660}) {
        SCOPED_TRACE(mode);
        std::ofstream(path) << "old";
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // The umask is cleared after the old file is set up, so that it cannot hide extra
        // permission bits on the replacement.
        const ScopedUmask scoped(0);
        ASSERT_EQ(files::WriteAtomically(path, "new"), 0);
        EXPECT_EQ(Read(path), "new");
        EXPECT_EQ(ModeOf(path), static_cast<int>(mode));
    }
    EXPECT_EQ(Entries(m_dir), 1u);

    // Only root can hand a file to someone else, and must give it back.
    if (::geteuid() == 0) {
        // A replacement made by root starts out owned by root. Finding the old ids afterwards
        // shows that both owner and group were handed over.
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(files::WriteAtomically(path, "newer"), 0);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
        EXPECT_EQ(Read(path), "newer");
    }
}

// A user who may write another user's file but cannot give a replacement
// back to its owner writes it in place. Needs root to set the scene.
TEST_F(AtomicFileTest, AFileThatCannotKeepItsOwnerIsRewrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    const fs::path path = m_dir / "shared.json";
    std::ofstream(path) << "old";
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && files::WriteAtomically(path, "new") == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Entries(m_dir), 1u);

    // No room for the new bytes (a full disk, here a file size limit): the
    // rewrite is refused before the old bytes are touched.
    const std::string old(6000, 'o');
    std::ofstream(path, std::ios::trunc) << old;
    const pid_t full = ::fork();
    ASSERT_GE(full, 0);
    if (full == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        const bool set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && ::setgid(65534) == 0 &&
                         ::setuid(65534) == 0;
        ::_exit(set && files::WriteAtomically(path, std::string(20000, 'n')) == EFBIG ? 0 : 1);
    }
    ASSERT_EQ(::waitpid(full, &status, 0), full);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Entries(m_dir), 1u);
}

// A pipe nobody reads is refused at once rather than waited on.
TEST_F(AtomicFileTest, APipeWithoutAReaderIsRefusedAtOnce) {
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(files::WriteAtomically(fifo, "bytes"), ENXIO);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(AtomicFileTest, ASymbolicLinkStaysAndItsTargetGetsTheBytes) {
    fs::create_directories(m_dir / "real");
    const fs::path target = m_dir / "real" / "site.json";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // A relative link to a relative link, as a user's folders often hold.
    fs::create_symlink("real/site.json", m_dir / "first");
    // Each link is resolved from the folder that holds it: second leads to first, which leads to
    // real/site.json. Both links must survive, so the write has to follow the whole chain before
    // it replaces anything.
    fs::create_symlink("first", m_dir / "second");

    ASSERT_EQ(files::WriteAtomically(m_dir / "second", "new"), 0);
    EXPECT_TRUE(fs::is_symlink(m_dir / "second"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "first"));
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(ModeOf(target), 0640);
    EXPECT_EQ(Entries(m_dir / "real"), 1u);

    // A dangling link makes the file it names, private.
    fs::create_symlink("real/later.json", m_dir / "dangling");
    // The target's folder exists but the target does not, so the rule for new files applies at the
    // far end of the link.
    ASSERT_EQ(files::WriteAtomically(m_dir / "dangling", "made"), 0);
    EXPECT_TRUE(fs::is_symlink(m_dir / "dangling"));
    EXPECT_EQ(Read(m_dir / "real" / "later.json"), "made");
    EXPECT_EQ(ModeOf(m_dir / "real" / "later.json"), 0600);

    // A loop is an error, not a hang.
    fs::create_symlink("loop-b", m_dir / "loop-a");
    fs::create_symlink("loop-a", m_dir / "loop-b");
    EXPECT_EQ(files::WriteAtomically(m_dir / "loop-a", "x"), ELOOP);
}

TEST_F(AtomicFileTest, DevicesFoldersAndMissingFoldersAreNotReplaced) {
    // Renaming a temporary over this path would turn the device into a plain file when the test
    // runs as root, so the bytes have to be written into it.
    EXPECT_EQ(files::WriteAtomically("/dev/null", "bytes"), 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is opened before the write because opening a FIFO for writing waits, or fails,
    // while nobody reads. O_NONBLOCK lets this open return although there is no writer yet.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(files::WriteAtomically(fifo, "piped"), 0);
    char buffer[16] = {};
    // The five bytes of "piped" wait in the pipe's buffer, so one thread can write first and read
    // afterwards.
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));

    fs::create_directories(m_dir / "folder");
    EXPECT_EQ(files::WriteAtomically(m_dir / "folder", "x"), EISDIR);
    EXPECT_EQ(files::WriteAtomically(m_dir / "missing" / "p.json", "x"), ENOENT);
    // Just the FIFO and the folder: the two refused writes left no temporary behind.
    EXPECT_EQ(Entries(m_dir), 2u);

    // The hook runs when the temporary exists but has not been renamed. At that point it is
    // already 0600 and the final name is still free, so the contents are never readable by others
    // on the way.
    bool hookRan = false;
    EXPECT_EQ(files::WriteAtomically(m_dir / "p.json", "x",
                                     [&](const fs::path& temporary) {
                                         hookRan = true;
                                         EXPECT_EQ(ModeOf(temporary), 0600);
                                         EXPECT_FALSE(fs::exists(m_dir / "p.json"));
                                     }),
              0);
    EXPECT_TRUE(hookRan);
}

TEST_F(AtomicFileTest, APrivateFolderIsMadeWithItsParentsAndAnOldOneKeepsItsMode) {
    const fs::path folder = m_dir / "data" / "Torvane" / "backups";
    {
        const ScopedUmask scoped(0);
        ASSERT_EQ(files::MakePrivateFolder(folder), 0);
    }
    // The parents it made are private too.
    EXPECT_EQ(ModeOf(m_dir / "data"), 0700);
    EXPECT_EQ(ModeOf(m_dir / "data" / "Torvane"), 0700);
    {
        // Under this mask a plain mkdir with 0700 would give 0700 & ~0277 = 0500, a folder its
        // owner cannot write to. The mode has to be set again after creation.
        const ScopedUmask scoped(0277);
        ASSERT_EQ(files::MakePrivateFolder(m_dir / "tight"), 0);
    }
    EXPECT_EQ(ModeOf(m_dir / "tight"), 0700);

    // An existing folder counts as success and is left as it is, even when its mode is wider than
    // 0700.
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    EXPECT_EQ(files::MakePrivateFolder(folder), 0);
    EXPECT_EQ(ModeOf(folder), 0750);
    // A parent that exists keeps its mode under a new folder.
    ASSERT_EQ(::chmod((m_dir / "data").c_str(), 0755), 0);
    {
        const ScopedUmask scoped(0);
        // One call meets both cases: data is already there and keeps 0755, while more and below
        // are created and get 0700.
        ASSERT_EQ(files::MakePrivateFolder(m_dir / "data" / "more" / "below"), 0);
    }
    EXPECT_EQ(ModeOf(m_dir / "data"), 0755);
    EXPECT_EQ(ModeOf(m_dir / "data" / "more"), 0700);
    EXPECT_EQ(ModeOf(m_dir / "data" / "more" / "below"), 0700);

    std::ofstream(m_dir / "file") << "in the way";
    EXPECT_EQ(files::MakePrivateFolder(m_dir / "file"), ENOTDIR);
    // The exact error for a path that runs through a file is left open here; it just must not be
    // reported as success.
    EXPECT_NE(files::MakePrivateFolder(m_dir / "file" / "below"), 0);
}

}  // namespace
