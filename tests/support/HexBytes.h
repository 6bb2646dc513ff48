#pragma once
// Hex notation for byte strings in tests: "00 1B 00 BC" <-> bytes. A stray
// character or an odd digit throws, so a mistyped table fails loudly instead
// of sending other bytes.

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

inline std::string FromHex(std::string_view hex) {
    const auto digit = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isxdigit(u)) throw std::invalid_argument("not hex: " + std::string(1, c));
        return std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10;
    };
    std::string bytes;
    int high = -1;
    for (const char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (high < 0) {
            high = digit(c);
        } else {
            bytes += static_cast<char>(high * 16 + digit(c));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

inline std::string ToHex(std::string_view bytes) {
    std::string hex;
    for (const char c : bytes) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
        if (!hex.empty()) hex.push_back(' ');
        hex += buf;
    }
    return hex;
}
