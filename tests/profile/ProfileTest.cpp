// Profile files: what the window's fields would refuse, comparison, and the
// file helpers' limits.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FileMode.h"
#include "Profile.h"
#include "ReferenceRecord.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(Profile, ChecksRefuseWhatTheWindowsFieldsRefuse) {
    EXPECT_TRUE(profile::Check(ReferenceRecord()).empty());
    struct Row {
        const char* what;
        void (*edit)(CPelionMode&);
        std::vector<profile::Problem> problems;
    };
    const Row rows[] = {
        {"empty fields the window lets pass",
         [](CPelionMode& r) {
             r.m_admin.Empty();
             r.m_password.Empty();
             r.m_setHour.Empty();
         },
         {}},
        {"admin of 7 digits",
         [](CPelionMode& r) { r.m_admin = u"5550123"; },
         {{"admin", "8 to 16 digits"}}},
        {"admin with a blank",
         [](CPelionMode& r) { r.m_admin = u"5550 1234"; },
         {{"admin", "8 to 16 digits"}}},
        {"password of 4",
         [](CPelionMode& r) { r.m_password = u"1234"; },
         {{"password", "exactly 5 digits"}}},
        {"relay on-time zero",
         [](CPelionMode& r) { r.m_relayOnTime = u"00000"; },
         {{"relayOnTime", "exactly 5 digits, not zero"}}},
        {"relay on-time empty",
         [](CPelionMode& r) { r.m_relayOnTime.Empty(); },
         {{"relayOnTime", "exactly 5 digits, not zero"}}},
        {"bounds",
         [](CPelionMode& r) {
             r.m_setHour = u"24";
             r.m_group1Second = u"60";
             r.m_group2Value = u"1000";
         },
         {{"setHour", "digits only, a number below 24"},
          {"group1Second", "digits only, a number below 60"},
          {"group2Value", "digits only, a number below 1000"}}},
        {"just inside the bounds",
         [](CPelionMode& r) {
             r.m_setHour = u"23";
             r.m_group2Minute = u"59";
             r.m_group1Value = u"999";
         },
         {}},
        {"a sign in a time",
         [](CPelionMode& r) { r.m_setMinute = u"-1"; },
         {{"setMinute", "digits only, a number below 60"}}},
        {"guests of 6 and 8 digits",
         [](CPelionMode& r) {
             r.m_guests[3] = u"123456";
             r.m_guests[200] = u"12345678";
         },
         {{"guests[3]", "exactly 7 digits"}, {"guests[200]", "exactly 7 digits"}}},
        {"a number listed twice and three times, as Add would refuse it",
         [](CPelionMode& r) {
             r.m_guests[5] = u"5550002";
             r.m_guests[7] = u"5550001";
             r.m_guests[9] = u"5550001";
         },
         {{"guests[5]", "already listed as guests[1]"},
          {"guests[7]", "already listed as guests[0]"},
          {"guests[9]", "already listed as guests[0]"}}},
    };
    for (const Row& row : rows) {
        CPelionMode record = ReferenceRecord();
        row.edit(record);
        EXPECT_EQ(profile::Check(record), row.problems) << row.what;
    }
    CPelionMode longAdmin = ReferenceRecord();
    longAdmin.m_admin = u"12345678901234567";
    EXPECT_EQ(profile::Check(longAdmin),
              (std::vector<profile::Problem>{{"admin", "8 to 16 digits"}}));
}

TEST(Profile, WriteThenParseKeepsEveryFieldAndCompareNamesChanges) {
    const CPelionMode record = ReferenceRecord();
    const CPelionMode back = profile::Parse(profile::Write(record));
    EXPECT_TRUE(profile::Compare(record, back).empty());
    CPelionMode other = back;
    other.m_ssm = false;
    other.m_guests[249] = u"1";
    const auto differences = profile::Compare(record, other);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].key, "ssm");
    EXPECT_EQ(differences[0].first, "true");
    EXPECT_EQ(differences[0].second, "false");
    EXPECT_EQ(differences[1].key, "guests[249]");
    EXPECT_EQ(differences[1].first, "\"5550250\"");
    // A file without the format and version keys is still a profile.
    EXPECT_EQ(profile::Parse(R"({"admin": "55501234"})").m_admin.ToUtf8(), "55501234");
}

class ProfileFiles : public ::testing::Test {
protected:
    // Writable again, so that the folder can go.
    void TearDown() override { ::chmod(m_dir.c_str(), 0700); }
    ScratchFolder m_scratch;
    const fs::path& m_dir = m_scratch.Path();
};

TEST_F(ProfileFiles, AnAtomicWriteReplacesTheFileWholeAndLeavesNoTemporary) {
    const std::string path = (m_dir / "p.json").string();
    profile::WriteFileAtomically(path, "old");
    profile::WriteFileAtomically(path, "new");
    EXPECT_EQ(profile::ReadFile(path), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    EXPECT_EQ(ModeOf(path), 0600) << "it holds the device's password";

    // A folder that cannot be written keeps the old file.
    if (::geteuid() != 0) {
        ::chmod(m_dir.c_str(), 0500);
        EXPECT_THROW(profile::WriteFileAtomically(path, "newer"), profile::Error);
        EXPECT_EQ(profile::ReadFile(path), "new");
    }
    EXPECT_THROW(profile::WriteFileAtomically((m_dir / "missing" / "p.json").string(), "x"),
                 profile::Error);
}

TEST_F(ProfileFiles, ReadingRefusesWhatIsNotASmallFile) {
    const std::string big = (m_dir / "big").string();
    std::ofstream(big) << std::string(100, 'x');
    EXPECT_EQ(profile::ReadFile(big, 100).size(), 100u);
    EXPECT_THROW(profile::ReadFile(big, 99), profile::Error);
    EXPECT_THROW(profile::ReadFile(m_dir.string()), profile::Error);
    EXPECT_THROW(profile::ReadFile("/dev/null"), profile::Error);
    EXPECT_THROW(profile::ReadFile((m_dir / "absent").string()), profile::Error);
}

}  // namespace
