/*
 * Manages a byte string whose text pointer is in one of three states: null, the shared empty text,
 * or a zero-terminated heap buffer it owns. Length leaves out the terminator and capacity includes
 * it. Assignments reuse the buffer when it is large enough, and appends go through appendRaw or
 * single characters, growing with room to spare. The formatter and the number and URL writers are
 * built on those appends, so they add to the text already there. Sizes are worked out in 64 bits
 * and checked before they are stored in 32.
 */
#include "player/core/util/ZephylString.h"

#include <cmath>
#include <cstring>
#include <string>

#include "host/codepage/CodePage.h"
#include "player/core/util/AsciiCase.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/TextEncodings.h"
#include "vm/core/StringUtf8View.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Shared by all empty strings here and in ZephylFileString. It is told apart by address, so it
// must stay a single object and keep its zero.
char g_sharedEmptyText[1] = {0};

constexpr int64_t kSmallCapacity = 1024;

bool isAsciiAlnum(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Sizes are added up in 64 bits by the callers, so a sum past INT32_MAX is caught here instead of
// wrapping.
int32_t checkedCapacity(int64_t capacity)
{
    if (capacity < 0 || capacity > INT32_MAX)
        TVgc::GCHeap::failTooLarge();
    return int32_t(capacity);
}

} // namespace

char* ZephylString::sharedEmptyText()
{
    return g_sharedEmptyText;
}

ZephylString::ZephylString(const char* text)
{
    assign(text, -1);
}

// The buffer is zero-filled and reads as "" with length 0. Capacity counts the terminator: 16
// takes an assigned text of up to 15 bytes. Zero or less allocates nothing.
ZephylString::ZephylString(int32_t capacity)
{
    if (capacity <= 0)
        return;
    m_text = static_cast<char*>(TVgc::systemAlloc(size_t(capacity), TVgc::kSystemAllocZero));
    m_capacity = capacity;
}

ZephylString::ZephylString(razuvez::String* s)
{
    assignVmString(s);
}

ZephylString::ZephylString(const ZephylString& other)
{
    assignString(other);
}

void ZephylString::setSharedEmpty()
{
    clear();
    m_text = g_sharedEmptyText;
    m_length = 0;
    m_capacity = 1;
}

// A negative limit takes the whole text, a positive one at most that many bytes, stopping at a
// terminator. Null, "" or a limit of 0 give the shared empty text, not a null one.
char* ZephylString::assign(const char* text, int32_t limit)
{
    size_t count = 0;
    if (text && limit != 0)
        count = limit < 0 ? std::strlen(text) : strnlen(text, size_t(limit));
    if (count == 0) {
        setSharedEmpty();
        return m_text;
    }
    // INT32_MAX itself is refused too, since the terminator needs one more byte.
    if (count >= size_t(INT32_MAX))
        TVgc::GCHeap::failTooLarge();
    // A text inside this string's own buffer is shorter than the capacity, so it never gets here
    // and is not freed before it is copied.
    if (int64_t(count) >= m_capacity || m_text == g_sharedEmptyText) {
        clear();
        m_capacity = checkedCapacity(int64_t(count) + 1);
        m_text = static_cast<char*>(TVgc::systemAlloc(size_t(m_capacity), TVgc::kSystemAllocZero));
    }
    // The source may overlap the buffer, as when a string is assigned its own tail, so memcpy
    // would not do.
    std::memmove(m_text, text, count);
    m_text[count] = 0;
    m_length = int32_t(count);
    return m_text;
}

ZephylString& ZephylString::assignCString(const char* text)
{
    assign(text, -1);
    return *this;
}

ZephylString& ZephylString::assignString(const ZephylString& other)
{
    if (&other == this)
        return *this;
    // A null text stays null instead of turning into the shared empty one; equals() tells the two
    // apart.
    if (!other.m_text)
        clear();
    else
        assign(other.m_text, -1);
    return *this;
}

void ZephylString::assignVmString(razuvez::String* s)
{
    razuvez::StringUtf8View view(s);
    assign(view.c_str(), -1);
}

void ZephylString::clear()
{
    if (m_text && m_text != g_sharedEmptyText)
        TVgc::systemFree(m_text);
    m_text = nullptr;
    m_length = 0;
    m_capacity = 0;
}

// newCapacity must leave room for the present text and its terminator, or the copy below would
// overrun. Zero leaves the string as it is.
void ZephylString::growFor(int64_t newCapacity)
{
    const int32_t capacity = checkedCapacity(newCapacity);
    if (capacity == 0)
        return;
    // Zero-filled as a whole: the text is copied and only the rest cleared.
    char* grown = static_cast<char*>(TVgc::systemAlloc(size_t(capacity), 0));
    // Includes the terminator; a null text has nothing to keep.
    const size_t kept = m_text ? size_t(m_length) + 1 : 0;
    if (m_text) {
        std::memcpy(grown, m_text, kept);
        if (m_text != g_sharedEmptyText)
            TVgc::systemFree(m_text);
    }
    std::memset(grown + kept, 0, size_t(capacity) - kept);
    m_text = grown;
    m_capacity = capacity;
}

