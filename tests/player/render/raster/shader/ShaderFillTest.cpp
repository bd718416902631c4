// Shader fills paint through the shader span generator: a span runs its
// whole lane groups with four lanes and the rest with as many lanes as
// pixels remain, a colour transform applies to what the program wrote, and a
// shape painted in bands, each band through its own interpreter instance,
// gives the pixels of one thread painting alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/raster/FillRecords.h"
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

// Red the pixel's column, green its row (fill space, whole pixels), blue
// 0, opaque.
std::shared_ptr<const ShaderProgram> coordinateProgram()
{
    shaderasm::Assembler source(4);
    source.inputX(0, 0).inputY(1, 0).op(kShaderFloor, 0, 0).op(kShaderFloor, 1, 1);
    source.op(kShaderMul, 0, source.constant(0), 0).op(kShaderMul, 1, source.constant(0), 1);
    source.loadConstant(2, 0.0f).store(0, 14).advance();
    return ShaderProgram::make(source.bytes());
}

struct ShaderFillScene {
    int32_t side;
    std::vector<uint32_t> pixels;
    RasterContext context;
    std::unique_ptr<ShaderRunContext> shader = ShaderRunContext::create(coordinateProgram(), true);
    RColor fill;

    ShaderFillScene(int32_t sideIn, int32_t factor, const ColorTransform* transform = nullptr,
                    MATRIX deviceToFill = MATRIX{}, bool banded = false)
        : side(sideIn)
        , pixels(size_t(sideIn) * size_t(sideIn), 0)
    {
        context.setAllowsBackgroundWork(banded);
        context.beginPaint(nullptr, nullptr, factor);
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), side * 4, side, kDestinationAlpha32);
        context.setPaintBounds(SRECT{0, side, 0, side});
        context.resetEdges();
        fill.setShader(transform, MATRIX{}, &shader->interpreter());
        fill.shaderFill()->deviceToFill = deviceToFill;
        fill.prepare(&context);
    }
    ~ShaderFillScene() { context.releaseBackground(); }
};

std::vector<WidePixel> blendOverClear(RColor& fill, int32_t y, int32_t x0, int32_t x1)
{
    std::vector<WidePixel> run(size_t(x1 - x0));
    fill.context()->setRow(y);
    fill.blendRun(x0, x1, run.data());
    return run;
}

TEST(ShaderFillTest, SpanRunsFourLanesThenTheRest)
{
    struct Case {
        const char* name;
        int32_t x0, x1;
    } const cases[] = {{"6 pixels", 10, 16}, {"3 pixels", 7, 10}, {"8 pixels", 0, 8}, {"1 pixel", 30, 31},
                       {"256 pixels", 0, 256}, {"a run past 256", 3, 300}};
    for (const Case& c : cases) {
        ShaderFillScene scene(320, 1);
        ASSERT_TRUE(scene.fill.prepared());
        const std::vector<WidePixel> run = blendOverClear(scene.fill, 5, c.x0, c.x1);
        for (int32_t i = 0; i < c.x1 - c.x0; ++i) {
            const WidePixel& p = run[size_t(i)];
            // Columns past 255 clamp to opaque red.
            EXPECT_EQ(p.red, std::min(c.x0 + i, 255)) << c.name << " pixel " << i;
            EXPECT_EQ(p.green, 5) << c.name << " pixel " << i;
            EXPECT_EQ(p.blue, 0) << c.name << " pixel " << i;
            EXPECT_EQ(p.alpha, 255) << c.name << " pixel " << i;
        }
    }
}

TEST(ShaderFillTest, MatrixStartOffsetsAndColourTransformApply)
{
    // Fill space 100 pixels to the right of the device and half as wide: a
    // unit step of half a pixel starts a quarter pixel back.
    MATRIX halfWidth;
    halfWidth.a = 0x8000;
    halfWidth.tx = 100 << 16;
    ColorTransform halfRed;
    halfRed.red.multiplier = 128;
    struct Case {
        const char* name;
        const ColorTransform* transform;
        MATRIX matrix;
        std::vector<int32_t> reds;
    } const cases[] = {
        {"identity", nullptr, MATRIX{}, {20, 21, 22, 23, 24, 25}},
        {"half width, translated", nullptr, halfWidth, {110, 110, 111, 111, 112, 112}},
        {"red halved", &halfRed, MATRIX{}, {10, 10, 11, 11, 12, 12}},
    };
    for (const Case& c : cases) {
        ShaderFillScene scene(64, 1, c.transform, c.matrix);
        const std::vector<WidePixel> run = blendOverClear(scene.fill, 3, 20, 26);
        for (size_t i = 0; i < run.size(); ++i)
            EXPECT_NEAR(run[i].red, c.reds[i], c.transform ? 1 : 0) << c.name << " pixel " << i;
        scene.fill.context()->setRow(3);
        scene.fill.pixelColor(21);
        EXPECT_NEAR(scene.fill.color().red, c.reds[1], c.transform ? 1 : 0) << c.name;
    }
}

std::vector<uint32_t> paintCircle(int32_t factor, bool banded, int32_t* bands)
{
    ShaderFillScene scene(241, factor, nullptr, MATRIX{}, banded);
    scene.context.addBackground(0x204060, false, nullptr, 0);
    std::vector<REdge> edges = testEdgesFromPieces(
        testMonotonePieces(testCircle(120.3, 118.6, 100.2), scene.context.factor()), &scene.fill, REdge::kNonZero);
    scene.context.addEdges(edges.data(), &scene.fill, nullptr, nullptr);
    scene.context.paintDirtyBits();
    *bands = scene.context.lastBandCount();
    return scene.pixels;
}

// Anti-aliased, so the edges' pixels come from the single-pixel form.
TEST(ShaderFillTest, ShapeInBandsGivesTheSingleThreadedPixels)
{
    for (int32_t factor : {2, 4}) {
        int32_t bands = 0;
        const std::vector<uint32_t> alone = paintCircle(factor, false, &bands);
        // Inside: red the column, green the row; outside the background.
        EXPECT_EQ(alone[size_t(120) * 241 + 130], 0xff000000u | 130u << 16 | 120u << 8) << factor;
        EXPECT_EQ(alone[size_t(2) * 241 + 2], 0xff204060u) << factor;
        InstalledWorkerPool pool(4);
        overrideCpuCount(4);
        const std::vector<uint32_t> banded = paintCircle(factor, true, &bands);
        overrideCpuCount(0);
        EXPECT_EQ(bands, 4);
        int differing = 0;
        for (size_t i = 0; i < alone.size(); ++i) {
            if (banded[i] != alone[i] && differing < 5)
                ADD_FAILURE() << "pixel " << i % 241 << ", " << i / 241 << ": " << std::hex << banded[i] << " alone "
                              << alone[i];
            differing += banded[i] != alone[i];
        }
        EXPECT_EQ(differing, 0) << factor;
    }
}

} // namespace
} // namespace coreplayer
