// torvane-cli's guest names: `guests` lists, imports, exports and forgets as
// the window does; diff names the guests it lists, also in --json; frames do
// not change with names. Every test of this program keeps its phone book in
// a scratch data folder, never in the user's.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "FileMode.h"
#include "PhoneBook.h"
#include "Profile.h"
#include "ReferenceRecord.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"

namespace {

// For the whole program, so that no test reads or writes the user's book.
class ScratchDataHome : public ::testing::Environment {
public:
    // GoogleTest calls this once before the first test. The folder has to exist first, because the
    // variable is set to its path.
    void SetUp() override {
        m_folder = std::make_unique<ScratchFolder>();
        m_env = std::make_unique<ScopedEnv>("XDG_DATA_HOME", m_folder->Path().string());
    }
    // Undone in reverse order, so that the variable is let go before the folder it points to.
    void TearDown() override {
        m_env.reset();
        m_folder.reset();
    }

private:
    // Pointers, because this object is built during static initialisation while the folder and the
    // variable should come only with SetUp.
    std::unique_ptr<ScratchFolder> m_folder;
    std::unique_ptr<ScopedEnv> m_env;
};
// The initialiser registers the environment before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here may delete it. The variable itself is there only to make the call
// happen.
const auto* const kDataHome = ::testing::AddGlobalTestEnvironment(new ScratchDataHome);

struct Result {
    int code;
    std::string out;
    std::string err;
};

class GuestsTest : public ::testing::Test {
protected:
    // Nothing is kept in memory from one call to the next by this fixture: what one command leaves
    // for another goes through the profile files and the phone book on disk.
    Result Run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int code = cli::Run(args, out, err);
        return {code, out.str(), err.str()};
    }
    std::string File(const std::string& name, const std::string& bytes) {
        return m_scratch.File(name, bytes);
    }
    // Binary mode keeps the bytes as they are, so a test can tell that a file was left untouched.
    // A file that cannot be opened reads as an empty string.
    static std::string ReadBack(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Has to agree with m_dataHome below: the book is looked for under the "data" folder that
    // XDG_DATA_HOME names.
    std::string BookPath() const { return m_scratch / "data/Torvane/phone-book.json"; }

    ScratchFolder m_scratch;
    // Overrides the program-wide folder for one test, so each test starts without a phone book. It
    // must stay declared after m_scratch, whose path it uses, and is therefore also destroyed
    // first.
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_scratch / "data"};
};

