#include "NetworkLine.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A connection the server stops taking bytes from breaks after this long,
// and an idle one is probed, so a dead road ends as a lost port.
constexpr unsigned kUserTimeoutMs = 10000;
constexpr int kKeepIdleSeconds = 10;
constexpr int kKeepIntervalSeconds = 2;
constexpr int kKeepCount = 3;
// The probe waits this many round trips beyond its own time.
constexpr int kProbeRoundTrips = 4;

std::string ErrorText(int error) { return std::strerror(error); }

// A server that resets the connection or stops taking bytes has closed it
// as surely as one that ends it cleanly; which of them the kernel reports
// depends only on timing.
std::string Dropped(const std::string& place, int error) {
    if (error == 0 || error == ECONNRESET || error == EPIPE) {
        return "The server " + place + " closed the connection.";
    }
    return "The connection to " + place + " broke: " + ErrorText(error) + ".";
}

// Acknowledges what came at once. A server that writes its answers in
// pieces without TCP_NODELAY (ser2net does) holds each piece back until the
// one before is acknowledged, and a delayed acknowledgement costs 40 ms.
void AcknowledgeAtOnce(int socket) {
    const int one = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
}

SNetworkOpen Failed(SNetworkOpen::EKind kind, long error, std::string reason) {
    SNetworkOpen result;
    result.kind = kind;
    result.error = error;
    result.reason = std::move(reason);
    return result;
}

int MillisecondsUntil(Clock::time_point end) {
    const auto left = duration_cast<milliseconds>(end - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
}

// Reads what arrives on the socket until end or, with untilBytes, until
// the first bytes came. False at the server's end of the connection.
bool Collect(int socket, std::string& into, Clock::time_point end, bool untilBytes, int& error) {
    for (;;) {
        const int wait = MillisecondsUntil(end);
        if (wait == 0 || (untilBytes && !into.empty())) return true;
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return true;
        char buffer[4096];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        AcknowledgeAtOnce(socket);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return false;
        } else if (errno != EINTR && errno != EAGAIN) {
            error = errno;
            return false;
        }
    }
}

bool SendAll(int socket, std::string_view bytes, Clock::time_point end) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd entry{socket, POLLOUT, 0};
        if (::poll(&entry, 1, MillisecondsUntil(end)) <= 0) return false;
    }
    return true;
}

// One address's connection: the socket, or -1 and why not.
struct SConnection {
    int socket = -1;
    int error = 0;
    microseconds roundTrip{0};
};

SConnection ConnectTo(const addrinfo& at, Clock::time_point deadline) {
    SConnection connection;
    const int s =
        ::socket(at.ai_family, at.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at.ai_protocol);
    if (s < 0) {
        connection.error = errno;
        return connection;
    }
    const Clock::time_point start = Clock::now();
    int error = 0;
    if (::connect(s, at.ai_addr, at.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd entry{s, POLLOUT, 0};
            const int ready = ::poll(&entry, 1, MillisecondsUntil(deadline));
            socklen_t size = sizeof error;
            error = ready <= 0 ? ETIMEDOUT : 0;
            if (ready > 0) ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size);
        }
    }
    if (error != 0) {
        ::close(s);
        connection.error = error;
        return connection;
    }
    connection.roundTrip = duration_cast<microseconds>(Clock::now() - start);
    connection.socket = s;
    return connection;
}

// Each small write goes out at once: the device's pauses are kept. An idle
// connection is probed and one the server stops taking bytes from breaks.
void KeepThePace(int socket) {
    const int one = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleSeconds, sizeof kKeepIdleSeconds);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalSeconds,
                 sizeof kKeepIntervalSeconds);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
    ::setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
}

// The COM-port commands that set the line as asked.
std::string LineCommands(const SNetworkLineSettings& line) {
    namespace cp = telnet::com_port;
    return cp::SetBaudRate(static_cast<std::uint32_t>(line.baudRate)) +
           cp::SetDataSize(line.dataBits) + cp::SetParity(line.parity) +
           cp::SetStopSize(line.stopBits);
}

