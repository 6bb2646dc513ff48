// Profile files: what the window's fields would refuse, comparison, and the
// file helpers' limits.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Comparison.h"
#include "FileMode.h"
#include "Profile.h"
#include "ReferenceRecord.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Each row edits its own copy of a good record and compares the whole problem list, so a surplus,
// missing or misordered problem fails the row just as a wrong text does.
TEST(Profile, ChecksRefuseWhatTheWindowsFieldsRefuse) {
    // The unedited record must give no problem, or the rows below would report things their edits
    // did not cause.
    EXPECT_TRUE(profile::Check(ReferenceRecord()).empty());
    struct Row {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; an edit that
        // needs a local variable would not convert to it.
        void (*edit)(CPelionMode&);
        std::vector<profile::Problem> problems;
    };
    const Row rows[] = {
        {"empty fields the window lets pass",
         [](CPelionMode& r) {
             // These three fields may be blank. The relay on-time may not, as a later row shows by
             // emptying it and expecting a problem.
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
             // 24, 60 and 1000 are the first numbers past each bound. All three problems come back
             // from one call, so the check does not stop at the first.
             r.m_setHour = u"24";
             r.m_group1Second = u"60";
             r.m_group2Value = u"1000";
         },
         {{"setHour", "digits only, a number below 24"},
          {"group1Second", "digits only, a number below 60"},
          {"group2Value", "digits only, a number below 1000"}}},
        {"just inside the bounds",
         [](CPelionMode& r) {
             // 23, 59 and 999 are the largest values accepted, one below the numbers refused in
             // the row above.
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
             // Lengths one short of and one over the required 7. The key in a problem counts slots
             // from zero, so slot 3 is reported as guests[3].
             r.m_guests[3] = u"123456";
             r.m_guests[200] = u"12345678";
         },
         {{"guests[3]", "exactly 7 digits"}, {"guests[200]", "exactly 7 digits"}}},
        {"a number listed twice and three times, as Add would refuse it",
         [](CPelionMode& r) {
             // The reference list runs upward from 5550001 in slot 0, so 5550002 already stands in
             // slot 1. The key counts from zero and the message from one: guests[5] is reported
             // against Guest 2, which is slot 1.
             r.m_guests[5] = u"5550002";
             r.m_guests[7] = u"5550001";
             // The third copy is reported against the first holder, Guest 1, and not against the
             // copy in slot 7.
             r.m_guests[9] = u"5550001";
         },
         {{"guests[5]", "5550002 is listed already, as Guest 2"},
          {"guests[7]", "5550001 is listed already, as Guest 1"},
          {"guests[9]", "5550001 is listed already, as Guest 1"}}},
    };
    for (const Row& row : rows) {
        // A fresh record for each row, so that no edit leaks into the next one.
        CPelionMode record = ReferenceRecord();
        row.edit(record);
        EXPECT_EQ(profile::Check(record), row.problems) << row.what;
    }
    // 17 digits is one over the longest number allowed; the table above covers 7, one under the
    // shortest.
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
    // A single digit is no valid guest number, but Compare only looks for differences and does not
    // judge the values.
    other.m_guests[249] = u"1";
    const auto differences = profile::Compare(record, other);
    // Fatal on a wrong count, because the lines below index both entries.
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].key, "ssm");
    EXPECT_EQ(differences[0].first, "true");
    EXPECT_EQ(differences[0].second, "false");
    EXPECT_EQ(differences[1].key, "guests[249]");
    // A text value is shown with its JSON quotes, unlike the bare true and false of a switch. Slot
    // 249 holds 5550001 + 249 = 5550250.
    EXPECT_EQ(differences[1].first, "\"5550250\"");
    // A file without the format and version keys is still a profile.
    EXPECT_EQ(profile::Parse(R"({"admin": "55501234"})").m_admin.ToUtf8(), "55501234");
}

