// The array, hex-colour and colour-transform plug-ins on plain objects and
// bare colour transforms, through FullTween, which activates them.

#include <cmath>

#include <optional>

#include "player/core/vm/CodeContextScope.h"
#include "tests/game/tween/TweenLibraryFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Checks what the array and colour plug-ins write to their targets and which targets they refuse.
// Two routes are used: tweenAt builds a FullTween and seeks it straight to a progress without
// running a frame, while plugin makes a bare plug-in that the test drives itself through its init
// methods and changeFactor. Colour transforms are compared as one string of eight fields, so
// entries that should stay put are checked too. The display-object tests reuse these helpers
// inside the movie's code context.
constexpr const char* kPlugins = "com.glidekit.plugins::";

class ValuePluginsTest : public TweenLibraryFixture {
protected:
    Atom plugin(const char* name) { return make((std::string(kPlugins) + name).c_str(), {}); }
    // A linear tween of the target with the keys, rendered at the progress.
    void tweenAt(Atom target, Atom vars, double progress)
    {
        set(vars, "ease", linear());
        // The duration is 1, so a progress of 0.5 is also the local time in seconds.
        seek(fullTween(target, 1, vars), progress);
    }
    Atom colorTransform() { return make("zephyl.geom::ColorTransform", {}); }
    std::string fields(Atom transform)
    {
        std::string text;
        for (const char* name : {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier", "redOffset",
                                 "greenOffset", "blueOffset", "alphaOffset"})
            text += (text.empty() ? "" : " ") + field(transform, name);
        return text;
    }
};

