#pragma once

// The interned strings that the string operations and the conversions answer
// with instead of allocating: the empty string, the 128 one-character strings
// of the codes below 128, "null", "undefined", "false" and "true". A member
// of the core, so the core's root keeps them reachable; the intern table's
// counted references keep them out of the zero-count table.

#include <cstdint>

namespace TVgc {
class GC;
}

namespace razuvez {

class String;
class StringInternTable;

class CoreStrings {
public:
    static constexpr char16_t kOneCharLimit = 128;

    CoreStrings(TVgc::GC* gc, StringInternTable& table);
    CoreStrings(const CoreStrings&) = delete;
    CoreStrings& operator=(const CoreStrings&) = delete;

    String* empty() const { return m_empty; }
    // Null for units of 128 and above.
    String* oneChar(char16_t unit) const { return unit < kOneCharLimit ? m_oneChar[unit] : nullptr; }
    String* nullText() const { return m_null; }
    String* undefinedText() const { return m_undefined; }
    String* booleanText(bool value) const { return m_booleans[value]; }

private:
    String* m_empty;
    String* m_null;
    String* m_undefined;
    String* m_booleans[2];
    String* m_oneChar[kOneCharLimit];
};

} // namespace razuvez
