#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PortList.h"

namespace fs = std::filesystem;

namespace {

// A small copy of the sysfs and /dev layout of a machine with two UARTs, one
// unused ttyS slot, a virtual console, two USB adapters and one USB port
// whose node is missing.
class PortListTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(testing::TempDir()) /
                 ("torvane-ports-" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        m_sys = m_root / "sys";
        m_dev = m_root / "dev";
        const fs::path devices = m_sys / "devices";
        const fs::path classTty = m_sys / "class" / "tty";
        fs::create_directories(classTty);
        fs::create_directories(m_dev / "serial" / "by-id");

        // Built-in UARTs: a device behind them, a type, a node.
        fs::create_directories(devices / "platform" / "serial8250");
        for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyS10"}) {
            fs::create_directories(classTty / name);
            fs::create_directory_symlink("../../../devices/platform/serial8250",
                                         classTty / name / "device");
            Write(classTty / name / "type", std::string(name) == "ttyS1" ? "0\n" : "4\n");
            Write(m_dev / name, "");
        }

        // A virtual console: no device behind it.
        fs::create_directories(classTty / "tty0");
        Write(m_dev / "tty0", "");

        // A USB adapter laid out as sysfs does it: the class entry is a link
        // into the device tree, and the USB device sits above the interface.
        const fs::path usb = devices / "pci0000:00" / "usb1" / "1-1";
        const fs::path port = usb / "1-1:1.0" / "ttyUSB0";
        fs::create_directories(port / "tty" / "ttyUSB0");
        Write(usb / "idVendor", "0403\n");
        Write(usb / "idProduct", "6001\n");
        Write(usb / "manufacturer", "FTDI\n");
        Write(usb / "product", "FT232R USB UART\n");
        fs::create_directory_symlink("../../../ttyUSB0", port / "tty" / "ttyUSB0" / "device");
        fs::create_directory_symlink(
            "../../devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0", classTty / "ttyUSB0");
        Write(m_dev / "ttyUSB0", "");
        fs::create_symlink("../../ttyUSB0", m_dev / "serial" / "by-id" /
                                                "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");

        // A modem-class adapter without a maker string; its device is the interface.
        const fs::path acm = devices / "pci0000:00" / "usb1" / "1-2";
        fs::create_directories(acm / "1-2:1.0");
        Write(acm / "idVendor", "2341\n");
        Write(acm / "idProduct", "0043\n");
        Write(acm / "product", "Pelion Link\n");
        fs::create_directories(classTty / "ttyACM0");
        fs::create_directory_symlink("../../../devices/pci0000:00/usb1/1-2/1-2:1.0",
                                     classTty / "ttyACM0" / "device");
        Write(m_dev / "ttyACM0", "");

        // Known to sysfs, but no node in /dev (as in a container).
        fs::create_directories(classTty / "ttyUSB1");
        fs::create_directory_symlink("../../../devices/pci0000:00/usb1/1-1",
                                     classTty / "ttyUSB1" / "device");
    }

    void TearDown() override { fs::remove_all(m_root); }

    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }

    fs::path m_root, m_sys, m_dev;
};

TEST_F(PortListTest, ListsTheRealPortsNamedAndDescribed) {
    const std::vector<SerialPortInfo> ports = ListSerialPorts(m_sys.string(), m_dev.string());

    struct Expected {
        std::string node, displayName, description;
    };
    const Expected expected[] = {
        {"ttyACM0", "ttyACM0", "Pelion Link"},
        {"ttyS0", "ttyS0", ""},
        {"ttyS2", "ttyS2", ""},
        {"ttyS10", "ttyS10", ""},
        {"ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "FTDI FT232R USB UART"},
    };
    ASSERT_EQ(ports.size(), std::size(expected));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].path, (m_dev / expected[i].node).string()) << i;
        EXPECT_EQ(ports[i].displayName, expected[i].displayName) << i;
        EXPECT_EQ(ports[i].description, expected[i].description) << i;
    }
}

TEST_F(PortListTest, MissingRootsGiveAnEmptyList) {
    EXPECT_TRUE(ListSerialPorts((m_root / "nowhere").string(), m_dev.string()).empty());
    // Without a by-id folder the ports keep their own names.
    fs::remove_all(m_dev / "serial");
    const std::vector<SerialPortInfo> ports = ListSerialPorts(m_sys.string(), m_dev.string());
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ(ports.back().displayName, "ttyUSB0");
}

}  // namespace
