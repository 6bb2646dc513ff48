/*
 * The constructor binds and listens before its thread starts, so a test can connect at once and
 * wait in the backlog until accept takes it. The script then runs the conversation on that thread,
 * with Send and ReadSettingCommands as helpers on the client descriptor, which is closed when the
 * script returns.
 */
#pragma once
// A device server of the test's own on the loopback: one connection, served
// by a script on a thread, for what a real server does not do.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PortNames.h"
#include "Telnet.h"

class CFakeServer {
public:
    using Script = std::function<void(int client)>;
    explicit CFakeServer(Script script) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the kernel picks a free one and getsockname reads it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 1);
        m_thread = std::thread([this, script = std::move(script)] {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0) return;
            script(client);
            ::close(client);
        });
    }
    // Shutdown wakes a thread still blocked in accept, so join returns even if no client came. A
    // script already running must end by itself, or join keeps waiting.
    ~CFakeServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    port_names::SNetworkAddress Address(bool telnetName) const {
        return {telnetName, "127.0.0.1", std::to_string(m_port)};
    }
    // "rfc2217://127.0.0.1:PORT" or "tcp://127.0.0.1:PORT".
    std::string Name(bool telnetName) const {
        return std::string(telnetName ? port_names::kRfc2217Prefix : port_names::kRawPrefix) +
               "127.0.0.1:" + std::to_string(m_port);
    }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

inline void Send(int client, const std::string& bytes) {
    ::send(client, bytes.data(), bytes.size(), 0);
}

// Reads until the four COM-port commands came; what else came is in `rest`.
inline bool ReadSettingCommands(int client, std::string& rest) {
    telnet::CReader reader;
    std::vector<telnet::SCommand> commands;
    int settings = 0;
    char buffer[256];
    while (settings < 4) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        std::vector<telnet::SCommand> fresh;
        reader.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), rest, fresh);
        // Counts only subnegotiations of option 44, the RFC 2217 COM port option. One read can
        // bring several, so the count may pass four.
        for (const telnet::SCommand& c : fresh) settings += c.verb == telnet::kSb && c.option == 44;
    }
    return true;
}
