#pragma once
// A port on a serial device server, made into a pseudo-terminal that the
// serial kit opens like any other: the connection (raw TCP, or telnet with
// COM-port control) is relayed byte for byte to the terminal's far side, so
// the session, its pacing and its time-outs see a serial line and the device
// sees the bytes it always did. Whatever the server's kind, nothing is sent
// before the server has shown which kind it is.
//
// Thread contract: Connect, Start, Stop and the destructor on one owner
// thread; the relay runs on a thread of its own from Start to Stop. Once
// Connect has returned, the queries may be called from any thread.

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "PortNames.h"
#include "Telnet.h"

struct SNetworkLineSettings {
    int baudRate = 9600;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
};

// How a connection went, in one sentence for a person when it failed.
struct SNetworkOpen {
    enum EKind {
        EOpened,
        EBadName,      // no host or port number in the name
        ENoHost,       // the host name does not resolve
        ERefused,      // nothing listens on the port
        EUnreachable,  // no answer in time, or no route
        EHeld,         // the server serves another client on that line
        ERawPort,      // rfc2217:// given to a raw port
        ETelnetPort,   // tcp:// given to a telnet port
        ENoComPort,    // telnet without COM-port control, or settings not confirmed
        EOtherError,
    };
    EKind kind = EOpened;
    long error = 0;
    std::string reason;
    // rfc2217: what the server says its line now runs.
    std::optional<SNetworkLineSettings> running;
    // The round trip to the server as the connection measured it, and (for
    // rfc2217) the time the line settings took to be confirmed.
    std::chrono::microseconds roundTrip{0};
    std::chrono::microseconds settingsTime{0};
    bool Opened() const { return kind == EOpened; }
};

struct SNetworkTimes {
    // For the connection, and for the server to confirm the line settings.
    std::chrono::milliseconds connect{10000};
    // How long a raw port is watched for the telnet negotiation a telnet
    // server sends at once, beyond a few round trips.
    std::chrono::milliseconds rawProbe{10};
    // How long a telnet port may take to speak first.
    std::chrono::milliseconds telnetProbe{1000};
};

class CNetworkLine {
public:
    explicit CNetworkLine(port_names::SNetworkAddress address, SNetworkTimes times = {});
    ~CNetworkLine();
    CNetworkLine(const CNetworkLine&) = delete;
    CNetworkLine& operator=(const CNetworkLine&) = delete;

    // Connects, finds the server's kind and, over telnet, sets the line.
    // Blocks up to the connect time. On success the terminal is ready.
    SNetworkOpen Connect(const SNetworkLineSettings& line);
    // The path the serial kit opens; valid after a successful Connect.
    const std::string& TerminalPath() const { return m_terminalPath; }
    // Once the kit holds the terminal: relays until the port closes or the
    // connection ends. 0 or an errno.
    long Start();
    // Ends the relay and the connection.
    void Stop();

    // "HOST:PORT".
    std::string Place() const { return m_address.Place(); }
    // Why the relay ended, when the network ended it; empty otherwise.
    std::string LostReason() const;
    // When a reply does not come: the sentence telling that bytes sent are
    // still waiting for the server to take them; empty when none are.
    std::string StallWarning() const;

private:
    using Clock = std::chrono::steady_clock;

    // Connect's steps, in order; each gives the failure that ends it, or
    // nothing. Reach makes the connection and times its round trip.
    std::optional<SNetworkOpen> Reach(Clock::time_point deadline,
                                      std::chrono::microseconds& roundTrip);
    // What the server sends before anything is sent to it tells its kind.
    std::optional<SNetworkOpen> HearFirst(std::chrono::microseconds roundTrip, std::string& first);
    // Telnet only: negotiates COM-port control and sets the line; fills
    // the result's running settings and their time.
    std::optional<SNetworkOpen> SetLine(const SNetworkLineSettings& line, std::string pending,
                                        Clock::time_point deadline, SNetworkOpen& result);
    // Reads the server's commands out of pending (its data goes to
    // m_early): the answers to send.
    std::string Answers(std::string& pending, telnet::com_port::SLine& running);
    SNetworkOpen ClosedWhileSetting(const std::string& pending, int error);
    std::optional<SNetworkOpen> OpenTerminal();
    // The server turned this client away with these words.
    SNetworkOpen Held(const std::string& said) const;

    // The relay thread's loop and its steps.
    void Relay();
    bool PassOn(std::string& toServer, std::string& toTerminal);
    bool FromTerminal(std::string& toServer);
    bool FromServer(std::string& toServer, std::string& toTerminal);
    void EndWith(std::string reason);

    port_names::SNetworkAddress m_address;
    SNetworkTimes m_times;
    int m_socket = -1;
    int m_master = -1;
    int m_wake = -1;
    std::string m_terminalPath;
    // Device bytes that came before the relay started.
    std::string m_early;
    telnet::CReader m_reader;
    telnet::CNegotiation m_negotiation;
    std::thread m_relay;
    mutable std::mutex m_lock;
    std::string m_lostReason;
};
