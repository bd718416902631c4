// One scope at a time holds a connection's busy flag; the next waits for it.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "player/net/BusyFlagLock.h"
#include "tests/Eventually.h"

namespace coreplayer {
namespace {

TEST(BusyFlagLock, ASecondScopeWaitsUntilTheFirstLeaves)
{
    std::mutex mutex;
    bool busy = false;
    std::atomic<bool> entered{false};
    std::thread second;
    {
        BusyFlagLock first(mutex, busy);
        EXPECT_TRUE(busy);
        second = std::thread([&] {
            BusyFlagLock scope(mutex, busy);
            entered = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * BusyFlagLock::kWaitStepMs));
        EXPECT_FALSE(entered);
    }
    EXPECT_TRUE(eventually([&] { return entered.load(); }));
    second.join();
    EXPECT_FALSE(busy);
}

} // namespace
} // namespace coreplayer
