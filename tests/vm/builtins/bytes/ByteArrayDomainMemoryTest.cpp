/*
 * Checks the link between a byte array and the domain environments that use it as their memory. An
 * environment keeps its own base pointer and size, so the array has to pass on moves and length
 * changes to its subscribers, and has to refuse script changes that would take it below the
 * minimum. The tests subscribe either through the environment's setProvider or on the array
 * directly, then change the length and compare both sides.
 */
#include <gtest/gtest.h>

#include "ByteArrayFixture.h"

namespace razuvez {
namespace {

using ByteArrayDomainMemoryTest = ByteArrayFixture;

// The lengths 1023 and 1024 sit on both sides of the limit. A refused array leaves the environment
// without a provider but still with a memory of the minimum size.
TEST_F(ByteArrayDomainMemoryTest, ArraysShorterThanTheMinimumAreRefused)
{
    struct Case {
        uint32_t length;
        bool accepted;
    };
    for (const Case c : {Case{0, false}, Case{1023, false}, Case{1024, true}, Case{5000, true}}) {
        DomainEnv* env = domainEnv();
        ByteArrayObject* bytes = byteArrayObject(c.length);
        EXPECT_EQ(env->setProvider(bytes), c.accepted) << c.length;
        EXPECT_EQ(bytes->byteArray().hasSubscribers(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(env->memoryBase(), bytes->byteArray().dataPointer());
            EXPECT_EQ(env->memorySize(), c.length);
        } else {
            EXPECT_EQ(env->provider(), nullptr);
            EXPECT_EQ(env->memorySize(), DomainEnv::kMinimumMemorySize);
        }
    }
}

// Subscribing twice answers true both times but adds one entry, so the first removal empties the
// list and the second finds nothing.
TEST_F(ByteArrayDomainMemoryTest, SubscribingAgainKeepsOneSubscription)
{
    DomainEnv* env = domainEnv();
    ByteArray& bytes = byteArrayObject(2048)->byteArray();
    EXPECT_TRUE(bytes.addDomainMemorySubscriber(env));
    EXPECT_TRUE(bytes.addDomainMemorySubscriber(env));
    EXPECT_TRUE(bytes.removeDomainMemorySubscriber(env));
    EXPECT_FALSE(bytes.removeDomainMemorySubscriber(env));
    EXPECT_FALSE(bytes.hasSubscribers());
}

TEST_F(ByteArrayDomainMemoryTest, MovesAndLengthChangesReachEverySubscriber)
{
    DomainEnv* first = domainEnv();
    DomainEnv* second = domainEnv();
    ByteArray& bytes = byteArrayObject(1024)->byteArray();
    ASSERT_TRUE(bytes.addDomainMemorySubscriber(first));
    ASSERT_TRUE(bytes.addDomainMemorySubscriber(second));

    bytes.setLength(64 * 1024);
    for (DomainEnv* env : {first, second}) {
        EXPECT_EQ(env->memoryBase(), bytes.dataPointer());
        EXPECT_EQ(env->memorySize(), 64u * 1024);
    }

    // Shorter, in place: the length alone changes.
    uint8_t* before = bytes.dataPointer();
    bytes.setLength(2000);
    EXPECT_EQ(bytes.dataPointer(), before);
    EXPECT_EQ(first->memorySize(), 2000u);

    bytes.removeDomainMemorySubscriber(first);
    bytes.setLength(4000);
    // An environment that has left keeps the last size it was told, 2000, while the remaining one
    // follows to 4000.
    EXPECT_EQ(first->memorySize(), 2000u);
    EXPECT_EQ(second->memorySize(), 4000u);
}

TEST_F(ByteArrayDomainMemoryTest, ArrayInUseCannotGoBelowTheMinimumOrBeCleared)
{
    DomainEnv* env = domainEnv();
    ByteArrayObject* object = byteArrayObject(4096);
    ByteArray& bytes = object->byteArray();
    ASSERT_TRUE(env->setProvider(object));

    const char* outOfRange = "RangeError: Error #1506: The specified range is invalid.";
    EXPECT_EQ(raised([&] { bytes.setLengthFromScript(1023); }), outOfRange);
    EXPECT_EQ(raised([&] { bytes.clear(); }), outOfRange);
    // Both refusals come before any change: the array and the environment still agree on 4096.
    EXPECT_EQ(bytes.length(), 4096u);
    EXPECT_EQ(env->memorySize(), 4096u);

    // The minimum itself is allowed.
    bytes.setLengthFromScript(1024);
    EXPECT_EQ(env->memorySize(), 1024u);
}

// Out of line, so that no stale copy of the environment's address stays in
// the test's frame.
[[gnu::noinline]] void subscribeUnrootedEnvironment(VmCore* core, ByteArray& bytes)
{
    ASSERT_TRUE(bytes.addDomainMemorySubscriber(DomainEnv::create(core, Domain::create(core, nullptr), nullptr)));
}

TEST_F(ByteArrayDomainMemoryTest, CollectedSubscribersAreDroppedOnTheNextChange)
{
    ByteArrayObject* object = byteArrayObject(2048);
    // Counted, so that the collection's reap leaves it.
    object->incrementRef();
    subscribeUnrootedEnvironment(core, object->byteArray());
    ASSERT_TRUE(object->byteArray().hasSubscribers());

    gc->collect(false);
    // The dead entry goes when a length change walks the subscribers, so the change is needed
    // before the list can be checked.
    object->byteArray().setLength(4096);
    EXPECT_FALSE(object->byteArray().hasSubscribers());
    object->decrementRef();
}

} // namespace
} // namespace razuvez
