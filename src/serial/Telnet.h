#pragma once
// The telnet side of a serial device server's port: the stream's escaping,
// the commands inside it and the COM-port control option (RFC 854, 855,
// 2217). No I/O: the owner feeds it the bytes the server sent and sends what
// it is given.
//
// Thread contract: plain values; one thread at a time per object.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telnet {

inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSb = 250;
inline constexpr unsigned char kSe = 240;

inline constexpr unsigned char kBinary = 0;
inline constexpr unsigned char kEcho = 1;
inline constexpr unsigned char kSuppressGoAhead = 3;
inline constexpr unsigned char kComPort = 44;

// The device's bytes as they go to the server: every 255 doubled.
std::string Escape(std::string_view data);

// One command from the server: a negotiation (verb DO, DONT, WILL or WONT)
// or a subnegotiation (verb SB, with the bytes after the option, unescaped).
struct SCommand {
    unsigned char verb = 0;
    unsigned char option = 0;
    std::string payload;
    bool operator==(const SCommand&) const = default;
};

// Splits what the server sends into the device's bytes and the commands,
// across reads that may cut a command anywhere.
class CReader {
public:
    // The device's bytes are appended to data, the whole commands to commands.
    void Feed(std::string_view bytes, std::string& data, std::vector<SCommand>& commands);
    // Whether the last Feed ended inside a command.
    bool InsideCommand() const { return m_state != EState::EData; }

private:
    enum class EState { EData, EIac, EOption, ESbOption, ESbData, ESbIac };
    EState m_state = EState::EData;
    unsigned char m_verb = 0;
    SCommand m_sb;
};

// The options this client takes up: binary both ways (so that no byte is
// turned into another), suppress-go-ahead both ways, and COM-port control
// from this side. Everything else, the server's echo included, is refused.
// Answers each request once, so two sides never loop.
class CNegotiation {
public:
    // The reply to the server's negotiation; empty when none is due.
    std::string Answer(const SCommand& command);
    // This side's own requests for what is not yet agreed or asked.
    std::string Request();

    bool ComPortAgreed() const { return m_us[kComPort]; }
    bool ComPortRefused() const { return m_refused[kComPort]; }

private:
    static bool WantUs(unsigned char option);
    static bool WantHim(unsigned char option);

    bool m_us[256] = {};
    bool m_him[256] = {};
    bool m_askedUs[256] = {};
    bool m_askedHim[256] = {};
    bool m_refused[256] = {};
};

// COM-port control: the client's commands and the server's answers, which
// carry the command plus 100 and the value the server now runs.
namespace com_port {

inline constexpr unsigned char kSetBaudRate = 1;
inline constexpr unsigned char kSetDataSize = 2;
inline constexpr unsigned char kSetParity = 3;
inline constexpr unsigned char kSetStopSize = 4;
inline constexpr unsigned char kServerOffset = 100;

// IAC SB COM-PORT-OPTION command value IAC SE, the value escaped.
std::string Command(unsigned char command, std::string_view value);
std::string SetBaudRate(std::uint32_t baudRate);
// Data bits 5..8.
std::string SetDataSize(int dataBits);
// The kit's parity and stop-bit codes (CSerial's enums).
std::string SetParity(int parity);
std::string SetStopSize(int stopBits);

// What a server's answer says; each field set only by its own answer. The
// codes are the kit's; a value it has no code for is kept as -1.
struct SLine {
    std::optional<int> baudRate;
    std::optional<int> dataBits;
    std::optional<int> parity;
    std::optional<int> stopBits;
    bool Complete() const { return baudRate && dataBits && parity && stopBits; }
};
// Takes in a subnegotiation of the COM-port option; false when it is none
// of the four answers.
bool ReadAnswer(const SCommand& command, SLine& line);

}  // namespace com_port

}  // namespace telnet
