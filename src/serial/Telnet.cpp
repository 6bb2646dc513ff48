/*
 * Separates a telnet byte stream into a serial device's bytes and the commands between them,
 * answers option negotiation, and builds and reads COM-port control messages. Received bytes go
 * through CReader::Feed, which collects whole commands. CNegotiation::Answer replies to the
 * negotiations among them and com_port::ReadAnswer takes the subnegotiations; each passes over the
 * other's kind. Escape doubles the 255s in outgoing data, and Command applies it to its value too.
 * All work is on strings in memory, and the only state kept between calls is the reader's place in
 * the stream and the negotiation's flags.
 */
#include "Telnet.h"

namespace telnet {

// The bytes 1, 255, 2 leave as 1, 255, 255, 2, which Feed turns back into the original three. The
// reserve covers data without a 255; each one found adds a byte.
std::string Escape(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (char c : data) {
        out.push_back(c);
        if (static_cast<unsigned char>(c) == kIac) out.push_back(c);
    }
    return out;
}

// Takes one byte at a time and keeps its place in members, so a command cut off by the end of one
// call goes on in the next. For example, 255, 253 at the end of one call and 44 at the start of
// the next give the command DO 44, and none of the three bytes reaches data.
void CReader::Feed(std::string_view bytes, std::string& data, std::vector<SCommand>& commands) {
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (m_state) {
            case EState::EData:
                if (byte == kIac) {
                    m_state = EState::EIac;
                } else {
                    data.push_back(c);
                }
                break;
            case EState::EIac:
                if (byte == kIac) {
                    data.push_back(c);
                    m_state = EState::EData;
                } else if (byte >= kWill && byte <= kDont) {
                    m_verb = byte;
                    m_state = EState::EOption;
                } else if (byte == kSb) {
                    m_state = EState::ESbOption;
                } else {
                    // NOP, go-ahead and the like carry nothing for the device.
                    m_state = EState::EData;
                }
                break;
            case EState::EOption:
                commands.push_back({m_verb, byte, {}});
                m_state = EState::EData;
                break;
            case EState::ESbOption:
                // Starts with an empty payload. The bytes gather in m_sb until IAC SE, so a
                // half-received subnegotiation never appears in commands.
                m_sb = {kSb, byte, {}};
                m_state = EState::ESbData;
                break;
            case EState::ESbData:
                if (byte == kIac) {
                    m_state = EState::ESbIac;
                } else {
                    m_sb.payload.push_back(c);
                }
                break;
            case EState::ESbIac:
                if (byte == kSe) {
                    commands.push_back(std::move(m_sb));
                    // A moved-from payload has no specified content, so the object is reset before
                    // it is used again.
                    m_sb = {};
                    m_state = EState::EData;
                } else {
                    // IAC IAC is a 255 of the payload; a stray IAC x keeps x.
                    m_sb.payload.push_back(c);
                    m_state = EState::ESbData;
                }
                break;
        }
    }
}

