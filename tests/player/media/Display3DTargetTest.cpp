/*
 * Checks that offsetOutline shifts x and y of the first outlineCount points and leaves z, w and
 * the unused points alone. Targets come from outlineOf, which fills all ten points whatever the
 * count, so a write past the count shows up.
 */
#include "player/media/Display3DTarget.h"

#include <gtest/gtest.h>

#include <cstring>

namespace coreplayer {
namespace {

Display3DTarget outlineOf(uint8_t count)
{
    Display3DTarget target;
    // The coordinates are small multiples of a quarter, which floats hold exactly, so the tests
    // can compare with == and memcmp.
    for (int32_t i = 0; i < Display3DTarget::kMaxOutlinePoints; ++i) {
        const auto f = static_cast<float>(i);
        target.outlinePoints[i][0] = 10.5f + f;
        target.outlinePoints[i][1] = -3.25f * f - 1.0f;
        target.outlinePoints[i][2] = 0.5f;
        target.outlinePoints[i][3] = 1.0f + f;
    }
    target.outlineCount = count;
    return target;
}

TEST(Display3DTargetTest, OffsetMovesOnlyXAndYOfTheValidPoints)
{
    for (uint8_t count : {0, 1, 4, 10}) {
        SCOPED_TRACE(count);
        const Display3DTarget before = outlineOf(count);
        Display3DTarget moved = before;
        moved.offsetOutline(7, -12);
        for (int32_t i = 0; i < Display3DTarget::kMaxOutlinePoints; ++i) {
            const bool valid = i < count;
            EXPECT_EQ(moved.outlinePoints[i][0], before.outlinePoints[i][0] + (valid ? 7.0f : 0.0f)) << i;
            EXPECT_EQ(moved.outlinePoints[i][1], before.outlinePoints[i][1] + (valid ? -12.0f : 0.0f)) << i;
            EXPECT_EQ(moved.outlinePoints[i][2], before.outlinePoints[i][2]) << i;
            EXPECT_EQ(moved.outlinePoints[i][3], before.outlinePoints[i][3]) << i;
        }
        // The opposite offset must restore the very same bytes; no rounding is lost with these
        // values.
        moved.offsetOutline(-7, 12);
        EXPECT_EQ(std::memcmp(moved.outlinePoints, before.outlinePoints, sizeof before.outlinePoints), 0);
    }
}

TEST(Display3DTargetTest, ACountBeyondTheOutlineMovesOnlyItsTenPoints)
{
    struct Padded {
        Display3DTarget target;
        float after[4];
    } padded{outlineOf(255), {1, 2, 3, 4}};
    // The count of 255 has to be cut to ten: point 9 goes from 19.5 to 20.5, while an eleventh
    // point would land in after.
    padded.target.offsetOutline(1, 1);
    EXPECT_EQ(padded.target.outlinePoints[9][0], 20.5f);
    EXPECT_EQ(padded.after[0], 1.0f);
}

} // namespace
} // namespace coreplayer
