#include "ExchangeWorkers.h"

#include <system_error>
#include <utility>

CExchangeWorkers::~CExchangeWorkers() { StopAndJoin(); }

void CExchangeWorkers::SetPauseLength(PauseLength length) { m_length = std::move(length); }

bool CExchangeWorkers::Start(EWorker worker, std::function<void()> fn) {
    Slot& slot = m_slots[worker];
    if (Stopped() || IsRunning(worker)) return false;
    if (slot.thread.joinable()) slot.thread.join();
    {
        std::lock_guard lock(m_mutex);
        m_hurry = false;
    }
    auto returned = std::make_shared<std::atomic<bool>>(false);
    try {
        slot.thread = std::thread([fn = std::move(fn), returned] {
            fn();
            returned->store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    slot.returned = std::move(returned);
    slot.released = false;
    return true;
}

void CExchangeWorkers::Release(EWorker worker) { m_slots[worker].released = true; }

bool CExchangeWorkers::IsRunning(EWorker worker) const {
    const Slot& slot = m_slots[worker];
    return slot.thread.joinable() && !slot.released && !slot.returned->load();
}

void CExchangeWorkers::Join(EWorker worker) {
    Slot& slot = m_slots[worker];
    if (slot.thread.joinable()) slot.thread.join();
}

bool CExchangeWorkers::Pause(std::chrono::milliseconds nominal, bool hurriable) {
    const std::chrono::nanoseconds length = m_length ? m_length(nominal) : nominal;
    std::unique_lock lock(m_mutex);
    const unsigned interrupts = m_interrupts;
    m_wake.wait_for(lock, length, [&] {
        return m_stop.load() || m_interrupts != interrupts || (hurriable && m_hurry);
    });
    return !m_stop.load();
}

void CExchangeWorkers::Hurry() {
    {
        std::lock_guard lock(m_mutex);
        m_hurry = true;
    }
    m_wake.notify_all();
}

void CExchangeWorkers::InterruptPauses() {
    {
        std::lock_guard lock(m_mutex);
        ++m_interrupts;
    }
    m_wake.notify_all();
}

void CExchangeWorkers::Stop() {
    {
        // Without the lock, the flag could change between Pause's check and its sleep, and the
        // wake-up would be missed.
        std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_wake.notify_all();
}

void CExchangeWorkers::StopAndJoin() {
    Stop();
    for (int worker = 0; worker < EWorkerCount; ++worker) Join(static_cast<EWorker>(worker));
}
