// Bitmaps as script sees them: a Bitmap made with new shows an empty bitmap
// on a node of its own until given a BitmapData, which only replaces its
// record's binding and bounds; a timeline's bitmap gets a Bitmap over its
// pixels or its symbol's class; the software renderer paints the pixels and
// a changed pixel redraws only its own area.

#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/BitmapObject.h"
#include "api/display/graphics/BitmapDataArgument.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/StageSettings.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/display/NodeLookup.h"
#include "tests/vm/core/StringConsole.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/PoolObject.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer::api::bitmap_test {
namespace {

using razuvez::Atom;

// The block's last class, Frame, once its script defined it.
Atom frameClassAtom = razuvez::undefinedAtom;

Atom bitmapTestClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        frameClassAtom = defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

// The sizes each Photo was made with.
std::vector<std::pair<int32_t, int32_t>> photoSizes;

Atom photoInstanceInit(razuvez::VmObject* self, int32_t width, int32_t height, razuvez::MethodEnv* env)
{
    photoSizes.emplace_back(width, height);
    constructSuper(env, self->toAtom(), {razuvez::intAtom(width), razuvez::intAtom(height)});
    return razuvez::undefinedAtom;
}

constexpr const char* kBitmapTestClasses = R"(
    script movie {
        import zephyl.display.Bitmap;
        import zephyl.display.BitmapData;
        package {
            public class Photo extends BitmapData { public function Photo(width:int, height:int); }
            public class Frame extends Bitmap { public function Frame(); }
        }
    })";

// The block of Photo and Frame, Photo's constructor handing its size on.
struct BitmapTestBlock : test::DeclaredBlock {
    explicit BitmapTestBlock(const abcasm::Assembly& assembly) : DeclaredBlock(assembly, &bitmapTestClassesScript)
    {
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            const auto& parts = symbol.nameParts;
            if (symbol.kind == abcasm::BlockSymbol::Kind::Method && parts.size() >= 2 && parts.back() == "iinit"
                && parts[parts.size() - 2] == "Photo")
                compiled[symbol.index] = reinterpret_cast<const void*>(&photoInstanceInit);
        }
    }
};

// The stage is 40 pixels square, painted at 4 device units a pixel.
constexpr int32_t kStagePx = 40;
constexpr int32_t kPaintFactor = 4;
constexpr uint32_t kOpaqueWhite = 0xffffffff;

TVgc::SpinLock g_bitmapTestLock;

// The window the stage draws into, so that its target records what changes.
class BitmapTestView : public PlatformView {
public:
    class Surface : public PlatformBitmap {
    public:
        Surface() : PlatformBitmap(g_bitmapTestLock, kStagePx * kPaintFactor, kStagePx * kPaintFactor, 5, 0) {}
        bool isValid() const override { return true; }
    };
    PlatformBitmap* platformBitmap() override { return &surface; }
    Surface surface;
};

class BitmapApiTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        photoSizes.clear();
        frameClassAtom = razuvez::undefinedAtom;
    }

    // An object of the class made by the movie's code with the arguments.
    std::string make(razuvez::VmObject* classObject, std::initializer_list<Atom> arguments, Atom& made)
    {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            Atom argv[5] = {classObject->toAtom()};
            int32_t argc = 0;
            for (Atom argument : arguments)
                argv[++argc] = argument;
            made = classObject->construct(argc, argv);
            return made;
        });
    }
    std::string makeBitmap(std::initializer_list<Atom> arguments, Atom& made)
    {
        return make(toplevel->apiClass(classes::zephyl_display_Bitmap), arguments, made);
    }
    Atom bitmapData(int32_t width, int32_t height, bool transparent = false, uint32_t fill = kOpaqueWhite)
    {
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(make(toplevel->apiClass(classes::zephyl_display_BitmapData),
                       {razuvez::intAtom(width), razuvez::intAtom(height), razuvez::booleanAtom(transparent),
                        razuvez::VmCore::atomFromUint32(fill)},
                       made),
                  "[object BitmapData]");
        return made;
    }
    std::string set(Atom object, const char* name, Atom value)
    {
        return outcome([&] {
            toplevel->setPublicProperty(object, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    }
    Atom string(const char* text) { return core->internLatin1(text)->toAtom(); }
    void setPixel32(Atom bitmap, int32_t x, int32_t y, uint32_t argb)
    {
        EXPECT_EQ(outcome([&] {
                      return call(bitmap, "setPixel32",
                                  {razuvez::intAtom(x), razuvez::intAtom(y), razuvez::VmCore::atomFromUint32(argb)});
                  }),
                  "undefined");
    }

    // The movie shown as the player's main one, with its stage: 40 pixels
    // of the movie's twips across the view.
    void showOnStage()
    {
        player->setMainDisplayList(list);
        list->setRootMovie(movie);
        list->attachView(&view);
        StageMatrixRequest request;
        request.frame = SRECT{0, kStagePx * 20, 0, kStagePx * 20};
        request.view = SRECT{0, kStagePx, 0, kStagePx};
        request.shift = 2;
        list->computeStageMatrix(request);
        ASSERT_NE(hold(core->createStageObject(env()->codeContext(), list)), nullptr);
    }

    // One paint of the whole stage over white, after the dirty walk.
    std::vector<uint32_t> paintStage()
    {
        std::vector<uint32_t> pixels(kStagePx * kStagePx, 0);
        SRECT whole{0, kStagePx, 0, kStagePx};
        walkDirtyRegions();
        context.beginPaint(nullptr, nullptr, kPaintFactor);
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kStagePx * 4, kStagePx,
                                  kDestinationAlpha32);
        context.setPaintBounds(whole);
        context.resetEdges();
        context.setClipRects(&whole, 1);
        context.addBackground(0xffffff, false, nullptr, 0);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = list->stageMatrix();
        list->rootNode()->update(context, transform, nullptr, nullptr, false);
        context.paintDirtyBits();
        context.resetEdges();
        context.releaseBackground();
        return pixels;
    }
    // The stage's changed area since the last walk, in stage pixels.
    SRECT walkDirtyRegions()
    {
        list->stageTarget()->clearDirty();
        list->rootNode()->collectDirtyRegions(list->stageMatrix(), 0);
        const SRECT& device = list->stageTarget()->dirtyBounds();
        if (device.isEmpty())
            return device;
        const int32_t unit = kPaintFactor;
        return SRECT{device.xmin / unit, (device.xmax + unit - 1) / unit, device.ymin / unit,
                     (device.ymax + unit - 1) / unit};
    }

    static SObject* nodeOf(Atom bitmap) { return static_cast<BitmapObject*>(razuvez::atomObject(bitmap))->displayNode(); }
    static BitmapDataCore* coreOf(Atom bitmapData)
    {
        return static_cast<BitmapDataObject*>(razuvez::atomObject(bitmapData))->core();
    }
    Atom atomOf(const SObject* node) { return static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom(); }
    static std::string twipsText(const SRECT& r)
    {
        return std::to_string(r.xmin) + " " + std::to_string(r.xmax) + " " + std::to_string(r.ymin) + " "
               + std::to_string(r.ymax);
    }

    const BitmapTestBlock block{abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kBitmapTestClasses)})};
    BitmapTestView view;
    RasterContext context;
};

