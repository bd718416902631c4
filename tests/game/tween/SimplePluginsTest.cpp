// The simple plug-ins on plain objects shaped like their targets.

#include <numbers>

#include "tests/game/tween/PluginTestSupport.h"
#include "tests/player/display/NodeLookup.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Checks plug-ins by the values they leave on a target at chosen frames, mostly halfway and at the
// end of a linear tween. Most targets are plain objects with just the fields a plug-in looks for,
// while the frame plug-ins need a real clip, which the second fixture places on the root. A test
// activates its plug-ins before it makes a tween, and the tables run their cases one after another
// on the same player.
class SimplePluginsTest : public PluginFixture {
protected:
    // The class goes in as the first element and is left out of the count, so the constructor sees
    // the volume as its single argument.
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
    // From 0.2, the absolute end 1 passes (0.2 + 1) / 2 = 0.6. The relative string ends at 0.2 +
    // 0.25 = 0.45 and passes 0.325.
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
        // The transform is read from the channel again at every check, so the test holds whether
        // the plug-in changes that object or puts another in its place.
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
        // The target starts hidden when its alpha is 0, so the second case shows that the plug-in
        // turns visibility on as soon as alpha has risen, not only at the end.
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
    // The overwrite mode has to be set before the tweens start, since the test depends on the
    // second one taking visible away from the first.
    EXPECT_EQ(text(tweenCall("com.glidekit::OverwriteManager", "init", {razuvez::intAtom(2)})), "2");
    activate({plugin("AutoAlphaPlugin"), plugin("VisiblePlugin")});
    const Atom target = plain({{"alpha", number(1)}, {"visible", razuvez::trueAtom}});
    to(target, 2, plain({{"autoAlpha", number(0)}, {"ease", linear()}}));
    frame(500);
    to(target, 1, plain({{"visible", razuvez::trueAtom}}));
    // This brings the first tween to its full 2 s and alpha to 0, where autoAlpha alone would hide
    // the target. It must stay visible because that property now belongs to the other tween, which
    // ended earlier.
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
    // No frame runs between this call and the next check, so the start value must be applied when
    // the tween is made. At 500 ms the target is shown again, well before the tween's end.
    tweenCall(kBasicTween, "from", {shown, number(1), plain({{"visible", razuvez::falseAtom}})});
    EXPECT_FALSE(visible(shown)) << "hidden at the start";
    frame(500);
    EXPECT_TRUE(visible(shown)) << "restored once it runs";
}

TEST_F(SimplePluginsTest, ShortRotationTurnsTheShorterWay)
{
    activate({plugin("ShortRotationPlugin")});
    // The target ends at start plus turn, not at the number given: 10 to 350 is 340 the long way,
    // so it turns by -20 through 0 to -10. From 0 to 540 leaves exactly half a turn after one full
    // circle, and that tie is expected to go backwards, to -180.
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
        // The flag sits among the angles themselves, so the plug-in has to read it as an option
        // and not as a property to turn.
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
    // The first value is a bare number where the plug-in expects an object of angles. The other
    // two keys need a clip, and the target is a plain object.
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
        // A refused key still gets a record, marked as no plug-in, so the tween treats it as an
        // ordinary property.
        EXPECT_EQ(text(get(get(get(tween, "propTweenLookup"), c.key), "isPlugin")), "false");
        EXPECT_DOUBLE_EQ(numberOf(target, "rotation"), 0);
    }
}

TEST_F(SimplePluginsTest, RoundPropsMakesAPlugInOfSeveralPropertiesRound)
{
    activate({plugin("AutoAlphaPlugin"), plugin("RoundPropsPlugin")});
    const Atom target = plain({{"alpha", number(1)}, {"visible", razuvez::trueAtom}});
    to(target, 1, plain({{"autoAlpha", number(0)}, {"roundProps", array({string("alpha")})}, {"ease", linear()}}));
    // Alpha is 0.6 at this point and rounds to 1; 200 ms later it is 0.4 and rounds to 0. Both
    // times avoid the exact half, where a tiny error could tip the result.
    frame(400);
    EXPECT_DOUBLE_EQ(numberOf(target, "alpha"), 1);
    frame(200);
    EXPECT_DOUBLE_EQ(numberOf(target, "alpha"), 0);
}

