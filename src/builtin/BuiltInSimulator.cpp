/*
 * Keeps at most one CPelionSimulator for the port driver. Start reuses the running one or makes a
 * new one and returns the path of its port; Stop ends it and returns its result, or 0 when there
 * is none. A new baud rate replaces the simulator but not the device's memory.
 */
#include "BuiltInSimulator.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

CBuiltInSimulator::~CBuiltInSimulator() { Stop(); }

long CBuiltInSimulator::Stop() {
    if (!m_simulator) return 0;
    const long result = m_simulator->Stop();
    m_simulator.reset();
    return result;
}

IBuiltInDevice::SStart CBuiltInSimulator::Start(int baudRate) {
    // The simulated device sends at the line's rate; a new rate needs a new
    // line, with the memory carried over.
    std::optional<CDeviceMemory> memory;
    if (m_simulator && (m_simulator->Finished() || m_baudRate != baudRate)) {
        // The memory is copied out first, as Stop destroys the simulator that holds it.
        memory = m_simulator->Memory();
        Stop();
    }
    if (!m_simulator) {
        SimulatorOptions options = m_options;
        options.baudRate = baudRate;
        auto simulator = std::make_unique<CPelionSimulator>(options);
        if (memory) simulator->SetMemory(*memory);
        if (const long error = simulator->Start(); error != 0) {
            std::string reason = "The simulator cannot start";
            if (!options.memoryFile.empty())
                reason += " with the memory file " + options.memoryFile;
            reason +=
                ": " + (error == EINVAL ? std::string("not a memory image")
                                        : std::string(std::strerror(static_cast<int>(error))));
            return {error, {}, reason + "."};
        }
        // Kept only once it has started, so after a failure the next Start builds another.
        m_simulator = std::move(simulator);
    }
    m_baudRate = baudRate;
    return {0, m_simulator->PortPath(), {}};
}
