#pragma once

// A file or URL path in up to three forms: the system code page ("native"),
// UTF-8 and UTF-16. One form is authoritative; the others are caches built
// on demand from it and dropped whenever the path changes. Paths join and
// split on '/'.

#include <cstdint>

namespace razuvez {
class String;
}

namespace coreplayer {

class ZephylFileString {
public:
    ZephylFileString();
    explicit ZephylFileString(const char* utf8);
    explicit ZephylFileString(razuvez::String* s);
    ZephylFileString(const ZephylFileString& other);
    ZephylFileString& operator=(const ZephylFileString& other);
    ~ZephylFileString() { clear(); }

    void assignUtf8(const char* text);
    void assignUtf16(const char16_t* units);
    // In the current authoritative form.
    void assignPrimary(const char* text);
    void assignVmString(razuvez::String* s);
    void assign(const ZephylFileString& other);
    void setEmpty() { assignUtf8(""); }
    void clear();

    const char* utf8();
    const char* native();
    // Null when the UTF-8 form is not well-formed: a path never decodes
    // through overlong forms or stray bytes.
    const char16_t* utf16();

    bool utf8IsPrimary() const { return m_utf8IsPrimary; }
    bool equals(ZephylFileString& other);
    bool isEmpty() const;

    // Appends c unless the path already ends with it; true when appended.
    bool ensureTrailingChar(char c);
    void append(ZephylFileString& other);
    void prepend(ZephylFileString& other);
    void appendComponent(const char* utf8);
    void appendComponentFrom(ZephylFileString& other);
    // Cuts the path at its last '/', giving the rest to out; false without a '/'.
    bool splitLastComponent(ZephylFileString* out);

private:
    void dropForms();
    const char* primary() const { return m_utf8IsPrimary ? m_utf8 : m_native; }
    void joined(const char* first, const char* second);

    char* m_native = nullptr;
    char* m_utf8 = nullptr;
    char16_t* m_utf16 = nullptr;
    bool m_utf8IsPrimary = true;
};

} // namespace coreplayer
