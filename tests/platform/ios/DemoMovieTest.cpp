// The demo movie played on the stage, each frame compared with the same
// scene drawn by cairo: the mask cross, the outer sprite under its colour
// transform holding the inner sprite's square and the tween, and the
// unmasked square. Positions and the tween's ratio are read from the
// display objects, so that the comparison judges the painting alone.
//
// cairo judges as the rasterizer samples: unaliased at F times the size,
// half a sub-pixel lower, averaged over F x F blocks. Where an edge crosses
// a pixel, each of its F sub-rows may place the crossing a sub-sample
// apart; inside, colours differ by rounding alone.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/runloop/VirtualRunLoop.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/ShellLoop.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "tests/platform/ios/StageTestSupport.h"

namespace vyr {
namespace {

using coreplayer::SObject;

const SObject* childAt(const SObject* node, int32_t depth)
{
    for (const SObject* child = node ? node->firstChild() : nullptr; child; child = child->nextSibling()) {
        if (child->depth() == depth)
            return child;
    }
    return nullptr;
}

// Translations in pixels; the demo moves its objects without turning them.
double pxX(const SObject* node)
{
    return node->matrix().tx / 20.0;
}

double pxY(const SObject* node)
{
    return node->matrix().ty / 20.0;
}

struct Rgb {
    double r, g, b;
};

// The outer sprite's colour transform: multipliers 256, 200, 200 and
// offsets 20, 0, 40 on 0-255 channels.
Rgb transformed(int32_t r, int32_t g, int32_t b)
{
    return Rgb{std::min(255, r + 20) / 255.0, (g * 200 >> 8) / 255.0, std::min(255, (b * 200 >> 8) + 40) / 255.0};
}

// The scene state a frame shows.
struct DemoScene {
    double outerX = 0, outerY = 0;
    double innerX = 0, innerY = 0;
    double morphX = 0, morphY = 0;
    double ratio = 0;
};

// Straight ARGB words of the scene at pixel size, from cairo at factor F.
std::vector<uint32_t> drawScene(const DemoScene& s, int32_t width, int32_t height, int32_t factor)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * factor, height * factor);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, 0.001);
    // The movie's own background colour, #f0f0e0.
    cairo_set_source_rgb(cr, 0xf0 / 255.0, 0xf0 / 255.0, 0xe0 / 255.0);
    cairo_paint(cr);
    cairo_translate(cr, 0, 0.5);
    cairo_scale(cr, factor, factor);

    cairo_new_path(cr);
    const double cross[12][2] = {{70, 15},   {130, 15},  {130, 45}, {160, 45}, {160, 105}, {130, 105},
                                 {130, 135}, {70, 135}, {70, 105}, {40, 105}, {40, 45},   {70, 45}};
    for (const auto& corner : cross)
        cairo_line_to(cr, corner[0], corner[1]);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_clip(cr);
    const Rgb blue = transformed(0x20, 0x50, 0xc0);
    cairo_set_source_rgb(cr, blue.r, blue.g, blue.b);
    cairo_rectangle(cr, s.outerX + s.innerX - 15, s.outerY + s.innerY - 15, 30, 30);
    cairo_fill(cr);
    const double t = s.ratio;
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    const Rgb tween = transformed(int32_t(std::lround(lerp(0xd0, 0x20))), int32_t(std::lround(lerp(0x20, 0xa0))),
                                  int32_t(std::lround(lerp(0x20, 0x40))));
    cairo_set_source_rgb(cr, tween.r, tween.g, tween.b);
    const double ox = s.outerX + s.morphX;
    const double oy = s.outerY + s.morphY;
    const double start[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
    const double end[4][2] = {{0, -25}, {25, 0}, {0, 25}, {-25, 0}};
    for (int i = 0; i < 4; ++i) {
        const double x = ox + lerp(start[i][0], end[i][0]);
        const double y = oy + lerp(start[i][1], end[i][1]);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0x20 / 255.0, 0x50 / 255.0, 0xc0 / 255.0);
    cairo_rectangle(cr, 5, 5, 30, 30);
    cairo_fill(cr);
    cairo_surface_flush(surface);

    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t sums[3] = {};
            for (int32_t sy = 0; sy < factor; ++sy) {
                const auto* row = reinterpret_cast<const uint32_t*>(data + (y * factor + sy) * stride);
                for (int32_t sx = 0; sx < factor; ++sx) {
                    const uint32_t p = row[x * factor + sx];
                    for (int c = 0; c < 3; ++c)
                        sums[c] += p >> (8 * c) & 0xff;
                }
            }
            uint32_t argb = 0xff000000;
            for (int c = 0; c < 3; ++c)
                argb |= (sums[c] + uint32_t(factor * factor) / 2) / uint32_t(factor * factor) << (8 * c);
            out[size_t(y) * size_t(width) + size_t(x)] = argb;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

class DemoMovieTest : public stagetest::StageFixture {
protected:
    std::optional<DemoScene> sceneOf(const MovieStage& stage) const
    {
        const SObject* root = childAt(stage.displayList()->rootNode(), 0);
        const SObject* outer = childAt(root, 2);
        const SObject* inner = childAt(childAt(outer, 1), 1);
        const SObject* morph = childAt(outer, 2);
        if (!outer || !inner || !morph)
            return std::nullopt;
        const SObject* innerSprite = childAt(outer, 1);
        DemoScene scene;
        scene.outerX = pxX(outer);
        scene.outerY = pxY(outer);
        scene.innerX = pxX(innerSprite) + pxX(inner);
        scene.innerY = pxY(innerSprite) + pxY(inner);
        scene.morphX = pxX(morph);
        scene.morphY = pxY(morph);
        scene.ratio = morph->aux().morphRatio / 65535.0;
        return scene;
    }
};

TEST_F(DemoMovieTest, FramesMatchTheSceneDrawnByCairo)
{
    MovieStage stage(*player, window, *tagHost);
    std::string error;
    ASSERT_TRUE(stage.load(VYR_DEMO_MOVIE, error)) << error;
    const int32_t factor = stage.displayList()->stageTarget()->antialiasFactor();
    stagetest::StageFramesObserver frames(stage);
    // Twelve frames of the loop and the first one again.
    for (int32_t turn = 0; turn <= 12; ++turn) {
        SCOPED_TRACE(testing::Message() << "frame " << stage.framesShown());
        if (turn > 0) {
            ASSERT_EQ(runTicks(frames, 2), ShellLoop::Stop::Frames) << frames.error;
        }
        const std::optional<DemoScene> scene = sceneOf(stage);
        ASSERT_TRUE(scene) << "the demo's objects are placed";
        const std::vector<uint32_t> judged = drawScene(*scene, window.width(), window.height(), factor);
        int32_t worst = 0;
        int32_t worstInside = 0;
        for (int32_t y = 0; y < window.height(); ++y) {
            for (int32_t x = 0; x < window.width(); ++x) {
                const uint32_t ours = window.pixel(x, y);
                const uint32_t theirs = judged[size_t(y) * size_t(window.width()) + size_t(x)];
                int32_t diff = 0;
                for (int c = 0; c < 3; ++c)
                    diff = std::max(diff, std::abs(int32_t(ours >> (8 * c) & 0xff) - int32_t(theirs >> (8 * c) & 0xff)));
                worst = std::max(worst, diff);
                // Away from edges: the judge's pixel and its neighbours agree.
                const uint32_t left = judged[size_t(y) * size_t(window.width()) + size_t(std::max(x - 1, 0))];
                const uint32_t right =
                    judged[size_t(y) * size_t(window.width()) + size_t(std::min(x + 1, window.width() - 1))];
                const uint32_t up = judged[size_t(std::max(y - 1, 0)) * size_t(window.width()) + size_t(x)];
                const uint32_t down =
                    judged[size_t(std::min(y + 1, window.height() - 1)) * size_t(window.width()) + size_t(x)];
                if (left == theirs && right == theirs && up == theirs && down == theirs)
                    worstInside = std::max(worstInside, diff);
            }
        }
        EXPECT_LE(worstInside, 3) << "rounding of the colour transform and the tween";
        EXPECT_LE(worst, 255 / factor + 3) << "a sub-sample on each sub-row an edge crosses";
        EXPECT_EQ(window.pixel(20, 20), 0xff2050c0u) << "the unmasked square";
    }
}

} // namespace
} // namespace vyr