// The poll events a descriptor is watched for.
short Events(bool readable, bool writable) {
    return static_cast<short>((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
}

// Whether these first bytes are a telnet server's negotiation.
bool Negotiates(std::string_view first) {
    if (first.size() < 2 || static_cast<unsigned char>(first[0]) != telnet::kIac) return false;
    const auto verb = static_cast<unsigned char>(first[1]);
    return (verb >= telnet::kWill && verb <= telnet::kDont) || verb == telnet::kSb;
}

// The server's words when it turns a client away, as one line.
std::string Said(std::string text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (text.size() > 80) text.resize(80);
    return text;
}

}  // namespace

CNetworkLine::CNetworkLine(port_names::SNetworkAddress address, SNetworkTimes times)
    : m_address(std::move(address)), m_times(times) {}

CNetworkLine::~CNetworkLine() {
    Stop();
    if (m_socket >= 0) ::close(m_socket);
    if (m_master >= 0) ::close(m_master);
    if (m_wake >= 0) ::close(m_wake);
}

SNetworkOpen CNetworkLine::Held(const std::string& said) const {
    return Failed(
        SNetworkOpen::EHeld, EBUSY,
        "The server " + Place() + " holds its line for another client: it said \"" + said + "\".");
}

SNetworkOpen CNetworkLine::Connect(const SNetworkLineSettings& line) {
    const Clock::time_point deadline = Clock::now() + m_times.connect;
    SNetworkOpen result;
    if (std::optional<SNetworkOpen> failed = Reach(deadline, result.roundTrip)) return *failed;
    KeepThePace(m_socket);
    std::string first;
    if (std::optional<SNetworkOpen> failed = HearFirst(result.roundTrip, first)) return *failed;
    if (!m_address.telnet) {
        m_early = std::move(first);
    } else if (std::optional<SNetworkOpen> failed =
                   SetLine(line, std::move(first), deadline, result)) {
        return *failed;
    }
    if (std::optional<SNetworkOpen> failed = OpenTerminal()) return *failed;
    return result;
}

std::optional<SNetworkOpen> CNetworkLine::Reach(Clock::time_point deadline,
                                                microseconds& roundTrip) {
    const std::string place = Place();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int error =
            ::getaddrinfo(m_address.host.c_str(), m_address.port.c_str(), &hints, &found);
        error != 0) {
        const std::string why = error == EAI_SYSTEM ? ErrorText(errno) : ::gai_strerror(error);
        return Failed(SNetworkOpen::ENoHost, ENOENT,
                      "The host " + m_address.host + " cannot be found: " + why + ".");
    }

    // The first address that takes the connection; the last failure else.
    int lastError = ETIMEDOUT;
    for (const addrinfo* at = found; at != nullptr && m_socket < 0; at = at->ai_next) {
        const SConnection connection = ConnectTo(*at, deadline);
        if (connection.socket < 0) {
            lastError = connection.error;
            continue;
        }
        roundTrip = connection.roundTrip;
        m_socket = connection.socket;
    }
    ::freeaddrinfo(found);
    if (m_socket >= 0) return std::nullopt;
    if (lastError == ECONNREFUSED) {
        return Failed(SNetworkOpen::ERefused, lastError,
                      "The server " + place + " refused the connection: nothing listens there.");
    }
    if (lastError == ETIMEDOUT) {
        return Failed(SNetworkOpen::EUnreachable, lastError,
                      "The server " + place + " did not answer within " +
                          std::to_string(m_times.connect.count() / 1000) + " s.");
    }
    return Failed(SNetworkOpen::EUnreachable, lastError,
                  "The server " + place + " cannot be reached: " + ErrorText(lastError) + ".");
}

// The server speaks first, or not at all: a telnet server negotiates at
// once, a raw port waits for the device. Nothing is sent before it shows.
std::optional<SNetworkOpen> CNetworkLine::HearFirst(microseconds roundTrip, std::string& first) {
    const std::string place = Place();
    const milliseconds trips = duration_cast<milliseconds>(roundTrip * kProbeRoundTrips);
    int readError = 0;
    bool open = true;
    if (m_address.telnet) {
        open =
            Collect(m_socket, first, Clock::now() + m_times.telnetProbe + trips, true, readError);
    }
    // A server that turns clients away says so and closes at once; one that
    // negotiates does not.
    if (open && !Negotiates(first)) {
        open = Collect(m_socket, first, Clock::now() + m_times.rawProbe + trips, false, readError);
    }
    if (!open) {
        if (readError != 0) {
            return Failed(SNetworkOpen::EUnreachable, readError,
                          "The connection to " + place + " broke: " + ErrorText(readError) + ".");
        }
        if (const std::string said = Said(first); !said.empty()) return Held(said);
        return Failed(SNetworkOpen::EHeld, EBUSY,
                      "The server " + place +
                          " closed the connection at once: it may serve its line to another "
                          "client.");
    }
    if (m_address.telnet && !Negotiates(first)) {
        return Failed(SNetworkOpen::ERawPort, EPROTO,
                      "The server " + place + " does not speak telnet: it is a raw port, tcp://" +
                          place + ".");
    }
    if (!m_address.telnet && Negotiates(first)) {
        return Failed(SNetworkOpen::ETelnetPort, EPROTO,
                      "The server " + place + " speaks telnet: it is rfc2217://" + place + ".");
    }
    return std::nullopt;
}

