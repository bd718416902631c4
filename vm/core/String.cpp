/*
 * Script strings of 8-bit or 16-bit units that share character storage where they can. A dynamic
 * string owns a block, a static one points into memory its creator keeps, and a dependent one
 * holds a byte offset into the buffer of a master it keeps counted. For 8-bit results the
 * factories first try the core's shared empty and one-character strings. Substrings and appends
 * build dependents on one owner, whose charsLeft tells how much of its block is still unwritten.
 * Characters are reached through firstUnit, and keepAlive follows the last use of that pointer.
 */
#include "vm/core/String.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "vm/core/MathUtils.h"
#include "vm/core/TextWriter.h"
#include "vm/core/UnicodeCase.h"
#include "vm/core/UnicodeUtils.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

std::atomic<const String*> String::s_keepAlive{nullptr};

namespace {

constexpr int64_t kLimit31 = int64_t(1) << 31;
// 4294967294 is the largest index; 4294967295 is refused, so an index plus one still fits 32 bits.
constexpr uint32_t kArrayIndexMax = 0xFFFFFFFE;
constexpr uint32_t kIntAtomLimit = 1u << 28;
// A failed buffer allocation is retried with at most this many bytes of room.
constexpr int32_t kRetryExtraBytes = 0x4000;

// 2147483647 passes and 2147483648 fails, which keeps lengths and byte counts within int32_t.
void failIfBeyond31Bits(int64_t value)
{
    if (value >= kLimit31)
        TVgc::GCHeap::failTooLarge();
}

// The core attached to the collector, once it has made its shared strings.
VmCore* coreOf(TVgc::GC* gc)
{
    TVgc::AttachedCore* attached = gc->attachedCore();
    return attached ? static_cast<VmCore*>(attached) : nullptr;
}

// Null while no core is attached to the collector; callers then make an empty string of their own.
String* sharedEmpty(TVgc::GC* gc)
{
    VmCore* core = coreOf(gc);
    return core ? core->emptyString() : nullptr;
}

String* sharedOneChar(TVgc::GC* gc, uint32_t unit)
{
    VmCore* core = unit < CoreStrings::kOneCharLimit ? coreOf(gc) : nullptr;
    return core ? core->oneCharString(char16_t(unit)) : nullptr;
}

char16_t unitAt(const void* units, String::Width width, int32_t index)
{
    return width == String::k8 ? static_cast<const uint8_t*>(units)[index] : static_cast<const char16_t*>(units)[index];
}

// Moves the hash up four bits, folds the top four back in at the bottom and mixes in the unit. The
// right shift works on a signed value, so a negative hash brings its sign bits along. "ab" gives
// 0x61, then 0x610 ^ 0x62 = 0x672.
int32_t hashStep(int32_t h, uint32_t unit)
{
    return (h >> 28) ^ int32_t(uint32_t(h) << 4) ^ int32_t(unit);
}

// Works on unit values, not bytes, so the same text hashes alike in 8-bit and 16-bit storage.
template <typename Unit>
int32_t hashOf(const Unit* units, int32_t count)
{
    int32_t h = 0;
    for (int32_t i = 0; i < count; ++i)
        h = hashStep(h, units[i]);
    return h;
}

template <typename A, typename B>
bool unitsEqual(const A* a, const B* b, int32_t count)
{
    // Comes first because an empty string may have a null buffer, which must not reach memcmp.
    if (count == 0)
        return true;
    if constexpr (sizeof(A) == sizeof(B))
        return std::memcmp(a, b, size_t(count) * sizeof(A)) == 0;
    // Units of different widths are compared by value: 0x61 equals 0x0061.
    for (int32_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool unitsEqual(const void* a, String::Width aWidth, const void* b, String::Width bWidth, int32_t count)
{
    if (aWidth == String::k8) {
        return bWidth == String::k8 ? unitsEqual(static_cast<const uint8_t*>(a), static_cast<const uint8_t*>(b), count)
                                    : unitsEqual(static_cast<const uint8_t*>(a), static_cast<const char16_t*>(b), count);
    }
    return bWidth == String::k8 ? unitsEqual(static_cast<const char16_t*>(a), static_cast<const uint8_t*>(b), count)
                                : unitsEqual(static_cast<const char16_t*>(a), static_cast<const char16_t*>(b), count);
}

int32_t clampIndex(int32_t index, int32_t length) { return std::clamp(index, 0, length); }

// A negative position counts from the end (at least 0); beyond the end is the end.
int32_t fromEnd(int32_t position, int32_t length)
{
    // With a length of 6, -2 gives 4, -9 gives 0 and 8 gives 6.
    if (position < 0)
        return std::max(0, int32_t(int64_t(position) + length));
    return std::min(position, length);
}

bool isDigit(char16_t unit) { return unit >= '0' && unit <= '9'; }

} // namespace

// ---- Construction --------------------------------------------------------------

String* String::allocate(TVgc::GC* gc, int32_t length, uint32_t flags)
{
    String* s = new (gc->allocate(sizeof(String), kAllocFlags)) String(length, flags);
    // Tells the memory observer that the object just allocated is a string, so this has to follow
    // the allocation directly.
    TVgc::reportScriptObjectCreated(s, TVgc::kStringTypeWord);
    return s;
}

// The units are not copied. They must stay in place as long as the string points to them; before
// such memory goes away, detachFromRange gives the string a copy.
String* String::createStatic(TVgc::GC* gc, const void* units, int32_t length, uint32_t flags)
{
    String* s = allocate(gc, length, flags | (kStatic << kKindShift));
    s->m_buffer = reinterpret_cast<uintptr_t>(units);
    return s;
}

// Makes a string with a block of its own, with room for extra more units behind the text. A null
// source leaves the units for the caller to fill in.
String* String::createDynamic(TVgc::GC* gc, const void* source, int32_t length, Width width, bool ascii, int32_t extra)
{
    if (length < 0 || extra < 0)
        TVgc::GCHeap::failTooLarge();
    const int64_t total = int64_t(length) + extra;
    failIfBeyond31Bits(total);
    // Checked in bytes as well as in units: 2^30 units pass the first test but need 2^31 bytes at
    // 16 bits.
    failIfBeyond31Bits(total << width);
    String* s = allocate(gc, length, width | (ascii && width == k8 ? uint32_t(kAscii) : 0u));
    // Without any units there is no block, and callers that copy into the result rely on copyChars
    // doing nothing for a count of 0.
    if (total == 0)
        return s;
    void* block = gc->allocate(size_t(total) << width, TVgc::GC::CanFail);
    if (!block) {
        // The second attempt keeps the text whole and cuts just the spare room, to 16384 units at
        // 8 bits or 8192 at 16. It is made without CanFail.
        const int64_t retried = length + std::min<int64_t>(extra, kRetryExtraBytes >> width);
        block = gc->allocate(size_t(retried) << width, 0);
    }
    s->setBuffer(block, length, width);
    if (source && length)
        std::memcpy(block, source, size_t(length) << width);
    return s;
}

void String::setBuffer(void* block, int32_t length, Width width)
{
    TVgc::GC::writeBarrier(TVgc::GC::collectorOf(this), this, &m_buffer, block);
    // Measured from the block's real size rather than the size asked for, so whatever the
    // collector rounds up becomes room for appends. 8 units in a 32-byte 8-bit block leave 24.
    const uint64_t room = (TVgc::GC::sizeOf(block) >> width) - uint64_t(length);
    setCharsLeft(uint32_t(std::min<uint64_t>(room, kMaxCharsLeft)));
}

String* String::createLatin1(TVgc::GC* gc, const char* bytes, int32_t length, int32_t widthRequest, bool staticRequest)
{
    // Null text stands for the empty string, and a negative length asks for the terminator to be
    // looked for.
    if (!bytes) {
        length = 0;
        staticRequest = true;
    } else if (length < 0) {
        length = checkedStrlen(bytes);
    }
    // A request for 16 bits gets a widened copy even when staticRequest is set, because the
    // caller's bytes have the wrong width to be pointed at.
    if (widthRequest != 0 && widthRequest != kWidthAny) {
        String* wide = createDynamic(gc, nullptr, length, k16, false);
        copyChars(const_cast<void*>(wide->firstUnit()), k16, bytes, k8, length);
        return wide;
    }
    if (length == 0) {
        if (String* empty = sharedEmpty(gc))
            return empty;
    } else if (length == 1) {
        // The cast to uint8_t keeps characters above 0x7F from turning into huge unit values
        // through a signed char.
        if (String* one = sharedOneChar(gc, uint8_t(bytes[0])))
            return one;
    }
    if (staticRequest)
        return createStatic(gc, bytes, length, k8);
    return createDynamic(gc, bytes, length, k8, false);
}

String* String::createUtf16(TVgc::GC* gc, const char16_t* units, int32_t length, int32_t widthRequest,
                            bool staticRequest, bool strict)
{
    if (!units) {
        length = 0;
        staticRequest = true;
    } else if (length < 0) {
        length = wideStrlen(units);
    }
    // A request for 16 bits settles the width at once, and the scan below does not run at all.
    bool needs16 = widthRequest == 1;
    bool ascii = true;
    // Strict scans go on after the first wide unit to find unpaired surrogates.
    for (int32_t i = 0; i < length && !(needs16 && (!strict || widthRequest == 1)); ++i) {
        const char16_t unit = units[i];
        ascii = ascii && unit < 0x80;
        needs16 = needs16 || unit > 0xFF;
        if (UnicodeUtils::isHighSurrogate(unit)) {
            const bool paired = i + 1 < length && UnicodeUtils::isLowSurrogate(units[i + 1]);
            if (!paired && strict)
                return nullptr;
            ++i;
        }
    }
    // An 8-bit string was asked for, but some unit is above 0xFF. Null reports that, since
    // narrowing would lose characters.
    if (needs16 && widthRequest == 0)
        return nullptr;
    if (needs16) {
        if (staticRequest)
            return createStatic(gc, units, length, k16);
        return createDynamic(gc, units, length, k16, false);
    }
    if (length == 0) {
        if (String* empty = sharedEmpty(gc))
            return empty;
    } else if (length == 1) {
        if (String* one = sharedOneChar(gc, units[0]))
            return one;
    }
    // The text is copied even for a static request: the caller holds 16-bit units and this string
    // stores 8-bit ones. The scan has shown that each unit fits, so the narrowing copy loses
    // nothing.
    String* narrow = createDynamic(gc, nullptr, length, k8, ascii);
    copyChars(const_cast<void*>(narrow->firstUnit()), k8, units, k16, length);
    return narrow;
}

namespace {

// How many characters of each size a UTF-8 text holds, which settles the width and length of its
// string before anything is allocated. The bytes of "a", U+00E9, U+20AC and U+1F600 count as 2
// narrow, 1 wide and 1 supplementary.
struct Utf8Census {
    int64_t narrow = 0;
    int64_t wide = 0;
    int64_t supplementary = 0;
    bool ascii = true;
    bool refused = false;
};

// Narrow characters fit 8 bits (up to U+00FE; U+00FF upper-cases beyond 8
// bits); a byte that begins no well-formed sequence is one narrow character
// of its own value unless strict decoding refuses it.
Utf8Census countUtf8(const uint8_t* bytes, int64_t length, bool strict)
{
    Utf8Census census;
    for (int64_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            ++census.narrow;
            ++i;
            continue;
        }
        census.ascii = false;
        uint32_t codePoint = 0;
        const int32_t sequence = UnicodeUtils::decodeUtf8Sequence(bytes + i, length - i, codePoint);
        if (sequence == 0) {
            if (strict) {
                census.refused = true;
                return census;
            }
            ++census.narrow;
            ++i;
            continue;
        }
        if (sequence == 4)
            ++census.supplementary;
        else if (codePoint <= 0xFE)
            ++census.narrow;
        else
            ++census.wide;
        i += sequence;
    }
    return census;
}

// For text that countUtf8 found free of wide and supplementary characters; out needs room for as
// many bytes as its narrow count.
void decodeNarrowUtf8(const uint8_t* bytes, int64_t length, uint8_t* out)
{
    for (int64_t i = 0; i < length;) {
        uint32_t codePoint = bytes[i];
        int32_t sequence = codePoint < 0x80 ? 1 : UnicodeUtils::decodeUtf8Sequence(bytes + i, length - i, codePoint);
        if (sequence == 0) {
            // The decoder was given codePoint to write to, so the byte is read again before it
            // stands for itself.
            codePoint = bytes[i];
            sequence = 1;
        }
        *out++ = uint8_t(codePoint);
        i += sequence;
    }
}

} // namespace

String* String::createUtf8(TVgc::GC* gc, const uint8_t* bytes, int32_t length, int32_t widthRequest,
                           bool staticRequest, bool strict)
{
    if (!bytes) {
        length = 0;
        staticRequest = true;
    } else if (length < 0) {
        length = checkedStrlen(reinterpret_cast<const char*>(bytes));
    }
    const Utf8Census census = countUtf8(bytes, length, strict);
    if (census.refused)
        return nullptr;
    const bool hasWide = census.wide + census.supplementary > 0;
    if (widthRequest == 1 || (widthRequest == kWidthAny && hasWide)) {
        // A supplementary character takes a surrogate pair. 2 narrow, 1 wide and 1 supplementary
        // make 2 + 1 + 2 = 5 units.
        const int64_t units = census.narrow + census.wide + 2 * census.supplementary;
        failIfBeyond31Bits(units);
        String* wide = createDynamic(gc, nullptr, int32_t(units), k16, census.ascii);
        char16_t* out = const_cast<char16_t*>(wide->chars16());
        if (UnicodeUtils::convertUtf8ToUtf16(bytes, length, out, units, strict) < 0)
            return nullptr;
        return wide;
    }
    if (length == 0) {
        if (String* empty = sharedEmpty(gc))
            return empty;
    } else if (length == 1) {
        // A single byte is either ASCII or malformed, and in both cases its character has the
        // byte's own value, so no decoding is needed.
        if (String* one = sharedOneChar(gc, bytes[0]))
            return one;
    }
    // Reached when 8 bits were asked for but the text has characters that do not fit.
    if (hasWide)
        return nullptr;
    // Pointing at the caller's bytes works for ASCII alone, where UTF-8 and the 8-bit storage
    // agree byte for byte. U+00E9 takes two bytes in UTF-8 but one here.
    if (staticRequest && census.ascii)
        return createStatic(gc, bytes, length, uint32_t(k8) | kAscii);
    String* narrow = createDynamic(gc, nullptr, int32_t(census.narrow), k8, census.ascii);
    decodeNarrowUtf8(bytes, length, const_cast<uint8_t*>(narrow->chars8()));
    return narrow;
}

// Gives a static or dependent string a block of its own holding just its text. The object stays
// the same, so references to it remain valid.
void String::makeIndependent()
{
    if (isDynamic())
        return;
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    const Width w = width();
    void* block = m_length ? gc->allocate(size_t(m_length) << w, 0) : nullptr;
    // Copied before the master is let go below, because firstUnit of a dependent string reads
    // through the master.
    if (block)
        std::memcpy(block, firstUnit(), size_t(m_length) << w);
    if (isDependent()) {
        TVgc::GC::clearRCSlot(&m_extra);
        // The offset is wiped before the slot takes a block address, so the write barrier in
        // setBuffer does not meet an offset as the old value.
        m_buffer = 0;
    }
    // A kind of zero is dynamic, the same as createDynamic leaves it.
    m_flags &= ~uint32_t(kKindMask);
    if (block) {
        setBuffer(block, m_length, w);
    } else {
        m_buffer = 0;
        setCharsLeft(0);
    }
}

// Called for a range of memory that strings may point into. Dependent strings are copied without
// looking at where their master's characters lie; a static one is copied when its text starts
// inside the range.
void String::detachFromRange(const void* start, size_t byteCount)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(start);
    // Subtracting instead of adding byteCount to the start avoids a wrap at the top of the address
    // space.
    const bool inside = isStatic() && m_buffer >= first && m_buffer - first < byteCount;
    if (isDependent() || inside)
        makeIndependent();
}

