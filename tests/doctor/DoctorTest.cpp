// doctor's findings, each on a made-up sysfs, /dev, /proc and /etc: a usable
// port, no permission, a port in use, a port that refuses the line
// settings, ModemManager, brltty, no ports, and ports named by the user.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Doctor.h"
#include "MadeUpMachine.h"
#include "PortNameRows.h"

namespace {

using doctor::ESeverity;
using doctor::Finding;

// The two adapters the fixture's machine has from the start. These node paths are what the reports
// carry, and they are also the keys into trials, which sets how opening a port goes, and tried,
// which counts the openings.
constexpr const char* kUsb = "/dev/ttyUSB0";
constexpr const char* kAcm = "/dev/ttyACM0";

// The findings of one kind, about one port ("" for the machine).
std::vector<Finding> Of(const doctor::Report& report, const std::string& kind,
                        const std::string& port) {
    // Keeps the report's order and matches kind and port exactly, so a port is found by its full
    // node path and not by "ttyUSB0". The result may be empty; callers that take an entry use
    // at(0), which throws and fails the test, or assert the size first.
    std::vector<Finding> found;
    for (const Finding& finding : report.findings) {
        if (finding.kind == kind && finding.port == port) found.push_back(finding);
    }
    return found;
}

// An empty part is found in every text, so a row that checks what a remedy lacks must name a real
// word.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// gtest builds a new fixture for each test, so processes, trials and counts never pass from one
// test to the next. Within a test they stay: a test changes m_machine, asks it for a Machine and
// examines that, often several times. Machine(true) stands for a user who may use the ports,
// Machine(false) for one who is denied.
class DoctorTest : public ::testing::Test {
protected:
    CMadeUpMachine m_machine;
};

TEST_F(DoctorTest, AMemberOfThePortsGroupMayUseEveryPortAndSeesWhatTheyAre) {
    const doctor::Report report = doctor::Examine(m_machine.Machine(true));
    EXPECT_TRUE(report.usable);
    // Stops the test here when a port is missing, since the two references below would otherwise
    // index past the end.
    ASSERT_EQ(report.ports.size(), 2u);
    // Sorted by name: ttyACM0 before ttyUSB0.
    const doctor::PortFacts& acm = report.ports[0];
    const doctor::PortFacts& usb = report.ports[1];
    EXPECT_EQ(usb.node, kUsb);
    EXPECT_EQ(usb.byId, "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    EXPECT_EQ(usb.driver, "ftdi_sio");
    EXPECT_EQ(usb.usbId, "0403:6001");
    EXPECT_EQ(usb.group, "dialout");
    // Just the permission bits: the file type that stat puts in the same number must not show up
    // here.
    EXPECT_EQ(usb.mode, 0660u);
    EXPECT_TRUE(usb.usable);
    EXPECT_EQ(acm.node, kAcm);
    // A port without a by-id name gives an empty string, and is otherwise reported as fully as the
    // other.
    EXPECT_EQ(acm.byId, "");
    EXPECT_EQ(acm.driver, "cdc_acm");
    EXPECT_EQ(acm.usbId, "2341:0043");

    // One finding per port, ok, naming what the port is; both were tried.
    ASSERT_EQ(report.findings.size(), 2u);
    for (const Finding& finding : report.findings) {
        EXPECT_EQ(finding.severity, ESeverity::Ok) << finding.text;
        EXPECT_EQ(finding.kind, "port");
        EXPECT_TRUE(Has(finding.text, "can be used")) << finding.text;
        EXPECT_EQ(finding.remedy, "");
    }
    EXPECT_TRUE(Has(Of(report, "port", kUsb).at(0).text, "USB 0403:6001"))
        << report.findings[1].text;
    // One examination opens each port exactly once, although it yields several facts about it.
    EXPECT_EQ(m_machine.tried[kUsb], 1);
    EXPECT_EQ(m_machine.tried[kAcm], 1);
}

TEST_F(DoctorTest, NoPermissionGivesTheGroupRemedyOnlyWhereTheGroupMayReadAndWrite) {
    // One cause of a denied port. remedyHas is the advice that would help, remedyLacks the advice
    // that would not help in that case.
    struct Row {
        const char* what;
        mode_t mode;
        const char* members;  // of dialout in /etc/group
        const char* remedyHas;
        const char* remedyLacks;
    };
    // The group digit of the mode decides. In 0660 it is 6, read and write, so joining dialout
    // helps. In 0600 it is 0 and in 0640 it is 4, read alone, so joining would change nothing and
    // the node itself must change. In the second row alice is already listed, behind bob, but the
    // login does not have the group yet, so only a new login helps.
    const Row rows[] = {
        {"group may read and write", 0660, "", "sudo usermod -aG dialout $USER", "chmod"},
        {"listed, but this login is older", 0660, "bob,alice", "log out and in again", "usermod"},
        {"owner only, like root:root 0600", 0600, "", "chmod 0660 /dev/ttyUSB0", "usermod"},
        {"group may only read", 0640, "", "chgrp dialout", "usermod"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both ports get the mode, because one usable port is enough to make the whole report
        // usable.
        m_machine.SetMode("ttyUSB0", row.mode);
        m_machine.SetMode("ttyACM0", row.mode);
        m_machine.SetGroupMembers(row.members);
        m_machine.tried.clear();
        const doctor::Report report = doctor::Examine(m_machine.Machine(false));
        EXPECT_FALSE(report.usable);
        const std::vector<Finding> denied = Of(report, "no-permission", kUsb);
        ASSERT_EQ(denied.size(), 1u);
        EXPECT_EQ(denied[0].severity, ESeverity::Problem);
        EXPECT_TRUE(Has(denied[0].text, "alice")) << denied[0].text;
        EXPECT_TRUE(Has(denied[0].remedy, row.remedyHas)) << denied[0].remedy;
        EXPECT_FALSE(Has(denied[0].remedy, row.remedyLacks)) << denied[0].remedy;
        // The port's own finding turns into a problem too, beside the no-permission finding that
        // explains it.
        EXPECT_EQ(Of(report, "port", kUsb).at(0).severity, ESeverity::Problem);
        // A port this user may not open is not opened.
        EXPECT_EQ(m_machine.tried[kUsb], 0);
    }
}

// As a download finds a port: held with its lock, it cannot be used; held
// without it, it can, and the program that may take the replies is named.
TEST_F(DoctorTest, APortInUseNamesTheProgramAndItsProcess) {
    // minicom holds the port; bash runs but holds nothing, so it must not be named.
    m_machine.AddProcess(4242, "minicom", kUsb);
    m_machine.AddProcess(17, "bash");
    // A trial is a pair of errno values: first that of opening the port, then that of applying the
    // line settings. Zero means the step worked, so {EBUSY, 0} fails at the open.
    m_machine.trials[kUsb] = {EBUSY, 0};
    const doctor::Report report = doctor::Examine(m_machine.Machine(true));
    const std::vector<Finding> held = Of(report, "in-use", kUsb);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].text, "in use by minicom (process 4242)");
    EXPECT_EQ(held[0].remedy, "Close minicom; only if it will not close, end it: kill 4242.");
    EXPECT_EQ(Of(report, "port", kUsb).at(0).severity, ESeverity::Problem);
    // The other port is free.
    EXPECT_TRUE(Of(report, "in-use", kAcm).empty());
    // With no port named, one free port is enough for a usable report, even while the other is
    // held.
    EXPECT_TRUE(report.usable);

    // minicom still holds the port, but now the open succeeds. The trial, not the holder, decides
    // between "in-use", a problem, and "also-open", a warning. Naming the port makes the verdict
    // rest on it alone.
    m_machine.trials[kUsb] = {0, 0};
    const doctor::Report shared = doctor::Examine(m_machine.Machine(true), kUsb);
    EXPECT_TRUE(shared.usable);
    EXPECT_TRUE(Of(shared, "in-use", kUsb).empty());
    const std::vector<Finding> also = Of(shared, "also-open", kUsb);
    ASSERT_EQ(also.size(), 1u);
    EXPECT_EQ(also[0].severity, ESeverity::Warning);
    EXPECT_EQ(also[0].text,
              "open in minicom (process 4242) as well, which may take the device's replies");

    // A holder this user cannot see: the exclusive open says so.
    m_machine.trials[kAcm] = {EBUSY, 0};
    // No process was added for this port, so there is no name or process number to give, and the
    // remedy has to offer a command that finds the holder.
    const doctor::Report hidden = doctor::Examine(m_machine.Machine(true), kAcm);
    const std::vector<Finding> busy = Of(hidden, "in-use", kAcm);
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_TRUE(Has(busy[0].remedy, "fuser -v /dev/ttyACM0")) << busy[0].remedy;
    EXPECT_FALSE(hidden.usable);
}

TEST_F(DoctorTest, APortThatOpensButRefusesTheLineSettingsCannotBeUsed) {
    // One port fails at the second step and the other at the first, which gives two different
    // kinds and leaves no usable port.
    m_machine.trials[kUsb] = {0, EINVAL};
    m_machine.trials[kAcm] = {EIO, 0};
    const doctor::Report report = doctor::Examine(m_machine.Machine(true));
    const std::vector<Finding> refused = Of(report, "line-settings", kUsb);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(Has(refused[0].text, "9600 8N1")) << refused[0].text;
    EXPECT_FALSE(refused[0].remedy.empty());
    ASSERT_EQ(Of(report, "cannot-open", kAcm).size(), 1u);
    EXPECT_FALSE(report.usable);
}

// What the trial open shows is one problem, listed after the port's own
// finding and before the warnings of who else holds it.
TEST_F(DoctorTest, EachFailedTrialIsOneProblemBetweenThePortAndItsWarnings) {
    // Held in all rows, so each report ends with an "also-open" warning. That is the third of the
    // three findings counted below.
    m_machine.AddProcess(4242, "minicom", kUsb);
    struct Row {
        doctor::Trial trial;
        const char* kind;
        std::string text;
    };
    // The mode allows this user in, yet the open itself may still be refused: EACCES and EPERM
    // both count as no-permission, while EIO is a plain failure to open. The words in the texts
    // are the system's own for each errno.
    const Row rows[] = {
        {{EACCES, 0}, "no-permission", "the system refuses to open it (Permission denied)"},
        {{EPERM, 0}, "no-permission", "the system refuses to open it (Operation not permitted)"},
        {{EIO, 0}, "cannot-open", "cannot be opened: Input/output error"},
        {{0, EINVAL},
         "line-settings",
         "opens, but refuses the line settings 9600 8N1 (Invalid argument)"},
    };
    for (const Row& row : rows) {
        // The inner parentheses make a std::string first; without them two character pointers
        // would be added, which does not compile.
        SCOPED_TRACE(row.kind + (": " + row.text));
        m_machine.trials[kUsb] = row.trial;
        const doctor::Report report = doctor::Examine(m_machine.Machine(true), kUsb);
        EXPECT_FALSE(report.usable);
        ASSERT_EQ(report.findings.size(), 3u);
        EXPECT_EQ(report.findings[0].kind, "port");
        EXPECT_TRUE(Has(report.findings[0].text, ": cannot be used now"))
            << report.findings[0].text;
        EXPECT_EQ(report.findings[1].kind, row.kind);
        EXPECT_EQ(report.findings[1].severity, ESeverity::Problem);
        EXPECT_EQ(report.findings[1].text, row.text);
        EXPECT_FALSE(report.findings[1].remedy.empty());
        EXPECT_EQ(report.findings[2].kind, "also-open");
    }
}

TEST_F(DoctorTest, ModemManagerGetsAnIgnoreRuleForEachAdapter) {
    // Added without a port: that it runs is enough for a warning on each adapter, whether or not
    // it holds one now.
    m_machine.AddProcess(77, "ModemManager");
    const doctor::Report report = doctor::Examine(m_machine.Machine(true));
    EXPECT_TRUE(report.usable) << "a warning, not a reason to refuse";
    const std::vector<Finding> usb = Of(report, "modemmanager", kUsb);
    ASSERT_EQ(usb.size(), 1u);
    EXPECT_EQ(usb[0].severity, ESeverity::Warning);
    EXPECT_TRUE(Has(usb[0].text, "several seconds")) << usb[0].text;
    // The rule is built from the port's USB id, split at the colon: 0403:6001 gives vendor 0403
    // and product 6001.
    EXPECT_TRUE(Has(usb[0].remedy,
                    "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
                    "ENV{ID_MM_DEVICE_IGNORE}=\"1\""))
        << usb[0].remedy;
    const std::vector<Finding> acm = Of(report, "modemmanager", kAcm);
    ASSERT_EQ(acm.size(), 1u);
    EXPECT_TRUE(Has(acm[0].remedy, "ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"0043\""));

    // Not running: not mentioned.
    std::filesystem::remove_all(m_machine.Path("proc/77"));
    // A process exists here as its folder under proc, so removing proc/77 ends ModemManager for
    // the next examination.
    const doctor::Report quiet = doctor::Examine(m_machine.Machine(true));
    EXPECT_TRUE(Of(quiet, "modemmanager", kUsb).empty());
}

TEST_F(DoctorTest, BrlttyInstalledOrRunningIsNamedWithHowToStopIt) {
    // The starting point: neither installed nor running, so nothing is said. The finding concerns
    // the machine, hence the empty port.
    EXPECT_TRUE(Of(doctor::Examine(m_machine.Machine(true)), "brltty", "").empty());

    std::filesystem::create_directories(m_machine.Path("usr/bin"));
    // An empty file will do, as its presence alone counts as installed. The temporary stream
    // closes at the end of the statement, so the file is there before the examination.
    std::ofstream(m_machine.Path("usr/bin/brltty")) << "";
    const std::vector<Finding> installed =
        Of(doctor::Examine(m_machine.Machine(true)), "brltty", "");
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].severity, ESeverity::Warning);
    EXPECT_TRUE(Has(installed[0].text, "installed")) << installed[0].text;
    EXPECT_TRUE(Has(installed[0].remedy, "sudo apt remove brltty"));
    EXPECT_TRUE(Has(installed[0].remedy, "systemctl mask brltty-udev.service"));

    // The program file is still there, but the two states give one finding, and running is the one
    // it tells.
    m_machine.AddProcess(300, "brltty");
    const std::vector<Finding> running = Of(doctor::Examine(m_machine.Machine(true)), "brltty", "");
    ASSERT_EQ(running.size(), 1u);
    EXPECT_TRUE(Has(running[0].text, "running")) << running[0].text;
}

