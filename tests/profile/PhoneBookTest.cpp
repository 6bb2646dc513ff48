// The phone book: names learned, looked up and forgotten in a private file;
// names that are no names refused; a damaged or foreign file refused by its
// path and left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileMode.h"
#include "PhoneBook.h"
#include "Profile.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"

namespace {

using phone_book::Names;

// The steps build on one another through the same file: each call reads what the one before it
// left on disk, so their order matters.
TEST(PhoneBook, LearnsLooksUpAndForgets) {
    const ScratchFolder scratch;
    // The folder does not exist yet: it is made private with the file.
    const std::string path = scratch / "data/Torvane/phone-book.json";
    // A missing file is an empty book and not an error; the first use depends on it.
    EXPECT_TRUE(phone_book::Read(path).empty());

    // The return value counts the entries that changed the book: of the three given, the one with
    // an empty name is dropped, which leaves 2.
    EXPECT_EQ(phone_book::Learn(
                  path, {{"6100592", "  Anna Rossi "}, {"6100593", "Anna Rossi"}, {"6100594", ""}}),
              2u);
    // Only the owner may read the file or enter its folder, because it ties names to phone
    // numbers.
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(ModeOf(scratch / "data/Torvane"), 0700);
    Names book = phone_book::Read(path);
    // A name may repeat; an empty name is no name; blanks around go.
    EXPECT_EQ(book, (Names{{"6100592", "Anna Rossi"}, {"6100593", "Anna Rossi"}}));
    // An unknown number yields an empty name, so a caller needs no separate test for whether the
    // number is there.
    EXPECT_EQ(phone_book::NameOf(book, "6100592"), "Anna Rossi");
    EXPECT_EQ(phone_book::NameOf(book, "6100594"), "");

    // One name a number: a new one replaces the old; the same one changes nothing.
    EXPECT_EQ(phone_book::Learn(path, {{"6100593", "Marco Rossi"}, {"6100592", "Anna Rossi"}}), 1u);
    EXPECT_EQ(phone_book::NameOf(phone_book::Read(path), "6100593"), "Marco Rossi");

    // Returns the numbers that were really removed. 7777777 is not in the book and is passed over
    // without an error.
    EXPECT_EQ(phone_book::Forget(path, {"6100592", "7777777"}),
              (std::vector<std::string>{"6100592"}));
    EXPECT_EQ(phone_book::Read(path), (Names{{"6100593", "Marco Rossi"}}));
    // Forgetting the same number again finds nothing, and the list comes back empty.
    EXPECT_TRUE(phone_book::Forget(path, {"6100592"}).empty());
}

TEST(PhoneBook, WhatIsANameAndANumber) {
    struct Row {
        std::string name;
        std::string problem;
    };
    // An empty problem means the name passes. The empty name passes too, although Learn does not
    // store it. 0x7F is the control character DEL, 0xC3 opens a two-byte sequence that never ends,
    // and 0xFF occurs nowhere in UTF-8.
    const Row rows[] = {
        {"Anna Rossi", ""},
        {"", ""},
        {"Zoë Müller-Łukasik", ""},
        {std::string(64, 'x'), ""},
        {std::string(64, 'x') + "y", "name longer than 64 characters"},
        // 64 characters of two bytes each are 64 characters.
        {[] {
             // The letter takes two bytes in UTF-8, so this is 128 bytes but 64 characters; a
             // limit counted in bytes would refuse it.
             std::string s;
             for (int i = 0; i < 64; ++i) s += "ë";
             return s;
         }(),
         ""},
        {"Anna\nRossi", "name with a control character"},
        {"Anna\x7F", "name with a control character"},
        {"Anna \xC3", "name not UTF-8 text"},
        {"\xFF\xFE", "name not UTF-8 text"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(phone_book::NameProblem(row.name), row.problem);
    }
    EXPECT_TRUE(phone_book::IsNumber("6100592"));
    // A single digit is enough here: the rule of exactly 7 digits belongs to guests, while the
    // book takes other lengths as well, though 17 digits are too many.
    EXPECT_TRUE(phone_book::IsNumber("1"));
    EXPECT_FALSE(phone_book::IsNumber(""));
    EXPECT_FALSE(phone_book::IsNumber("610 0592"));
    EXPECT_FALSE(phone_book::IsNumber("+3961005"));
    EXPECT_FALSE(phone_book::IsNumber(std::string(17, '1')));

    // What is no name is not learned.
    const ScratchFolder scratch;
    const std::string path = scratch / "phone-book.json";
    // One entry fails by its name and the other by its number. With nothing to store, no file is
    // created either.
    EXPECT_EQ(phone_book::Learn(path, {{"6100592", "Anna\nRossi"}, {"61-00", "Bob"}}), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PhoneBook, ADamagedOrForeignFileIsRefusedByNameAndLeftAsItIs) {
    struct Row {
        const char* what;
        std::string bytes;
        std::string says;
    };
    // The texts in the third column are the middle of the message. The cases go deeper step by
    // step: not JSON, JSON of another kind, a wrong version, no names object, and last a single
    // bad entry, which is named by its key.
    const Row rows[] = {
        {"not JSON", "{\"format\": \"torvane-phone-", "is damaged (not JSON)"},
        {"a profile", R"({"format": "torvane-profile", "version": 1, "guests": []})",
         "is not a phone book of this program"},
        {"a JSON array", "[]", "is not a phone book of this program"},
        {"a later version", R"({"format": "torvane-phone-book", "version": 2, "names": {}})",
         "has a version this program does not read"},
        {"names not an object", R"({"format": "torvane-phone-book", "version": 1, "names": []})",
         "is damaged (no names)"},
        {"a name not a string",
         R"({"format": "torvane-phone-book", "version": 1, "names": {"6100592": 7}})",
         "is damaged (at \"6100592\")"},
        {"a key no number",
         R"({"format": "torvane-phone-book", "version": 1, "names": {"Anna": "6100592"}})",
         "is damaged (at \"Anna\")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new folder for each row, so a file changed by one case cannot affect another.
        const ScratchFolder scratch;
        const std::string path = scratch.File("phone-book.json", row.bytes);
        const std::string expected =
            "the phone book " + path + " " + row.says + "; it was left as it is";
        // The plus turns each lambda into a plain function pointer. Without it the three would
        // have three different types, and the braced list could not be formed. They capture
        // nothing, so the path is passed in.
        for (const auto& change : {
                 +[](const std::string& p) { phone_book::Read(p); },
                 +[](const std::string& p) {
                     // Learn must read the old book before it writes; writing first would replace
                     // a damaged file that may still be worth saving.
                     phone_book::Learn(p, {{"6100592", "Anna"}});
                 },
                 +[](const std::string& p) { phone_book::Forget(p, {"6100592"}); },
             }) {
            try {
                change(path);
                // Reached only if the call did not throw; without it, a file wrongly accepted
                // would pass the test in silence.
                ADD_FAILURE() << "accepted";
            } catch (const profile::Error& error) {
                EXPECT_EQ(error.what(), expected);
            }
            // Checked after each of the three calls, byte for byte, so even rewriting the file
            // with equal content in another layout would fail.
            EXPECT_EQ(profile::ReadFile(path), row.bytes);
        }
    }
}

TEST(PhoneBook, LivesInTheDataFolder) {
    const ScratchFolder scratch;
    const ScopedEnv data("XDG_DATA_HOME", scratch.Path().string());
    EXPECT_EQ(phone_book::Path(), scratch.Path().string() + "/Torvane/phone-book.json");
    // An empty variable counts as not set, so the path would now have to come from HOME, which is
    // emptied next.
    const ScopedEnv noData("XDG_DATA_HOME", "");
    const ScopedEnv home("HOME", "");
    EXPECT_EQ(phone_book::Path(), "");
    // No path is an error, unlike a path where no file exists yet: returning an empty book would
    // hide that nothing can be stored.
    EXPECT_THROW(phone_book::Read(phone_book::Path()), profile::Error);
}

}  // namespace
