/*
 * Pins down the arithmetic between view points, content pixels and the full-screen source
 * rectangle. Both full-screen calculations take the smaller of the two window-to-source ratios as
 * their scale, and both return their input unchanged when the source does not apply.
 */
#include "platform/ios/stage/CTStageGeometry.h"

#include <gtest/gtest.h>

namespace vyr {
namespace {

FullScreenSource source(int32_t width, int32_t height, StageSize window, bool landscape)
{
    FullScreenSource s;
    s.applies = true;
    // The extents go in as x minimum, x maximum, y minimum, y maximum, so width and height are the
    // second and fourth values.
    s.rect = coreplayer::SRECT{0, width, 0, height};
    s.window = window;
    s.landscape = landscape;
    return s;
}

TEST(CTStageGeometryTest, ContentIsScaledByTheBoundsOverItsSize)
{
    // The factor is bounds over content, 512 / 1024 = 0.5, and scaledPoint divides by it: 100 /
    // 0.5 = 200.
    const StagePoint factor = CTStageGeometry::scaleFactor({512, 384}, {1024, 768});
    EXPECT_EQ(factor, (StagePoint{0.5, 0.5}));
    // Touches come back to content pixels.
    EXPECT_EQ(CTStageGeometry::scaledPoint({100, 50}, FullScreenSource(), 1.0, factor), (StagePoint{200, 100}));
}

TEST(CTStageGeometryTest, TheFullScreenSourceMapsDevicePixelsOnlyWhenItApplies)
{
    struct Case {
        const char* name;
        FullScreenSource source;
        StagePoint point;
        StagePoint expected;
    };
    FullScreenSource notFullScreen = source(384, 256, {768, 1024}, false);
    notFullScreen.applies = false;
    FullScreenSource emptyRect = source(384, 256, {768, 1024}, false);
    emptyRect.rect = coreplayer::SRECT();
    // The point is divided by s alone and no letterbox offset is taken off. In portrait (200, 100)
    // / 2 gives (100, 50); in landscape (200, 80) * 3 / 8 gives (75, 30).
    const Case cases[] = {
        {"portrait: s = min(2, 4)", source(384, 256, {768, 1024}, false), {200, 100}, {100, 50}},
        // Landscape swaps the window's extents: s = min(1024 / 384, 768 / 256) = 8 / 3.
        {"landscape", source(384, 256, {768, 1024}, true), {200, 80}, {75, 30}},
        {"not full screen or GPU-scaled", notFullScreen, {200, 100}, {200, 100}},
        {"empty source", emptyRect, {200, 100}, {200, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTStageGeometry::convertPointToPlayerPoint(c.point, c.source, 1.0), c.expected) << c.name;
}

TEST(CTStageGeometryTest, TheFullScreenFrameLetterboxesToTheSourceAspect)
{
    struct Case {
        const char* name;
        FullScreenSource source;
        StageRect expected;
    };
    // The unused space is split evenly. For the 300x300 source the scale is min(3.41, 2.56) =
    // 2.56, giving 768x768 and a left margin of (1024 - 768) / 2 = 128; the 400x200 source becomes
    // 1024x512 with 128 above.
    const Case cases[] = {
        // Equal factors (2.56) take the height branch.
        {"same aspect", source(400, 300, {1024, 768}, false), {0, 0, 1024, 768}},
        {"narrower source", source(300, 300, {1024, 768}, false), {128, 0, 768, 768}},
        {"wider source", source(400, 200, {1024, 768}, false), {0, 128, 1024, 512}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTStageGeometry::fullScreenRect({0, 0, 1024, 768}, c.source, false), c.expected) << c.name;
    FullScreenSource off = source(300, 300, {1024, 768}, false);
    off.applies = false;
    EXPECT_EQ(CTStageGeometry::fullScreenRect({0, 0, 1024, 768}, off, false), (StageRect{0, 0, 1024, 768}));
}

} // namespace
} // namespace vyr
