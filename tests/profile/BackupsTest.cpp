// Automatic backups: where they go, how they are named, that a taken name
// moves the stamp on, and that only the newest sets are kept.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "Backups.h"
#include "FileMode.h"
#include "Profile.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class BackupsTest : public ::testing::Test {
protected:
    // A folder that cannot be made, even by root: a file stands in its way.
    std::string Blocked() const {
        std::ofstream(m_root + "/file") << "in the way";
        return m_root + "/file/backups";
    }

    // Returns a set, so comparisons don't depend on the order in which the folder lists its files.
    // The folder must exist, or the iterator throws.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The order matters: m_root is taken from m_scratch and m_folder from m_root. The backup
    // folder itself is not made here, so tests can see it being created.
    ScratchFolder m_scratch;
    const std::string m_root = m_scratch.Path().string();
    const std::string m_folder = m_root + "/backups";
};

// Restores an environment variable at the end of the scope.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name) {
        // The value is copied, since a later setenv may invalidate the pointer. m_set tells a
        // variable that was empty from one that was not set, and the two are restored differently.
        if (const char* value = getenv(name)) m_value = value, m_set = true;
    }
    ~EnvGuard() {
        if (m_set) {
            setenv(m_name, m_value.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // The pointer is kept, not the text, so the name must outlive the guard, as a string literal
    // does.
    const char* m_name;
    std::string m_value;
    bool m_set = false;
};

TEST_F(BackupsTest, TheFolderComesFromXdgDataHomeElseHome) {
    // Both guards are made before the first change, so they hold the values the test was started
    // with.
    EnvGuard data("XDG_DATA_HOME");
    EnvGuard home("HOME");
    setenv("HOME", m_root.c_str(), 1);
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(backups::Folder(), "/srv/data/Torvane/backups");
    // A relative value does not count, as the XDG rules say.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(backups::Folder(), m_root + "/.local/share/Torvane/backups");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(backups::Folder(), m_root + "/.local/share/Torvane/backups");
    unsetenv("HOME");
    // With neither variable there is no place for backups. The empty path says so, and MakeFolder
    // refuses it with an error.
    EXPECT_EQ(backups::Folder(), "");
}

TEST_F(BackupsTest, ASetIsNamedByItsLocalTimeAndKind) {
    // Seven milliseconds show that the fraction is padded to three digits: it must read .007, not
    // .7.
    const auto when =
        std::chrono::system_clock::from_time_t(1'800'000'000) + std::chrono::milliseconds{7};
    const std::string stamp = backups::Stamp(when);
    // The date and time are matched by shape alone, because the local time depends on the time
    // zone of the machine.
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.007)")))
        << stamp;

    const auto written = backups::Keep(m_folder, when, "download",
                                       {{"json", "{\"admin\": \"1\"}"}, {"bin", "#GPRS2#x"}});
    // The paths come back in the order the files were given, so the first is the JSON file and the
    // second the binary one.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(Names(), (std::set<std::string>{stamp + "_download.json", stamp + "_download.bin"}));
    EXPECT_EQ(Read(written[0]), "{\"admin\": \"1\"}");
    EXPECT_EQ(Read(written[1]), "#GPRS2#x");

    // The same millisecond again: the next one is taken instead.
    const auto again = backups::Keep(m_folder, when, "download", {{"json", "second"}});
    // The taken name ends in .007_download.json, so the second backup moves on by one millisecond
    // to .008 and the first file keeps its contents.
    const std::string next = backups::Stamp(when + std::chrono::milliseconds{1});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], m_folder + "/" + next + "_download.json");
    EXPECT_EQ(Read(written[0]), "{\"admin\": \"1\"}");
}

