// The shader blend: a program reads the destination as its background and
// the source as its foreground and writes the destination, span by span
// (whole lane groups, then the rest) and pixel by pixel; without a program
// both forms blend normally. A group in the shader mode paints through it,
// in bands through each band's own instance.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/render/bitmap/CpuCount.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"
#include "tests/player/render/raster/TestEdgeLists.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace coreplayer {
namespace {

// Red the background's red, green the foreground's green, blue the
// foreground's red, alpha the larger alpha.
std::unique_ptr<ShaderRunContext> mixingShader()
{
    // The program has 16 registers. Sampling slot 1 fills registers 0 .. 3 with the background and
    // slot 2 fills 4 .. 7 with the foreground, each red first and alpha last.
    shaderasm::Assembler s(16);
    s.sample(0, 1, 0, 0).sample(4, 2, 0, 0);
    // The result is built in registers 8 .. 11, apart from both samples, so no instruction
    // overwrites a value that a later one still reads.
    s.op(kShaderMov, 8, 0).op(kShaderMov, 9, 5).op(kShaderMov, 10, 4).op(kShaderMax, 11, 3, 7);
    s.store(8).advance();
    // Created for bands, so that the banded paint can give each band an instance; a paint on one
    // thread runs through the same context.
    return ShaderRunContext::create(ShaderProgram::make(s.bytes()), true);
}

// The fields go in WidePixel's order: blue, green, red, alpha. Each colour is held to the result's
// alpha, as the program's store holds it. Background {2, 6, 10, 241} under foreground {1, 3, 5,
// 248} gives {5, 3, 10, 248}.
WidePixel mixed(const WidePixel& background, const WidePixel& foreground)
{
    const uint16_t alpha = std::max(background.alpha, foreground.alpha);
    return {std::min(foreground.red, alpha), std::min(foreground.green, alpha), std::min(background.red, alpha), alpha};
}

// Varied pixels whose colours never exceed their alpha: the modulus by alpha + 1 keeps them in 0
// .. alpha, and alpha itself stays in 166 .. 255. Seed 1 starts with {1, 3, 5, 248}.
std::vector<WidePixel> run(int32_t count, int32_t seed)
{
    std::vector<WidePixel> pixels;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t alpha = uint16_t(255 - (seed * 7 + i * 31) % 90);
        pixels.push_back({uint16_t((seed + 11 * i) % (alpha + 1)), uint16_t((seed * 3 + 29 * i) % (alpha + 1)),
                          uint16_t((seed * 5 + 41 * i) % (alpha + 1)), alpha});
    }
    return pixels;
}

bool same(const WidePixel& a, const WidePixel& b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

TEST(ShaderBlendTest, SpansAndPixelsRunTheProgramOrBlendNormally)
{
    std::unique_ptr<ShaderRunContext> shader = mixingShader();
    // Less than a lane group, exactly one group, one group and a rest of two, two groups and a
    // rest of one.
    for (int32_t count : {1, 3, 4, 6, 9}) {
        for (bool constant : {false, true}) {
            // A constant source is one pixel read for the whole span, so only one is made and the
            // check below must index it with 0.
            const std::vector<WidePixel> source = run(constant ? 1 : count, 1);
            const std::vector<WidePixel> below = run(count, 2);
            // Blending writes over its destination, so each form gets its own copy and below stays
            // intact for mixed().
            std::vector<WidePixel> shaded = below;
            blendSpanWithMode(source.data(), shaded.data(), count, kBlendShader, constant, &shader->interpreter());
            std::vector<WidePixel> plain = below, normal = below;
            blendSpanWithMode(source.data(), plain.data(), count, kBlendShader, constant, nullptr);
            if (constant)
                blendOverConstant(source[0], normal.data(), count);
            else
                blendOverRow(source.data(), normal.data(), count);
            for (int32_t i = 0; i < count; ++i) {
                const WidePixel& foreground = source[constant ? 0 : size_t(i)];
                EXPECT_TRUE(same(shaded[size_t(i)], mixed(below[size_t(i)], foreground)))
                    << count << (constant ? " constant" : "") << " pixel " << i;
                EXPECT_TRUE(same(plain[size_t(i)], normal[size_t(i)])) << count << " pixel " << i;
            }
        }
    }
    const WidePixel foreground = run(1, 3)[0], background = run(1, 4)[0];
    WidePixel pixel = background, plain = background, normal = background;
    blendPixelWithMode(foreground, pixel, kBlendShader, &shader->interpreter());
    EXPECT_TRUE(same(pixel, mixed(background, foreground)));
    blendPixelWithMode(foreground, plain, kBlendShader, nullptr);
    blendOverConstant(foreground, &normal, 1);
    EXPECT_TRUE(same(plain, normal));
}

std::vector<uint32_t> paintGroup(ShaderInterpreter* shader, bool banded)
{
    constexpr int32_t kSide = 241;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0);
    RasterContext context;
    context.setAllowsBackgroundWork(banded);
    context.beginPaint(nullptr, nullptr, 4);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kSide * 4, kSide, kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kSide, 0, kSide});
    context.resetEdges();
    context.addBackground(0x204060, false, nullptr, 0);
    RColor fill;
    fill.setSolid(nullptr, 0x80, 0xc0, 0xa0, 255);
    fill.prepare(&context);
    LayerStack group;
    group.pushLevel(0, kBlendShader, nullptr, shader);
    // The pieces are cut for factor 4, the factor given to beginPaint. The circle's left edge lies
    // at x = 120.3 - 100.2 = 20.1, so pixel (20, 118) is partly covered, while (2, 2) lies well
    // outside.
    std::vector<REdge> edges = testEdgesFromPieces(testMonotonePieces(testCircle(120.3, 118.6, 100.2), 4), &fill,
                                                   REdge::kNonZero);
    context.addEdges(edges.data(), &fill, nullptr, &group);
    context.paintDirtyBits();
    // Background work is released while the pixels, fill, edges and group are all still alive.
    context.releaseBackground();
    return pixels;
}

TEST(ShaderBlendTest, GroupInShaderModePaintsThroughTheProgram)
{
    std::unique_ptr<ShaderRunContext> shader = mixingShader();
    const std::vector<uint32_t> alone = paintGroup(&shader->interpreter(), false);
    // Background 0x204060 under 0x80c0a0: red 0x20, green 0xc0, blue 0x80.
    EXPECT_EQ(alone[size_t(120) * 241 + 120], 0xff20c080u);
    EXPECT_EQ(alone[size_t(2) * 241 + 2], 0xff204060u);
    // An edge pixel, partly covered, runs the program on its own.
    EXPECT_NE(alone[size_t(118) * 241 + 20] & 0xff, 0x60u);
    const std::vector<uint32_t> normal = paintGroup(nullptr, false);
    EXPECT_EQ(normal[size_t(120) * 241 + 120], 0xff80c0a0u);
    // Four workers and a CPU count of 4 let the second paint split into bands; the count goes back
    // to 0 as soon as that paint is done.
    InstalledWorkerPool pool(4);
    overrideCpuCount(4);
    const std::vector<uint32_t> banded = paintGroup(&shader->interpreter(), true);
    overrideCpuCount(0);
    // Differences are counted, so a broken band gives one failure and not up to 241 * 241 = 58081.
    int differing = 0;
    for (size_t i = 0; i < alone.size(); ++i)
        differing += banded[i] != alone[i];
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace coreplayer
