// torvane-cli with several simulated devices at once, each on a
// pseudo-terminal of its own, driven through Run in-process; and one real
// Ctrl+C sent to a child torvane-cli. The upload's pauses are a twentieth of
// the real ones, except in the child, which runs as a user would run it.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "DeviceImages.h"
#include "DeviceMemory.h"
#include "FileMode.h"
#include "Occurrences.h"
#include "PelionSimulator.h"
#include "Profile.h"
#include "ReferenceRecord.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Result {
    int code;
    std::string out;
    std::string err;
};

class ManyPortsTest : public ::testing::Test {
protected:
    static constexpr int kDevices = 3;

    void SetUp() override {
        for (int i = 0; i < kDevices; ++i) {
            SimulatorOptions options;
            options.baudRate = 115200;
            m_devices.push_back(std::make_unique<CPelionSimulator>(options));
            ASSERT_EQ(m_devices.back()->Start(), 0);
        }
        m_environment.pauseLength = [](std::chrono::milliseconds nominal) { return nominal / 20; };
        // The default gap: several replies at once on a loaded machine
        // may pause longer than a test's usual 300 ms.
        m_profile = m_scratch.File("site.json", profile::Write(ReferenceRecord()));
    }

    std::string Port(int i) const { return m_devices[static_cast<std::size_t>(i)]->PortPath(); }
    CPelionSimulator& Device(int i) { return *m_devices[static_cast<std::size_t>(i)]; }

    // The command with every device's port, in order, at 115200 baud.
    Result Run(std::vector<std::string> args) {
        std::vector<std::string> line = {"--baud", "115200"};
        for (int i = 0; i < kDevices; ++i) line.insert(line.end(), {"--port", Port(i)});
        args.insert(args.begin() + 1, line.begin(), line.end());
        std::ostringstream out, err;
        const int code = cli::Run(args, out, err, m_environment);
        return {code, out.str(), err.str()};
    }

    // The file named after a pseudo-terminal: "/dev/pts/7" is "pts_7".
    static std::string FileName(const std::string& port) {
        return "pts_" + fs::path(port).filename().string();
    }

    // The report's rows from --json, by port.
    static std::map<std::string, nlohmann::json> Rows(const std::string& json) {
        std::map<std::string, nlohmann::json> rows;
        const nlohmann::json report = nlohmann::json::parse(json);
        for (const nlohmann::json& row : report.at("ports"))
            rows[row.at("port").get<std::string>()] = row;
        return rows;
    }

    ScratchFolder m_scratch;
    // Uploads and downloads keep backups: in the scratch folder, not the user's.
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_scratch / "data"};
    std::vector<std::unique_ptr<CPelionSimulator>> m_devices;
    cli::Environment m_environment;
    std::string m_profile;
};

TEST_F(ManyPortsTest, EveryPortGetsTheProfileAndOneItsOwnAdministrator) {
    const Result up = Run({"upload", m_profile, "--set-admin", Port(1) + "=5559876543", "--json"});
    ASSERT_EQ(up.code, 0) << up.err << up.out;
    const nlohmann::json report = nlohmann::json::parse(up.out);
    ASSERT_EQ(report.at("ports").size(), 3u);
    for (int i = 0; i < kDevices; ++i) {
        const nlohmann::json& row = report.at("ports")[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.at("port"), Port(i));
        EXPECT_EQ(row.at("device"), Port(i));
        EXPECT_EQ(row.at("outcome"), "done");
        EXPECT_FALSE(row.contains("message"));
        EXPECT_EQ(row.at("frames"), (nlohmann::json{{"sent", 69}, {"total", 69}, {"device", 69}}));
        // The read before the upload keeps a download set, then the upload
        // keeps the profile it sends.
        std::vector<std::string> kept;
        for (const nlohmann::json& path : row.at("files").at("backups")) {
            kept.push_back(path.get<std::string>());
            EXPECT_TRUE(fs::exists(kept.back())) << kept.back();
        }
        ASSERT_EQ(kept.size(), 3u) << row.dump();
        EXPECT_TRUE(kept[0].ends_with("_download.json")) << row.dump();
        EXPECT_TRUE(kept[1].ends_with("_download.bin")) << row.dump();
        EXPECT_TRUE(kept[2].ends_with("_upload.json")) << row.dump();
    }
    CPelionMode own = ReferenceRecord();
    own.m_admin = u"5559876543";
    EXPECT_EQ(Device(0).Memory().Dump(), AfterUpload(ReferenceRecord()).Dump());
    EXPECT_EQ(Device(1).Memory().Dump(), AfterUpload(own).Dump());
    EXPECT_EQ(Device(2).Memory().Dump(), AfterUpload(ReferenceRecord()).Dump());

    // verify on all three: the one with its own number differs, by that field.
    const Result checked = Run({"verify", m_profile});
    EXPECT_EQ(checked.code, cli::kExitDifferent) << checked.err;
    EXPECT_NE(checked.out.find(Port(0) + ": the device holds the profile\n"), std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find(Port(1) + ": Phone Number 1: 5559876543 -> 55501234\n"),
              std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("\nPORT "), std::string::npos) << checked.out;

    // download: a profile per port, named after it, in the folder -o gives.
    const std::string folder = m_scratch / "profiles";
    Result down;
    {
        const ScopedUmask scoped(0);
        down = Run({"download", "-o", folder + "/site", "--trace", m_scratch / "traces"});
    }
    ASSERT_EQ(down.code, 0) << down.err;
    // The folders it made are private, whatever the umask.
    for (const std::string& made : {folder, folder + "/site", m_scratch / "traces"}) {
        EXPECT_EQ(ModeOf(made), 0700) << made;
    }
    for (int i = 0; i < kDevices; ++i) {
        const std::string name = FileName(Port(i));
        const CPelionMode got =
            profile::Parse(profile::ReadFile(folder + "/site/" + name + ".json"));
        EXPECT_EQ(got.m_admin.ToUtf8(), i == 1 ? "5559876543" : "55501234");
        EXPECT_TRUE(fs::file_size(m_scratch / ("traces/" + name + ".trace")) > 0);
    }
}