// A short piece of a long text keeps the whole buffer alive. Once the master is longer by more
// than kPruneBytes' worth of units, the piece gets its own copy and releases it.
void String::pruneDependent()
{
    if (isDependent() && m_length < master()->m_length - (kPruneBytes >> width()))
        makeIndependent();
}

// ---- Reading -------------------------------------------------------------------

const void* String::firstUnit() const
{
    // A master's m_buffer is used as an address here, so a master must not itself be dependent;
    // createDependent and appendInPlace see to that by linking to owner().
    if (isDependent())
        return reinterpret_cast<const uint8_t*>(master()->m_buffer) + m_buffer;
    return reinterpret_cast<const void*>(m_buffer);
}

char16_t String::charCodeAtIndex(int32_t index) const
{
    const char16_t unit = unitAt(firstUnit(), width(), index);
    // After firstUnit only a bare pointer into the buffer may be left in use. Naming the string
    // again after the read keeps the collector from taking it too early.
    keepAlive(this);
    return unit;
}

// ---- Comparison and equality ---------------------------------------------------

int32_t String::compareRange(const String* other, int32_t start, int32_t count) const
{
    start = std::max(start, 0);
    if (other == this && start == 0)
        return 0;
    const int32_t otherLength = other->m_length;
    // An empty range orders before a non-empty string and equals an empty one.
    if (start >= otherLength)
        return m_length == 0 ? 0 : -1;
    // A count of zero or less, or one running past the end, means the rest of the other string.
    // The sum is done in 64 bits so that a huge count cannot overflow.
    if (count <= 0 || int64_t(start) + count > otherLength)
        count = otherLength - start;
    const int32_t shorter = std::min(m_length, count);
    const void* mine = firstUnit();
    const void* theirs = other->firstUnit();
    for (int32_t i = 0; i < shorter; ++i) {
        const int32_t a = unitAt(mine, width(), i);
        const int32_t b = unitAt(theirs, other->width(), start + i);
        // The sign tells how the other string's range orders against this one: "a" against "c"
        // gives 99 - 97 = 2. When one is a prefix of the other, the longer is the greater.
        if (a != b)
            return b - a;
    }
    keepAlive(other);
    keepAlive(this);
    if (count == m_length)
        return 0;
    return count > m_length ? 1 : -1;
}

