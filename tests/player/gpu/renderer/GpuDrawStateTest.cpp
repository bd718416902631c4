// The blend mode a draw takes from the layers it is drawn inside, and the
// colour transforms that only scale alpha.

#include <gtest/gtest.h>

#include <vector>

#include "player/gpu/renderer/GpuDrawState.h"

namespace coreplayer {
namespace {

// One entry of the blend stack, outermost first. Neighbours with the same tag form a run, and tag
// 0 marks an unnamed one.
struct Layer {
    uint16_t tag;
    uint8_t mode;
};

GpuBlendModes stackOf(const std::vector<Layer>& layers)
{
    // Relies on a new stack having a count of 0. Nothing here checks the arrays' length, so a case
    // must not list more layers than they hold.
    GpuBlendModes stack;
    for (const Layer& layer : layers) {
        stack.tags[stack.count] = layer.tag;
        stack.modes[stack.count] = layer.mode;
        ++stack.count;
    }
    return stack;
}

TEST(EffectiveBlendTest, TheInnermostRunDecidesUnlessTheDefaultIsALayer)
{
    struct Case {
        const char* name;
        std::vector<Layer> layers;
        int32_t defaultMode;
        int32_t expected;
    };
    // A single entry gives its mode even when it is tagged, as with tag 7. In a longer stack a
    // named trailing run loses its first entry: {5, multiply}, {5, normal} gives normal, and a
    // lone tag 4 on top of another layer leaves nothing, so the default answers.
    const Case cases[] = {
        {"no layers: the default", {}, 1, 1},
        {"one layer: its mode", {{7, kBlendAdd}}, 1, kBlendAdd},
        {"one layer beats a layer default", {{0, kBlendNormal}}, kBlendLayer, kBlendNormal},
        {"a named run leaves out its first entry", {{5, kBlendMultiply}, {5, kBlendNormal}}, 1, kBlendNormal},
        {"an unnamed run counts from its first", {{0, kBlendMultiply}, {0, kBlendNormal}}, 1, kBlendMultiply},
        {"only the trailing run", {{0, kBlendAdd}, {3, kBlendNormal}, {3, kBlendNormal}}, 1, kBlendNormal},
        {"the first mode from layer up stops the scan",
         {{0, kBlendNormal}, {0, kBlendMultiply}, {0, kBlendAdd}},
         0,
         kBlendMultiply},
        {"a layer default wins over the run", {{0, kBlendAdd}, {0, kBlendAdd}}, kBlendLayer, kBlendLayer},
        {"a named run of one entry leaves nothing: the default", {{0, kBlendAdd}, {4, kBlendAdd}}, 1, 1},
        {"none stays none under a none run", {{0, kBlendNone}, {0, kBlendNone}}, kBlendNone, kBlendNone},
    };
    for (const Case& c : cases) {
        const GpuBlendModes stack = stackOf(c.layers);
        EXPECT_EQ(effectiveBlend(&stack, c.defaultMode), c.expected) << c.name;
    }
    EXPECT_EQ(effectiveBlend(nullptr, kBlendErase), kBlendErase) << "no stack at all";
}

TEST(EffectiveBlendTest, AlphaOnlyTransformsScaleAlphaAloneAndNoMoreThanOnce)
{
    struct Case {
        const char* name;
        ColorTransform transform;
        bool alphaOnly;
    };
    // Builds a transform from the four values the cases vary. The other channels keep the defaults
    // of ColorTransform.
    const auto with = [](int16_t alpha, int16_t red, int16_t alphaOffset, int16_t blueOffset) {
        ColorTransform t;
        t.flags = 3;
        t.alpha = {alpha, alphaOffset};
        t.red.multiplier = red;
        t.blue.offset = blueOffset;
        return t;
    };
    // Multipliers count 256 as 1, so 128 is half. The limit is compared unsigned: -1 reads as
    // 65535, far above 256, and is refused like 257. A multiplier other than 256 on red, or an
    // offset on alpha or blue, also disqualifies.
    const Case cases[] = {
        {"half alpha", with(128, 256, 0, 0), true},
        {"alpha 1", with(256, 256, 0, 0), true},
        {"alpha above 1", with(257, 256, 0, 0), false},
        {"a negative alpha is a large unsigned one", with(-1, 256, 0, 0), false},
        {"red scaled", with(128, 255, 0, 0), false},
        {"alpha offset", with(128, 256, 1, 0), false},
        {"blue offset", with(128, 256, 0, -3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAlphaOnlyTransform(c.transform), c.alphaOnly) << c.name;
}

} // namespace
} // namespace coreplayer