namespace {

std::string Triple(unsigned char verb, unsigned char option) {
    return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

}  // namespace

bool CNegotiation::WantUs(unsigned char option) {
    return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

bool CNegotiation::WantHim(unsigned char option) {
    return option == kBinary || option == kSuppressGoAhead;
}

// m_us holds the options running on this side, m_him those on the server's; the asked flags mark
// requests still waiting for a reply. A DO that answers our own WILL changes the state silently,
// because the WILL has already been sent. After Request has offered option 44, DO 44 gives an
// empty string; without that offer it gives WILL 44.
std::string CNegotiation::Answer(const SCommand& command) {
    const unsigned char option = command.option;
    switch (command.verb) {
        case kDo:
            if (!WantUs(option)) {
                m_refused[option] = false;
                return Triple(kWont, option);
            }
            if (m_us[option]) return {};
            m_us[option] = true;
            if (m_askedUs[option]) {
                m_askedUs[option] = false;
                return {};
            }
            return Triple(kWill, option);
        case kDont:
            if (m_us[option]) {
                m_us[option] = false;
                return Triple(kWont, option);
            }
            // A DONT for an option that is not running here counts as a refusal: Request no longer
            // offers it, and for kComPort ComPortRefused turns true. Nothing changes on this side,
            // so no reply is due.
            if (m_askedUs[option]) m_askedUs[option] = false;
            m_refused[option] = true;
            return {};
        case kWill:
            if (!WantHim(option)) return m_him[option] ? std::string() : Triple(kDont, option);
            if (m_him[option]) return {};
            m_him[option] = true;
            if (m_askedHim[option]) {
                m_askedHim[option] = false;
                return {};
            }
            return Triple(kDo, option);
        case kWont:
            if (m_him[option]) {
                m_him[option] = false;
                return Triple(kDont, option);
            }
            // Unlike DONT, this leaves no refusal mark, so a later Request asks the server again.
            m_askedHim[option] = false;
            return {};
        default:
            return {};
    }
}

// Each request is marked as asked when it is written, so a second call before any answer returns
// an empty string, and the caller must send what it gets. A fresh object gives five triples, 15
// bytes: WILL and DO for binary, the same for suppress-go-ahead, and WILL alone for COM-port
// control.
std::string CNegotiation::Request() {
    std::string out;
    for (unsigned char option : {kBinary, kSuppressGoAhead, kComPort}) {
        if (!m_us[option] && !m_askedUs[option] && !m_refused[option]) {
            m_askedUs[option] = true;
            out += Triple(kWill, option);
        }
        if (WantHim(option) && !m_him[option] && !m_askedHim[option]) {
            m_askedHim[option] = true;
            out += Triple(kDo, option);
        }
    }
    return out;
}

namespace com_port {

std::string Command(unsigned char command, std::string_view value) {
    std::string out{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kComPort),
                    static_cast<char>(command)};
    // Only the value is escaped. The framing IACs must stay single to act as commands, while a
    // single 255 in the value would be taken for one.
    out += Escape(value);
    out += static_cast<char>(kIac);
    out += static_cast<char>(kSe);
    return out;
}

// The rate goes high byte first: 115200 is 0x0001C200, sent as 0, 1, 194, 0 before escaping. The
// length of 4 is given because the value may contain zero bytes and has no terminator.
std::string SetBaudRate(std::uint32_t baudRate) {
    const char value[4] = {static_cast<char>(baudRate >> 24), static_cast<char>(baudRate >> 16),
                           static_cast<char>(baudRate >> 8), static_cast<char>(baudRate)};
    return Command(kSetBaudRate, std::string_view(value, 4));
}

std::string SetDataSize(int dataBits) {
    return Command(kSetDataSize, std::string(1, static_cast<char>(dataBits)));
}

// The kit counts parity none, odd, even, mark, space from 0; the option from 1.
std::string SetParity(int parity) {
    return Command(kSetParity, std::string(1, static_cast<char>(parity + 1)));
}

namespace {

// The kit: 0 one, 1 one and a half, 2 two stop bits. The option: 1 one,
// 2 two, 3 one and a half.
constexpr int kStopSizes[] = {1, 3, 2};

}  // namespace

std::string SetStopSize(int stopBits) {
    // A code outside 0..2 falls back to one stop bit rather than reading beyond the table.
    const int size = stopBits >= 0 && stopBits < 3 ? kStopSizes[stopBits] : 1;
    return Command(kSetStopSize, std::string(1, static_cast<char>(size)));
}

// The size counts the command byte, so a rate needs 5 bytes and the other values 2; any other size
// returns false and leaves line unchanged. These checks rely on Feed having undone the escaping.
// The payload 101, 0, 0, 37, 128 sets baudRate to 37 * 256 + 128 = 9600.
bool ReadAnswer(const SCommand& command, SLine& line) {
    if (command.verb != kSb || command.option != kComPort || command.payload.empty()) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(command.payload[i]); };
    const std::size_t size = command.payload.size();
    switch (byte(0)) {
        case kServerOffset + kSetBaudRate:
            if (size != 5) return false;
            line.baudRate =
                static_cast<int>((std::uint32_t{byte(1)} << 24) | (std::uint32_t{byte(2)} << 16) |
                                 (std::uint32_t{byte(3)} << 8) | byte(4));
            return true;
        case kServerOffset + kSetDataSize:
            if (size != 2) return false;
            line.dataBits = byte(1);
            return true;
        case kServerOffset + kSetParity:
            if (size != 2) return false;
            // A -1 still fills the field, so Complete can be true with a parity the kit cannot
            // express.
            line.parity = byte(1) >= 1 && byte(1) <= 5 ? byte(1) - 1 : -1;
            return true;
        case kServerOffset + kSetStopSize:
            if (size != 2) return false;
            line.stopBits = byte(1) == 1 ? 0 : byte(1) == 2 ? 2 : byte(1) == 3 ? 1 : -1;
            return true;
        default:
            return false;
    }
}

}  // namespace com_port

}  // namespace telnet