TEST_F(BackupsTest, TheFolderAndEveryBackupArePrivateWhateverTheUmask) {
    // A cleared umask takes nothing away, so the private modes must be the code's own.
    const ScopedUmask scoped(0);
    const auto written = backups::Keep(m_folder, std::chrono::system_clock::now(), "download",
                                       {{"json", "{}"}, {"bin", "#GPRS2#"}});
    EXPECT_EQ(ModeOf(m_folder), 0700);
    for (const std::string& path : written) EXPECT_EQ(ModeOf(path), 0600) << path;

    // A folder the user opened up on purpose stays so.
    ASSERT_EQ(::chmod(m_folder.c_str(), 0750), 0);
    backups::MakeFolder(m_folder);
    EXPECT_EQ(ModeOf(m_folder), 0750);
    EXPECT_THROW(backups::MakeFolder(""), profile::Error);
}

TEST_F(BackupsTest, OnlyTheNewestSetsAreKeptAndOtherFilesStay) {
    const auto start = std::chrono::system_clock::from_time_t(1'800'000'000);
    fs::create_directories(m_folder);
    std::ofstream(m_folder + "/notes.txt") << "mine";
    // Five sets a second apart, with downloads at 0, 2 and 4 and uploads at 1 and 3.
    for (int i = 0; i < 5; ++i) {
        const char* kind = i % 2 == 0 ? "download" : "upload";
        backups::Keep(m_folder, start + std::chrono::seconds{i}, kind, {{"json", "{}"}});
    }
    // Both kinds share one limit: the sets at 2, 3 and 4 stay, two downloads and one upload. The
    // notes are neither removed nor counted; if they were counted, one set fewer would remain.
    backups::Prune(m_folder, 3);
    std::set<std::string> expected{"notes.txt"};
    for (int i = 2; i < 5; ++i) {
        expected.insert(backups::Stamp(start + std::chrono::seconds{i}) +
                        (i % 2 == 0 ? "_download.json" : "_upload.json"));
    }
    EXPECT_EQ(Names(), expected);
}

TEST_F(BackupsTest, KeepPrunesToTwoHundredSetsCountingBothFilesOfADownloadAsOne) {
    const auto start = std::chrono::system_clock::from_time_t(1'800'000'000);
    // Two sets more than the limit are written, and nothing here calls Prune, so Keep has to do
    // the pruning itself.
    for (std::size_t i = 0; i < backups::kBackupsKept + 2; ++i) {
        backups::Keep(m_folder, start + std::chrono::seconds{i}, "download",
                      {{"json", "{}"}, {"bin", "x"}});
    }
    const std::set<std::string> names = Names();
    // Each set has two files. If files were counted instead of sets, half as many names would be
    // left.
    EXPECT_EQ(names.size(), 2 * backups::kBackupsKept);
    EXPECT_EQ(names.count(backups::Stamp(start) + "_download.json"), 0u);
    // The sets at seconds 0 and 1 are the two over the limit, and the one at second 2 is the
    // oldest that stays.
    EXPECT_EQ(names.count(backups::Stamp(start + std::chrono::seconds{1}) + "_download.bin"), 0u);
    EXPECT_EQ(names.count(backups::Stamp(start + std::chrono::seconds{2}) + "_download.bin"), 1u);
}

TEST_F(BackupsTest, ListGivesTheSetsNewestFirstWithTheirPorts) {
    const auto start = std::chrono::system_clock::from_time_t(1'800'000'000);
    EXPECT_TRUE(backups::List(m_folder).empty());  // no folder yet
    backups::Keep(m_folder, start, "download",
                  {{"json", "{}"}, {"bin", "#GPRS2#"}, {"port", "/dev/ttyUSB0\n"}});
    // This set has no port file, so its port is listed as empty below.
    backups::Keep(m_folder, start + std::chrono::seconds{1}, "upload", {{"json", "{}"}});
    // Taken at the same moment: a download and an upload are two sets.
    backups::Keep(m_folder, start + std::chrono::seconds{1}, "download",
                  {{"json", "{}"}, {"port", "sim"}});
    std::ofstream(m_folder + "/notes.txt") << "mine";

    const std::vector<backups::Set> sets = backups::List(m_folder);
    ASSERT_EQ(sets.size(), 3u);
    const std::string first = backups::Stamp(start);
    const std::string second = backups::Stamp(start + std::chrono::seconds{1});
    // The download taken at the same second did not move on by a millisecond, as its file names
    // differ by kind from the upload's. Had it moved, it would be the newest and stand first. At
    // equal stamps the upload comes before the download.
    EXPECT_EQ(sets[0].stamp, second);
    EXPECT_EQ(sets[0].kind, "upload");
    EXPECT_EQ(sets[0].port, "");
    EXPECT_EQ(sets[1].kind, "download");
    EXPECT_EQ(sets[1].port, "sim");
    EXPECT_EQ(sets[2].stamp, first);
    // The file holds a newline after the port, which is dropped on reading.
    EXPECT_EQ(sets[2].port, "/dev/ttyUSB0");
    // The paths are in name order, bin before json before port, although the set was written with
    // json first.
    const std::vector<std::string> paths = {m_folder + "/" + first + "_download.bin",
                                            m_folder + "/" + first + "_download.json",
                                            m_folder + "/" + first + "_download.port"};
    EXPECT_EQ(sets[2].paths, paths);

    // Pruning removes a set's port file with its other files.
    backups::Prune(m_folder, 2);
    EXPECT_EQ(Names().count(first + "_download.port"), 0u);
    EXPECT_EQ(backups::List(m_folder).size(), 2u);
}

TEST_F(BackupsTest, AFolderThatCannotBeMadeSaysWhy) {
    const std::string blocked = Blocked();
    try {
        backups::Keep(blocked, std::chrono::system_clock::now(), "upload", {{"json", "{}"}});
        // Reached only when Keep returns normally. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "no error";
    } catch (const profile::Error& error) {
        // Just the start of the message is looked for, since the system's reason follows it.
        EXPECT_NE(std::string(error.what()).find("cannot create " + blocked), std::string::npos)
            << error.what();
    }
}

// A run of exchanges, some with a folder that cannot be made: the user hears
// of the first failure, and of a later one only after a backup has worked.
TEST_F(BackupsTest, AKeeperTellsAFailureOnceUntilABackupWorksAgain) {
    const std::string blocked = Blocked();
    struct Step {
        bool fails;
        const char* kind;
        bool told;
    };
    // Step 1 is the first failure and is told; steps 2 and 3 stay quiet, even though the kind
    // changes. The success at step 4 makes the failure at step 5 news again, and step 6 is quiet
    // once more.
    const Step steps[] = {
        {false, "download", false}, {true, "download", true}, {true, "upload", false},
        {true, "download", false},  {false, "upload", false}, {true, "upload", true},
        {true, "upload", false},
    };
    backups::CKeeper keeper;
    auto when = std::chrono::system_clock::from_time_t(1'800'000'000);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        // Each step gets its own second, so every backup that works has its own name without the
        // stamp being moved.
        when += std::chrono::seconds{1};
        // Where backups::Keep throws, the keeper returns: a message for a failure worth telling,
        // and nothing for a success or a repeated failure. An exchange can therefore go on after
        // either.
        const std::optional<std::string> told =
            keeper.Keep(step.fails ? blocked : m_folder, when, step.kind, {{"json", "{}"}});
        if (!step.fails) ++kept;
        ASSERT_EQ(told.has_value(), step.told) << "step " << i;
        if (told) {
            const std::string kind = step.kind;
            EXPECT_EQ(*told, "No backup was kept of this " + kind + ": cannot create " + blocked +
                                 ": Not a directory. The " + kind + " goes on.")
                << "step " << i;
        }
    }
    // Steps 0 and 4 worked with one file each, so two names are expected. The failed steps must
    // not have written anything into the good folder.
    EXPECT_EQ(Names().size(), kept);
}

}  // namespace