bool String::equals(const String* other) const
{
    if (other == this)
        return true;
    if (m_length != other->m_length)
        return false;
    // Interned strings are unique per character sequence.
    if (isInterned() && other->isInterned())
        return false;
    const bool same = unitsEqual(firstUnit(), width(), other->firstUnit(), other->width(), m_length);
    keepAlive(other);
    keepAlive(this);
    return same;
}

bool String::equalsNullable(const String* a, const String* b)
{
    // Two nulls are equal, but null does not equal the empty string.
    if (!a || !b)
        return a == b;
    return a->equals(b);
}

bool String::equalsUnits(const void* units, Width unitWidth, int32_t count) const
{
    if (count != m_length)
        return false;
    const bool same = unitsEqual(firstUnit(), width(), units, unitWidth, count);
    keepAlive(this);
    return same;
}

bool String::equalsLatin1(const char* text, int32_t count) const
{
    if (count < 0)
        count = checkedStrlen(text);
    return equalsUnits(text, k8, count);
}

bool String::equalsUtf16(const char16_t* units, int32_t count) const { return equalsUnits(units, k16, count); }

// Shared preparation of the two Latin-1 matchers. It also corrects their count and position in
// place: a negative count becomes the text's length and a negative position becomes 0.
bool String::latin1FitsAt(const char* text, int32_t& count, int32_t& position) const
{
    if (!text)
        return false;
    position = std::max(position, 0);
    if (count < 0)
        count = checkedStrlen(text);
    // In a string of 5 units, 2 fit at position 3 but not at 4. A position at the very end fails
    // even for empty text.
    return position < m_length && m_length - position >= count;
}

