// The older engine's Transform and clip colour objects on a clip a movie's
// timeline placed: a Transform reads the clip's matrix and colour
// transform through the movie's own geometry classes, a matrix written
// from SWF 9 takes the clip from the timeline while SWF 8 leaves it there,
// constructions without exactly one clip give undefined, and a clip colour
// tints the clip its target names by percent and offset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OlderClipFixture.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/display/OlderColorNatives.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/swf/ScriptValueStack.h"

namespace coreplayer::test {
namespace {

using Colors = OlderColorNatives;

// Character 1 is a red square 40 px, or 800 twips, on a side. Character 2 is a sprite that holds
// it, so placing 2 gives a clip with a timeline of its own.
const char* const kSquare = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n"
                            "  to 0 0\nend\nsprite 2\n  place 1 depth 1\n  frame\nend\n";

// Transform and clip colour objects are built through the natives' dispatchers, and the tests
// compare what scripts read, in pixels and fractions, with what the node stores, in twips and
// 256ths.
class OlderTransformTest : public OlderClipFixture {
protected:
    // The clip "c" at depth 1, which the second frame moves to 20px, 10px.
    SObject* placeClip(int32_t version)
    {
        // In twips the clip starts at 200, 200 and the second frame's move takes it to 400, 200.
        // The tests tell a script's matrix from the timeline's by these numbers.
        startMovie(version, std::string(kSquare) + "place 2 depth 1 name \"c\" matrix translate 10px 10px\nframe\n"
                                                   "place depth 1 move matrix translate 20px 10px\nframe\n");
        return movie->displayNode()->firstChild();
    }
    ScriptAtom transformOf(ScriptAtom clip)
    {
        // The object exists before the native runs, as with a script's "new". The construct call
        // turns it into a Transform of the one clip passed.
        ScriptObject* transform = newObject();
        call(Colors::dispatchTransform, transform->toAtom(), Colors::kConstruct, {clip}, true);
        return transform->toAtom();
    }
    // The eight values are the red, green, blue and alpha multipliers followed by the four offsets
    // in the same order, so {0.5, 1, 1, 1, 10, 0, 0, 0} halves red and then adds 10 to it.
    ScriptAtom colorTransform(std::vector<double> values)
    {
        ScriptObject* object = newObject();
        std::vector<ScriptAtom> arguments;
        for (double value : values)
            arguments.push_back(number(value));
        call(Colors::dispatchColorTransform, object->toAtom(), Colors::kConstruct, arguments, true);
        return object->toAtom();
    }
    ScriptAtom clipColor(const char* target)
    {
        // No constructor runs here: the clip colour natives find their clip through the object's
        // "target" string at each call, so a plain object with that member is enough.
        ScriptObject* object = newObject();
        object->setStringVariable("target", target);
        return object->toAtom();
    }
};

TEST_F(OlderTransformTest, ATransformReadsTheClipThroughTheMoviesClasses)
{
    SObject* clip = placeClip(8);
    const ScriptAtom transform = transformOf(clipOf(clip));
    EXPECT_EQ(transform.asObject()->kind(), Colors::kTransformKind);
    // Scripts see the translation in pixels: the node's 200 twips read as 10.
    EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kMatrixRead, {})), "1 0 0 1 10 10");
    EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kColorTransformRead, {})),
              "1 1 1 1 0 0 0 0");
    // In the display list's device pixels, which a list without a view keeps at one per twip.
    const PixelRect pixels = clip->pixelBounds();
    EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kPixelBoundsRead, {})),
              std::to_string(pixels.x) + " " + std::to_string(pixels.y) + " " + std::to_string(pixels.width) + " "
                  + std::to_string(pixels.height));
    EXPECT_GT(pixels.width, 0);
    EXPECT_TRUE(call(Colors::dispatchTransform, transform, 104, {}).isUndefined());

    const ScriptAtom tint = colorTransform({0.5, 1, 1, 1, 10, 0, 0, 0});
    call(Colors::dispatchTransform, transform, Colors::kColorTransformWrite, {tint});
    // Multipliers are stored in 256ths, so 0.5 becomes 128. Offsets are stored as they are given.
    EXPECT_EQ(clip->aux().colorTransform.red.multiplier, 128);
    EXPECT_EQ(clip->aux().colorTransform.red.offset, 10);
    // The concatenated transform equals the clip's own here because nothing above the clip adds a
    // tint.
    EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kConcatenatedColorTransformRead, {})),
              "0.5 1 1 1 10 0 0 0");
}

TEST_F(OlderTransformTest, AMatrixWrittenFromSwf9TakesTheClipFromTheTimeline)
{
    // Each version starts a new movie, so the second round does not see the matrix or flags that
    // the first one left.
    for (const int32_t version : {8, 9}) {
        SObject* clip = placeClip(version);
        const ScriptAtom transform = transformOf(clipOf(clip));
        ScriptObject* matrix = numbersObject({{"a", 2}, {"b", 0}, {"c", 0}, {"d", 1}, {"tx", 5}, {"ty", 6}});
        call(Colors::dispatchTransform, transform, Colors::kMatrixWrite, {matrix->toAtom()});
        // The script's pixels become twips: 5 * 20 is 100 and 6 * 20 is 120. Both versions store
        // the matrix; they differ only at the next frame.
        EXPECT_EQ(clip->matrix().tx, 100) << version;
        EXPECT_EQ(clip->matrix().ty, 120) << version;
        EXPECT_EQ(arguments(call(Colors::dispatchTransform, transform, Colors::kMatrixRead, {})), "2 0 0 1 5 6");
        movie->advanceFrame(1);
        // The second frame's move asks for 20 px, which is 400 twips. In SWF 8 it overwrites the
        // script's 100, while in SWF 9 the write has taken the clip off the timeline and 100
        // stays.
        EXPECT_EQ(clip->matrix().tx, version >= 9 ? 100 : 400) << "SWF " << version;
    }
}

