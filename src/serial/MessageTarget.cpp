/*
 * Gives each distinct name a number from 0xC000 to 0xFFFF and remembers it for the life of the
 * process. An empty name, or a new one once the range is used up, gets 0.
 */
#include "MessageTarget.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr unsigned kFirstNumber = 0xC000;
constexpr unsigned kLastNumber = 0xFFFF;

}  // namespace

unsigned RegisterWindowMessage(std::string_view name) {
    if (name.empty()) return 0;
    static std::mutex mutex;
    static std::map<std::string, unsigned, std::less<>> numbers;
    static unsigned next = kFirstNumber;

    std::lock_guard lock(mutex);
    if (auto found = numbers.find(name); found != numbers.end()) return found->second;
    if (next > kLastNumber) return 0;
    numbers.emplace(std::string(name), next);
    return next++;
}
