#pragma once
// Simulated devices serving in a child process, so a benchmark's own CPU
// time is the tool's alone.

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PelionSimulator.h"

// count devices at 9600 baud; with a folder, each loads and keeps its memory
// in "memory-N.bin" there. Their terminals come back through a pipe, and
// closing the other pipe ends the child.
class CDeviceFarm {
public:
    explicit CDeviceFarm(int count, const std::string& folder = {}) {
        int ports[2], hold[2];
        if (::pipe(ports) != 0 || ::pipe(hold) != 0) return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ports[0]);
            ::close(hold[1]);
            std::vector<std::unique_ptr<CPelionSimulator>> devices;
            std::string names;
            for (int i = 0; i < count; ++i) {
                SimulatorOptions options;
                if (!folder.empty())
                    options.memoryFile = folder + "/memory-" + std::to_string(i) + ".bin";
                devices.push_back(std::make_unique<CPelionSimulator>(options));
                if (devices.back()->Start() != 0) ::_exit(1);
                names += devices.back()->PortPath() + "\n";
            }
            if (::write(ports[1], names.data(), names.size()) < 0) ::_exit(1);
            ::close(ports[1]);
            char byte = 0;
            while (::read(hold[0], &byte, 1) > 0) {
            }
            devices.clear();
            ::_exit(0);
        }
        ::close(ports[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        std::string text;
        char buffer[256];
        for (ssize_t got; (got = ::read(ports[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        ::close(ports[0]);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) m_ports.push_back(line);
    }
    ~CDeviceFarm() {
        if (m_hold >= 0) ::close(m_hold);
        if (m_child > 0) ::waitpid(m_child, nullptr, 0);
    }
    CDeviceFarm(const CDeviceFarm&) = delete;
    CDeviceFarm& operator=(const CDeviceFarm&) = delete;

    const std::vector<std::string>& Ports() const { return m_ports; }

private:
    pid_t m_child = -1;
    int m_hold = -1;
    std::vector<std::string> m_ports;
};
