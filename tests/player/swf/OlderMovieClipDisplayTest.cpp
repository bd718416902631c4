// The older engine's movie clip display properties on a clip a movie's
// timeline placed: the tab index, the root lock that target paths follow,
// caching that filters alone turn on, an opaque background that only
// numbers set, a scroll rectangle kept in whole pixels and left alone by a
// write that does not read, filters written and read as copies, a
// transform taken from another clip, and blend modes by name and number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OlderClipFixture.h"
#include "player/core/legacy/display/OlderColorNatives.h"
#include "player/core/legacy/display/OlderFilterObjects.h"
#include "player/core/legacy/display/OlderMovieClipNatives.h"
#include "player/core/legacy/filters/OlderFilterNatives.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/render/filters/BitmapFilter.h"

namespace coreplayer::test {
namespace {

using Clips = OlderMovieClipNatives;

// Sprite 3 wraps sprite 2, which wraps the shape. That gives a clip with a named child clip,
// needed to follow a path from below a locked clip.
const char* const kClips = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n"
                           "  to 0 0\nend\nsprite 2\n  place 1 depth 1\n  frame\nend\n"
                           "sprite 3\n  place 2 depth 1 name \"inner\"\n  frame\nend\n";

class OlderMovieClipDisplayTest : public OlderClipFixture {
protected:
    // "a" at depth 1 (holding "inner") and "b" at depth 2, moved to 30px.
    SObject* start(int32_t version)
    {
        startMovie(version, std::string(kClips) + "place 3 depth 1 name \"a\"\n"
                                                  "place 2 depth 2 name \"b\" matrix translate 30px 0\nframe\n");
        // The first child is "a"; tests reach "b" as its next sibling.
        return movie->displayNode()->firstChild();
    }
    ScriptAtom clip(ScriptAtom self, uint64_t method, std::vector<ScriptAtom> arguments = {})
    {
        return call(Clips::dispatch, self, method, std::move(arguments));
    }
    // Takes ready-made values instead of numbers, so a test can leave a member out or give one
    // that is not a number.
    ScriptAtom rect(const std::vector<std::pair<const char*, ScriptAtom>>& members)
    {
        ScriptObject* object = newObject();
        for (const auto& [name, value] : members)
            object->setVariable(player->internAtom(name), value, 0);
        return object->toAtom();
    }
    // Runs the filter's native constructor on a fresh plain object, as "new" would, and returns
    // that object rather than the call's result. Without the construct call it would be a plain
    // object, which a filter list drops.
    ScriptAtom filter(NativeDispatcher dispatcher, std::vector<ScriptAtom> arguments = {})
    {
        ScriptObject* object = newObject();
        call(dispatcher, object->toAtom(), OlderFilterNatives::kConstruct, std::move(arguments), true);
        return object->toAtom();
    }
    // Elements are pushed in the order given, so an index in the test is an index in the script
    // array.
    ScriptAtom array(const std::vector<ScriptAtom>& elements)
    {
        const ScriptAtom made = kept->keep(ScriptAtom::newArray(*player));
        for (const ScriptAtom& element : elements)
            made.asObject()->push(element, 0);
        return made;
    }
};

TEST_F(OlderMovieClipDisplayTest, TabIndexAndTheRootLockThatPathsFollow)
{
    SObject* a = start(8);
    const ScriptAtom self = clipOf(a);
    EXPECT_TRUE(clip(self, Clips::kTabIndexRead).isUndefined());
    // The fraction is cut off, not rounded: 3.9 reads back as 3.
    clip(self, Clips::kTabIndexWrite, {number(3.9)});
    EXPECT_EQ(shown(clip(self, Clips::kTabIndexRead)), "3");
    clip(self, Clips::kTabIndexWrite, {ScriptAtom::null()});
    EXPECT_TRUE(clip(self, Clips::kTabIndexRead).isUndefined());

    SObject* inner = a->firstChild();
    ASSERT_NE(inner, nullptr);
    // Resolves "_root" anew at each call, starting from the inner clip, so the result follows the
    // lock as it is at that moment. A path that finds nothing gives null.
    const auto rootOfInner = [&] {
        ScriptThread* root = player->findTarget(inner, "_root");
        return root ? root->displayNode() : nullptr;
    };
    EXPECT_EQ(rootOfInner(), movie->displayNode());
    clip(self, Clips::kLockRootWrite, {ScriptAtom::fromBool(true)});
    EXPECT_EQ(shown(clip(self, Clips::kLockRootRead)), "true");
    EXPECT_EQ(rootOfInner(), a) << "the lock is the children's root now";
    // Clearing the lock restores the movie as root, so the lock is looked up when a path is
    // resolved and leaves no lasting change.
    clip(self, Clips::kLockRootWrite, {ScriptAtom::fromBool(false)});
    EXPECT_EQ(rootOfInner(), movie->displayNode());
}

TEST_F(OlderMovieClipDisplayTest, CachingBackgroundAndScrollRectangle)
{
    SObject* a = start(8);
    const ScriptAtom self = clipOf(a);
    // Nothing in this test writes cacheAsBitmap, so the change from false to true can come only
    // from the filters.
    EXPECT_EQ(shown(clip(self, Clips::kCacheAsBitmapRead)), "false");
    clip(self, Clips::kFiltersWrite, {array({filter(OlderFilterNatives::dispatchBlur)})});
    EXPECT_EQ(shown(clip(self, Clips::kCacheAsBitmapRead)), "true") << "filters alone";

    // Only the low 24 bits are kept: 0x12345678 reads back as 0x345678.
    clip(self, Clips::kOpaqueBackgroundWrite, {number(0x12345678)});
    EXPECT_EQ(clip(self, Clips::kOpaqueBackgroundRead).toNumber(*player), 0x345678);
    // The text holds digits but is not converted to a number. It also does not leave the old color
    // in place, so a non-number acts as a removal.
    clip(self, Clips::kOpaqueBackgroundWrite, {text("255")});
    EXPECT_TRUE(clip(self, Clips::kOpaqueBackgroundRead).isUndefined()) << "a text removes it";

    // Fractions are dropped on the way in, so an x of 1.5 reads back as 1.
    clip(self, Clips::kScrollRectWrite,
         {rect({{"x", number(1.5)}, {"y", number(2)}, {"width", number(100)}, {"height", number(50)}})});
    EXPECT_EQ(arguments(clip(self, Clips::kScrollRectRead)), "1 2 100 50");
    // A rectangle that does not read changes nothing, flag or values.
    clip(self, Clips::kScrollRectWrite, {rect({{"x", number(5)}, {"y", number(5)}, {"width", number(5)}})});
    EXPECT_EQ(arguments(clip(self, Clips::kScrollRectRead)), "1 2 100 50");
    // A value that is no object at all removes the rectangle, unlike the object with a missing
    // height above, which left the old one in place.
    clip(self, Clips::kScrollRectWrite, {number(1)});
    EXPECT_TRUE(clip(self, Clips::kScrollRectRead).isUndefined());
    // The sibling has never had a rectangle, so this covers the other half of a failed write: it
    // must not switch one on with default or partly read values. Here all four members exist, but
    // y is a plain object.
    const ScriptAtom fresh = clipOf(a->nextSibling());
    clip(fresh, Clips::kScrollRectWrite, {rect({{"x", number(5)}, {"y", newObject()->toAtom()},
                                                {"width", number(5)}, {"height", number(5)}})});
    EXPECT_TRUE(clip(fresh, Clips::kScrollRectRead).isUndefined()) << "a failed first write sets no rectangle";
}

TEST_F(OlderMovieClipDisplayTest, FiltersAreWrittenAndReadAsCopies)
{
    SObject* a = start(9);
    const ScriptAtom self = clipOf(a);
    installOlderClass(*player, *kept, "filters", "DropShadowFilter");
    installOlderClass(*player, *kept, "filters", "BlurFilter");
    const ScriptAtom shadow = filter(OlderFilterNatives::dispatchDropShadow);
    // The plain object in the middle is no filter and is skipped without ending the write. Three
    // elements go in, two come out, and the blur moves from index 2 to index 1.
    clip(self, Clips::kFiltersWrite,
         {array({shadow, newObject()->toAtom(), filter(OlderFilterNatives::dispatchBlur, {number(7)})})});
    EXPECT_TRUE(a->hasFlags(SObject::kScriptControlled)) << "SWF 9";
    // Called on the shadow object after the clip was given it. The distance read back below is
    // still 4, so what happens to the script's object later does not reach the clip.
    call(OlderFilterNatives::dispatchDropShadow, shadow, 2, {number(30)});
    const ScriptAtom read = clip(self, Clips::kFiltersRead);
    ASSERT_EQ(read.asObject()->getLength(), 2);
    EXPECT_EQ(read.asObject()->getAt(0).asObject()->kind(), 28);
    EXPECT_EQ(OlderFilterObjects::filterOf(read.asObject()->getAt(0))->parameters().distance, 4)
        << "the clip kept its own copy";
    EXPECT_EQ(OlderFilterObjects::filterOf(read.asObject()->getAt(1))->parameters().blurX, 7);
    const ScriptAtom again = clip(self, Clips::kFiltersRead);
    // Because each read builds new objects, a script that changes a filter it has read must write
    // the list back for the clip to change.
    EXPECT_NE(again.asObject()->getAt(0).asObject(), read.asObject()->getAt(0).asObject()) << "new objects each time";
    // A clip without filters answers an empty array, not undefined, so its length can be read
    // directly.
    EXPECT_EQ(clip(clipOf(a->nextSibling()), Clips::kFiltersRead).asObject()->getLength(), 0);
}

TEST_F(OlderMovieClipDisplayTest, ATransformFromAnotherClipCopiesItsPlacementAtTheWrite)
{
    SObject* a = start(8);
    SObject* b = a->nextSibling();
    // The class is installed with its native dispatcher before the read, because the value read
    // has to be an object of the Transform kind, which the next check confirms.
    installOlderClass(*player, *kept, "geom", "Transform", OlderColorNatives::dispatchTransform);
    const ScriptAtom transform = clip(clipOf(b), Clips::kTransformRead);
    ASSERT_EQ(transform.asObject() ? transform.asObject()->kind() : 0, OlderColorNatives::kTransformKind);
    clip(clipOf(a), Clips::kTransformWrite, {transform});
    // "b" was placed at 30px, which is 30 * 20 = 600 twips. "a" was placed without a matrix, so
    // the offset can only have come from the transform.
    EXPECT_EQ(a->matrix().tx, 600);
    // An object of another kind is ignored; the matrix keeps the 600 from the write before instead
    // of being reset.
    clip(clipOf(a), Clips::kTransformWrite, {newObject()->toAtom()});
    EXPECT_EQ(a->matrix().tx, 600) << "no Transform, no change";
}

TEST_F(OlderMovieClipDisplayTest, BlendModesByNameAndNumber)
{
    // Each version starts its own movie, so no blend mode carries over from one round to the next.
    for (const int32_t version : {5, 8}) {
        SObject* a = start(version);
        const ScriptAtom self = clipOf(a);
        EXPECT_EQ(shown(clip(self, Clips::kBlendModeRead)), "normal") << "as placed";
        struct Case {
            ScriptAtom given;
            const char* read;
        };
        // The order of the rows matters, as each write lands on the same clip. "Normal" differs in
        // case from the known name and leaves "multiply" standing. 3.7 is cut to 3, again
        // "multiply". 16 is out of range and leaves the "hardlight" that 14 set. Null goes back to
        // "normal". Only the row for 15 depends on the version: a version 5 movie reads undefined
        // there, a version 8 movie does not.
        const Case cases[] = {
            {text("multiply"), "multiply"},
            {text("Normal"), "multiply"},
            {number(3.7), "multiply"},
            {number(14), "hardlight"},
            {number(16), "hardlight"},
            {ScriptAtom::null(), "normal"},
            {number(15), version >= 6 ? "" : "(undefined)"},
            {text("opaque"), "(undefined)"},
        };
        for (const Case& c : cases) {
            clip(self, Clips::kBlendModeWrite, {c.given});
            // The given value and the version go into the message because one loop covers both
            // versions, and a wrong row would otherwise not tell which it was.
            EXPECT_EQ(shown(clip(self, Clips::kBlendModeRead)), c.read) << shown(c.given) << " SWF " << version;
        }
    }
}

} // namespace
} // namespace coreplayer::test
