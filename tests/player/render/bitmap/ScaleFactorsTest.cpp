// Horizontal and vertical scales with their product, and lengths converted
// by it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/render/bitmap/ScaleFactors.h"

namespace coreplayer {
namespace {

// Axis 0 is horizontal and axis 1 vertical. The product is refreshed by each accepted change, here
// 2.0 * 1.5 = 3.0.
TEST(ScaleFactorsTest, OnlyPositiveScalesOfTheTwoAxesAreTaken)
{
    ScaleFactors f;
    EXPECT_TRUE(f.setComponent(0, 2.0f));
    EXPECT_TRUE(f.setComponent(1, 1.5f));
    EXPECT_EQ(f.product(), 3.0f);
    struct Refused {
        int32_t axis;
        float value;
    };
    // False also means that nothing changed: {0, 2.0f} repeats the scale already held. Index 2 can
    // be read as the product but not set.
    for (const Refused r : {Refused{0, 0.0f}, Refused{1, -1.0f}, Refused{2, 1.0f}, Refused{-1, 1.0f},
                            Refused{0, 2.0f}, Refused{0, std::nanf("")}}) {
        SCOPED_TRACE(::testing::Message() << r.axis << " " << r.value);
        EXPECT_FALSE(f.setComponent(r.axis, r.value));
    }
    EXPECT_EQ((std::vector<float>{f.component(0), f.component(1), f.component(2), f.component(3)}),
              (std::vector<float>{2.0f, 1.5f, 3.0f, 0.0f}));
    // The reset acts on f itself, as the next check shows.
    EXPECT_EQ(f.resetAndGet().product(), 1.0f);
    EXPECT_EQ(f.x(), 1.0f);
}

TEST(ScaleFactorsTest, ConversionsRoundHalvesToEven)
{
    ScaleFactors f;
    f.setComponent(0, 2.0f);
    // Unscaling divides by the product, here 2 * 1: 3.5 goes to 4, 2.5 to 2 and -3.5 to -4.
    EXPECT_EQ(f.unscale(7), 4);
    EXPECT_EQ(f.unscale(5), 2);
    EXPECT_EQ(f.unscale(-7), -4);
    EXPECT_EQ(f.scale(7), 14);
    f.setComponent(0, 0.5f);
    EXPECT_EQ(f.scale(5), 2);
    EXPECT_EQ(f.scale(7), 4);
    f.setComponent(0, 4.0f);
    // Each edge is divided by 4 on its own: -2.5, 10.25, 1.5 and 4.5 become -2, 10, 2 and 4.
    const SRECT r = f.unscaleRect(SRECT{-10, 41, 6, 18});
    EXPECT_EQ((std::vector<int32_t>{r.xmin, r.xmax, r.ymin, r.ymax}), (std::vector<int32_t>{-2, 10, 2, 4}));
}

TEST(ScaleFactorsTest, OnlyTheTwoScalesAreCompared)
{
    ScaleFactors a;
    ScaleFactors b;
    EXPECT_FALSE(a.differs(b));
    b.setComponent(1, 2.0f);
    EXPECT_TRUE(a.differs(b));
    a.copy(b);
    EXPECT_FALSE(a.differs(b));
    // The product comes along with the copied scales.
    EXPECT_EQ(a.product(), 2.0f);
}

} // namespace
} // namespace coreplayer