// A profile of guests alone replaces every device's guest list and, with
// --set-admin, the one administrator number; each device keeps the rest of
// its own settings.
TEST_F(ManyPortsTest, AGuestListGoesToEveryPortAndEachKeepsItsOtherSettings) {
    std::vector<CPelionMode> own(kDevices, ReferenceRecord());
    for (int i = 0; i < kDevices; ++i) {
        CPelionMode& mine = own[static_cast<std::size_t>(i)];
        mine.m_admin = CString::FromUtf8("5550100" + std::to_string(i));
        mine.m_password = CString::FromUtf8("1234" + std::to_string(i));
        mine.m_setHour = CString::FromUtf8(std::to_string(10 + i));
        Device(i).SetMemory(AfterUpload(mine));
    }
    const std::string guests =
        m_scratch.File("guests.json", R"({"guests": ["5551111", "", "5553333"]})");
    const Result up = Run({"upload", guests, "--set-admin", Port(0) + "=5559876543", "--set-admin",
                           Port(2) + "=5559876500", "--changes-only"});
    ASSERT_EQ(up.code, 0) << up.err << up.out;
    for (int i = 0; i < kDevices; ++i) {
        SCOPED_TRACE(i);
        CPelionMode expected = own[static_cast<std::size_t>(i)];
        expected.m_guests = {};
        expected.m_guests[0] = u"5551111";
        expected.m_guests[2] = u"5553333";
        if (i == 0) expected.m_admin = u"5559876543";
        if (i == 2) expected.m_admin = u"5559876500";
        EXPECT_EQ(Device(i).Memory().Dump(), AfterUpload(expected).Dump());
    }
    // A dry run writes nothing, and the report says so for each port; the
    // device was read for the settings the profile leaves out, and holds it.
    const Result dry = Run({"upload", guests, "--dry-run", "--json"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    for (const auto& [port, row] : Rows(dry.out)) {
        EXPECT_EQ(row.at("outcome"), "done") << port;
        EXPECT_EQ(row.at("frames"), (nlohmann::json{{"sent", 0}, {"total", 69}, {"device", 69}}))
            << port;
        EXPECT_EQ(row.at("changes"), nlohmann::json::array()) << port;
    }
    // The same profile in full uploads: each device holds it already.
    const Result again = Run({"upload", guests, "--set-admin", Port(0) + "=5559876543",
                              "--set-admin", Port(2) + "=5559876500", "--verify"});
    ASSERT_EQ(again.code, 0) << again.err << again.out;
    EXPECT_EQ(Occurrences(again.out, "the device holds the profile"), 3u) << again.out;
}

// A port that fails does not stop the others; the exit code is the first
// failing port's in the order given, and each row says how its port ended.
TEST_F(ManyPortsTest, OneRefusesAndOneHangsUpWhileTheOthersFinish) {
    SimulatorFaults refuse;
    refuse.errorAtFrame = 4;
    Device(2).SetFaults(refuse);
    SimulatorFaults hangUp;
    hangUp.hangUpAfterBytes = 600;  // inside the reply read before the upload
    Device(1).SetFaults(hangUp);

    const Result r = Run({"upload", m_profile, "--verify", "--json"});
    EXPECT_EQ(r.code, cli::kExitPort) << r.err;
    auto rows = Rows(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[Port(0)].at("outcome"), "done");
    EXPECT_EQ(rows[Port(0)].at("code"), 0);
    EXPECT_EQ(rows[Port(0)].at("changes"), nlohmann::json::array());
    EXPECT_EQ(rows[Port(1)].at("outcome"), "lost");
    EXPECT_EQ(rows[Port(1)].at("code"), cli::kExitPort);
    EXPECT_EQ(rows[Port(1)].at("message"),
              "the device hung up; check its cable and power, then try again");
    EXPECT_EQ(rows[Port(1)].at("frames"), (nlohmann::json{{"sent", 0}}));
    EXPECT_TRUE(Device(1).Frames().empty());
    EXPECT_EQ(rows[Port(2)].at("outcome"), "refused");
    EXPECT_EQ(rows[Port(2)].at("code"), cli::kExitRefused);
    EXPECT_EQ(rows[Port(2)].at("message"),
              "the device refused frame 5 of 69 (ERROR); no later frame was sent");
    EXPECT_EQ(rows[Port(2)].at("frames"),
              (nlohmann::json{{"sent", 5}, {"total", 69}, {"device", 69}}));
    EXPECT_FALSE(rows[Port(2)].contains("changes"));
    EXPECT_EQ(Device(0).Memory().Dump(), AfterUpload(ReferenceRecord()).Dump());
    EXPECT_EQ(Device(2).Frames().size(), 5u);
    EXPECT_NE(r.err.find("torvane-cli: " + Port(2) + ": the device refused frame 5 of 69"),
              std::string::npos)
        << r.err;

    // The text table: a row per port, in the order given.
    Device(2).SetFaults({});
    Device(1).SetFaults({});
    ASSERT_EQ(Device(1).Stop(), 0);
    ASSERT_EQ(Device(1).Start(), 0);
    // Frames are counted from the simulator's start.
    refuse.errorAtFrame = static_cast<int>(Device(0).Frames().size()) + 4;
    Device(0).SetFaults(refuse);
    const Result text = Run({"upload", m_profile});
    EXPECT_EQ(text.code, cli::kExitRefused) << text.err;
    // The port column is as wide as the longest name.
    const auto row = [&](const std::string& port, const std::string& result) {
        const std::regex line("(^|\n)" + port + " +" + result + " ");
        std::smatch match;
        return std::regex_search(text.out, match, line)
                   ? static_cast<std::size_t>(match.position(0))
                   : std::string::npos;
    };
    const std::size_t first = row(Port(0), "refused at frame 5 of 69");
    const std::size_t second = row(Port(1), "done");
    const std::size_t third = row(Port(2), "done");
    EXPECT_NE(first, std::string::npos) << text.out;
    EXPECT_LT(first, second) << text.out;
    EXPECT_LT(second, third) << text.out;
}

// Progress, result lines, the table and --json count an upload's frames one
// way: those of this upload, with the device's 69 said where they differ.
TEST_F(ManyPortsTest, ProgressResultTableAndJsonCountTheFramesAlike) {
    CPelionMode edited = ReferenceRecord();
    edited.m_setHour = u"7";
    edited.m_guests[2] = u"5550003";  // two of the 69 frames
    const std::string changed = m_scratch.File("changed.json", profile::Write(edited));
    struct Case {
        const char* what;
        int ports;  // the first devices
        std::vector<std::string> options;
        int refused;  // the frame of this upload the last port refuses, from 1; 0: none
        int sent;
        int total;
    };
    const Case cases[] = {
        {"a whole upload", 1, {m_profile}, 0, 69, 69},
        {"changes only", 1, {changed, "--changes-only"}, 0, 2, 2},
        {"changes only, refused at its second frame", 1, {changed, "--changes-only"}, 2, 2, 2},
        {"three ports, the last refusing", 3, {changed, "--changes-only"}, 2, 2, 2},
    };
    m_environment.errIsTerminal = true;
    const std::regex counted("frame (\\d+) of (\\d+)");
    for (const Case& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (json ? ", --json" : ""));
            const int last = c.ports - 1;
            for (int i = 0; i < c.ports; ++i) {
                Device(i).SetMemory(AfterUpload(ReferenceRecord()));
                SimulatorFaults faults;
                // Frames are counted from the simulator's start, from 0.
                if (i == last && c.refused > 0)
                    faults.errorAtFrame =
                        static_cast<int>(Device(i).Frames().size()) + c.refused - 1;
                Device(i).SetFaults(faults);
            }
            std::vector<std::string> args{"upload", "--baud", "115200"};
            for (int i = 0; i < c.ports; ++i) args.insert(args.end(), {"--port", Port(i)});
            args.insert(args.end(), c.options.begin(), c.options.end());
            if (json) args.push_back("--json");
            std::ostringstream out, err;
            const int code = cli::Run(args, out, err, m_environment);
            EXPECT_EQ(code, c.refused > 0 ? cli::kExitRefused : cli::kExitOk) << err.str();

            // Every "frame k of n" said, in the progress, a message or the
            // table, counts this upload's frames.
            const std::string said = err.str() + out.str();
            std::size_t counts = 0;
            for (std::sregex_iterator it(said.begin(), said.end(), counted), end; it != end;
                 ++it, ++counts) {
                EXPECT_EQ(std::stoi((*it)[2]), c.total) << it->str();
                EXPECT_LE(std::stoi((*it)[1]), c.sent) << it->str();
            }
            EXPECT_GT(counts, 0u) << said;
            const std::string refusal =
                "refused frame " + std::to_string(c.refused) + " of " + std::to_string(c.total);
            EXPECT_EQ(err.str().find(refusal) != std::string::npos, c.refused > 0) << err.str();
            if (json) {
                const auto rows = Rows(out.str());
                ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.ports)) << out.str();
                for (const auto& [port, row] : rows) {
                    EXPECT_EQ(
                        row.at("frames"),
                        (nlohmann::json{{"sent", c.sent}, {"total", c.total}, {"device", 69}}))
                        << port;
                }
                continue;
            }
            // The ports that finished say so in the same numbers.
            std::string line =
                "sent " + std::to_string(c.sent) + " of " + std::to_string(c.total) + " frames";
            if (c.total != 69) line += " (of the device's 69)";
            const std::size_t finished =
                c.refused > 0 ? static_cast<std::size_t>(last) : static_cast<std::size_t>(c.ports);
            EXPECT_EQ(Occurrences(out.str(), line + "\n"), finished) << out.str();
            if (c.ports > 1) {
                const std::regex row("(^|\\n)" + Port(last) + " +refused at frame " +
                                     std::to_string(c.refused) + " of " + std::to_string(c.total) +
                                     " ");
                EXPECT_TRUE(std::regex_search(out.str(), row)) << out.str();
            }
        }
    }
}

