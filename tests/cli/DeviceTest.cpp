// torvane-cli with a device: the simulator on a pseudo-terminal, driven
// through Run in-process. The upload's pauses are a twentieth of the real
// ones (the device's replies still come within them), except in the one test
// that paces as the window does.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AnnouncedPorts.h"
#include "Backups.h"
#include "Cli.h"
#include "Comparison.h"
#include "DeviceImages.h"
#include "DeviceMemory.h"
#include "FileMode.h"
#include "Frame.h"
#include "MemoryMap.h"
#include "Occurrences.h"
#include "PelionSimulator.h"
#include "PhoneBook.h"
#include "PortHolder.h"
#include "Profile.h"
#include "Pty.h"
#include "ReferenceRecord.h"
#include "ReplyDump.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "Serial.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the command-line tool in-process against a simulated device and checks exit codes, output
// text, files written and the bytes that crossed the line. The fixture starts a simulator on its
// own port for each test, and its run helper turns a list of arguments into a code plus the
// captured stdout and stderr. Tests set the simulator's memory and faults first, run commands,
// then read back what it received, since its record of bytes and frames grows from run to run. A
// second fixture adds a free choice of port and a clock that moves only when the tool sleeps, for
// the waits on a port that is not there yet.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Each test gets a new fixture, so a simulator's memory, faults and record start afresh. Within
// one test they carry over: faults set for one run stay in force until SetFaults is called again,
// and byte or frame counts have to be taken relative to what was there before.
class CliDeviceTest : public ::testing::Test {
protected:
    // The simulator's baud rate has to match the one Run passes. A pause is divided as whole
    // milliseconds, so 50 ms becomes 2 ms and 1 s becomes 50 ms. The 300 ms gap decides how long a
    // broken-off reply is waited for, and it shows up in expected messages as "0.3 s".
    void SetUp() override {
        SimulatorOptions options;
        options.baudRate = 115200;
        options.learnDelay = 0ms;
        m_device = std::make_unique<CPelionSimulator>(options);
        ASSERT_EQ(m_device->Start(), 0);
        m_environment.pauseLength = [](std::chrono::milliseconds nominal) { return nominal / 20; };
        m_environment.replyGap = 300ms;
    }
    void TearDown() override { m_device.reset(); }