// Answers the server's negotiation, asks for what it did not offer, then
// sets the line once COM-port control is agreed, and reads its answers.
std::optional<SNetworkOpen> CNetworkLine::SetLine(const SNetworkLineSettings& line,
                                                  std::string pending, Clock::time_point deadline,
                                                  SNetworkOpen& result) {
    const std::string place = Place();
    telnet::com_port::SLine running;
    bool asked = false;
    bool requested = false;
    Clock::time_point settingsStart{};
    for (;;) {
        std::string out = Answers(pending, running);
        if (!requested) {
            out += m_negotiation.Request();
            requested = true;
        }
        if (m_negotiation.ComPortRefused()) {
            return Failed(
                SNetworkOpen::ENoComPort, EPROTO,
                "The server " + place + " speaks telnet but refuses COM-port control (RFC 2217).");
        }
        if (m_negotiation.ComPortAgreed() && !asked) {
            out += LineCommands(line);
            asked = true;
            settingsStart = Clock::now();
        }
        if (!out.empty() && !SendAll(m_socket, out, deadline)) {
            return Failed(SNetworkOpen::EUnreachable, errno,
                          "The connection to " + place + " broke: " + ErrorText(errno) + ".");
        }
        if (asked && running.Complete()) break;
        int error = 0;
        if (!Collect(m_socket, pending, deadline, true, error)) {
            return ClosedWhileSetting(pending, error);
        }
        if (pending.empty()) {
            return Failed(SNetworkOpen::ENoComPort, ETIMEDOUT,
                          "The server " + place + " did not confirm the line settings within " +
                              std::to_string(m_times.connect.count() / 1000) + " s.");
        }
    }
    result.settingsTime = duration_cast<microseconds>(Clock::now() - settingsStart);
    result.running = SNetworkLineSettings{*running.baudRate, *running.dataBits, *running.parity,
                                          *running.stopBits};
    return std::nullopt;
}

std::string CNetworkLine::Answers(std::string& pending, telnet::com_port::SLine& running) {
    std::vector<telnet::SCommand> commands;
    m_reader.Feed(pending, m_early, commands);
    pending.clear();
    std::string out;
    for (const telnet::SCommand& command : commands) {
        out += m_negotiation.Answer(command);
        telnet::com_port::ReadAnswer(command, running);
    }
    return out;
}

// A telnet server that serves another client says so after its negotiation.
SNetworkOpen CNetworkLine::ClosedWhileSetting(const std::string& pending, int error) {
    std::vector<telnet::SCommand> ignored;
    m_reader.Feed(pending, m_early, ignored);
    if (const std::string said = Said(m_early); !said.empty()) return Held(said);
    return Failed(SNetworkOpen::EUnreachable, error ? error : ECONNRESET,
                  "The server " + Place() + " closed the connection while the line was being set.");
}

// The terminal the kit opens; raw from the start, so that nothing is echoed
// or changed before the kit sets it up.
std::optional<SNetworkOpen> CNetworkLine::OpenTerminal() {
    const std::string place = Place();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        return Failed(SNetworkOpen::EOtherError, errno,
                      "No pseudo-terminal for " + place + ": " + ErrorText(errno) + ".");
    }
    termios raw{};
    if (::tcgetattr(m_master, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(m_master, TCSANOW, &raw);
    }
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        return Failed(SNetworkOpen::EOtherError, errno,
                      "No pseudo-terminal for " + place + ": " + ErrorText(errno) + ".");
    }
    m_terminalPath = name;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return std::nullopt;
}

long CNetworkLine::Start() {
    if (m_master < 0 || m_socket < 0) return EBADF;
    if (m_relay.joinable()) return 0;
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) return errno;
    m_relay = std::thread([this] { Relay(); });
    return 0;
}

