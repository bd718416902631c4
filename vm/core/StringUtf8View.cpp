/*
 * Encodes a string as UTF-8 in two steps: the byte count is found first, then a block of that size
 * plus a NUL is taken from the string's own collector and filled. Strings of 8-bit and 16-bit
 * units take separate paths that share one allocation step, which also sets the length. The
 * destructor frees the block unless the view is empty.
 */
#include "vm/core/StringUtf8View.h"

#include <cstring>

#include "vm/core/String.h"
#include "vm/core/UnicodeUtils.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace razuvez {

namespace {

char s_emptyText[1] = {0};

} // namespace

StringUtf8View::StringUtf8View(String* s) : m_text(s_emptyText)
{
    if (!s || s->isEmpty())
        return;
    if (s->is8Bit())
        copyNarrow(s);
    else
        copyWide(s);
    String::keepAlive(s);
}

StringUtf8View::~StringUtf8View()
{
    if (m_text != s_emptyText)
        TVgc::GC::freeObject(m_text);
}

char* StringUtf8View::allocate(const String* s, int64_t bytes)
{
    // UTF-8 can need more bytes than the string has units, so the size stays in 64 bits until it
    // is known to fit the signed 32-bit length.
    if (bytes >= int64_t(1) << 31)
        TVgc::GCHeap::failTooLarge();
    m_length = int32_t(bytes);
    m_text = static_cast<char*>(TVgc::GC::collectorOf(s)->allocate(size_t(bytes) + 1, 0));
    m_text[bytes] = 0;
    return m_text;
}

void StringUtf8View::copyWide(const String* s)
{
    const int64_t bytes = UnicodeUtils::utf16ToUtf8(s->chars16(), s->length(), nullptr, 0);
    uint8_t* out = reinterpret_cast<uint8_t*>(allocate(s, bytes));
    UnicodeUtils::utf16ToUtf8(s->chars16(), s->length(), out, bytes);
}

// Latin-1 units of 0x80 and above take two bytes each.
void StringUtf8View::copyNarrow(String* s)
{
    const uint8_t* units = s->chars8();
    const int32_t length = s->length();
    int64_t high = 0;
    if (!s->isKnownAscii()) {
        // Bit 7 is set just for units of 0x80 and above, so the sum is the number of extra bytes.
        for (int32_t i = 0; i < length; ++i)
            high += units[i] >> 7;
        if (high == 0)
            s->markAscii();
    }
    char* out = allocate(s, length + high);
    if (high == 0) {
        std::memcpy(out, units, size_t(length));
        return;
    }
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t unit = units[i];
        // For example, 0xE9 becomes 0xC3 0xA9.
        if (unit < 0x80) {
            *out++ = char(unit);
        } else {
            *out++ = char(0xC0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3F));
        }
    }
}

} // namespace razuvez
