/*
 * Checks the geometry a view rotation context works out when it is constructed: angle, duration,
 * status bar frames, new bounds and new transform, for a view below a status bar and for one that
 * already has a transform.
 */
#include <gtest/gtest.h>

#include "host/uikit/UIView.h"
#include "platform/ios/app/CTViewRotationContext.h"

namespace vyr {
namespace {

using Rect = host::ViewRect;

// The status bar along the top of each orientation of a 320 x 480 screen,
// 20 points thick: turned into the view, each is 20 high.
Rect statusBarOf(int64_t orientation)
{
    switch (orientation) {
    case 2: return {0, 460, 320, 20};
    case 3: return {300, 0, 20, 480};
    case 4: return {0, 0, 20, 480};
    default: return {0, 0, 320, 20};
    }
}

TEST(CTViewRotationContextTest, TheTurnsTimesBoundsAndTransformsFollowTheAngleBetweenTheOrientations)
{
    // With 0, 90, 180 and 270 for the orientations 1, 3, 2 and 4, the delta is after minus before,
    // so 4 to 1 is -270 and gives the same transform as 90. A half turn takes double the time, and
    // an unknown 0 counts as 1. From 1 to 3 the 320 x 480 screen turns to 480 x 320, less 20 for
    // the bar: 480 x 300. The view's centre moves from (160, 250) to (150, 240), hence -10, -10.
    const struct {
        int64_t before;
        int64_t after;
        int32_t delta;
        double seconds;
        Rect bounds;
        host::AffineTransform transform;
    } rows[] = {
        {1, 3, 90, 0.3, {0, 0, 480, 300}, {0, 1, -1, 0, -10, -10}},
        {4, 1, -270, 0.3, {0, 0, 480, 300}, {0, 1, -1, 0, -10, -10}},
        {1, 2, 180, 0.6, {0, 0, 320, 460}, {-1, 0, 0, -1, 0, -20}},
        {1, 4, 270, 0.3, {0, 0, 480, 300}, {0, -1, 1, 0, 10, -10}},
        {3, 1, -90, 0.3, {0, 0, 480, 300}, {0, -1, 1, 0, 10, -10}},
        {2, 1, -180, 0.6, {0, 0, 320, 460}, {-1, 0, 0, -1, 0, -20}},
        {3, 3, 0, 0, {0, 0, 320, 460}, {1, 0, 0, 1, 0, 0}},
        {0, 3, 90, 0.3, {0, 0, 480, 300}, {0, 1, -1, 0, -10, -10}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.before << " to " << row.after);
        host::UIView view(Rect{0, 20, 320, 460});
        const CTViewRotationContext context(view, row.before, row.after, statusBarOf(row.before),
                                            statusBarOf(row.after), 0.3);
        EXPECT_EQ(context.rotationDelta(), row.delta);
        EXPECT_DOUBLE_EQ(context.rotationTime(), row.seconds);
        EXPECT_NEAR(context.beforeStatusBarFrame().height, 20, 1e-9);
        EXPECT_NEAR(context.afterStatusBarFrame().height, 20, 1e-9);
        const Rect& bounds = context.newBounds();
        EXPECT_NEAR(bounds.width, row.bounds.width, 1e-9);
        EXPECT_NEAR(bounds.height, row.bounds.height, 1e-9);
        const host::AffineTransform& got = context.newTransform();
        const double gotParts[] = {got.a, got.b, got.c, got.d, got.tx, got.ty};
        const host::AffineTransform& want = row.transform;
        const double wantParts[] = {want.a, want.b, want.c, want.d, want.tx, want.ty};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(gotParts[i], wantParts[i], 1e-9) << "component " << i;
        EXPECT_EQ(context.oldTransform(), host::AffineTransform{});
    }
}

TEST(CTViewRotationContextTest, TheNewTransformTurnsTheViewFromTheTransformItHad)
{
    host::UIView view(Rect{0, 0, 320, 480});
    // A shift of 50 up before a quarter turn, with empty status bars so that nothing else adds a
    // translation. If the rotation were applied to the shift as well, (0, -50) would come out as
    // (50, 0).
    view.setTransform({1, 0, 0, 1, 0, -50});
    const CTViewRotationContext context(view, 1, 3, {}, {}, 0.3);
    const host::AffineTransform& got = context.newTransform();
    EXPECT_NEAR(got.tx, 0, 1e-9);
    EXPECT_NEAR(got.ty, -50, 1e-9) << "the view's own translation stays";
    EXPECT_NEAR(got.b, 1, 1e-9);
    EXPECT_EQ(context.oldTransform(), view.transform());
}

} // namespace
} // namespace vyr
