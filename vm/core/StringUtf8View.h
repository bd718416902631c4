#pragma once

// A NUL-terminated UTF-8 copy of a String for C code, freed with the view.
// A surrogate without its partner is written as U+FFFD.

#include <cstdint>

namespace razuvez {

class String;

class StringUtf8View {
public:
    // A null or empty string gives the shared static empty text.
    explicit StringUtf8View(String* s);
    ~StringUtf8View();
    StringUtf8View(const StringUtf8View&) = delete;
    StringUtf8View& operator=(const StringUtf8View&) = delete;

    const char* c_str() const { return m_text; }
    // In bytes, without the NUL.
    int32_t length() const { return m_length; }

private:
    void copyWide(const String* s);
    void copyNarrow(String* s);
    char* allocate(const String* s, int64_t bytes);

    char* m_text;
    int32_t m_length = 0;
};

} // namespace razuvez
