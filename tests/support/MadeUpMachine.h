#pragma once
// A made-up machine for `doctor`: sysfs, /dev, /proc and /etc in a scratch
// folder with two USB adapters, an FTDI on ttyUSB0 (by-id name, driver
// ftdi_sio, 0403:6001) and an ACM device on ttyACM0 (cdc_acm, 2341:0043),
// both owned by the group "dialout" with mode 0660, and the user "alice"
// who is not in it; ttyS0, ttyS8, ttyS9 and ttyS31 are registered ttys
// without a UART, as on most PCs. The port trial is a fake that counts its
// calls.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Doctor.h"
#include "ScratchFolder.h"

class CMadeUpMachine {
public:
    static constexpr gid_t kAlice = 4242;

    CMadeUpMachine() {
        namespace fs = std::filesystem;
        const fs::path classTty = Path("sys/class/tty");
        fs::create_directories(classTty);
        fs::create_directories(Path("dev/serial/by-id"));
        fs::create_directories(Path("proc"));

        const fs::path usb = Path("sys/devices/pci0000:00/usb1/1-1");
        const fs::path port = usb / "1-1:1.0" / "ttyUSB0";
        fs::create_directories(port / "tty" / "ttyUSB0");
        fs::create_directories(Path("sys/bus/usb-serial/drivers/ftdi_sio"));
        Write(usb / "idVendor", "0403\n");
        Write(usb / "idProduct", "6001\n");
        Write(usb / "product", "FT232R USB UART\n");
        fs::create_directory_symlink("../../../ttyUSB0", port / "tty" / "ttyUSB0" / "device");
        fs::create_directory_symlink("../../../../../../bus/usb-serial/drivers/ftdi_sio",
                                     port / "driver");
        fs::create_directory_symlink(
            "../../devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0", classTty / "ttyUSB0");
        fs::create_symlink("../../ttyUSB0",
                           Path("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"));

        const fs::path acm = Path("sys/devices/pci0000:00/usb1/1-2");
        fs::create_directories(acm / "1-2:1.0");
        fs::create_directories(Path("sys/bus/usb/drivers/cdc_acm"));
        Write(acm / "idVendor", "2341\n");
        Write(acm / "idProduct", "0043\n");
        fs::create_directory_symlink("../../../../../bus/usb/drivers/cdc_acm",
                                     acm / "1-2:1.0" / "driver");
        fs::create_directories(classTty / "ttyACM0");
        fs::create_directory_symlink("../../../devices/pci0000:00/usb1/1-2/1-2:1.0",
                                     classTty / "ttyACM0" / "device");

        // Root can give the nodes the usual group; anyone else uses their
        // own, named "dialout" here all the same.
        m_dialout = ::geteuid() == 0 ? 20 : ::getegid();
        for (const char* name : {"ttyUSB0", "ttyACM0"}) AddNode(name);
        for (const char* name : {"ttyS0", "ttyS8", "ttyS9", "ttyS31"}) {
            Write(classTty / name / "type", "0\n");
            AddNode(name);
        }
        SetGroupMembers("");
        Write(Path("etc/passwd"),
              "root:x:0:0:root:/root:/bin/bash\nalice:x:" + std::to_string(kAlice) + ":" +
                  std::to_string(kAlice) + ":Alice:/home/alice:/bin/bash\n" +
                  "owner:x:" + std::to_string(::geteuid()) + ":0::/:/bin/sh\n");
    }

    std::filesystem::path Path(const std::string& inside) const { return m_root.Path() / inside; }
    std::string Root() const { return m_root.Path().string(); }
    gid_t Dialout() const { return m_dialout; }

    void SetMode(const std::string& node, mode_t mode) const {
        ::chmod(Path("dev/" + node).c_str(), mode);
    }
    // The members listed for "dialout" in /etc/group.
    void SetGroupMembers(const std::string& members) const {
        Write(Path("etc/group"), "root:x:0:\ndialout:x:" + std::to_string(m_dialout) + ":" +
                                     members + "\nalice:x:" + std::to_string(kAlice) + ":\n");
    }
    // A process with its program name, its parent and, optionally, an open
    // node as its descriptor 3.
    void AddProcess(int pid, const std::string& program, const std::string& openNode = {},
                    int parent = 1) const {
        const std::filesystem::path process = Path("proc/" + std::to_string(pid));
        std::filesystem::create_directories(process / "fd");
        Write(process / "comm", program + "\n");
        Write(process / "status",
              "Name:\t" + program + "\nPPid:\t" + std::to_string(parent) + "\n");
        if (!openNode.empty()) std::filesystem::create_symlink(openNode, process / "fd" / "3");
    }
    // Gives the process the master of pseudo-terminal index as descriptor 4.
    void AddPtyMaster(int pid, int index) const {
        const std::filesystem::path process = Path("proc/" + std::to_string(pid));
        std::filesystem::create_symlink("/dev/ptmx", process / "fd" / "4");
        Write(process / "fdinfo" / "4",
              "pos:\t0\nflags:\t02\ntty-index:\t" + std::to_string(index) + "\n");
    }
    // A pseudo-terminal's node, /dev/pts/index.
    std::string AddPty(int index) const {
        AddNode("pts/" + std::to_string(index));
        return "/dev/pts/" + std::to_string(index);
    }
    // A node under /dev of the group "dialout", mode 0660.
    void AddNode(const std::string& name) const {
        Write(Path("dev/" + name), "");
        if (::geteuid() == 0) {
            [[maybe_unused]] const int given = ::chown(Path("dev/" + name).c_str(), 0, m_dialout);
        }
        SetMode(name, 0660);
    }
    void RemovePorts() const {
        std::filesystem::remove_all(Path("sys/class/tty"));
        std::filesystem::create_directories(Path("sys/class/tty"));
    }

    // Alice, in the group dialout or not; the trial gives what trials holds
    // for a node ("/dev/ttyUSB0"), else success.
    doctor::Machine Machine(bool inDialout) {
        doctor::Machine machine;
        machine.root = Root();
        machine.uid = kAlice;
        machine.gid = kAlice;
        machine.groups = {kAlice};
        if (inDialout) machine.groups.push_back(m_dialout);
        machine.userName = "alice";
        machine.tryPort = [this](const std::string& path) {
            const std::string node = "/dev/" + std::filesystem::path(path).filename().string();
            ++tried[node];
            const auto found = trials.find(node);
            return found != trials.end() ? found->second : doctor::Trial{};
        };
        return machine;
    }

    std::map<std::string, doctor::Trial> trials;
    std::map<std::string, int> tried;

private:
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    ScratchFolder m_root;
    gid_t m_dialout = 0;
};
