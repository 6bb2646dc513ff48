// The profile reader on any text: it parses or says why, and what it parses
// writes back to a profile that reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CPelionMode record;
    try {
        record = profile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const profile::Error& e) {
        // A message never carries a whole hostile value.
        if (std::string_view(e.what()).size() > 512) std::abort();
        return 0;
    }
    profile::Check(record);
    const CPelionMode again = profile::Parse(profile::Write(record));
    if (!profile::Compare(record, again).empty()) std::abort();
    return 0;
}
