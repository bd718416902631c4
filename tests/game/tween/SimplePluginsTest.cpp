// The simple plug-ins on plain objects shaped like their targets.

#include <numbers>

#include "tests/game/tween/PluginTestSupport.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class SimplePluginsTest : public PluginFixture {
protected:
    Atom soundTransform(double volume)
    {
        const Atom transformClass = definition("zephyl.media::SoundTransform");
        razuvez::Atom argv[2] = {transformClass, number(volume)};
        return razuvez::atomObject(transformClass)->construct(1, argv);
    }
    bool visible(Atom target) { return text(get(target, "visible")) == "true"; }
};

TEST_F(SimplePluginsTest, VolumeFadesAChannelThroughItsSoundTransform)
{
    activate({plugin("VolumePlugin")});
    const struct {
        const char* name;
        Atom end;
        double halfway;
        double last;
    } cases[] = {
        {"absolute", number(1), 0.6, 1},
        {"relative", string("+0.25"), 0.325, 0.45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom channel = plain({{"soundTransform", soundTransform(0.2)}});
        to(channel, 1, plain({{"volume", c.end}, {"ease", linear()}}));
        frame(500);
        EXPECT_NEAR(numberOf(get(channel, "soundTransform"), "volume"), c.halfway, 1e-12);
        frame(500);
        EXPECT_NEAR(numberOf(get(channel, "soundTransform"), "volume"), c.last, 1e-12);
    }
}

TEST_F(SimplePluginsTest, AutoAlphaShowsTheTargetExactlyWhileItsAlphaIsNotZero)
{
    activate({plugin("AutoAlphaPlugin")});
    const struct {
        double from;
        double to;
        bool visibleHalfway;
        bool visibleAtTheEnd;
    } cases[] = {{1, 0, true, false}, {0, 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const Atom target = plain({{"alpha", number(c.from)}, {"visible", razuvez::booleanAtom(c.from != 0)}});
        to(target, 1, plain({{"autoAlpha", number(c.to)}, {"ease", linear()}}));
        frame(500);
        EXPECT_EQ(visible(target), c.visibleHalfway);
        frame(500);
        EXPECT_EQ(visible(target), c.visibleAtTheEnd);
    }
}

TEST_F(SimplePluginsTest, AutoAlphaLeavesVisibilityToATweenThatTookIt)
{
    EXPECT_EQ(text(tweenCall("com.glidekit::OverwriteManager", "init", {razuvez::intAtom(2)})), "2");
    activate({plugin("AutoAlphaPlugin"), plugin("VisiblePlugin")});
    const Atom target = plain({{"alpha", number(1)}, {"visible", razuvez::trueAtom}});
    to(target, 2, plain({{"autoAlpha", number(0)}, {"ease", linear()}}));
    frame(500);
    to(target, 1, plain({{"visible", razuvez::trueAtom}}));
    frame(1500);
    EXPECT_DOUBLE_EQ(numberOf(target, "alpha"), 0);
    EXPECT_TRUE(visible(target));
}

TEST_F(SimplePluginsTest, VisibleSwitchesAtTheEndOrForAFromTweenAtTheStart)
{
    activate({plugin("VisiblePlugin")});
    const Atom target = plain({{"visible", razuvez::trueAtom}});
    to(target, 1, plain({{"visible", razuvez::falseAtom}}));
    frame(500);
    EXPECT_TRUE(visible(target));
    frame(500);
    EXPECT_FALSE(visible(target));

    const Atom shown = plain({{"visible", razuvez::trueAtom}});
    tweenCall(kBasicTween, "from", {shown, number(1), plain({{"visible", razuvez::falseAtom}})});
    EXPECT_FALSE(visible(shown)) << "hidden at the start";
    frame(500);
    EXPECT_TRUE(visible(shown)) << "restored once it runs";
}

TEST_F(SimplePluginsTest, ShortRotationTurnsTheShorterWay)
{
    activate({plugin("ShortRotationPlugin")});
    const struct {
        const char* name;
        double start;
        double end;
        bool useRadians;
        double turn;
    } cases[] = {
        {"10 to 350", 10, 350, false, -20},
        {"0 to 540", 0, 540, false, -180},
        {"0 to 1.5 pi in radians", 0, 1.5 * std::numbers::pi, true, -std::numbers::pi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom target = plain({{"rotation", number(c.start)}});
        const Atom angles = plain({{"rotation", number(c.end)}});
        if (c.useRadians)
            toplevel->setPublicProperty(angles, core->internCString("useRadians"), razuvez::trueAtom);
        to(target, 1, plain({{"shortRotation", angles}, {"ease", linear()}}));
        frame(500);
        EXPECT_NEAR(numberOf(target, "rotation"), c.start + c.turn / 2, 1e-12);
        frame(500);
        EXPECT_NEAR(numberOf(target, "rotation"), c.start + c.turn, 1e-12);
    }
}

TEST_F(SimplePluginsTest, PlugInsRefuseWhatTheirKeyCannotDrive)
{
    activate({plugin("ShortRotationPlugin"), plugin("FramePlugin"), plugin("FrameLabelPlugin")});
    const struct {
        const char* key;
        Atom value;
    } cases[] = {
        {"shortRotation", number(90)},
        {"frame", number(10)},
        {"frameLabel", string("end")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Atom target = plain({{"rotation", number(0)}});
        const Atom vars = plain({});
        toplevel->setPublicProperty(vars, core->internCString(c.key), c.value);
        const Atom tween = to(target, 1, vars);
        frame(100);
        EXPECT_EQ(text(get(get(get(tween, "propTweenLookup"), c.key), "isPlugin")), "false");
        EXPECT_DOUBLE_EQ(numberOf(target, "rotation"), 0);
    }
}

TEST_F(SimplePluginsTest, RoundPropsMakesAPlugInOfSeveralPropertiesRound)
{
    activate({plugin("AutoAlphaPlugin"), plugin("RoundPropsPlugin")});
    const Atom target = plain({{"alpha", number(1)}, {"visible", razuvez::trueAtom}});
    to(target, 1, plain({{"autoAlpha", number(0)}, {"roundProps", array({string("alpha")})}, {"ease", linear()}}));
    frame(400);
    EXPECT_DOUBLE_EQ(numberOf(target, "alpha"), 1);
    frame(200);
    EXPECT_DOUBLE_EQ(numberOf(target, "alpha"), 0);
}

} // namespace
} // namespace vyr::game::test
