// The core's atom conversions: ToString, ToNumber, ToBoolean, ToInt32 and
// ToUint32, property names, increments, and the E4X escapes.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "vm/abc/Traits.h"
#include "vm/core/MathUtils.h"
#include "vm/core/Namespace.h"
#include "vm/core/NumberText.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

// Exclusive upper bound of int32 and the negated lower bound; both powers of two are exact as
// doubles, so comparisons against them don't round.
constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoTo32 = 4294967296.0;

// Only a word of the unused tag gets here: memory that never held an atom.
[[noreturn]] void failUnconvertibleAtom(Atom a)
{
    // Reached from the default branches of the conversions, after null and the handled tags have
    // been ruled out. Aborting stops the word from being read as a pointer or a number.
    std::fprintf(stderr, "Inconsistent atom: kind %u cannot be converted\n", atomKind(a));
    std::abort();
}

// Truncation toward zero, saturated to the int32 range; NaN gives 0.
int32_t truncateSaturated(double value)
{
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Casting a double outside int32 is undefined, so both ends are clamped before the cast. The
    // limits convert to double exactly.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

String* stringOfText(TVgc::GC* gc, const NumberText& text)
{
    return String::createDynamic(gc, text.chars(), text.length(), String::k8, true);
}

bool isXmlSpace(char16_t unit) { return unit == '\t' || unit == '\n' || unit == '\r' || unit == ' '; }

void writeUnit(TextWriter& writer, char16_t unit)
{
    // The narrowing to char keeps the value only below 0x80; other units need encoding as more
    // than one byte.
    if (unit < 0x80)
        writer.writeChar(char(unit));
    else
        writer.writeCodePoint(unit);
}

} // namespace

Atom VmCore::boxNaN(TVgc::GC* gc) { return boxDouble(gc, MathUtils::kNaN); }

Atom VmCore::atomFromDouble(double value)
{
    if (value >= -kTwoTo31 && value < kTwoTo31) {
        const int32_t truncated = int32_t(value);
        // Minus zero equals 0 in the comparison, so its sign bit is checked separately; an int
        // atom would lose the sign.
        if (double(truncated) == value && !(truncated == 0 && std::signbit(value)))
            return intAtom(truncated);
    }
    return boxDouble(m_gc, value);
}

// ---- ToString ------------------------------------------------------------------

String* VmCore::doubleToString(double value)
{
    NumberText text;
    MathUtils::convertDoubleToString(DoubleFormat::Shortest, 15, value, text);
    return stringOfText(m_gc, text);
}

String* VmCore::convertToString(Atom a)
{
    // Null words can carry the tag of a pointer kind such as string, so they must be caught before
    // the switch dereferences one.
    if (isNull(a))
        return m_coreStrings.nullText();
    switch (atomKind(a)) {
    case kStringType:
        return atomString(a);
    case kNamespaceType:
        return atomNamespace(a)->uri();
    case kSpecialType:
        return m_coreStrings.undefinedText();
    case kBooleanType:
        return m_coreStrings.booleanText(atomBoolean(a));
    case kIntptrType: {
        NumberText text;
        MathUtils::integerToStringRadix(atomInt(a), 10, false, text);
        return stringOfText(m_gc, text);
    }
    case kDoubleType:
        return doubleToString(atomDouble(a));
    case kObjectType:
        return atomObject(a)->toString();
    default:
        failUnconvertibleAtom(a);
    }
}

// Keeps a missing value apart from the texts "null" and "undefined", which convertToString gives
// for the same atoms.
String* VmCore::stringOrNull(Atom a)
{
    return isNullOrUndefined(a) ? nullptr : convertToString(a);
}

// ---- ToNumber ------------------------------------------------------------------

// An object converts to its primitive first, which is then converted.
double VmCore::convertToNumber(Atom a)
{
    // Repeats until the value is no longer an object. The null test comes after the loop because a
    // default value may itself be null.
    while (isObjectAtom(a))
        a = atomObject(a)->defaultValue();
    if (isNull(a))
        return 0;
    switch (atomKind(a)) {
    case kDoubleType:
        return atomDouble(a);
    case kIntptrType:
        return double(atomInt(a));
    case kStringType:
        return atomString(a)->toNumber();
    case kNamespaceType:
        return atomNamespace(a)->uri()->toNumber();
    case kSpecialType:
        return MathUtils::kNaN;
    case kBooleanType:
        return atomBoolean(a) ? 1.0 : 0.0;
    default:
        failUnconvertibleAtom(a);
    }
}