    std::string Path(const std::string& name) const { return m_scratch / name; }
    std::string File(const std::string& name, const std::string& bytes) {
        return m_scratch.File(name, bytes);
    }
    // Reads in binary so that raw replies compare byte for byte. A file that cannot be opened
    // gives an empty string, the same as an empty file, so a comparison with "" does not prove
    // that the file exists.
    std::string ReadBack(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string ProfileFile(const std::string& name, const CPelionMode& record) {
        return File(name, profile::Write(record));
    }

    // The command with the test device's port and 115200 baud.
    Result Run(std::vector<std::string> args) {
        // The port options go in right after the command word, so args must hold at least that
        // word: {"download", "-o", x} becomes download --port P --baud 115200 -o x. The vector was
        // taken by value, so the caller's list stays as it was and can be passed again.
        args.insert(args.begin() + 1, {"--port", m_device->PortPath(), "--baud", "115200"});
        std::ostringstream out, err;
        const int code = cli::Run(args, out, err, m_environment);
        return {code, out.str(), err.str()};
    }

    // Has to be declared before m_dataHome: members are initialised in the order of declaration,
    // and m_dataHome's initialiser calls Path, which reads this folder. They are destroyed in
    // reverse, so the environment variable is given up while the folder still exists.
    ScratchFolder m_scratch;
    // Downloads and uploads keep their backups here, never in the user's folder.
    ScopedEnv m_dataHome{"XDG_DATA_HOME", Path("data")};
    std::unique_ptr<CPelionSimulator> m_device;
    cli::Environment m_environment;
};

// The reference record as the device holds it after an upload of its frames.
CDeviceMemory ReferenceDevice() { return AfterUpload(ReferenceRecord()); }

TEST_F(CliDeviceTest, DownloadEqualsDecodeOfTheRawReply) {
    m_device->SetMemory(ReferenceDevice());
    const Result r = Run({"download", "-o", Path("device.json"), "--raw", Path("reply.bin")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");  // not a terminal: no progress
    EXPECT_EQ(m_device->Received(), "#GPRS2#");
    EXPECT_EQ(ReadBack("reply.bin"), "#GPRS2#" + ReferenceDevice().Dump() + "END");

    std::ostringstream decoded, err;
    ASSERT_EQ(cli::Run({"decode", Path("reply.bin")}, decoded, err), 0) << err.str();
    EXPECT_EQ(ReadBack("device.json"), decoded.str());
    const CPelionMode record = profile::Parse(ReadBack("device.json"));
    EXPECT_EQ(record.m_admin.ToUtf8(), "55501234");
    EXPECT_EQ(record.m_guests[249].ToUtf8(), "5550250");

    // Outputs are regular files: a device or a pipe is refused before the
    // device is asked, and stays as it was.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    for (const std::string& output : {std::string("/dev/full"), Path("fifo")}) {
        for (const char* option : {"-o", "--raw", "--trace"}) {
            SCOPED_TRACE(output + " " + option);
            const std::string received = m_device->Received();
            const Result refused = Run({"download", option, output});
            EXPECT_EQ(refused.code, cli::kExitBadInput);
            EXPECT_EQ(refused.err,
                      "torvane-cli: " + output + ": not a regular file; nothing was sent\n");
            EXPECT_EQ(m_device->Received(), received);
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_fifo(Path("fifo")));

    // Without -o the profile goes to stdout.
    const Result toStdout = Run({"download"});
    ASSERT_EQ(toStdout.code, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, decoded.str());
}

TEST_F(CliDeviceTest, EveryFileItWritesIsPrivateAndAnOutputLinkStays) {
    m_device->SetMemory(ReferenceDevice());
    // With a umask of 0 the system takes no permission bits away, so a mode of 0600 can only come
    // from the tool itself. Under a usual umask, a file created too openly could be hidden by the
    // mask.
    const ScopedUmask scoped(0);
    const Result r = Run({"download", "-o", Path("device.json"), "--raw", Path("reply.bin"),
                          "--trace", Path("trace.log")});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* name : {"device.json", "reply.bin", "trace.log"}) {
        EXPECT_EQ(ModeOf(Path(name)), 0600) << name;
    }
    std::ostringstream out, err;
    // The built-in simulator writes a memory file of its own, so it is covered here along with the
    // profile it produces.
    ASSERT_EQ(cli::Run({"download", "--port", "sim", "--sim-memory", Path("memory.bin"), "-o",
                        Path("sim.json")},
                       out, err, m_environment),
              0)
        << err.str();
    EXPECT_EQ(ModeOf(Path("memory.bin")), 0600);
    EXPECT_EQ(ModeOf(Path("sim.json")), 0600);

    // A file the user shared keeps its mode; a link keeps pointing at it.
    ASSERT_EQ(::chmod(Path("device.json").c_str(), 0644), 0);
    // The link's target is relative and resolves inside the scratch folder, to the file that has
    // just been made 0644. The memory is emptied next, so an empty administrator in device.json
    // shows that the second download wrote through the link and did not leave the old content
    // there.
    fs::create_symlink("device.json", Path("site.json"));
    m_device->SetMemory(CDeviceMemory());
    const Result again = Run({"download", "-o", Path("site.json")});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(fs::is_symlink(Path("site.json")));
    EXPECT_EQ(ModeOf(Path("device.json")), 0644);
    EXPECT_EQ(profile::Parse(ReadBack("device.json")).m_admin.ToUtf8(), "");
}

// Whatever the device sends, the profile a download writes is what `decode`
// makes of the reply it saved. A reply that stops short after an "END" ends
// once the line has been silent for the gap, with the fields it reached and
// the mark of a short dump; one that stops without any "END" is no dump: the
// files the user had keep their bytes.
TEST_F(CliDeviceTest, ADownloadsProfileIsDecodeOfItsRawReply) {
    struct Row {
        const char* what;
        SimulatorFaults faults;
        CDeviceMemory memory;
        int code;
        std::string message;  // on stderr; empty: nothing
    };
    const std::string port = m_device->PortPath();
    SimulatorFaults endInside;
    endInside.endInsideImageAt = 1500;
    CDeviceMemory unusedEnd = ReferenceDevice();
    for (std::size_t i = 0; i < 3; ++i)
        unusedEnd.SetByte(0x00D8 + i, static_cast<std::uint8_t>("END"[i]));
    SimulatorFaults cut;
    cut.shortDump = 200;
    const auto withoutEnd = [](int bytes) {
        SimulatorFaults faults;
        faults.shortDump = bytes;
        faults.neverSendEnd = true;
        return faults;
    };
    const auto noEnd = [&](int bytes) {
        return "torvane-cli: " + port + ": the reply stopped after " + std::to_string(7 + bytes) +
               " bytes without its end\n";
    };
    SimulatorFaults noise;
    noise.noiseBeforeReply = "AT\r\nOK END #GPRS";
    SimulatorFaults echo;
    echo.echo = true;
    SimulatorFaults echoNoise = echo;
    echoNoise.noiseBeforeReply = "\r\nOK\r\n";
    const Row rows[] = {
        {"whole", {}, ReferenceDevice(), 0, ""},
        {"END inside the image, in a guest slot", endInside, ReferenceDevice(),
         cli::kExitShortDump,
         "warning: the reply holds values the field checks refuse, marked in \"refusedValues\": "
         "Guest 207: digits only, up to 7"},
        {"a line that echoes", echo, ReferenceDevice(), 0, ""},
        {"a line that echoes, with noise", echoNoise, ReferenceDevice(), 0, ""},
        {"END in unused memory", {}, unusedEnd, 0, ""},
        {"a short dump", cut, ReferenceDevice(), cli::kExitShortDump,
         "warning: short dump, 1616 of 1816 bytes missing"},
        {"no END after 0 bytes", withoutEnd(0), ReferenceDevice(), cli::kExitNoAnswer, noEnd(0)},
        {"no END after 1 byte", withoutEnd(1), ReferenceDevice(), cli::kExitNoAnswer, noEnd(1)},
        {"no END after 500 bytes", withoutEnd(500), ReferenceDevice(), cli::kExitNoAnswer,
         noEnd(500)},
        {"no END after 1815 bytes", withoutEnd(1815), ReferenceDevice(), cli::kExitNoAnswer,
         noEnd(1815)},
        {"noise before the marker", noise, ReferenceDevice(), 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_device->SetFaults(row.faults);
        m_device->SetMemory(row.memory);
        File("device.json", "the user's profile");
        File("reply.bin", "the user's reply");
        const Result r = Run({"download", "-o", Path("device.json"), "--raw", Path("reply.bin"),
                              "--trace", Path("trace.log")});
        EXPECT_EQ(r.code, row.code) << r.err;
        if (row.message.empty()) {
            EXPECT_EQ(r.err, "");
        } else if (row.code == cli::kExitNoAnswer) {
            EXPECT_EQ(r.err, row.message);
        } else {
            EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        }
        // The trace has every byte that came, whatever became of them.
        EXPECT_NE(ReadBack("trace.log").find(" < "), std::string::npos);
        if (row.code == cli::kExitNoAnswer) {
            EXPECT_EQ(ReadBack("device.json"), "the user's profile");
            EXPECT_EQ(ReadBack("reply.bin"), "the user's reply");
            continue;
        }
        std::ostringstream decoded, err;
        EXPECT_EQ(cli::Run({"decode", Path("reply.bin")}, decoded, err), row.code) << err.str();
        EXPECT_EQ(ReadBack("device.json"), decoded.str());
        // The fields the reply reached are there, whole or short; a short
        // one says how many settings bytes came.
        const CPelionMode record = profile::Parse(ReadBack("device.json"));
        EXPECT_EQ(record.m_admin.ToUtf8(), "55501234");
        EXPECT_EQ(record.m_guests[1].ToUtf8(), "5550002");
        const bool shortDump = row.faults.shortDump >= 0;
        EXPECT_EQ(record.m_guests[249].ToUtf8(), shortDump ? "" : "5550250");
        EXPECT_EQ(record.m_password.ToUtf8(), "80726");
        EXPECT_EQ(record.m_dumpMissing, shortDump ? DumpLayout::kSize - 200 : 0u);
        EXPECT_EQ(ReadBack("device.json").find("\"shortDump\": 200") != std::string::npos,
                  shortDump);
    }
}

TEST_F(CliDeviceTest, UploadThenDownloadRoundTripsTheWorkedExample) {
    const std::string file = ProfileFile("example.json", ReferenceRecord());
    const Result up = Run({"upload", file});
    ASSERT_EQ(up.code, 0) << up.err;
    EXPECT_EQ(up.out, "sent 69 of 69 frames\n");
    CPelionMode record = ReferenceRecord();
    const std::vector<std::string> recordFrames = record.EncodeFrames();
    EXPECT_EQ(m_device->Frames(), recordFrames);
    EXPECT_EQ(Occurrences(m_device->Received(), "#GPRS1#"), 69u);

    const Result down = Run({"download"});
    ASSERT_EQ(down.code, 0) << down.err;
    EXPECT_EQ(down.out, profile::Write(ReferenceRecord()));
}

TEST_F(CliDeviceTest, ChangesOnlyAfterAOneGuestEditSendsThatGuestsFrame) {
    m_device->SetMemory(ReferenceDevice());
    CPelionMode edited = ReferenceRecord();
    edited.m_guests[61] = u"5550061";  // the first slot of page 2, in frame 20
    const Result r =
        Run({"upload", ProfileFile("edited.json", edited), "--changes-only", "--verify"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "sent 1 of 1 frame (of the device's 69)\nthe device holds the profile\n");

    const std::vector<std::string> editedFrames = edited.EncodeFrames();
    ASSERT_EQ(m_device->Frames().size(), 1u);
    EXPECT_EQ(m_device->Frames()[0], editedFrames[20]);
    // On the line: the download, one frame, the verifying download.
    EXPECT_EQ(m_device->Received(), "#GPRS2##GPRS1#" + editedFrames[20] + "#GPRS2#");

    // Nothing left to change: nothing is sent.
    const Result again = Run({"upload", Path("edited.json"), "--changes-only"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "nothing to send: the device already holds the profile\n");
    EXPECT_EQ(m_device->Frames().size(), 1u);
}

// Names stay on the computer: verify and a dry run name the guests they
// list, and the bytes on the line are those of the profile without names.
TEST_F(CliDeviceTest, NamesShowInVerifyAndDryRunAndNeverReachTheLine) {
    m_device->SetMemory(ReferenceDevice());
    // The two names come from different places: the guest being replaced is known only to the
    // phone book, and the new guest only to the profile file. The expected line therefore shows
    // that both sources are consulted.
    phone_book::Learn(phone_book::Path(), {{"5550001", "Marco"}});
    CPelionMode edited = ReferenceRecord();
    edited.m_guests[0] = u"6100592";
    const std::string named = File("named.json", profile::Write(edited, {{"6100592", "Anna"}}));
    const std::string plain = ProfileFile("plain.json", edited);
    const std::string line = "Guest 1: 5550001 (Marco) -> 6100592 (Anna)\n";

    const Result verify = Run({"verify", named});
    EXPECT_EQ(verify.code, cli::kExitDifferent) << verify.err;
    EXPECT_EQ(verify.out, line + "1 setting differs, carried by 1 of the 69 frames\n");
    const Result json = Run({"verify", named, "--json"});
    // In this initialiser the pairs make one object and the additional outer braces make an array
    // around it. The comparison thus also demands that the list of changes has exactly one entry.
    EXPECT_EQ(nlohmann::json::parse(json.out).at("ports").at(0).at("changes"),
              (nlohmann::json{{{"setting", "Guest 1"},
                               {"key", "guests[0]"},
                               {"from", "5550001"},
                               {"to", "6100592"},
                               {"fromName", "Marco"},
                               {"toName", "Anna"}}}))
        << json.out;
    const Result dry = Run({"upload", named, "--changes-only", "--dry-run", "--no-backup"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    // Only the start of the output is compared, because the list of changes comes first and is
    // followed by the frame summary and the frame's bytes.
    EXPECT_EQ(dry.out.substr(0, line.size()), line);

    // Received keeps growing, so each upload's bytes are cut out by position: from start for the
    // named profile, and from the end of that stretch for the plain one. --no-backup keeps the
    // first reading of the device out, leaving only commands and frames to compare.
    const std::size_t start = m_device->Received().size();
    ASSERT_EQ(Run({"upload", named, "--no-backup"}).code, 0);
    const std::string withNames = m_device->Received().substr(start);
    ASSERT_EQ(Run({"upload", plain, "--no-backup"}).code, 0);
    EXPECT_EQ(m_device->Received().substr(start + withNames.size()), withNames);
    EXPECT_EQ(Occurrences(withNames, "#GPRS1#"), 69u);
}

// A profile moved to another computer keeps the names: download and decode
// write the phone book's names of the guests they list, and only those.
TEST_F(CliDeviceTest, DownloadAndDecodeCarryThePhoneBooksNamesOfTheirGuests) {
    m_device->SetMemory(ReferenceDevice());
    // The second entry belongs to no guest on the device. It must be left out of the profile, or a
    // download would pass on phone book entries that have nothing to do with this device. The
    // comma in the first name checks that it survives being written and parsed.
    phone_book::Learn(phone_book::Path(), {{"5550001", "Rossi, Anna"}, {"6100592", "Moved Out"}});
    const Result r = Run({"download", "-o", Path("device.json"), "--raw", Path("reply.bin")});
    ASSERT_EQ(r.code, 0) << r.err;
    const profile::Parsed downloaded = profile::ParseGiven(ReadBack("device.json"));
    EXPECT_EQ(downloaded.names, (phone_book::Names{{"5550001", "Rossi, Anna"}}));

    std::ostringstream decoded, err;
    ASSERT_EQ(cli::Run({"decode", Path("reply.bin")}, decoded, err), 0) << err.str();
    EXPECT_EQ(decoded.str(), ReadBack("device.json"));
}

TEST_F(CliDeviceTest, ADryRunListsWhatWouldChangeAndPutsNoFrameOnTheLine) {
    m_device->SetMemory(ReferenceDevice());
    CPelionMode edited = ReferenceRecord();
    edited.m_guests[61] = u"5550061";  // frame 20
    const std::string file = ProfileFile("edited.json", edited);
    const std::string held = ReferenceRecord().m_guests[61].ToUtf8();
    const std::vector<std::string> editedFrames = edited.EncodeFrames();

    const Result r = Run({"upload", file, "--changes-only", "--dry-run", "--no-backup"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Ten bit times a byte at 115200 baud and the pauses of 50 ms and 1 s.
    EXPECT_EQ(r.out, "Guest 62: " + (held.empty() ? std::string("(empty)") : held) +
                         " -> 5550061\nwould send 1 of the 69 frames, in about 1.1 s; nothing "
                         "was sent:\n" +
                         HexText(editedFrames[20]) + "\n");
    EXPECT_EQ(m_device->Received(), "#GPRS2#") << "the download only";

    // A whole upload needs nothing from the device: the port is opened, and
    // stays quiet.
    const Result whole = Run({"upload", file, "--dry-run"});
    ASSERT_EQ(whole.code, 0) << whole.err;
    EXPECT_NE(whole.out.find("would send 69 of the 69 frames"), std::string::npos) << whole.out;
    EXPECT_EQ(Occurrences(whole.out, "\n"), 70u);
    EXPECT_EQ(m_device->Received(), "#GPRS2#");
    EXPECT_TRUE(m_device->Frames().empty());
    EXPECT_EQ(m_device->Memory().Dump(), ReferenceDevice().Dump());

    // A port that cannot be opened promises nothing.
    std::ostringstream missingOut, missingErr;
    EXPECT_EQ(cli::Run({"upload", "--port", Path("no-such-port"), file, "--dry-run"}, missingOut,
                       missingErr, m_environment),
              cli::kExitPort);
    EXPECT_EQ(missingOut.str().find("would send"), std::string::npos) << missingOut.str();
    EXPECT_NE(missingErr.str().find("nothing was sent"), std::string::npos) << missingErr.str();

    // A dry run verifies nothing.
    EXPECT_EQ(Run({"upload", file, "--dry-run", "--verify"}).code, cli::kExitBadInput);
}

TEST_F(CliDeviceTest, UploadAndDownloadKeepBackupsToRestoreFrom) {
    m_device->SetMemory(ReferenceDevice());
    const std::string folder = backups::Folder();
    // Asserted before any command runs, so that a wrong folder ends the test at once and the
    // backups are not written somewhere else.
    ASSERT_EQ(folder, Path("data") + "/Torvane/backups");
    // Returns the kinds of the kept sets in the order List gives them, newest first, and checks on
    // the way that each set names the simulator's port.
    const auto kinds = [&] {
        std::vector<std::string> listed;
        for (const backups::Set& set : backups::List(folder)) {
            EXPECT_EQ(set.port, m_device->PortPath()) << set.stamp;
            listed.push_back(set.kind);
        }
        return listed;
    };

    const Result down = Run({"download"});
    ASSERT_EQ(down.code, 0) << down.err;
    ASSERT_EQ(kinds(), std::vector<std::string>{"download"});
    const backups::Set first = backups::List(folder)[0];
    ASSERT_EQ(first.paths.size(), 3u);  // bin, json, port
    // The backup's profile is the same text the user got on stdout, and its raw half is the
    // complete reply with marker and end, so it could be decoded again later.
    EXPECT_EQ(profile::ReadFile(first.paths[1]), down.out);
    EXPECT_EQ(profile::ReadFile(first.paths[0]), "#GPRS2#" + ReferenceDevice().Dump() + "END");
    EXPECT_EQ(ModeOf(first.paths[1]), 0600);
    // The data folders it made are private too.
    for (const std::string& made : {folder, Path("data") + "/Torvane", Path("data")}) {
        EXPECT_EQ(ModeOf(made), 0700) << made;
    }

    // Before it writes, the upload reads and keeps what the device held,
    // then keeps what it sends.
    CPelionMode edited = ReferenceRecord();
    edited.m_admin = u"55509999";
    const Result up = Run({"upload", ProfileFile("edited.json", edited)});
    ASSERT_EQ(up.code, 0) << up.err;
    // The first request belongs to the download above and the second to the upload, which reads
    // the device before its first frame. The 14 characters are those two commands of 7 each, with
    // no "#GPRS1#" between them.
    EXPECT_EQ(m_device->Received().substr(0, 14), "#GPRS2##GPRS2#");
    ASSERT_EQ(kinds(), (std::vector<std::string>{"upload", "download", "download"}));
    const std::vector<backups::Set> sets = backups::List(folder);
    // Newest first, sets[0] is the profile that was sent and sets[1] the state read just before
    // it. An upload's set has its profile at paths[0], while a download's has the raw reply there
    // and the profile at paths[1], hence the different indexes.
    EXPECT_EQ(profile::ReadFile(sets[0].paths[0]), profile::Write(edited));
    const std::string before = sets[1].paths[1];
    EXPECT_EQ(profile::ReadFile(before), profile::Write(ReferenceRecord()));

    // The backup puts back what the device held; --no-backup keeps nothing
    // and reads nothing first.
    const std::size_t received = m_device->Received().size();
    const Result restore = Run({"upload", before, "--no-backup"});
    ASSERT_EQ(restore.code, 0) << restore.err;
    EXPECT_EQ(Occurrences(m_device->Received().substr(received), "#GPRS2#"), 0u);
    const Result check = Run({"download", "--no-backup"});
    ASSERT_EQ(check.code, 0) << check.err;
    EXPECT_EQ(check.out, profile::Write(ReferenceRecord()));
    // Still three sets: neither the upload nor the download with --no-backup added one.
    EXPECT_EQ(kinds().size(), 3u);

    // The listing shows them, newest first.
    std::ostringstream out, err;
    ASSERT_EQ(cli::Run({"backups"}, out, err), 0) << err.str();
    EXPECT_EQ(Occurrences(out.str(), "\n"), 3u);
    EXPECT_LT(out.str().find("\tupload\t"), out.str().find("\tdownload\t"));
}

// The profile's text with the keys taken out.
std::string Without(const CPelionMode& record, const std::vector<std::string>& keys) {
    // The ordered variant keeps the keys in the order the profile was written in, so the result
    // differs from a real profile only by the keys that were removed. Erasing a key that is absent
    // does nothing.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(profile::Write(record));
    for (const std::string& key : keys) json.erase(key);
    return json.dump(2);
}

// A setting the profile leaves out keeps the device's own value, full and
// changes-only, and with --no-backup the device is still read for it; one
// written out empty is sent, and named.
TEST_F(CliDeviceTest, AProfileThatLeavesTheAdministratorOutKeepsTheDevicesOwn) {
    CPelionMode edited = ReferenceRecord();
    edited.m_guests[3] = u"5550444";
    const std::string file = File("no-admin.json", Without(edited, {"admin"}));
    CPelionMode expected = edited;  // the device's admin is the reference's
    // The first list spells out its type so that the element type can be deduced; the braced lists
    // after it are then converted to it. The three cases are a full upload, one with changes only,
    // and one that keeps no backup.
    for (const std::vector<std::string>& how :
         {std::vector<std::string>{}, {"--changes-only"}, {"--no-backup"}}) {
        SCOPED_TRACE(testing::PrintToString(how));
        m_device->SetMemory(ReferenceDevice());
        const Result dry = Run({"upload", file, "--dry-run"});
        ASSERT_EQ(dry.code, 0) << dry.err;
        // rfind with a start position of 0 can only match at the very beginning, which makes this
        // a test for a prefix. The change is listed although --changes-only is absent: the missing
        // administrator makes the tool read the device, and so it can compare.
        EXPECT_EQ(dry.out.rfind("Guest 4: (empty) -> 5550444\nwould send ", 0), 0u) << dry.out;

        std::vector<std::string> args{"upload", file, "--verify"};
        args.insert(args.end(), how.begin(), how.end());
        const Result up = Run(args);
        ASSERT_EQ(up.code, 0) << up.err;
        EXPECT_NE(up.out.find("the device holds the profile\n"), std::string::npos) << up.out;
        // Compares the whole image with that of a full upload of the expected record. A missing
        // administrator sent as an empty value would show up here as a difference.
        EXPECT_EQ(m_device->Memory().Dump(), AfterUpload(expected).Dump());
        EXPECT_EQ(m_device->Received().substr(0, 7), "#GPRS2#");
    }

    // Written out empty, it is the user's word: sent, and named.
    m_device->SetMemory(ReferenceDevice());
    CPelionMode emptied = ReferenceRecord();
    emptied.m_admin = u"";
    const std::string empty = ProfileFile("empty-admin.json", emptied);
    const Result dry = Run({"upload", empty, "--dry-run", "--changes-only"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.out.rfind("Phone Number 1: 55501234 -> (empty)\nwould send 1 of the 69", 0), 0u)
        << dry.out;
    const Result up = Run({"upload", empty, "--changes-only"});
    ASSERT_EQ(up.code, 0) << up.err;
    // The length byte is zero; the old digits stay behind it, unread.
    EXPECT_TRUE(
        profile::Compare(profile::DecodeSettings(m_device->Memory().Dump()), emptied).empty());

    // frames needs every setting.
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run({"frames", file}, out, err), cli::kExitBadInput);
    EXPECT_EQ(err.str(),
              "torvane-cli: " + file + ": leaves out admin; frames needs every setting\n");
    EXPECT_EQ(out.str(), "");
}

// A profile made from a short dump is refused, before the port is opened,
// by everything that would send it; nothing reaches the device.
TEST_F(CliDeviceTest, AProfileMadeFromAShortDumpIsSentByNothing) {
    m_device->SetMemory(ReferenceDevice());
    SimulatorFaults cut;
    // 20 bytes are too few to reach the administrator, whereas the 200 of the earlier test were
    // enough. Profiles with such gaps would overwrite good settings with empty ones if they could
    // be sent.
    cut.shortDump = 20;
    m_device->SetFaults(cut);
    const Result down = Run({"download", "-o", Path("site.json")});
    ASSERT_EQ(down.code, cli::kExitShortDump) << down.err;
    // The fault is lifted before the uploads, so a refusal below comes from the mark in the file
    // and not from another short reply.
    m_device->SetFaults({});
    const std::string file = Path("site.json");
    EXPECT_NE(ReadBack("site.json").find("\"shortDump\": 20,"), std::string::npos);
    const std::size_t received = m_device->Received().size();
    const std::string refusal = "torvane-cli: " + file +
                                ": made from a short dump: only 20 of the 1816 settings bytes came";
    const std::string remedy =
        "; download again, or remove \"shortDump\" after checking every field by hand\n";
    // The mark outweighs each of these options, --no-backup and --dry-run included. The frames
    // command further down gives the same reason, but without "nothing was sent", since it does
    // not send.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"upload", file},
                                                 {"upload", file, "--dry-run"},
                                                 {"upload", file, "--changes-only"},
                                                 {"upload", file, "--no-backup"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Result r = Run(args);
        EXPECT_EQ(r.code, cli::kExitBadInput);
        EXPECT_EQ(r.err, refusal + ", nothing was sent" + remedy);
        EXPECT_EQ(r.out, "");
    }
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run({"frames", file}, out, err), cli::kExitBadInput);
    EXPECT_EQ(err.str(), refusal + remedy);
    EXPECT_EQ(out.str(), "");
    // The number of received bytes has not moved since the download, so not even a request to read
    // the device went out.
    EXPECT_EQ(m_device->Received().size(), received);
    EXPECT_EQ(m_device->Memory().Dump(), ReferenceDevice().Dump());

    // With the mark taken out by hand, it is the user's profile.
    const CPelionMode checked = profile::Parse(ReadBack("site.json"));
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(ReadBack("site.json"));
    json.erase("shortDump");
    json["relayOnTime"] = "00001";
    std::ostringstream frames, framesErr;
    EXPECT_EQ(cli::Run({"frames", File("checked.json", json.dump())}, frames, framesErr), 0)
        << framesErr.str();
    EXPECT_EQ(checked.m_admin.ToUtf8(), "");
}

// A full upload reads the device first; when that read fails or comes back
// short, nothing is written, and the run says so, in --json too.
TEST_F(CliDeviceTest, AShortOrFailedBackupReadStopsTheUploadBeforeItsFirstFrame) {
    const std::string file = ProfileFile("example.json", ReferenceRecord());
    struct Row {
        const char* what;
        SimulatorFaults faults;
        std::vector<std::string> options;
        int code;
        std::string first;  // the lines on stderr before the last, after the port
    };
    const std::string port = m_device->PortPath();
    // The counts follow from the fault: 7 bytes of marker, 20 of the image and 3 of "END" are the
    // 30 that arrived, and 1816 - 20 = 1796 are missing. When the end is held back as well, 27
    // bytes arrive.
    const std::string kShortLines =
        "the reply stopped for more than 0.3 s (30 bytes arrived); it ends there as a short "
        "reply\ntorvane-cli: " +
        port + ": warning: short dump, 1796 of 1816 bytes missing, read as zero bytes";
    SimulatorFaults cut;
    cut.shortDump = 20;
    SimulatorFaults noEnd = cut;
    noEnd.neverSendEnd = true;
    const Row rows[] = {
        {"short, full", cut, {}, cli::kExitShortDump, kShortLines},
        {"short, changes only", cut, {"--changes-only"}, cli::kExitShortDump, kShortLines},
        {"without its end",
         noEnd,
         {},
         cli::kExitNoAnswer,
         "the reply stopped after 27 bytes without its end"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_device->SetMemory(ReferenceDevice());
        m_device->SetFaults(row.faults);
        std::vector<std::string> args{"upload", file};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const Result r = Run(args);
        EXPECT_EQ(r.code, row.code);
        const std::string why = row.code == cli::kExitShortDump
                                    ? "the device's settings came back short"
                                    : "the device could not be read first";
        // Two lines are expected, each starting with the port: first what went wrong with the
        // reply, then what it means for the upload. The second is chosen by exit code, because a
        // short reply and a failed one are different things to the user.
        EXPECT_EQ(r.err, "torvane-cli: " + port + ": " + row.first + "\ntorvane-cli: " + port +
                             ": " + why + "; nothing was sent\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Occurrences(m_device->Received(), "#GPRS1#"), 0u);

        // Runs the same upload again for the machine-readable report. The fault is still in force,
        // so it has to fail in the same way.
        args.push_back("--json");
        const Result json = Run(args);
        EXPECT_EQ(json.code, row.code);
        const nlohmann::json report = nlohmann::json::parse(json.out);
        const nlohmann::json& only = report.at("ports").at(0);
        EXPECT_EQ(only.at("frames"), (nlohmann::json{{"sent", 0}})) << only.dump();
        // The report carries only the first line of the error. When row.first holds no line break,
        // find returns npos and substr takes the whole text, so the expression serves both kinds
        // of row.
        EXPECT_EQ(only.at("message"), row.first.substr(0, row.first.find('\n'))) << only.dump();
        EXPECT_EQ(Occurrences(m_device->Received(), "#GPRS1#"), 0u);
    }
    // --no-backup is the way past, for a profile that gives every setting.
    const Result past = Run({"upload", file, "--no-backup"});
    EXPECT_EQ(past.code, 0) << past.err;
    EXPECT_EQ(past.out, "sent 69 of 69 frames\n");
}

// A stop or a failed download leaves the files the user had byte for byte
// and makes no new ones; the trace is written all the same.
TEST_F(CliDeviceTest, AStopOrAFailedDownloadLeavesTheUsersFilesAsTheyWere) {
    const Pty line;
    ASSERT_FALSE(line.Path().empty());
    const int peer = line.Master();
    const std::string& stalling = line.Path();
    // Answers every download with half a reply, then nothing.
    std::atomic<bool> done{false};
    // Counts the half replies sent. The main thread watches it to learn that a run has got as far
    // as its reply, and it is atomic because two threads use it.
    std::atomic<int> answered{0};
    std::thread device([peer, &done, &answered] {
        std::string heard;
        char byte = 0;
        while (!done) {
            pollfd in{peer, POLLIN, 0};
            // The poll ends after 20 ms at the latest, so the loop notices done even when nothing
            // arrives. A failed read only starts the next round, because this one thread has to
            // serve all the runs that follow one another on the line.
            if (::poll(&in, 1, 20) != 1 || ::read(peer, &byte, 1) != 1) continue;
            heard += byte;
            // heard is not cleared between runs, so the end of the text is checked. A search
            // through all of it would find the first request again on every later byte and answer
            // too often.
            if (heard.ends_with("#GPRS2#")) {
                const std::string part = "#GPRS2#" + std::string(500, '\x01');
                (void)!::write(peer, part.data(), part.size());
                ++answered;
            }
        }
    });
    struct Row {
        const char* what;
        bool stop;
        int code;
    };
    const Row rows[] = {{"a reply without its end", false, cli::kExitNoAnswer},
                        {"a stop in the middle of the reply", true, cli::kExitStopped}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        File("kept.json", "the user's profile\n");
        File("kept.bin", "the user's reply");
        // The trace of the previous row is removed, so that the file found at the end must have
        // been written by this row's run.
        fs::remove(Path("trace.log"));
        cli::CStopToken stop;
        // Each row works on a copy, so the changed gap and the stop token do not spill over into
        // the next one. The gap is raised to 30 s because at 300 ms the silence after the half
        // reply could end the run before the stop is requested.
        cli::Environment environment = m_environment;
        if (row.stop) {
            environment.replyGap = 30s;
            environment.stop = &stop;
        }
        std::ostringstream out, err;
        // Read before the run starts, so that the wait below is satisfied by this run's half reply
        // and not by an earlier one.
        const int before = answered;
        auto running = std::async(std::launch::async, [&] {
            return cli::Run({"download", "--port", stalling, "-o", Path("kept.json"), "--raw",
                             Path("kept.bin"), "--trace", Path("trace.log")},
                            out, err, environment);
        });
        if (row.stop) {
            // Once the half reply is on its way in.
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (answered == before && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
            ASSERT_GT(answered, before);
            stop.Request();
        }
        // The time limit turns a run that does not end into a failed assertion here, and only then
        // is get called, which would otherwise block for as long as the run lasts.
        ASSERT_EQ(running.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(running.get(), row.code) << err.str();
        EXPECT_EQ(out.str(), "");
        // Nor is a new file made.
        std::ostringstream out2, err2;
        // The same environment is used again. In the stop row its token has already been
        // requested, so this run is expected to end as stopped too, and in both rows the two new
        // names must not appear.
        EXPECT_EQ(cli::Run({"download", "--port", stalling, "-o", Path("new.json"), "--raw",
                            Path("new.bin")},
                           out2, err2, environment),
                  row.code);
        EXPECT_EQ(ReadBack("kept.json"), "the user's profile\n");
        EXPECT_EQ(ReadBack("kept.bin"), "the user's reply");
        // Nothing new next to them, the trace aside.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_scratch.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // Lists the folder in full, so that a temporary or half-written file under any other name
        // would be noticed as well. The sorting is needed because a directory is read in no fixed
        // order.
        EXPECT_EQ(names, (std::vector<std::string>{"kept.bin", "kept.json", "trace.log"}));
        EXPECT_NE(ReadBack("trace.log").find(" > "), std::string::npos);
    }
    done = true;
    device.join();
}

TEST_F(CliDeviceTest, VerifyNamesTheFieldsTheDeviceChanged) {
    const std::string file = ProfileFile("example.json", ReferenceRecord());
    m_device->SetMemory(ReferenceDevice());
    const Result same = Run({"verify", file});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.out, "the device holds the profile\n");

    // The arrow points from the device's value to the profile's: hour 7 on the device against 12
    // in the file. The changed digit turns 5550002 into 9550002 in guests[1], shown as "Guest 2".
    // The two settings sit in different frames, hence 2 of the 69.
    CDeviceMemory changed = ReferenceDevice();
    changed.SetByte(0x00E9, 7);    // Set hour 12 -> 7
    changed.SetByte(0x0014, '9');  // guest slot 1's first digit
    m_device->SetMemory(changed);
    const Result r = Run({"verify", file});
    EXPECT_EQ(r.code, cli::kExitDifferent) << r.err;
    EXPECT_EQ(r.out,
              "Set Hour: 7 -> 12\n"
              "Guest 2: 9550002 -> 5550002\n"
              "2 settings differ, carried by 2 of the 69 frames\n");
    EXPECT_EQ(Occurrences(m_device->Received(), "#GPRS1#"), 0u);
}

TEST_F(CliDeviceTest, AProfileTheWindowWouldRefuseSendsNothing) {
    CPelionMode record = ReferenceRecord();
    record.m_admin = u"1234";
    record.m_setMinute = u"60";
    const Result r = Run({"upload", ProfileFile("bad.json", record)});
    EXPECT_EQ(r.code, cli::kExitBadInput);
    // Both faulty values are named in a single message, so the user can correct them in one go.
    // The values are checked before the line is used, as the empty record of received bytes shows.
    EXPECT_EQ(r.err,
              "torvane-cli: " + Path("bad.json") +
                  ": nothing was sent; these values are refused: Phone Number 1: 8 to 16 digits; "
                  "Set Minute: digits only, a number below 60\n");
    EXPECT_TRUE(m_device->Received().empty());
}

TEST_F(CliDeviceTest, RefusalsBeforeTheExchangePutNothingOnTheLine) {
    CPelionMode twice = ReferenceRecord();
    // guests[249] already holds 5550250, so this makes the same number appear twice in the list.
    // The other rows fail for a different reason: their output path lies in a folder that does not
    // exist.
    twice.m_guests[100] = u"5550250";
    const std::string file = ProfileFile("example.json", ReferenceRecord());
    const std::vector<std::string> refused[] = {
        {"upload", ProfileFile("twice.json", twice)},
        {"upload", file, "--trace", Path("missing/t.log")},
        {"verify", file, "--trace", Path("missing/t.log")},
        {"download", "--raw", Path("missing/reply.bin")},
    };
    for (const auto& args : refused) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, cli::kExitBadInput) << args.back() << ": " << r.err;
        EXPECT_EQ(Occurrences(r.err, "\n"), 1u) << r.err;
    }
    // Looked at once after all the rows: had any of them reached the exchange, even a request to
    // read would have left bytes here.
    EXPECT_EQ(m_device->Received(), "");
}

TEST_F(CliDeviceTest, AnErrorAtFrameKStopsAfterIt) {
    const std::string file = ProfileFile("example.json", ReferenceRecord());
    for (int k : {0, 4}) {
        SCOPED_TRACE(k);
        const std::size_t before = m_device->Frames().size();
        SimulatorFaults faults;
        // The simulator counts frames from 0 over its whole life, not per upload. In the first
        // pass before is 0 and frame 0 is refused; that leaves 1 frame, so in the second pass 1 +
        // 4 = 5 is the fifth frame of the new upload.
        faults.errorAtFrame = static_cast<int>(before) + k;
        m_device->SetFaults(faults);
        const Result r = Run({"upload", file});
        EXPECT_EQ(r.code, cli::kExitRefused) << r.err;
        EXPECT_EQ(r.err, "torvane-cli: " + m_device->PortPath() + ": the device refused frame " +
                             std::to_string(k + 1) + " of 69 (ERROR); no later frame was sent\n");
        // The refused frame counts as received, so k + 1 frames are expected: 1 in the first pass
        // and 5 in the second.
        EXPECT_EQ(m_device->Frames().size() - before, static_cast<std::size_t>(k + 1));
    }
}

TEST_F(CliDeviceTest, TimeOutsEndAWaitForASilentOrStoppingDevice) {
    // Nobody answers on this line.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string silent = ::ptsname(master);
    std::ostringstream out, err;
    const int code =
        cli::Run({"download", "--port", silent, "--timeout", "0.2"}, out, err, m_environment);
    ::close(master);
    EXPECT_EQ(code, cli::kExitNoAnswer);
    EXPECT_EQ(err.str(),
              "torvane-cli: " + silent +
                  ": no answer within 0.2 s (awaited the settings reply; 0 bytes arrived)\n");

    // The reply stops after 300 settings bytes and never goes on, without
    // any "END": once the gap has passed it is a failed exchange.
    const int peer = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::grantpt(peer), 0);
    ASSERT_EQ(::unlockpt(peer), 0);
    const std::string stalling = ::ptsname(peer);
    // Answers one request and ends. The master is closed only after the run has returned, because
    // closing it earlier would hang up the line, which is reported as a port failure and not as a
    // reply that stopped.
    std::thread device([peer] {
        std::string heard;
        char byte = 0;
        while (heard.find("#GPRS2#") == std::string::npos && ::read(peer, &byte, 1) == 1) {
            heard += byte;
        }
        const std::string part = "#GPRS2#" + std::string(300, '\x01');
        (void)!::write(peer, part.data(), part.size());
    });
    std::ostringstream out2, err2;
    const int stopped = cli::Run({"download", "--port", stalling}, out2, err2, m_environment);
    device.join();
    ::close(peer);
    EXPECT_EQ(stopped, cli::kExitNoAnswer);
    // 7 bytes of marker and 300 of settings give the 307 in the message.
    EXPECT_EQ(err2.str(),
              "torvane-cli: " + stalling + ": the reply stopped after 307 bytes without its end\n");
    EXPECT_EQ(out2.str(), "");

    // Learning without an answer.
    SimulatorFaults faults;
    faults.learn = SimulatorFaults::Learn::Silent;
    m_device->SetFaults(faults);
    const Result learn = Run({"learn", "--timeout", "0.2"});
    EXPECT_EQ(learn.code, cli::kExitNoAnswer);
    EXPECT_NE(learn.err.find("no learning answer within 0.2 s"), std::string::npos) << learn.err;
}

TEST_F(CliDeviceTest, LearnReportsWhatTheDeviceAnswered) {
    // The answers are told apart by exit code as well as by text: a device that reports failure
    // counts as a refusal, while one that ends without a result counts as no answer.
    struct Row {
        SimulatorFaults::Learn answer;
        int code;
        const char* out;
    };
    const Row rows[] = {{SimulatorFaults::Learn::Ok, 0, "learned\n"},
                        {SimulatorFaults::Learn::Er, cli::kExitRefused, "failed\n"},
                        {SimulatorFaults::Learn::None, cli::kExitNoAnswer, "no result\n"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.out);
        SimulatorFaults faults;
        faults.learn = row.answer;
        m_device->SetFaults(faults);
        const Result r = Run({"learn"});
        EXPECT_EQ(r.code, row.code) << r.err;
        EXPECT_EQ(r.out, row.out);
    }
}

// While stderr is a terminal, a wait for the device that shows nothing else
// says what it awaits and for how long; a script's pipe and --quiet hear
// nothing of it.
TEST_F(CliDeviceTest, ATerminalHearsWhatTheDeviceIsAwaitedFor) {
    m_device->SetMemory(ReferenceDevice());
    const std::string port = m_device->PortPath();
    struct Row {
        std::vector<std::string> args;
        bool terminal;
        std::string line;  // empty: no waiting line
    };
    const Row rows[] = {
        {{"download"}, true, "waiting for the device on " + port + ", up to 10 s"},
        {{"download", "--timeout", "2.5"},
         true,
         "waiting for the device on " + port + ", up to 2.5 s"},
        {{"learn"}, true, "waiting for the device to learn a remote on " + port + ", up to 60 s"},
        {{"download"}, false, ""},
        {{"learn"}, false, ""},
        {{"download", "--quiet"}, true, ""},
        {{"learn", "--quiet"}, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.front() + (row.terminal ? " on a terminal" : " on a pipe"));
        // Only the flag says that stderr is a terminal. The text still goes to a string stream, so
        // the control characters can be examined.
        m_environment.errIsTerminal = row.terminal;
        const Result r = Run(row.args);
        EXPECT_EQ(r.code, 0) << r.err;
        if (row.line.empty()) {
            EXPECT_EQ(r.err.find("waiting"), std::string::npos) << r.err;
        } else {
            // The line starts with a carriage return and ends with the sequence that erases the
            // rest of the row. A later text can therefore be drawn over it without leftovers.
            EXPECT_NE(r.err.find("\r" + row.line + "\x1b[K"), std::string::npos) << r.err;
        }
    }

    // A wait in vain: the line is ended before the message that says so.
    SimulatorFaults faults;
    faults.learn = SimulatorFaults::Learn::Silent;
    m_device->SetFaults(faults);
    m_environment.errIsTerminal = true;
    const Result silent = Run({"learn", "--timeout", "0.2"});
    EXPECT_EQ(silent.code, cli::kExitNoAnswer);
    // The line break after the erase sequence is what matters here: without it the error message
    // would be written on the same row as the waiting line.
    EXPECT_TRUE(silent.err.starts_with("\rwaiting for the device to learn a remote on " + port +
                                       ", up to 0.2 s\x1b[K\ntorvane-cli: " + port +
                                       ": no learning answer within 0.2 s"))
        << silent.err;
}

TEST_F(CliDeviceTest, PortFailuresExitSevenWithOneLine) {
    // The device hangs up in the middle of its reply.
    SimulatorFaults faults;
    faults.hangUpAfterBytes = 600;
    m_device->SetFaults(faults);
    // The reply breaks off after 600 bytes because the line itself goes away. That is a port
    // failure and not a missing answer, so neither the gap nor the timeout has a part in the
    // message.
    const Result hungUp = Run({"download"});
    EXPECT_EQ(hungUp.code, cli::kExitPort);
    EXPECT_EQ(hungUp.err, "torvane-cli: " + m_device->PortPath() +
                              ": the device hung up; check its cable and power, then try again\n");

    // This program holds the port itself.
    ASSERT_EQ(m_device->Stop(), 0);
    ASSERT_EQ(m_device->Start(), 0);
    CSerial holder;
    // Opened in this same process, so the message has to name this program and its own process
    // number.
    ASSERT_EQ(holder.Open(m_device->PortPath()), 0);
    const Result busy = Run({"download"});
    EXPECT_EQ(busy.code, cli::kExitPort);
    EXPECT_EQ(busy.err, "torvane-cli: " + m_device->PortPath() + ": The port " +
                            m_device->PortPath() + " is in use by " + PortHolder::ProgramName() +
                            " (process " + std::to_string(::getpid()) + ").\n");
    holder.Close();
}

// The driver's sentences, as the window shows them, one line each, exit 7.
TEST_F(CliDeviceTest, EveryFailedOpenSaysWhyAndExitsSeven) {
    const std::string file = File("profile.json", "{}");
    const std::string port = m_device->PortPath();
    // Must be alive for as long as the rows run, since the last of them depends on the port being
    // held. The assertion after it makes sure that the hold was obtained and that the row does not
    // meet a free port.
    PortHolder other(port, PortHolder::ELock::EExclusive);
    ASSERT_TRUE(other.Holding());
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {"no such port",
         {"--port", Path("no-such-port")},
         Path("no-such-port") + ": There is no port " + Path("no-such-port") + "."},
        {"not a serial port", {"--port", file}, file + ": " + file + " is not a serial port."},
        {"in use by another program",
         {"--port", port},
         port + ": The port " + port + " is in use by " + PortHolder::ProgramName() + " (process " +
             std::to_string(other.Pid()) + ")."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The short timeout limits the damage if one of these ports did open after all: the
        // learning would then give up after 0.2 s with a different exit code.
        std::vector<std::string> args{"learn", "--timeout", "0.2"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(args, out, err, m_environment), cli::kExitPort);
        EXPECT_EQ(err.str(), "torvane-cli: " + row.err + "\n");
    }
}

TEST_F(CliDeviceTest, LineSettingsTheDriverRefusesOrChangesAreNamed) {
    // 1.5 stop bits go with 5 data bits only.
    const Result refused = Run({"learn", "--stop-bits", "1.5"});
    EXPECT_EQ(refused.code, cli::kExitPort);
    EXPECT_EQ(refused.err, "torvane-cli: " + m_device->PortPath() + ": The driver of " +
                               m_device->PortPath() +
                               " refused the line setting 1.5 stop bits with 8 data bits.\n");
    // A pseudo-terminal runs 8 data bits without parity whatever it is given;
    // the exchange goes on.
    const Result changed = Run({"learn", "--data-bits", "7", "--parity", "Odd"});
    EXPECT_EQ(changed.code, 0) << changed.err;
    EXPECT_EQ(changed.err, "torvane-cli: " + m_device->PortPath() +
                               ": warning: The port " + m_device->PortPath() +
                               " does not run what was asked: it runs 8 data bits instead of 7, "
                               "No parity instead of Odd "
                               "parity.\n");
}

TEST_F(CliDeviceTest, ComPortNamesReachTheirDeviceNodes) {
    // Whatever this machine has at /dev/ttyS9, the name reaches it, not a
    // file called COM10 in the current folder.
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run({"learn", "--port", "COM10", "--timeout", "0.1"}, out, err, m_environment),
              cli::kExitPort);
    // COM names count from 1 and the device nodes from 0, so COM10 is /dev/ttyS9. The second check
    // makes sure that the name was not simply taken as its own path.
    EXPECT_NE(err.str().find("/dev/ttyS9"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("COM10 (COM10)"), std::string::npos) << err.str();
}

TEST_F(CliDeviceTest, TheBuiltInSimulatorKeepsItsMemoryFile) {
    const std::string memory = Path("memory.bin");
    std::ostringstream out, err;
    const std::string file = ProfileFile("example.json", ReferenceRecord());
    CPelionMode changed = ReferenceRecord();
    changed.m_guests[0] = u"5559999";
    // The first run creates the memory file and the second has to find the changes in it. Each
    // call starts a simulator of its own, so the file is the only thing that links them.
    ASSERT_EQ(cli::Run({"upload", "--port", "sim", "--sim-memory", memory,
                        ProfileFile("changed.json", changed), "--changes-only"},
                       out, err, m_environment),
              0)
        << err.str();
    // Started from factory settings: more than the one guest frame differed.
    EXPECT_NE(out.str(), "sent 1 of 1 frame (of the device's 69)\n");
    std::ostringstream verified, err2;
    EXPECT_EQ(cli::Run({"verify", "--port", "sim", "--sim-memory", memory, file}, verified, err2,
                       m_environment),
              cli::kExitDifferent)
        << err2.str();
    // Only the guest that was altered on purpose still differs from the reference, which shows
    // that the changes-only upload brought over everything else and that the file kept it.
    EXPECT_EQ(verified.str(),
              "Guest 1: 5559999 -> 5550001\n1 setting differs, carried by 1 of the 69 frames\n");
}

// The window's pacing, for real: one changed frame takes its 50 ms and 1 s.
TEST_F(CliDeviceTest, ChangesOnlyWithTheRealPauses) {
    // An empty function takes the place of the one from SetUp that shortens the pauses, so the
    // nominal lengths apply.
    m_environment.pauseLength = {};
    m_device->SetMemory(ReferenceDevice());
    CPelionMode edited = ReferenceRecord();
    edited.m_ssm = false;
    const Result r = Run(
        {"upload", ProfileFile("edited.json", edited), "--changes-only", "--trace", Path("t.log")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "sent 1 of 1 frame (of the device's 69)\n");

    // The trace: the download, then the command and, 50 ms later, the frame.
    std::map<std::string, double> written;
    std::istringstream trace(ReadBack("t.log"));
    for (std::string line; std::getline(trace, line);) {
        std::istringstream fields(line);
        double at = 0;
        std::string direction;
        fields >> at >> direction;
        std::string hex;
        std::getline(fields, hex);
        // The hex text still begins with the space that separates it from the direction, because
        // >> stops before it. substr(1) removes that space, so the keys match the ones looked up
        // below.
        if (direction == ">") written[hex.substr(1)] = at;
    }
    ASSERT_EQ(written.size(), 3u) << ReadBack("t.log");
    // This key and the one for the download request differ only in the sixth byte, 31 against 32.
    // The first check puts the download before the command, and the second measures the pause
    // between command and frame in seconds.
    const double command = written.at("23 47 50 52 53 31 23");
    const double frame = written.at("00 06 00 0C 30 00 D1 30 45 4E 44");
    EXPECT_LT(written.at("23 47 50 52 53 32 23"), command);
    EXPECT_GE(frame - command, 0.050);
}

}  // namespace

namespace {

// A clock that only moves when the tool waits, so no test waits for real.
struct FakeWaits {
    // Starts at the clock's epoch. The absolute value does not matter, as only differences between
    // two readings are used.
    std::chrono::steady_clock::time_point now{};
    int sleeps = 0;
    std::function<void()> onSleep;

    // The functions installed here capture this object by its address, so it has to stay in place
    // for as long as the environment is used by a run.
    void Install(cli::Environment& environment) {
        environment.now = [this] { return now; };
        environment.sleep = [this](std::chrono::milliseconds step) {
            // Time and count move on before the callback runs. onSleep therefore sees the current
            // sleep already counted, and a test for sleeps == 3 holds during the third one.
            now += step;
            ++sleeps;
            if (onSleep) onSleep();
        };
    }
};

class CliPortsTest : public CliDeviceTest {
protected:
    Result RunOn(const std::string& port, std::vector<std::string> args) {
        // Does what Run does but with a port of the caller's choice, which may be a link, a name
        // or a path that does not exist yet.
        args.insert(args.begin() + 1, {"--port", port, "--baud", "115200"});
        std::ostringstream out, err;
        const int code = cli::Run(args, out, err, m_environment);
        return {code, out.str(), err.str()};
    }
};

TEST_F(CliPortsTest, WaitPortStartsOnceThePortAppears) {
    FakeWaits waits;
    waits.Install(m_environment);
    const std::string link = Path("relay");
    waits.onSleep = [&] {
        // The link appears during the third sleep, and the next look finds it, so exactly three
        // sleeps are expected. One more would mean that the tool went on waiting although the port
        // was there.
        if (waits.sleeps == 3) fs::create_symlink(m_device->PortPath(), link);
    };
    const Result r = RunOn(link, {"download", "--wait-port", "5"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(waits.sleeps, 3);
    EXPECT_NE(r.out.find("\"password\""), std::string::npos);

    // A port that is there already does not wait at all.
    waits.sleeps = 0;
    EXPECT_EQ(RunOn(link, {"download", "--wait-port", "5"}).code, 0);
    EXPECT_EQ(waits.sleeps, 0);
}

TEST_F(CliPortsTest, WaitPortGivesUpWithAPortErrorWhenThePortNeverComes) {
    FakeWaits waits;
    waits.Install(m_environment);
    const auto start = waits.now;
    for (const char* command : {"download", "learn"}) {
        SCOPED_TRACE(command);
        // The clock is set back for each command, so that both are measured from the same start
        // and the difference below is the length of this wait alone.
        waits.now = start;
        const Result r = RunOn(Path("never"), {command, "--wait-port", "2.5"});
        EXPECT_EQ(r.code, cli::kExitPort);
        EXPECT_EQ(r.err,
                  "torvane-cli: the port " + Path("never") + " did not appear within 2.5 s\n");
        // Compared for equality: the wait may neither give up early nor run past the 2.5 s it was
        // given, whatever length its single steps have.
        EXPECT_EQ(waits.now - start, std::chrono::milliseconds(2500));
        EXPECT_TRUE(r.out.empty());
    }
}

// On a terminal --wait-port says what it waits for; a stop during the wait
// says so, terminal or not, and ends as every stop does.
TEST_F(CliPortsTest, WaitPortSaysWhatItAwaitsAndWhenAStopEndsIt) {
    FakeWaits waits;
    waits.Install(m_environment);
    // Captured by reference in the callback, so each row can point it to its own token. A null
    // pointer marks the rows where nobody stops the wait.
    cli::CStopToken* stopping = nullptr;
    waits.onSleep = [&] {
        if (waits.sleeps == 2 && stopping) stopping->Request();
    };
    const std::string never = Path("never");
    const std::string waiting = "waiting up to 2.5 s for " + never + " to appear\n";
    const std::string stopped =
        "torvane-cli: " + never + ": stopped while waiting for the port to appear\n";
    const std::string inVain = "torvane-cli: the port " + never + " did not appear within 2.5 s\n";
    struct Row {
        const char* what;
        bool terminal;
        bool quiet;
        bool stop;
        int code;
        std::string err;
    };
    const Row rows[] = {
        {"a terminal, stopped", true, false, true, cli::kExitStopped, waiting + stopped},
        {"a pipe, stopped", false, false, true, cli::kExitStopped, stopped},
        {"--quiet, stopped", true, true, true, cli::kExitStopped, stopped},
        {"a terminal, in vain", true, false, false, cli::kExitPort, waiting + inVain},
        {"--quiet, in vain", true, true, false, cli::kExitPort, inVain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row gets a new token, so a stop requested in one row cannot end the wait of the
        // next.
        cli::CStopToken stop;
        m_environment.stop = &stop;
        stopping = row.stop ? &stop : nullptr;
        m_environment.errIsTerminal = row.terminal;
        waits.sleeps = 0;
        std::vector<std::string> args = {"download", "--wait-port", "2.5"};
        if (row.quiet) args.push_back("--quiet");
        const Result r = RunOn(never, args);
        EXPECT_EQ(r.code, row.code);
        EXPECT_EQ(r.err, row.err);
        EXPECT_TRUE(r.out.empty());
        // A stop ends the wait at once.
        if (row.stop) {
            // The stop is requested during the second sleep. A count of 2 shows that the tool
            // looked at the token before sleeping again.
            EXPECT_EQ(waits.sleeps, 2);
        }
    }
}

// Without the test's clock the wait pauses for real, and a stop from
// another thread ends it long before its hour.
TEST_F(CliPortsTest, AStopEndsARealWaitForThePort) {
    cli::CStopToken stop;
    m_environment.stop = &stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        stop.Request();
    });
    // No clock is installed here, so the sleeping is done by the tool's own means. If the stop
    // went unnoticed, this call would last the full 3600 s.
    const Result r = RunOn(Path("never"), {"download", "--wait-port", "3600"});
    stopper.join();
    EXPECT_EQ(r.code, cli::kExitStopped);
    EXPECT_EQ(r.err,
              "torvane-cli: " + Path("never") + ": stopped while waiting for the port to appear\n");
}

TEST_F(CliPortsTest, ARunningTorvaneSimIsListedAndNamedByItsName) {
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv has changed the variable. The optional keeps an unset variable apart from an
    // empty one, so that the end of the test can restore either.
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::chmod(m_scratch.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
    fs::create_directories(Path("run"));
    {
        // The inner block limits the life of this announcement. When it is destroyed at the
        // closing brace the name is withdrawn, and the wait after the block relies on that.
        announced_ports::CAnnouncement announced;
        ASSERT_EQ(announced.Announce(announced_ports::Folder(), "bench", m_device->PortPath()), 0);

        std::ostringstream out, err;
        ASSERT_EQ(cli::Run({"ports"}, out, err, m_environment), 0);
        EXPECT_NE(out.str().find("torvane-sim:bench\t" + m_device->PortPath() + "\t"),
                  std::string::npos)
            << out.str();

        const Result r = RunOn("torvane-sim:bench", {"download"});
        EXPECT_EQ(r.code, 0) << r.err;
        // A name nobody has announced gets a sentence of its own, which repeats only the part
        // after the colon, "other".
        const Result missing = RunOn("torvane-sim:other", {"download"});
        EXPECT_EQ(missing.code, cli::kExitPort);
        EXPECT_NE(missing.err.find("No torvane-sim runs under the name other."), std::string::npos)
            << missing.err;
    }
    // Gone with its simulator, and waited for in vain.
    FakeWaits waits;
    waits.Install(m_environment);
    // With the installed clock the one second passes without real waiting. The simulator itself
    // still runs, so it is the missing announcement alone that makes the name unreachable.
    EXPECT_EQ(RunOn("torvane-sim:bench", {"download", "--wait-port", "1"}).code, cli::kExitPort);
    // The variable belongs to the whole process, so it is put back for the tests that run after
    // this one: set to the old value if there was one, and removed if there was none.
    if (saved) {
        ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

}  // namespace

namespace {

// A line that answers the download command with its marker and then sends
// without end, never pausing, until the test is over.
class CEndlessLine {
public:
    explicit CEndlessLine(std::string marker) : m_thread([this, marker] { Serve(marker); }) {}
    ~CEndlessLine() {
        m_stop = true;
        m_thread.join();
    }
    const std::string& Path() const { return m_pty.Path(); }
    std::uint64_t Sent() const { return m_sent; }

private:
    void Serve(const std::string& marker) {
        ::fcntl(m_pty.Master(), F_SETFL, O_NONBLOCK);
        std::string heard;
        const std::string noise(4096, '7');
        bool answering = false;
        while (!m_stop) {
            pollfd fd{m_pty.Master(), static_cast<short>(POLLIN | (answering ? POLLOUT : 0)), 0};
            if (::poll(&fd, 1, 20) <= 0) continue;
            char buffer[256];
            if ((fd.revents & POLLIN) != 0) {
                const ssize_t n = ::read(m_pty.Master(), buffer, sizeof buffer);
                if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
                if (!answering && heard.find("#GPRS2#") != std::string::npos) {
                    answering = true;
                    if (::write(m_pty.Master(), marker.data(), marker.size()) < 0) return;
                }
            }
            if (answering && (fd.revents & POLLOUT) != 0) {
                const ssize_t n = ::write(m_pty.Master(), noise.data(), noise.size());
                if (n > 0) m_sent += static_cast<std::uint64_t>(n);
            }
        }
    }

    Pty m_pty;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_sent{0};
    std::thread m_thread;
};

}  // namespace

// A reply that never ends, sent as fast as the line goes: it ends at its size
// limit, the longest reply the device sends and room for noise, whatever the
// line does next; the trace stops at its own limit; the user's files stay.
// Noise that never holds the marker ends at the answer's deadline.
TEST_F(CliDeviceTest, AnEndlessReplyEndsAtItsSizeLimit) {
    struct Row {
        const char* what;
        std::string marker;  // sent once the command came; then noise without end
        std::vector<std::string> options;
        std::string message;
    };
    const std::string past = std::to_string(7 + CReplyDump::kMaxTaken);
    const Row rows[] = {
        {"bytes behind the marker without END", "#GPRS2#", {},
         ": the reply went on past " + past +
             " bytes, longer than any the device sends, without its end\n"},
        {"noise without a marker", "", {"--timeout", "0.5"}, ": no answer within 0.5 s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CEndlessLine line(row.marker);
        ASSERT_FALSE(line.Path().empty());
        File("device.json", "the user's profile");
        std::vector<std::string> args{"download",        "--port",     line.Path(),
                                      "-o",              Path("device.json"), "--trace",
                                      Path("trace.log")};
        args.insert(args.end(), row.options.begin(), row.options.end());
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(args, out, err, m_environment), cli::kExitNoAnswer);
        EXPECT_NE(err.str().find(line.Path() + row.message), std::string::npos) << err.str();
        EXPECT_EQ(ReadBack("device.json"), "the user's profile");
        // The trace holds what came, up to its own limit.
        EXPECT_LE(fs::file_size(Path("trace.log")), 5u * 1024 * 1024);
    }
}

// A line that echoes: the download reads the device, not the echo, so a
// profile that gives only the administrator number keeps every other setting
// the device holds, its dry run names only that number, and the frames go
// through the echo. A device whose values the field checks refuse fills
// nothing: the upload names them and sends nothing.
TEST_F(CliDeviceTest, AnEchoingLineFillsAPartialProfileFromTheDevice) {
    SimulatorFaults echo;
    echo.echo = true;
    m_device->SetFaults(echo);
    m_device->SetMemory(ReferenceDevice());
    const std::string onlyAdmin = File("admin.json", R"({"admin": "55509876"})");

    const Result dry = Run({"upload", onlyAdmin, "--dry-run", "--no-backup"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.out.rfind("Phone Number 1: 55501234 -> 55509876\nwould send 69 of the 69 frames",
                            0),
              0u)
        << dry.out;

    const Result up = Run({"upload", onlyAdmin, "--no-backup"});
    ASSERT_EQ(up.code, 0) << up.err;
    CPelionMode expected = ReferenceRecord();
    expected.m_admin = u"55509876";
    EXPECT_EQ(m_device->Memory().Dump(), AfterUpload(expected).Dump());

    CDeviceMemory odd = ReferenceDevice();
    for (std::size_t i = 0; i < 5; ++i) odd.SetByte(0x0002 + i, static_cast<std::uint8_t>("#GPRS"[i]));
    m_device->SetMemory(odd);
    const std::size_t frames = m_device->Frames().size();
    const Result refused = Run({"upload", onlyAdmin, "--no-backup"});
    EXPECT_EQ(refused.code, cli::kExitShortDump);
    EXPECT_NE(refused.err.find("the device holds values the field checks refuse, so it may not "
                               "have been read right (Password: exactly 5 digits); give those "
                               "settings in the profile; nothing was sent"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(m_device->Frames().size(), frames);
    EXPECT_EQ(m_device->Memory().Dump(), odd.Dump());
}

// Profiles built to crash or stall a reader, given to every command that
// reads one: a one-line refusal naming the file, exit 2, nothing sent.
TEST_F(CliDeviceTest, HostileProfilesAreRefusedByEveryCommand) {
    const std::string deep =
        File("deep.json", "{\"version\": " + std::string(60000, '[') + std::string(60000, ']') + "}");
    std::string keys = "{";
    for (int i = 0; i < 300000; ++i) keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    const std::string wide = File("wide.json", keys + "}");
    for (const std::string& file : {deep, wide}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"frames", file}, {"upload", file}, {"verify", file},
              {"diff", file, file}}) {
            SCOPED_TRACE(command[0] + " " + file);
            std::vector<std::string> args = command;
            if (command[0] == "upload" || command[0] == "verify")
                args.insert(args.begin() + 1, {"--port", m_device->PortPath()});
            std::ostringstream out, err;
            EXPECT_EQ(cli::Run(args, out, err, m_environment), cli::kExitBadInput);
            EXPECT_EQ(err.str().rfind("torvane-cli: " + file + ": too large for a profile: ", 0),
                      0u)
                << err.str();
            EXPECT_LT(err.str().size(), 200u);
        }
    }
    EXPECT_TRUE(m_device->Frames().empty());
    EXPECT_EQ(m_device->Received(), "");
}

// A trace that cannot be written (here: no room under a file size limit) is
// an output lost: the command says so and exits 2, though the download went
// through. The program runs as its own process, under the limit.
TEST_F(CliDeviceTest, ATraceThatCannotBeWrittenIsAnErrorExit) {
    m_device->SetMemory(ReferenceDevice());
    const std::string trace = Path("trace.log");
    const std::string errors = Path("errors.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (err < 0 || out < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(100);
        }
        const std::string port = m_device->PortPath();
        ::execl(TORVANE_CLI_PATH, "torvane-cli", "download", "--port", port.c_str(), "--baud",
                "115200", "--no-backup", "--trace", trace.c_str(), static_cast<char*>(nullptr));
        ::_exit(101);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), cli::kExitBadInput);
    EXPECT_NE(ReadBack("errors.txt").find("torvane-cli: " + trace + ": cannot write the file"),
              std::string::npos)
        << ReadBack("errors.txt");
}