bool String::matchesLatin1At(const char* text, int32_t count, int32_t position) const
{
    if (!latin1FitsAt(text, count, position))
        return false;
    const bool same = unitsEqual(static_cast<const uint8_t*>(firstUnit()) + (size_t(position) << width()), width(),
                                 text, k8, count);
    keepAlive(this);
    return same;
}

bool String::matchesLatin1IgnoreCaseAt(const char* text, int32_t count, int32_t position) const
{
    if (!latin1FitsAt(text, count, position))
        return false;
    const void* units = firstUnit();
    for (int32_t i = 0; i < count; ++i) {
        const char16_t mine = UnicodeCase::toUpper(unitAt(units, width(), position + i));
        if (mine != UnicodeCase::toUpper(uint8_t(text[i])))
            return false;
    }
    keepAlive(this);
    return true;
}

// ---- Hashing -------------------------------------------------------------------

int32_t String::hashUnits(const void* units, Width width, int32_t count)
{
    if (width == k8)
        return hashOf(static_cast<const uint8_t*>(units), count);
    return hashOf(static_cast<const char16_t*>(units), count);
}

int32_t String::hashCode() const
{
    const int32_t h = hashUnits(firstUnit(), width(), m_length);
    keepAlive(this);
    return h;
}

int32_t String::hashLatin1(const uint8_t* bytes, int32_t count) { return hashOf(bytes, count); }

