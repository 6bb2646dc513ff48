/*
 * Lets tests state frames as readable text and compare them byte by byte.
 */
#pragma once
// Hex notation for byte strings in tests: "00 1B 00 BC" <-> bytes.

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

inline std::string FromHex(std::string_view hex) {
    std::string bytes;
    std::istringstream in{std::string(hex)};
    // Any whitespace separates pairs; a token that does not start as a number makes stoi throw.
    std::string pair;
    while (in >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    return bytes;
}

inline std::string ToHex(std::string_view bytes) {
    std::string hex;
    for (const char c : bytes) {
        char buf[4];
        // Without the cast, a negative char would print as FFFFFFE9 instead of E9.
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
        if (!hex.empty()) hex.push_back(' ');
        hex += buf;
    }
    return hex;
}
