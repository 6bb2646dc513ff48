#pragma once
// How often `what` occurs in bytes, overlaps counted.

#include <cstddef>
#include <string_view>

inline std::size_t Occurrences(std::string_view bytes, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = bytes.find(what); at != std::string_view::npos;
         at = bytes.find(what, at + 1)) {
        ++count;
    }
    return count;
}
