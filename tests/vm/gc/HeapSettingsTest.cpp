/*
 * Checks that the heap limits are read from environment variables and fall back to defaults
 * without them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "vm/gc/HeapSettings.h"

namespace TVgc {
namespace {

TEST(HeapSettingsTest, EnvironmentSetsBothLimitsOverTheDefaults)
{
    ASSERT_EQ(setenv("TVGC_HEAP_LIMIT", "200000", 1), 0);
    ASSERT_EQ(setenv("TVGC_HEAP_SOFT_LIMIT", "1500", 1), 0);
    HeapSettings settings;
    // A value that differs from the default, to show that the reader resets the fields it has no
    // variable for.
    settings.initialSize = 7;
    readHeapLimitEnvironment(settings);
    EXPECT_EQ(settings.heapLimit, 200000u);
    EXPECT_EQ(settings.heapSoftLimit, 1500u);
    EXPECT_EQ(settings.initialSize, 512u) << "everything else takes its default";
    ASSERT_EQ(unsetenv("TVGC_HEAP_LIMIT"), 0);
    ASSERT_EQ(unsetenv("TVGC_HEAP_SOFT_LIMIT"), 0);

    // The second read must replace the limits left by the first.
    readHeapLimitEnvironment(settings);
    EXPECT_EQ(settings.heapLimit, ~uint64_t(0));
    EXPECT_EQ(settings.heapSoftLimit, 0u);
}

} // namespace
} // namespace TVgc