// A clip of twelve frames whose label "end" stands on frames 3 and 9,
// placed on the root as "clip" and left where the tweens put it.
class LabelledClipTest : public PluginFixture {
protected:
    // A label belongs to the frame closed by the next "frame" line. Two lines before the first
    // label put it on frame 3, and five more after that frame put the second on frame 9.
    std::string firstFrame() const override
    {
        return "sprite 2 frames 12\n"
               "  frame\n  frame\n  label \"end\"\n  frame\n"
               "  frame\n  frame\n  frame\n  frame\n  frame\n"
               "  label \"end\"\n  frame\n  frame\n  frame\n  frame\n"
               "end\n"
               "place 2 depth 1 name \"clip\"\n";
    }

    // A failed EXPECT does not stop the function, so a missing clip is reported and null is
    // returned instead of following a null pointer.
    Atom clip()
    {
        const coreplayer::SObject* node = coreplayer::childNamed(movie->displayNode(), "clip");
        EXPECT_NE(node, nullptr);
        return node ? static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom() : razuvez::nullObjectAtom;
    }

    int32_t currentFrame(Atom clip) { return int32_t(numberOf(clip, "currentFrame")); }
};

TEST_F(LabelledClipTest, FrameAndFrameLabelScrubTheClipToWholeFrames)
{
    activate({plugin("FramePlugin"), plugin("FrameLabelPlugin")});
    // Frame 10.5 passes 1 + 9.5 / 2 = 5.75, rounded to 6, and ends on 11. The label "end" leads to
    // the later of its two frames, 9, with 5 halfway; frame 3 would give 2. An unknown label
    // leaves the clip on frame 1.
    const struct {
        const char* key;
        Atom value;
        int32_t halfway;
        int32_t last;
    } cases[] = {
        {"frame", number(10.5), 6, 11},
        {"frameLabel", string("end"), 5, 9},
        {"frameLabel", string("nowhere"), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << text(c.value));
        const Atom target = clip();
        // The cases share one clip, and the halfway frames are worked out from frame 1, so the
        // clip is sent back there first.
        call(target, "gotoAndStop", {razuvez::intAtom(1)});
        const Atom vars =
            plain({{"ease", linear()}, {"onComplete", recorder()}, {"onCompleteParams", array({string("done")})}});
        toplevel->setPublicProperty(vars, core->internCString(c.key), c.value);
        to(target, 1, vars);
        frame(500);
        EXPECT_EQ(currentFrame(target), c.halfway);
        frame(500);
        EXPECT_EQ(currentFrame(target), c.last);
        EXPECT_EQ(journalText(), "done") << "the tween ran to its end";
        // Without this the next case would find the earlier entry still in the journal beside its
        // own.
        call(journal, "pop", {});
    }
}

// A scrub whose rounded frame never changes still sends the clip there at
// every render.
TEST_F(LabelledClipTest, EveryRenderSendsTheClipToTheTweensFrame)
{
    activate({plugin("FramePlugin")});
    const Atom target = clip();
    to(target, 1, plain({{"frame", number(1.4)}, {"ease", linear()}}));
    frame(100);
    // The tween runs from 1 to 1.4, which rounds to 1 throughout. Moving the clip away by hand
    // shows whether the next render sends it back; a plug-in that skipped unchanged frames would
    // leave it on 7.
    call(target, "gotoAndStop", {razuvez::intAtom(7)});
    frame(100);
    EXPECT_EQ(currentFrame(target), 1);
}

} // namespace
} // namespace vyr::game::test
