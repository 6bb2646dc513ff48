#pragma once
// The main window's two exchange workers (parse and upload): their threads,
// the stop flag they test and the pauses they take.
//
// Thread contract: Start, Stop and Join run on the user-interface thread;
// Pause, InterruptPauses and Stopped on any thread. Stop ends every pause at once, also the
// ones that begin later, and never waits for a worker: the window closes its
// call gate after it, so a worker's sent calls return too, and then joins.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CExchangeWorkers {
public:
    enum EWorker { EParse, EUpload, EWorkerCount };

    // How long a pause of the given nominal length really waits; by default
    // the nominal length. Runs on the pausing thread. Tests shorten pauses
    // to nothing, or stretch one to see it cut short by Stop.
    using PauseLength = std::function<std::chrono::nanoseconds(std::chrono::milliseconds)>;

    CExchangeWorkers() = default;
    ~CExchangeWorkers();
    CExchangeWorkers(const CExchangeWorkers&) = delete;
    CExchangeWorkers& operator=(const CExchangeWorkers&) = delete;

    // Before any worker starts.
    void SetPauseLength(PauseLength length);

    // Runs fn on a new thread. A worker of the same kind that has returned
    // or has been released is joined first; one still running, a stop, or a
    // failed thread creation give false and nothing runs.
    bool Start(EWorker worker, std::function<void()> fn);
    // Called by a worker inside its last sent call, on the user-interface
    // thread: it will not need that thread again, so a new start may join it.
    void Release(EWorker worker);
    // Waits for a worker of this kind that has returned or is about to
    // (it must not need the user-interface thread any more).
    void Join(EWorker worker);
    // Started, and neither returned nor released.
    bool IsRunning(EWorker worker) const;

    // False at once when stopped, or when stopped during the pause.
    // hurriable: Hurry ends it.
    bool Pause(std::chrono::milliseconds nominal, bool hurriable = false);
    bool Stopped() const { return m_stop.load(); }
    // Ends the pauses under way, which return true; later ones run as usual.
    void InterruptPauses();
    // Ends the hurriable pauses under way and those that begin later, which
    // return true, until the next Start: an upload that is to stop need not
    // wait for the device after its last frame.
    void Hurry();
    void Stop();
    // Stop, then wait for both workers.
    void StopAndJoin();

private:
    struct Slot {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> returned;
        bool released = false;
    };

    PauseLength m_length;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    unsigned m_interrupts = 0;  // guarded by m_mutex
    bool m_hurry = false;       // guarded by m_mutex
    std::condition_variable m_wake;
    Slot m_slots[EWorkerCount];
};