void ZephylString::growForChar()
{
    const int64_t length = m_length;
    // Small buffers gain a fixed 256 spare bytes, larger ones half their capacity, so that long
    // runs of appends copy less often. Length 299 in 300 bytes grows to 556; length 2047 in 2048
    // grows to 3072.
    growFor(m_capacity < kSmallCapacity ? length + 257 : length + 1 + m_capacity / 2);
}

void ZephylString::appendRaw(const char* bytes, int32_t count)
{
    if (count <= 0)
        return;
    const int64_t newLength = int64_t(m_length) + count;
    // Grows already when the new text would fill the buffer exactly: 7 bytes and a terminator do
    // not stay in a capacity of 8. The shared empty text has capacity 1, so it is always replaced
    // before the write below. Appending 5 bytes to it allocates 262.
    if (!(m_text && newLength + 1 < m_capacity))
        growFor(m_capacity < kSmallCapacity ? newLength + 257 : newLength + 1 + m_capacity / 2);
    std::memcpy(m_text + m_length, bytes, size_t(count));
    m_length = int32_t(newLength);
    m_text[m_length] = 0;
}

void ZephylString::appendBytes(const char* text, int32_t n)
{
    if (!text || n <= 0)
        return;
    // n is an upper bound; a terminator found earlier ends the copy.
    appendRaw(text, int32_t(strnlen(text, size_t(n))));
}

void ZephylString::appendCString(const char* text)
{
    if (!text)
        return;
    const size_t count = std::strlen(text);
    if (count > size_t(INT32_MAX))
        TVgc::GCHeap::failTooLarge();
    appendRaw(text, int32_t(count));
}

// Only radix 10 writes a minus sign. In other radixes a negative value appears as its 64-bit two's
// complement, so -1 in radix 16 is sixteen 'f's. A radix outside 2 to 36 appends nothing.
void ZephylString::appendInteger(int64_t value, int32_t radix)
{
    if (radix < 2 || radix > 36)
        return;
    uint64_t magnitude = uint64_t(value);
    if (radix == 10 && value < 0) {
        appendChar('-');
        // Negating the unsigned value also works for INT64_MIN, whose positive counterpart does
        // not fit in int64_t.
        magnitude = 0 - magnitude;
    }
    // Enough for the longest case, 64 digits in radix 2. Digits come out lowest first and are
    // appended in reverse.
    char digits[64];
    int count = 0;
    // Runs at least once, so that 0 gives "0".
    do {
        digits[count++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % uint64_t(radix)];
        magnitude /= uint64_t(radix);
    } while (magnitude);
    while (count)
        appendChar(digits[--count]);
}

void ZephylString::appendPaddedDecimal(int32_t value, int32_t width)
{
    ZephylString form;
    form.appendInteger(value, 10);
    // Width is a minimum: 7 in width 2 gives "07", while 123 is written whole.
    for (int32_t zeros = width - form.length(); zeros > 0; --zeros)
        appendChar('0');
    appendRaw(form.text(), form.length());
}

void ZephylString::appendThreeChars(const char* code)
{
    // Takes three bytes without looking for a terminator, so code must have that many.
    appendRaw(code, 3);
}

void ZephylString::appendHexByte(uint8_t b)
{
    appendChar(hexDigitChar(b >> 4));
    appendChar(hexDigitChar(b));
}

void ZephylString::appendNumber(double x)
{
    char text[kNumberText15Size];
    appendCString(formatNumber15(x, text));
}

// Works byte by byte, so a character of several bytes becomes several escapes. Only ASCII letters
// and digits pass unchanged; '-' and '.' are escaped as well. "a b" gives "a+b" with spaceAsPlus
// and "a%20b" without.
void ZephylString::appendUrlEncoded(const char* text, int32_t swfVersion, bool spaceAsPlus, bool useCodePage)
{
    if (!text)
        return;
    // Declared outside the block because text points into it during the loop.
    std::string converted;
    if (swfVersion > 5 && useCodePage) {
        converted = host::utf8ToSystemCodePage(text);
        text = converted.c_str();
    }
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        if (isAsciiAlnum(*p)) {
            appendChar(char(*p));
        } else if (*p == ' ' && spaceAsPlus) {
            appendChar('+');
        } else {
            appendChar('%');
            appendHexByte(*p);
        }
    }
}

void ZephylString::format(const char* fmt, ...)
{
    // The old text is freed before the arguments are read, so none of them may point into it.
    clear();
    va_list args;
    va_start(args, fmt);
    appendFormatList(fmt, args);
    va_end(args);
}

void ZephylString::appendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    appendFormatList(fmt, args);
    va_end(args);
}