int32_t String::hashUtf16(const char16_t* units, int32_t count) { return hashOf(units, count); }

// Gives the hash that the number's decimal text would have, without making a string. 10 digits are
// enough for 4294967295.
int32_t String::hashUint(uint32_t n)
{
    uint8_t digits[10];
    int32_t count = 0;
    do {
        digits[count++] = uint8_t('0' + n % 10);
        n /= 10;
    } while (n);
    int32_t h = 0;
    // The digits were produced last one first, so they are hashed from the back: 42 is stored as
    // '2', '4' and hashed as '4', '2'.
    while (count)
        h = hashStep(h, digits[--count]);
    return h;
}

// ---- Search --------------------------------------------------------------------

int32_t String::indexOfUnits(const void* units, Width unitWidth, int32_t count, int32_t start, int32_t end) const
{
    if (count == 0)
        return start;
    const void* mine = firstUnit();
    const Width w = width();
    const char16_t first = unitAt(units, unitWidth, 0);
    // The last possible start is end - count: for "na" in the 6 units of "banana" the loop stops
    // after 4. If the text is longer than the range, it does not run. Comparing the first unit
    // alone rules out most starts cheaply.
    for (int32_t i = start; i <= end - count; ++i) {
        if (unitAt(mine, w, i) != first)
            continue;
        const void* at = static_cast<const uint8_t*>(mine) + (size_t(i) << w);
        if (unitsEqual(at, w, units, unitWidth, count))
            return i;
    }
    return -1;
}

int32_t String::indexOf(const String* other, int32_t start) const
{
    start = clampIndex(start, m_length);
    if (!other)
        return -1;
    // Empty text is found at the clamped start, so in "abc" a start of 10 answers 3.
    if (other->m_length == 0)
        return start;
    if (other->m_length > m_length)
        return -1;
    const int32_t found = indexOfUnits(other->firstUnit(), other->width(), other->m_length, start, m_length);
    keepAlive(other);
    keepAlive(this);
    return found;
}

int32_t String::lastIndexOf(const String* other, int32_t start) const
{
    if (!other || start < 0)
        return -1;
    // start is the last place where a match may begin. In "banana", "na" is found at 4 from a
    // start of 6 and at 2 from a start of 3.
    start = std::min(start, m_length);
    const int32_t count = other->m_length;
    if (count == 0)
        return start;
    if (count > m_length)
        return -1;
    const void* mine = firstUnit();
    const void* theirs = other->firstUnit();
    int32_t found = -1;
    for (int32_t i = std::min(start, m_length - count); i >= 0 && found < 0; --i) {
        const void* at = static_cast<const uint8_t*>(mine) + (size_t(i) << width());
        if (unitsEqual(at, width(), theirs, other->width(), count))
            found = i;
    }
    keepAlive(other);
    keepAlive(this);
    return found;
}

int32_t String::indexOfLatin1(const char* text, int32_t count, int32_t start, int32_t end) const
{
    start = clampIndex(start, m_length);
    end = clampIndex(end, m_length);
    if (count < 0)
        count = checkedStrlen(text);
    const int32_t found = indexOfUnits(text, k8, count, start, end);
    keepAlive(this);
    return found;
}

int32_t String::indexOfCharCode(char16_t unit, int32_t start, int32_t end) const
{
    start = clampIndex(start, m_length);
    end = clampIndex(end, m_length);
    const void* units = firstUnit();
    int32_t found = -1;
    for (int32_t i = start; i < end && found < 0; ++i) {
        if (unitAt(units, width(), i) == unit)
            found = i;
    }
    keepAlive(this);
    return found;
}

// ---- Substrings ----------------------------------------------------------------

