// The ease functions, called by name through the VM as game code passes
// them to its tweens.

#include <cmath>

#include "tests/game/tween/GameBlockFixture.h"

namespace vyr::game::test {
namespace {

// Calls the ease functions by class and function name with a time, a start, a change and a
// duration, and compares the number that comes back. Most figures use start 0, change 1 and
// duration 1, for which the result is the plain ratio. Other tests use start 10, change 20 and
// duration 2, where a result is 10 plus 20 times the ratio, so an argument used in the wrong place
// would show.
class EasingTest : public GameBlockFixture {
protected:
    double ease(const char* className, const char* function, double t, double b, double c, double d)
    {
        const std::string qualified = std::string("com.glidekit.easing::") + className;
        razuvez::Atom answer = razuvez::undefinedAtom;
        const coreplayer::RaisedError error = raised(
            [&] { answer = call(definition(qualified.c_str()), function, {number(t), number(b), number(c), number(d)}); });
        // This check does not stop the function. After an error the answer is still undefined,
        // which converts to NaN, so the caller's comparison fails as well.
        EXPECT_FALSE(error.raised) << error.text;
        return core->convertToNumber(answer);
    }
};

TEST_F(EasingTest, EveryFunctionAtAQuarterAHalfAndThreeQuartersOfTheWay)
{
    // The columns are the ratios at 0.25, 0.5 and 0.75. Cubic easeIn, for example, gives 0.25 *
    // 0.25 * 0.25 = 0.015625. The Back rows leave the range from 0 to 1 on purpose: their curves
    // swing past an end.
    const struct {
        const char* className;
        const char* function;
        double at[3];
    } cases[] = {
        {"Linear", "easeNone", {0.25, 0.5, 0.75}},
        {"Linear", "easeIn", {0.25, 0.5, 0.75}},
        {"Linear", "easeOut", {0.25, 0.5, 0.75}},
        {"Linear", "easeInOut", {0.25, 0.5, 0.75}},
        {"Sine", "easeIn", {0.07612, 0.292893, 0.617317}},
        {"Sine", "easeOut", {0.382683, 0.707107, 0.92388}},
        {"Sine", "easeInOut", {0.146447, 0.5, 0.853553}},
        {"Back", "easeIn", {-0.064137, -0.087698, 0.18259}},
        {"Back", "easeOut", {0.81741, 1.087697, 1.064137}},
        {"Back", "easeInOut", {-0.099682, 0.5, 1.099682}},
        {"Circ", "easeIn", {0.031754, 0.133975, 0.338562}},
        {"Circ", "easeOut", {0.661438, 0.866025, 0.968246}},
        {"Circ", "easeInOut", {0.066987, 0.5, 0.933013}},
        {"Cubic", "easeIn", {0.015625, 0.125, 0.421875}},
        {"Cubic", "easeOut", {0.578125, 0.875, 0.984375}},
        {"Cubic", "easeInOut", {0.0625, 0.5, 0.9375}},
    };
    // The table's figures are cut to six decimals.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.function);
        EXPECT_NEAR(ease(c.className, c.function, 0.25, 0, 1, 1), c.at[0], 1e-6);
        EXPECT_NEAR(ease(c.className, c.function, 0.5, 0, 1, 1), c.at[1], 1e-6);
        EXPECT_NEAR(ease(c.className, c.function, 0.75, 0, 1, 1), c.at[2], 1e-6);
        // Both ends give the start and the end value.
        EXPECT_NEAR(ease(c.className, c.function, 0, 10, 20, 2), 10, 1e-12);
        // At the full duration the result is start plus change, 10 + 20 = 30.
        EXPECT_NEAR(ease(c.className, c.function, 2, 10, 20, 2), 30, 1e-12);
    }
}

TEST_F(EasingTest, AStartChangeAndDurationOtherThanTheUnitOnes)
{
    EXPECT_DOUBLE_EQ(ease("Linear", "easeNone", 0.5, 10, 20, 2), 15);
    // The time is a quarter of the duration: 1 - 0.75 * 0.75 * 0.75 = 0.578125, and 10 + 20 *
    // 0.578125 = 21.5625.
    EXPECT_DOUBLE_EQ(ease("Cubic", "easeOut", 0.5, 10, 20, 2), 21.5625);
    EXPECT_NEAR(ease("Back", "easeOut", 0.5, 10, 20, 2), 26.348194, 5e-7);
}

TEST_F(EasingTest, TheMiddleAndANaNTakeTheSecondHalfOfTheInOutFormulas)
{
    // At the middle both halves give b + c / 2; with NaN only the second half
    // can answer, and a NaN propagates through either.
    for (const char* className : {"Back", "Circ", "Cubic"}) {
        SCOPED_TRACE(className);
        EXPECT_DOUBLE_EQ(ease(className, "easeInOut", 1, 10, 20, 2), 20);
        // Comparisons with NaN are false, so a condition asking for the first half fails and the
        // second formula runs.
        EXPECT_TRUE(std::isnan(ease(className, "easeInOut", NAN, 10, 20, 2)));
    }
}

TEST_F(EasingTest, TheClassesKeepTheirConstants)
{
    EXPECT_EQ(text(get(definition("com.glidekit.easing::Linear"), "power")), "0");
    EXPECT_EQ(text(get(definition("com.glidekit.easing::Cubic"), "power")), "2");
}

} // namespace
} // namespace vyr::game::test
