#include "CallGate.h"

#include <deque>

#include <sys/eventfd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

namespace {

// Calls travel to the user-interface thread through this queue and wake it
// through an eventfd under a socket notifier. Both are things ThreadSanitizer
// can see: no object of ours, nor one Qt allocates for us, crosses threads
// inside Qt's own event queue, whose lock the sanitizer cannot see.
std::mutex g_queueMutex;
std::deque<std::function<void()>> g_queue;

int WakeDescriptor() {
    // Lives as long as the process: a call may be queued at any time.
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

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

// Made on the thread that constructs the application, as its child, so each
// application object (tests make one after another) gets its own.
void InstallWakeNotifier() {
    QCoreApplication* app = QCoreApplication::instance();
    auto* notifier = new QSocketNotifier(WakeDescriptor(), QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        eventfd_t count = 0;
        eventfd_read(WakeDescriptor(), &count);
        RunQueued();
    });
    // Calls queued before this application existed are run once it does.
    eventfd_write(WakeDescriptor(), 1);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallWakeNotifier)

namespace {

void Enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(g_queueMutex);
        g_queue.push_back(std::move(fn));
    }
    eventfd_write(WakeDescriptor(), 1);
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
    Enqueue([self = shared_from_this(), fn = std::move(fn)] {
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
    Enqueue([self = shared_from_this(), call] {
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
