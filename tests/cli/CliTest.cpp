/*
 * Calls the command-line tool's entry point inside the test process with arguments, scratch files
 * and an in-memory standard input, then checks the exit code, standard output and standard error.
 * Profiles are turned into frames, frames are applied to a simulated device memory, and that
 * memory's dump, wrapped in marker and trailer, is fed back as a reply to decode and diff. Across
 * these tests 0 means done, 2 refused or failed, 3 a short dump and 4 differences found. One test
 * starts the built program as a process of its own, because it checks death by a signal. The help
 * and manual tests parse both texts and compare them, so a new option has to be added to the help,
 * the page and the tables here together.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "Backups.h"
#include "Cli.h"
#include "DeviceImages.h"
#include "DeviceMemory.h"
#include "HexBytes.h"
#include "Profile.h"
#include "ReferenceFrames.h"
#include "ReferenceRecord.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "SettingsTable.h"

namespace {

namespace fs = std::filesystem;

// What one run left behind. The two streams are kept apart because many tests require one of them
// to be empty while the other holds text.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Splits at line breaks without counting the final one: "a\n" and "a" both give one line, "a\n\nb"
// gives three with an empty one in the middle, and empty text gives none. A size of 1 therefore
// means a message of exactly one line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// googletest builds a new fixture object for each test, so each test starts with its own scratch
// folder and may reuse file names that another test uses.
class CliTest : public ::testing::Test {
protected:
    // Returns the path to hand to a command. The table tests write the same name again for each
    // row and count on the file then holding that row's bytes.
    std::string File(const std::string& name, const std::string& bytes) {
        return m_scratch.File(name, bytes);
    }
    // Reads in binary mode so that the bytes come back unchanged. A file that cannot be opened
    // gives an empty string, not a failure.
    static std::string ReadBack(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Runs the tool in this process. Without an input argument the standard input is empty, so a
    // command that reads "-" meets the end of the input at once.
    static Result Run(const std::vector<std::string>& args, const std::string& input = {}) {
        std::ostringstream out, err;
        std::istringstream in(input);
        cli::Environment environment;
        // The environment holds only a pointer to the stream, so the stream has to outlive the
        // call; here both live until the function returns.
        environment.input = &in;
        const int code = cli::Run(args, out, err, environment);
        return {code, out.str(), err.str()};
    }

    // Must stay declared above m_dir: members are initialised in the order of declaration, and
    // m_dir takes its path from this object.
    ScratchFolder m_scratch;
    // A reference into m_scratch, valid only as long as that member lives.
    const fs::path& m_dir = m_scratch.Path();
};

// Gives all 17 settings, because frames refuses a profile that leaves one out. The values are also
// spelled as decode writes them, without leading zeros in the times and without free slots at the
// end of the guests, since the decode test compares its result with this text key by key.
constexpr const char* kWorkedExample = R"({
  "admin": "55501234", "ssm": true, "relayMsg": false, "password": "80726",
  "relayOnTime": "00005",
  "setHour": "12", "setMinute": "30", "setSecond": "45",
  "group1Hour": "1", "group1Minute": "2", "group1Second": "3", "group1Value": "300",
  "group2Hour": "23", "group2Minute": "59", "group2Second": "58", "group2Value": "999",
  "guests": ["5550001", "5550002"]
})";

TEST_F(CliTest, FramesOfTheWorkedExample) {
    // Slot 249 is the last of 250 array entries.
    nlohmann::json profile = nlohmann::json::parse(kWorkedExample);
    // Two guests are there already; 247 empty strings for slots 2 to 248 bring the array to 249
    // entries, so the push after the loop lands in slot 249.
    for (int k = 2; k < 249; ++k) profile["guests"].push_back("");
    profile["guests"].push_back("5550250");
    const Result r = Run({"frames", File("example.json", profile.dump())});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = Lines(r.out);
    // Stops the test when the count is wrong, since the loop below uses the reference's indexes on
    // this vector without a check of its own.
    ASSERT_EQ(lines.size(), kReferenceFrameCount);
    for (const auto& [index, hex] : kReferenceFrames) EXPECT_EQ(lines[index], hex) << index;
}

// One profile fragment and the one output line that shows its effect. The index counts the printed
// frames from zero.
struct FramesCase {
    const char* name;
    const char* profile;
    std::size_t frameCount;
    std::size_t index;
    const char* hex;
};

// An empty text setting adds no frame: the empty profile gives 67, a password or a relay on-time
// alone gives 68. The frames behind it move up, so the time frame is at index 66 or 67 depending
// on the row.
TEST_F(CliTest, FramesEdgeCases) {
    // Each expected line is a two-byte length, then groups of a two-byte address and one value,
    // then 45 4E 44, which is "END". For the on-time "123" the length 00 09 covers three groups of
    // three bytes. The password of seven has length 00 0F, five groups, so only its first five
    // digits are sent. Hour 300 is 0x12C and leaves as its low byte 2C. A guest slot holds seven
    // characters: "12345678" loses its 8, and "123" is filled up with spaces (20).
    const FramesCase cases[] = {
        {"empty profile", "{}", 67, 0, "00 03 00 BC 00 45 4E 44"},
        {"both switches off", R"({"ssm": false, "relayMsg": false})", 67, 1,
         "00 06 00 0C 30 00 D1 30 45 4E 44"},
        {"relay on-time of three", R"({"relayOnTime": "123"})", 68, 2,
         "00 09 00 07 31 00 08 32 00 09 33 45 4E 44"},
        {"empty password: time frame is 67", R"({"password": "", "relayOnTime": "00001"})", 68, 67,
         "00 27 00 E9 00 00 E8 00 00 E7 00 00 EC 00 00 EB 00 00 EA 00 00 EF 00 00 EE 00 00 ED 00 "
         "00 F0 00 00 F1 00 00 F2 00 00 F3 00 45 4E 44"},
        {"password of seven", R"({"password": "1234567"})", 68, 2,
         "00 0F 00 02 31 00 03 32 00 04 33 00 05 34 00 06 35 45 4E 44"},
        {"time 300 and empty value", R"({"setHour": "300", "group1Value": ""})", 67, 66,
         "00 27 00 E9 2C 00 E8 00 00 E7 00 00 EC 00 00 EB 00 00 EA 00 00 EF 00 00 EE 00 00 ED 00 "
         "00 F0 00 00 F1 00 00 F2 00 00 F3 00 45 4E 44"},
        {"guests of eight and three characters",
         R"({"guests": ["", "", "", "", "12345678", "123"]})", 67, 3,
         "00 54 00 29 31 00 2A 32 00 2B 33 00 2C 34 00 2D 35 00 2E 36 00 2F 37 00 30 31 00 31 32 "
         "00 32 33 00 33 20 00 34 20 00 35 20 00 36 20 00 37 20 00 38 20 00 39 20 00 3A 20 00 3B "
         "20 "
         "00 3C 20 00 3D 20 00 3E 20 00 3F 20 00 40 20 00 41 20 00 42 20 00 43 20 00 44 20 45 4E "
         "44"},
    };
    for (const auto& c : cases) {
        // frames needs every setting: the rest at the record's empty defaults.
        nlohmann::ordered_json whole = nlohmann::ordered_json::parse(profile::Write(CPelionMode()));
        // Keys the row gives replace the defaults as whole values, so a short guests array takes
        // the place of the default one and is not merged with it.
        whole.update(nlohmann::ordered_json::parse(c.profile));
        const Result r = Run({"frames", File("edge.json", whole.dump())});
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
        const auto lines = Lines(r.out);
        // Guards the index on the next line: a shorter output would otherwise be read past its
        // end.
        ASSERT_EQ(lines.size(), c.frameCount) << c.name;
        EXPECT_EQ(lines[c.index], c.hex) << c.name;
    }
}

// One file that has to be refused. The problem is searched for as a part of the message, so the
// wording around it may change without breaking the row.
struct BadInput {
    const char* name;
    const char* content;  // nullptr: the file does not exist
    const char* problem;  // expected in the message
};

// A refused profile gives exit code 2, an empty standard output and one line that holds both the
// path and the reason. The line count also catches a parser message passed on with line breaks in
// it.
TEST_F(CliTest, BadProfilesFailWithOneLineNamingTheFile) {
    // 251 guests, one more than the array may hold. The text is kept in a variable because the
    // table stores only a pointer to its characters.
    const std::string tooMany = [] {
        nlohmann::json p;
        p["guests"] = std::vector<std::string>(251, "1");
        return p.dump();
    }();
    // The loop picks out the rows "a folder" and "larger than a profile can be" by their names to
    // give them another path. When renaming one, change the comparison too, or the row tests an
    // empty file instead.
    const BadInput cases[] = {
        {"missing file", nullptr, "cannot read"},
        {"not JSON", "{\"admin\": \"1\",", "invalid JSON"},
        {"empty file", "", "invalid JSON"},
        {"invalid UTF-8", "{\"admin\": \"\xFF\"}", "invalid JSON"},
        {"unknown key", R"({"admn": "1"})", "unknown key \"admn\""},
        {"number for a text", R"({"password": 12345})", "\"password\" must be a string"},
        {"text for a switch", R"({"ssm": "true"})", "\"ssm\" must be true or false"},
        {"guests not an array", R"({"guests": "123"})", "\"guests\" must be an array"},
        {"guest not a text", R"({"guests": ["1", 2]})", "\"guests\"[1] must be a string"},
        {"too many guests", tooMany.c_str(), "more than 250 guests"},
        {"not an object", R"(["admin"])", "must be a JSON object"},
        {"another format", R"({"format": "settings", "admin": "1"})", "not a profile"},
        {"a number beyond every type", "444999e9999999999999", "invalid JSON: number overflow"},
        {"a later version", R"({"format": "torvane-profile", "version": 2})",
         "unsupported \"version\" 2"},
        {"the version as a text", R"({"format": "torvane-profile", "version": "1"})",
         "wrong type: \"version\" must be a number, such as 1, not \"1\""},
        {"a folder", "", "a folder"},
        {"larger than a profile can be", "", "larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        // A null content means that nothing is written, so absent.json stays missing. The other
        // rows overwrite bad.json one after the other.
        std::string path =
            c.content ? File("bad.json", c.content) : (m_dir / "absent.json").string();
        // Compared as string_view because == on two char pointers would compare addresses, not
        // text.
        if (std::string_view(c.name) == "a folder") path = m_dir.string();
        if (std::string_view(c.name) == "larger than a profile can be") {
            // Well-formed JSON with a value of 5 MiB, so the size is the only ground for refusing
            // it.
            path = File("big.json", "{\"admin\": \"" + std::string(5 * 1024 * 1024, '1') + "\"}");
        }
        const Result r = Run({"frames", path});
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(Lines(r.err).size(), 1u) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(path), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << c.name << ": " << r.err;
    }
}

// Help goes to standard output with code 0. Misuse goes to standard error with code 2 and a single
// line, so a script that reads the output never gets a usage text in it.
TEST_F(CliTest, UsageAndHelp) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("frames"), std::string::npos);
    EXPECT_NE(help.out.find("decode"), std::string::npos);

    // No command, a missing file, an unknown command and one file too many. The rows have 0, 1, 2
    // and 3 arguments, so the size printed on a failure tells which row it was.
    const std::vector<std::string> misuse[] = {
        {}, {"frames"}, {"encode", "x"}, {"decode", "a", "b"}};
    for (const auto& args : misuse) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2) << args.size();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    }
}

// The limits are 0.1 and 3600 seconds. 0, 0.05 and -1 lie below, 3601 and 1e30 above. "nan" and
// "inf" are spellings that number parsers often accept, so they need a refusal of their own, and
// "soon" is no number at all.
TEST_F(CliTest, TimeoutTakesSecondsInAPlainRange) {
    for (const char* bad : {"0", "0.05", "-1", "3601", "1e30", "nan", "inf", "soon"}) {
        SCOPED_TRACE(bad);
        const Result r = Run({"learn", "--port", "sim", "--timeout", bad});
        EXPECT_EQ(r.code, cli::kExitBadInput);
        // The value has to appear as it was typed, 1e30 and not a one followed by thirty zeros.
        EXPECT_NE(r.err.find("--timeout: takes seconds from 0.1 to 3600, not " + std::string(bad)),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_LT(r.err.size(), 200u) << r.err;
    }
}

// A device memory holding the worked example, as the frames of `frames` wrote it.
CDeviceMemory ExampleDevice(const std::string& profileFile) {
    // A free function cannot reach the fixture's protected Run, so it calls cli::Run itself and
    // leaves the environment at its default. A failed run is recorded as a test failure, but the
    // function still returns a device.
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run({"frames", profileFile}, out, err), 0) << err.str();
    std::vector<std::string> frames;
    for (const std::string& line : Lines(out.str())) frames.push_back(FromHex(line));
    return AfterFrames(frames);
}

// Takes the example round the whole loop: profile to frames, frames into a device memory, its dump
// into a reply, the reply back to a profile, and that profile to frames again.
TEST_F(CliTest, DecodeGivesTheProfileBack) {
    const std::string profileFile = File("example.json", kWorkedExample);
    const CDeviceMemory device = ExampleDevice(profileFile);
    // Noise before the marker and after the trailer, as a line capture may hold.
    const std::string reply = "\r\nOK#GPRS2#" + device.Dump() + "END\r\n";
    const Result r = Run({"decode", File("reply.bin", reply)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // Decode adds the two keys that mark the format, so they are put into the expected value; the
    // rest has to equal the example as it was written.
    nlohmann::json expected = nlohmann::json::parse(kWorkedExample);
    expected["format"] = "torvane-profile";
    expected["version"] = 1;
    const nlohmann::json decoded = nlohmann::json::parse(r.out);
    EXPECT_EQ(decoded, expected);  // every key, trailing free slots left out
    // The format first, then the settings as the table orders them.
    std::vector<std::string> order = {profile::kFormatKey, profile::kVersionKey};
    for (const settings::Setting& setting : settings::kSettings) order.emplace_back(setting.key);
    std::vector<std::string> keys;
    // nlohmann::json sorts its keys, so the equality above says nothing about their order.
    // ordered_json keeps them as they stand in the text, which is what this check needs.
    const auto ordered = nlohmann::ordered_json::parse(r.out);
    for (const auto& [key, value] : ordered.items()) keys.push_back(key);
    EXPECT_EQ(keys, order);

    // What decode writes, frames takes: the same frames come out again.
    const Result again = Run({"frames", File("decoded.json", r.out)});
    const Result first = Run({"frames", profileFile});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, first.out);
}

// Slots 0 to 24 are free and slot 25 is used, so the array has 26 entries. The free ones in front
// stay as empty strings, because a guest's place in the array is its slot number; only the free
// slots after the last used one are dropped.
TEST_F(CliTest, DecodeKeepsFreeSlotsBetweenUsedOnes) {
    CDeviceMemory device;
    for (std::size_t i = 0; i < 7; ++i)
        device.SetByte(0x0100 + i, static_cast<std::uint8_t>("5550026"[i]));  // slot 25
    const Result r = Run({"decode", File("reply.bin", "#GPRS2#" + device.Dump() + "END")});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto guests = nlohmann::json::parse(r.out).at("guests");
    ASSERT_EQ(guests.size(), 26u);
    EXPECT_EQ(guests[0], "");
    EXPECT_EQ(guests[25], "5550026");
    // Nothing in this test sets a password: the value is what a fresh CDeviceMemory holds.
    EXPECT_EQ(nlohmann::json::parse(r.out).at("password"), "80726");
}

// Separates two kinds of damage. With marker and trailer in place a dump that is too short is
// still decoded and gives code 3; without either of them the reply is refused with code 2 and no
// output.
TEST_F(CliTest, DecodeOfShortAndBadReplies) {
    const std::string dump = CDeviceMemory().Dump();
    struct ReplyCase {
        const char* name;
        // A std::string and not a C string, because the dump is binary and a zero byte in it would
        // end a C string early.
        std::string reply;
        int code;
        const char* message;  // in stderr; nullptr: stderr empty
    };
    // A full dump has 1816 bytes and the marker 7. After 200 bytes 1616 are missing, and a whole
    // dump without its trailer stops after 7 + 1816 = 1823 bytes.
    const ReplyCase cases[] = {
        {"empty dump", "#GPRS2#END", 3, "1816 of 1816 bytes missing"},
        {"200 bytes", "#GPRS2#" + dump.substr(0, 200) + "END", 3, "1616 of 1816 bytes missing"},
        {"one byte short", "#GPRS2#" + dump.substr(0, 1815) + "END", 3, "1 of 1816 bytes missing"},
        {"no trailer", "#GPRS2#" + dump, 2, "the reply stops after 1823 bytes without its end"},
        {"the marker alone", "#GPRS2#", 2, "the reply stops after 7 bytes without its end"},
        {"no marker", dump + "END", 2, "marker"},
        {"empty file", "", 2, "marker"},
    };
    for (const auto& c : cases) {
        const std::string path = File("reply.bin", c.reply);
        const Result r = Run({"decode", path});
        EXPECT_EQ(r.code, c.code) << c.name;
        if (!c.message) {
            EXPECT_EQ(r.err, "") << c.name;
        } else {
            EXPECT_EQ(Lines(r.err).size(), 1u) << c.name << ": " << r.err;
            EXPECT_NE(r.err.find(path), std::string::npos) << c.name << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        }
        // Code 2 means that no profile was made, so there is nothing to parse and the row ends
        // here.
        if (c.code == 2) {
            EXPECT_EQ(r.out, "") << c.name;
            continue;
        }
        // A short dump still gives a whole profile, with the mark that says
        // how many settings bytes came.
        const auto profile = nlohmann::json::parse(r.out);
        // The 17 settings, the format, the version and the shortDump mark make 20 keys, even when
        // not one byte of the dump came.
        EXPECT_EQ(profile.size(), 20u) << c.name;
        // The file stores the bytes that came, while the parsed record counts those that are
        // missing. For the 200-byte reply that is 200 + 1616; the two always have to add up to a
        // full dump.
        EXPECT_EQ(profile.at("shortDump").get<std::size_t>() + profile::Parse(r.out).m_dumpMissing,
                  1816u)
            << c.name;
        EXPECT_TRUE(profile.at("ssm").is_boolean()) << c.name;
    }
}

TEST_F(CliTest, DecodeShortDumpFieldsBeyondTheEndReadAsZero) {
    CDeviceMemory device;
    // The hour is set to 12 so that the cut matters: a decoder that looked past the 200 bytes
    // would give "12", and the test wants "0".
    device.SetByte(0x00E9, 12);  // set hour, near the end of the dump
    const std::string dump = device.Dump();
    const Result r = Run({"decode", File("reply.bin", "#GPRS2#" + dump.substr(0, 200) + "END")});
    ASSERT_EQ(r.code, 3);
    const auto profile = nlohmann::json::parse(r.out);
    // The password lies within the first 200 bytes, so it comes through the cut unharmed.
    EXPECT_EQ(profile.at("password"), "80726");
    EXPECT_EQ(profile.at("setHour"), "0");
    EXPECT_EQ(profile.at("relayMsg"), false);
}

// With "-" a command must print just what it prints for a file with the same bytes; both commands
// are run each way and their outputs compared.
TEST_F(CliTest, DashReadsTheInputAndWritesTheOutput) {
    const Result frames = Run({"frames", "-"}, kWorkedExample);
    ASSERT_EQ(frames.code, 0) << frames.err;
    EXPECT_EQ(frames.out, Run({"frames", File("example.json", kWorkedExample)}).out);

    const std::string reply = "#GPRS2#" + CDeviceMemory().Dump() + "END";
    const Result decoded = Run({"decode", "-"}, reply);
    ASSERT_EQ(decoded.code, 0) << decoded.err;
    EXPECT_EQ(decoded.out, Run({"decode", File("reply.bin", reply)}).out);

    // The size limit holds for standard input as well, where there is no file size to ask for
    // beforehand. The message names the input "-", as the user typed it.
    const Result big = Run({"decode", "-"}, std::string(5 * 1024 * 1024, '#'));
    EXPECT_EQ(big.code, 2);
    EXPECT_EQ(big.err,
              "torvane-cli: -: larger than 4 MiB, far more than a profile or a reply holds\n");
    EXPECT_EQ(big.out, "");
}

TEST_F(CliTest, OutputThatCannotBeWrittenFailsWithOneLine) {
    // Standard output on a full disk.
    std::ofstream full("/dev/full");
    // Opening /dev/full works; it is the writing that fails with "No space left on device". A file
    // stream buffers its output, so the error has to be brought out and checked before the command
    // returns, or the run would end with 0.
    ASSERT_TRUE(full.is_open());
    std::ostringstream err;
    const int code = cli::Run({"frames", File("example.json", kWorkedExample)}, full, err);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(err.str(), "torvane-cli: cannot write the output: No space left on device\n");
}

// The settings bytes of a device holding the record, from the simulator's memory.
std::string DeviceSettings(const CPelionMode& record) {
    // Frames are encoded from a copy, which leaves the caller's record as it was.
    CPelionMode encoded = record;
    const std::vector<std::string> encodedFrames = encoded.EncodeFrames();
    CDeviceMemory memory;
    // A frame the simulated device turns down is recorded as a failure, but the loop goes on, so
    // the dump returned may then lack that frame's bytes.
    for (const std::string& frame : encodedFrames) EXPECT_TRUE(memory.ApplyFrame(frame));
    return memory.Dump();
}

// Adds three files that tell of one device: the reference profile, the same profile with two
// changes, and a raw reply holding the reference. googletest calls SetUp before each test, so a
// test may rely on all three.
class DiffTest : public CliTest {
protected:
    void SetUp() override {
        m_reference = File("reference.json", profile::Write(ReferenceRecord()));
        CPelionMode edited = ReferenceRecord();
        // One time and one guest, so that the two changes fall into different frames. Index 2
        // shows up in messages as Guest 3, because these count from 1.
        edited.m_setHour = u"7";
        edited.m_guests[2] = u"5550003";
        m_edited = File("edited.json", profile::Write(edited));
        // As it came off the line: noise, marker, dump, trailer.
        m_reply = File("reply.bin", "\r\n#GPRS2#" + DeviceSettings(ReferenceRecord()) + "END\r\n");
    }
    std::string m_reference, m_edited, m_reply;
};

// What diff prints from the reference to the edited profile. The order is that of the lines, hour
// before guest, and an empty value is written as "(empty)". Both edits lie in frames of their own,
// hence 2 of the 69.
constexpr const char* kEditedList =
    "Set Hour: 12 -> 7\n"
    "Guest 3: (empty) -> 5550003\n"
    "2 settings differ, carried by 2 of the 69 frames\n";

// The files are named alike to diff, whether profile or reply, so the command has to tell them
// apart by their content. Code 0 stands for no difference and 4 for at least one; swapping the
// files swaps the sides of each arrow.
TEST_F(DiffTest, ProfilesAndRepliesToldApartByContent) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        int code;
        const char* out;
    };
    const Case cases[] = {
        {"profile against itself", {m_reference, m_reference}, 0, "no differences\n"},
        {"profile against profile", {m_reference, m_edited}, 4, kEditedList},
        {"reply against the profile it holds", {m_reply, m_reference}, 0, "no differences\n"},
        {"reply against a changed profile", {m_reply, m_edited}, 4, kEditedList},
        {"profile against a reply",
         {m_edited, m_reply},
         4,
         "Set Hour: 7 -> 12\nGuest 3: 5550003 -> (empty)\n"
         "2 settings differ, carried by 2 of the 69 frames\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Run({"diff", c.files[0], c.files[1]});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// --json carries the profile's values: "" for an empty one, true and false
// for a switch; the text keeps the window's words.
TEST_F(DiffTest, JsonNamesEachChangeAndTheFramesFromOne) {
    const Result r = Run({"diff", "--json", m_reply, m_edited});
    ASSERT_EQ(r.code, 4) << r.err;
    // In this notation a list of pairs that each begin with a string becomes an object, and any
    // other list an array. The additional braces around the changes make an array of two objects,
    // and {5, 69} is an array of numbers. The frames are counted from one, so 69 is the last: it
    // carries the times, and frame 5 the guest.
    const nlohmann::json expected = {
        {"same", false},
        {"changes",
         {{{"setting", "Set Hour"}, {"key", "setHour"}, {"from", "12"}, {"to", "7"}},
          {{"setting", "Guest 3"}, {"key", "guests[2]"}, {"from", ""}, {"to", "5550003"}}}},
        {"frames", {5, 69}},
        {"frameCount", 69}};
    EXPECT_EQ(nlohmann::json::parse(r.out), expected);

    // The second file comes from standard input here, which shows that diff takes "-" as a profile
    // too.
    const Result same =
        Run({"diff", "--json", m_reference, "-"}, profile::Write(ReferenceRecord()));
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(nlohmann::json::parse(same.out).at("same"), true);
    EXPECT_TRUE(nlohmann::json::parse(same.out).at("changes").empty());

    // The reference has SSM on and Relay Msg off.
    CPelionMode switched = ReferenceRecord();
    // Both switches travel in one frame, as the edge case with both switched off shows, so two
    // changed settings count as a single frame.
    switched.m_ssm = false;
    switched.m_relayMsg = true;
    const std::string flipped = File("switched.json", profile::Write(switched));
    EXPECT_EQ(Run({"diff", m_reference, flipped}).out,
              "SSM: ON -> OFF\nRelay Msg: OFF -> ON\n"
              "2 settings differ, carried by 1 of the 69 frames\n");
    const nlohmann::json changes =
        nlohmann::json::parse(Run({"diff", "--json", m_reference, flipped}).out).at("changes");
    // The inner parentheses are needed: the preprocessor does not see braces as grouping, so the
    // commas between them would split the macro's arguments.
    EXPECT_EQ(changes,
              (nlohmann::json{
                  {{"setting", "SSM"}, {"key", "ssm"}, {"from", true}, {"to", false}},
                  {{"setting", "Relay Msg"}, {"key", "relayMsg"}, {"from", false}, {"to", true}}}));
}

// Builds a download and a later upload in a folder of its own, checks how they are listed and then
// compares the one with the other.
TEST_F(DiffTest, BackupsAreListedNewestFirstAndCompareWithAProfile) {
    // Points the data folder at the scratch folder, so the test neither lists nor adds to the
    // backups of the person running it.
    const ScopedEnv data("XDG_DATA_HOME", m_dir.string());
    // Having no backups is no failure: the code is 0, standard output stays empty for scripts, and
    // the hint goes to standard error.
    const Result none = Run({"backups"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "torvane-cli: no backups in " + backups::Folder() + "\n");

    const auto when = std::chrono::system_clock::from_time_t(1'800'000'000);
    // The paths come back in the order the parts were given: [0] is the profile and [1] the raw
    // reply. The listing shows them the other way round, since it sorts by name and .bin comes
    // before .json.
    const auto download =
        backups::Keep(backups::Folder(), when, "download",
                      {{"json", profile::Write(ReferenceRecord())},
                       {"bin", "#GPRS2#" + DeviceSettings(ReferenceRecord()) + "END"},
                       {"port", "COM3"}});
    // Made 90 seconds later, so it has to be listed first. It has no port part, which the list
    // shows as "-".
    const auto upload = backups::Keep(backups::Folder(), when + std::chrono::seconds{90}, "upload",
                                      {{"json", ReadBack(m_edited)}});
    const Result list = Run({"backups"});
    ASSERT_EQ(list.code, 0) << list.err;
    // "2027-01-15_08-00-00.000" in local time reads "2027-01-15 08:00:00.000".
    std::string time = backups::Stamp(when);
    // In "2027-01-15_08-00-00.000" position 10 is the underscore and positions 13 and 16 are the
    // dashes of the clock time. The dashes of the date, at 4 and 7, stay.
    time[10] = ' ';
    time[13] = time[16] = ':';
    const auto lines = Lines(list.out);
    ASSERT_EQ(lines.size(), 2u) << list.out;
    // Compared from the first tab on, which leaves out the upload's time; the time column is
    // checked on the download's line.
    EXPECT_EQ(lines[0].substr(lines[0].find('\t')), "\tupload\t-\t" + upload[0]);
    // The files sorted, the port's own file left out.
    EXPECT_EQ(lines[1], time + "\tdownload\tCOM3\t" + download[1] + "\t" + download[0]);

    // What the device held before, against what was written after it.
    for (const std::string& before : {download[0], download[1]}) {
        const Result r = Run({"diff", before, upload[0]});
        EXPECT_EQ(r.code, 4) << before << ": " << r.err;
        EXPECT_EQ(r.out, kEditedList) << before;
    }
}

// What B leaves out, an upload takes from the device: diff names only what
// B gives and changes.
TEST_F(DiffTest, APartialProfileChangesOnlyWhatItGives) {
    // The hour differs from the reference, the admin number is the same. Only the hour may be
    // reported, and neither the equal value nor the keys left out may show up as changes.
    const std::string some = File("some.json", R"({"setHour": "7", "admin": "55501234"})");
    for (const std::string& device : {m_reference, m_reply}) {
        SCOPED_TRACE(device);
        const Result r = Run({"diff", device, some});
        EXPECT_EQ(r.code, 4) << r.err;
        EXPECT_EQ(r.out, "Set Hour: 12 -> 7\n1 setting differs, carried by 1 of the 69 frames\n");
    }
}

TEST_F(DiffTest, ShortRepliesAndOtherFiles) {
    // Of the 1816 bytes 1000 are kept, which leaves the 816 missing ones that the warning names.
    const std::string settings = DeviceSettings(ReferenceRecord());
    const std::string shortReply = File("short.bin", "#GPRS2#" + settings.substr(0, 1000) + "END");
    const Result r = Run({"diff", shortReply, m_reference});
    // The missing times read as zero: those are what an upload would change.
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.out.find("Set Hour: 0 -> 12\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "torvane-cli: " + shortReply +
                         ": warning: short dump, 816 of 1816 bytes missing, read as zero bytes\n");

    // A file that is neither JSON nor holds a marker has to be refused with both kinds named,
    // since the user may have meant either.
    const std::string text = File("notes.txt", "hello");
    const Result neither = Run({"diff", text, m_reference});
    EXPECT_EQ(neither.code, 2);
    EXPECT_EQ(neither.err, "torvane-cli: " + text +
                               ": neither a profile (a JSON object) nor a settings reply (no "
                               "\"#GPRS2#\" marker)\n");
    // Standard input can be read only once, so two dashes are refused although the text given
    // would do as a profile.
    const Result twice = Run({"diff", "-", "-"}, "{}");
    EXPECT_EQ(twice.code, 2);
    EXPECT_EQ(twice.err, "torvane-cli: -: the standard input can be only one of the two files\n");
}

// What a new user tries, and what the tool says: the same checks as the
// window, a message naming what was wrong, nothing sent after a refusal.
TEST_F(CliTest, MessagesAndExitCodesOfTheChecks) {
    // Slot 2 repeats a number that the reference already has in slot 0, which makes Guest 3 a copy
    // of Guest 1.
    CPelionMode twice = ReferenceRecord();
    twice.m_guests[2] = u"5550001";
    const std::string duplicate = File("duplicate.json", profile::Write(twice));
    CPelionMode refused = ReferenceRecord();
    refused.m_admin = u"123";
    const std::string bad = File("refused.json", profile::Write(refused));
    // This folder is never created. The last check of the test makes sure that no command created
    // it on the way either.
    const std::string missingFolder = (m_dir / "no-such-folder" / "t.log").string();
    // Lies beside duplicate.json, so the rows reach it as that path with ".partial" added. It
    // gives only the admin number; the other 16 keys are the ones frames has to list as left out.
    File("duplicate.json.partial", R"({"admin": "55501234"})");
    // 300 letters and ".json" make the 305 bytes that the messages state.
    const std::string longName = (m_dir / (std::string(300, 'n') + ".json")).string();
    // Asked of the folder and not written as a number, because the limit depends on the file
    // system the scratch folder is on.
    const std::string longest = std::to_string(files::LongestFileName(m_dir));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string err;
        bool out;  // something on stdout
    };
    // Standard error is compared as a whole, so each message has to match to the last character.
    // The same kind of bad value stops an upload with code 2 but only draws a warning from frames,
    // which prints its frames and returns 0. The rows on output and trace paths end in "nothing
    // was sent": a bad path has to be found before anything goes to the device.
    const Case cases[] = {
        {"upload refuses a guest listed twice",
         {"upload", "--port", "sim", duplicate},
         2,
         "torvane-cli: " + duplicate +
             ": nothing was sent; these values are refused: Guest 3: 5550001 is listed already, "
             "as Guest 1\n",
         false},
        {"frames warns of what upload refuses and prints the frames",
         {"frames", bad},
         0,
         "torvane-cli: " + bad +
             ": warning: upload would refuse these values: Phone Number 1: 8 to 16 digits\n",
         true},
        {"an unknown subcommand is named",
         {"bogus"},
         2,
         "torvane-cli: unknown subcommand \"bogus\"; it is one of frames, decode, diff, backups, "
         "ports, doctor, download, upload, verify, learn, guests (see --help)\n",
         false},
        {"a trace into a missing folder, before the port is opened",
         {"download", "--port", "sim", "--trace", missingFolder},
         2,
         "torvane-cli: " + missingFolder +
             ": cannot write into its folder: No such file or directory; nothing was sent\n",
         false},
        {"a download's output into a missing folder",
         {"download", "--port", "sim", "-o", missingFolder},
         2,
         "torvane-cli: " + missingFolder +
             ": cannot write into its folder: No such file or directory; nothing was sent\n",
         false},
        {"a file name too long for its folder, before the port is opened",
         {"download", "--port", "sim", "-o", longName},
         2,
         "torvane-cli: " + longName +
             ": the file name is 305 bytes long, and its folder takes names of up to " + longest +
             "; nothing was sent\n",
         false},
        {"a trace whose name is too long",
         {"upload", "--port", "sim", "--trace", longName, duplicate + ".partial"},
         2,
         "torvane-cli: " + longName +
             ": the file name is 305 bytes long, and its folder takes names of up to " + longest +
             "; nothing was sent\n",
         false},
        {"a trace that is a folder",
         {"learn", "--port", "sim", "--trace", m_dir.string()},
         2,
         "torvane-cli: " + m_dir.string() + ": a folder, not a file; nothing was sent\n",
         false},
        {"the profile and the raw reply both on standard output",
         {"download", "--port", "sim", "-o", "-", "--raw", "-"},
         2,
         "torvane-cli: the profile and --raw - would both go to standard output; give -o FILE or "
         "--raw FILE (see --help)\n",
         false},
        {"the raw reply on standard output, where the profile goes without -o",
         {"download", "--port", "sim", "--raw", "-"},
         2,
         "torvane-cli: the profile and --raw - would both go to standard output; give -o FILE or "
         "--raw FILE (see --help)\n",
         false},
        {"frames of a profile that leaves settings out",
         {"frames", duplicate + ".partial"},
         2,
         "torvane-cli: " + duplicate +
             ".partial: leaves out password, relayOnTime, ssm, relayMsg, "
             "setHour, setMinute, setSecond, group1Hour, group1Minute, group1Second, group1Value, "
             "group2Hour, group2Minute, group2Second, group2Value, guests; frames needs every "
             "setting\n",
         false},
        {"the simulator's memory without the simulator",
         {"verify", "--port", "/dev/ttyS0", "--sim-memory", "m.bin", duplicate},
         2,
         "torvane-cli: --sim-memory is for --port sim only (see --help)\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
        // Only whether something was printed is checked here; what it says is the business of
        // other tests.
        EXPECT_EQ(!r.out.empty(), c.out) << r.out;
    }
    EXPECT_FALSE(fs::exists(m_dir / "no-such-folder"));
}

// A reader that goes away (| head) ends the program as it ends any filter:
// by SIGPIPE, with nothing on stderr.
TEST_F(CliTest, AReaderThatGoesAwayEndsTheProgramQuietly) {
    const std::string example = File("example.json", kWorkedExample);
    const std::vector<std::vector<std::string>> commands = {
        {"frames", example}, {"upload", "--port", "sim", "--dry-run", example}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(testing::PrintToString(command));
        // The read end of the output pipe is closed before the fork, so no process holds it any
        // more. Were it still open then, the child would inherit a copy, and its writes would
        // succeed instead of raising SIGPIPE.
        int out[2], err[2];
        ASSERT_EQ(::pipe(out), 0);
        ASSERT_EQ(::pipe(err), 0);
        // The reader is gone before the program writes.
        ::close(out[0]);
        // execv wants pointers to writable characters and a null pointer at the end, hence the
        // casts. The pointers lead into the strings of `command`, which stay alive until the child
        // has replaced its image.
        std::vector<char*> argv{const_cast<char*>("torvane-cli")};
        for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child only rearranges its descriptors and starts the program. If execv returns, it
        // has failed, and _exit leaves without running the test process's own clean-up a second
        // time; the status 127 then fails the signal check below.
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            ::close(err[0]);
            ::execv(TORVANE_CLI_PATH, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        std::string said;
        char buffer[256];
        // Reading ends when the last write end of the pipe is closed. The parent has closed its
        // own copy above; otherwise this loop would wait forever. Reading comes before waitpid so
        // that a child with much to say cannot block on a full pipe.
        for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, got);
        ::close(err[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A program that noticed the failed write and exited with a code of its own would not
        // pass: the status has to show death by the signal itself, as a shell expects from a
        // filter.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        EXPECT_EQ(said, "");
    }
}

// The manual page and the command-line guide list the keys in prose; a setting added to
// the table is added there too.
TEST(ProfileKeyDocs, TheManualAndTheGuideNameEverySetting) {
    // Takes a path relative to the source tree. It uses EXPECT because the ASSERT macros return
    // without a value, which a function that returns a string does not allow; a missing file gives
    // an empty text, and the searches below then fail as well.
    const auto read = [](const std::string& path) {
        std::ifstream file(std::string(TORVANE_SOURCE_DIR) + "/" + path);
        EXPECT_TRUE(file) << path;
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string manual = read("packaging/man/torvane-cli.1.scd");
    const std::string guide = read("docs/command-line.md");
    // The key is searched for together with its markup, asterisks in the manual and backquotes in
    // the guide. A plain word in the prose, such as guests, is therefore not taken for the key's
    // entry.
    for (const settings::Setting& setting : settings::kSettings) {
        const std::string key(setting.key);
        EXPECT_NE(manual.find("*" + key + "*"), std::string::npos) << key;
        EXPECT_NE(guide.find("`" + key + "`"), std::string::npos) << key;
    }
    // The guests' names are no setting, but a key all the same.
    EXPECT_NE(manual.find(std::string("*\"") + profile::kGuestNamesKey + "\"*"), std::string::npos);
    EXPECT_NE(guide.find(std::string("`") + profile::kGuestNamesKey + "`"), std::string::npos);
}

// The options a help lists under "Options:", each by every name it has.
std::vector<std::string> HelpOptions(const std::string& help) {
    // Only lines after "Options:" and before the next empty line count. Among these an option line
    // begins with two blanks and a dash; a line indented deeper is the rest of a description and
    // is passed over.
    std::vector<std::string> options;
    bool listing = false;
    for (const std::string& line : Lines(help)) {
        if (line == "Options:") {
            listing = true;
        } else if (line.empty()) {
            listing = false;
        } else if (listing && line.starts_with("  -")) {
            // Cuts the names out between the two blanks and the next one, then splits them at
            // commas: "  -o,--output FILE" gives "-o" and "--output". The names must be joined
            // without a blank, or those after it are lost.
            std::istringstream names(line.substr(2, line.find(' ', 2) - 2));
            for (std::string name; std::getline(names, name, ',');) options.push_back(name);
        }
    }
    return options;
}

// Each entry is a list of words, so that the commands below guests fit in as well. Two tests
// append --help to each entry, so a new subcommand has to be added here to be checked by them.
const std::vector<std::vector<std::string>> kSubcommands = {
    {"frames"},
    {"decode"},
    {"diff"},
    {"backups"},
    {"ports"},
    {"doctor"},
    {"download"},
    {"upload"},
    {"verify"},
    {"learn"},
    {"guests"},
    {"guests", "import"},
    {"guests", "export"},
    {"guests", "forget"},
};

// Each help fits a terminal of 30 lines (24 to 30 is what a terminal
// window opens with) and names the options of its own command; what every
// command shares is in the manual page.
TEST_F(CliTest, EachHelpFitsATerminalAndNamesItsOwnOptions) {
    constexpr std::size_t kTerminalLines = 30;
    // The options of the commands that talk to a device. The rows for download, upload and verify
    // add their own to these through `with`, while learn has no others.
    const std::vector<std::string> line = {"--port",   "--wait-port", "--baud",    "--data-bits",
                                           "--parity", "--stop-bits", "--timeout", "--sim-memory",
                                           "--trace",  "--quiet"};
    const auto with = [&](std::vector<std::string> own) {
        own.insert(own.end(), line.begin(), line.end());
        return own;
    };
    struct Row {
        std::vector<std::string> command;
        std::vector<std::string> options;  // besides -h, --help
        std::string says;
    };
    // The first row is the tool's own help, called without a command. The commands below guests
    // have no row; the loop after this one checks only the length of their help.
    const Row rows[] = {
        {{}, {"--version"}, "man torvane-cli"},
        {{"frames"}, {}, "PROFILE FILES"},
        {{"decode"}, {}, "#GPRS2#"},
        {{"diff"}, {"--json"}, "4: an upload of B changes something"},
        {{"backups"}, {}, "Newest first"},
        {{"ports"}, {}, "the name --port takes"},
        {{"doctor"}, {"--port", "--json"}, "Exit status 0 when a port can be used"},
        {{"download"},
         with({"-o", "--output", "--raw", "--json", "--no-backup"}),
         "several ports: -o FOLDER"},
        {{"upload"},
         with({"--changes-only", "--verify", "--dry-run", "--no-backup", "--set-admin", "--json"}),
         "A key PROFILE leaves out keeps the device's value"},
        {{"verify"}, with({"--json"}), "Exit status 4 when the device differs"},
        {{"learn"}, line, "learn takes one port"},
        {{"guests"}, {"--json"}, "GUEST NAMES"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = row.command;
        args.push_back("--help");
        // Comes after --help was added, because the first row has no command and front() on an
        // empty vector is undefined.
        SCOPED_TRACE(args.front());
        const Result help = Run(args);
        EXPECT_EQ(help.code, 0);
        EXPECT_LE(Lines(help.out).size(), kTerminalLines) << help.out;
        std::vector<std::string> expected = row.options;
        expected.insert(expected.begin(), {"-h", "--help"});
        std::vector<std::string> listed = HelpOptions(help.out);
        // Both lists are sorted, so the order in the help is free, but a missing, additional or
        // repeated option fails the comparison.
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected) << help.out;
        EXPECT_NE(help.out.find(row.says), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("torvane-cli(1)"), std::string::npos) << help.out;
    }
    for (const std::vector<std::string>& command : kSubcommands) {
        std::vector<std::string> args = command;
        args.push_back("--help");
        EXPECT_LE(Lines(Run(args).out).size(), kTerminalLines) << args.front();
    }

    // learn takes one port, and its help does not offer more.
    const std::string learn = Run({"learn", "--help"}).out;
    EXPECT_NE(learn.find("--port PORT REQUIRED"), std::string::npos) << learn;
    // These words would suggest that more than one port can be given. The download help below has
    // to show the dots that are forbidden here.
    for (const char* never : {"...", "several", "repeatable"})
        EXPECT_EQ(learn.find(never), std::string::npos) << never;
    EXPECT_NE(Run({"download", "--help"}).out.find("--port PORT ... REQUIRED"), std::string::npos);
}

// The manual page's text with every run of blanks and line breaks as one space.
std::string ManualPage() {
    // The text is returned with its line breaks, which Section and Entries need to find headings
    // and entries.
    std::ifstream file(std::string(TORVANE_SOURCE_DIR) + "/packaging/man/torvane-cli.1.scd");
    EXPECT_TRUE(file);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Lets a phrase be found even where the page wraps it. Blanks at the start are dropped and each
// later run becomes one space, so "\n a\n\nb " turns into "a b " with the last space kept.
std::string OneSpaced(const std::string& text) {
    std::string spaced;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank && (spaced.empty() || spaced.back() == ' ')) continue;
        spaced += blank ? ' ' : c;
    }
    return spaced;
}

// The part of the page from a heading to the next heading of its level.
std::string Section(const std::string& page, const std::string& heading) {
    // The line breaks on both sides make sure that the heading is a line of its own and not a
    // mention in the text. A heading on the very first line of the page would not be found.
    const std::size_t start = page.find("\n" + heading + "\n");
    EXPECT_NE(start, std::string::npos) << heading;
    // Without this return the substr below would be called with a position past the end, which
    // throws.
    if (start == std::string::npos) return {};
    // The marks up to and including the first blank: "# " for "# OPTIONS" and "## " for "## Line
    // options".
    const std::string level = heading.substr(0, heading.find(' ') + 1);
    // The position of the line break that ends the heading. Searching from there skips the heading
    // itself but still finds another one on the very next line.
    const std::size_t after = start + heading.size() + 1;
    // The section ends at the next heading of its level or at a top one, whichever comes first.
    // "\n# " does not match "\n## ", so a top section keeps its subsections. npos is the largest
    // value, so min picks the heading that was found.
    const std::size_t end = std::min(page.find("\n" + level, after), page.find("\n# ", after));
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// What the help leaves to the manual page is there: the profile's keys and
// what a left-out key means, the "-" file name, the reply's timing, the exit
// statuses.
TEST(ManualPage, SaysWhatTheHelpLeavesToIt) {
    const std::string page = OneSpaced(ManualPage());
    std::string texts;
    std::vector<std::string> flags;
    std::vector<std::string> strings;
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.text) strings.push_back("*" + std::string(setting.key) + "*");
        if (setting.flag) flags.push_back("*" + std::string(setting.key) + "*");
    }
    // Joins the keys as a sentence does: three of them would read "*a*, *b* and *c*". The result
    // must follow the order of the settings table, so the sentence in the page has to keep that
    // order as well.
    for (std::size_t i = 0; i < strings.size(); ++i)
        texts += (i == 0 ? "" : i + 1 == strings.size() ? " and " : ", ") + strings[i];
    // at() is used for the flags so that a table with fewer than two switches ends the test with
    // an exception instead of a read past the vector.
    const std::string says[] = {
        "The keys " + texts + " hold strings",
        flags.at(0) + " and " + flags.at(1) + " are *true* or *false*",
        "*guests* is an array of up to 250 strings, slot 0 first, *\"\"* a free slot",
        "*\"format\": \"torvane-profile\"* and *\"version\": 1*",
        "A key left out changes nothing there: *upload* and *verify* take the device's own value",
        "*frames* needs every key",
        "*\"shortDump\"*: _N_ marks a profile made from a short dump",
        "*\"guestNames\"*: an object of guest number to name",
        "A file name *-* reads standard input (for _PROFILE_, _REPLY_, _A_ or _B_) or writes "
        "standard output (for *-o* and *--raw*, but not both",
        "The reply must begin within *--timeout* seconds (default 10) and may not pause for "
        "more than 2 seconds",
        "waits up to *--timeout* seconds (default 60)",
        "*waiting for the device on COM3, up to 10 s*",
        "stopped while waiting for the port to appear",
        "Killed by SIGPIPE",
    };
    for (const std::string& text : says) EXPECT_NE(page.find(text), std::string::npos) << text;
    // Taken from the page with its line breaks, because a status counts only when it stands alone
    // on its line. The 1 can therefore not be found inside 130.
    const std::string statuses = Section(ManualPage(), "# EXIT STATUS");
    for (const char* status : {"0", "1", "2", "3", "4", "5", "6", "7", "130"})
        EXPECT_NE(statuses.find("\n*" + std::string(status) + "*\n"), std::string::npos) << status;
}

// The options a section's entries name: every "*--name*" of a line that
// begins an entry.
std::vector<std::string> Entries(const std::string& section) {
    std::vector<std::string> names;
    for (const std::string& line : Lines(section)) {
        // An option mentioned within a sentence is no entry; only a line that starts with the
        // markup of an option is.
        if (!line.starts_with("*-")) continue;
        for (std::size_t at = line.find("*-"); at != std::string::npos;
             at = line.find("*-", at + 1)) {
            // For "*-o*, *--output* FILE" the first name runs from 0 to the asterisk at 3 and
            // gives "-o"; the search goes on behind it and finds "--output" at 6.
            const std::size_t end = line.find('*', at + 1);
            names.push_back(line.substr(at + 1, end - at - 1));
            // Moves to the closing asterisk, so that the next search starts after it and cannot
            // take it for the start of another name.
            at = end;
        }
    }
    // Sorted for the comparison, but duplicates are kept on purpose: an option with two entries
    // makes the list differ from the one without repeats.
    std::sort(names.begin(), names.end());
    return names;
}

// OPTIONS lists every option some help lists, once, and nothing else; its
// "Line options" are what the synopsis calls LINE OPTIONS: those of learn
// but its port.
TEST_F(CliTest, TheManualPageListsEachOptionOnce) {
    const std::string page = ManualPage();
    std::vector<std::string> helped = HelpOptions(Run({"--help"}).out);
    for (const std::vector<std::string>& command : kSubcommands) {
        std::vector<std::string> args = command;
        args.push_back("--help");
        for (const std::string& option : HelpOptions(Run(args).out)) helped.push_back(option);
    }
    std::sort(helped.begin(), helped.end());
    // unique removes only neighbours that are equal, so the sort before it is needed. Options such
    // as --help come from many helps and must remain once.
    helped.erase(std::unique(helped.begin(), helped.end()), helped.end());
    EXPECT_EQ(Entries(Section(page, "# OPTIONS")), helped);

    EXPECT_NE(Section(page, "# SYNOPSIS").find("[_LINE OPTIONS_]"), std::string::npos);
    std::vector<std::string> line;
    // The help of learn serves as the source of the line options, since it has none beyond them
    // but the port and the help itself.
    for (const std::string& option : HelpOptions(Run({"learn", "--help"}).out)) {
        if (option != "--port" && option != "-h" && option != "--help") line.push_back(option);
    }
    std::sort(line.begin(), line.end());
    EXPECT_EQ(Entries(Section(page, "## Line options")), line);
}

}  // namespace

// Each message names things as the user knows them: guests by their place
// from 1 and their number, settings by their names on screen, options once,
// ports by the name given.
TEST_F(CliTest, MessagesInTheUsersTerms) {
    CPelionMode twice = ReferenceRecord();
    twice.m_guests[2] = u"5550001";
    const std::string duplicate = File("duplicate.json", profile::Write(twice));
    // Takes away the admin number and the first guest, so that the diff row has one emptied text
    // and one freed slot to put into words.
    CPelionMode freed = ReferenceRecord();
    freed.m_admin = u"";
    freed.m_guests[0] = u"";
    const std::string emptied = File("emptied.json", profile::Write(freed));
    const std::string full = File("full.json", profile::Write(ReferenceRecord()));
    CPelionMode shortAdmin = ReferenceRecord();
    shortAdmin.m_admin = u"12";
    const std::string refused = File("admin.json", profile::Write(shortAdmin));
    // `says` has to appear in what the run printed, and `never` must not. The second guards
    // against internal spellings, such as "guests[" for a guest or a raw byte in a message.
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string says;
        std::string never;
    };
    // The blank input is one byte above the size limit. The byte 0xFF cannot stand in UTF-8 text,
    // so the message has to write it as the four characters \xFF and not pass it on to the
    // terminal.
    const Row rows[] = {
        {"a guest listed twice",
         {"upload", "--port", "sim", duplicate},
         "",
         "Guest 3: 5550001 is listed already, as Guest 1",
         "guests["},
        {"a value refused, by the setting's name on screen",
         {"frames", refused},
         "",
         "Phone Number 1: 8 to 16 digits",
         "window"},
        {"the time-out named once",
         {"learn", "--port", "sim", "--timeout", "0"},
         "",
         "--timeout: takes seconds from 0.1 to 3600, not 0",
         "--timeout takes"},
        {"the port wait in seconds",
         {"learn", "--port", "sim", "--wait-port", "-1"},
         "",
         "--wait-port: takes seconds from 0 to 3600, not -1",
         "0.000000"},
        {"a COM name beyond the last",
         {"learn", "--port", "COM33"},
         "",
         "There is no port COM33: COM ports go from COM1 to COM32.",
         "by-id"},
        {"a file too large",
         {"frames", "-"},
         std::string(profile::kMaxFileSize + 1, ' '),
         "larger than 4 MiB, far more than a profile or a reply holds",
         "ours"},
        {"a byte that is no text", {"frames", "-"}, "{\"a\": \xff}", "\\xFF", "\xff"},
        {"empty and free are one word",
         {"diff", full, emptied},
         "",
         "Phone Number 1: 55501234 -> (empty)\nGuest 1: 5550001 -> (empty)\n",
         "free"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Result r = Run(row.args, row.input);
        // Both streams are searched together, because the diff row answers on standard output and
        // the refusals on standard error.
        const std::string all = r.out + r.err;
        EXPECT_NE(all.find(row.says), std::string::npos) << all;
        EXPECT_EQ(all.find(row.never), std::string::npos) << all;
    }
}
