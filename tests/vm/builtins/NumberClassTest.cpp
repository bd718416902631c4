/*
 * Tests the natives behind Number, int, uint and Boolean without running any script. The convert
 * and radixText helpers call the formatting natives, and callClass runs a class object either as a
 * function or as a constructor so that both routes can share one table. Tables that mix results
 * and errors use a null expected text to mean that the call must raise, and errorOf turns the
 * raised error into its number, with 0 for none.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "vm/builtins/ValueClassFixture.h"

namespace razuvez {
namespace {

constexpr double kNumberNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNumberInfinity = std::numeric_limits<double>::infinity();

class NumberClassTest : public ValueClassFixture {
protected:
    String* convert(double x, int32_t precision, int32_t mode)
    {
        return NumberClass::_convert(numberClass, x, precision, mode, nullptr);
    }
    String* radixText(double x, int32_t radix)
    {
        return NumberClass::_numberToString(numberClass, x, radix, nullptr);
    }
    // With argc 0 the value still sits in the array but is not an argument. That is how the cases
    // tell Number() from Number(undefined).
    Atom callClass(ClassClosure* c, bool construct, int32_t argc, Atom value = 0)
    {
        Atom argv[2] = {nullObjectAtom, value};
        return construct ? c->construct(argc, argv) : c->call(argc, argv);
    }
};

TEST_F(NumberClassTest, ConvertChecksThePrecisionRangeOfEachMode)
{
    struct Case {
        double x;
        int32_t precision;
        int32_t mode;
        const char* expected; // null: RangeError 1002
    };
    // Fixed and exponential accept 0 to 20 digits after the point, precision accepts 1 to 21
    // significant digits. The upper limits meet: 1.5 with 20 decimals and 1.5 with 21 significant
    // digits give the same text. A tie rounds up, so 1.5 with no decimals is "2". NaN and the
    // infinities are written by name whatever the mode.
    const Case cases[] = {
        {1.5, 0, NumberClass::kFixed, "2"},
        {1.5, 20, NumberClass::kFixed, "1.50000000000000000000"},
        {1.5, 21, NumberClass::kFixed, nullptr},
        {1.5, -1, NumberClass::kFixed, nullptr},
        {1.5, -1, NumberClass::kExponential, nullptr},
        {123.456, 2, NumberClass::kExponential, "1.23e+2"},
        {1.5, 0, NumberClass::kPrecision, nullptr},
        {1.5, 22, NumberClass::kPrecision, nullptr},
        {1.5, 1, NumberClass::kPrecision, "2"},
        {1.5, 21, NumberClass::kPrecision, "1.50000000000000000000"},
        {kNumberNaN, 3, NumberClass::kFixed, "NaN"},
        {-kNumberInfinity, 3, NumberClass::kPrecision, "-Infinity"},
    };
    for (const Case& c : cases) {
        // Stays null if the call raises, so the text is read only in the branch that expects one.
        String* result = nullptr;
        const int32_t error = errorOf([&] { result = convert(c.x, c.precision, c.mode); });
        if (c.expected) {
            EXPECT_EQ(error, 0) << c.x << " " << c.precision << " mode " << c.mode;
            EXPECT_EQ(text(result), c.expected) << c.x << " " << c.precision << " mode " << c.mode;
        } else {
            EXPECT_EQ(error, 1002) << c.x << " " << c.precision << " mode " << c.mode;
        }
    }
}

TEST_F(NumberClassTest, RangeErrorsCarryTheirMessages)
{
    // The debugger is attached before the errors are raised because this test compares whole
    // message texts, not just error numbers.
    attachDebugger();
    EXPECT_EQ(errorOf([&] { convert(1.5, 21, NumberClass::kFixed); }), 1002);
    EXPECT_EQ(lastMessage(), "Error #1002: Number.toPrecision has a range of 1 to 21. Number.toFixed and "
                             "Number.toExponential have a range of 0 to 20. Specified value is not within "
                             "expected range.");
    // Unlike the precision message, which is fixed, this one quotes the rejected value.
    EXPECT_EQ(errorOf([&] { radixText(10, 37); }), 1003);
    EXPECT_EQ(lastMessage(), "Error #1003: The radix argument must be between 2 and 36; got 37.");
}

TEST_F(NumberClassTest, NumberToStringWritesTheIntegerPartInTheRadix)
{
    struct Case {
        double x;
        int32_t radix;
        const char* expected; // null: RangeError 1003
    };
    // The fraction is cut off before the digits are written: 255.9 becomes 255, which is 15 * 16 +
    // 15, or "ff". -0.5 becomes plain "0" with no sign. Radix 10 is different and keeps the
    // fraction, as 12.5 shows. NaN and the infinities are answered before the radix is checked, so
    // even 99 and 1 raise nothing for them.
    const Case cases[] = {
        {255, 16, "ff"},
        {255.9, 16, "ff"},
        {-255, 16, "-ff"},
        {0.5, 2, "0"},
        {-0.5, 2, "0"},
        {35, 36, "z"},
        {12.5, 10, "12.5"},
        {kNumberNaN, 2, "NaN"},
        {kNumberInfinity, 99, "Infinity"},
        {-kNumberInfinity, 1, "-Infinity"},
        {10, 37, nullptr},
        {10, 1, nullptr},
        {10, 0, nullptr},
    };
    for (const Case& c : cases) {
        String* result = nullptr;
        const int32_t error = errorOf([&] { result = radixText(c.x, c.radix); });
        if (c.expected) {
            EXPECT_EQ(error, 0) << c.x << " radix " << c.radix;
            EXPECT_EQ(text(result), c.expected) << c.x << " radix " << c.radix;
        } else {
            EXPECT_EQ(error, 1003) << c.x << " radix " << c.radix;
        }
    }
}

TEST_F(NumberClassTest, MinValueIsTheSmallestSubnormal)
{
    // Bit pattern 1 is a zero exponent with only the lowest mantissa bit set, which is 2 to the
    // power -1074. Comparing bits leaves no doubt that the value was not flushed to zero.
    EXPECT_EQ(std::bit_cast<uint64_t>(NumberClass::_minValue(numberClass, nullptr)), 1u);
}

TEST_F(NumberClassTest, NumberIntAndUintConvertTheirArgument)
{
    struct Case {
        const char* what;
        ClassClosure* classObject;
        int32_t argc;
        Atom value;
        double expected;
    };
    // int and uint drop the fraction and wrap modulo 2^32. 4294967295 read as a signed value is
    // -1, -2147483649 + 4294967296 is 2147483647, and 4294967296 as uint is 0. NaN and undefined
    // become 0.
    const Case cases[] = {
        {"Number()", numberClass, 0, 0, 0},
        {"Number('1.5')", numberClass, 1, str("1.5"), 1.5},
        {"Number(true)", numberClass, 1, trueAtom, 1},
        {"int()", intClass, 0, 0, 0},
        {"int(4294967295)", intClass, 1, number(4294967295.0), -1},
        {"int('12.7')", intClass, 1, str("12.7"), 12},
        {"int(-2147483649)", intClass, 1, number(-2147483649.0), 2147483647},
        {"int(NaN)", intClass, 1, number(kNumberNaN), 0},
        {"uint()", uintClass, 0, 0, 0},
        {"uint(-1)", uintClass, 1, intAtom(-1), 4294967295.0},
        {"uint(4294967296)", uintClass, 1, number(4294967296.0), 0},
        {"uint(undefined)", uintClass, 1, undefinedAtom, 0},
    };
    for (const Case& c : cases) {
        for (bool construct : {false, true}) {
            const Atom result = callClass(c.classObject, construct, c.argc, c.value);
            // Even with construct the result is a primitive number and not an object wrapped
            // around one.
            EXPECT_TRUE(isNumberAtom(result)) << c.what;
            EXPECT_EQ(core->convertToNumber(result), c.expected) << c.what;
        }
    }
    // The comparison is on the atom itself: Number() answers the integer zero, not a zero stored
    // as a double.
    EXPECT_EQ(callClass(numberClass, false, 0), zeroIntAtom);
    // An undefined that is actually passed converts to NaN, unlike the missing argument above.
    EXPECT_TRUE(std::isnan(core->convertToNumber(callClass(numberClass, false, 1, undefinedAtom))));
}

TEST_F(NumberClassTest, BooleanGivesAPrimitiveBoolean)
{
    for (bool construct : {false, true}) {
        EXPECT_EQ(callClass(booleanClass, construct, 0), falseAtom);
        EXPECT_EQ(callClass(booleanClass, construct, 1, str("")), falseAtom);
        // Only the empty string converts to false, so the text "false" is true.
        EXPECT_EQ(callClass(booleanClass, construct, 1, str("false")), trueAtom);
        EXPECT_EQ(callClass(booleanClass, construct, 1, intAtom(0)), falseAtom);
        EXPECT_EQ(callClass(booleanClass, construct, 1, newObject()->toAtom()), trueAtom);
    }
}

TEST_F(NumberClassTest, ValueClassesMakeNoInstancesThemselves)
{
    for (ClassClosure* c : std::initializer_list<ClassClosure*>{numberClass, intClass, uintClass, booleanClass}) {
        // The class calls above give primitives, so the instance factory saved in these classes is
        // the one for classes that cannot be instantiated.
        EXPECT_EQ(c->savedInstanceFactory(), &ClassClosure::impossibleInstanceFactory);
        EXPECT_EQ(c->prototype()->delegate(), objectClass->prototype());
    }
}

} // namespace
} // namespace razuvez
