/*
 * Builds, joins, compares and re-cases garbage-collected UTF-16 text bodies. concatenate links
 * bodies into a chain through m_prefix, and readers go through chars(), which has flatten merge
 * the chain before m_chars is used as the whole text. Pointers to collector memory are stored
 * through the write barrier, while the cached UTF-8 form is system memory that the destructor
 * frees.
 */
#include "player/core/util/StringRep16.h"

#include <cmath>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/AsciiCase.h"
#include "player/core/util/TextEncodings.h"
#include "vm/core/UnicodeCase.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

// Room for count units and a terminator: the header argument already pays for one unit, so the
// size is 2 * (count + 1) bytes. The memory comes zeroed, which is what terminates the text; no
// caller writes the NUL itself.
char16_t* newUnits(TVgc::GC* gc, int64_t count)
{
    return static_cast<char16_t*>(allocateCollectorUnits(sizeof(char16_t), gc, count + 1));
}

// The units' bytes as written by a legacy movie.
char* legacyBytes(const char16_t* units, uint32_t length)
{
    // Two bytes per unit is the worst case. A unit 0x82A0 gives the bytes 0x82 0xA0, and 0x0041
    // gives just 0x41.
    char* bytes = static_cast<char*>(TVgc::systemAlloc(size_t(length) * 2 + 1, 0));
    char* out = bytes;
    for (uint32_t i = 0; i < length; ++i) {
        if (units[i] >= 256)
            *out++ = char(units[i] >> 8);
        *out++ = char(units[i]);
    }
    *out = 0;
    return bytes;
}

char* copyOf(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(TVgc::systemAlloc(size, 0));
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

StringRep16* StringRep16::create(TVgc::GC* gc, const char16_t* units, uint32_t count, bool legacy)
{
    char16_t* chars = newUnits(gc, count);
    if (count)
        std::memcpy(chars, units, size_t(count) * sizeof(char16_t));
    StringRep16* body = new (gc, TVgc::GC::Finalize) StringRep16(count, legacy);
    body->setChars(chars);
    return body;
}

// Copies no units: the new body shares the right side's buffer as its suffix and points at the
// left side, which may itself be a chain. The right side has to be flat because m_chars alone must
// hold its whole text. The legacy flag is taken from the left side.
StringRep16* StringRep16::concatenate(TVgc::GC* gc, StringRep16* left, StringRep16* right)
{
    right->flatten();
    const uint64_t length = uint64_t(left->m_length) + right->m_length;
    if (length > uint64_t(INT32_MAX))
        TVgc::GCHeap::failTooLarge();
    StringRep16* body = new (gc, TVgc::GC::Finalize) StringRep16(uint32_t(length), left->m_isLegacy);
    TVgc::GC::writeBarrier(gc, body, &body->m_prefix, left);
    body->setChars(right->m_chars);
    return body;
}

// Only the two system allocations are freed. The other pointers refer to collector memory, so they
// are just cleared.
StringRep16::~StringRep16()
{
    TVgc::systemFreeNonNull(m_utf8);
    TVgc::systemFreeNonNull(m_extra);
    m_utf8 = nullptr;
    m_extra = nullptr;
    m_chars = nullptr;
    m_prefix = nullptr;
    m_canonical = nullptr;
}

bool StringRep16::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_canonical);
    gc->markReference(m_chars);
    gc->markReference(m_prefix);
    return false;
}

void StringRep16::setChars(char16_t* units)
{
    TVgc::GC::writeBarrier(collector(), this, &m_chars, units);
}

void StringRep16::setCanonical(StringRep16* body)
{
    TVgc::GC::writeBarrier(collector(), this, &m_canonical, body);
}

// Fills the buffer from the back. Each body in the chain holds the units from its prefix's length
// up to its own length. For "ab" + "cd" + "e" the suffix "e" goes to 4, then "cd" to 2 and "ab" to
// 0. The loop avoids recursion on long chains, and the prefix bodies themselves stay as they are.
void StringRep16::flatten()
{
    if (!m_prefix)
        return;
    char16_t* whole = newUnits(collector(), m_length);
    const uint32_t suffixStart = m_prefix->m_length;
    std::memcpy(whole + suffixStart, m_chars, size_t(m_length - suffixStart) * sizeof(char16_t));
    for (StringRep16* body = m_prefix; body; body = body->m_prefix) {
        const uint32_t start = body->m_prefix ? body->m_prefix->m_length : 0;
        std::memcpy(whole + start, body->m_chars, size_t(body->m_length - start) * sizeof(char16_t));
    }
    setChars(whole);
    // Dropped only after the copy, since the walk needs the chain. From here the body counts as
    // flat and no longer keeps its prefix alive.
    TVgc::GC::writeBarrier(collector(), this, &m_prefix, nullptr);
}

const char16_t* StringRep16::chars()
{
    flatten();
    return m_chars;
}

// Two nulls are equal, but a must not be null when b is not. A null b equals an empty a. Empty
// texts are settled here, so compareUnits gets two non-empty ones.
int32_t StringRep16::compare(StringRep16* a, StringRep16* b)
{
    if (a == b)
        return 0;
    if (!b)
        return int32_t(a->m_length);
    if (a->isEmpty())
        return b->isEmpty() ? 0 : 1;
    if (b->isEmpty())
        return -1;
    return a->compareUnits(b->chars(), b->m_isLegacy);
}

