#pragma once
// An unnamed mutex with infinite-wait locking, and a scoped lock for it.
// Thread contract: any thread; not recursive.

#include <mutex>

class CMutex {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

class CMutexGuard {
public:
    explicit CMutexGuard(CMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CMutexGuard() { m_mutex.Unlock(); }
    CMutexGuard(const CMutexGuard&) = delete;
    CMutexGuard& operator=(const CMutexGuard&) = delete;

private:
    CMutex& m_mutex;
};
