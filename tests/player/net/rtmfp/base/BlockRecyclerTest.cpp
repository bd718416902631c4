// The blocks of the library's objects: kept by size class on the thread
// that frees them, handed to the next object of the class, poisoned while
// kept, and freed when that thread ends.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "player/net/rtmfp/base/BlockRecycler.h"
#include "player/net/rtmfp/base/RefObject.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_SEES_POISON 1
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace coreplayer::rtmfp {
namespace {

template <size_t Bytes>
class Sized : public RefObject {
    unsigned char m_bytes[Bytes] = {};
};

TEST(BlockRecyclerTest, AReleasedObjectsBlockGoesToTheNextObjectOfItsClass)
{
    RefObject* first = new Sized<40>;
    void* block = first;
    first->release();
    static_assert((sizeof(Sized<40>) + 15) / 16 == (sizeof(Sized<44>) + 15) / 16);
    static_assert((sizeof(Sized<40>) + 15) / 16 != (sizeof(Sized<72>) + 15) / 16);
    RefObject* otherClass = new Sized<72>;
    EXPECT_NE(static_cast<void*>(otherClass), block);
    RefObject* sameClass = new Sized<44>;
    EXPECT_EQ(static_cast<void*>(sameClass), block);
    otherClass->release();
    sameClass->release();

    // Kept last in, first out, within a class.
    void* a = takeBlock(100);
    void* b = takeBlock(100);
    giveBackBlock(a, 100);
    giveBackBlock(b, 97);
    EXPECT_EQ(takeBlock(112), b);
    EXPECT_EQ(takeBlock(99), a);
    giveBackBlock(a, 100);
    giveBackBlock(b, 100);
}

TEST(BlockRecyclerTest, AKeptBlockIsPoisonedUntilItIsHandedOutAgain)
{
#ifndef TEST_SEES_POISON
    GTEST_SKIP() << "built without the address sanitizer";
#else
    auto* object = new Sized<24>;
    const void* block = object;
    object->release();
    EXPECT_TRUE(__asan_address_is_poisoned(block)) << "a use after release is still reported";
    auto* next = new Sized<24>;
    ASSERT_EQ(static_cast<const void*>(next), block);
    EXPECT_FALSE(__asan_address_is_poisoned(block));
    next->release();
#endif
}

TEST(BlockRecyclerTest, BlocksFreedOnAnotherThreadAreKeptThereAndFreedWhenItEnds)
{
    // Past the 512 a class keeps, and larger than any class: the rest goes
    // to the heap at once. The leak checker sees anything the thread's end
    // failed to free.
    std::vector<RefObject*> made;
    for (int i = 0; i < 600; ++i)
        made.push_back(new Sized<56>);
    made.push_back(new Sized<1000>);
    std::vector<void*> raw;
    for (int i = 0; i < 600; ++i)
        raw.push_back(takeBlock(200));
    std::thread other([&] {
        for (RefObject* object : made)
            object->release();
        for (void* block : raw)
            giveBackBlock(block, 200);
        RefObject* reused = new Sized<56>;
        EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(made[511])) << "the last block kept";
        reused->release();
    });
    other.join();
}

} // namespace
} // namespace coreplayer::rtmfp