TEST_F(GuestsTest, ImportListExportAndForget) {
    // A partial profile stays partial: import changes its guests only.
    const std::string profile =
        File("gate.json", R"({"setHour": "7", "guests": ["5550001", "", "5550003"]})");
    const std::string csv = File("building.csv",
                                 "Number;Name;Flat\n"
                                 "5550003;\"Rossi; Anna\";3\n"
                                 "6100592;\"Bianchi, \"\"Gino\"\"\";4\n"
                                 "123;Short;5\n");
    const Result imported = Run({"guests", "import", csv, profile});
    ASSERT_EQ(imported.code, cli::kExitOk) << imported.err;
    // The window's report, word for word.
    EXPECT_EQ(imported.out,
              "1 guest number added from building.csv.\n\nNot added:\n"
              "Line 2: \"5550003\", already listed\nLine 4: \"123\", not exactly 7 digits\n");
    const profile::Parsed parsed = profile::ParseGiven(ReadBack(profile));
    // Only the keys the profile already had may be there afterwards. Had import written a full
    // record, every other setting would show up in this list.
    EXPECT_EQ(parsed.given, (std::vector<std::string>{"setHour", "guests"}));
    EXPECT_EQ(parsed.record.m_guests[0].ToUtf8(), "5550001");
    // The profile had an empty second slot. After the import 5550003 has moved up into it, and the
    // new number follows in the third.
    EXPECT_EQ(parsed.record.m_guests[1].ToUtf8(), "5550003");
    EXPECT_EQ(parsed.record.m_guests[2].ToUtf8(), "6100592");
    // 5550003 was not added, being listed already, but its name is still taken over. The refused
    // 123 leaves no name behind.
    const phone_book::Names names{{"5550003", "Rossi; Anna"}, {"6100592", "Bianchi, \"Gino\""}};
    EXPECT_EQ(parsed.names, names);
    EXPECT_EQ(phone_book::Read(BookPath()), names);
    // Readable and writable by the owner alone, as the book holds names and phone numbers.
    EXPECT_EQ(ModeOf(BookPath()), 0600);

    // The book names a guest the profile does not.
    phone_book::Learn(BookPath(), {{"5550001", "Ada"}});
    // The list draws on both sources: Ada is known only to the book, the other two names are in
    // the profile as well.
    const Result listed = Run({"guests", profile});
    ASSERT_EQ(listed.code, cli::kExitOk) << listed.err;
    EXPECT_EQ(listed.out,
              "1\t5550001\tAda\n2\t5550003\tRossi; Anna\n3\t6100592\tBianchi, \"Gino\"\n");
    // Slots count from 1, so the entry at index 0 has slot 1.
    const Result json = Run({"guests", "--json", profile});
    ASSERT_EQ(json.code, cli::kExitOk) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out).at("guests").at(0),
              (nlohmann::json{{"slot", 1}, {"number", "5550001"}, {"name", "Ada"}}));

    // "-" sends the CSV to out instead of a file. The separator is now a comma, yet the name with
    // a semicolon is still quoted.
    const Result exported = Run({"guests", "export", profile, "-"});
    ASSERT_EQ(exported.code, cli::kExitOk) << exported.err;
    EXPECT_EQ(exported.out,
              "slot,number,name\n1,5550001,Ada\n2,5550003,\"Rossi; Anna\"\n"
              "3,6100592,\"Bianchi, \"\"Gino\"\"\"\n");
    // What export writes, import reads back: nothing new to add.
    const std::string again = File("again.csv", exported.out);
    // The expected text is 36 characters long, so the comparison ends at the file name and ignores
    // the list of numbers not added.
    EXPECT_EQ(Run({"guests", "import", again, profile}).out.substr(0, 36),
              "0 guest numbers added from again.csv");

    // Forgetting a number that has no name is reported but is no error, so the exit code stays
    // kExitOk.
    const Result forgot = Run({"guests", "forget", "5550001", "7777777"});
    ASSERT_EQ(forgot.code, cli::kExitOk) << forgot.err;
    EXPECT_EQ(forgot.out, "5550001: forgot Ada\n7777777: had no name\n");
    EXPECT_EQ(phone_book::NameOf(phone_book::Read(BookPath()), "5550001"), "");
    // The profile still names it (the export read back wrote its names).
    EXPECT_EQ(Run({"guests", File("plain.json", R"({"guests": ["5550001"]})")}).out,
              "1\t5550001\n");
}

TEST_F(GuestsTest, ImportMakesAMissingProfileAndRefusesBadFilesByName) {
    const std::string csv = File("list.csv", "5550001,Anna\n");
    const std::string made = m_scratch / "new.json";
    ASSERT_EQ(Run({"guests", "import", csv, made}).code, cli::kExitOk);
    // The new profile holds guests and nothing else, so no default settings slip into it.
    EXPECT_EQ(profile::ParseGiven(ReadBack(made)).given, (std::vector<std::string>{"guests"}));

    // The profile made above exists by now, which leaves the CSV as the only thing that can fail.
    const Result noCsv = Run({"guests", "import", m_scratch / "none.csv", made});
    EXPECT_EQ(noCsv.code, cli::kExitBadInput);
    EXPECT_EQ(noCsv.err, "torvane-cli: " + (m_scratch / "none.csv") +
                             ": cannot read the file: No such file or directory\n");
    const std::string bad = File("bad.json", "{\"guests\": 3}");
    const Result badProfile = Run({"guests", "import", csv, bad});
    EXPECT_EQ(badProfile.code, cli::kExitBadInput);
    EXPECT_EQ(badProfile.err,
              "torvane-cli: " + bad + ": wrong type: \"guests\" must be an array\n");
    // The refused profile must still hold the same bytes: a failed import writes nothing to it.
    EXPECT_EQ(ReadBack(bad), "{\"guests\": 3}");
    EXPECT_EQ(Run({"guests"}).code, cli::kExitBadInput);
}