// With no arguments: a node of its own, of a bitmap record of no size,
// and no BitmapData; null shows an empty bitmap on the same node again.
TEST_F(BitmapApiTest, ANewBitmapShowsAnEmptyBitmapOnANodeOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom bitmap = razuvez::undefinedAtom;
    ASSERT_EQ(makeBitmap({}, bitmap), "[object Bitmap]");
    SObject* node = nodeOf(bitmap);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getScriptObject(), razuvez::atomObject(bitmap));
    EXPECT_EQ(node->kind(), SCharacter::kBitmapWrapper);
    ASSERT_NE(node->character(), nullptr);
    EXPECT_EQ(node->character()->id, SCharacter::kScriptBitmapId);
    EXPECT_EQ(twipsText(node->character()->bounds), "0 0 0 0");
    EXPECT_EQ(outcome([&] { return get(bitmap, "bitmapData"); }), "null");
    EXPECT_EQ(outcome([&] { return get(bitmap, "pixelSnapping"); }), "auto");
    EXPECT_EQ(outcome([&] { return get(bitmap, "smoothing"); }), "false");
    EXPECT_EQ(outcome([&] { return get(bitmap, "width"); }), "0");

    EXPECT_EQ(set(bitmap, "bitmapData", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(nodeOf(bitmap), node);
    EXPECT_EQ(twipsText(node->character()->bounds), "0 0 0 0");
}

// A BitmapData of 3 by 2 pixels gives the record 60 by 40 twips on the
// same node; a disposed one is taken into the field but raises 2015 and
// changes nothing shown.
TEST_F(BitmapApiTest, ShowingABitmapDataSizesTheRecordAndADisposedOneRaises2015)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    const Atom pixels = bitmapData(3, 2);
    Atom bitmap = razuvez::undefinedAtom;
    ASSERT_EQ(makeBitmap({pixels, string("never"), razuvez::trueAtom}, bitmap), "[object Bitmap]");
    SObject* node = nodeOf(bitmap);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(twipsText(node->character()->bounds), "0 60 0 40");
    EXPECT_EQ(get(bitmap, "bitmapData"), pixels);
    EXPECT_EQ(outcome([&] { return get(bitmap, "pixelSnapping"); }), "never");
    EXPECT_EQ(outcome([&] { return get(bitmap, "smoothing"); }), "true");
    EXPECT_EQ(outcome([&] { return get(bitmap, "width"); }), "3");

    const Atom disposed = bitmapData(5, 5);
    EXPECT_EQ(outcome([&] { return call(disposed, "dispose", {}); }), "undefined");
    EXPECT_EQ(set(bitmap, "bitmapData", disposed), "ArgumentError: Error #2015");
    EXPECT_EQ(get(bitmap, "bitmapData"), disposed);
    EXPECT_EQ(nodeOf(bitmap), node);
    EXPECT_EQ(twipsText(node->character()->bounds), "0 60 0 40");
}

// Natives taking bitmap pixels accept a BitmapData with pixels or a Bitmap
// showing one; everything else is the wrong type of argument 0.
TEST_F(BitmapApiTest, ABitmapDataArgumentIsBitmapDataOrABitmapShowingIt)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    const Atom pixels = bitmapData(3, 2);
    Atom showing = razuvez::undefinedAtom;
    ASSERT_EQ(makeBitmap({pixels}, showing), "[object Bitmap]");
    Atom empty = razuvez::undefinedAtom;
    ASSERT_EQ(makeBitmap({}, empty), "[object Bitmap]");
    const Atom disposed = bitmapData(2, 2);
    EXPECT_EQ(outcome([&] { return call(disposed, "dispose", {}); }), "undefined");
    Atom shape = razuvez::undefinedAtom;
    ASSERT_EQ(make(toplevel->apiClass(classes::zephyl_display_Shape), {}, shape), "[object Shape]");
    BitmapDataCore* const pixelsCore = static_cast<BitmapDataObject*>(razuvez::atomObject(pixels))->core();

    struct Case {
        const char* what;
        Atom value;
        const char* outcome;
    };
    const Case cases[] = {
        {"bitmap data", pixels, "core"},
        {"a bitmap showing it", showing, "core"},
        {"a bitmap showing nothing", empty, "ArgumentError: Error #2005"},
        {"disposed bitmap data", disposed, "ArgumentError: Error #2005"},
        {"null", razuvez::nullObjectAtom, "ArgumentError: Error #2005"},
        {"a number", razuvez::intAtom(3), "ArgumentError: Error #2005"},
        {"another display object", shape, "ArgumentError: Error #2005"},
    };
    for (const Case& c : cases) {
        const std::string result = outcome([&] {
            return bitmapDataArgument(toplevel, c.value) == pixelsCore ? string("core") : razuvez::undefinedAtom;
        });
        EXPECT_EQ(result.substr(0, std::string(c.outcome).size()), c.outcome) << c.what;
    }
}

// Null and unknown names are refused; a new name marks the node changed,
// the name it already has marks nothing.
TEST_F(BitmapApiTest, PixelSnappingTakesOnlyItsNames)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    Atom bitmap = razuvez::undefinedAtom;
    ASSERT_EQ(makeBitmap({bitmapData(2, 2)}, bitmap), "[object Bitmap]");
    SObject* node = nodeOf(bitmap);
    struct Case {
        Atom value;
        const char* raised;
        const char* reads;
        bool marks;
    };
    const Case cases[] = {
        {razuvez::nullObjectAtom, "TypeError: Error #2007", "auto", false},
        {string("sometimes"), "ArgumentError: Error #2008", "auto", false},
        {string("auto"), "undefined", "auto", false},
        {string("always"), "undefined", "always", true},
        {string("always"), "undefined", "always", false},
        {string("never"), "undefined", "never", true},
    };
    for (const Case& c : cases) {
        node->collectDirtyRegions(MATRIX{}, 0);
        ASSERT_FALSE(node->hasFlags(SObject::kChanged));
        EXPECT_EQ(set(bitmap, "pixelSnapping", c.value), c.raised) << text(c.value);
        EXPECT_EQ(outcome([&] { return get(bitmap, "pixelSnapping"); }), c.reads) << text(c.value);
        EXPECT_EQ(node->hasFlags(SObject::kChanged), c.marks) << text(c.value);
    }
}

