#pragma once
// The names a user may give a port and what each reaches, on the made-up
// machine of MadeUpMachine.h: one table for the name resolver and the doctor.

#include <string>
#include <vector>

struct PortNameRow {
    std::string name;
    // What port_names::DevicePath gives.
    std::string path;
    // The node it reaches, its links followed: the port the doctor examines
    // or reports missing.
    std::string node;
};

inline std::vector<PortNameRow> PortNameRows() {
    const std::string ftdi = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    return {
        {"COM1", "/dev/ttyS0", "/dev/ttyS0"},
        {"COM9", "/dev/ttyS8", "/dev/ttyS8"},
        {"COM10", "/dev/ttyS9", "/dev/ttyS9"},
        {"COM32", "/dev/ttyS31", "/dev/ttyS31"},
        {R"(\\.\COM1)", "/dev/ttyS0", "/dev/ttyS0"},
        {R"(\\.\COM10)", "/dev/ttyS9", "/dev/ttyS9"},
        {R"(\\.\COM32)", "/dev/ttyS31", "/dev/ttyS31"},
        // Not one of the 32: a name to look for like any other.
        {"COM33", "/dev/serial/by-id/COM33", "/dev/serial/by-id/COM33"},
        {"COM0", "/dev/serial/by-id/COM0", "/dev/serial/by-id/COM0"},
        {"COM01", "/dev/serial/by-id/COM01", "/dev/serial/by-id/COM01"},
        {"com1", "/dev/serial/by-id/com1", "/dev/serial/by-id/com1"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        // A by-id name, bare or as a path, reaches the node behind it.
        {ftdi, "/dev/serial/by-id/" + ftdi, "/dev/ttyUSB0"},
        {"/dev/serial/by-id/" + ftdi, "/dev/serial/by-id/" + ftdi, "/dev/ttyUSB0"},
        // Found under /dev when no by-id link has the name.
        {"ttyACM0", "/dev/ttyACM0", "/dev/ttyACM0"},
        {"usb-Gone_Adapter-if00-port0", "/dev/serial/by-id/usb-Gone_Adapter-if00-port0",
         "/dev/serial/by-id/usb-Gone_Adapter-if00-port0"},
        // A path stands as it is.
        {"./COM10", "./COM10", "./COM10"},
    };
}