int32_t StringRep16::compareUnits(const char16_t* units, bool legacy)
{
    const char16_t* mine = chars();
    // Units from 128 up mean different things in the two kinds of text, so a single one on either
    // side makes them unequal: 0xE9 against 0xE9 gives 1 here. That 1 says unequal, not greater.
    if (legacy != m_isLegacy) {
        for (const char16_t* p = mine; *p; ++p) {
            if (*p >= 128)
                return 1;
        }
        for (const char16_t* p = units; *p; ++p) {
            if (*p >= 128)
                return 1;
        }
    }
    return compareUtf16(mine, units);
}

// The body keeps ownership of the result, so callers that hand it out must copy it. A failed
// conversion leaves the cache null and is tried again on the next call.
const char* StringRep16::cachedUtf8()
{
    if (!m_utf8)
        m_utf8 = utf16ToUtf8(chars(), false);
    return m_utf8;
}

char* StringRep16::toUtf8Copy()
{
    if (isEmpty())
        return nullptr;
    if (m_isLegacy)
        return legacyBytes(chars(), m_length);
    return toUtf8CopyCached();
}

char* StringRep16::toUtf8CopyCached()
{
    if (isEmpty())
        return nullptr;
    const char* utf8 = cachedUtf8();
    return utf8 ? copyOf(utf8) : nullptr;
}

double StringRep16::charCodeAt(int32_t index)
{
    if (index < 0)
        return std::nan("");
    if (uint32_t(index) >= m_length)
        return m_isLegacy ? 0 : std::nan("");
    return chars()[index];
}

StringRep16* StringRep16::canonicalLower(CorePlayer& player)
{
    if (m_canonical)
        return m_canonical;
    // Any unit from 128 up counts as not lower, because telling needs the full case mapping. Plain
    // lower-case ASCII becomes its own canonical form without a call to the name table.
    bool alreadyLower = true;
    for (const char16_t* p = chars(); *p && alreadyLower; ++p)
        alreadyLower = *p < 128 && !(*p >= 'A' && *p <= 'Z');
    if (alreadyLower) {
        setCanonical(this);
        return this;
    }
    StringRep16* interned = player.names().internRep16Body(toLowerCopy(player));
    // The interned body may be another one than the copy just made, and pointing it at itself
    // makes a later call on it return at once.
    interned->setCanonical(interned);
    setCanonical(interned);
    return interned;
}

// The copy is changed in place, which is allowed only because nobody else holds it yet. The
// leading ASCII units take the cheap byte mapping; from the first unit of 128 or more the rest
// goes through UnicodeCase.
StringRep16* StringRep16::caseCopy(CorePlayer& player, bool upper)
{
    if (isEmpty())
        return this;
    const char16_t* source = chars();
    StringRep16* copy = create(player.gc(), source, m_length, m_isLegacy);
    char16_t* units = copy->m_chars;
    uint32_t i = 0;
    for (; i < m_length && units[i] < 128; ++i)
        units[i] = upper ? toUpperAsciiByte(uint8_t(units[i])) : toLowerAsciiByte(uint8_t(units[i]));
    for (; i < m_length; ++i)
        units[i] = upper ? razuvez::UnicodeCase::toUpper(units[i]) : razuvez::UnicodeCase::toLower(units[i]);
    return copy;
}

StringRep16* StringRep16::toLowerCopy(CorePlayer& player)
{
    return caseCopy(player, false);
}

StringRep16* StringRep16::toUpperCopy(CorePlayer& player)
{
    return caseCopy(player, true);
}

StringRep16* StringRep16::substring(CorePlayer& player, int32_t start, int32_t end)
{
    if (end == -1)
        end = int32_t(m_length);
    // Taken in 64 bits so that extreme arguments cannot overflow. An end past the length gives the
    // empty body and is not clamped: in "hello", 1 to 3 gives "el" but 1 to 9 gives nothing.
    const int64_t count = int64_t(end) - start;
    if (start < 0 || uint32_t(start) >= m_length || start == end || m_length == 0 || count <= 0 || uint32_t(end) > m_length)
        return player.emptyString();
    return create(player.gc(), chars() + start, uint32_t(count), m_isLegacy);
}

bool StringRep16::substringEquals(int32_t start, int32_t end, StringRep16* other)
{
    if (end == -1)
        end = int32_t(m_length);
    const int64_t count = int64_t(end) - start;
    // Tested before the bounds, so an empty or reversed range equals an empty text even when start
    // lies outside the body.
    if (count <= 0)
        return other->isEmpty();
    if (start < 0 || uint32_t(end) > m_length || uint32_t(count) != other->m_length)
        return false;
    // Legacy text needs compare's ASCII-only rule, so the range becomes a body of its own; a plain
    // memory comparison would miss that rule.
    if (m_isLegacy || other->m_isLegacy) {
        StringRep16* range = create(collector(), chars() + start, uint32_t(count), m_isLegacy);
        return compare(range, other) == 0;
    }
    return std::memcmp(chars() + start, other->chars(), size_t(count) * sizeof(char16_t)) == 0;
}

// A text that ends before the prefix still matches: "ht" passes for "http", and so does an empty
// text.
bool StringRep16::startsWithAscii(const char* prefix)
{
    const char16_t* units = chars();
    for (; *units && *prefix; ++units, ++prefix) {
        if (*units != char16_t(uint8_t(*prefix)))
            return false;
    }
    return true;
}

// The result counts from start, not from the beginning: in "a.b.c" a search for '.' from 2 stops
// at index 3 and returns 1.
int32_t StringRep16::indexOf(char16_t key, int32_t start)
{
    if (start < 0)
        return -1;
    const char16_t* units = chars();
    for (int64_t i = start; i + 1 < int64_t(m_length); ++i) {
        if (units[i] == key)
            return int32_t(i - start);
    }
    return -1;
}

} // namespace coreplayer
