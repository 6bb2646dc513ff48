// The one resolver of port names: what each name reaches on a made-up
// machine, the COM names of the window's list, the simulators, and the one
// port list both faces show.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AnnouncedPorts.h"
#include "MadeUpMachine.h"
#include "PortNameRows.h"
#include "PortNames.h"
#include "Pty.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"

namespace {

// Path and node are checked separately because each row states its own expectation for both.
// Passing the root makes the lookup use the made-up machine.
TEST(PortNames, EveryNameReachesItsNode) {
    const CMadeUpMachine machine;
    for (const PortNameRow& row : PortNameRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(port_names::DevicePath(row.name, machine.Root()), row.path);
        EXPECT_EQ(port_names::NodeOf(row.name, machine.Root()), row.node);
    }
}

TEST(PortNames, TheWindowsComEntriesReachTheirTtyS) {
    EXPECT_EQ(port_names::ComPath(9), "COM9");
    EXPECT_EQ(port_names::ComPath(10), R"(\\.\COM10)");
    // COM numbers start at 1 and ttyS numbers at 0, so COM10 is /dev/ttyS9. The path form,
    // prefixed from 10 upwards, and the bare name must reach the same node.
    for (int n = 1; n <= port_names::kComPorts; ++n) {
        const std::string node = "/dev/ttyS" + std::to_string(n - 1);
        EXPECT_EQ(port_names::DevicePath(port_names::ComPath(n)), node) << n;
        EXPECT_EQ(port_names::DevicePath(port_names::ComName(n)), node) << n;
    }
    // The label drops the prefix and adds the node in brackets, unless name and node are equal,
    // when it is shown once.
    EXPECT_EQ(port_names::Label(R"(\\.\COM10)", "/dev/ttyS9"), "COM10 (/dev/ttyS9)");
    EXPECT_EQ(port_names::Label("COM1", "/dev/ttyS0"), "COM1 (/dev/ttyS0)");
    EXPECT_EQ(port_names::Label("/dev/ttyUSB0", "/dev/ttyUSB0"), "/dev/ttyUSB0");
}

TEST(PortNames, TheSimulatorsAreNamedAndListedAfterThePorts) {
    for (const char* name : {"sim", "Simulator"}) {
        // The built-in simulator has an empty device path and is still present, so an empty path
        // alone does not mean a missing port.
        EXPECT_TRUE(port_names::IsSimulator(name)) << name;
        EXPECT_EQ(port_names::DevicePath(name), "") << name;
        EXPECT_TRUE(port_names::Present(name)) << name;
    }
    for (const char* name : {"SIM", "simulator", "COM1", ""}) {
        EXPECT_FALSE(port_names::IsSimulator(name)) << name;
    }

    ScratchFolder runtime;
    // Must be set before the announcement and the lookups: the lookups are handed no folder, so
    // they have to find the scratch one through the environment.
    const ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().string());
    Pty pty;
    ASSERT_FALSE(pty.Path().empty());
    announced_ports::CAnnouncement announced;
    // The name "bench" is reached as "torvane-sim:bench". The announcement object stays in scope
    // so that the list further down still contains it.
    ASSERT_EQ(announced.Announce(announced_ports::Folder(), "bench", pty.Path()), 0);
    EXPECT_EQ(port_names::DevicePath("torvane-sim:bench"), pty.Path());
    EXPECT_EQ(port_names::NodeOf("torvane-sim:bench"), pty.Path());
    EXPECT_TRUE(port_names::Present("torvane-sim:bench"));
    EXPECT_EQ(port_names::DevicePath("torvane-sim:other"), "");
    EXPECT_FALSE(port_names::Present("torvane-sim:other"));

    const CMadeUpMachine machine;
    const std::vector<port_names::SPort> ports =
        port_names::ListPorts((machine.Path("sys")).string(), (machine.Path("dev")).string());
    std::vector<std::string> names, labels, nodes;
    for (const port_names::SPort& port : ports) {
        names.push_back(port.name);
        labels.push_back(port.label);
        nodes.push_back(port.node);
    }
    // Ports come first, then the built-in simulator, then announced ones. The three vectors run in
    // step, so the empty node in third place belongs to "sim".
    EXPECT_EQ(names,
              (std::vector<std::string>{"ttyACM0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                                        "sim", "torvane-sim:bench"}));
    EXPECT_EQ(labels,
              (std::vector<std::string>{"ttyACM0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                                        "Simulator", "torvane-sim bench"}));
    EXPECT_EQ(nodes, (std::vector<std::string>{(machine.Path("dev") / "ttyACM0").string(),
                                               (machine.Path("dev") / "ttyUSB0").string(), "",
                                               pty.Path()}));
    // Each name the list gives opens what the list says.
    for (const port_names::SPort& port : ports) {
        // No root is passed here, so DevicePath is not told about the made-up machine; entries
        // with found set are left out of the comparison.
        if (!port.found) {
            EXPECT_EQ(port_names::DevicePath(port.name), port.node) << port.name;
        }
    }
}

}  // namespace
