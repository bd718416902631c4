#pragma once

// The VM's immutable text value. Code units are stored 8 bits wide (Latin-1)
// or 16 bits wide (UTF-16); the width is a storage choice only, so strings
// with the same code units are equal whatever their widths. A string owns its
// buffer (dynamic), borrows memory it never frees or writes (static), or lies
// inside the buffer of a master string (dependent). Appending to the string
// that ends a buffer's used part writes into the buffer's spare room and
// shares it, so repeated appends cost amortised constant time per unit.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/ScriptValueObject.h"

namespace razuvez {

class TextWriter;

class String : public ScriptValueObject {
public:
    enum Width : uint32_t {
        k8 = 0,
        k16 = 1,
    };

    enum Kind : uint32_t {
        kDynamic = 0,
        kStatic = 1,
        kDependent = 2,
    };

    enum Flags : uint32_t {
        kWidthMask = 0x1,
        kKindMask = 0x6,
        kKindShift = 1,
        kAscii = 0x8,          // every unit below 128; only on 8-bit strings
        kInterned = 0x10,
        kNotIntAtom = 0x20,    // known not to be a canonical decimal below 2^28
        kNotArrayIndex = 0x40,
        kIntAtomCached = 0x80, // the cached number is the integer atom's value
        kArrayIndexCached = 0x100,
        kCharsLeftShift = 9,   // spare units after the used part of the buffer
    };

    // Width requests of the makers: 0 8-bit only, 1 16-bit, -1 the narrowest that fits.
    static constexpr int32_t kWidthAny = -1;
    static constexpr int32_t kMaxLength = 0x7FFFFFFF;
    static constexpr uint32_t kMaxCharsLeft = (1u << (32 - kCharsLeftShift)) - 1;
    // Spare room of a grown buffer is capped below 4 Mi units.
    static constexpr int32_t kMaxAppendExtra = 0x3FFFFF;
    // A dependent string shorter than its master by more than this many bytes
    // gets its own copy before it is interned.
    static constexpr int32_t kPruneBytes = 40;
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::Finalize
        | TVgc::GC::RefCounted | TVgc::GC::ExactTrace;

    // ---- Construction --------------------------------------------------------
    // The makers that take a collector return the core's shared empty and
    // one-character strings (units below 128) instead of allocating once the
    // collector's core has made them. Every length or size beyond 31 bits
    // stops the process through GCHeap::failTooLarge.

    // length units of the width, copied from source when it is given, with
    // room for extra more.
    static String* createDynamic(TVgc::GC* gc, const void* source, int32_t length, Width width, bool ascii,
                                 int32_t extra = 0);
    // length < 0: NUL-terminated; a null pointer is the empty text. Width
    // request 0 or -1: 8 bits; anything else: every byte widened to 16 bits.
    // With the static request (or a null pointer) an 8-bit result borrows the
    // caller's bytes.
    static String* createLatin1(TVgc::GC* gc, const char* bytes, int32_t length = -1, int32_t widthRequest = kWidthAny,
                                bool staticRequest = false);
    // length < 0: up to a 0 unit. Null when strict and a high surrogate lacks
    // its low surrogate, or when width request 0 meets a unit above 255.
    static String* createUtf16(TVgc::GC* gc, const char16_t* units, int32_t length, int32_t widthRequest = kWidthAny,
                               bool staticRequest = false, bool strict = false);
    // Null when strict decoding fails, or when width request 0 meets content
    // that needs 16 bits (U+00FF and above).
    static String* createUtf8(TVgc::GC* gc, const uint8_t* bytes, int32_t length, int32_t widthRequest = kWidthAny,
                              bool staticRequest = false, bool strict = false);

    // A static or dependent string takes a private copy of its characters.
    void makeIndependent();
    // Before the memory in [start, start + byteCount) goes away.
    void detachFromRange(const void* start, size_t byteCount);
    // Before interning: a small dependent string must not pin a large master.
    void pruneDependent();

    // ---- Reading -------------------------------------------------------------

    int32_t length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }
    Width width() const { return Width(m_flags & kWidthMask); }
    bool is8Bit() const { return width() == k8; }
    Kind kind() const { return Kind((m_flags & kKindMask) >> kKindShift); }
    bool isDynamic() const { return kind() == kDynamic; }
    bool isStatic() const { return kind() == kStatic; }
    bool isDependent() const { return kind() == kDependent; }
    bool isInterned() const { return m_flags & kInterned; }
    bool isKnownAscii() const { return m_flags & kAscii; }
    uint32_t flags() const { return m_flags; }
    // A cache for the next reader: every unit was found below 128.
    void markAscii()
    {
        if (is8Bit())
            m_flags |= kAscii;
    }
    uint32_t charsLeft() const { return m_flags >> kCharsLeftShift; }
    // No bounds check.
    char16_t charCodeAtIndex(int32_t index) const;
    String* master() const { return isDependent() ? reinterpret_cast<String*>(m_extra) : nullptr; }
    // The byte offset of a dependent string in its master's buffer; 0 otherwise.
    size_t dependentOffset() const { return isDependent() ? m_buffer : 0; }

    // Raw units; the string must stay reachable while they are read
    // (keepAlive after the last read).
    const uint8_t* chars8() const { return static_cast<const uint8_t*>(firstUnit()); }
    const char16_t* chars16() const { return static_cast<const char16_t*>(firstUnit()); }
    // Written after the last read through a raw pointer into the string's
    // buffer, so that the string itself stays visible to the stack scan.
    static void keepAlive(const String* s) { s_keepAlive.store(s, std::memory_order_relaxed); }

