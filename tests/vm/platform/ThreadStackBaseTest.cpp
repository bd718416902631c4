/*
 * Checks that the stack bounds reported for the calling thread enclose one of its locals and
 * differ between threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "vm/platform/ThreadStackBase.h"

namespace TVgc {
namespace {

bool localLiesWithinTheStack()
{
    int local = 0;
    char* lowest = static_cast<char*>(threadStackLowest());
    char* base = static_cast<char*>(threadStackBase());
    char* here = reinterpret_cast<char*>(&local);
    // The base is the high end. The 64 MiB limit rejects a base that lies above the local but
    // belongs to some distant mapping.
    return lowest && base && lowest < here && here < base && base - here < 64 * 1024 * 1024;
}

TEST(ThreadStackBaseTest, TheCallersLocalsLieWithinItsOwnStack)
{
    EXPECT_TRUE(localLiesWithinTheStack());
    bool onOtherThread = false;
    void* otherBase = nullptr;
    void* otherLowest = nullptr;
    std::thread other([&] {
        onOtherThread = localLiesWithinTheStack();
        otherBase = threadStackBase();
        otherLowest = threadStackLowest();
    });
    other.join();
    EXPECT_TRUE(onOtherThread);
    // The test thread's stack stayed mapped while the other thread ran, so the two stacks cannot
    // share a bound.
    EXPECT_NE(otherBase, threadStackBase());
    EXPECT_NE(otherLowest, threadStackLowest());
}

} // namespace
} // namespace TVgc
