/*
 * Converts the older engine's values by switching on a value's kind, with valueToNumber as the
 * hub. Integers, mixed comparisons, rectangle fields and, without case-sensitive names, the truth
 * of text go through it; it passes text to textToNumber and objects to toPrimitive. Converting an
 * object can call its own valueOf or toString, so script may run in the middle of a conversion. C
 * strings are returned as fresh blocks that the caller frees, while utf8Text frees its copy and
 * returns a std::string. The parsers at the end work on plain text and take no player.
 */
#include "player/core/legacy/LegacyConversions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/StringRep16.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Text of the oldest versions converts by the decimal parser alone.
constexpr int32_t kFirstVersionWithRadixText = 6;
constexpr double kTwoTo32 = 4294967296.0;

// The size includes the closing NUL. Constants are copied too, so that a caller of valueToCString
// can free any result in the same way.
char* copyText(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(TVgc::systemAlloc(size, 0));
    std::memcpy(copy, text, size);
    return copy;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char* skipBlanks(const char* p)
{
    // The closing NUL is no blank, so the loop stops at the end of the text without a length.
    while (isBlank(*p))
        ++p;
    return p;
}

// Skips one sign at most: "--5" leaves "-5", in which the digit scan then finds no digit.
const char* skipSign(const char* p)
{
    return *p == '+' || *p == '-' ? p + 1 : p;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* skipDigits(const char* p)
{
    while (isDigit(*p))
        ++p;
    return p;
}

} // namespace

std::string LegacyConversions::utf8Text(ScriptAtom text)
{
    // A null copy reads as empty text. The string takes its own bytes before the copy is freed.
    char* copy = text.toUtf8Copy();
    std::string out = copy ? copy : "";
    TVgc::systemFree(copy);
    return out;
}

void LegacyConversions::warn(CorePlayer& player, const char* text)
{
    if (player.globals() && player.globals()->logSettings.errorReporting)
        player.logLine(text);
}

ScriptAtom LegacyConversions::callMethodByName(CorePlayer& player, ScriptObject* object, const char* name)
{
    // The call leaves its one result on the value stack, or nothing when
    // the player aborts.
    ScriptValueStack& stack = player.actionLists().contexts.values();
    // No arguments are pushed, so anything above this height is the result. Without the
    // comparison, an aborted call would make the pop take a value that belongs to the caller.
    const int32_t height = stack.used();
    LegacyCalls::callMethodByName(player, object, name, 0);
    return stack.used() > height ? stack.pop() : ScriptAtom::undefined();
}

bool LegacyConversions::valueToBoolean(CorePlayer& player, ScriptAtom value)
{
    value = value.seen();
    switch (value.valueKind()) {
    case ScriptAtom::kObjectKind:
    case ScriptAtom::kHandleKind:
        return true;
    case ScriptAtom::kStringKind:
    case ScriptAtom::kNameKind:
        // With case-sensitive names text is true when it isn't empty, so "0" and "false" are true.
        // Otherwise it is judged as a number: "1" is true, "0" and "abc" are false. Bits below 8
        // mean there is no text to read, which counts as empty.
        if (LegacyCalls::caseSensitiveNames(player))
            return value.bits >= 8 && value.asText()->length() > 0;
        [[fallthrough]];
    case ScriptAtom::kIntegerKind:
    case ScriptAtom::kNumberKind: {
        const double x = valueToNumber(player, value);
        // NaN compares unequal to 0, so without the second test it would count as true.
        return x != 0 && !std::isnan(x);
    }
    case ScriptAtom::kBooleanKind:
        return value.bits == ScriptAtom::kTrue;
    default:
        return false;
    }
}

double LegacyConversions::valueToNumber(CorePlayer& player, ScriptAtom value, uint32_t flags)
{
    const bool strict = flags & kStrict;
    // This value also picks the parsing mode, since textToNumber parses strictly when it isn't 0.
    // "12px" therefore gives 12 under the legacy rules, and NaN with kStrict or under the newer
    // rules.
    const double failure = LegacyCalls::legacyRulesRun(player) && !strict ? 0 : std::nan("");
    value = value.seen();
    switch (value.valueKind()) {
    case ScriptAtom::kIntegerKind:
        return value.asInt();
    case ScriptAtom::kNumberKind:
        return value.bits >= 8 ? value.asBoxedDouble() : 0;
    case ScriptAtom::kUndefinedKind:
    case ScriptAtom::kNullKind:
        // Without case-sensitive names undefined and null give 0 even where unreadable text gives
        // NaN; kStrict overrides that.
        return strict || LegacyCalls::caseSensitiveNames(player) ? failure : 0;
    case ScriptAtom::kStringKind:
    case ScriptAtom::kNameKind:
        return textToNumber(player, value, failure);
    case ScriptAtom::kObjectKind: {
        ScriptAtom primitive = ScriptAtom::undefined();
        // The recursion goes one level deep, because toPrimitive answers true only for a value
        // that is no object. The flags go along so that kStrict also governs text returned by
        // valueOf.
        if (toPrimitive(player, value, kNumberHint, primitive))
            return valueToNumber(player, primitive, flags);
        return failure;
    }
    case ScriptAtom::kBooleanKind:
        return value.bits == ScriptAtom::kTrue ? 1 : 0;
    default:
        return failure;
    }
}

double LegacyConversions::textToNumber(CorePlayer& player, ScriptAtom text, double failure)
{
    const std::string chars = text.bits >= 8 ? LegacyConversions::utf8Text(text) : std::string();
    const char* p = chars.c_str();
    // NaN is unequal to 0, so a NaN failure value selects strict parsing here.
    const bool strictDecimal = failure != 0;
    // Version 0 means that no action runs; hexadecimal and octal text is then read as in version 6
    // and later.
    const int32_t version = LegacyCalls::runningVersion(player);
    const bool radixText = version == 0 || version >= kFirstVersionWithRadixText;
    if (radixText) {
        // Blanks are not skipped here, so " 0x10" goes to the decimal parser, which stops at the
        // x: 0 when lenient, the failure value when strict.
        const char* unsignedPart = skipSign(p);
        int32_t integer = 0;
        // The hexadecimal digits start at the third character, so that a
        // signed hexadecimal text fails.
        if (unsignedPart[0] == '0' && (unsignedPart[1] == 'x' || unsignedPart[1] == 'X'))
            return parseIntegerRadix(p + 2, 16, true, integer) ? double(integer) : std::nan("");
        // "010" is octal and gives 8, while in version 5 it reaches the decimal parser and gives
        // 10. "019" is not octal and gives 19 in both. A failed radix parse gives NaN even when
        // the failure value is 0.
        if (isOctalText(unsignedPart))
            return parseIntegerRadix(p, 8, true, integer) ? double(integer) : std::nan("");
    }
    double x = 0;
    return parseDecimal(p, strictDecimal, x) ? x : failure;
}

int32_t LegacyConversions::valueToInteger(CorePlayer& player, ScriptAtom value)
{
    // Integers are returned as they are, with no detour through a double.
    if (value.seen().valueKind() == ScriptAtom::kIntegerKind)
        return value.seen().asInt();
    double x = valueToNumber(player, value);
    // NaN and the infinities have to go first: fmod gives no usable number for an infinity, and
    // casting either to an integer is undefined.
    if (!std::isfinite(x))
        return 0;
    // The fraction goes toward zero, then the value is brought into 0 to 4294967295 before the
    // cast. 4294967301 leaves a remainder of 5; -1 becomes 4294967295 and casts back to -1;
    // 3000000000 comes out as -1294967296.
    x = std::trunc(x);
    if (std::fabs(x) > 4294967295.0)
        x = std::fmod(x, kTwoTo32);
    if (x < 0)
        x += kTwoTo32;
    return int32_t(uint32_t(uint64_t(x)));
}

char* LegacyConversions::valueToCString(CorePlayer& player, ScriptAtom value)
{
    value = value.seen();
    switch (value.valueKind()) {
    case ScriptAtom::kIntegerKind:
        return formatIntegerRadix(value.asInt(), 10);
    case ScriptAtom::kNumberKind:
        return numberToText(value.bits >= 8 ? value.asBoxedDouble() : 0);
    case ScriptAtom::kUndefinedKind:
        return copyText(LegacyCalls::caseSensitiveNames(player) ? "undefined" : "");
    case ScriptAtom::kNullKind:
        return copyText("null");
    case ScriptAtom::kBooleanKind: {
        const bool on = value.bits == ScriptAtom::kTrue;
        if (LegacyCalls::legacyRulesRun(player))
            return copyText(on ? "1" : "0");
        return copyText(on ? "true" : "false");
    }
    case ScriptAtom::kStringKind:
    case ScriptAtom::kNameKind:
        return value.toUtf8Copy();
    case ScriptAtom::kObjectKind: {
        ScriptObject* object = value.asObject();
        // An object that holds primitive text answers with it directly, and its toString is not
        // called.
        if (object->primitiveValue().isText())
            return object->primitiveValue().toUtf8Copy();
        const ScriptAtom text = callMethodByName(player, object, "toString");
        // Only text is accepted from toString. A number, an object or the undefined of an aborted
        // call is not converted further but replaced by the fixed text below, so there is no
        // recursion.
        if (text.isText())
            return text.toUtf8Copy();
        return copyText(object->isFunction() ? "[type Function]" : "[type Object]");
    }
    default:
        return copyText("");
    }
}

bool LegacyConversions::toPrimitive(CorePlayer& player, ScriptAtom value, int32_t hint, ScriptAtom& out)
{
    ScriptObject* object = value.asObject();
    if (!object) {
        out = value;
        return true;
    }
    // Without a hint, dates prefer their text and other objects their number.
    if (hint == kDefaultHint)
        hint = object->kind() == ScriptObject::kDateKind ? kStringHint : kNumberHint;
    out = callMethodByName(player, object, hint == kStringHint ? "toString" : "valueOf");
    // An aborted call yields undefined, which counts as a primitive, so true does not prove that
    // the method ran.
    return !out.asObject();
}

bool LegacyConversions::looselyEquals(CorePlayer& player, ScriptAtom a, ScriptAtom b)
{
    a = a.seen();
    b = b.seen();
    if (a == b)
        return true;
    // Strings and names are one kind, as are integers and doubles.
    auto family = [](ScriptAtom v) {
        const int32_t kind = v.valueKind();
        if (kind == ScriptAtom::kNameKind)
            return int32_t(ScriptAtom::kStringKind);
        return kind == ScriptAtom::kIntegerKind ? int32_t(ScriptAtom::kNumberKind) : kind;
    };
    const int32_t kindA = family(a);
    const int32_t kindB = family(b);
    if (kindA == kindB) {
        switch (kindA) {
        case ScriptAtom::kNumberKind:
            // Integer 1 and a boxed 1.0 meet here and are equal.
            return valueToNumber(player, a) == valueToNumber(player, b);
        case ScriptAtom::kStringKind:
            // The texts are compared byte for byte, so case counts whatever the movie's rule for
            // names.
            return LegacyConversions::utf8Text(a) == LegacyConversions::utf8Text(b);
        case ScriptAtom::kUndefinedKind:
        case ScriptAtom::kNullKind:
            return true;
        default:
            // Objects, clips and booleans: identical values only, as above.
            return false;
        }
    }
    // From here on the two families differ, as the switch has answered for equal ones.
    if (a.isEmpty() && b.isEmpty())
        return true;
    // A boolean is compared as 1 or 0: true equals "1", but not "true", which doesn't read as 1.
    if (kindA == ScriptAtom::kBooleanKind)
        return looselyEquals(player, ScriptAtom::fromInt(a.bits == ScriptAtom::kTrue), b);
    if (kindB == ScriptAtom::kBooleanKind)
        return looselyEquals(player, a, ScriptAtom::fromInt(b.bits == ScriptAtom::kTrue));
    // Unreadable text takes the failure value of the running code, so 0 equals "abc" under the
    // legacy rules and differs from it otherwise, where the text is NaN.
    if ((kindA == ScriptAtom::kNumberKind && kindB == ScriptAtom::kStringKind)
        || (kindA == ScriptAtom::kStringKind && kindB == ScriptAtom::kNumberKind))
        return valueToNumber(player, a) == valueToNumber(player, b);
    const bool objectA = kindA == ScriptAtom::kObjectKind;
    const bool objectB = kindB == ScriptAtom::kObjectKind;
    // Just one side is an object. If the other is empty the answer is false without calling
    // valueOf; otherwise the primitive takes the object's place and the comparison starts again,
    // this time with no object. The number hint is used for dates too.
    if (objectA != objectB && !(objectA ? b : a).isEmpty()) {
        ScriptAtom primitive = ScriptAtom::undefined();
        if (!toPrimitive(player, objectA ? a : b, kNumberHint, primitive) || primitive.asObject())
            return false;
        return objectA ? looselyEquals(player, primitive, b) : looselyEquals(player, a, primitive);
    }
    return false;
}

bool LegacyConversions::safeToRect(CorePlayer& player, ScriptAtom value, SRECT& out)
{
    ScriptObject* object = value.asObject();
    if (!object)
        return false;
    static const char* const kNames[] = {"x", "y", "width", "height"};
    int32_t fields[4];
    for (int i = 0; i < 4; ++i) {
        const ScriptAtom key = player.internAtom(kNames[i]);
        ScriptVariable* record = object->findVariableByMovie(key);
        if (!record)
            return false;
        // Objects are refused before the conversion, so no field's valueOf runs here.
        if (record->value.asObject()) {
            const std::string warning = std::string("SafeToRect(): '") + kNames[i]
                                        + "' must be numeric. Object.valueOf() is not supported.\n";
            warn(player, warning.c_str());
            return false;
        }
        // NaN, infinities and numbers past 32 bits come in from script: they
        // go through the integer conversion, and the far edges wrap as the
        // integers they are rather than overflowing.
        fields[i] = valueToInteger(player, record->value);
    }
    // Nothing is written until all four fields have been read, so a failure halfway leaves the
    // caller's rectangle whole.
    out.xmin = fields[0];
    out.ymin = fields[1];
    // Unsigned addition makes the wrap defined: an x of 2147483647 and a width of 1 give
    // -2147483648.
    out.xmax = int32_t(uint32_t(fields[0]) + uint32_t(fields[2]));
    out.ymax = int32_t(uint32_t(fields[1]) + uint32_t(fields[3]));
    return true;
}

bool LegacyConversions::readNumberArray(CorePlayer& player, ScriptAtom value, float* out, int32_t count)
{
    // The output needs room for count floats, and each of them is written: an array of two read
    // with a count of four ends in two zeros.
    ScriptObject* array = value.seen().asObject();
    if (!array || array->kind() != ScriptObject::kArrayKind)
        return false;
    // The length is read each time: an element's valueOf may change it.
    for (int32_t i = 0; i < count; ++i)
        out[i] = i < array->getLength() ? float(valueToNumber(player, array->getAt(i))) : 0.0f;
    return true;
}

char* LegacyConversions::numberToText(double x)
{
    // The formatter writes into this local buffer, so the text has to be copied before returning.
    char text[kNumberText15Size];
    return copyText(formatNumber15(x, text));
}

char* LegacyConversions::formatIntegerRadix(int32_t value, int32_t radix)
{
    if (radix < 2 || radix > 36)
        return nullptr;
    // Radix 2 needs the most room: 32 digits, a sign and the NUL make 34. The digits come out
    // lowest first, so the buffer is filled from its end backward.
    char text[40];
    char* end = text + sizeof text;
    char* p = end;
    *--p = 0;
    // Negating as unsigned covers -2147483648, whose magnitude 2147483648 does not fit a signed
    // integer.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // The body runs once even for 0, which gives "0" rather than an empty text. For 255 in radix
    // 16 the remainders are 15 and 15, giving "ff".
    do {
        const uint32_t digit = magnitude % uint32_t(radix);
        *--p = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= uint32_t(radix);
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    return copyText(p);
}

bool LegacyConversions::parseDecimal(const char* text, bool strict, double& out)
{
    if (!text)
        return false;
    const char* p = skipBlanks(text);
    // The sign is kept apart and applied to the result at the end, as the span handed to the
    // library starts after it.
    const bool negative = *p == '-';
    const char* start = skipSign(p);
    const char* end = skipDigits(start);
    // A digit on either side of the point is enough: "5." and ".5" are numbers, "." and "-" are
    // not.
    bool sawDigit = end != start;
    if (*end == '.') {
        const char* fraction = skipDigits(end + 1);
        sawDigit = sawDigit || fraction != end + 1;
        end = fraction;
    }
    if (!sawDigit)
        return false;
    // An exponent counts only when it has digits. "2e" ends before the e: 2 when lenient, a
    // failure when strict.
    if (*end == 'e' || *end == 'E') {
        const char* exponent = skipSign(end + 1);
        const char* exponentEnd = skipDigits(exponent);
        if (exponentEnd != exponent)
            end = exponentEnd;
    }
    // Strict parsing allows nothing after the number, not even a blank, so "12 " fails.
    if (strict && *end)
        return false;
    // The span is plain decimal text, which the library rounds correctly
    // (to the infinities and zero beyond the range).
    const double x = std::strtod(std::string(start, end).c_str(), nullptr);
    out = negative ? -x : x;
    return true;
}

bool LegacyConversions::hasHexPrefix(const char* text)
{
    const char* p = skipSign(skipBlanks(text));
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

bool LegacyConversions::isOctalText(const char* text)
{
    // Neither blanks nor a sign are skipped, so callers strip the sign first. A lone "0" passes;
    // an empty text and "08" do not.
    if (*text != '0')
        return false;
    for (const char* p = text + 1; *p; ++p)
        if (*p < '0' || *p > '7')
            return false;
    return true;
}

double LegacyConversions::parseIntRadix(const char* text, int32_t radix)
{
    if (radix < 2 || radix > 36)
        return std::nan("");
    // A hexadecimal prefix is not skipped: in radix 16 "0x1F" gives 0, because the x ends the
    // digits.
    const char* p = skipBlanks(text);
    const bool negative = *p == '-';
    p = skipSign(p);
    // Summing in a double keeps long numbers from wrapping, at the cost of exact digits past 53
    // bits. "-ff" in radix 16 builds 15, then 255, and returns -255.
    double value = 0;
    bool sawDigit = false;
    for (int digit; (digit = radixDigitValue(*p)) >= 0 && digit < radix; ++p, sawDigit = true)
        value = value * radix + digit;
    if (!sawDigit)
        return std::nan("");
    return negative ? -value : value;
}

bool LegacyConversions::parseBooleanSetting(const char* text)
{
    double x = 0;
    // Parsing is strict, so "1abc" is not taken as 1; it falls through to the words and gives
    // false.
    if (parseDecimal(text, true, x))
        return x != 0;
    return strcasecmp(text, "true") == 0 || strcasecmp(text, "yes") == 0;
}

} // namespace coreplayer