TEST_F(OlderTransformTest, AMatrixWithoutAllSixMembersChangesNothing)
{
    SObject* clip = placeClip(9);
    const ScriptAtom transform = transformOf(clipOf(clip));
    // "ty" is left out. The write is refused as a whole, so the five members that are present are
    // not applied either.
    ScriptObject* partial = numbersObject({{"a", 2}, {"b", 0}, {"c", 0}, {"d", 1}, {"tx", 5}});
    call(Colors::dispatchTransform, transform, Colors::kMatrixWrite, {partial->toAtom()});
    EXPECT_EQ(clip->matrix().tx, 200);
    // A refused write must not take the clip from the timeline, even in SWF 9 where an accepted
    // one does.
    EXPECT_FALSE(clip->hasFlags(SObject::kScriptControlled));
}

TEST_F(OlderTransformTest, ATransformNeedsOneClipAndAConstruction)
{
    SObject* clip = placeClip(8);
    ScriptAtom after = ScriptAtom::undefined();
    ScriptObject* none = newObject();
    call(Colors::dispatchTransform, none->toAtom(), Colors::kConstruct, {}, true, &after);
    EXPECT_TRUE(after.isUndefined()) << "no argument";
    ScriptObject* called = newObject();
    call(Colors::dispatchTransform, called->toAtom(), Colors::kConstruct, {clipOf(clip)}, false, &after);
    EXPECT_TRUE(after.isUndefined()) << "without new";
    // A call without "new" also leaves the object's kind at 0, so it does not half become a
    // Transform.
    EXPECT_EQ(called->kind(), 0);
    ScriptObject* plain = newObject();
    call(Colors::dispatchTransform, plain->toAtom(), Colors::kConstruct, {newObject()->toAtom()}, true, &after);
    EXPECT_TRUE(after.isUndefined()) << "not a clip";

    // Through the engine's construction, "new Transform()" is undefined.
    ScriptObject* classObject = installOlderClass(*player, *kept, "geom", "Transform", Colors::dispatchTransform);
    ASSERT_NE(classObject, nullptr);
    ScriptValueStack& stack = player->actionLists().contexts.values();
    // The depth of the stack before the call is noted so that the checks below hold whatever
    // already lies on it.
    const int32_t below = stack.used();
    LegacyCalls::callFunction(*player, nullptr, player->internAtom("zephyl.geom.Transform"), 0, true, nullptr);
    // A construction has to leave exactly one value, even when that value is undefined. The
    // release at the end takes it off again and restores the balance.
    ASSERT_EQ(stack.used(), below + 1);
    EXPECT_TRUE(stack.fromTop(0).isUndefined());
    stack.release(1);
}

TEST_F(OlderTransformTest, AClipColourTintsTheClipItsTargetNames)
{
    SObject* clip = placeClip(8);
    const ScriptAtom colour = clipColor("c");
    call(Colors::dispatchClipColor, colour, Colors::kSetRgb, {ScriptAtom::fromInt(0x336699)});
    // Setting an RGB zeroes the colour multipliers and puts the channels in the offsets: 0x336699
    // gives red 0x33, green 0x66 and blue 0x99. The clip's own colours no longer show through, but
    // its alpha does.
    EXPECT_EQ(clip->aux().colorTransform.red.multiplier, 0);
    EXPECT_EQ(clip->aux().colorTransform.blue.offset, 0x99);
    EXPECT_EQ(clip->aux().colorTransform.alpha.multiplier, 256) << "alpha untouched";
    EXPECT_TRUE(clip->hasFlags(SObject::kScriptControlled)) << "whatever the version";
    EXPECT_EQ(call(Colors::dispatchClipColor, colour, Colors::kGetRgb, {}).toNumber(*player), 0x336699);

    ScriptObject* percent = numbersObject({{"ra", 50}});
    call(Colors::dispatchClipColor, colour, Colors::kSetTransform, {percent->toAtom()});
    // "ra" is a percentage: 50 percent of 256 is 128. Members the object lacks keep their values,
    // so the red offset from the RGB call is still there.
    EXPECT_EQ(clip->aux().colorTransform.red.multiplier, 128);
    EXPECT_EQ(clip->aux().colorTransform.red.offset, 0x33) << "the other values stay";
    EXPECT_EQ(clip->aux().colorTransform.green.multiplier, 0);

    const ScriptAtom read = call(Colors::dispatchClipColor, colour, Colors::kGetTransform, {});
    // Reading turns the stored 256ths back into percent, 128 into 50 and 256 into 100, while
    // offsets come back unscaled.
    EXPECT_EQ(numberOf(read, "ra"), 50);
    EXPECT_EQ(numberOf(read, "bb"), 0x99);
    EXPECT_EQ(numberOf(read, "aa"), 100);

    // A target that names no clip makes the write do nothing and the read give undefined. The last
    // check makes sure the write did not land on the clip that does exist.
    const ScriptAtom lost = clipColor("nothing");
    call(Colors::dispatchClipColor, lost, Colors::kSetRgb, {ScriptAtom::fromInt(0)});
    EXPECT_TRUE(call(Colors::dispatchClipColor, lost, Colors::kGetTransform, {}).isUndefined());
    EXPECT_EQ(clip->aux().colorTransform.blue.offset, 0x99);
}

} // namespace
} // namespace coreplayer::test
