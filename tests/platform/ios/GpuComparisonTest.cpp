// The same movies drawn by the GPU renderer, through the gpu render mode's
// display context on Mesa (4 samples whatever level the quality asks), and
// by the software renderer at the quality's factor, within the bounds of
// GpuFrameComparison.h. Strokes and gradients are judged by cairo's drawing
// of the same pieces (lines-gradients-bitmaps.scene) and by the software
// renderer's frame of their movie. A failing case writes
// the GPU frame, its reference and their difference as PNG files into its
// temporary folder; each case records its measures as test properties.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/GLGpuDisplayContext.h"
#include "platform/ios/gl/EAGLPlatform.h"
#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/StageSettings.h"
#include "player/gpu/GpuRenderer.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GLRendererDrawing.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/StreamBytes.h"
#include "tests/platform/ios/GLStageDoubles.h"
#include "tests/platform/ios/GpuFrameComparison.h"
#include "tests/platform/ios/SceneJudgement.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/scene/Scene.h"

namespace vyr::gpu_comparison {
namespace {

using coreplayer::DisplayList;
using coreplayer::SRECT;

TVgc::SpinLock g_comparisonLock;

// What Mesa serves for the highest level, whatever count is asked.
constexpr int32_t kWindowSamples = 4;

// log2 of the software's anti-aliasing factor at the player's qualities.
struct Quality {
    const char* name;
    int32_t shift;
};
constexpr Quality kHigh{"high", 2};
constexpr Quality kSixteen{"16x16", 4};

// A stage view drawing through the gpu context's renderer into its screen
// bitmap.
class GpuView : public coreplayer::PlatformView {
public:
    GpuView(GLGpuDisplayContext& context, int32_t width, int32_t height)
        : m_context(context), m_width(width), m_height(height)
    {
    }
    coreplayer::PlatformBitmap* platformBitmap() override { return m_context.screenBitmap(); }
    coreplayer::GpuRenderer* gpuRenderer() override { return m_context.gpuRenderer(); }
    SRECT contentRect() const override { return SRECT{0, m_width, 0, m_height}; }

private:
    GLGpuDisplayContext& m_context;
    int32_t m_width;
    int32_t m_height;
};

// The frame the window shows, as the layer reads it back.
class PresentedFrame : public host::EaglFrameSink {
public:
    void frameReady(const uint32_t* frame, int32_t width, int32_t height) override
    {
        pixels.assign(frame, frame + size_t(width) * size_t(height));
    }
    std::vector<uint32_t> pixels;
};

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return vyr::test::streamBytes<std::vector<uint8_t>>(in);
}

class GpuComparisonFixture : public coreplayer::PlayerFixture {
protected:
    coreplayer::CorePlayer* makePlayer() override { return stage = new gl_stage::StagePlayer(globals.get(), gc, nullptr); }
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 10;
        host::GraphicsError error;
        eaglContext = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (!eaglContext)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
    }
    void TearDown() override
    {
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        PlayerFixture::TearDown();
    }

