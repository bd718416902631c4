/*
 * Checks that the current-thread pointer is kept per thread: set on the test thread, it reads back
 * there and as null on another.
 */
#include "vm/platform/CurrentThreadState.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(CurrentThreadState, EachThreadSeesOnlyItsOwnState)
{
    int mine = 0;
    razuvez::setCurrentThreadState(&mine);
    void* seenByOther = &mine;
    std::thread other([&] { seenByOther = razuvez::currentThreadState(); });
    other.join();
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(razuvez::currentThreadState(), &mine);
    razuvez::setCurrentThreadState(nullptr);
}

} // namespace
