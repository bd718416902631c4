/*
 * Calls the MathClass natives directly with C++ doubles and atoms and checks the corner cases of
 * their arithmetic: signed zeros, NaN, rounding and the range of random. The max and min helpers
 * split their input as the natives take it, two doubles followed by an array of further atoms and
 * its length. CountingValue stands in for an argument whose conversion can be observed, and
 * sameDouble does the comparisons that plain equality cannot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vm/builtins/ValueClassFixture.h"

namespace razuvez {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// An object that counts its conversions to a number.
class CountingValue : public VmObject {
public:
    CountingValue(DispatchTable* table, double value) : VmObject(table, nullptr), m_value(value) {}

    // Converting the object to a number goes through this method, so the counter tells whether a
    // native looked at the argument at all.
    Atom defaultValue() override
    {
        ++conversions;
        return core()->atomFromDouble(m_value);
    }

    int conversions = 0;

private:
    double m_value;
};

// With ==, 0.0 equals -0.0 and NaN differs from itself. This helper turns both around: (0.0, -0.0)
// is false because the sign bits differ, and (NaN, NaN) is true.
bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

class MathClassTest : public ValueClassFixture {
protected:
    CountingValue* countingValue(double value)
    {
        // The plain object is made only to borrow its dispatch table.
        VmObject* any = newObject();
        return hold(new (gc) CountingValue(any->dispatchTable(), value));
    }

    double max(double x, double y, std::vector<Atom> rest = {})
    {
        return MathClass::max(mathClass, x, y, rest.data(), int32_t(rest.size()), nullptr);
    }
    double min(double x, double y, std::vector<Atom> rest = {})
    {
        return MathClass::min(mathClass, x, y, rest.data(), int32_t(rest.size()), nullptr);
    }
};

TEST_F(MathClassTest, MaxAndMinOrderSignedZerosAndStopAtNaN)
{
    struct Case {
        const char* what;
        double maxResult;
        double minResult;
        double x;
        double y;
        std::vector<Atom> rest;
    };
    // Further arguments are converted one after another: in the last row '5' becomes 5, then 'x'
    // becomes NaN, which decides both results. Zeros are ordered with -0 below 0, so (-0, -0, 0)
    // has the maximum 0 and the minimum -0.
    const std::vector<Case> cases = {
        {"(0, -0)", 0.0, -0.0, 0.0, -0.0, {}},
        {"(-0, 0)", 0.0, -0.0, -0.0, 0.0, {}},
        {"(-0, -0)", -0.0, -0.0, -0.0, -0.0, {}},
        {"(1, 2, 3, -4)", 3, -4, 1, 2, {intAtom(3), intAtom(-4)}},
        {"(-0, -0, 0)", 0.0, -0.0, -0.0, -0.0, {intAtom(0)}},
        {"(0, 0, -0)", 0.0, -0.0, 0.0, 0.0, {number(-0.0)}},
        {"(NaN, 1)", kNaN, kNaN, kNaN, 1, {}},
        {"(1, NaN)", kNaN, kNaN, 1, kNaN, {}},
        {"(1, 2, '5', 'x')", kNaN, kNaN, 1, 2, {str("5"), str("x")}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameDouble(max(c.x, c.y, c.rest), c.maxResult)) << c.what;
        EXPECT_TRUE(sameDouble(min(c.x, c.y, c.rest), c.minResult)) << c.what;
    }
    // Without arguments each gets its declared defaults.
    EXPECT_EQ(max(-kInfinity, -kInfinity), -kInfinity);
    EXPECT_EQ(min(kInfinity, kInfinity), kInfinity);
}

TEST_F(MathClassTest, ValuesAfterANaNAreNotConverted)
{
    CountingValue* value = countingValue(7);
    EXPECT_TRUE(std::isnan(max(kNaN, 1, {value->toAtom()})));
    // The NaN may come from the leading doubles, as above, from a number in the rest, or from a
    // string that does not parse, as below. In all three cases the object behind it must stay
    // untouched.
    EXPECT_TRUE(std::isnan(max(1, 2, {number(kNaN), value->toAtom()})));
    EXPECT_TRUE(std::isnan(min(1, 2, {str("x"), value->toAtom()})));
    EXPECT_EQ(value->conversions, 0);
    // The counterpart without a NaN: the object is converted exactly once and its 7 wins, which
    // shows that the counter does work.
    EXPECT_EQ(max(1, 2, {value->toAtom()}), 7);
    EXPECT_EQ(value->conversions, 1);
}

TEST_F(MathClassTest, TwoArgumentFormsGiveTheFirstOfEqualZerosUnderTheCompatibilityBit)
{
    // Swapping the two zeros does not change the answer: _max gives 0.0 both ways and _min gives
    // -0.0 both ways.
    EXPECT_TRUE(sameDouble(MathClass::_max(mathClass, 0.0, -0.0, nullptr), 0.0));
    EXPECT_TRUE(sameDouble(MathClass::_max(mathClass, -0.0, 0.0, nullptr), 0.0));
    EXPECT_TRUE(sameDouble(MathClass::_min(mathClass, -0.0, 0.0, nullptr), -0.0));
    EXPECT_TRUE(sameDouble(MathClass::_min(mathClass, 0.0, -0.0, nullptr), -0.0));
    EXPECT_EQ(MathClass::_max(mathClass, 3, 2, nullptr), 3);
    EXPECT_EQ(MathClass::_min(mathClass, 3, 2, nullptr), 2);
    EXPECT_TRUE(std::isnan(MathClass::_max(mathClass, kNaN, 2, nullptr)));
    EXPECT_TRUE(std::isnan(MathClass::_min(mathClass, 2, kNaN, nullptr)));
}

TEST_F(MathClassTest, RoundAddsAHalfAndFloorsWithoutNegativeZero)
{
    struct Case {
        double x;
        double expected;
    };
    // The result is floor(x + 0.5): -2.5 gives floor(-2.0) = -2, and -0.4 gives floor(0.1) = 0.
    // For 0.49999999999999994 the sum itself rounds to 1.0 in double arithmetic, so the answer is
    // 1 and not 0.
    const Case cases[] = {
        {-0.4, 0.0}, {-0.5, 0.0}, {-0.0, 0.0}, {2.5, 3}, {-2.5, -2}, {0.49999999999999994, 1}, {kNaN, kNaN},
        {-kInfinity, -kInfinity},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameDouble(MathClass::round(mathClass, c.x, nullptr), c.expected)) << c.x;
}

TEST_F(MathClassTest, RandomStaysInTheUnitIntervalForMathAndNumber)
{
    for (int i = 0; i < 2000; ++i) {
        // Number offers the same native, so it is run with either class object as the receiver.
        for (ClassClosure* receiver : std::initializer_list<ClassClosure*>{mathClass, numberClass}) {
            const double r = MathClass::random(receiver, nullptr);
            EXPECT_GE(r, 0.0);
            EXPECT_LT(r, 1.0);
        }
    }
}

TEST_F(MathClassTest, MathIsNeitherAFunctionNorAConstructor)
{
    attachDebugger();
    // Slot 0 is the receiver and is not counted, hence an argument count of 0 with an array of
    // one.
    Atom argv[1] = {nullObjectAtom};
    EXPECT_EQ(errorOf([&] { mathClass->call(0, argv); }), 1075);
    EXPECT_EQ(lastMessage(), "Error #1075: Math is not a function.");
    EXPECT_EQ(errorOf([&] { mathClass->construct(0, argv); }), 1076);
    EXPECT_EQ(lastMessage(), "Error #1076: Math is not a constructor.");
}

} // namespace
} // namespace razuvez
