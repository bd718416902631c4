/*
 * Checks that the process-wide random pool carries the hardening cookie, is filled just once, and
 * ends the process when its source runs short. Each test fills the pool itself, so none depends on
 * another having run first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "vm/core/RandomPool.h"
#include "vm/gc/HardeningCookie.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/RandomSource.h"

namespace razuvez {
namespace {

TEST(RandomPoolTest, HoldsTheProcessHardeningCookie)
{
    fillRandomPool();
    EXPECT_EQ(RandomPool::cookie(), TVgc::hardeningCookie());
}

TEST(RandomPoolTest, IsFilledOnceWithVariedBytes)
{
    fillRandomPool();
    const uint8_t* first = RandomPool::bytes();
    const uint8_t sample = first[100];
    fillRandomPool();
    EXPECT_EQ(RandomPool::bytes(), first);
    EXPECT_EQ(RandomPool::bytes()[100], sample);
    const std::set<uint8_t> distinct(first + 4, first + RandomPool::kSize);
    EXPECT_GT(distinct.size(), 200u);
}

TEST(RandomPoolDeathTest, AShortRandomSourceStopsTheProcess)
{
    // A forked child would find the pool filled by the tests before it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The nine bytes are flushed before the pool reads the file through its descriptor path, or
    // they would still sit in the stream's buffer. The hook sends the message to stderr, where
    // EXPECT_DEATH looks for it.
    EXPECT_DEATH(
        {
            std::FILE* file = std::tmpfile();
            std::fputs("too short", file);
            std::fflush(file);
            static char path[64];
            std::snprintf(path, sizeof path, "/proc/self/fd/%d", fileno(file));
            setRandomSourcePath(path);
            setPrintHook([](const char* text) { std::fputs(text, stderr); });
            fillRandomPool();
        },
        "no random source for the random pool");
}

} // namespace
} // namespace razuvez
