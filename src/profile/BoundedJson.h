#pragma once
// JSON from a file the user gave, parsed with its limits set before the
// parse: how deep it nests and how many values it holds. Nothing that
// recurses, and no object of many keys, then ever meets a hostile file.
// Pure functions: any thread.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "SafeText.h"

namespace bounded_json {

// A profile or a phone book nests three deep (an object, the guests' array or
// the names' object, their strings); a few more levels are room enough.
inline constexpr int kMaxDepth = 8;
// Some 20 settings, 250 guests and as many names; ten times that is room.
inline constexpr std::size_t kMaxValues = 8192;

// Thrown for a file beyond the limits, worded for the user.
struct TooLarge {
    std::string what;
};

// Parses text; throws nlohmann's parse errors, and TooLarge.
inline nlohmann::ordered_json Parse(std::string_view text) {
    using Json = nlohmann::ordered_json;
    std::size_t values = 0;
    const Json::parser_callback_t limits = [&values](int depth, Json::parse_event_t event,
                                                     Json&) {
        if (depth > kMaxDepth) {
            throw TooLarge{"nested deeper than " + std::to_string(kMaxDepth) + " levels"};
        }
        if (event == Json::parse_event_t::value || event == Json::parse_event_t::key) {
            if (++values > kMaxValues)
                throw TooLarge{"more than " + std::to_string(kMaxValues) + " values"};
        }
        return true;
    };
    return Json::parse(text, limits);
}

}  // namespace bounded_json
