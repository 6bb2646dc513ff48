#pragma once
// A simulated Pelion on a pseudo-terminal: the program opens PortPath() as it
// would open a serial port, and the simulator answers the download, upload
// and learning commands from its settings memory.
//
// The device recognises "#GPRS2#", "#GPRS1#" and "#LEARN#" anywhere in what
// it reads and drops everything else. After "#GPRS1#" it takes 0x00, N and
// N + 3 more bytes as the frame. Like the device, it gives up on a frame
// that goes wrong: a lead byte other than 0x00, N not a multiple of 3, an
// address outside the memory or a trailer other than "END" is answered
// "ERROR" as soon as its bytes are in, and a frame whose next byte (or the
// first, after the command) is frameTimeout late is answered "ERROR" then
// and dropped. The bytes from the one that gave the frame away on are read
// as commands again, so a command that cuts into a frame, or follows a lost
// one, is still served. A refused frame changes nothing.
//
// Thread contract: Start, Stop, IsRunning, PortPath, MemoryFileProblem and Hear
// are called from one thread (the owner). One serving thread per running
// simulator reads the line and answers; the options' sleeper, clock, log
// and finished run on it, beforeSaveRename on the owner in Stop. Every other
// member may be called from any thread at any time. The destructor stops the
// simulator.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "DeviceMemory.h"

namespace files {
class CFileLock;
}

// Misbehaviour on demand, for tests of the program's side. Defaults: none.
struct SimulatorFaults {
    // Answer "ERROR" to this 0-based frame (counted from Start) and leave the
    // memory unchanged.
    int errorAtFrame = -1;
    // Send every byte received straight back, as a line that echoes does
    // (a modem with its echo on, some adapters), before answering it.
    bool echo = false;
    // Send every reply one byte at a time, each byte paced on its own.
    bool oneByteChunks = false;
    // Bytes sent before each reply.
    std::string noiseBeforeReply;
    // The dump without the trailing "END".
    bool neverSendEnd = false;
    // Send only this many dump bytes, then "END".
    int shortDump = -1;
    // Put "END" into the image at this dump offset (cut at the image's end).
    int endInsideImageAt = -1;
    // Close the line after this many bytes of a reply (noise included); the
    // program's side sees a hang-up and the simulator is finished.
    long hangUpAfterBytes = -1;
    // Ok: "OK"; Er: "ER"; Both: "OK" and "ER"; None: "#LEARN#END" without a
    // result; Silent: no answer at all.
    enum class Learn { Ok, Er, Both, None, Silent } learn = Learn::Ok;
};

struct SimulatorOptions {
    // Pacing: 10 bit times a byte, sent in chunks each followed by its line
    // time. 0: no pacing, every reply in one burst.
    int baudRate = 9600;
    // Time between "#LEARN#" and the answer.
    std::chrono::milliseconds learnDelay{1500};
    // Loaded at Start when it exists, saved at Stop (empty: none). A missing
    // file is a fresh device, unless its folder is missing too: then it could
    // never be saved, and Start refuses it.
    std::string memoryFile;
    SimulatorFaults faults;
    // Every wait of the serving thread (pacing, learning delay) goes through
    // this when set, so tests can watch the waits without spending the time.
    // Empty: a real wait that Stop cuts short.
    std::function<void(std::chrono::nanoseconds)> sleeper;
    // The longest gap between "#GPRS1#" and its frame's first byte, and
    // between the frame's bytes, before the frame counts as lost.
    std::chrono::milliseconds frameTimeout{500};
    // What those gaps are measured on; empty: the steady clock. A gap is
    // checked when the line has been quiet for frameTimeout on the real
    // clock, and whenever bytes arrive.
    std::function<std::chrono::steady_clock::time_point()> clock;
    // Gets one line for each command, frame (in hex) and answer. Empty: quiet.
    std::function<void(const std::string& line)> log;
    // Runs once when the serving thread ends by itself (a hang-up, or the
    // line failed), not when Stop ends it.
    std::function<void()> finished;
    // Test hook, passed to CDeviceMemory::SaveFile by Stop's save.
    std::function<void(const std::filesystem::path& temporary)> beforeSaveRename;
};