void CNetworkLine::Stop() {
    if (m_relay.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_relay.join();
    }
    const std::lock_guard lock(m_lock);
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void CNetworkLine::EndWith(std::string reason) {
    const std::lock_guard lock(m_lock);
    if (m_lostReason.empty()) m_lostReason = std::move(reason);
}

std::string CNetworkLine::LostReason() const {
    const std::lock_guard lock(m_lock);
    return m_lostReason;
}

std::string CNetworkLine::StallWarning() const {
    const std::lock_guard lock(m_lock);
    if (!m_lostReason.empty() || m_socket < 0) return {};
    int unsent = 0;
    if (::ioctl(m_socket, SIOCOUTQ, &unsent) != 0 || unsent <= 0) return {};
    return "The network to " + Place() + " has stalled: " + std::to_string(unsent) +
           " bytes sent have not reached the server.";
}

void CNetworkLine::Relay() {
    // Bytes waiting for the server, and for the terminal.
    std::string toServer;
    std::string toTerminal = std::move(m_early);
    for (;;) {
        if (!PassOn(toServer, toTerminal)) break;
        // What is still waiting holds back more of the same.
        pollfd entries[3] = {
            {m_wake, POLLIN, 0},
            {m_master, Events(toServer.empty(), !toTerminal.empty()), 0},
            {m_socket, Events(toTerminal.empty(), !toServer.empty()), 0},
        };
        if (::poll(entries, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (entries[0].revents != 0) break;
        // The kit closed the terminal: the port was closed.
        if ((entries[1].revents & (POLLHUP | POLLERR)) != 0 && (entries[1].revents & POLLIN) == 0) {
            break;
        }
        if ((entries[1].revents & POLLIN) != 0 && !FromTerminal(toServer)) break;
        if ((entries[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            !FromServer(toServer, toTerminal)) {
            break;
        }
    }
    // The kit sees the line hang up, as when an adapter is pulled out; the
    // server is free for another client.
    const std::lock_guard lock(m_lock);
    ::close(m_master);
    m_master = -1;
    ::close(m_socket);
    m_socket = -1;
}

// Tries at once: the terminal and the socket mostly take them. False once
// the connection broke.
bool CNetworkLine::PassOn(std::string& toServer, std::string& toTerminal) {
    if (!toTerminal.empty()) {
        const ssize_t written = ::write(m_master, toTerminal.data(), toTerminal.size());
        if (written > 0) toTerminal.erase(0, static_cast<std::size_t>(written));
    }
    if (!toServer.empty()) {
        const ssize_t sent = ::send(m_socket, toServer.data(), toServer.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            toServer.erase(0, static_cast<std::size_t>(sent));
        } else if (const int error = errno; sent < 0 && error != EAGAIN && error != EINTR) {
            EndWith(Dropped(Place(), error));
            return false;
        }
    }
    return true;
}

// What the kit wrote, for the server. False once the terminal is gone.
bool CNetworkLine::FromTerminal(std::string& toServer) {
    char buffer[4096];
    const ssize_t got = ::read(m_master, buffer, sizeof buffer);
    if (got > 0) {
        const std::string_view bytes(buffer, static_cast<std::size_t>(got));
        toServer += m_address.telnet ? telnet::Escape(bytes) : std::string(bytes);
    } else if (got < 0 && errno == EIO) {
        return false;
    }
    return true;
}

// What the server sent: the device's bytes for the terminal and, over
// telnet, the answers to its commands. False once the connection ended.
bool CNetworkLine::FromServer(std::string& toServer, std::string& toTerminal) {
    char buffer[4096];
    const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
    AcknowledgeAtOnce(m_socket);
    if (got > 0) {
        const std::string_view bytes(buffer, static_cast<std::size_t>(got));
        if (!m_address.telnet) {
            toTerminal.append(bytes);
        } else {
            std::vector<telnet::SCommand> commands;
            m_reader.Feed(bytes, toTerminal, commands);
            for (const telnet::SCommand& command : commands) {
                toServer += m_negotiation.Answer(command);
            }
        }
    } else if (got == 0) {
        EndWith(Dropped(Place(), 0));
        return false;
    } else if (const int error = errno; error != EAGAIN && error != EINTR) {
        EndWith(Dropped(Place(), error));
        return false;
    }
    return true;
}
