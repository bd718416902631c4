// Layer groups in the span compositor: the fills of one group composited
// together before the group's blend, two groups blended one by one, alpha
// and erase ignored outside a group unless the context asks for them, level
// tables, and opaque solid fills merged at the bottom of a stack.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "player/render/raster/BlendModes.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {
namespace {

// A single row of four 32-bit pixels, 16 bytes long, with a context that paints into it. The
// context holds a pointer to the vector's storage, so the vector must not be resized, nor the
// object copied, while the context is in use.
struct GroupTarget {
    explicit GroupTarget(uint32_t fillWord) : pixels(4, fillWord)
    {
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), 16, 1, kDestinationAlpha32);
    }
    std::vector<uint32_t> pixels;
    RasterContext context;
};

// Makes a prepared solid fill from an unmultiplied colour word. Levels are pushed in the order
// given, the first becoming level 0. Without levels the fill gets no layer stack at all, which is
// how the compositor tells it from a grouped fill.
std::unique_ptr<RColor> groupFill(RasterContext& context, uint32_t argb, std::vector<std::pair<uint16_t, uint8_t>> levels)
{
    auto fill = std::make_unique<RColor>();
    fill->setSolid(nullptr, argb >> 16 & 0xff, argb >> 8 & 0xff, argb & 0xff, argb >> 24);
    fill->prepare(&context);
    if (!levels.empty()) {
        auto* stack = new LayerStack();
        for (auto [group, mode] : levels)
            stack->pushLevel(group, mode, nullptr);
        // The stack is handed over to the fill and not deleted here.
        fill->setLayerStack(stack);
    }
    return fill;
}

// Packs expected pixels with the rasterizer's own conversion, so they can be compared with
// destination words exactly.
uint32_t wordOf(const WidePixel& p)
{
    uint32_t word;
    argbFromWidePixels(&word, &p, 1);
    return word;
}

