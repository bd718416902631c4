// Hardened fields: the stored pair, and the stop when one half of a pair in a
// bitmap core was overwritten.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "player/render/bitmap/HardenedField.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/gc/HardeningCookie.h"

namespace coreplayer {
namespace {

TEST(HardenedFieldTest, CookieExtendsTheVmCookie)
{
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

// Finds the stored width of the core, beside its guard, where a stray write
// would hit it.
int32_t* storedValue(SBitmapCore& core, int32_t value)
{
    auto* bytes = reinterpret_cast<uint8_t*>(&core);
    const uint64_t check = uint64_t(int64_t(value)) ^ hardeningCookie64();
    for (size_t at = 0; at + 16 <= sizeof(SBitmapCore); at += 8) {
        int32_t stored;
        uint64_t guard;
        std::memcpy(&stored, bytes + at, sizeof stored);
        std::memcpy(&guard, bytes + at + 8, sizeof guard);
        if (stored == value && guard == check)
            return reinterpret_cast<int32_t*>(bytes + at);
    }
    return nullptr;
}

TEST(HardenedFieldDeathTest, OverwrittenWidthStopsTheNextRead)
{
    constexpr int32_t kWidth = 0x1235;
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, kWidth, 1, nullptr, false, false));
    core.lockBits();
    int32_t* width = storedValue(core, kWidth);
    ASSERT_NE(width, nullptr);
    WidePixel pixel;
    core.readPixel(kWidth + 100, 0, pixel);

    *width = 0x7fffffff;
    EXPECT_DEATH(core.readPixel(kWidth + 100, 0, pixel), "");
    *width = kWidth;
    core.unlockBits();
}

} // namespace
} // namespace coreplayer