// Understands only the directives below, each a single character after '%', with no widths or
// modifiers. "%2" is complete in itself: "%2:%2" with 9 and 5 gives "09:05". Argument types must
// match exactly, since va_arg cannot check them.
void ZephylString::appendFormatList(const char* fmt, va_list args)
{
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            appendChar(*p);
            continue;
        }
        switch (*++p) {
        // A lone '%' at the end of the format; going on would step past the terminator.
        case 0:
            return;
        case 'd':
            appendInteger(va_arg(args, int32_t), 10);
            break;
        case 'x':
            // Widened with its sign, so a negative int prints sixteen digits.
            appendInteger(int64_t(va_arg(args, int32_t)), 16);
            break;
        case 'p':
            appendCString("0x");
            appendInteger(int64_t(reinterpret_cast<uintptr_t>(va_arg(args, void*))), 16);
            break;
        case 's':
            // A null string appends nothing.
            appendCString(va_arg(args, const char*));
            break;
        case 'c':
            appendChar(char(va_arg(args, int)));
            // A char passed through "..." arrives as int.
            break;
        case 'b':
            appendChar(va_arg(args, int) ? 't' : 'f');
            break;
        case 'f':
            appendNumber(va_arg(args, double));
            break;
        case '2':
            appendPaddedDecimal(va_arg(args, int32_t), 2);
            break;
        case '3':
            appendThreeChars(va_arg(args, const char*));
            break;
        case '%':
            appendChar('%');
            break;
        // An unknown directive prints nothing and takes no argument.
        default:
            break;
        }
    }
}

void ZephylString::truncate(int32_t n)
{
    // As unsigned, a negative n is huge and is ignored like one past the end. A null or shared
    // empty text has length 0 and always returns here, so the write below only meets an owned
    // buffer.
    if (uint32_t(n) >= uint32_t(m_length))
        return;
    m_text[n] = 0;
    m_length = n;
}

// Both ends are inclusive, and -1 as last means the final byte: 1 and 3 in "hello" give "ell". A
// range that does not lie wholly within the text gives an unassigned string; it is not clipped.
ZephylString ZephylString::substring(int32_t first, int32_t last) const
{
    ZephylString result;
    if (last == -1)
        last = m_length - 1;
    if (first < 0 || first >= m_length || last < first || last >= m_length)
        return result;
    result.assign(m_text + first, last - first + 1);
    return result;
}

double ZephylString::charCodeAt(int32_t i) const
{
    if (i < 0 || i >= m_length)
        return std::nan("");
    // The byte is read as signed, so 0xE9 gives -23.
    return double(int8_t(m_text[i]));
}

bool ZephylString::equals(const ZephylString& other) const
{
    if (&other == this)
        return true;
    // A null text equals only another null one, not "".
    if (!m_text || !other.m_text)
        return m_text == other.m_text;
    return std::strcmp(m_text, other.m_text) == 0;
}

bool ZephylString::equalsCString(const char* text) const
{
    // Also covers two nulls.
    if (m_text == text)
        return true;
    if (!m_text || !text)
        return false;
    return std::strcmp(m_text, text) == 0;
}

// Orders by byte value, with a null text before all others, "" included.
bool ZephylString::lessThan(const ZephylString& other) const
{
    if (&other == this || !other.m_text)
        return false;
    if (!m_text)
        return true;
    return std::strcmp(m_text, other.m_text) < 0;
}

void ZephylString::toLowerAscii()
{
    // With length 0 the loop never runs, so the shared empty text is not written to.
    for (int32_t i = 0; i < m_length; ++i)
        m_text[i] = char(toLowerAsciiByte(uint8_t(m_text[i])));
}

void ZephylString::toUpperAscii()
{
    for (int32_t i = 0; i < m_length; ++i)
        m_text[i] = char(toUpperAsciiByte(uint8_t(m_text[i])));
}

// Returns a new buffer that the caller must free with systemFree, or null for an empty string.
// Strict keeps only ASCII letters, digits, '-' and '.'; otherwise all one-byte sequences are kept.
char* ZephylString::escapedCopy(bool strict) const
{
    if (m_length == 0)
        return nullptr;
    // Worst case, each byte becomes '%' and two digits.
    char* copy = static_cast<char*>(TVgc::systemAlloc(size_t(m_length) * 3 + 1, TVgc::kSystemAllocZero));
    char* out = copy;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m_text);
    while (*p) {
        const int32_t sequence = utf8SequenceLength(*p);
        const bool keep = sequence == 1 && (!strict || isAsciiAlnum(*p) || *p == '-' || *p == '.');
        if (keep) {
            *out++ = char(*p++);
            continue;
        }
        // All bytes of a sequence are escaped together, so a two-byte character gives six. The
        // test of *p stops a sequence cut short by the end of the text from running past the
        // terminator.
        for (int32_t i = 0; i < sequence && *p; ++i, ++p) {
            *out++ = '%';
            *out++ = hexDigitChar(*p >> 4);
            *out++ = hexDigitChar(*p);
        }
    }
    *out = 0;
    return copy;
}

} // namespace coreplayer