TEST(LayerStackTest, OneGroupIsCompositedBeforeItsBlendAndTwoGroupsSeparately)
{
    const uint32_t destination = 0xffc8c8c8;
    struct Case {
        const char* what;
        uint16_t topGroup;
    } const cases[] = {{"one group", 1}, {"two groups", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupTarget target(destination);
        auto bottom = groupFill(target.context, 0xffff0000, {{1, kBlendMultiply}});
        auto top = groupFill(target.context, 0xff0000ff, {{c.topGroup, kBlendMultiply}});
        // Recolours the fill to half-transparent blue after its stack was set. The stack must
        // survive this, or the fill would be blended normally instead of multiplied.
        top->setSolid(nullptr, 0, 0, 255, 128);
        // Fill arrays list the top fill first; compositing starts at the end of the array.
        RColor* fills[] = {top.get(), bottom.get()};
        compositeFillStack(target.context, 0, 4, fills, 2);

        WidePixel expected = WidePixel::fromWord(destination);
        // The blue channel tells the cases apart. In one group, half blue over red gives about
        // (127, 0, 128), which multiplied with the grey 200 leaves about 100 of blue. In two
        // groups, red first turns the grey into (200, 0, 0), and multiplying blue into that leaves
        // no blue.
        if (c.topGroup == 1) {
            WidePixel group = bottom->color();
            blendOverConstant(top->color(), &group, 1);
            blendPixelWithMode(group, expected, kBlendMultiply);
        } else {
            blendPixelWithMode(bottom->color(), expected, kBlendMultiply);
            blendPixelWithMode(top->color(), expected, kBlendMultiply);
        }
        EXPECT_EQ(target.pixels[0], wordOf(expected));
        EXPECT_EQ(target.pixels[3], wordOf(expected));
    }
}

TEST(LayerStackTest, AlphaAndEraseNeedAnEnclosingGroupOrTheContextsConsent)
{
    for (bool consent : {false, true}) {
        SCOPED_TRACE(consent);
        GroupTarget target(0xff804020);
        target.context.setTopLevelAlphaErase(consent);
        auto mask = groupFill(target.context, 0x00000000, {{1, kBlendAlpha}});
        mask->setSolid(nullptr, 0, 0, 0, 64);
        RColor* fills[] = {mask.get()};
        compositeFillStack(target.context, 0, 4, fills, 1);
        // Without consent the fill must leave no trace, so the expected pixel is simply the
        // destination.
        WidePixel expected = WidePixel::fromWord(0xff804020);
        if (consent)
            blendPixelWithMode(mask->color(), expected, kBlendAlpha);
        EXPECT_EQ(target.pixels[1], wordOf(expected));
    }
}

TEST(LayerStackTest, OpaqueSolidFillsMergeAtTheBottom)
{
    GroupTarget target(0x11111111);
    auto bottom = groupFill(target.context, 0xff204060, {});
    auto middle = groupFill(target.context, 0, {});
    middle->setSolid(nullptr, 255, 255, 255, 127);
    auto top = groupFill(target.context, 0, {});
    top->setSolid(nullptr, 0, 0, 0, 63);
    RColor* fills[] = {top.get(), middle.get(), bottom.get()};
    compositeFillStack(target.context, 1, 3, fills, 3);
    // The opaque bottom fill hides the destination, so the expected colour starts from that fill
    // and the old 0x11111111 plays no part.
    WidePixel expected = bottom->color();
    blendOverConstant(middle->color(), &expected, 1);
    blendOverConstant(top->color(), &expected, 1);
    // The span is half open, from 1 up to but not including 3, so the pixels on both sides keep
    // their old word.
    EXPECT_EQ(target.pixels[0], 0x11111111u);
    EXPECT_EQ(target.pixels[1], wordOf(expected));
    EXPECT_EQ(target.pixels[2], wordOf(expected));
    EXPECT_EQ(target.pixels[3], 0x11111111u);
}

TEST(LayerStackTest, LevelTablesAndTheirLimits)
{
    LayerStack stack;
    ColorTransform half;
    half.flags = 1;
    // A multiplier of 128 out of 256, with nothing added.
    half.alpha = {128, 0};
    // Its red multiplier of 0 would remove all red, but with no flags set the transform counts as
    // absent and yields no table.
    ColorTransform unflagged;
    unflagged.red = {0, 0};
    ASSERT_TRUE(stack.pushLevel(1, kBlendLayer, &half));
    ASSERT_TRUE(stack.pushLevel(2, kBlendLayer, &unflagged));
    ASSERT_TRUE(stack.pushLevel(3, kBlendLayer, nullptr));
    ASSERT_NE(stack.levelTable(0), nullptr);
    EXPECT_EQ(stack.levelTable(0)->mode, ColorTransformTable::kAlphaOnly);
    EXPECT_EQ(stack.levelTable(1), nullptr) << "a transform without flags";
    EXPECT_EQ(stack.levelTable(2), nullptr);
    // Level 7 has not been pushed yet; asking for it gives null, just like a level without a
    // transform.
    EXPECT_EQ(stack.levelTable(7), nullptr);
    // Three levels exist already, so this fills the stack exactly to its limit and the next push
    // must be refused.
    for (int i = 3; i < LayerStack::kMaxLevels; ++i)
        EXPECT_TRUE(stack.pushLevel(uint16_t(i), kBlendLayer, nullptr));
    EXPECT_FALSE(stack.pushLevel(99, kBlendLayer, nullptr));

    WidePixel run[] = {{200, 100, 50, 250}};
    // Only level 0 has a table, so the run is halved once however many levels are visited. Alpha
    // becomes 250 * 128 / 256 = 125, and as pixels are premultiplied, blue follows it from 200 to
    // 100.
    stack.level = 0 | LayerStack::kAllInward;
    stack.applyTables(run, 1);
    EXPECT_EQ(run[0].alpha, 125);
    EXPECT_EQ(run[0].blue, 100);
}

struct GroupLevel {
    uint16_t group;
    uint8_t mode;
    const ColorTransform* transform;
};

// Like groupFill, but its levels can carry colour transforms. The fill is first made without
// levels so that the stack set here is its only one.
std::unique_ptr<RColor> transformedGroupFill(RasterContext& context, uint32_t argb, std::vector<GroupLevel> levels)
{
    auto fill = groupFill(context, argb, {});
    if (!levels.empty()) {
        auto* stack = new LayerStack();
        for (const GroupLevel& level : levels)
            stack->pushLevel(level.group, level.mode, level.transform);
        fill->setLayerStack(stack);
    }
    return fill;
}

// Edge pixels of anti-aliased rows are composited one at a time and must
// give what runs give; a lone fill in a group of normal mode still takes the
// group's colour transform.
TEST(LayerStackTest, PixelAndSpanCompositorsAgree)
{
    ColorTransform redHalved;
    redHalved.flags = 1;
    redHalved.red = {128, 0};
    // Levels are listed from level 0 on. In the nested case both fills share group 1 there and
    // part into groups 3 and 4 one level further in. An empty list makes an ungrouped fill.
    struct Case {
        const char* what;
        std::vector<GroupLevel> top, middle;
    } const cases[] = {
        {"one multiply group", {{1, kBlendMultiply, nullptr}}, {{1, kBlendMultiply, nullptr}}},
        {"two screen groups", {{2, kBlendScreen, nullptr}}, {{1, kBlendScreen, nullptr}}},
        {"nested groups with a transform", {{1, kBlendDifference, &redHalved}, {3, kBlendMultiply, nullptr}},
         {{1, kBlendDifference, &redHalved}, {4, kBlendMultiply, nullptr}}},
        {"a lone fill in a normal group", {{2, kBlendNormal, &redHalved}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupTarget target(0xff000000);
        auto bottom = groupFill(target.context, 0xff30c060, {});
        auto middle = transformedGroupFill(target.context, 0xc0a02040, c.middle);
        middle->setSolid(nullptr, 0xe0, 0x40, 0x80, 0xc0);
        auto top = transformedGroupFill(target.context, 0, c.top);
        top->setSolid(nullptr, 0xff, 0xc0, 0x10, 0x90);
        RColor* fills[] = {top.get(), middle.get(), bottom.get()};
        compositeFillStack(target.context, 0, 4, fills, 3);

        // The bottom fill is opaque and ungrouped, so its colour stands in for the destination and
        // the walk begins with the two fills above it.
        WidePixel pixel = bottom->color();
        // n counts the fills still to be composited, and fills[n - 1] is the lowest of them. A
        // group may take several fills in one call, so the loop carries on from the count returned
        // instead of stepping by one.
        for (int32_t n = 2; n > 0;) {
            if (fills[n - 1]->layerStack()) {
                n = compositeGroupPixel(target.context, fills, n, 1, 0x10001, pixel, -1);
            } else {
                blendOverConstant(fills[n - 1]->color(), &pixel, 1);
                --n;
            }
        }
        EXPECT_EQ(target.pixels[1], wordOf(pixel));
        // Only the lone fill case has no middle levels. Comparing the two compositors would not
        // notice if both skipped the transform, so the result is also worked out by hand: the
        // transform applies to the top fill's own colour, before it is blended over the others.
        if (c.middle.empty()) {
            WidePixel expected = top->color();
            ColorTransformTable table;
            ASSERT_TRUE(buildColorTransformTable(7, &redHalved, true, table));
            applyColorTransformTable(table, &expected, 1);
            WidePixel below = bottom->color();
            blendOverConstant(middle->color(), &below, 1);
            blendOverConstant(expected, &below, 1);
            EXPECT_EQ(target.pixels[1], wordOf(below));
        }
    }
}

// Solid fills without groups on 32-bit rows are painted word by word; the
// words are those of reading the row, blending each fill from the bottom
// up and writing it back, whatever the destination holds.
TEST(LayerStackTest, WordByWordPaintingMatchesTheBufferedArithmetic)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> fills;
        int32_t kind;
        bool opaqueDestination;
        RowReader reader;
    } const cases[] = {
        {"translucent over the row", {0x80402010}, kDestinationAlpha32, false, readRow32},
        {"translucent over an opaque row", {0x40102030}, kDestinationOpaque32, true, readRow32},
        {"translucent over white", {0x20ff0000}, kDestinationAlpha32, false, readWhiteRow},
        {"two translucent over clear", {0x20ff0000, 0xc0336699}, kDestinationAlpha32, false, readClearRow},
        {"translucent over opaque", {0x7f00ff00, 0xff123456}, kDestinationOpaque32, false, readRow32},
    };
    // A fixed seed makes the words arbitrary but the same in every run, so a failure can be
    // repeated. The unsigned arithmetic wraps by definition.
    uint32_t seed = 27;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> words(300);
        for (uint32_t& word : words) {
            seed = seed * 1103515245u + 12345u;
            word = seed ^ seed >> 13;
        }
        std::vector<uint32_t> pixels = words;
        RasterContext context;
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), int32_t(pixels.size()) * 4, 1, c.kind);
        // Written after attaching the destination, so that the case's own flag and reader are the
        // ones in force.
        context.row().opaqueDestination = c.opaqueDestination;
        context.row().readRow = c.reader;
        // Owns the fills while the second vector lends plain pointers to the compositor; it has to
        // live until the comparison loop has finished.
        std::vector<std::unique_ptr<RColor>> owned;
        std::vector<RColor*> fills;
        for (uint32_t argb : c.fills) {
            owned.push_back(groupFill(context, 0, {}));
            owned.back()->setSolid(nullptr, argb >> 16 & 0xff, argb >> 8 & 0xff, argb & 0xff, argb >> 24);
            fills.push_back(owned.back().get());
        }
        // Leaves two pixels on the left and ten on the right outside the span, to show that
        // painting keeps to its bounds.
        compositeFillStack(context, 2, 290, fills.data(), int32_t(fills.size()));
        for (size_t x = 0; x < words.size(); ++x) {
            if (x < 2 || x >= 290) {
                EXPECT_EQ(pixels[x], words[x]);
                continue;
            }
            WidePixel expected;
            c.reader(context.row(), int32_t(x), int32_t(x) + 1, &expected);
            // For the plain reader the expected pixel comes straight from the saved word, because
            // the row has been painted over by now. A destination marked opaque counts as alpha
            // 255 whatever its top byte holds.
            if (c.reader == readRow32)
                expected = WidePixel::fromWord(words[x] | (c.opaqueDestination ? 0xff000000u : 0));
            // Goes from the last fill, the bottom one, up to the first. The decrement sits in the
            // test because an unsigned index can never drop below zero to end the loop.
            for (size_t i = fills.size(); i-- > 0;) {
                // An opaque fill replaces whatever lies beneath it, so its colour is taken
                // unchanged with no blending arithmetic.
                if (fills[i]->blend() == RColor::kOpaque)
                    expected = fills[i]->color();
                else
                    blendOverConstant(fills[i]->color(), &expected, 1);
            }
            ASSERT_EQ(pixels[x], wordOf(expected)) << x;
        }
    }
}

} // namespace
} // namespace coreplayer
