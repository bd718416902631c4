#pragma once

// A copy of a String as 16-bit units ending in a 0 unit, freed with the view.

#include <cstdint>

namespace razuvez {

class String;

class StringUtf16View {
public:
    // A null or empty string gives the shared static empty text.
    explicit StringUtf16View(String* s);
    ~StringUtf16View();
    StringUtf16View(const StringUtf16View&) = delete;
    StringUtf16View& operator=(const StringUtf16View&) = delete;

    const char16_t* c_str() const { return m_units; }
    // In units, without the 0 unit.
    int32_t length() const { return m_length; }

private:
    char16_t* m_units;
    int32_t m_length = 0;
};

} // namespace razuvez
