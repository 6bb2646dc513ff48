#pragma once
// The program's end of a simulated line for tests: the slave side of the
// simulator's pseudo-terminal, opened as the program opens a port. One
// thread at a time.

#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::chrono::milliseconds kDeadline{10000};

class CTestPort {
public:
    // Raw: the port's settings are made raw, as the program does. AsFound:
    // they are left as the simulator set them.
    enum class EMode { Raw, AsFound };

    explicit CTestPort(const std::string& path, EMode mode = EMode::Raw);
    ~CTestPort();
    CTestPort(const CTestPort&) = delete;
    CTestPort& operator=(const CTestPort&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // Writes every byte; false on a write error.
    bool Send(std::string_view bytes);

    // Reads until done(received) holds, the line hangs up or the deadline
    // passes, and returns what arrived.
    std::string ReadUntil(const std::function<bool(const std::string&)>& done,
                          std::chrono::milliseconds deadline = kDeadline);
    std::string ReadUntilEndsWith(std::string_view tail);
    std::string ReadCount(std::size_t count);
    // Reads until the line hangs up (or the deadline passes).
    std::string ReadUntilHangUp();

    bool HungUp() const { return m_hungUp; }

private:
    int m_fd = -1;
    bool m_restore = false;
    termios m_saved{};
    bool m_hungUp = false;
};