TEST_F(GuestsTest, DiffNamesTheGuestsItListsAndFramesIgnoreNames) {
    CPelionMode before = ReferenceRecord();
    CPelionMode after = before;
    after.m_guests[0] = u"6100592";
    const std::string a = File("a.json", profile::Write(before));
    // The profile's own name, and the book's for the number it replaces.
    const std::string b = File("b.json", profile::Write(after, {{"6100592", "Anna Rossi"}}));
    // a.json was written without names, so Marco can come only from the book.
    phone_book::Learn(BookPath(), {{"5550001", "Marco"}});

    const Result diff = Run({"diff", a, b});
    // A difference has an exit code of its own, so a script can tell it from equal files.
    EXPECT_EQ(diff.code, cli::kExitDifferent) << diff.err;
    EXPECT_EQ(diff.out,
              "Guest 1: 5550001 (Marco) -> 6100592 (Anna Rossi)\n"
              "1 setting differs, carried by 1 of the 69 frames\n");
    const Result json = Run({"diff", "--json", a, b});
    const nlohmann::json change = nlohmann::json::parse(json.out).at("changes").at(0);
    EXPECT_EQ(change.at("fromName"), "Marco");
    EXPECT_EQ(change.at("toName"), "Anna Rossi");
    // The profile's names were learned.
    EXPECT_EQ(phone_book::NameOf(phone_book::Read(BookPath()), "6100592"), "Anna Rossi");

    // Without names, the same frames.
    const std::string plain = File("plain.json", profile::Write(after));
    const Result namedFrames = Run({"frames", b});
    ASSERT_EQ(namedFrames.code, cli::kExitOk) << namedFrames.err;
    // b.json carries a name and plain.json does not, and the whole output is compared.
    EXPECT_EQ(namedFrames.out, Run({"frames", plain}).out);

    // A damaged book is said, left alone, and the profiles' names still show.
    std::ofstream(BookPath(), std::ios::trunc) << "{\"format\": \"torvane-ph";
    // The stream above was a temporary, closed at the end of its statement, so the cut-off book is
    // on disk before this run. Marco was known only to the book and disappears, while Anna Rossi
    // is still read from b.json.
    const Result damaged = Run({"diff", a, b});
    EXPECT_EQ(damaged.code, cli::kExitDifferent);
    EXPECT_EQ(damaged.out.substr(0, damaged.out.find('\n')),
              "Guest 1: 5550001 -> 6100592 (Anna Rossi)");
    EXPECT_EQ(damaged.err, "torvane-cli: the phone book " + BookPath() +
                               " is damaged (not JSON); it was left as it is\n");
    // diff learns the names of the profiles it reads, as seen above, but must not write them over
    // a book it could not parse.
    EXPECT_EQ(ReadBack(BookPath()), "{\"format\": \"torvane-ph");
}

}  // namespace

namespace {

// Twenty imports at once, each its own process with its own file and one
// name, into the one phone book: every name is kept. A bad name crashes none
// of them: its row is refused by number.
TEST_F(GuestsTest, TwentyImportsAtOnceKeepTwentyNames) {
    constexpr int kImports = 20;
    std::vector<std::string> profiles, lists;
    for (int i = 0; i < kImports; ++i) {
        const std::string number = std::to_string(5550100 + i);
        profiles.push_back(File("gate" + std::to_string(i) + ".json", "{}"));
        lists.push_back(File("list" + std::to_string(i) + ".csv",
                             "number,name\n" + number + ",Guest " + std::to_string(i) + "\n" +
                                 "5559999,B\xC0\x80" + "d\n"));
    }
    std::vector<pid_t> children;
    for (int i = 0; i < kImports; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::ostringstream out, err;
            const int code = cli::Run({"guests", "import", lists[i], profiles[i]}, out, err);
            const bool refusedByNumber =
                out.str().find("Line 3: \"5559999\", name not UTF-8 text") != std::string::npos;
            ::_exit(code == 0 && refusedByNumber ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const phone_book::Names book = phone_book::Read(BookPath());
    EXPECT_EQ(book.size(), static_cast<std::size_t>(kImports));
    for (int i = 0; i < kImports; ++i)
        EXPECT_EQ(phone_book::NameOf(book, std::to_string(5550100 + i)), "Guest " + std::to_string(i));
}

}  // namespace
