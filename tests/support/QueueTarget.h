#pragma once
// A message target that queues what the listener posts, for a test thread to
// take with a deadline. PostMessage may run on any thread.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "MessageTarget.h"

struct PostedMessage {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

class QueueTarget : public CMessageTarget {
public:
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({message, wParam, lParam});
        m_maxDepth = std::max(m_maxDepth, m_queue.size());
        m_posted.notify_all();
    }

    std::optional<PostedMessage> Take(
        std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
        return Take(std::chrono::steady_clock::now() + deadline);
    }
    std::optional<PostedMessage> Take(std::chrono::steady_clock::time_point end) {
        std::unique_lock lock(m_mutex);
        if (!m_posted.wait_until(lock, end, [this] { return !m_queue.empty(); })) {
            return std::nullopt;
        }
        PostedMessage message = m_queue.front();
        m_queue.pop_front();
        return message;
    }

    std::size_t Pending() const {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }

    // The most messages that ever waited at once.
    std::size_t MaxDepth() const {
        std::lock_guard lock(m_mutex);
        return m_maxDepth;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<PostedMessage> m_queue;
    std::size_t m_maxDepth = 0;
};