    // ---- Comparison and equality ---------------------------------------------

    // How other's range [start, start + count) orders against this string:
    // the first difference of units (other's minus this one's), else 1 when
    // the range is longer, -1 when shorter, 0 when equal. count <= 0 or past
    // the end: the rest of other.
    int32_t compareRange(const String* other, int32_t start = 0, int32_t count = 0) const;
    bool equals(const String* other) const;
    static bool equalsNullable(const String* a, const String* b);
    // count < 0: NUL-terminated.
    bool equalsLatin1(const char* text, int32_t count = -1) const;
    bool equalsUtf16(const char16_t* units, int32_t count) const;
    bool equalsUnits(const void* units, Width unitWidth, int32_t count) const;
    bool matchesLatin1At(const char* text, int32_t count, int32_t position) const;
    bool matchesLatin1IgnoreCaseAt(const char* text, int32_t count, int32_t position) const;

    // ---- Hashing: h = (h >> 28) ^ (h << 4) ^ unit over signed 32 bits -------

    int32_t hashCode() const;
    static int32_t hashLatin1(const uint8_t* bytes, int32_t count);
    static int32_t hashUtf16(const char16_t* units, int32_t count);
    // The hash of n's decimal text, without making it.
    static int32_t hashUint(uint32_t n);
    static int32_t hashUnits(const void* units, Width width, int32_t count);

    // ---- Search --------------------------------------------------------------

    int32_t indexOf(const String* other, int32_t start = 0) const;
    int32_t lastIndexOf(const String* other, int32_t start = kMaxLength) const;
    int32_t indexOfLatin1(const char* text, int32_t count, int32_t start, int32_t end) const;
    int32_t indexOfCharCode(char16_t unit, int32_t start, int32_t end) const;

    // ---- Substrings: shared characters, never copies -------------------------

    String* substring(int32_t start, int32_t end);
    // Negative start and count count from the end.
    String* substrByLength(int32_t start, int32_t count);
    String* slice(int32_t start, int32_t end);

    // ---- Concatenation -------------------------------------------------------

    // other: the string the units come from, or null for raw units.
    String* appendChars(const String* other, const void* units, int32_t count, Width width);
    String* append(const String* other);
    // other when a is null or empty, else a with other appended.
    static String* concat(String* a, String* other);

    // ---- Recognisers (results cached in the string) --------------------------

    // A canonical array index: "0", or digits without a leading zero up to 4294967294.
    bool parseArrayIndex(uint32_t& out);
    // The integer atom of a canonical decimal below 2^28, else 0.
    Atom intAtom();
    bool isSpaceOnly() const;
    double toNumber() const;

    // ---- Case mapping (the receiver itself when nothing changes) -------------

    String* toUpperCase();
    String* toLowerCase();
    String* caseMap(char16_t (*mapUnit)(char16_t));

    // ---- Copies ----------------------------------------------------------------

    // A copy made in another core's collector.
    String* cloneInto(TVgc::GC* gc) const;
    // 7-bit text in one block, anything else unit by unit (units of 128 and
    // above as UTF-8, surrogates one by one).
    void writeTo(TextWriter& writer) const;

    // ---- Collector operations, in virtual table order -------------------------

    ~String() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    Atom toAtom() const override { return atomFromPointer(this, kStringType); }
    // The object and, for a dynamic string, its buffer block.
    virtual size_t bytesUsed() const;
    virtual void reportOwnedMemory() const {}

    // strlen that stops the process when the length does not fit 31 bits.
    static int32_t checkedStrlen(const char* text);
    // The same over 16-bit units; the byte count is checked below 2^32.
    static int32_t wideStrlen(const char16_t* units);

    static void copyChars(void* target, Width targetWidth, const void* source, Width sourceWidth, int32_t count);

private:
    friend class StringInternTable;

    String(int32_t length, uint32_t flags) : m_length(length), m_flags(flags) {}

    static String* allocate(TVgc::GC* gc, int32_t length, uint32_t flags);
    static String* createStatic(TVgc::GC* gc, const void* units, int32_t length, uint32_t flags);
    String* createDependent(int32_t start, int32_t end);
    void setBuffer(void* block, int32_t length, Width width);
    void setCharsLeft(uint32_t left) { m_flags = (m_flags & ((1u << kCharsLeftShift) - 1)) | (left << kCharsLeftShift); }
    const void* firstUnit() const;
    String* owner() { return isDependent() ? master() : this; }
    int32_t indexOfUnits(const void* units, Width unitWidth, int32_t count, int32_t start, int32_t end) const;
    // Resolves the arguments of the matches...At calls: position clamped to 0,
    // a negative count as text's length. False when text is null or its count
    // characters do not fit from position.
    bool latin1FitsAt(const char* text, int32_t& count, int32_t& position) const;
    int32_t appendRoom(const String* owner, Width unitWidth) const;
    String* appendInPlace(String* owner, int32_t room, const void* units, int32_t count, Width unitWidth);
    String* appendByCopy(const void* units, int32_t count, Width unitWidth);
    bool hasCachedNumber() const { return m_flags & (kIntAtomCached | kArrayIndexCached); }
    void cacheNumber(uint32_t value, uint32_t flag);

    static std::atomic<const String*> s_keepAlive;

    // Dynamic and static: address of the first unit. Dependent: byte offset in
    // the master's buffer.
    uintptr_t m_buffer = 0;
    // Dependent: the master (counted). Otherwise the number the recognisers cached.
    uintptr_t m_extra = 0;
    int32_t m_length;
    uint32_t m_flags;
};

} // namespace razuvez
