#include "vm/gc/SystemAlloc.h"

#include "vm/platform/PlatformOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

void toStandardError(const char* text)
{
    std::fputs(text, stderr);
}

// Larger than any allocator hands out.
constexpr size_t kImpossibleSize = SIZE_MAX / 2;

TEST(SystemAlloc, ZeroFlagClearsTheMemory)
{
    constexpr size_t kSize = 256;
    auto* bytes = static_cast<unsigned char*>(TVgc::systemAlloc(kSize, TVgc::kSystemAllocZero));
    ASSERT_NE(bytes, nullptr);
    for (size_t i = 0; i < kSize; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    TVgc::systemFree(bytes);
}

TEST(SystemAlloc, FailureIsNullWhenAllowed)
{
    EXPECT_EQ(TVgc::systemAlloc(kImpossibleSize, TVgc::kSystemAllocCanFail), nullptr);
}

TEST(SystemAlloc, FailureThatMayNotFailAbortsForOutOfMemory)
{
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(toStandardError);
            TVgc::systemAlloc(kImpossibleSize);
        },
        "error: out of memory");
}

} // namespace