// A bitmap the timeline places gets a Bitmap over a BitmapData that shares
// the movie's pixels until it is first changed.
TEST_F(BitmapApiTest, ATimelinesBitmapGetsABitmapOfItsPixels)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie("bitmap 1 lossless version 2 solid 3 2 #ff0000ff\n", "place 1 depth 1 image\n"));
    EXPECT_EQ(runQueuedActions(), "");
    SObject* node = movie->displayNode()->firstChild();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getScriptObject(), nullptr);
    const Atom bitmap = atomOf(node);
    EXPECT_EQ(text(bitmap), "[object Bitmap]");
    EXPECT_EQ(nodeOf(bitmap), node);
    const Atom pixels = get(bitmap, "bitmapData");
    EXPECT_EQ(text(pixels), "[object BitmapData]");
    EXPECT_EQ(outcome([&] { return get(pixels, "width"); }), "3");
    EXPECT_EQ(outcome([&] { return get(pixels, "height"); }), "2");
    EXPECT_TRUE(coreOf(pixels)->sharesCharacterCore());
    EXPECT_EQ(twipsText(node->character()->bounds), "0 60 0 40");
}

// A bitmap symbol linked to a BitmapData subclass: the timeline's Bitmap
// shows an instance of it, made with (1, 1).
TEST_F(BitmapApiTest, ABitmapSymbolsClassIsMadeOneByOneAndShown)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie("bitmap 1 lossless version 2 solid 3 2 #ff0000ff\nsymbol 1 \"Photo\"\n",
                                      "place 1 depth 1 image\n"));
    EXPECT_EQ(runQueuedActions(), "");
    SObject* node = movie->displayNode()->firstChild();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getScriptObject(), nullptr);
    EXPECT_EQ(text(get(atomOf(node), "bitmapData")), "[object Photo]");
    EXPECT_EQ(photoSizes, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
}

// A Bitmap class over a record that is no bitmap: the timeline's object
// raises TypeError 2079 and leaves the node without it; made by script,
// the class raises the same.
TEST_F(BitmapApiTest, ABitmapClassOverAnythingButABitmapIsTypeError2079)
{
    ASSERT_NO_FATAL_FAILURE(
        loadMovie("sprite 5\n  frame\nend\nsymbol 5 \"Frame\"\n", "place 5 depth 1 name \"frame\"\n"));
    EXPECT_NE(runQueuedActions().find("TypeError: Error #2079"), std::string::npos);
    SObject* frame = childNamed(movie->displayNode(), "frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getScriptObject(), nullptr);

    ASSERT_TRUE(razuvez::isObjectAtom(frameClassAtom));
    Atom made = razuvez::undefinedAtom;
    EXPECT_EQ(make(razuvez::atomObject(frameClassAtom), {}, made), "TypeError: Error #2079");
}

// An opaque bitmap unscaled at (10, 10) paints exactly its pixels; one
// pixel set afterwards redraws only around that pixel.
TEST_F(BitmapApiTest, ABitmapIsPaintedAndAChangedPixelRedrawsOnlyItsArea)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    ASSERT_NO_FATAL_FAILURE(showOnStage());
    const Atom pixels = bitmapData(8, 8, false, 0xff336699);
    const uint32_t corners[4][3] = {{0, 0, 0xffff0000}, {7, 0, 0xff00ff00}, {0, 7, 0xff0000ff}, {7, 7, 0xff102030}};
    for (const auto& [x, y, argb] : corners)
        setPixel32(pixels, int32_t(x), int32_t(y), argb);
    Atom bitmap = razuvez::undefinedAtom;
    ASSERT_EQ(makeBitmap({pixels}, bitmap), "[object Bitmap]");
    EXPECT_EQ(set(bitmap, "x", core->atomFromDouble(10)), "undefined");
    EXPECT_EQ(set(bitmap, "y", core->atomFromDouble(10)), "undefined");
    ASSERT_EQ(outcome([&] { return call(atomOf(movie->displayNode()), "addChild", {bitmap}); }), "[object Bitmap]");

    std::vector<uint32_t> painted = paintStage();
    for (const auto& [x, y, argb] : corners)
        EXPECT_EQ(painted[(10 + y) * kStagePx + 10 + x], argb) << x << "," << y;
    EXPECT_EQ(painted[13 * kStagePx + 13], 0xff336699);
    EXPECT_EQ(painted[9 * kStagePx + 9], kOpaqueWhite);
    EXPECT_EQ(painted[18 * kStagePx + 18], kOpaqueWhite);

    setPixel32(pixels, 4, 5, 0xffabcdef);
    // The pixel and the neighbours a filter mixes it into, (3, 4) to (6, 7)
    // of the bitmap, at (10, 10), widened by the anti-aliased border of 2
    // stage pixels; the whole bitmap would be 8 to 20.
    EXPECT_EQ(twipsText(walkDirtyRegions()), "11 18 12 19");
    painted = paintStage();
    EXPECT_EQ(painted[15 * kStagePx + 14], 0xffabcdef);
}

