// torvane-cli doctor on a made-up machine: one line per finding with what to
// do, the exit code, and the JSON form.

#include <gtest/gtest.h>

#include <cerrno>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "MadeUpMachine.h"

namespace {

// Runs the doctor command in-process against a made-up machine and checks its exit code, its text
// and its JSON. A test first puts processes and open results into m_machine, then calls Run, which
// hands that machine to cli::Run through a callback and returns the exit code with both captured
// streams. What a test adds stays for its later Run calls, so the set-up has to come before the
// call that should see it.
struct Result {
    int code;
    std::string out;
    std::string err;
};

class CliDoctorTest : public ::testing::Test {
protected:
    // The callback captures inDialout and the fixture by reference, which works because the
    // environment is a local of this same call.
    Result Run(std::vector<std::string> args, bool inDialout) {
        args.insert(args.begin(), "doctor");
        cli::Environment environment;
        environment.machine = [&] { return m_machine.Machine(inDialout); };
        std::ostringstream out, err;
        const int code = cli::Run(args, out, err, environment);
        return {code, out.str(), err.str()};
    }
    CMadeUpMachine m_machine;
};

TEST_F(CliDoctorTest, OneLinePerFindingWithWhatToDoAndTheExitCode) {
    // This process is given no port, yet it brings a warning for each of the two ports; warnings
    // alone leave the exit code at 0.
    m_machine.AddProcess(77, "ModemManager");
    const Result usable = Run({}, true);
    EXPECT_EQ(usable.code, 0) << usable.out;
    EXPECT_EQ(usable.err, "");
    std::vector<std::string> lines;
    std::istringstream in(usable.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Two "ok" lines plus two warnings. This is an ASSERT because the indexing below would run
    // past the end of a shorter vector.
    ASSERT_EQ(lines.size(), 4u) << usable.out;
    // rfind with position 0 can match only at the start, so a result of 0 means "starts with".
    EXPECT_EQ(lines[0].rfind("ok: /dev/ttyACM0: driver cdc_acm, USB 2341:0043, ", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(":dialout 0660: can be used"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("ok: /dev/ttyUSB0: by-id usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0, "
                             "driver ftdi_sio, USB 0403:6001, ",
                             0),
              0u)
        << lines[1];
    EXPECT_NE(lines[1].find(":dialout 0660: can be used"), std::string::npos) << lines[1];
    for (const std::size_t i : {2u, 3u}) {
        EXPECT_EQ(lines[i].rfind("warning: /dev/tty", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find("ModemManager is running"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(". Fix: Keep it away"), std::string::npos) << lines[i];
    }

    // Same machine as above; only the group membership changes, and that alone turns a usable port
    // into a problem.
    const Result denied = Run({"--port", "ttyUSB0"}, false);
    EXPECT_EQ(denied.code, cli::kExitNoUsablePort);
    EXPECT_NE(denied.out.find("problem: /dev/ttyUSB0: this user (alice) may not open it. Fix: "
                              "Add your user to the group \"dialout\""),
              std::string::npos)
        << denied.out;

    // The simulator needs no dialout membership, hence false here.
    EXPECT_EQ(Run({"--port", "sim"}, false).code, 0);
    EXPECT_EQ(Run({"--bogus"}, true).code, cli::kExitBadInput);
}

TEST_F(CliDoctorTest, JsonHoldsThePortsAndTheFindings) {
    // minicom holds the port's lock: the doctor's open is refused.
    m_machine.AddProcess(4242, "minicom", "/dev/ttyUSB0");
    // The first value is the error of the open, the second that of the line settings: ttyUSB0 ends
    // up as in-use, ttyACM0 as line-settings.
    m_machine.trials["/dev/ttyUSB0"] = {EBUSY, 0};
    m_machine.trials["/dev/ttyACM0"] = {0, EINVAL};
    const Result r = Run({"--json"}, true);
    EXPECT_EQ(r.code, cli::kExitNoUsablePort);
    const nlohmann::json report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report.at("usable"), false);
    ASSERT_EQ(report.at("ports").size(), 2u);
    const nlohmann::json& usb = report.at("ports").at(1);
    EXPECT_EQ(usb.at("node"), "/dev/ttyUSB0");
    EXPECT_EQ(usb.at("byId"), "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    EXPECT_EQ(usb.at("driver"), "ftdi_sio");
    EXPECT_EQ(usb.at("usbId"), "0403:6001");
    EXPECT_EQ(usb.at("group"), "dialout");
    EXPECT_EQ(usb.at("mode"), "0660");
    EXPECT_EQ(usb.at("usable"), false);

    std::vector<std::string> kinds;
    for (const nlohmann::json& finding : report.at("findings")) {
        kinds.push_back(finding.at("severity").get<std::string>() + " " +
                        finding.at("kind").get<std::string>() + " " +
                        finding.at("port").get<std::string>());
        // This branch is skipped silently when no such finding exists; the comparison of kinds
        // after the loop is what proves there is one.
        if (finding.at("kind") == "in-use") {
            EXPECT_EQ(finding.at("text"), "in use by minicom (process 4242)");
            EXPECT_NE(finding.at("remedy").get<std::string>().find("kill 4242"), std::string::npos);
        }
    }
    // Comparing whole vectors fixes count and order too: each port's general "port" problem comes
    // first, then its cause.
    EXPECT_EQ(kinds, (std::vector<std::string>{
                         "problem port /dev/ttyACM0", "problem line-settings /dev/ttyACM0",
                         "problem port /dev/ttyUSB0", "problem in-use /dev/ttyUSB0"}));
}

TEST_F(CliDoctorTest, TakesThePortNamesOfTheOtherCommands) {
    // COM numbers start at 1 and ttyS numbers at 0, so COM10 becomes ttyS9.
    const Result com10 = Run({"--port", "COM10"}, true);
    EXPECT_EQ(com10.code, 0) << com10.out;
    EXPECT_EQ(com10.out.rfind("ok: /dev/ttyS9: ", 0), 0u) << com10.out;
    EXPECT_EQ(Run({"--port", R"(\\.\COM10)"}, true).out, com10.out);

    // Gives the file a holder, so the search for "process" below would notice if the doctor
    // reported who has a non-port open.
    m_machine.AddProcess(17, "bash", "/etc/passwd");
    const Result file = Run({"--port", "/etc/passwd"}, true);
    EXPECT_EQ(file.code, cli::kExitNoUsablePort);
    EXPECT_EQ(file.out.rfind("problem: /etc/passwd: not a serial port. Fix: ", 0), 0u) << file.out;
    EXPECT_EQ(file.out.find("process"), std::string::npos) << file.out;

    EXPECT_EQ(Run({"--port", "Simulator"}, false).code, 0);
    const Result nobody = Run({"--port", "torvane-sim:nobody"}, true);
    EXPECT_EQ(nobody.code, cli::kExitNoUsablePort);
    EXPECT_NE(nobody.out.find("no torvane-sim runs under the name nobody"), std::string::npos)
        << nobody.out;
}

}  // namespace