// Names ride beside the record: a profile without them reads and writes as
// before, one with them keeps them, and the frames are the same either way.
TEST(Profile, GuestNamesAreCarriedBesideTheRecordAndChangeNoFrame) {
    const CPelionMode record = ReferenceRecord();
    const std::string plain = profile::Write(record);
    // With no names to write, the key itself is left out, not written as an empty object.
    EXPECT_EQ(plain.find(profile::kGuestNamesKey), std::string::npos);
    // A name whose number is not in the guest list is dropped on writing. 7777777 is in no slot,
    // so the text equals the plain one byte for byte.
    EXPECT_EQ(profile::Write(record, {{"7777777", "Not a guest here"}}), plain);
    EXPECT_TRUE(profile::ParseGiven(plain).names.empty());

    // The first and the last guest of the list, the second with quotation marks in the name so
    // that escaping is tested both ways.
    const phone_book::Names names{{"5550001", "Anna Rossi"}, {"5550250", "Rossi, \"Marco\""}};
    const std::string named = profile::Write(record, names);
    EXPECT_NE(named.find(R"("guestNames": {
    "5550001": "Anna Rossi",
    "5550250": "Rossi, \"Marco\""
  })"),
              std::string::npos)
        << named;
    const profile::Parsed back = profile::ParseGiven(named);
    // The names come back unescaped and equal to what was written.
    EXPECT_EQ(back.names, names);
    EXPECT_TRUE(profile::Compare(record, back.record).empty());
    // Names are no setting: a profile of names alone leaves every setting out.
    EXPECT_EQ(profile::ParseGiven(R"({"guestNames": {"5550001": "Anna"}})").Missing().size(),
              settings::kSettings.size());

    CPelionMode withNames = profile::ParseGiven(named).record;
    CPelionMode without = profile::ParseGiven(plain).record;
    const std::vector<std::string> withNamesFrames = withNames.EncodeFrames();
    const std::vector<std::string> withoutFrames = without.EncodeFrames();
    // Both records came through a file, one with names and one without, so a name that reached the
    // record would show up in the encoded frames.
    EXPECT_EQ(withNamesFrames, withoutFrames);
    EXPECT_EQ(profile::SettingsOf(withNames), profile::SettingsOf(record));

    struct Bad {
        std::string json;
        std::string error;
    };
    // Each row breaks one rule: the container's type, the form of the number, the type of the
    // name, and its characters. The last one holds the control character as a JSON escape, so it
    // is only found once the text has been decoded.
    const Bad bad[] = {
        {R"({"guestNames": ["Anna"]})",
         R"(wrong type: "guestNames" must be an object of number: name)"},
        {R"({"guestNames": {"555-0001": "Anna"}})",
         R"(wrong type: "guestNames"["555-0001"]: a guest number is digits only)"},
        {R"({"guestNames": {"5550001": 1}})",
         R"(wrong type: "guestNames"["5550001"] must be a string)"},
        {"{\"guestNames\": {\"5550001\": \"A\\u0007B\"}}",
         R"("guestNames"["5550001"]: name with a control character)"},
    };
    for (const Bad& row : bad) {
        SCOPED_TRACE(row.json);
        // Caught by hand, not with EXPECT_THROW, because the message is compared too. The failure
        // line is reached only if the text was accepted.
        try {
            profile::ParseGiven(row.json);
            ADD_FAILURE() << "accepted";
        } catch (const profile::Error& error) {
            EXPECT_EQ(error.what(), row.error);
        }
    }
    // Blanks around a name go; a blank name is none.
    EXPECT_EQ(profile::ParseGiven(R"({"guestNames": {"5550001": " Anna ", "5550002": " "}})").names,
              (phone_book::Names{{"5550001", "Anna"}}));
}

// Gives each test a folder of its own. TearDown restores the permissions before the members are
// destroyed, which matters for the test that makes the folder read-only.
class ProfileFiles : public ::testing::Test {
protected:
    // Writable again, so that the folder can go.
    void TearDown() override { ::chmod(m_dir.c_str(), 0700); }
    ScratchFolder m_scratch;
    // Has to stay below m_scratch: members are initialised in the order they are declared, and
    // this one is taken from it.
    const fs::path& m_dir = m_scratch.Path();
};

// Every setting key but these, in the order profiles write them.
std::vector<std::string> KeysBut(const std::set<std::string>& given) {
    std::vector<std::string> keys;
    for (const settings::Setting& setting : settings::kSettings) {
        // The set holds std::string and its default comparison takes nothing else, hence the
        // conversion of the key.
        if (!given.contains(std::string(setting.key))) keys.emplace_back(setting.key);
    }
    return keys;
}

