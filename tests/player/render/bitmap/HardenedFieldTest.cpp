// Hardened fields: the stored pair, and the stop when one half of a pair in a
// bitmap core was overwritten.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "player/render/bitmap/HardenedField.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "tests/player/render/bitmap/GuardedValueProbe.h"
#include "vm/gc/HardeningCookie.h"

namespace coreplayer {
namespace {

TEST(HardenedFieldTest, CookieExtendsTheVmCookie)
{
    // The low 32 bits of the wide cookie are the VM's own. The second check asks for a stable
    // value, since a guard made with one call is compared against a later one.
    EXPECT_EQ(uint32_t(hardeningCookie64()), TVgc::hardeningCookie());
    EXPECT_EQ(hardeningCookie64(), hardeningCookie64());
}

TEST(HardenedFieldTest, ValuesRoundTrip)
{
    for (int32_t value : {0, 1, -1, INT32_MIN, INT32_MAX}) {
        HardenedField<int32_t> field(value);
        EXPECT_EQ(field.get(), value);
    }
    int target = 0;
    HardenedField<int*> pointer(&target);
    EXPECT_EQ(pointer.get(), &target);
    pointer.set(nullptr);
    EXPECT_EQ(pointer.get(), nullptr);
}

TEST(HardenedFieldDeathTest, OverwrittenWidthStopsTheNextRead)
{
    constexpr int32_t kWidth = 0x1235;
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, kWidth, 1, nullptr, false, false));
    core.lockBits();
    int32_t* width = guardedValueIn(core, kWidth);
    ASSERT_NE(width, nullptr);
    WidePixel pixel;
    // The same out-of-range read passes while the pair still matches, so the death below comes
    // from the overwritten width and not from the x of kWidth + 100.
    core.readPixel(kWidth + 100, 0, pixel);

    *width = 0x7fffffff;
    // The death happens in a child process. The parent survives with the bad width and must
    // restore it before it uses the core again.
    EXPECT_DEATH(core.readPixel(kWidth + 100, 0, pixel), "");
    *width = kWidth;
    core.unlockBits();
}

} // namespace
} // namespace coreplayer