    // The movie on a new list of the view, its stage matrix at the
    // quality's factor, its first frame drawn whole.
    void drawFirstFrame(coreplayer::PlatformView& view, const std::vector<uint8_t>& bytes, int32_t shift)
    {
        DisplayList* list = hold(DisplayList::create(player));
        list->attachView(&view);
        stagetest::StageTagHost tags(player);
        auto* loaded = hold(new (player->gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(player));
        loaded->setTagHost(&tags);
        loaded->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
        loaded->setDisplayList(list);
        coreplayer::StageMatrixRequest request;
        request.frame = loaded->frameRect();
        request.view = view.contentRect();
        request.shift = shift;
        list->computeStageMatrix(request);
        list->renderFrame();
        loaded->seekToFrame(0, false);
        list->invalidateStage();
        list->renderFrame();
        // The characters' meshes leave the drawing's list with them.
        loaded->release();
    }

    scene::Picture softwareFrame(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t shift)
    {
        player->setRenderMode(coreplayer::CorePlayer::kRenderCpu);
        window.resize(width, height);
        CTStageView view(window, g_comparisonLock);
        drawFirstFrame(view, bytes, shift);
        return stagetest::windowPicture(window);
    }

    scene::Picture gpuFrame(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t shift)
    {
        scene::Picture picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
        stage->surface.width = width;
        stage->surface.height = height;
        stage->surface.visible = true;
        stage->surface.redBits = stage->surface.greenBits = stage->surface.blueBits = stage->surface.alphaBits = 8;
        // The context starts at the level the factor asks, as the stage's
        // quality sets it.
        host.quality = 1 << shift;
        gl_stage::StageSurfaces surfaces{width, height};
        surfaces.context = eaglContext;
        PresentedFrame presented;
        surfaces.layer.setFrameSink(&presented);
        auto platform = std::make_unique<EAGLPlatform>(player, surfaces);
        EAGLPlatform& windowPlatform = *platform;
        GLGpuDisplayContext context(host, std::move(platform), width, height);
        EXPECT_TRUE(context.setUp());
        EXPECT_EQ(windowPlatform.samples(), kWindowSamples) << "the window multisamples the quality's level";
        coreplayer::GLRenderer* renderer = context.getOrCreateRenderer();
        EXPECT_NE(renderer, nullptr);
        if (!renderer)
            return picture;
        {
            coreplayer::GLRendererDrawing drawing(*renderer);
            player->setRenderMode(coreplayer::CorePlayer::kRenderGpu);
            player->gpu().drawing = &drawing;
            GpuView view(context, width, height);
            drawFirstFrame(view, bytes, shift);
            player->gpu().drawing = nullptr;
        }
        context.presentFrame();
        EXPECT_EQ(presented.pixels.size(), picture.pixels.size());
        if (presented.pixels.size() == picture.pixels.size())
            picture.pixels = presented.pixels;
        for (uint32_t& pixel : picture.pixels)
            pixel |= 0xff000000u;
        return picture;
    }

    // Records the measures and, past a bound, fails with the pictures
    // written beside the case's other files.
    void judge(const std::string& name, const scene::Picture& gpu, const scene::Picture& reference,
               const scene::Picture& geometry, const PixelArea& area, const FrameBounds& bounds)
    {
        const FrameMeasure m = measureFrame(gpu, reference, geometry, area, bounds);
        RecordProperty(name + "_interior_max", m.interiorMax);
        RecordProperty(name + "_edge_max", std::to_string(m.edgeMax));
        RecordProperty(name + "_edge_mean", std::to_string(m.edgeMean));
        RecordProperty(name + "_channel_sum", std::to_string(m.channelSumMax));
        EXPECT_LE(m.interiorMax, bounds.interior) << "at " << m.interiorX << "," << m.interiorY;
        EXPECT_LE(m.edgeMax, bounds.edgeMax) << "at " << m.edgeX << "," << m.edgeY << " of " << m.edgePixels
                                             << " edge pixels";
        EXPECT_LE(m.edgeMean, bounds.edgeMean);
        EXPECT_LE(m.channelSumMax, bounds.channelSum);
        if (!withinBounds(m, bounds))
            writePictures(name, gpu, reference);
    }

    static void writePictures(const std::string& name, const scene::Picture& gpu, const scene::Picture& reference)
    {
        const std::string base = testing::TempDir() + "gpu-comparison-" + name + "-" + std::to_string(getpid());
        std::string error;
        const bool written = scene::writePng(gpu, base + "-gpu.png", error)
            && scene::writePng(reference, base + "-reference.png", error)
            && scene::writePng(scene::differencePicture(gpu, reference), base + "-difference.png", error);
        if (written)
            std::cerr << "pictures of the failing frame: " << base << "-{gpu,reference,difference}.png\n";
        else
            std::cerr << "the failing frame's pictures could not be written: " << error << "\n";
    }

    gl_stage::StagePlayer* stage = nullptr;
    // The application's setting as the game's descriptor leaves it: no
    // depth and stencil asked for, which the gpu mode's masks need all the same.
    gl_stage::StageHost host;
    std::shared_ptr<host::EaglContext> eaglContext;
    host::HeadlessView window;
};

// ---- Against the software renderer ----------------------------------------------------

struct MovieCase {
    const char* name;
    // Built from tests/platform/ios/comparison/<file>d.
    const char* file;
    FrameBounds bounds = {};
};

// A sliver narrower than the spacing of the samples is caught by all or
// none of them where it crosses a pixel.
constexpr FrameBounds kSliverBounds{.edgeMax = 1.0};
// Widened from 0.65: offscreen layers on this platform are drawn without
// multisampling (its offscreen row allows none), so inside a blend group an
// edge is sampled once, at the pixel's centre. Where the turned group's
// square and circle meet in a notch that covers most of a pixel but not its
// centre, the whole step is missed (0.80 measured at one pixel, the mean
// near 0.04).
constexpr FrameBounds kAliasedLayerBounds{.edgeMax = 0.85};

const MovieCase kMovies[] = {
    {"solid_shapes", "solid-shapes.swf", kSliverBounds},
    {"fill_rules", "fill-rules.swf"},
    {"shared_edges", "shared-edges.swf"},
    {"sprites_masks", "sprites-masks.swf"},
    {"circle_clips", "circle-clips.swf"},
    {"colours", "colours.swf"},
    {"blends", "blends.swf"},
    {"alpha_groups", "alpha-groups.swf", kAliasedLayerBounds},
    {"tween_placements", "tween-placements.swf"},
    {"morph_masks", "morph-masks.swf"},
    {"bitmap_fills", "bitmap-fills.swf"},
};

void PrintTo(const MovieCase& c, std::ostream* out)
{
    *out << c.name;
}

void PrintTo(const Quality& q, std::ostream* out)
{
    *out << q.name;
}

using SoftwareCase = std::tuple<MovieCase, Quality>;

class GpuSoftwareComparisonTest : public GpuComparisonFixture, public testing::WithParamInterface<SoftwareCase> {};

TEST_P(GpuSoftwareComparisonTest, GpuFrameIsTheSoftwareFrameWithinBounds)
{
    const auto& [movieCase, quality] = GetParam();
    constexpr int32_t kWidth = 160, kHeight = 120;
    const std::vector<uint8_t> bytes = readFile(std::string(VYR_COMPARISON_MOVIES) + "/" + movieCase.file);
    ASSERT_FALSE(bytes.empty()) << movieCase.file;
    const scene::Picture reference = softwareFrame(bytes, kWidth, kHeight, quality.shift);
    const scene::Picture gpu = gpuFrame(bytes, kWidth, kHeight, quality.shift);
    judge(std::string(movieCase.name) + "_" + quality.name, gpu, reference, reference, PixelArea{0, 0, kWidth, kHeight},
          movieCase.bounds);
}

std::string softwareCaseName(const testing::TestParamInfo<SoftwareCase>& info)
{
    std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Movies, GpuSoftwareComparisonTest,
                         testing::Combine(testing::ValuesIn(kMovies), testing::Values(kHigh, kSixteen)),
                         softwareCaseName);

// What the suite leaves out, and why.
struct Exclusion {
    const char* name;
    const char* reason;
};

const Exclusion kExclusions[] = {
    {"screen", "the GPU approximates screen with blend factors, having no framebuffer fetch"},
    {"lighten", "the GPU approximates lighten with blend factors, having no framebuffer fetch"},
    {"darken", "the GPU approximates darken with blend factors, having no framebuffer fetch"},
    {"overlay", "the GPU approximates overlay with blend factors, having no framebuffer fetch"},
    {"hardlight", "the GPU approximates hard light with blend factors, having no framebuffer fetch"},
    {"difference", "the GPU approximates difference with blend factors, having no framebuffer fetch"},
    {"multiply_translucent", "multiply over a translucent destination needs the destination's alpha in the product"},
    {"invert_translucent", "invert over a translucent destination needs the destination's alpha in the product"},
    {"masks_past_7_levels", "the stencil holds 7 mask levels; deeper masks mask nothing on the GPU"},
    {"shader_filter", "no GPU filter runs a shader program: the GPU renderer makes filters of kinds 0 to 8 only"},
};

void PrintTo(const Exclusion& e, std::ostream* out)
{
    *out << e.name;
}

class GpuComparisonExclusionTest : public testing::TestWithParam<Exclusion> {};

TEST_P(GpuComparisonExclusionTest, IsLeftOutForItsReason)
{
    GTEST_SKIP() << GetParam().reason;
}

INSTANTIATE_TEST_SUITE_P(Excluded, GpuComparisonExclusionTest, testing::ValuesIn(kExclusions),
                         [](const testing::TestParamInfo<Exclusion>& info) { return std::string(info.param.name); });

// ---- Strokes and gradients against cairo and the software renderer -------------------

// What draws the reference of a stroke and gradient case.
enum class Judge { kCairo, kSoftware };

struct LinesCase {
    const char* name;
    PixelArea area;
    Quality quality;
    FrameBounds bounds;
    Judge judge;
};

// The scene's shapes in opaque white on black: where they cover the pixels.
scene::Scene coverageOf(scene::Scene described)
{
    described.background = 0;
    for (scene::Shape& shape : described.shapes) {
        shape.paint = scene::Paint{};
        shape.paint.argb = 0xffffffff;
        shape.groups.clear();
    }
    return described;
}

scene::Scene readLinesScene()
{
    std::ifstream file(VYR_LINES_SCENE);
    std::stringstream text;
    text << file.rdbuf();
    scene::Scene described;
    std::string error;
    EXPECT_TRUE(scene::parseScene(text.str(), described, error)) << VYR_LINES_SCENE << ": " << error;
    return described;
}

const char* judgeName(Judge judge)
{
    return judge == Judge::kCairo ? "cairo" : "software";
}

void PrintTo(const LinesCase& c, std::ostream* out)
{
    *out << c.name << " at " << c.quality.name << " against " << judgeName(c.judge);
}

// The GPU reads a gradient at the pixel's centre, cairo and the software
// at its top-left corner: half a pixel of the slope along each axis, a
// quarter of the range over 3 x 3 pixels where the slope runs straight, up
// to half of it where a ring turns over its crest. Strokes have no slope,
// and take nothing of it. Inside, a pixel may differ by a step of the
// 256-texel ramp the GPU reads more, which cairo interpolates finer.
constexpr FrameBounds kGradientBounds{.interior = 4, .slope = 0.5};

class GpuLinesComparisonTest : public GpuComparisonFixture, public testing::WithParamInterface<LinesCase> {};

// Edges are found in the shapes' coverage as cairo draws it, whichever
// judge draws the reference: inside a gradient the colour changes where no
// edge is.
TEST_P(GpuLinesComparisonTest, GpuFrameIsTheJudgesDrawingWithinBounds)
{
    const LinesCase& c = GetParam();
    const scene::Scene described = readLinesScene();
    const std::vector<uint8_t> bytes = readFile(VYR_LINES_MOVIE);
    ASSERT_FALSE(bytes.empty()) << VYR_LINES_MOVIE;
    const scene::Picture judged = c.judge == Judge::kCairo
                                      ? scene::paintCairo(described, scene::CairoCoverage::kAntialiased)
                                      : softwareFrame(bytes, described.width, described.height, c.quality.shift);
    const scene::Picture gpu = gpuFrame(bytes, described.width, described.height, c.quality.shift);
    judge(std::string(c.name) + "_" + c.quality.name + "_" + judgeName(c.judge), gpu, judged,
          scene::paintCairo(coverageOf(described)), c.area, c.bounds);
}

// The movie's bands: strokes of every cap, join and width, hairlines among
// them, then the two rows of gradients of every kind and spread. Left out:
// the radial gradient repeated in linear RGB (x 240 to 320 of the lower
// row), whose rings turn back to sRGB over a cusp, where reading half a
// pixel away (see kGradientBounds) moves the colour by up to 47 levels.
constexpr PixelArea kLines{0, 0, 480, 132};
constexpr PixelArea kUpperGradients{0, 132, 480, 192};
constexpr PixelArea kLowerLeftGradients{0, 192, 240, 254};
constexpr PixelArea kLowerRightGradients{320, 192, 480, 254};

// Against the software the lines band is taken in parts: the curve 8 px
// wide painted with a gradient is a gradient's slope, bounded as one, and
// the line and curve 10 px wide (x 186 to 248, rows 50 to 132) are left
// out: the software's stroke of that curve, whose bend is tighter than half
// its width, leaves up to half of each pixel uncovered along the inside of
// the bend, where cairo and the GPU cover it (a fault of the software's
// stroker, which the cairo judgement of the software's frames, taking any
// level its 3 x 3 neighbourhood spans, lets pass).
constexpr PixelArea kZigzags{0, 0, 480, 50};
constexpr PixelArea kThinLinesAndHinting{0, 50, 186, 132};
constexpr PixelArea kOutlinesAndMiters{248, 50, 350, 132};
constexpr PixelArea kGradientStroke{350, 50, 480, 132};

std::vector<LinesCase> linesCases()
{
    struct Band {
        const char* name;
        PixelArea area;
        FrameBounds bounds;
    };
    const Band cairoBands[] = {
        {"lines", kLines, {}},
        {"gradients", kUpperGradients, kGradientBounds},
        {"lower_left_gradients", kLowerLeftGradients, kGradientBounds},
        {"lower_right_gradients", kLowerRightGradients, kGradientBounds},
    };
    const Band softwareBands[] = {
        {"zigzags", kZigzags, {}},
        {"thin_lines_hinting", kThinLinesAndHinting, {}},
        {"outlines_miters", kOutlinesAndMiters, {}},
        {"gradient_stroke", kGradientStroke, kGradientBounds},
        {"gradients", kUpperGradients, kGradientBounds},
        {"lower_left_gradients", kLowerLeftGradients, kGradientBounds},
        {"lower_right_gradients", kLowerRightGradients, kGradientBounds},
    };
    std::vector<LinesCase> cases;
    const auto add = [&cases](std::span<const Band> bands, Judge judge) {
        for (const Band& band : bands) {
            for (const Quality& quality : {kHigh, kSixteen})
                cases.push_back(LinesCase{band.name, band.area, quality, band.bounds, judge});
        }
    };
    add(cairoBands, Judge::kCairo);
    add(softwareBands, Judge::kSoftware);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sections, GpuLinesComparisonTest, testing::ValuesIn(linesCases()),
                         [](const testing::TestParamInfo<LinesCase>& info) {
                             return std::string(info.param.name) + "_"
                                    + (info.param.quality.shift == kHigh.shift ? "high" : "sixteen") + "_"
                                    + judgeName(info.param.judge);
                         });

} // namespace
} // namespace vyr::gpu_comparison
