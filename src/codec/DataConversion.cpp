#include "DataConversion.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined keep their
// own value. Every other byte is its own code point.
// clang-format off
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

}  // namespace

CString CDataConversion::ToWide(std::string bytes) {
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    std::u16string text;
    text.reserve(end);
    for (std::size_t i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text.push_back(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80]
                                                   : static_cast<char16_t>(byte));
    }
    return CString(std::move(text));
}
