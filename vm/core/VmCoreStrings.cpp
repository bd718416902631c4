// The core's string makers and interning.

#include <cstring>

#include "vm/core/MathUtils.h"
#include "vm/core/NumberText.h"
#include "vm/core/String.h"
#include "vm/core/UnicodeUtils.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace razuvez {

namespace {

// At 2147483648 and above an unsigned value no longer fits a non-negative int32_t, so such numbers
// are interned by their text instead of through internInt.
constexpr uint32_t kUintsInternedAsInt = 0x80000000;

// Scratch memory for a temporary copy: on the native stack when it is small,
// else on the collector's scratch stack until the scope ends.
template <typename Unit, size_t StackUnits>
class ScratchUnits {
public:
    ScratchUnits(TVgc::GC* gc, size_t count)
    {
        // A count equal to StackUnits still uses the local array. A larger one is pushed on the
        // scratch stack, and the push receives m_mark, which the destructor needs to release it.
        if (count > StackUnits)
            m_units = static_cast<Unit*>(gc->stackAllocPush(count * sizeof(Unit), m_mark));
    }
    ~ScratchUnits()
    {
        // The pointer itself records which memory is in use, so m_mark is read only if a push took
        // place.
        if (m_units != m_local)
            m_mark.gc->stackAllocPop(m_mark);
    }
    // A copy would point into the other object's local array, or pop the same mark a second time.
    ScratchUnits(const ScratchUnits&) = delete;
    ScratchUnits& operator=(const ScratchUnits&) = delete;

    Unit* data() { return m_units; }

private:
    Unit m_local[StackUnits];
    Unit* m_units = m_local;
    TVgc::ScratchMark m_mark;
};

String* stringOfText(TVgc::GC* gc, const NumberText& text)
{
    return String::createDynamic(gc, text.chars(), text.length(), String::k8, true);
}

} // namespace

// ---- Makers --------------------------------------------------------------------

String* VmCore::newStringLatin1CString(const char* text)
{
    // The length of -1 stands for text that ends at its terminating zero.
    return String::createLatin1(m_gc, text, -1, String::kWidthAny, true);
}

String* VmCore::newStringLatin1(const char* bytes, int32_t length)
{
    return String::createLatin1(m_gc, bytes, length, String::kWidthAny, false);
}

String* VmCore::newStringFromUtf8(const char* bytes, int32_t length, bool strict)
{
    return String::createUtf8(m_gc, reinterpret_cast<const uint8_t*>(bytes), length, String::kWidthAny, false, strict);
}

String* VmCore::newStringFromUtf8CString(const char* text)
{
    return String::createUtf8(m_gc, reinterpret_cast<const uint8_t*>(text), -1, String::kWidthAny, false, false);
}

String* VmCore::newStringFromUtf16(const char16_t* units, int32_t length, bool strict)
{
    return String::createUtf16(m_gc, units, length, String::kWidthAny, false, strict);
}

String* VmCore::newStringFromUtf16Ordered(bool nativeOrder, const char16_t* units, int32_t count, bool strict)
{
    if (!units || count == 0)
        return emptyString();
    // Measuring before any swap works for both byte orders, because a zero unit is zero either way
    // round.
    if (count < 0)
        count = String::wideStrlen(units);
    if (nativeOrder)
        return newStringFromUtf16(units, count, strict);
    ScratchUnits<char16_t, 2000> swapped(m_gc, size_t(count));
    // Shifting both ways exchanges the two bytes and the cast drops what lies above 16 bits:
    // 0x4100 becomes 0x0041.
    for (int32_t i = 0; i < count; ++i)
        swapped.data()[i] = char16_t((units[i] << 8) | (units[i] >> 8));
    return newStringFromUtf16(swapped.data(), count, strict);
}

String* VmCore::stringFromInt(int32_t value)
{
    NumberText text;
    MathUtils::int32ToString(value, false, text);
    return stringOfText(m_gc, text);
}

String* VmCore::stringFromUint(uint32_t value)
{
    NumberText text;
    // The cast only carries the bits; the true flag has them read as unsigned, so 4294967295
    // travels as -1 but is not printed as that.
    MathUtils::int32ToString(int32_t(value), true, text);
    return stringOfText(m_gc, text);
}

String* VmCore::concatStrings(String* a, String* b)
{
    // A null operand is replaced by the core's null text, so joining "a" with a null pointer still
    // yields a string.
    return String::concat(a ? a : m_coreStrings.nullText(), b ? b : m_coreStrings.nullText());
}

// ---- Interning -----------------------------------------------------------------

// The text is copied: callers pass names built for the moment (a column's
// collation, a request's member name) as often as literals, and an interned
// string lives as long as the table.
String* VmCore::internCString(const char* text) { return internStringObject(newStringLatin1(text, -1)); }

String* VmCore::internUtf8(const char* bytes, int32_t length, bool staticRequest, bool strict)
{
    String* made = String::createUtf8(m_gc, reinterpret_cast<const uint8_t*>(bytes), length, String::kWidthAny,
                                      staticRequest, strict);
    // Decoding may give no string, and that null goes back to the caller without reaching the
    // intern table.
    return made ? internStringObject(made) : nullptr;
}

String* VmCore::internUint(uint32_t value)
{
    // 5 takes the int path; 3000000000 would turn negative as an int32_t and goes through its
    // double form.
    if (value < kUintsInternedAsInt)
        return internInt(int32_t(value));
    return internDouble(double(value));
}

String* VmCore::internDouble(double value)
{
    NumberText text;
    // The format and the precision of 15 must match those in findInternedUint, or a large number
    // interned here would not be found there.
    MathUtils::convertDoubleToString(DoubleFormat::Shortest, 15, value, text);
    return internLatin1(text.chars(), text.length());
}

String* VmCore::internStringAtom(Atom a)
{
    String* s = atomString(a);
    // The atom must be a string atom, as its kind is not tested here.
    return s->isInterned() ? s : internStringObject(s);
}

bool VmCore::findInternedUint(uint32_t value, String*& out)
{
    // Splits at the same limit as internUint, so that a number is sought in the form in which it
    // was interned.
    if (value < kUintsInternedAsInt) {
        out = m_stringTable.findUint(value);
    } else {
        NumberText text;
        MathUtils::convertDoubleToString(DoubleFormat::Shortest, 15, double(value), text);
        out = m_stringTable.findUnits(text.chars(), String::k8, text.length());
    }
    return out != nullptr;
}

// Text that strict decoding would refuse is looked up as lenient decoding reads it.
String* VmCore::findInternedUtf8(const char* bytes, int32_t length)
{
    const uint8_t* text = reinterpret_cast<const uint8_t*>(bytes);
    if (length < 0)
        length = String::checkedStrlen(bytes);
    // With no output buffer this pass only counts the UTF-16 units; the second pass below fills a
    // buffer of exactly that size, so both must use the same lenient mode.
    const int64_t units = UnicodeUtils::convertUtf8ToUtf16(text, length, nullptr, 0, false);
    // The lookup takes an int32_t length, so a count of 2147483648 or more has to be stopped
    // before memory is requested and the count is narrowed.
    if (units >= int64_t(1) << 31)
        TVgc::GCHeap::failTooLarge();
    ScratchUnits<char16_t, 2000> scratch(m_gc, size_t(units));
    UnicodeUtils::convertUtf8ToUtf16(text, length, scratch.data(), units, false);
    return m_stringTable.findUnits(scratch.data(), String::k16, int32_t(units));
}

} // namespace razuvez
