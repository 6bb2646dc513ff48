#pragma once
// Calls into the user-interface thread from any thread.
//
// Thread contract: Send and Post may be called from any thread. Close is
// called on the user-interface thread (normally when the window object that
// owns the gate goes away); after it, posted calls are dropped and Send
// returns false at once without running its function, so a worker that still
// holds the gate can never reach a window that is gone.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

class CCallGate : public std::enable_shared_from_this<CCallGate> {
public:
    static std::shared_ptr<CCallGate> Create();

    // Runs fn on the user-interface thread and waits until it has run: at once
    // when called there, otherwise through that thread's event queue. False
    // when the gate is (or gets) closed before fn ran.
    bool Send(std::function<void()> fn);

    // Queues fn for the user-interface thread and returns at once.
    bool Post(std::function<void()> fn);

    void Close();
    bool IsOpen() const;

    // Send calls from other threads blocked until their function has run or
    // the gate closes: lets a test close the gate on a caller that is really
    // waiting rather than on one that has not got there yet.
    std::size_t WaitingCalls() const;

    static bool OnUiThread();

private:
    CCallGate() = default;
    struct Call;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    std::size_t m_waiting = 0;
};
