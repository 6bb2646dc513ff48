/*
 * Reads a signed decimal prefix of a text and clamps it to the 32-bit range instead of failing.
 */
#include "Decimal.h"

#include <cstdint>
#include <limits>

long ReadDecimal(const CString& text) {
    const std::u16string& s = text.Str();
    std::size_t i = 0;
    while (i < s.size() && IsWideSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // Magnitude up to one past the positive limit, so the negative end fits.
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + (s[i] - u'0');
        // Clamping at each digit keeps long input from overflowing; 2147483648 ends as 2147483647,
        // but with a minus sign it stays whole.
        if (magnitude > kCap) magnitude = kCap;
    }
    if (negative) return static_cast<long>(-magnitude);
    return static_cast<long>(magnitude < kCap ? magnitude : kCap - 1);
}
