/*
 * Checks the two calls that hand a callback the current top of the stack. The recording callbacks
 * store what they receive, and the tests compare the addresses with their own frame.
 */
#include "vm/platform/RegisterArea.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Seen {
    void* stackTop = nullptr;
    void* lock = nullptr;
    void* userData = nullptr;
    // Starts as non-null, so the null expected later must have been read from the area.
    void* areaWord = reinterpret_cast<void*>(1);
};

void* recordArea(void* stackTop, void* argument, void* userData)
{
    Seen* seen = static_cast<Seen*>(argument);
    seen->stackTop = stackTop;
    seen->userData = userData;
    // The word is read here because the area exists only while the call is running; afterwards
    // stackTop is merely compared as an address.
    seen->areaWord = *static_cast<void**>(stackTop);
    return seen;
}

// Stacks grow down here: every frame of the caller lies above the area.
TEST(RegisterArea, CallerFramesLieAboveTheAreaHandedToTheFunction)
{
    Seen seen;
    int userData = 0;
    void* result = razuvez::callWithRegisterArea(recordArea, &seen, &userData);
    EXPECT_EQ(result, &seen);
    EXPECT_EQ(seen.userData, &userData);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(seen.stackTop) % 8, 0u);
    EXPECT_LT(reinterpret_cast<uintptr_t>(seen.stackTop), reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    EXPECT_EQ(seen.areaWord, nullptr);
}

// The blocking callback gets just the stack top and the lock, with no user pointer, so its record
// has to be global.
Seen g_blocked;

void recordBlocking(void* stackTop, void* lock)
{
    g_blocked.stackTop = stackTop;
    g_blocked.lock = lock;
}

TEST(RegisterArea, BlockingFunctionGetsTheLockAndTheTopOfTheStack)
{
    int lock = 0;
    razuvez::blockInSafepoint(recordBlocking, &lock);
    EXPECT_EQ(g_blocked.lock, &lock);
    EXPECT_LT(reinterpret_cast<uintptr_t>(g_blocked.stackTop), reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

} // namespace
