#include "CallGate.h"

#include <deque>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

// Calls travel to the user-interface thread through this queue, not inside
// Qt's own event: its lock is one ThreadSanitizer can see, so what a call
// carries is handed over visibly. Qt's event only says "look at the queue".
std::mutex g_queueMutex;
std::deque<std::function<void()>> g_queue;

void RunQueued() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(g_queueMutex);
            if (g_queue.empty()) return;
            fn = std::move(g_queue.front());
            g_queue.pop_front();
        }
        fn();
    }
}

void Enqueue(QCoreApplication* app, std::function<void()> fn) {
    {
        std::lock_guard lock(g_queueMutex);
        g_queue.push_back(std::move(fn));
    }
    // Captures nothing: Qt carries no data of ours across threads.
    QMetaObject::invokeMethod(app, [] { RunQueued(); }, Qt::QueuedConnection);
}

}  // namespace

struct CCallGate::Call {
    std::function<void()> fn;
    bool started = false;
    bool finished = false;
};

std::shared_ptr<CCallGate> CCallGate::Create() {
    return std::shared_ptr<CCallGate>(new CCallGate());
}

bool CCallGate::OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

bool CCallGate::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return !m_closed;
}

std::size_t CCallGate::WaitingCalls() const {
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

void CCallGate::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool CCallGate::Post(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !IsOpen()) return false;
    Enqueue(app, [self = shared_from_this(), fn = std::move(fn)] {
        if (self->IsOpen()) fn();
    });
    return true;
}

bool CCallGate::Send(std::function<void()> fn) {
    if (OnUiThread()) {
        if (!IsOpen()) return false;
        fn();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;

    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) return false;
    }
    Enqueue(app, [self = shared_from_this(), call] {
        {
            std::lock_guard lock(self->m_mutex);
            if (self->m_closed) return;
            call->started = true;
        }
        call->fn();
        {
            std::lock_guard lock(self->m_mutex);
            call->finished = true;
        }
        self->m_changed.notify_all();
    });

    // Once started, fn may write to the caller's stack: wait for its end even
    // if it closes the gate itself.
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_changed.wait(lock, [&] { return call->finished || (m_closed && !call->started); });
    --m_waiting;
    return call->finished;
}
