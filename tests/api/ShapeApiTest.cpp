// Shapes as script sees them: a shape made with new shows its movie's empty
// script shape until its graphics draw into its node, is painted and hit by
// that drawing once on the stage, and a Shape class over a record that is
// no shape stops the player.

#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/GraphicsObject.h"
#include "api/display/ShapeObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/StageSettings.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/StagePaint.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/display/NodeLookup.h"
#include "tests/vm/core/StringConsole.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/TextSink.h"

namespace coreplayer::api::shape_test {
namespace {

using razuvez::Atom;

Atom shapeTestClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

constexpr const char* kShapeTestClasses = R"(
    script movie {
        import zephyl.display.Shape;
        package {
            public class Tile extends Shape { public function Tile(); }
        }
    })";

// The stage is 40 pixels square, painted at 4 device units a pixel.
constexpr int32_t kStagePx = 40;
constexpr int32_t kPaintFactor = 4;
constexpr uint32_t kOpaqueRed = 0xffff0000;
constexpr uint32_t kOpaqueWhite = 0xffffffff;

class ShapeApiTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    // A Shape made by the movie's code.
    std::string makeShape(Atom& made)
    {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            razuvez::VmObject* shapeClass = toplevel->apiClass(classes::zephyl_display_Shape);
            Atom argv[1] = {shapeClass->toAtom()};
            made = shapeClass->construct(0, argv);
            return made;
        });
    }

    // The movie shown as the player's main one, with its stage: 40 pixels
    // of the movie's twips across the view.
    void showOnStage()
    {
        showMovieOnStage(player, list, movie, kStagePx, kStagePx);
        ASSERT_NE(hold(core->createStageObject(env()->codeContext(), list)), nullptr);
    }

    // One paint of the whole stage over white.
    std::vector<uint32_t> paintStage() { return paintWholeStage(player, list, context, kStagePx, kStagePx, kPaintFactor); }

    bool hits(Atom object, double x, double y, bool shapeFlag)
    {
        Atom argv[4] = {object, core->atomFromDouble(x), core->atomFromDouble(y), razuvez::booleanAtom(shapeFlag)};
        return razuvez::atomObject(get(object, "hitTestPoint"))->call(3, argv) == razuvez::trueAtom;
    }

    static std::string twipsText(const SRECT& r)
    {
        return std::to_string(r.xmin) + " " + std::to_string(r.xmax) + " " + std::to_string(r.ymin) + " "
               + std::to_string(r.ymax);
    }
    static SObject* nodeOf(Atom shape) { return static_cast<ShapeObject*>(razuvez::atomObject(shape))->displayNode(); }
    Atom atomOf(const SObject* node) { return static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom(); }

    const test::DeclaredBlock block{kShapeTestClasses, &shapeTestClassesScript};
    RasterContext context;
};

// Two new shapes of one movie show its one empty script shape, each on a
// node of its own, with nothing to bound until drawn into.
TEST_F(ShapeApiTest, ANewShapeShowsItsMoviesEmptyScriptShape)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom first = razuvez::undefinedAtom;
    Atom second = razuvez::undefinedAtom;
    ASSERT_EQ(makeShape(first), "[object Shape]");
    ASSERT_EQ(makeShape(second), "[object Shape]");
    SObject* node = nodeOf(first);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getScriptObject(), razuvez::atomObject(first));
    EXPECT_EQ(node->kind(), SCharacter::kShape);
    ASSERT_NE(node->character(), nullptr);
    EXPECT_EQ(node->character()->id, SCharacter::kScriptShapeId);
    EXPECT_EQ(node->character(), movie->findCharacter(SCharacter::kScriptShapeId));
    EXPECT_NE(nodeOf(second), node);
    EXPECT_EQ(nodeOf(second)->character(), node->character());
    SRECT bounds;
    node->getLocalBounds(true, bounds);
    EXPECT_TRUE(bounds.isEmpty());
    EXPECT_EQ(outcome([&] { return get(first, "width"); }), "0");
    EXPECT_FALSE(player->life().aborting);
}

// Drawn into through its graphics, a 10 px red square at (10, 10) on the
// stage: the node keeps the drawing and its bounds, the software renderer
// paints it, and the shape flag's hit test finds it.
TEST_F(ShapeApiTest, AShapeDrawnThroughItsGraphicsIsPaintedAndHit)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom shape = razuvez::undefinedAtom;
    ASSERT_EQ(makeShape(shape), "[object Shape]");
    auto* graphics = static_cast<GraphicsObject*>(razuvez::atomObject(get(shape, "graphics")));
    SObject* node = nodeOf(shape);
    ASSERT_EQ(graphics->owner(), razuvez::atomObject(shape));
    GraphicsCommandList* drawing = node->ensureGraphics();
    drawing->appendFill(node, 0xff0000, false, 100);
    drawing->appendMoveTo(node, 10, 10);
    for (auto [x, y] : {std::pair{20.0, 10.0}, {20.0, 20.0}, {10.0, 20.0}, {10.0, 10.0}})
        drawing->appendLineTo(node, x, y);
    drawing->appendEndFill(node);
    EXPECT_EQ(node->graphics(), drawing);
    SRECT bounds;
    node->getLocalBounds(false, bounds);
    EXPECT_EQ(twipsText(bounds), "200 400 200 400");
    EXPECT_EQ(outcome([&] { return get(shape, "width"); }), "10");

    ASSERT_NO_FATAL_FAILURE(showOnStage());
    ASSERT_EQ(outcome([&] { return call(atomOf(movie->displayNode()), "addChild", {shape}); }), "[object Shape]");
    const std::vector<uint32_t> pixels = paintStage();
    EXPECT_EQ(pixels[15 * kStagePx + 15], kOpaqueRed);
    EXPECT_EQ(pixels[5 * kStagePx + 5], kOpaqueWhite);
    EXPECT_EQ(pixels[25 * kStagePx + 15], kOpaqueWhite);
    EXPECT_TRUE(hits(shape, 15, 15, true));
    EXPECT_FALSE(hits(shape, 25, 15, true));
    EXPECT_FALSE(player->life().aborting);
}

// A Shape class bound to a sprite: the timeline's object raises
// InvalidSWFError 2136 (reported by the frame) and the player stops; the
// node is marked a shape.
TEST_F(ShapeApiTest, AShapeClassOverASpriteIsInvalidSwfError2136AndAbortsThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie("sprite 5\n  frame\nend\nsymbol 5 \"Tile\"\nplace 5 depth 1 name \"tile\"\n"));
    EXPECT_NE(runQueuedActions().find("InvalidSWFError: Error #2136"), std::string::npos);
    EXPECT_TRUE(player->life().aborting);
    SObject* tile = childNamed(movie->displayNode(), "tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->kind(), SCharacter::kShape);
    EXPECT_EQ(tile->character()->kind, SCharacter::kSprite);
}

} // namespace
} // namespace coreplayer::api::shape_test
