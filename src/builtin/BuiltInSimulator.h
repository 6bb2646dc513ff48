#pragma once
// The simulated device as the built-in device of the programs that offer
// "Simulator": the port driver starts and stops it through IBuiltInDevice,
// the program keeps this to set its options and to look at it.
//
// Thread contract: the port driver's owner thread calls it; the simulator
// serves on a thread of its own.

#include <memory>

#include "BuiltInDevice.h"
#include "PelionSimulator.h"

class CBuiltInSimulator : public IBuiltInDevice {
public:
    explicit CBuiltInSimulator(SimulatorOptions options = {}) : m_options(std::move(options)) {}
    ~CBuiltInSimulator() override;

    // For the next start; the baud rate is the line's.
    void SetOptions(SimulatorOptions options) { m_options = std::move(options); }
    // The running simulator, if one was started.
    CPelionSimulator* Simulator() const { return m_simulator.get(); }

    SStart Start(int baudRate) override;
    long Stop() override;

private:
    SimulatorOptions m_options;
    std::unique_ptr<CPelionSimulator> m_simulator;
    int m_baudRate = 0;
};
