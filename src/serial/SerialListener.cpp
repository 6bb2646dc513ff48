#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "LineWatch.h"
#include "Serial.h"

namespace {

// How often a device with modem lines or error counters is looked at; there
// is no descriptor to wait on for those, and a look costs two system calls.
constexpr int kLineWatchIntervalMs = 50;

// The port whose listener runs on this thread, so that a Close from OnEvent
// is recognised without touching the thread object its starter still writes.
thread_local const CSerialEx* t_listeningFor = nullptr;

void ClearWake(int fd) {
    std::uint64_t count = 0;
    while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace

CSerialEx::CSerialEx() {
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) m_wakeError = errno;
}

CSerialEx::~CSerialEx() {
    StopListener();
    CSerial::Close();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

long CSerialEx::Close() {
    if (long error = StopListener()) return error;
    return CSerial::Close();
}

long CSerialEx::StartListener() {
    if (!IsOpen()) return EBADF;
    if (m_wakeFd < 0) return m_wakeError;
    if (m_listener.joinable()) return 0;
    m_stop = false;
    m_rxOutstanding = false;
    ClearWake(m_wakeFd);
    try {
        m_listener = std::thread(&CSerialEx::Listen, this);
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    return 0;
}

long CSerialEx::StopListener() {
    if (t_listeningFor == this) return EDEADLK;
    if (!m_listener.joinable()) return 0;
    m_stop = true;
    Wake();
    m_listener.join();
    m_rxOutstanding = false;
    return 0;
}

bool CSerialEx::IsListening() const { return m_listener.joinable(); }

void CSerialEx::OnReadDone() {
    m_rxOutstanding = false;
    Wake();
}

void CSerialEx::OnMaskChanged() { Wake(); }

void CSerialEx::Wake() {
    if (m_wakeFd < 0) return;
    const std::uint64_t one = 1;
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void CSerialEx::Listen() {
    t_listeningFor = this;
    const int fd = PortFd();
    serial_line::LineWatch watch(fd);
    bool watching = true;

    while (!m_stop.load()) {
        const std::uint32_t mask = GetMask();
        // Events 0 still reports a hang-up; input is watched only while no
        // receive notification is outstanding, so unread bytes cannot spin us.
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {fd, 0, 0}};
        nfds_t count = 1;
        if (watching) {
            if ((mask & EEventRecv) && !m_rxOutstanding.load()) fds[1].events = POLLIN;
            count = 2;
        }
        const int timeout = watching && watch.Useful(mask) ? kLineWatchIntervalMs : -1;

        if (::poll(fds, count, timeout) < 0) {
            if (errno == EINTR) continue;
            return;  // nothing sensible left to wait on; Close still works
        }
        if (fds[0].revents != 0) ClearWake(m_wakeFd);
        if (m_stop.load()) break;
        if (!watching) continue;

        if (HungUp() || (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // Reported once; a gone device stays readable and would spin us.
            watching = false;
            if (mask & EEventError) OnEvent(EEventError, 0);
            continue;
        }

        serial_line::LineChange change = watch.Look();
        if (fds[1].revents & POLLIN) {
            m_rxOutstanding = true;
            change.events |= EEventRecv;
        }
        change.events &= mask;
        if (change.events != 0) OnEvent(change.events, change.errors);
    }
}

CSerialWnd::~CSerialWnd() { StopListener(); }

long CSerialWnd::Open(const std::string& device, CMessageTarget* target, unsigned message,
                      std::intptr_t lParam, unsigned inQueue, unsigned outQueue) {
    if (target == nullptr) return EINVAL;
    if (IsOpen()) return EALREADY;
    const unsigned number = message != 0 ? message : DefaultComMsg();
    if (number == 0) return EAGAIN;  // no message number left to register
    m_target = target;
    m_message = number;
    m_lParam = lParam;
    if (long error = CSerialEx::Open(device, inQueue, outQueue)) return error;
    if (long error = StartListener()) {
        Close();
        return error;
    }
    return 0;
}

unsigned CSerialWnd::DefaultComMsg() {
    static const unsigned number = RegisterWindowMessage("CSerialWnd_DefaultComMsg");
    return number;
}

void CSerialWnd::OnEvent(std::uint32_t events, std::uint32_t errors) {
    if (m_target == nullptr) return;
    const std::uintptr_t word =
        (static_cast<std::uintptr_t>(errors & 0xFFFF) << 16) | (events & 0xFFFF);
    m_target->PostMessage(m_message, word, m_lParam);
}

CSerialMFC::~CSerialMFC() { StopListener(); }