TEST_F(ValuePluginsTest, AnArrayTweensTheElementsThatChange)
{
    // The lists' backing arrays live as long as cases because the struct is an aggregate; a
    // constructor taking the lists would leave them dangling.
    const struct {
        const char* name;
        std::initializer_list<Atom> start;
        std::initializer_list<Atom> end;
        const char* halfway;
    } cases[] = {
        {"equal and null elements stay", {number(0), number(5), razuvez::nullObjectAtom},
         {number(10), number(5), number(3)}, "5,5,"},
        {"a shorter end leaves the rest", {number(0), number(2), number(4)}, {number(10)}, "5,2,4"},
        {"a longer end adds nothing", {number(0)}, {number(10), number(20)}, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom values = array(c.start);
        // In the first case 5 is both start and end and the third element starts as null, so only
        // the first moves, from 0 to 5. The null joins as empty text, hence the trailing comma.
        tweenAt(values, plain({{"endArray", array(c.end)}}), 0.5);
        EXPECT_EQ(text(values), c.halfway);
    }
}

TEST_F(ValuePluginsTest, RoundedArrayElementsGoHalfAwayFromZero)
{
    const Atom tween = plugin("EndArrayPlugin");
    const Atom values = array({number(0), number(0), number(0)});
    // Rounding must be on before changeFactor is set, as that write is what stores the elements:
    // 2.5 becomes 3, -2.5 becomes -3 and 0.4 becomes 0.
    run(tween, "init", {values, array({number(5), number(-5), number(0.8)})});
    set(tween, "round", razuvez::trueAtom);
    set(tween, "changeFactor", number(0.5));
    EXPECT_EQ(text(values), "3,-3,0");
}

TEST_F(ValuePluginsTest, ArraysAreRefusedForOtherTargetsAndValues)
{
    const Atom tween = plugin("EndArrayPlugin");
    // First the target is no array, then the value. The plug-in declines by answering false, not
    // by raising.
    EXPECT_EQ(run(tween, "onInitTween", {plain({}), array({}), razuvez::nullObjectAtom}), razuvez::falseAtom);
    EXPECT_EQ(run(tween, "onInitTween", {array({}), plain({}), razuvez::nullObjectAtom}), razuvez::falseAtom);
}

TEST_F(ValuePluginsTest, ColoursBlendChannelByChannel)
{
    // Channels drop their fraction: 127.5 becomes 0x7F. In the second case red is everything from
    // bit 16 up, so it runs from 0x1FF to 0x100, 511 to 256, and the 383.5 between them gives
    // 0x17F.
    const struct {
        const char* name;
        double start;
        double end;
        double halfway;
    } cases[] = {
        {"red to blue", 0xFF0000, 0x0000FF, 0x7F007F},
        {"bits above the colour ride in red", 0x01FF0000, 0x01000000, 0x017F0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom target = plain({{"color", number(c.start)}});
        tweenAt(target, plain({{"hexColors", plain({{"color", number(c.end)}})}}), 0.5);
        EXPECT_EQ(numberOf(target, "color"), c.halfway);
    }
}

TEST_F(ValuePluginsTest, AnEqualColourAddsNothingAndAKilledColourStops)
{
    const Atom tween = plugin("HexColorsPlugin");
    const Atom target = plain({{"a", number(0)}, {"b", number(0)}, {"c", number(7)}});
    run(tween, "initColor", {target, string("a"), number(0), number(0xFFFFFF)});
    run(tween, "initColor", {target, string("b"), number(0), number(0xFFFFFF)});
    run(tween, "initColor", {target, string("c"), number(7), number(7)});
    EXPECT_EQ(field(tween, "overwriteProps"), "a,b");
    run(tween, "killProps", {plain({{"a", razuvez::trueAtom}})});
    EXPECT_EQ(field(tween, "overwriteProps"), "b");
    set(tween, "changeFactor", number(1));
    // A killed colour is neither finished nor carried on: it keeps its 0 while the other one
    // reaches white.
    EXPECT_EQ(numberOf(target, "a"), 0);
    EXPECT_EQ(numberOf(target, "b"), 0xFFFFFF);
}

TEST_F(ValuePluginsTest, AColourTransformEndsAtItsShorthandsValues)
{
    // For a tint the multipliers end at 1 - amount and the offsets at colour * amount: 255 * 0.5 =
    // 127.5. Brightness 0.5 and 1.5 lie equally far from 1 and share the multiplier 0.5; only the
    // brighter one adds an offset, 255 * 0.5. Exposure 2 leaves the multipliers at 1 and adds 255
    // * (2 - 1).
    const struct {
        const char* name;
        Atom value;
        const char* end;
    } cases[] = {
        {"color with tintAmount", plain({{"color", number(0xFF0000)}, {"tintAmount", number(0.5)}}),
         "0.5 0.5 0.5 1 127.5 0 0 0"},
        {"tint", plain({{"tint", number(0xFF0000)}}), "0 0 0 1 255 0 0 0"},
        {"exposure 2", plain({{"exposure", number(2)}}), "1 1 1 1 255 255 255 0"},
        {"brightness 0.5", plain({{"brightness", number(0.5)}}), "0.5 0.5 0.5 1 0 0 0 0"},
        {"brightness 1.5", plain({{"brightness", number(1.5)}}), "0.5 0.5 0.5 1 127.5 127.5 127.5 0"},
        {"redOffset alone", plain({{"redOffset", number(100)}}), "1 1 1 1 100 0 0 0"},
        // No tint colour leaves nothing to scale: the offsets stay.
        {"tintAmount without a colour", plain({{"tintAmount", number(0.5)}}), "0.5 0.5 0.5 1 0 0 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new transform, since a tween leaves its end values in the target.
        const Atom transform = colorTransform();
        tweenAt(transform, plain({{"colorTransform", c.value}}), 1);
        EXPECT_EQ(fields(transform), c.end);
    }
}

TEST_F(ValuePluginsTest, ABareColourTransformIsWrittenAtEveryRender)
{
    const Atom transform = colorTransform();
    tweenAt(transform, plain({{"colorTransform", plain({{"tint", number(0xFF0000)}})}}), 0.5);
    // Half of a full tint: the colour multipliers fall from 1 to 0.5 and red rises to 127.5,
    // keeping the fraction that a display object would drop.
    EXPECT_EQ(fields(transform), "0.5 0.5 0.5 1 127.5 0 0 0");
}

TEST_F(ValuePluginsTest, ColourPluginsRefuseOtherTargets)
{
    for (const char* name : {"TintPlugin", "RemoveTintPlugin", "ColorTransformPlugin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run(plugin(name), "onInitTween", {plain({}), plain({}), razuvez::nullObjectAtom}), razuvez::falseAtom);
    }
}

// Display objects' colour transforms are read and written through their
// transform.
class DisplayColourPluginsTest : public ValuePluginsTest {
protected:
    void SetUp() override
    {
        ValuePluginsTest::SetUp();
        // Entered after the base SetUp, as it uses the core and the movie, and left in TearDown
        // before the base tears down.
        movieCode.emplace(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
    }
    void TearDown() override
    {
        movieCode.reset();
        ValuePluginsTest::TearDown();
    }

    Atom sprite() { return make("zephyl.display::Sprite", {}); }
    Atom colorOf(Atom object) { return get(get(object, "transform"), "colorTransform"); }

    // Display objects belong to the movie's code.
    std::optional<coreplayer::CodeContextScope> movieCode;
};

TEST_F(DisplayColourPluginsTest, ATintBlendsTowardTheColourAndAlphaStays)
{
    const Atom object = sprite();
    set(object, "alpha", number(0.5));
    tweenAt(object, plain({{"tint", number(0xFF0000)}}), 0.5);
    // The display object keeps whole offsets: 127.5 is stored as 127.
    EXPECT_EQ(fields(colorOf(object)), "0.5 0.5 0.5 0.5 127 0 0 0");
}

TEST_F(DisplayColourPluginsTest, RemovingATintGoesBackToTheIdentityKeepingAlpha)
{
    for (const char* key : {"tint", "removeTint"}) {
        SCOPED_TRACE(key);
        const Atom object = sprite();
        // The tint runs to its end first and alpha is lowered after it, so the removal has to keep
        // the alpha it finds: the colour multipliers return to 1, green's offset to 0 and alpha
        // stays 0.5.
        tweenAt(object, plain({{"tint", number(0x00FF00)}}), 1);
        set(object, "alpha", number(0.5));
        const Atom vars = plain({});
        set(vars, key, std::string(key) == "tint" ? razuvez::nullObjectAtom : razuvez::trueAtom);
        tweenAt(object, vars, 1);
        EXPECT_EQ(fields(colorOf(object)), "1 1 1 0.5 0 0 0 0");
    }
}

TEST_F(DisplayColourPluginsTest, EachRenderWritesAFreshColourTransform)
{
    const Atom object = sprite();
    // Kept from before the tween to show that its redOffset stays 0 while the sprite's reaches 50,
    // half of 100.
    const Atom before = colorOf(object);
    tweenAt(object, plain({{"colorTransform", plain({{"redOffset", number(100)}})}}), 0.5);
    EXPECT_NE(colorOf(object), before);
    EXPECT_EQ(field(colorOf(object), "redOffset"), "50");
    EXPECT_EQ(field(before, "redOffset"), "0");
}

} // namespace
} // namespace vyr::game::test
