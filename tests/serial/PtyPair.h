#pragma once
// A pseudo-terminal pair for the kit's tests: the kit opens the slave path,
// the test plays the peer on the master. Free of the system's terminal
// headers so that tests using the kernel's termios2 may include it.
// One thread per PtyPair, except that ReadExactly may run on a helper thread
// while nothing else touches the pair.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }

    // Writes everything into the master; false on failure.
    bool Write(std::string_view bytes);
    // Reads until size bytes have come or the deadline has passed.
    std::string ReadExactly(std::size_t size,
                            std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // The peer goes away: the slave side sees a hang-up.
    void CloseMaster();

private:
    int m_master = -1;
    std::string m_slavePath;
};

// Settings the line is given before the kit opens it, so that a test can
// tell whether the kit made it raw and whether it put them back.
struct CookedLine {
    unsigned iflag, oflag, lflag, cflag;
};
CookedLine CookedSettings();
// Opens the slave on its own descriptor and gives it the cooked settings.
bool MakeSlaveCooked(const std::string& slavePath);
// Reads the slave's settings through a descriptor of its own.
bool ReadSlaveSettings(const std::string& slavePath, CookedLine& line);