// Usage the parser cannot judge alone is refused before anything is sent.
// On a terminal each port's row says while it awaits its device, rather
// than a line beneath the board.
TEST_F(ManyPortsTest, EachRowSaysWhileItAwaitsItsDevice) {
    m_environment.errIsTerminal = true;
    const Result r = Run({"download", "-o", m_scratch / "profiles"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (int i = 0; i < kDevices; ++i) {
        const std::regex row("\r" + Port(i) + " *  waiting for the device, up to 10 s\x1b\\[K\n");
        EXPECT_TRUE(std::regex_search(r.err, row)) << Port(i) << r.err;
    }
    EXPECT_EQ(r.err.find(" on " + Port(0)), std::string::npos) << r.err;
}

TEST_F(ManyPortsTest, RefusedUsagesSendNothing) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    const std::string pts = Port(0);
    const std::string samePath = "/dev/./" + pts.substr(5);
    const Row rows[] = {
        {"a port twice", {"upload", "--port", pts, "--port", pts, m_profile}, "is given twice"},
        {"two names of one port",
         {"verify", "--port", pts, "--port", samePath, m_profile},
         "are the same port"},
        {"an administrator for a port not given",
         {"upload", "--port", pts, "--set-admin", "/dev/null=5551234567", m_profile},
         "which no --port gives"},
        {"an administrator that is refused",
         {"upload", "--port", pts, "--port", Port(1), "--set-admin", Port(1) + "=12", m_profile},
         "Phone Number 1: 8 to 16 digits"},
        {"an administrator without its port",
         {"upload", "--port", pts, "--set-admin", "555", m_profile},
         "takes PORT=NUMBER"},
        {"several ports without a folder",
         {"download", "--port", pts, "--port", Port(1)},
         "torvane-cli: give -o FOLDER for several ports (see --help)\n"},
        {"several ports into standard output",
         {"download", "--port", pts, "--port", Port(1), "-o", "-"},
         "torvane-cli: with several ports -o names a folder, not standard output (see --help)\n"},
        // Found before --wait-port waits for a port that never comes.
        {"several ports without a folder, one of them awaited",
         {"download", "--wait-port", "600", "--port", pts, "--port", "/dev/torvane-never"},
         "torvane-cli: give -o FOLDER for several ports (see --help)\n"},
        {"learning on two", {"learn", "--port", pts, "--port", Port(1)}, "learn takes one --port"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(row.args, out, err, m_environment), cli::kExitBadInput);
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("did not appear"), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    for (int i = 0; i < kDevices; ++i) EXPECT_EQ(Device(i).Received(), "") << i;
}

// A stop in the middle of an upload: the frame under way is finished,
// nothing more goes out, each row says where its port stopped, and the
// traces are written.
TEST_F(ManyPortsTest, AStopEndsEveryPortAfterItsFrame) {
    cli::CStopToken stop;
    m_environment.stop = &stop;
    const std::string traces = m_scratch / "traces";
    auto running = std::async(std::launch::async, [&] {
        return Run({"upload", m_profile, "--trace", traces, "--json"});
    });
    // Every port under way, one a few frames in.
    for (int i = 0; i < kDevices; ++i) ASSERT_TRUE(Device(i).WaitForFrames(1, 10s));
    ASSERT_TRUE(Device(0).WaitForFrames(3, 10s));
    stop.Request();
    ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
    const Result r = running.get();
    EXPECT_EQ(r.code, cli::kExitStopped) << r.err;
    auto rows = Rows(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    const std::vector<std::string> frames = FramesOf(ReferenceRecord());
    for (int i = 0; i < kDevices; ++i) {
        SCOPED_TRACE(i);
        // The frame under way went out just before the port closed: the
        // device may still be reading it.
        const std::size_t sent = rows[Port(i)].at("frames").at("sent").get<std::size_t>();
        EXPECT_TRUE(Device(i).WaitForFrames(sent, 10s));
        const std::vector<std::string> taken = Device(i).Frames();
        ASSERT_LT(taken.size(), frames.size());
        // Whole frames only, the ones a full upload starts with.
        EXPECT_EQ(taken, std::vector<std::string>(
                             frames.begin(), frames.begin() + static_cast<long>(taken.size())));
        const nlohmann::json& row = rows[Port(i)];
        EXPECT_EQ(row.at("outcome"), "stopped");
        EXPECT_EQ(row.at("message"),
                  "stopped after frame " + std::to_string(taken.size()) + " of 69");
        EXPECT_EQ(row.at("frames"),
                  (nlohmann::json{{"sent", taken.size()}, {"total", 69}, {"device", 69}}));
        const std::string trace = profile::ReadFile(traces + "/" + FileName(Port(i)) + ".trace");
        EXPECT_EQ(row.at("files").at("trace"), traces + "/" + FileName(Port(i)) + ".trace");
        EXPECT_NE(trace.find(" > "), std::string::npos);
    }

    // Once asked, a stop keeps the next command from even opening its port.
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run({"upload", "--port", Port(0), m_profile}, out, err, m_environment),
              cli::kExitStopped);
    EXPECT_EQ(err.str(), "torvane-cli: " + Port(0) + ": stopped before the port was opened\n" +
                             "torvane-cli: " + Port(0) + ": nothing was sent\n");
}

// The program as a user runs it: Ctrl+C in the middle of an upload ends it
// with 130 after a whole frame, and its trace is written.
TEST_F(ManyPortsTest, ARealInterruptStopsTheProgramCleanly) {
    const std::string trace = m_scratch / "trace.log";
    const std::string port = Port(0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::execl(TORVANE_CLI_PATH, "torvane-cli", "upload", "--port", port.c_str(), "--baud",
                "115200", "--trace", trace.c_str(), m_profile.c_str(), nullptr);
        ::_exit(127);
    }
    const bool reached = Device(0).WaitForFrames(2, 20s);
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(reached);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), cli::kExitStopped);
    const std::size_t taken = Device(0).Frames().size();
    EXPECT_LT(taken, 69u);
    const std::vector<std::string> frames = FramesOf(ReferenceRecord());
    EXPECT_EQ(Device(0).Frames().back(), frames[taken - 1]);
    EXPECT_NE(profile::ReadFile(trace).find(" > "), std::string::npos);
}

}  // namespace