String* String::substring(int32_t start, int32_t end)
{
    // Both ends are clamped into the string and are not swapped, so a start at or beyond the end
    // gives the empty string.
    start = clampIndex(start, m_length);
    end = clampIndex(end, m_length);
    if (start == 0 && end == m_length)
        return this;
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    if (start >= end) {
        String* empty = sharedEmpty(gc);
        return empty ? empty : createStatic(gc, nullptr, 0, k8);
    }
    if (end - start == 1) {
        if (String* one = sharedOneChar(gc, charCodeAtIndex(start)))
            return one;
    }
    return createDependent(start, end);
}

String* String::createDependent(int32_t start, int32_t end)
{
    String* base = owner();
    // The offset counts from the owner's first unit, not from this string's, which keeps chains of
    // substrings one level deep. Taking units from 2 on in a 16-bit string that itself starts at
    // byte 10 gives 10 + 4 = 14.
    const size_t offset = dependentOffset() + (size_t(start) << width());
    // A part of a known-ASCII text is ASCII too, so that flag is inherited along with the width.
    // Cached-number flags are not, since they describe the whole text.
    const uint32_t flags = (base->m_flags & (kWidthMask | kAscii)) | (kDependent << kKindShift);
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    String* s = allocate(gc, end - start, flags);
    s->m_buffer = offset;
    TVgc::GC::writeBarrierRC(gc, s, &s->m_extra, base);
    return s;
}

String* String::substrByLength(int32_t start, int32_t count)
{
    start = fromEnd(start, m_length);
    // A negative count leaves that many units off the string's full length. On "abcdef", start -4
    // and count -3 become 2 and 3, which gives "cde".
    if (count < 0)
        count = std::max(0, int32_t(int64_t(count) + m_length));
    return substring(start, int32_t(std::min<int64_t>(int64_t(start) + count, m_length)));
}

String* String::slice(int32_t start, int32_t end)
{
    start = fromEnd(start, m_length);
    end = fromEnd(end, m_length);
    // Both positions are non-negative by now, so substrByLength does not count them from the end
    // again. slice(1, -1) of "abcdef" takes 4 units from 1, "bcde"; an end before the start gives
    // a length of 0.
    return substrByLength(start, std::max(end, start) - start);
}

// ---- Concatenation -------------------------------------------------------------

String* String::appendChars(const String* other, const void* units, int32_t count, Width unitWidth)
{
    if (count <= 0)
        return this;
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    if (m_length == 0 && count == 1) {
        if (String* one = sharedOneChar(gc, unitAt(units, unitWidth, 0)))
            return one;
    }
    failIfBeyond31Bits(int64_t(m_length) + count);
    String* base = owner();
    // Appending in place needs room for all the units; if just some would fit, the whole text is
    // copied to a new block.
    const int32_t room = appendRoom(base, unitWidth);
    String* result = room >= count ? appendInPlace(base, room, units, count, unitWidth)
                                   : appendByCopy(units, count, unitWidth);
    if (other)
        keepAlive(other);
    keepAlive(this);
    return result;
}

// How many units can be written straight behind this string in the owner's block. It is 0 for
// wider units, which the block cannot hold, and for a static owner, whose memory is not the
// string's to write.
int32_t String::appendRoom(const String* base, Width unitWidth) const
{
    if (unitWidth > width() || base->isStatic() || !base->m_buffer)
        return 0;
    const uint64_t blockUnits = TVgc::GC::sizeOf(reinterpret_cast<const void*>(base->m_buffer)) >> width();
    const uint64_t usedEnd = blockUnits - base->charsLeft();
    const uint64_t end = (dependentOffset() >> width()) + uint64_t(m_length);
    // This string must end exactly where the written part of the block ends. With 64 units and 32
    // left, a string ending at 32 may grow, while one ending at 20 would overwrite text that
    // others share.
    return end == usedEnd ? int32_t(base->charsLeft()) : 0;
}

// Only units beyond every existing string's characters are written, so the
// strings that already share the buffer never change.
String* String::appendInPlace(String* base, int32_t room, const void* units, int32_t count, Width unitWidth)
{
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    // The result depends on the owner and starts where this string does, just longer. It ends at
    // the new end of the written part, so the next append to it can go in place as well. The ASCII
    // flag is left out because the new units were not examined.
    String* result = allocate(gc, m_length + count, width() | (kDependent << kKindShift));
    result->m_buffer = dependentOffset();
    TVgc::GC::writeBarrierRC(gc, result, &result->m_extra, base);
    uint8_t* end = reinterpret_cast<uint8_t*>(base->m_buffer) + dependentOffset() + (size_t(m_length) << width());
    copyChars(end, width(), units, unitWidth, count);
    // Marks the units as taken. Without this, a second append to the same string would write over
    // the first result's tail.
    base->setCharsLeft(uint32_t(room - count));
    return result;
}

