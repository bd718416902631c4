#pragma once

// The immutable collector body of the player's UTF-16 text. A concatenation
// body keeps its left side as a prefix and only its own suffix units until
// a reader needs the characters; flattening then copies the whole text once.
// Legacy bodies hold text of a movie of version 5 or lower: one byte per
// unit, or a double-byte character with its lead byte in the high half.

#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace coreplayer {

class CorePlayer;

class StringRep16 : public TVgc::GCTraceableObject {
public:
    // A flat body of count units.
    static StringRep16* create(TVgc::GC* gc, const char16_t* units, uint32_t count, bool legacy);
    // left then right, both non-empty; the right side is flattened first. A
    // length beyond 32 bits stops the process through the too-large abort.
    static StringRep16* concatenate(TVgc::GC* gc, StringRep16* left, StringRep16* right);

    ~StringRep16() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    uint32_t length() const { return m_length; }
    bool isLegacy() const { return m_isLegacy; }
    bool isEmpty() const { return m_length == 0; }
    bool isFlat() const { return !m_prefix; }

    // The whole text, NUL-terminated (flattens first).
    const char16_t* chars();

    // 0 when equal. Legacy and Unicode texts compare equal only in ASCII.
    static int32_t compare(StringRep16* a, StringRep16* b);
    int32_t compareUnits(const char16_t* units, bool legacy);

    // New UTF-8 copies (free with TVgc::systemFree); null for an empty body.
    // A legacy body gives its bytes back (a unit from 256 as two bytes).
    char* toUtf8Copy();
    char* toUtf8CopyCached();

    // NaN for a negative index; at or beyond the length 0 for a legacy body, else NaN.
    double charCodeAt(int32_t index);
    // The interned lower-case form of case-insensitive names.
    StringRep16* canonicalLower(CorePlayer& player);
    StringRep16* toLowerCopy(CorePlayer& player);
    StringRep16* toUpperCopy(CorePlayer& player);
    // Units start to end (exclusive, -1 the length); the player's empty body when empty.
    StringRep16* substring(CorePlayer& player, int32_t start, int32_t end);
    bool substringEquals(int32_t start, int32_t end, StringRep16* other);
    // True unless a unit differs from the prefix's byte before either ends.
    bool startsWithAscii(const char* prefix);
    // Offset from start of the first unit equal to key; the last unit never matches.
    int32_t indexOf(char16_t key, int32_t start);

    // ---- State of interned names -------------------------------------------

    bool isInterned() const { return m_interned; }
    void markInterned() { m_interned = true; }
    bool isCaseInsensitive() const { return m_caseInsensitive; }
    void setCaseInsensitive(bool on) { m_caseInsensitive = on; }
    // The side record of a name that reads as a decimal integer.
    bool hasIntValue() const { return m_hasIntValue; }
    int32_t intValue() const { return m_intValue; }
    void setIntValue(int32_t value)
    {
        m_hasIntValue = true;
        m_intValue = value;
    }
    StringRep16* canonical() const { return m_canonical; }

private:
    StringRep16(uint32_t length, bool legacy) : m_length(length), m_isLegacy(legacy) {}

    void flatten();
    void setChars(char16_t* units);
    void setCanonical(StringRep16* body);
    const char* cachedUtf8();
    StringRep16* caseCopy(CorePlayer& player, bool upper);

    char16_t* m_chars = nullptr;
    StringRep16* m_prefix = nullptr;
    StringRep16* m_canonical = nullptr;
    char* m_extra = nullptr;
    char* m_utf8 = nullptr;
    uint32_t m_length;
    bool m_isLegacy;
    bool m_interned = false;
    bool m_caseInsensitive = false;
    bool m_hasIntValue = false;
    int32_t m_intValue = 0;
};

} // namespace coreplayer
