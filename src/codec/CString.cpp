/*
 * Converts CString between UTF-8 and UTF-16, fills in %d, and cuts or trims text. Malformed input
 * does not fail a conversion: U+FFFD stands in for what cannot be decoded. Positions count UTF-16
 * units, so a character beyond U+FFFF takes two.
 */
#include "CString.h"

#include <algorithm>

bool IsWideSpace(char16_t c) {
    switch (c) {
        case 0x0009:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0020:
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

CString CString::FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: one byte yields at most one unit, and four bytes yield two.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Stays U+FFFD for a stray continuation byte, an impossible lead byte or a sequence cut
        // off by the end of the input.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead >> 5) == 0x6) {
            len = 2;
        } else if ((lead >> 4) == 0xE) {
            len = 3;
        } else if ((lead >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > utf8.size()) {
                len = 1;
            } else {
                // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F
                // for three and 0x07 for four.
                cp = lead & (0x7F >> len);
                for (std::size_t k = 1; k < len; ++k) {
                    const auto cont = static_cast<unsigned char>(utf8[i + k]);
                    if ((cont >> 6) != 0x2) {
                        cp = 0xFFFD;
                        // Only the bytes before the offending one are consumed, so it is decoded
                        // afresh: E2 41 42 gives U+FFFD, then A and B.
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (cont & 0x3F);
                }
            }
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // U+1F600 becomes 0xF600 here, whose upper and lower ten bits give the pair D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(cp > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(cp));
        }
        i += len;
    }
    return CString(std::move(out));
}

std::string CString::ToUtf8() const {
    std::string out;
    out.reserve(m_text.size());
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        char32_t cp = m_text[i];
        // A high surrogate counts only with a low one right after it; a surrogate left alone is
        // written as U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < m_text.size() && m_text[i + 1] >= 0xDC00 &&
            m_text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (m_text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

CString CString::Format(std::u16string_view format, int value) {
    std::u16string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the end or before another character is copied as it stands.
        if (format[i] == u'%' && i + 1 < format.size()) {
            if (format[i + 1] == u'd') {
                const std::string digits = std::to_string(value);
                out.append(digits.begin(), digits.end());
                ++i;
                continue;
            }
            if (format[i + 1] == u'%') {
                out.push_back(u'%');
                ++i;
                continue;
            }
        }
        out.push_back(format[i]);
    }
    return CString(std::move(out));
}

CString CString::Left(int count) const {
    // A negative count would turn into a huge size_t and return the whole text.
    if (count <= 0) return CString();
    return CString(m_text.substr(0, static_cast<std::size_t>(count)));
}

CString& CString::TrimRight() {
    auto end = std::find_if_not(m_text.rbegin(), m_text.rend(), IsWideSpace);
    // base() points just past the last character to keep; for all-blank text that is the start, so
    // everything goes.
    m_text.erase(end.base(), m_text.end());
    return *this;
}

CString& CString::TrimLeft() {
    auto begin = std::find_if_not(m_text.begin(), m_text.end(), IsWideSpace);
    m_text.erase(m_text.begin(), begin);
    return *this;
}