// A shape's bitmap fill: null is TypeError 2007, a disposed BitmapData
// ArgumentError 2015; the fill holds the pixels, paints them in repeats
// over the rectangle, and a pixel changed later marks the shape changed.
TEST_F(BitmapApiTest, AGraphicsBitmapFillBindsItsPixelsToTheShape)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie(""));
    EXPECT_EQ(runQueuedActions(), "");
    ASSERT_NO_FATAL_FAILURE(showOnStage());
    const Atom pixels = bitmapData(4, 4, false, 0xff336699);
    setPixel32(pixels, 1, 2, 0xffff0000);
    const Atom disposed = bitmapData(2, 2);
    EXPECT_EQ(outcome([&] { return call(disposed, "dispose", {}); }), "undefined");
    Atom shape = razuvez::undefinedAtom;
    ASSERT_EQ(make(toplevel->apiClass(classes::zephyl_display_Shape), {}, shape), "[object Shape]");
    const Atom graphics = get(shape, "graphics");
    for (const char* method : {"beginBitmapFill", "lineBitmapStyle"}) {
        EXPECT_EQ(outcome([&] { return call(graphics, method, {razuvez::nullObjectAtom}); }), "TypeError: Error #2007")
            << method;
        EXPECT_EQ(outcome([&] { return call(graphics, method, {disposed}); }), "ArgumentError: Error #2015") << method;
    }
    EXPECT_EQ(nodeOf(shape)->graphics(), nullptr) << "nothing drawn";

    EXPECT_EQ(outcome([&] { return call(graphics, "beginBitmapFill", {pixels}); }), "undefined");
    EXPECT_EQ(coreOf(pixels)->refCount(), 2) << "the BitmapData and the fill";
    const Atom ten = core->atomFromDouble(10);
    const Atom eight = core->atomFromDouble(8);
    EXPECT_EQ(outcome([&] {
                  Atom argv[5] = {graphics, ten, ten, eight, eight};
                  razuvez::atomObject(get(graphics, "drawRect"))->call(4, argv);
                  return call(graphics, "endFill", {});
              }),
              "undefined");
    ASSERT_EQ(outcome([&] { return call(atomOf(movie->displayNode()), "addChild", {shape}); }), "[object Shape]");
    const std::vector<uint32_t> painted = paintStage();
    EXPECT_EQ(painted[14 * kStagePx + 13], 0xffff0000) << "bitmap pixel (1, 2) at 13 = 1 + 12, 14 = 2 + 12";
    EXPECT_EQ(painted[14 * kStagePx + 17], 0xffff0000) << "and in the next repeat";
    EXPECT_EQ(painted[12 * kStagePx + 12], 0xff336699);
    EXPECT_EQ(painted[9 * kStagePx + 9], kOpaqueWhite);

    ASSERT_FALSE(nodeOf(shape)->hasFlags(SObject::kChanged));
    setPixel32(pixels, 0, 0, 0xff00ff00);
    EXPECT_TRUE(nodeOf(shape)->hasFlags(SObject::kChanged));
}

} // namespace
} // namespace coreplayer::api::bitmap_test