// A key the file leaves out is taken from elsewhere; one it writes out,
// empty or not, is the file's; the checks look at what the file gives.
TEST(Profile, AKeyLeftOutIsFilledFromTheBaseAndOnlyGivenKeysAreChecked) {
    CPelionMode base = ReferenceRecord();
    // Sets the base apart from the plain reference record, so a fill that took its values from
    // anywhere but the base would show in the comparison.
    base.m_group2Value = u"77";
    struct Row {
        const char* what;
        const char* json;
        std::set<std::string> given;
        void (*expect)(CPelionMode&);  // the base, changed as the file says
        std::vector<profile::Problem> problems;
    };
    const Row rows[] = {
        {"guests only",
         R"({"guests": ["5551111", "", "5553333"]})",
         {"guests"},
         [](CPelionMode& r) {
             // A list that is written out replaces the whole list: the slots after the third end
             // up blank and do not keep the base's numbers. The empty text in the middle holds its
             // place, so 5553333 lands in slot 2.
             r.m_guests = {};
             r.m_guests[0] = u"5551111";
             r.m_guests[2] = u"5553333";
         },
         {}},
        {"an empty administrator number is written out",
         R"({"admin": "", "ssm": false})",
         {"admin", "ssm"},
         [](CPelionMode& r) {
             // An empty text still counts as given, so it clears the base's number where a missing
             // key would have kept it.
             r.m_admin = u"";
             r.m_ssm = false;
         },
         {}},
        {"a value the window refuses, and one left out that it would",
         R"({"setHour": "24"})",
         {"setHour"},
         [](CPelionMode& r) { r.m_setHour = u"24"; },
         {{"setHour", "digits only, a number below 24"}}},
        {"a guest listed twice",
         R"({"guests": ["5551111", "5551111"]})",
         {"guests"},
         [](CPelionMode& r) {
             r.m_guests = {};
             // Only the second copy is a problem; the first one is the entry it is reported
             // against.
             r.m_guests[0] = r.m_guests[1] = u"5551111";
         },
         {{"guests[1]", "5551111 is listed already, as Guest 1"}}},
        {"format and version are no settings",
         R"({"format": "torvane-profile", "version": 1, "relayMsg": true})",
         {"relayMsg"},
         [](CPelionMode& r) { r.m_relayMsg = true; },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const profile::Parsed parsed = profile::ParseGiven(row.json);
        // Checks order as well as content, since both sides are lists in the order of the settings
        // table.
        EXPECT_EQ(parsed.Missing(), KeysBut(row.given));
        for (const std::string& key : row.given) EXPECT_TRUE(parsed.Gives(key)) << key;
        // This overload takes the parse result and not a bare record, so it knows which keys the
        // file gave and passes over the rest.
        EXPECT_EQ(profile::Check(parsed), row.problems);
        CPelionMode expected = base;
        row.expect(expected);
        // The expected record is the base with the row's edit applied, so this covers both halves:
        // given keys come from the file and the others from the base.
        EXPECT_TRUE(profile::Compare(profile::Fill(parsed, base), expected).empty());
        // Parse must give the same record as ParseGiven and differ only in leaving out which keys
        // were present.
        EXPECT_EQ(profile::Write(profile::Parse(row.json)), profile::Write(parsed.record));
    }
    // A written profile gives every key, and filled over anything is itself.
    const profile::Parsed whole = profile::ParseGiven(profile::Write(base));
    EXPECT_TRUE(whole.Missing().empty());
    EXPECT_TRUE(profile::Check(whole).empty());
    // The base here is a default record, so any setting the file failed to supply would show as a
    // difference.
    EXPECT_TRUE(profile::Compare(profile::Fill(whole, CPelionMode()), base).empty());
}

// The mark of a short dump goes with the record through a file and back.
TEST(Profile, TheMarkOfAShortDumpIsWrittenAndReadBack) {
    CPelionMode record = ReferenceRecord();
    // A record with nothing missing carries no mark at all.
    EXPECT_EQ(profile::Write(record).find("shortDump"), std::string::npos);
    // The field counts what is missing and the file states what is there, out of 1816: with 1796
    // missing, 1816 - 1796 = 20 is written.
    record.m_dumpMissing = 1796;
    const std::string text = profile::Write(record);
    EXPECT_NE(text.find("\"version\": 1,\n  \"shortDump\": 20,\n"), std::string::npos) << text;
    EXPECT_EQ(profile::Parse(text).m_dumpMissing, 1796u);
    // Filled from a whole base, a whole file keeps its own mark, none or one.
    EXPECT_EQ(profile::Fill(profile::ParseGiven(text), CPelionMode()).m_dumpMissing, 1796u);
    // A base with a mark of its own, to tell which of the two marks survives a fill.
    CPelionMode shortBase;
    shortBase.m_dumpMissing = 100;
    // The file gives every setting, so nothing comes from the base and its 100 must not be taken
    // over.
    EXPECT_EQ(profile::Fill(profile::ParseGiven(profile::Write(ReferenceRecord())), shortBase)
                  .m_dumpMissing,
              0u);
    // Settings taken from a short base carry its mark.
    EXPECT_EQ(
        profile::Fill(profile::ParseGiven(R"({"admin": "55501234"})"), shortBase).m_dumpMissing,
        100u);
    // One below the range, the full 1816 that would no longer be short, a text and a fraction.
    for (const char* bad : {"-1", "1816", "\"20\"", "2.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(profile::Parse(std::string(R"({"shortDump": )") + bad + "}"), profile::Error);
    }
    // Zero is allowed and means that everything is missing: 1816 - 0 = 1816.
    EXPECT_EQ(profile::Parse(R"({"shortDump": 0})").m_dumpMissing, 1816u);
}

// A profile marked with the values the checks refuse reads back as it was
// written; the mark is checked for its form only.
TEST(Profile, TheMarkOfRefusedValuesReadsBackAndOnlyAListOfKeysPasses) {
    CPelionMode record = ReferenceRecord();
    // Letters in the admin number and a one-character guest: both break the rules of Check, yet
    // they have to be written and read unchanged.
    record.m_admin = CString::FromUtf8("12ab");
    record.m_guests[3] = CString::FromUtf8("x");
    const std::string text = profile::Write(record);
    // Fatal, because without the mark in the text the read below would not test what it is here
    // for.
    ASSERT_NE(text.find("\"refusedValues\""), std::string::npos) << text;
    // Parsing does not apply the rules for values; refusing them is left to Check.
    EXPECT_TRUE(profile::Compare(profile::Parse(text), record).empty());
    // An empty list is a valid mark and sets nothing in the record.
    EXPECT_EQ(profile::Parse(R"({"refusedValues": []})").m_admin, CString());
    for (const char* bad : {"1", "\"admin\"", "[1]", "[\"a-key-of-seventeen\"]"}) {
        SCOPED_TRACE(bad);
        try {
            profile::Parse(std::string(R"({"refusedValues": )") + bad + "}");
            ADD_FAILURE() << "accepted";
        } catch (const profile::Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "wrong type: \"refusedValues\" must be a list of setting keys");
        }
    }
}

TEST_F(ProfileFiles, AnAtomicWriteReplacesTheFileWholeAndLeavesNoTemporary) {
    const std::string path = (m_dir / "p.json").string();
    profile::WriteFileAtomically(path, "old");
    // The second write goes over an existing file, the case in which a careless writer could lose
    // the old content.
    profile::WriteFileAtomically(path, "new");
    EXPECT_EQ(profile::ReadFile(path), "new");
    // Counts the entries of the folder: p.json alone gives 1, and a temporary left behind would
    // make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    EXPECT_EQ(ModeOf(path), 0600) << "it holds the device's password";

    // A folder that cannot be written keeps the old file.
    if (::geteuid() != 0) {
        ::chmod(m_dir.c_str(), 0500);
        // The file itself is still writable, so overwriting it in place would succeed. The write
        // fails because it needs to create something in the folder, and that is what leaves the
        // old content untouched. Root is excluded because permission bits do not stop it.
        EXPECT_THROW(profile::WriteFileAtomically(path, "newer"), profile::Error);
        EXPECT_EQ(profile::ReadFile(path), "new");
    }
    // Missing parent folders are not created.
    EXPECT_THROW(profile::WriteFileAtomically((m_dir / "missing" / "p.json").string(), "x"),
                 profile::Error);
}

TEST_F(ProfileFiles, ReadingRefusesWhatIsNotASmallFile) {
    const std::string big = (m_dir / "big").string();
    std::ofstream(big) << std::string(100, 'x');
    // The limit is inclusive: 100 bytes pass a limit of 100, and the next line has the same file
    // refused at 99.
    EXPECT_EQ(profile::ReadFile(big, 100).size(), 100u);
    EXPECT_THROW(profile::ReadFile(big, 99), profile::Error);
    EXPECT_THROW(profile::ReadFile(m_dir.string()), profile::Error);
    // A character device opens and reads without an error, yet it is refused like the folder
    // above.
    EXPECT_THROW(profile::ReadFile("/dev/null"), profile::Error);
    EXPECT_THROW(profile::ReadFile((m_dir / "absent").string()), profile::Error);
}

// Files built to crash or stall a reader: each is refused with a short
// message, before anything recurses over it or inserts its keys one by one.
TEST(Profile, HostileFilesAreRefusedWithinTheirLimits) {
    // Builds an object whose one value is that many nested arrays: a depth of 2 under "version"
    // gives {"version": [[]]}.
    const auto nested = [](const std::string& key, std::size_t depth) {
        return "{\"" + key + "\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    std::string wide = "{";
    // The comma goes before each member but the first, giving "k0":0,"k1":0 and so on. The keys
    // all differ, so each would be a separate insertion.
    for (int i = 0; i < 385000; ++i) wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    wide += "}";
    std::string manyGuests = "{\"guests\": [";
    for (int i = 0; i < 300000; ++i) manyGuests += i ? ",\"\"" : "\"\"";
    manyGuests += "]}";
    struct Row {
        const char* what;
        std::string text;
        std::string message;
    };
    // The first four rows run into the limits on depth and on the number of values. The others
    // check what a message repeats of the input: long text is cut and ends in an ellipsis, and a
    // control character is shown as its escape, not sent raw to a terminal.
    const Row rows[] = {
        {"version nested 60,000 deep", nested("version", 60000),
         "too large for a profile: nested deeper than 8 levels"},
        {"shortDump nested 60,000 deep", nested("shortDump", 60000),
         "too large for a profile: nested deeper than 8 levels"},
        {"an object of 385,000 keys", wide, "too large for a profile: more than 8192 values"},
        {"300,000 guests", manyGuests, "too large for a profile: more than 8192 values"},
        {"a long unknown key", "{\"" + std::string(1 << 20, 'k') + "\": 1}",
         "unknown key \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\u2026\""},
        {"a long version", "{\"version\": \"" + std::string(1 << 20, 'v') + "\"}",
         "wrong type: \"version\" must be a number, such as 1, not "
         "\"vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\u2026"},
        {"an escape code in a key", "{\"\\u001b[2J\": 1}", "unknown key \"\\u001b[2J\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            profile::ParseGiven(row.text);
            ADD_FAILURE() << "accepted";
        } catch (const profile::Error& e) {
            // Comparing the whole message also proves that it stays short, although some inputs
            // are over a megabyte.
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
    // Broken JSON is quoted back as far as a message may show it.
    try {
        // The colon after the key is missing, so this fails as JSON before any rule about profiles
        // applies.
        profile::ParseGiven("{\"" + std::string(1 << 20, 'k') + "\" 1}");
        ADD_FAILURE() << "accepted";
    } catch (const profile::Error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("invalid JSON: ")) << e.what();
        // The input is over a million bytes long, so a bound of 300 shows that the key is not
        // quoted in full.
        EXPECT_LT(std::string(e.what()).size(), 300u);
    }
    // Within the limits, a whole profile with every guest named reads.
    CPelionMode full = ReferenceRecord();
    phone_book::Names names;
    // Consecutive numbers keep the guests distinct and 7 digits long, so each slot adds its own
    // entry to the names. The result is the largest regular profile, and it must stay clear of the
    // limits tested above.
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        full.m_guests[slot] = CString::FromUtf8(std::to_string(5550000 + slot));
        names[std::to_string(5550000 + slot)] = "Guest " + std::to_string(slot);
    }
    EXPECT_EQ(profile::ParseGiven(profile::Write(full, names)).names.size(), 250u);
}

}  // namespace
