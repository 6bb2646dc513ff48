#pragma once
// The port as both faces open it: by the name the user gave (COMn, a path, a
// /dev/serial/by-id name, the built-in simulator, or a port on a serial
// device server, tcp:// or rfc2217://), with the line settings,
// and with a reason for a person when it fails.
//
// Thread contract: one owner thread calls CPortDriver; the built-in device
// it starts serves on a thread of its own.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BuiltInDevice.h"
#include "LineOptions.h"
#include "PortNames.h"
#include "Serial.h"

class CMessageTarget;
class CNetworkLine;
class CSerialWnd;

struct SLineSettings {
    int baudRate = line_options::kDefaultBaudRate;
    int dataBits = line_options::kDefaultDataBits;
    int parity = CSerial::EParNone;
    int stopBits = CSerial::EStop1;
};

// How an open went. Opened, or why not: the system error and one sentence
// for a person, the same in the window and on the command line.
struct SPortOpen {
    enum EKind {
        EOpened,
        EInUse,
        ENoPermission,
        ENoDevice,
        ENotSerial,
        ESettingsRefused,
        ESimulatorFailed,  // the built-in simulator would not start
        EOtherError,
    };
    EKind kind = EOpened;
    long error = 0;
    std::string reason;
    // Opened, but the user should know: the line runs other settings than
    // it was given.
    std::vector<std::string> warnings;
    // A port on a device server: the round trip to it, which every reply
    // takes as well; zero for a local port.
    std::chrono::milliseconds networkDelay{0};

    bool Opened() const { return kind == EOpened; }
};

class CPortDriver {
public:
    // The built-in simulator the name of the simulator opens; none: that name
    // opens nothing.
    explicit CPortDriver(std::unique_ptr<IBuiltInDevice> builtIn = nullptr);
    ~CPortDriver();
    CPortDriver(const CPortDriver&) = delete;
    CPortDriver& operator=(const CPortDriver&) = delete;

    void SetBuiltInDevice(std::unique_ptr<IBuiltInDevice> builtIn);

    // Closes port if open, then opens name on it with the settings, its events
    // posted to target. The simulator is started, or restarted at a new rate
    // with its memory carried over. On failure the port is closed.
    SPortOpen Open(CSerialWnd& port, const std::string& name, const SLineSettings& line,
                   CMessageTarget* target);

    // When a device that should answer does not: the sentence naming the
    // programs that hold the port last opened as well and may take its
    // replies; empty when none does. Looks through /proc, so only then.
    // On a device server's port, the sentence that the network has stalled
    // instead, when bytes sent wait for the server to take them.
    std::string RivalsWarning() const;
    // Why a device server's port was lost, when the network lost it; empty
    // for a local port and while the connection holds.
    std::string LostReason() const;

    // Stops the built-in simulator (saving its memory file); 0 or the save's error code.
    long StopSimulator();

private:
    SPortOpen StartSimulator(int baudRate, std::string& path);
    SPortOpen OpenNetwork(CSerialWnd& port, const std::string& name, const SLineSettings& line,
                          CMessageTarget* target);

    std::unique_ptr<IBuiltInDevice> m_builtIn;
    std::unique_ptr<CNetworkLine> m_network;
    // The port of the last successful open, and how the user knows it.
    std::string m_node;
    std::string m_label;
};
