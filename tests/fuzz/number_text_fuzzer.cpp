// Text to number and back as script does it: parseFloat, parseInt with a
// radix and Number(text), then for each value String(value), toString(radix),
// toFixed, toPrecision and toExponential with digits in and out of their
// ranges. A refusal must come exactly for a digit count or radix out of
// range (a RangeError, caught here); and what must read back does: the
// shortest text of a number, its 17 significant digits, and an integer's
// digits in any radix.
//
// The input: a byte for the radix, a byte for the digit count, then the
// text as UTF-8.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "FuzzedBuiltinCore.h"
#include "ScriptCalls.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

constexpr size_t kMaxInput = 4096;
// Integers up to this magnitude have exact digits in every radix.
constexpr double kExactIntegers = 9007199254740992.0;

// The broken check's line goes to the log before the abort.
void failUnless(bool holds, unsigned line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "check failed at line %u\n", line);
    std::abort();
}

// Mostly 0..37, the valid radices and one past each end; sometimes any int8.
int32_t radixOf(uint8_t byte) { return byte < 0xC0 ? byte % 38 : int32_t(int8_t(byte)); }
// Mostly -1..22, around every method's range; sometimes any int8.
int32_t digitsOf(uint8_t byte) { return byte < 0xC0 ? byte % 24 - 1 : int32_t(int8_t(byte)); }

bool sameNumber(double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; }

class NumberTexts {
public:
    explicit NumberTexts(Toplevel* toplevel)
        : m_calls(toplevel), m_core(toplevel->core()), m_global(toplevel->scriptEnv()->global()->toAtom()),
          m_numberClass(toplevel->builtinClasses()->getOrCreateClass(builtin::classes::Number))
    {
    }

    double parseFloat(String* text) { return number(callGlobal("parseFloat", {text->toAtom()})); }
    double parseInt(String* text, int32_t radix) { return number(callGlobal("parseInt", {text->toAtom(), intAtom(radix)})); }
    double numberOf(String* text)
    {
        Atom argv[2] = {nullObjectAtom, text->toAtom()};
        Atom result = undefinedAtom;
        failUnless(m_calls.completes([&] { result = m_numberClass->call(1, argv); }));
        return number(result);
    }

    // Null when the method raised.
    String* method(double value, const char* name, Atom argument)
    {
        Atom result = undefinedAtom;
        if (!m_calls.callMethod(m_core->atomFromDouble(value), name, {argument}, result))
            return nullptr;
        failUnless(isStringAtom(result));
        return atomString(result);
    }

    void checkValue(double value, int32_t radix, int32_t digits)
    {
        String* text = m_core->doubleToString(value);
        failUnless(sameNumber(numberOf(text), value));
        failUnless(sameNumber(parseFloat(text), value));
        checkRadix(value, radix);
        checkDigits(value, "toFixed", digits, 0, 20);
        checkDigits(value, "toExponential", digits, 0, 20);
        checkDigits(value, "toPrecision", digits, 1, 21);
        if (std::isfinite(value)) {
            failUnless(sameNumber(numberOf(method(value, "toExponential", intAtom(16))), value));
            failUnless(sameNumber(numberOf(method(value, "toPrecision", intAtom(17))), value));
        }
    }

private:
    Atom callGlobal(const char* name, std::initializer_list<Atom> arguments)
    {
        Atom result = undefinedAtom;
        failUnless(m_calls.callMethod(m_global, name, arguments, result));
        return result;
    }
    double number(Atom value)
    {
        failUnless(isNumberAtom(value));
        return m_core->convertToNumber(value);
    }

    void checkRadix(double value, int32_t radix)
    {
        String* text = method(value, "toString", intAtom(radix));
        // Values that are not finite read the same in every radix.
        const bool valid = (radix >= 2 && radix <= 36) || !std::isfinite(value);
        failUnless((text != nullptr) == valid);
        if (!valid)
            return;
        if (radix == 10)
            failUnless(text->equals(m_core->doubleToString(value)));
        if (value == std::trunc(value) && std::fabs(value) <= kExactIntegers)
            failUnless(parseInt(text, radix) == value);
    }

    // Text exactly when the count is in range; it reads back as a number
    // (rounding may carry the largest to Infinity), the same when not finite.
    // A finite value's text is off by at most half a unit of its last place,
    // a whole unit for the fixed form (below 1 it cuts off where only
    // leading zeros fit). The exponential form shows exactly the digits
    // asked for after the point, and so does the fixed form of a value
    // other than 0.
    void checkDigits(double value, const char* name, int32_t digits, int32_t low, int32_t high)
    {
        String* text = method(value, name, intAtom(digits));
        failUnless((text != nullptr) == (digits >= low && digits <= high));
        if (!text)
            return;
        const double back = numberOf(text);
        if (!std::isfinite(value)) {
            failUnless(sameNumber(back, value));
            return;
        }
        failUnless(!std::isnan(back));
        const Places places = placesOf(text);
        const bool fixed = name[2] == 'F';
        if (fixed ? value != 0 : name[2] == 'E')
            failUnless(places.fraction == digits);
        const double unit = std::pow(10.0, places.exponent - places.fraction) * (fixed ? 1.0 : 0.5);
        const double slack = 4 * std::numeric_limits<double>::epsilon() * std::fmax(std::fabs(value), std::fabs(back));
        failUnless(std::isinf(back) || std::fabs(back - value) <= unit * (1 + 1e-9) + slack);
    }

    // The digits after the point and the exponent of a number's text.
    struct Places {
        int32_t fraction = 0;
        int32_t exponent = 0;
    };
    static Places placesOf(String* text)
    {
        Places places;
        int32_t i = 0;
        const int32_t length = text->length();
        while (i < length && text->charCodeAtIndex(i) != '.' && text->charCodeAtIndex(i) != 'e')
            ++i;
        if (i < length && text->charCodeAtIndex(i) == '.') {
            for (++i; i < length && text->charCodeAtIndex(i) != 'e'; ++i)
                ++places.fraction;
        }
        if (i < length)
            places.exponent = int32_t(std::strtol(StringUtf8View(text->substring(i + 1, length)).c_str(), nullptr, 10));
        return places;
    }

    ScriptCalls m_calls;
    VmCore* m_core;
    Atom m_global;
    VmObject* m_numberClass;
};

} // namespace
} // namespace razuvez

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace razuvez;
    if (size < 2 || size > kMaxInput)
        return 0;
    FuzzedBuiltinCore::run([&](Toplevel* toplevel) {
        NumberTexts numbers(toplevel);
        const int32_t radix = radixOf(data[0]);
        const int32_t digits = digitsOf(data[1]);
        String* text = toplevel->core()->newStringFromUtf8(reinterpret_cast<const char*>(data + 2), int32_t(size - 2));
        const double floatValue = numbers.parseFloat(text);
        const double value = numbers.numberOf(text);
        // Both read a decimal text alike: parseFloat only stops earlier.
        const bool hexadecimal = std::memchr(data + 2, 'x', size - 2) || std::memchr(data + 2, 'X', size - 2);
        failUnless(hexadecimal || std::isnan(floatValue) || std::isnan(value) || floatValue == value);
        numbers.checkValue(floatValue, radix, digits);
        numbers.checkValue(numbers.parseInt(text, radix), radix, digits);
        numbers.checkValue(value, radix, digits);
    });
    return 0;
}
