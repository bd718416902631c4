#include <gtest/gtest.h>

#include <thread>

#include "vm/platform/ThreadStackBase.h"

namespace TVgc {
namespace {

bool localLiesJustBelowTheBase()
{
    int local = 0;
    char* base = static_cast<char*>(threadStackBase());
    char* here = reinterpret_cast<char*>(&local);
    return base && here < base && base - here < 64 * 1024 * 1024;
}

TEST(ThreadStackBaseTest, TheCallersLocalsLieBelowItsStackBase)
{
    EXPECT_TRUE(localLiesJustBelowTheBase());
    bool onOtherThread = false;
    void* otherBase = nullptr;
    std::thread other([&] {
        onOtherThread = localLiesJustBelowTheBase();
        otherBase = threadStackBase();
    });
    other.join();
    EXPECT_TRUE(onOtherThread);
    EXPECT_NE(otherBase, threadStackBase());
}

} // namespace
} // namespace TVgc
