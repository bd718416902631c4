// A background worker's run loop: ticks by the process's clock, at most four
// a second, the first at once; messages served as soon as they are posted;
// a stop from any thread, before or while it runs, ends it.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "host/mach/MachClock.h"
#include "host/runloop/VirtualClock.h"
#include "player/core/vm/WorkerRunLoop.h"
#include "tests/Eventually.h"

namespace coreplayer {
namespace {

class CountingTarget final : public WorkerRunLoop::TickTarget {
public:
    void runTick() override
    {
        const std::lock_guard<std::mutex> hold(lock);
        tickTimes.push_back(host::MachClock::nowMs());
    }
    void serviceMessages() override { ++services; }
    std::vector<uint64_t> ticks()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return tickTimes;
    }

    std::mutex lock;
    std::vector<uint64_t> tickTimes;
    std::atomic<int32_t> services{0};
};

class WorkerRunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { clock.install(); }
    void TearDown() override { clock.uninstall(); }

    host::VirtualClock clock{1000};
    WorkerRunLoop loop;
    CountingTarget target;
};

TEST_F(WorkerRunLoopTest, AStopBeforeTheLoopRunsEndsItAtOnceAndAStopTwiceIsHarmless)
{
    loop.setTickTarget(&target);
    loop.stop();
    loop.stop();
    loop.run();
    EXPECT_TRUE(target.ticks().empty()) << "not even the first tick";
    loop.stop();
    EXPECT_TRUE(loop.stopRequested());
}

TEST_F(WorkerRunLoopTest, TicksComeAtMostFourTimesASecondOfTheClockTheFirstAtOnce)
{
    loop.setTickTarget(&target);
    std::thread worker([&] { loop.run(); });
    ASSERT_TRUE(eventually([&] { return target.ticks().size() == 1; }));
    EXPECT_EQ(target.ticks()[0], 1000u) << "the timer fires at once";
    // Two seconds of the clock in small steps, each given time to be seen.
    for (int32_t step = 0; step < 200; ++step) {
        clock.advanceMs(10);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(eventually([&] { return target.ticks().back() > 2750u; })) << "the last due tick";
    loop.stop();
    loop.stop();
    worker.join();
    const std::vector<uint64_t> ticks = target.ticks();
    EXPECT_LE(ticks.size(), 9u);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - ticks[i - 1], WorkerRunLoop::kTickIntervalMs) << "tick " << i;
}

TEST_F(WorkerRunLoopTest, APostedMessageIsServedWithoutWaitingForATick)
{
    loop.setTickTarget(&target);
    std::thread worker([&] { loop.run(); });
    ASSERT_TRUE(eventually([&] { return target.ticks().size() == 1; }));
    loop.wake();
    EXPECT_TRUE(eventually([&] { return target.services.load() == 1; }));
    EXPECT_EQ(target.ticks().size(), 1u) << "the clock has not moved";
    loop.stop();
    worker.join();
}

} // namespace
} // namespace coreplayer
