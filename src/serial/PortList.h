#pragma once
// The serial ports that exist on this machine, for the port choice. Reads
// sysfs and /dev only; never opens a port. Safe to call from any thread.

#include <string>
#include <vector>

struct SerialPortInfo {
    std::string path;         // the device node, e.g. "/dev/ttyUSB0"
    std::string displayName;  // the /dev/serial/by-id name where there is one, else "ttyUSB0"
    std::string description;  // the USB maker and product; empty for other ports
    std::string driver;       // the kernel driver, e.g. "ftdi_sio"; empty when unknown
    std::string usbId;        // the USB vendor:product, e.g. "0403:6001"; empty for other ports
};

// Real ports only: virtual ttys (no device behind them), ttyS entries whose
// type is 0 (no UART) and entries without a node under devRoot are left out.
// Sorted by name, with numbers in numeric order (ttyS2 before ttyS10).
std::vector<SerialPortInfo> ListSerialPorts(const std::string& sysRoot = "/sys",
                                            const std::string& devRoot = "/dev");
