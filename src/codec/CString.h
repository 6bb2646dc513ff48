#pragma once
// CString: the program's wide text, UTF-16 like the texts the window shows.
// A value type; no sharing between threads beyond ordinary copies.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char16_t* text) : m_text(text ? text : u"") {}
    CString(std::u16string text) : m_text(std::move(text)) {}
    CString(std::u16string_view text) : m_text(text) {}

    // UTF-8 conversion at the edges of the program (JSON, Qt, file names).
    static CString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    // Only the directives the program uses: %d (int) and %%.
    static CString Format(std::u16string_view format, int value);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    char16_t GetAt(int index) const { return m_text.at(static_cast<std::size_t>(index)); }
    char16_t operator[](int index) const { return GetAt(index); }

    // The first count characters (all of them when count is longer).
    CString Left(int count) const;

    // White space as the wide-character white-space test knows it.
    CString& TrimRight();
    CString& TrimLeft();
    CString& Trim() { return TrimRight().TrimLeft(); }

    const std::u16string& Str() const { return m_text; }

    CString& operator+=(const CString& other) {
        m_text += other.m_text;
        return *this;
    }
    friend CString operator+(CString a, const CString& b) { return a += b; }
    friend bool operator==(const CString&, const CString&) = default;
    friend auto operator<=>(const CString&, const CString&) = default;

private:
    std::u16string m_text;
};

// The wide-character white-space test: ASCII tab to carriage return and blank,
// and the space characters of Unicode.
bool IsWideSpace(char16_t c);
