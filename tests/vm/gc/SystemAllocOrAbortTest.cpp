#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vm/gc/SystemAlloc.h"
#include "vm/platform/PlatformOutput.h"

namespace TVgc {
namespace {

void writeAbortText(const char* text)
{
    std::fputs(text, stderr);
}

constexpr size_t kImpossibleSize = SIZE_MAX / 2;

TEST(SystemAllocOrAbortTest, AllocatesAndMayAnswerNull)
{
    void* memory = systemAllocOrAbort(64, false);
    ASSERT_NE(memory, nullptr);
    std::memset(memory, 1, 64);
    systemFreeNonNull(memory);
    systemFreeNonNull(nullptr);
    EXPECT_EQ(systemAllocOrAbort(kImpossibleSize, true), nullptr);
}

TEST(SystemAllocOrAbortTest, FailureThatMayNotFailAbortsForOutOfMemory)
{
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(writeAbortText);
            systemAllocOrAbort(kImpossibleSize, false);
        },
        "error: out of memory");
}

} // namespace
} // namespace TVgc
