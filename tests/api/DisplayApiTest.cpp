/*
 * Constructs display objects through their script classes and checks what script can observe of
 * them: that the graphics property gives one lasting object per owner, linked back to that owner,
 * and that a MovieClip passes instanceOf for its whole base chain. Objects are made inside raised,
 * so a script error becomes a test failure with its text.
 */
#include "api/ApiIndices.h"
#include "api/display/GraphicsObject.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

using DisplayApiTest = PlayerVmCoreFixture;

// Calls the class with no arguments; the one slot is the receiver, here null. Errors pass through
// to the caller, which wraps the call in raised.
razuvez::Atom displayApiNew(PlayerToplevel* toplevel, uint32_t classId)
{
    razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
    return toplevel->apiClass(classId)->construct(0, argv);
}

TEST_F(DisplayApiTest, ShapesAndSpritesMakeTheirGraphicsOnceAndOwnIt)
{
    const uint32_t owners[] = {classes::zephyl_display_Shape, classes::zephyl_display_Sprite,
                               classes::zephyl_display_MovieClip};
    const razuvez::Atom graphicsClass = toplevel->apiClass(classes::zephyl_display_Graphics)->toAtom();
    razuvez::String* graphics = core->internCString("graphics");
    for (uint32_t id : owners) {
        // Declared outside the lambda so the checks can read them; undefined remains in whichever
        // were not reached if a step raises.
        razuvez::Atom owner = razuvez::undefinedAtom;
        razuvez::Atom first = razuvez::undefinedAtom;
        razuvez::Atom second = razuvez::undefinedAtom;
        razuvez::Atom other = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            owner = displayApiNew(toplevel, id);
            first = toplevel->getPublicProperty(owner, graphics);
            second = toplevel->getPublicProperty(owner, graphics);
            other = toplevel->getPublicProperty(displayApiNew(toplevel, id), graphics);
        });
        // Asserted first, because the checks below unpack the atoms as objects.
        ASSERT_FALSE(error.raised) << id << ": " << error.text;
        ASSERT_TRUE(razuvez::isObjectAtom(first)) << id;
        // Equal atoms mean the same object, so the second read did not make a new one.
        EXPECT_EQ(first, second) << id;
        EXPECT_NE(other, first) << id << ": each owner has its own";
        EXPECT_EQ(toplevel->instanceOf(first, graphicsClass), razuvez::trueAtom) << id;
        EXPECT_EQ(static_cast<GraphicsObject*>(razuvez::atomObject(first))->owner(), razuvez::atomObject(owner)) << id;
    }
}

TEST_F(DisplayApiTest, AMovieClipIsEveryDisplayClassOfItsChain)
{
    razuvez::Atom clip = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { clip = displayApiNew(toplevel, classes::zephyl_display_MovieClip); }).raised);
    const uint32_t chain[] = {classes::zephyl_display_Sprite, classes::zephyl_display_DisplayObjectContainer,
                              classes::zephyl_display_InteractiveObject, classes::zephyl_display_DisplayObject,
                              classes::zephyl_events_EventDispatcher};
    for (uint32_t id : chain)
        EXPECT_EQ(toplevel->instanceOf(clip, toplevel->apiClass(id)->toAtom()), razuvez::trueAtom) << id;
    // Shape is a display class too, but on another branch, so this shows that instanceOf does not
    // simply accept every display class.
    EXPECT_EQ(toplevel->instanceOf(clip, toplevel->apiClass(classes::zephyl_display_Shape)->toAtom()),
              razuvez::falseAtom);
}

} // namespace
} // namespace coreplayer::api