// Follows the same steps as convertToNumber but answers with an atom. Numbers come back unchanged,
// which avoids boxing a double again, and string results become int atoms where atomFromDouble
// allows it.
Atom VmCore::numberAtom(Atom a)
{
    while (isObjectAtom(a))
        a = atomObject(a)->defaultValue();
    if (isNull(a))
        return zeroIntAtom;
    switch (atomKind(a)) {
    case kIntptrType:
    case kDoubleType:
        return a;
    case kStringType:
        return atomFromDouble(atomString(a)->toNumber());
    case kNamespaceType:
        return atomFromDouble(atomNamespace(a)->uri()->toNumber());
    case kSpecialType:
        return m_nanAtom;
    case kBooleanType:
        // The payload lies above the tag bits, so replacing the boolean tag with the int tag turns
        // false into int 0 and true into int 1.
        return (a & kAtomPointerMask) | kIntptrType;
    default:
        failUnconvertibleAtom(a);
    }
}

// ---- ToBoolean -----------------------------------------------------------------

bool VmCore::convertToBoolean(Atom a)
{
    if (isNullOrUndefined(a))
        return false;
    switch (atomKind(a)) {
    case kStringType:
        return atomString(a)->length() > 0;
    case kBooleanType:
    case kIntptrType:
        // The tag fills the low three bits. With a zero payload the word is at most 7, so false
        // and int 0 both give false.
        return a > 7;
    case kDoubleType: {
        const double value = atomDouble(a);
        // Both zeros compare equal to 0, so -0.0 is false as well.
        return !std::isnan(value) && value != 0;
    }
    default:
        // Objects and namespaces are true whatever they contain; no default value is asked for.
        return true;
    }
}

// ---- ToInt32 and ToUint32 ------------------------------------------------------

uint32_t VmCore::convertToUint32(Atom a)
{
    // The cast keeps the low 32 bits: int -1 gives 4294967295, true gives 1.
    if (isBooleanAtom(a) || isIntAtom(a))
        return uint32_t(atomInt(a));
    return uint32_t(doubleToInt32Fast(convertToNumber(a)));
}

// Wraps modulo 2^32 instead of saturating. 4294967297.0 gives 1, and 3000000000.0 gives
// -1294967296.
int32_t VmCore::doubleToInt32(double value)
{
    if (std::isnan(value) || std::isinf(value) || value == 0)
        return 0;
    // Flooring the magnitude truncates toward zero for either sign, so -1.5 becomes 1 here and -1
    // at the end.
    double magnitude = std::floor(std::fabs(value));
    // The remainder has to be taken before the cast, since a double too large for uint32 can't be
    // converted. fmod is exact, so the low 32 bits survive.
    if (magnitude > 4294967295.0)
        magnitude = std::fmod(magnitude, kTwoTo32);
    const uint32_t bits = uint32_t(magnitude);
    // The sign is put back in unsigned arithmetic, where negation wraps: a magnitude of 2147483648
    // negates to the same bits and gives the int32 minimum.
    return int32_t(value < 0 ? 0u - bits : bits);
}

// Saturated truncation is exact except at the two ends of the range, which
// every out-of-range value reaches.
int32_t VmCore::doubleToInt32Fast(double value)
{
    const int32_t truncated = truncateSaturated(value);
    // An end value may be genuine or clamped, and the slow path gets both right: 3000000000.0
    // clamps to 2147483647 and is recomputed as -1294967296. NaN has already become 0.
    if (truncated == std::numeric_limits<int32_t>::max() || truncated == std::numeric_limits<int32_t>::min())
        return doubleToInt32(value);
    return truncated;
}

// ---- Property names ------------------------------------------------------------

String* VmCore::internAtom(Atom a)
{
    if (isNull(a))
        return m_coreStrings.nullText();
    switch (atomKind(a)) {
    case kStringType:
        return internStringAtom(a);
    case kNamespaceType:
        return internStringObject(atomNamespace(a)->uri());
    case kSpecialType:
        return m_coreStrings.undefinedText();
    case kBooleanType:
        return m_coreStrings.booleanText(atomBoolean(a));
    case kIntptrType:
        // An int atom's payload can be wider than int32, which internInt takes. A wider one is
        // spelled through its double value instead.
        if (atomIsInt32(a))
            return internInt(int32_t(atomInt(a)));
        return internStringObject(doubleToString(double(atomInt(a))));
    case kDoubleType:
        return internStringObject(doubleToString(atomDouble(a)));
    case kObjectType:
        return internStringObject(atomObject(a)->toString());
    default:
        failUnconvertibleAtom(a);
    }
}

// ---- ToPrimitive and typeof ----------------------------------------------------

Atom VmCore::toPrimitive(Atom a)
{
    // Asks for the default value once, unlike the loop in convertToNumber, and passes on whatever
    // the object answers.
    return isObjectAtom(a) ? atomObject(a)->defaultValue() : a;
}