String* String::appendByCopy(const void* units, int32_t count, Width unitWidth)
{
    const int64_t newLength = int64_t(m_length) + count;
    const Width resultWidth = std::max(width(), unitWidth);
    // Doubling keeps repeated appends from copying the text each time. 5 + 3 units get a capacity
    // of 32, so 24 extra; 40 units ask for 40 extra, subject to the caps below.
    const int64_t capacity = newLength < 32 ? 32 : 2 * newLength;
    // Room is capped so that the buffer still fits 31 bits of bytes.
    const int64_t fitting = ((kLimit31 - 1) >> resultWidth) - newLength;
    const int64_t extra = std::max<int64_t>(0, std::min({capacity - newLength, int64_t(kMaxAppendExtra), fitting}));
    String* result = createDynamic(TVgc::GC::collectorOf(this), nullptr, int32_t(newLength), resultWidth, false,
                                   int32_t(extra));
    uint8_t* out = reinterpret_cast<uint8_t*>(result->m_buffer);
    copyChars(out, resultWidth, firstUnit(), width(), m_length);
    // The second part starts after m_length units of the result's width, which may be wider than
    // this string's own.
    copyChars(out + (size_t(m_length) << resultWidth), resultWidth, units, unitWidth, count);
    return result;
}

String* String::append(const String* other)
{
    if (!other || other->m_length == 0)
        return this;
    return appendChars(other, other->firstUnit(), other->m_length, other->width());
}

String* String::concat(String* a, String* other)
{
    // Returns the other operand as it is, so joining null with null gives null.
    if (!a || a->m_length == 0)
        return other;
    return a->append(other);
}

