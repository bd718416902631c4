#pragma once

// The text of a number as the conversions write it: ASCII in a fixed buffer
// that holds the longest form there is, a double's integer part in radix 2
// with its sign (1025 characters), so that no conversion allocates.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace razuvez {

class NumberText {
public:
    static constexpr int32_t kCapacity = 1040;

    NumberText() = default;
    NumberText(const NumberText&) = delete;
    NumberText& operator=(const NumberText&) = delete;

    void clear() { m_length = 0; }
    void append(char c) { m_chars[m_length++] = c; }
    void appendRepeated(char c, int32_t count)
    {
        std::memset(m_chars + m_length, c, size_t(count));
        m_length += count;
    }
    // Most texts are a few characters long: a plain loop beats a call to memcpy.
    void appendChars(const char* chars, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            m_chars[m_length + i] = chars[i];
        m_length += count;
    }

    const char* chars() const { return m_chars; }
    int32_t length() const { return m_length; }
    std::string_view view() const { return {m_chars, size_t(m_length)}; }

private:
    int32_t m_length = 0;
    char m_chars[kCapacity];
};

} // namespace razuvez
