#pragma once

// The player's own narrow, mutable string: a NUL-terminated byte buffer from
// the system allocator that the string owns. The bytes are UTF-8 or the
// system code page, as its user decides; the class never reads them as text.
//
// It has two empty states that compare unequal: a null text (after the
// default construction, clear or a failed substring) and the shared,
// read-only "" of capacity 1 (after assigning an empty or null C string).

#include <cstdarg>
#include <cstdint>

namespace razuvez {
class String;
}

namespace coreplayer {

class ZephylString {
public:
    ZephylString() = default;
    explicit ZephylString(const char* text);
    explicit ZephylString(int32_t capacity);
    explicit ZephylString(razuvez::String* s);
    ZephylString(const ZephylString& other);
    ~ZephylString() { clear(); }

    ZephylString& operator=(const ZephylString& other) { return assignString(other); }

    // The process-wide "" that empty strings share; never written, never freed.
    static char* sharedEmptyText();

    const char* text() const { return m_text; }
    int32_t length() const { return m_length; }
    int32_t capacity() const { return m_capacity; }

    // limit -1: the whole C string; otherwise at most limit bytes, ending at a NUL.
    // Answers the buffer the bytes went to.
    char* assign(const char* text, int32_t limit);
    ZephylString& assignCString(const char* text);
    ZephylString& assignString(const ZephylString& other);
    void assignVmString(razuvez::String* s);
    void clear();

    void appendChar(char c)
    {
        // Members are read once: a store through the text may alias them.
        const int32_t length = m_length;
        char* text = m_text;
        if (!text || length + 1 >= m_capacity) {
            growForChar();
            text = m_text;
        }
        text[length] = c;
        text[length + 1] = 0;
        m_length = length + 1;
    }
    // At most n bytes, ending early at a NUL; a null text appends nothing.
    void appendBytes(const char* text, int32_t n);
    void appendCString(const char* text);
    // Radix 2 to 36; other radices append nothing. Outside radix 10 the 64
    // bits read as unsigned.
    void appendInteger(int64_t value, int32_t radix);
    // Zeros go in front of the whole form, a minus sign included.
    void appendPaddedDecimal(int32_t value, int32_t width);
    // Exactly three bytes, NULs included.
    void appendThreeChars(const char* code);
    void appendHexByte(uint8_t b);
    // The player's text of a number: 15 significant digits.
    void appendNumber(double x);
    // The older engine's URL escaping: letters and digits stay, every other
    // byte becomes %XX (a space '+' when asked). From version 6 with
    // useCodePage the UTF-8 text is first converted to the system code page.
    void appendUrlEncoded(const char* text, int32_t swfVersion, bool spaceAsPlus, bool useCodePage);

    // Directives: %d %x %p %s %c %b %f %2 (two-digit decimal) %3 (three bytes
    // of a text) %%. Another character after '%' is dropped and takes no
    // argument; a '%' at the end ends the output.
    void format(const char* fmt, ...);
    void appendFormat(const char* fmt, ...);
    void appendFormatList(const char* fmt, va_list args);

    // Shortens to n bytes when n, read unsigned, is below the length.
    void truncate(int32_t n);
    // Bytes first to last inclusive (-1: the last byte); a null text when out of range.
    ZephylString substring(int32_t first, int32_t last) const;
    // The byte read as signed, as a double; NaN outside the text.
    double charCodeAt(int32_t i) const;

    bool equals(const ZephylString& other) const;
    bool equalsCString(const char* text) const;
    // A null text orders before every text.
    bool lessThan(const ZephylString& other) const;

    void toLowerAscii();
    void toUpperAscii();

    // A new percent-escaped copy (free with TVgc::systemFree); null when empty.
    char* escapedCopy(bool strict) const;

private:
    void setSharedEmpty();
    // Makes room for newLength bytes and a NUL by the growth rule of appends.
    void growFor(int64_t newCapacity);
    void growForChar();
    void appendRaw(const char* bytes, int32_t count);

    char* m_text = nullptr;
    int32_t m_length = 0;
    int32_t m_capacity = 0;
};

} // namespace coreplayer
