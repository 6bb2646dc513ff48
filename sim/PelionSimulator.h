#pragma once
// A simulated Pelion on a pseudo-terminal: the program opens PortPath() as it
// would open a serial port, and the simulator answers the download, upload
// and learning commands from its settings memory.
//
// The device recognises "#GPRS2#", "#GPRS1#" and "#LEARN#" anywhere in what
// it reads and drops everything else. After "#GPRS1#" it takes 0x00, N and
// N + 3 more bytes as the frame; a frame that promises more bytes than come
// waits for them.
//
// Thread contract: Start, Stop, IsRunning and PortPath are called from one
// thread (the owner). One serving thread per running simulator reads the
// line and answers; the options' sleeper runs on it. Every other member may
// be called from any thread at any time. The destructor stops the simulator.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceMemory.h"

// Misbehaviour on demand, for tests of the program's side. Defaults: none.
struct SimulatorFaults {
    // Answer "ERROR" to this 0-based frame (counted from Start) and leave the
    // memory unchanged.
    int errorAtFrame = -1;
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
    // Loaded at Start when it exists, saved at Stop (empty: none).
    std::string memoryFile;
    SimulatorFaults faults;
    // Every wait of the serving thread (pacing, learning delay) goes through
    // this when set, so tests can watch the waits without spending the time.
    // Empty: a real wait that Stop cuts short.
    std::function<void(std::chrono::nanoseconds)> sleeper;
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
    // is not a memory image; EALREADY: already running). Frames and Received
    // start empty.
    long Start();
    // Stops and joins the serving thread, closes the line and saves the
    // memory file if one was given. 0, or the error code of the save.
    long Stop();
    // From Start to Stop, also after a hang-up has ended the serving thread.
    bool IsRunning() const { return m_thread.joinable(); }

    // The slave side, e.g. /dev/pts/7; empty before Start.
    std::string PortPath() const { return m_portPath; }

    // True once the serving thread has ended: after a hang-up, or Stop.
    bool Finished() const;

    CDeviceMemory Memory() const;
    void SetMemory(const CDeviceMemory& memory);
    // Takes effect from the next command on.
    void SetFaults(const SimulatorFaults& faults);

    // The frames taken after each "#GPRS1#", in order (a command followed by
    // something other than a frame leaves an empty entry). A frame is listed,
    // and applied, before its answer is sent.
    std::vector<std::string> Frames() const;
    // Every byte read from the line.
    std::string Received() const;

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
};