class CPelionSimulator {
public:
    // Bytes a paced chunk holds, unless oneByteChunks.
    static constexpr std::size_t kChunkSize = 32;

    explicit CPelionSimulator(SimulatorOptions options = {});
    ~CPelionSimulator();

    CPelionSimulator(const CPelionSimulator&) = delete;
    CPelionSimulator& operator=(const CPelionSimulator&) = delete;

    // Loads the memory file, opens a pseudo-terminal pair and starts the
    // serving thread. 0, or the system error code (EINVAL: the memory file
    // is not a memory image; ENOENT: it is missing and so is its folder;
    // EALREADY: already running). Frames and Received start empty.
    long Start();
    // Why the memory file stopped the last Start, naming the file, e.g.
    // "memory file /tmp/p.bin: too short (100 bytes, needs 2048)"; empty
    // when it did not.
    std::string MemoryFileProblem() const { return m_memoryFileProblem; }
    // Stops and joins the serving thread, closes the line and saves the
    // memory file if one was given. 0, or the error code of the save.
    long Stop();
    // From Start to Stop, also after a hang-up has ended the serving thread.
    bool IsRunning() const { return m_thread.joinable(); }

    // The slave side, e.g. /dev/pts/7; empty before Start.
    std::string PortPath() const { return m_portPath; }

    // True once the serving thread has ended: after a hang-up, or Stop.
    bool Finished() const;
    // True once the injected hang-up has closed the line.
    bool HungUp() const;

    CDeviceMemory Memory() const;
    void SetMemory(const CDeviceMemory& memory);
    // Takes effect from the next command on.
    void SetFaults(const SimulatorFaults& faults);

    // The frames taken after each "#GPRS1#", in order. A refused frame is
    // listed up to the byte that gave it away, that byte excluded (so a
    // command followed by something other than a frame leaves an empty
    // entry); a late one with every byte that came, and one refused through
    // errorAtFrame whole. A frame is listed, and
    // applied, before its answer is sent.
    std::vector<std::string> Frames() const;
    // Every byte read from the line.
    std::string Received() const;
    // Puts the bytes on the line from the program's end, as though the
    // program that holds the port had written them: for tests of replies
    // and answers the program never asked for. Not on a device whose faults
    // hang it up, which closes that end. 0 or the system's error.
    long Hear(std::string_view bytes) const;

    // Each blocks until its condition holds, the serving thread has ended or
    // the deadline passes, and tells whether the condition holds: at least
    // count frames taken and applied; at least count bytes read; the serving
    // thread ended. For tests and callers that must not poll.
    bool WaitForFrames(std::size_t count, std::chrono::milliseconds deadline) const;
    bool WaitForReceived(std::size_t count, std::chrono::milliseconds deadline) const;
    bool WaitForFinish(std::chrono::milliseconds deadline) const;

private:
    class CServer;

    void Serve();
    void CloseLine();

    SimulatorOptions m_options;
    std::string m_portPath;
    std::string m_memoryFileProblem;
    // The memory file's lock, from Start's load to Stop's save.
    std::unique_ptr<files::CFileLock> m_memoryLock;
    int m_master = -1;
    int m_slave = -1;  // held so the master never sees a hang-up while the program's side is closed
    int m_wake = -1;
    std::thread m_thread;

    mutable std::mutex m_mutex;  // guards everything below
    mutable std::condition_variable m_changed;
    CDeviceMemory m_memory;
    SimulatorFaults m_faults;
    std::vector<std::string> m_frames;
    std::string m_received;
    bool m_finished = false;
    bool m_hungUp = false;
};
