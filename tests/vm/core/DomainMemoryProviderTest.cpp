#include <gtest/gtest.h>

#include "DomainMemoryFixture.h"

namespace razuvez {
namespace {

using DomainMemoryProviderTest = DomainMemoryFixture;

TEST_F(DomainMemoryProviderTest, StartsOnTheScratchBuffer)
{
    EXPECT_EQ(env->memorySize(), DomainEnv::kMinimumMemorySize);
    EXPECT_NE(env->memoryBase(), nullptr);
    EXPECT_EQ(env->provider(), nullptr);
}

TEST_F(DomainMemoryProviderTest, ByteArrayShorterThanTheMinimumIsRefusedAndChangesNothing)
{
    FakeByteArray* current = byteArray(2048);
    ASSERT_TRUE(env->setProvider(current));

    FakeByteArray* tooShort = byteArray(1023);
    EXPECT_FALSE(env->setProvider(tooShort));

    EXPECT_EQ(env->provider(), current);
    EXPECT_EQ(env->memoryBase(), current->bytes.data());
    EXPECT_EQ(env->memorySize(), 2048u);
    EXPECT_TRUE(tooShort->subscribers.empty());
}

TEST_F(DomainMemoryProviderTest, ByteArrayOfTheMinimumIsAccepted)
{
    FakeByteArray* array = byteArray(1024);
    EXPECT_TRUE(env->setProvider(array));
    EXPECT_EQ(env->provider(), array);
    EXPECT_EQ(env->memoryBase(), array->bytes.data());
    EXPECT_EQ(env->memorySize(), 1024u);
}

TEST_F(DomainMemoryProviderTest, ProviderIsCountedWhileInUse)
{
    FakeByteArray* array = byteArray(1024);
    const uint32_t before = array->countWord() & TVgc::RCObject::kCountMask;
    env->setProvider(array);
    EXPECT_EQ(array->countWord() & TVgc::RCObject::kCountMask, before + 1);
    env->setProvider(nullptr);
    EXPECT_EQ(array->countWord() & TVgc::RCObject::kCountMask, before);
}

TEST_F(DomainMemoryProviderTest, ReplacingTheProviderUnsubscribesTheOldOne)
{
    FakeByteArray* first = byteArray(1024);
    FakeByteArray* second = byteArray(4096);
    env->setProvider(first);
    env->setProvider(second);

    EXPECT_TRUE(first->subscribers.empty());
    ASSERT_EQ(second->subscribers.size(), 1u);
    EXPECT_EQ(env->memoryBase(), second->bytes.data());

    // The old buffer's changes no longer reach the environment.
    first->resize(8192);
    EXPECT_EQ(env->memorySize(), 4096u);
}

TEST_F(DomainMemoryProviderTest, GrowingTheProviderMovesTheMemoryAtOnce)
{
    FakeByteArray* array = byteArray(1024);
    env->setProvider(array);
    array->resize(1 << 20);
    EXPECT_EQ(env->memoryBase(), array->bytes.data());
    EXPECT_EQ(env->memorySize(), 1u << 20);
}

} // namespace
} // namespace razuvez