TEST_F(DoctorTest, NoPortsAtAllIsAProblem) {
    m_machine.RemovePorts();
    const doctor::Report report = doctor::Examine(m_machine.Machine(true));
    EXPECT_FALSE(report.usable);
    // The missing ports are told by a finding of the machine, with no placeholder entry in the
    // list.
    EXPECT_TRUE(report.ports.empty());
    const std::vector<Finding> none = Of(report, "no-ports", "");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].severity, ESeverity::Problem);
    EXPECT_TRUE(Has(none[0].remedy, "dmesg")) << none[0].remedy;
}

TEST_F(DoctorTest, ANamedPortAloneDecides) {
    // ttyACM0 fails while ttyUSB0 works, so a verdict that took in the port not named would come
    // out wrong in the ttyACM0 row.
    m_machine.trials[kAcm] = {0, EINVAL};
    struct Row {
        const char* name;
        bool usable;
        const char* node;  // the one port examined; "" for none
    };
    // The bare by-id name, its full path and the short node name all lead to one node. "sim" needs
    // no port and is usable with none examined; a by-id name that is gone also has none, but is
    // not usable.
    const Row rows[] = {
        {"usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", true, kUsb},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", true, kUsb},
        {"ttyUSB0", true, kUsb},
        {"ttyACM0", false, kAcm},
        {"sim", true, ""},
        {"usb-Gone_Adapter-if00-port0", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const doctor::Report report = doctor::Examine(m_machine.Machine(true), row.name);
        EXPECT_EQ(report.usable, row.usable);
        ASSERT_EQ(report.ports.size(), std::string(row.node).empty() ? 0u : 1u);
        if (!report.ports.empty()) {
            EXPECT_EQ(report.ports[0].node, row.node);
        }
    }
    // The finding names the full path under /dev/serial/by-id, although the user gave just the
    // last part.
    const doctor::Report gone =
        doctor::Examine(m_machine.Machine(true), "usb-Gone_Adapter-if00-port0");
    ASSERT_EQ(Of(gone, "no-such-port", "/dev/serial/by-id/usb-Gone_Adapter-if00-port0").size(), 1u);
}

// Every name the other commands take reaches the same node here: the
// doctor reports on that node and no other.
TEST_F(DoctorTest, EveryNameIsExaminedAsTheOtherCommandsReachIt) {
    for (const PortNameRow& row : PortNameRows()) {
        SCOPED_TRACE(row.name);
        const doctor::Report report = doctor::Examine(m_machine.Machine(true), row.name);
        std::vector<std::string> about;
        for (const Finding& finding : report.findings) {
            // Findings about the whole machine carry an empty port and say nothing of which node
            // was reached.
            if (!finding.port.empty()) about.push_back(finding.port);
        }
        // Without this the loops below would pass on a report that says nothing at all.
        ASSERT_FALSE(about.empty());
        for (const std::string& port : about) EXPECT_EQ(port, row.node);
        for (const doctor::PortFacts& facts : report.ports) EXPECT_EQ(facts.node, row.node);
    }
    // COM10 is the tenth ttyS, a registered tty: examined like any port.
    m_machine.tried.clear();
    const doctor::Report com10 = doctor::Examine(m_machine.Machine(true), "COM10");
    ASSERT_EQ(com10.ports.size(), 1u);
    EXPECT_TRUE(com10.usable);
    // COM numbers count from 1 and ttyS numbers from 0, so COM10 is 10 - 1 = 9.
    EXPECT_EQ(m_machine.tried["/dev/ttyS9"], 1);
}

TEST_F(DoctorTest, WhatIsNoSerialPortSaysSoAndNamesNoHolder) {
    // Both names have a holder, so a doctor that looked for holders before checking what the name
    // is would report bash.
    m_machine.AddProcess(17, "bash", "/etc/passwd");
    m_machine.AddProcess(18, "bash", "/dev/serial");
    // This port passes as usable in the COM10 check; here the errno of its open is what shows it
    // to be no terminal.
    m_machine.trials["/dev/ttyS9"] = {ENOTTY, 0};
    for (const char* name : {"/etc/passwd", "/dev/serial", "/dev/ttyS9"}) {
        SCOPED_TRACE(name);
        m_machine.tried.clear();
        const doctor::Report report = doctor::Examine(m_machine.Machine(true), name);
        EXPECT_FALSE(report.usable);
        const std::vector<Finding> notSerial = Of(report, "not-serial", name);
        ASSERT_EQ(notSerial.size(), 1u);
        EXPECT_EQ(notSerial[0].text, "not a serial port");
        EXPECT_EQ(notSerial[0].severity, ESeverity::Problem);
        EXPECT_TRUE(Of(report, "in-use", name).empty());
        // A registered tty that says it is no terminal when opened.
        EXPECT_EQ(m_machine.tried[name], std::string(name) == "/dev/ttyS9" ? 1 : 0);
    }
}

// This machine's own /dev/null, which many processes hold, among them this one.
TEST(DoctorOnThisMachine, DevNullIsNoSerialPortAndNobodyIsNamed) {
    doctor::Machine machine = doctor::ThisMachine();
    int tried = 0;
    // The rest of the machine is real, so the trial is replaced: the test opens no device through
    // it, and the counter shows whether doctor asked for one.
    machine.tryPort = [&](const std::string&) {
        ++tried;
        return doctor::Trial{};
    };
    const doctor::Report report = doctor::Examine(machine, "/dev/null");
    EXPECT_FALSE(report.usable);
    ASSERT_EQ(Of(report, "not-serial", "/dev/null").size(), 1u);
    for (const Finding& finding : report.findings) {
        EXPECT_NE(finding.kind, "in-use") << finding.text;
        EXPECT_EQ(finding.text.find("process"), std::string::npos) << finding.text;
    }
    EXPECT_EQ(tried, 0);
}

TEST_F(DoctorTest, NeitherThisProcessNorItsAncestorsNorTheLinesFarSideIsAHolder) {
    // This doctor (500) runs in a shell (400) that holds the port as its
    // terminal; minicom holds it too.
    m_machine.AddProcess(400, "bash", kUsb);
    // The last argument is the parent process, which links the doctor to the shell it was started
    // from.
    m_machine.AddProcess(500, "torvane-cli", kUsb, 400);
    m_machine.AddProcess(4242, "minicom", kUsb);
    m_machine.trials[kUsb] = {EBUSY, 0};
    doctor::Machine machine = m_machine.Machine(true);
    // From 500 the parents lead to 400. Both hold the port and both are left out, so minicom is
    // the one holder named.
    machine.self = 500;
    std::vector<Finding> held = Of(doctor::Examine(machine, kUsb), "in-use", kUsb);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].text, "in use by minicom (process 4242)");

    // A simulator holds its terminal and the master that serves it: the
    // terminal can be used. A program on the terminal alone is named, also
    // when it serves another terminal.
    const std::string pty = m_machine.AddPty(5);
    m_machine.AddProcess(600, "torvane-sim", pty);
    // The same process now has the terminal and the master with the same number, 5, and that pair
    // is what marks it as the far side of the line.
    m_machine.AddPtyMaster(600, 5);
    const doctor::Report served = doctor::Examine(machine, "/dev/pts/5");
    EXPECT_TRUE(served.usable);
    EXPECT_TRUE(Of(served, "in-use", pty).empty());

    m_machine.AddProcess(700, "cat", pty);
    m_machine.AddProcess(800, "socat", pty);
    // socat holds terminal 5 but the master of 6. The numbers differ, so it counts as a holder of
    // 5 like any other program.
    m_machine.AddPtyMaster(800, 6);
    m_machine.trials["/dev/5"] = {EBUSY, 0};  // the trial's name for /dev/pts/5
    const doctor::Report taken = doctor::Examine(m_machine.Machine(true), "/dev/pts/5");
    EXPECT_FALSE(taken.usable);
    held = Of(taken, "in-use", pty);
    // One finding for each holder, cat and socat; the simulator still has the terminal open and is
    // still not among them.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].text, "in use by cat (process 700)");
    EXPECT_EQ(held[0].remedy, "Close cat; only if it will not close, end it: kill 700.");
    EXPECT_EQ(held[1].text, "in use by socat (process 800)");
}

}  // namespace
