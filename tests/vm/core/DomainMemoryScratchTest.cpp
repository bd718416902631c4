#include <gtest/gtest.h>

#include "DomainMemoryFixture.h"

namespace razuvez {
namespace {

using DomainMemoryScratchTest = DomainMemoryFixture;

TEST_F(DomainMemoryScratchTest, ClearingTheProviderRestoresTheScratchBufferWithItsContents)
{
    uint8_t* scratch = env->memoryBase();
    scratch[0] = 0x5a;
    scratch[1023] = 0xa5;

    FakeByteArray* array = byteArray(4096);
    ASSERT_TRUE(env->setProvider(array));
    EXPECT_TRUE(env->setProvider(nullptr));

    EXPECT_EQ(env->provider(), nullptr);
    EXPECT_TRUE(array->subscribers.empty());
    EXPECT_EQ(env->memoryBase(), scratch);
    EXPECT_EQ(env->memorySize(), DomainEnv::kMinimumMemorySize);
    EXPECT_EQ(scratch[0], 0x5a);
    EXPECT_EQ(scratch[1023], 0xa5);
}

TEST_F(DomainMemoryScratchTest, SizesBelowTheMinimumSelectTheScratchBuffer)
{
    uint8_t* scratch = env->memoryBase();
    uint8_t elsewhere[16];
    for (uint32_t size : {0u, 1u, 1023u}) {
        env->setDomainMemory(elsewhere, size);
        EXPECT_EQ(env->memoryBase(), scratch) << size;
        EXPECT_EQ(env->memorySize(), DomainEnv::kMinimumMemorySize) << size;
    }
}

TEST_F(DomainMemoryScratchTest, SizeWithTheTopBitSetIsClamped)
{
    static uint8_t buffer[1];
    env->setDomainMemory(buffer, 0x80000000u);
    EXPECT_EQ(env->memorySize(), DomainEnv::kLargestMemorySize);
    env->setDomainMemory(buffer, 0xffffffffu);
    EXPECT_EQ(env->memorySize(), DomainEnv::kLargestMemorySize);
}

} // namespace
} // namespace razuvez