namespace {

// Of the Function type: the builtin Function class is on its base chain.
bool isFunctionObject(const VmObject* object)
{
    for (const Traits* t = object->traits(); t; t = t->base()) {
        if (t->builtinType() == BuiltinType::Function)
            return true;
    }
    return false;
}

CoreStrings::Name typeNameOfObject(const VmObject* object)
{
    // XML types are matched on the object's own traits alone, while the function test below walks
    // the whole base chain.
    const BuiltinType type = object->traits()->builtinType();
    if (type == BuiltinType::XML || type == BuiltinType::XMLList)
        return CoreStrings::kXml;
    return isFunctionObject(object) ? CoreStrings::kFunction : CoreStrings::kObject;
}

CoreStrings::Name typeNameOf(Atom a)
{
    // Must precede the switch: a null word tagged as a string would otherwise be reported as a
    // string.
    if (isNull(a))
        return CoreStrings::kObject;
    switch (atomKind(a)) {
    case kObjectType:
        return typeNameOfObject(atomObject(a));
    case kStringType:
        return CoreStrings::kString;
    case kNamespaceType:
        return CoreStrings::kObject;
    case kSpecialType:
        return CoreStrings::kUndefined;
    case kBooleanType:
        return CoreStrings::kBoolean;
    // Int and double atoms share one name, so a number's storage form doesn't show in typeof.
    default:
        return CoreStrings::kNumber;
    }
}

} // namespace

String* VmCore::typeOf(Atom a) { return m_coreStrings.get(typeNameOf(a)); }

// ---- Increments ----------------------------------------------------------------

Atom VmCore::offsetNumberAtom(Atom a, int32_t delta)
{
    // The atom must already be an int or a double, such as numberAtom returns; whatever isn't an
    // int is read as a boxed double.
    if (isIntAtom(a)) {
        const int64_t sum = atomInt(a) + delta;
        // A sum too large for an int atom moves to a double. The double path can also go the other
        // way: -2147483649.0 plus 1 comes back as the int atom -2147483648.
        return fitsArithmeticIntAtom(sum) ? intAtom(sum) : atomFromDouble(double(sum));
    }
    return atomFromDouble(delta + atomDouble(a));
}

Atom VmCore::offsetIntAtom(Atom a, int32_t delta)
{
    int32_t value;
    if (isBooleanAtom(a) || isIntAtom(a))
        value = int32_t(atomInt(a));
    else if (isDoubleAtom(a))
        value = truncateSaturated(atomDouble(a));
    else
        value = int32_t(convertToUint32(a));
    // Added as unsigned because signed overflow is undefined: 2147483647 plus 1 wraps to
    // -2147483648.
    return intAtom(int32_t(uint32_t(value) + uint32_t(delta)));
}

// ---- E4X escapes ---------------------------------------------------------------

namespace {

// A null result means the unit is written as it is. Quotes, tabs and line breaks need no entity in
// element text.
const char* elementEntity(char16_t unit)
{
    switch (unit) {
    case 0: return "&#x0;";
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

// Tab, newline and carriage return are escaped because an XML parser normalises raw ones in
// attribute values to spaces. '>' may stand unescaped there.
const char* attributeEntity(char16_t unit)
{
    switch (unit) {
    case 0: return "&#x0;";
    case '\t': return "&#x9;";
    case '\n': return "&#xA;";
    case '\r': return "&#xD;";
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '<': return "&lt;";
    default: return nullptr;
    }
}

// The units of s in [start, end), each written as its entity when it has one.
template <typename EntityFor>
void writeEscaped(TextWriter& writer, const String* s, int32_t start, int32_t end, EntityFor entityFor)
{
    for (int32_t i = start; i < end; ++i) {
        const char16_t unit = s->charCodeAtIndex(i);
        if (const char* entity = entityFor(unit))
            writer.writeString(entity);
        else
            writeUnit(writer, unit);
    }
}

} // namespace

String* VmCore::escapeElementValue(String* s, bool trim)
{
    int32_t start = 0;
    int32_t end = s->length();
    // The start < end test keeps an all-space string from being read past its end; it leaves an
    // empty range and gives an empty result.
    while (trim && start < end && isXmlSpace(s->charCodeAtIndex(start)))
        ++start;
    // Stops at the trimmed start, so the range can't turn negative. For "  a&b " start is 2 and
    // end is 5, and the text written is a&amp;b.
    while (trim && end > start && isXmlSpace(s->charCodeAtIndex(end - 1)))
        --end;
    StringOutputBuffer buffer(m_gc);
    TextWriter writer(&buffer);
    writeEscaped(writer, s, start, end, elementEntity);
    return newStringFromUtf8(buffer.text(), buffer.length());
}

String* VmCore::escapeAttributeValue(Atom a)
{
    // Null and undefined are escaped as their texts, and white space is never trimmed here.
    String* s = convertToString(a);
    StringOutputBuffer buffer(m_gc);
    TextWriter writer(&buffer);
    writeEscaped(writer, s, 0, s->length(), attributeEntity);
    return newStringFromUtf8(buffer.text(), buffer.length());
}

} // namespace razuvez
