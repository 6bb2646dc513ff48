#include "Cli.h"

#include <utility>

namespace cli {

bool CStopToken::Request() {
    std::lock_guard lock(m_mutex);
    if (m_requested) return true;
    m_requested = true;
    for (const auto& [id, wake] : m_wakes) wake();
    m_requestedChanged.notify_all();
    return !m_wakes.empty();
}

bool CStopToken::Requested() const {
    std::lock_guard lock(m_mutex);
    return m_requested;
}

int CStopToken::Subscribe(std::function<void()> wake) {
    std::lock_guard lock(m_mutex);
    if (m_requested) wake();
    const int id = m_nextId++;
    m_wakes.emplace(id, std::move(wake));
    return id;
}

void CStopToken::Unsubscribe(int id) {
    std::lock_guard lock(m_mutex);
    m_wakes.erase(id);
}

void CStopToken::Pause(std::chrono::milliseconds length) {
    std::unique_lock lock(m_mutex);
    m_requestedChanged.wait_for(lock, length, [this] { return m_requested; });
}

CStopToken::CListening::CListening(CStopToken* token) : m_token(token) {
    if (m_token) m_id = m_token->Subscribe([] {});
}

CStopToken::CListening::~CListening() {
    if (m_token) m_token->Unsubscribe(m_id);
}

}  // namespace cli