// Copies units between widths. The two areas must not overlap, and going from 16 to 8 bits keeps
// just the low byte, so callers make sure beforehand that the units fit.
void String::copyChars(void* target, Width targetWidth, const void* source, Width sourceWidth, int32_t count)
{
    if (count <= 0)
        return;
    if (targetWidth == sourceWidth) {
        std::memcpy(target, source, size_t(count) << targetWidth);
        return;
    }
    if (targetWidth == k16) {
        char16_t* out = static_cast<char16_t*>(target);
        const uint8_t* in = static_cast<const uint8_t*>(source);
        for (int32_t i = 0; i < count; ++i)
            out[i] = in[i];
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(target);
    const char16_t* in = static_cast<const char16_t*>(source);
    for (int32_t i = 0; i < count; ++i)
        out[i] = uint8_t(in[i]);
}

// ---- Recognisers ---------------------------------------------------------------

void String::cacheNumber(uint32_t value, uint32_t flag)
{
    // In a dependent string m_extra holds the master. Writing a number there would lose the
    // reference, so these strings are parsed anew each time.
    if (isDependent())
        return;
    m_extra = value;
    m_flags |= flag;
}

// Recognises text that is exactly the decimal form of an index and remembers the outcome in the
// flags, so later calls skip the parse.
bool String::parseArrayIndex(uint32_t& out)
{
    if (m_flags & kNotArrayIndex)
        return false;
    if (hasCachedNumber()) {
        out = uint32_t(m_extra);
        return true;
    }
    const void* units = firstUnit();
    const Width w = width();
    uint64_t value = 0;
    // A leading zero is allowed for "0" alone; "01" names a different property than "1". Ten
    // digits can exceed 32 bits, which is why the value is gathered in 64.
    bool valid = m_length >= 1 && m_length <= 10 && (m_length == 1 || unitAt(units, w, 0) != '0');
    for (int32_t i = 0; valid && i < m_length; ++i) {
        const char16_t unit = unitAt(units, w, i);
        valid = isDigit(unit);
        value = value * 10 + (unit - '0');
    }
    keepAlive(this);
    if (!valid || value > kArrayIndexMax) {
        // Text that is no index cannot be an integer atom either, as those cover a smaller range
        // of the same notation.
        m_flags |= kNotArrayIndex | kNotIntAtom;
        return false;
    }
    // Set before the value is cached. intAtom tests this flag first and so does not take a cached
    // index of 2^28 or more for an atom.
    if (value >= kIntAtomLimit)
        m_flags |= kNotIntAtom;
    cacheNumber(uint32_t(value), kArrayIndexCached);
    out = uint32_t(value);
    return true;
}

// Answers 0 when the text is not a plain decimal number below 2^28.
Atom String::intAtom()
{
    if (m_flags & kNotIntAtom)
        return 0;
    if (hasCachedNumber())
        return razuvez::intAtom(int64_t(m_extra));
    const void* units = firstUnit();
    const Width w = width();
    uint32_t value = 0;
    bool valid = m_length >= 1 && m_length <= 10 && (m_length == 1 || unitAt(units, w, 0) != '0');
    for (int32_t i = 0; valid && i < m_length; ++i) {
        const char16_t unit = unitAt(units, w, i);
        valid = isDigit(unit);
        value = value * 10 + (unit - '0');
        // Checked after each digit, so the 32-bit value cannot wrap: at most 268435455 * 10 + 9 =
        // 2684354559 is reached before the loop ends.
        valid = valid && value < kIntAtomLimit;
    }
    keepAlive(this);
    if (!valid) {
        // Says nothing about array indexes: "4000000000" fails here but passes parseArrayIndex.
        m_flags |= kNotIntAtom;
        return 0;
    }
    cacheNumber(value, kIntAtomCached);
    return razuvez::intAtom(value);
}

bool String::isSpaceOnly() const
{
    const void* units = firstUnit();
    // Stays true for an empty string.
    bool space = true;
    for (int32_t i = 0; i < m_length && space; ++i) {
        const char16_t unit = unitAt(units, width(), i);
        space = unit == '\t' || unit == '\n' || unit == '\r' || unit == ' ';
    }
    keepAlive(this);
    return space;
}

double String::toNumber() const
{
    const double value = is8Bit() ? MathUtils::stringToNumber(std::span(chars8(), size_t(m_length)))
                                  : MathUtils::stringToNumber(std::span(chars16(), size_t(m_length)));
    keepAlive(this);
    return value;
}

// ---- Case mapping --------------------------------------------------------------

String* String::toUpperCase() { return caseMap(UnicodeCase::toUpper); }

String* String::toLowerCase() { return caseMap(UnicodeCase::toLower); }

// Maps unit by unit, so the length does not change. A string the mapping leaves as it is comes
// back as itself, without an allocation.
String* String::caseMap(char16_t (*mapUnit)(char16_t))
{
    const void* units = firstUnit();
    const Width w = width();
    int32_t firstChange = 0;
    bool hasFF = false;
    while (firstChange < m_length && mapUnit(unitAt(units, w, firstChange)) == unitAt(units, w, firstChange))
        ++firstChange;
    if (firstChange == m_length)
        return this;
    // The whole 8-bit string is searched for 0xFF, whose upper case needs 16 bits. One such unit
    // makes the result 16-bit, for lower-casing as well.
    for (int32_t i = 0; w == k8 && i < m_length && !hasFF; ++i)
        hasFF = unitAt(units, w, i) == 0xFF;
    const Width resultWidth = hasFF ? k16 : w;
    String* result = createDynamic(TVgc::GC::collectorOf(this), nullptr, m_length, resultWidth, false);
    void* out = reinterpret_cast<void*>(result->m_buffer);
    units = firstUnit();
    for (int32_t i = 0; i < m_length; ++i) {
        const char16_t mapped = mapUnit(unitAt(units, w, i));
        if (resultWidth == k8)
            static_cast<uint8_t*>(out)[i] = uint8_t(mapped);
        else
            static_cast<char16_t*>(out)[i] = mapped;
    }
    keepAlive(this);
    return result;
}

// ---- Copies --------------------------------------------------------------------

String* String::cloneInto(TVgc::GC* gc) const
{
    // Asks for a copy rather than a static string, so the result does not point into this
    // collector's memory. Width 1 keeps 16-bit text at 16 bits without scanning it, even if its
    // units would fit in 8.
    String* copy = is8Bit() ? createLatin1(gc, reinterpret_cast<const char*>(chars8()), m_length, 0, false)
                            : createUtf16(gc, chars16(), m_length, 1, false, false);
    keepAlive(this);
    return copy;
}

void String::writeTo(TextWriter& writer) const
{
    // Known ASCII goes out in one piece. Other 8-bit text holds bytes above 0x7F that are
    // character values, not encoded text, so it is written one character at a time.
    if (is8Bit() && isKnownAscii()) {
        writer.writeChars(reinterpret_cast<const char*>(chars8()), size_t(m_length));
    } else {
        const void* units = firstUnit();
        for (int32_t i = 0; i < m_length; ++i)
            writer.writeCodePoint(unitAt(units, width(), i));
    }
    keepAlive(this);
}

// ---- Collector operations ------------------------------------------------------

String::~String()
{
    // A dependent string gives up its count on the master and leaves the characters alone; a
    // dynamic one frees its block. Static text belongs to someone else and is not touched.
    if (isDependent())
        TVgc::GC::clearRCSlot(&m_extra);
    else if (isDynamic() && m_buffer)
        TVgc::GC::freeObject(reinterpret_cast<void*>(m_buffer));
    m_buffer = 0;
    m_extra = 0;
    m_length = 0;
    m_flags = 0;
}

bool String::gcTrace(TVgc::GC* gc, size_t)
{
    // A dependent string's m_buffer is an offset, not an address, so the master is marked in its
    // place and in turn keeps the buffer.
    if (isDependent())
        gc->markReference(master());
    else if (isDynamic() && m_buffer)
        gc->markReference(reinterpret_cast<const void*>(m_buffer));
    return false;
}

size_t String::bytesUsed() const
{
    size_t bytes = TVgc::GC::sizeOf(this);
    // Shared and static characters are left out, so a buffer used by several strings is counted
    // once, for its owner.
    if (isDynamic() && m_buffer)
        bytes += TVgc::GC::sizeOf(reinterpret_cast<const void*>(m_buffer));
    return bytes;
}

int32_t String::checkedStrlen(const char* text)
{
    const size_t length = std::strlen(text);
    // Capped at 2^31 first, which is enough to fail the test and keeps the conversion to a signed
    // value harmless.
    failIfBeyond31Bits(int64_t(std::min<size_t>(length, size_t(kLimit31))));
    return int32_t(length);
}

int32_t String::wideStrlen(const char16_t* units)
{
    size_t length = 0;
    while (units[length])
        ++length;
    failIfBeyond31Bits(int64_t(std::min<size_t>(length, size_t(kLimit31))));
    return int32_t(length);
}

} // namespace razuvez
