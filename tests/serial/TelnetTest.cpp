// The telnet side of a device server's port: escaping, commands cut
// anywhere between reads, the answers to a server's negotiation, the
// COM-port commands' bytes; and the network line against small fake servers
// on the loopback for what a real one does not do.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeServer.h"
#include "HexBytes.h"
#include "NetworkLine.h"
#include "Serial.h"
#include "Telnet.h"

namespace {

using telnet::SCommand;

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(Telnet, EscapeDoublesEvery255AndNothingElse) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string escaped = telnet::Escape(all);
    EXPECT_EQ(escaped, all + "\xff");
    EXPECT_EQ(telnet::Escape(Bytes({255, 255})), Bytes({255, 255, 255, 255}));
    EXPECT_EQ(telnet::Escape(""), "");

    // What the reader gets back from escaped bytes is what went in.
    telnet::CReader reader;
    std::string data;
    std::vector<SCommand> commands;
    reader.Feed(escaped, data, commands);
    EXPECT_EQ(data, all);
    EXPECT_TRUE(commands.empty());
}

TEST(Telnet, ReaderSplitsDataFromCommandsCutAnywhere) {
    struct Row {
        const char* what;
        std::string stream;
        std::string data;
        std::vector<SCommand> commands;
    };
    const std::vector<Row> rows = {
        {"plain data", "#GPRS2#", "#GPRS2#", {}},
        {"a doubled 255 is one data byte", Bytes({'a', 255, 255, 'b'}), Bytes({'a', 255, 'b'}), {}},
        {"negotiations between data",
         Bytes({'x', 255, 251, 3, 255, 253, 44, 'y'}),
         "xy",
         {{251, 3, {}}, {253, 44, {}}}},
        {"a subnegotiation with a doubled 255 in its value",
         Bytes({255, 250, 44, 101, 0, 0, 255, 255, 255, 255, 255, 240, 'z'}),
         "z",
         {{250, 44, Bytes({101, 0, 0, 255, 255})}}},
        {"no-operation and go-ahead carry nothing",
         Bytes({'a', 255, 241, 255, 249, 'b'}),
         "ab",
         {}},
        {"an empty subnegotiation", Bytes({255, 250, 44, 255, 240}), "", {{250, 44, {}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Whole, and cut after every byte.
        for (std::size_t piece : {row.stream.size(), std::size_t{1}}) {
            telnet::CReader reader;
            std::string data;
            std::vector<SCommand> commands;
            for (std::size_t at = 0; at < row.stream.size(); at += piece) {
                reader.Feed(std::string_view(row.stream).substr(at, piece), data, commands);
            }
            EXPECT_EQ(ToHex(data), ToHex(row.data));
            EXPECT_EQ(commands, row.commands);
            EXPECT_FALSE(reader.InsideCommand());
        }
    }
    // A command cut at the end waits for its rest.
    telnet::CReader reader;
    std::string data;
    std::vector<SCommand> commands;
    reader.Feed(Bytes({'a', 255}), data, commands);
    EXPECT_TRUE(reader.InsideCommand());
    reader.Feed(Bytes({255}), data, commands);
    EXPECT_EQ(data, Bytes({'a', 255}));
}

TEST(Telnet, NegotiationTakesBinaryAndComPortRefusesEchoAndNeverLoops) {
    // The opening ser2net sends, then the same again.
    const std::vector<SCommand> opening = {{251, 3, {}}, {253, 3, {}}, {251, 1, {}}, {254, 1, {}},
                                           {253, 0, {}}, {251, 0, {}}, {253, 44, {}}};
    telnet::CNegotiation negotiation;
    std::string answers;
    for (const SCommand& command : opening) answers += negotiation.Answer(command);
    EXPECT_EQ(ToHex(answers), ToHex(Bytes({255, 253, 3,       // DO suppress-go-ahead
                                           255, 251, 3,       // WILL suppress-go-ahead
                                           255, 254, 1,       // DONT echo
                                           255, 251, 0,       // WILL binary
                                           255, 253, 0,       // DO binary
                                           255, 251, 44})));  // WILL COM-port
    EXPECT_TRUE(negotiation.ComPortAgreed());
    EXPECT_EQ(negotiation.Request(), "") << "nothing left to ask";
    std::string again;
    for (const SCommand& command : opening) again += negotiation.Answer(command);
    EXPECT_EQ(ToHex(again), ToHex(Bytes({255, 254, 1}))) << "only the refusal, again";

    // A server that says nothing first is asked; its agreement needs no answer.
    telnet::CNegotiation asking;
    EXPECT_EQ(ToHex(asking.Request()),
              ToHex(Bytes({255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3, 255, 251, 44})));
    EXPECT_EQ(asking.Answer({253, 44, {}}), "");
    EXPECT_TRUE(asking.ComPortAgreed());
    // One that refuses COM-port control.
    telnet::CNegotiation refused;
    refused.Request();
    EXPECT_EQ(refused.Answer({254, 44, {}}), "");
    EXPECT_TRUE(refused.ComPortRefused());
    EXPECT_FALSE(refused.ComPortAgreed());
}

TEST(Telnet, ComPortCommandsAndAnswers) {
    namespace cp = telnet::com_port;
    EXPECT_EQ(ToHex(cp::SetBaudRate(9600)),
              ToHex(Bytes({255, 250, 44, 1, 0, 0, 0x25, 0x80, 255, 240})));
    // 0xFF inside a value is doubled: 16777215 baud is 00 FF FF FF.
    EXPECT_EQ(ToHex(cp::SetBaudRate(0xFFFFFF)),
              ToHex(Bytes({255, 250, 44, 1, 0, 255, 255, 255, 255, 255, 255, 255, 240})));
    EXPECT_EQ(ToHex(cp::SetDataSize(7)), ToHex(Bytes({255, 250, 44, 2, 7, 255, 240})));
    // The kit's Even (2) is the option's 3; its 1.5 stop bits (1) the option's 3.
    EXPECT_EQ(ToHex(cp::SetParity(CSerial::EParEven)),
              ToHex(Bytes({255, 250, 44, 3, 3, 255, 240})));
    EXPECT_EQ(ToHex(cp::SetStopSize(CSerial::EStop1_5)),
              ToHex(Bytes({255, 250, 44, 4, 3, 255, 240})));
    EXPECT_EQ(ToHex(cp::SetStopSize(CSerial::EStop2)),
              ToHex(Bytes({255, 250, 44, 4, 2, 255, 240})));

    cp::SLine line;
    EXPECT_TRUE(cp::ReadAnswer({250, 44, Bytes({101, 0, 1, 0xC2, 0})}, line));
    EXPECT_TRUE(cp::ReadAnswer({250, 44, Bytes({102, 8})}, line));
    EXPECT_TRUE(cp::ReadAnswer({250, 44, Bytes({103, 5})}, line));
    EXPECT_FALSE(line.Complete());
    EXPECT_TRUE(cp::ReadAnswer({250, 44, Bytes({104, 2})}, line));
    ASSERT_TRUE(line.Complete());
    EXPECT_EQ(*line.baudRate, 115200);
    EXPECT_EQ(*line.dataBits, 8);
    EXPECT_EQ(*line.parity, CSerial::EParSpace);
    EXPECT_EQ(*line.stopBits, CSerial::EStop2);
    // Not an answer: the client's own command, a short value, another option.
    EXPECT_FALSE(cp::ReadAnswer({250, 44, Bytes({1, 0, 0, 0x25, 0x80})}, line));
    EXPECT_FALSE(cp::ReadAnswer({250, 44, Bytes({101, 0})}, line));
    EXPECT_FALSE(cp::ReadAnswer({250, 24, Bytes({102, 8})}, line));
}

TEST(NetworkLine, AServerThatSetsOtherSettingsSaysWhichAndItsCommandsMayComeByteByByte) {
    CFakeServer server([](int client) {
        // Its opening one byte at a time, as a slow server's reads may cut it.
        for (char c : Bytes({255, 253, 44, 255, 251, 0, 255, 253, 0}))
            Send(client, std::string(1, c));
        std::string rest;
        if (!ReadSettingCommands(client, rest)) return;
        Send(client, Bytes({255, 250, 44,  101, 0,   0,   0x4B, 0,   255, 240,  // 19200
                            255, 250, 44,  102, 8,   255, 240,  255, 250, 44,  103,
                            1,   255, 240, 255, 250, 44,  104,  1,   255, 240}));
        char byte;
        ::recv(client, &byte, 1, 0);
    });
    CNetworkLine line(server.Address(true));
    const SNetworkOpen opened = line.Connect({9600, 8, CSerial::EParNone, CSerial::EStop1});
    ASSERT_TRUE(opened.Opened()) << opened.reason;
    ASSERT_TRUE(opened.running.has_value());
    EXPECT_EQ(opened.running->baudRate, 19200);
    EXPECT_EQ(opened.running->dataBits, 8);
    EXPECT_EQ(opened.running->parity, CSerial::EParNone);
    EXPECT_EQ(opened.running->stopBits, CSerial::EStop1);
}

TEST(NetworkLine, ServersThatWillNotServeSayWhyInOneSentence) {
    struct Row {
        const char* what;
        bool telnetName;
        CFakeServer::Script script;
        SNetworkOpen::EKind kind;
        std::string reason;  // after "The server 127.0.0.1:PORT "
    };
    const std::vector<Row> rows = {
        {"telnet without COM-port control", true,
         [](int client) {
             Send(client, Bytes({255, 251, 0}));
             std::string rest;
             char buffer[64];
             // Refuses the client's WILL COM-PORT.
             if (::recv(client, buffer, sizeof buffer, 0) > 0) Send(client, Bytes({255, 254, 44}));
             ::recv(client, buffer, sizeof buffer, 0);
         },
         SNetworkOpen::ENoComPort, "speaks telnet but refuses COM-port control (RFC 2217)."},
        {"a server that hangs up at once", false, [](int) {}, SNetworkOpen::EHeld,
         "closed the connection at once: it may serve its line to another client."},
        {"telnet that never confirms the settings", true,
         [](int client) {
             Send(client, Bytes({255, 253, 44}));
             char buffer[256];
             while (::recv(client, buffer, sizeof buffer, 0) > 0) {
             }
         },
         SNetworkOpen::ENoComPort, "did not confirm the line settings within 1 s."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CFakeServer server(row.script);
        SNetworkTimes times;
        times.connect = std::chrono::milliseconds(1000);
        CNetworkLine line(server.Address(row.telnetName), times);
        const SNetworkOpen opened = line.Connect({});
        EXPECT_EQ(opened.kind, row.kind);
        EXPECT_EQ(opened.reason, "The server " + line.Place() + " " + row.reason);
        line.Stop();
    }
}

// A server that takes no more bytes: once its window is shut, what was sent
// waits on this side, and the sentence for a silent device says the road
// has stalled. While it takes them, nothing is said.
TEST(NetworkLine, BytesTheServerDoesNotTakeAreAStalledRoad) {
    std::atomic<bool> done{false};
    CFakeServer server([&](int) {
        while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // However the test ends, the server's script ends before it is joined.
    struct SRelease {
        std::atomic<bool>& done;
        ~SRelease() { done = true; }
    } release{done};
    CNetworkLine line(server.Address(false));
    const SNetworkOpen opened = line.Connect({});
    ASSERT_TRUE(opened.Opened()) << opened.reason;
    const int terminal = ::open(line.TerminalPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(line.Start(), 0);
    EXPECT_EQ(line.StallWarning(), "");

    const std::string chunk(4096, 'x');
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string warning;
    while (warning.empty() && std::chrono::steady_clock::now() < end) {
        if (::write(terminal, chunk.data(), chunk.size()) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        warning = line.StallWarning();
    }
    const std::string start = "The network to " + line.Place() + " has stalled: ";
    EXPECT_EQ(warning.substr(0, start.size()), start) << warning;
    EXPECT_TRUE(warning.ends_with(" bytes sent have not reached the server.")) << warning;
    EXPECT_EQ(line.LostReason(), "");
    line.Stop();
    ::close(terminal);
}

// Whether a server ends the connection cleanly or resets it is a matter of
// timing at its end; either way the line says the server closed it.
TEST(NetworkLine, AServerThatClosesOrResetsTheConnectionClosedIt) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        CFakeServer server([reset](int client) {
            char byte = 0;
            if (::recv(client, &byte, 1, 0) != 1) return;
            if (reset) {
                const linger abort{1, 0};
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
        });
        CNetworkLine line(server.Address(false));
        const SNetworkOpen opened = line.Connect({});
        ASSERT_TRUE(opened.Opened()) << opened.reason;
        const int terminal = ::open(line.TerminalPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(line.Start(), 0);
        ASSERT_EQ(::write(terminal, "#", 1), 1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.LostReason().empty() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(line.LostReason(), "The server " + line.Place() + " closed the connection.");
        line.Stop();
        ::close(terminal);
    }
}

// What the terminal gives within ten seconds, until it holds `size` bytes.
std::string ReadTerminal(int terminal, std::size_t size) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < size && std::chrono::steady_clock::now() < end) {
        pollfd entry{terminal, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// The device's bytes that come while the connection is made (behind a
// telnet server's opening, or in a raw port's first moments) are the line's
// first bytes: the kit reads them before any that come later, and none of
// the negotiation.
TEST(NetworkLine, TheDevicesBytesFromBeforeTheRelayComeFirst) {
    for (const bool telnetName : {true, false}) {
        SCOPED_TRACE(telnetName ? "telnet" : "raw");
        CFakeServer server([telnetName](int client) {
            if (telnetName) {
                // WILL BINARY, DO BINARY, DO COM-PORT, with data behind them;
                // the line is confirmed only after the data.
                Send(client, Bytes({255, 251, 0, 255, 253, 0, 255, 253, 44}) + "early");
                std::string rest;
                if (!ReadSettingCommands(client, rest)) return;
                Send(client, Bytes({255, 250, 44,  101, 0,   0,   0x25, 0x80, 255, 240, 255,
                                    250, 44,  102, 8,   255, 240, 255,  250,  44,  103, 1,
                                    255, 240, 255, 250, 44,  104, 1,    255,  240}));
            } else {
                Send(client, "early");
            }
            char byte = 0;
            if (::recv(client, &byte, 1, 0) != 1) return;
            Send(client, "late");
            while (::recv(client, &byte, 1, 0) > 0) {
            }
        });
        CNetworkLine line(server.Address(telnetName));
        const SNetworkOpen opened = line.Connect({});
        ASSERT_TRUE(opened.Opened()) << opened.reason;
        const int terminal = ::open(line.TerminalPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(line.Start(), 0);
        ASSERT_EQ(::write(terminal, "#", 1), 1);
        EXPECT_EQ(ReadTerminal(terminal, 9), "earlylate");
        line.Stop();
        ::close(terminal);
    }
}

}  // namespace
