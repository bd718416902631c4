// The pool of background workers: one per CPU up to 16, none with a single
// CPU; claims keep the last worker back unless asked for it, and a claimed
// worker is handed out again only once its job was waited for.

#include <gtest/gtest.h>

#include <memory>

#include "platform/ios/system/BackgroundThreadManager.h"
#include "player/render/bitmap/CpuCount.h"

namespace vyr {
namespace {

std::unique_ptr<BackgroundThreadManager> poolForCpus(int32_t cpus)
{
    coreplayer::overrideCpuCount(cpus);
    auto pool = std::make_unique<BackgroundThreadManager>();
    coreplayer::overrideCpuCount(0);
    return pool;
}

TEST(BackgroundThreadManagerTest, OneWorkerPerCpuUpToSixteenAndNoneWithOneCpu)
{
    struct Case {
        int32_t cpus;
        bool disabled;
        int32_t count;
        int32_t claimable;
    } const cases[] = {
        {1, true, 1, 0},
        {2, false, 2, 1},
        {4, false, 4, 3},
        {24, false, 16, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cpus << " CPUs");
        const std::unique_ptr<BackgroundThreadManager> pool = poolForCpus(c.cpus);
        EXPECT_EQ(pool->disabled(), c.disabled);
        EXPECT_EQ(pool->count(), c.count);
        EXPECT_EQ(pool->acquireIdleThreads(BackgroundThreadManager::kMaxWorkers, nullptr, false), c.claimable);
    }
}

TEST(BackgroundThreadManagerTest, ClaimsKeepTheLastWorkerBackAndHandNoWorkerOutTwice)
{
    const std::unique_ptr<BackgroundThreadManager> pool = poolForCpus(4);
    coreplayer::BackgroundWorker* claimed[BackgroundThreadManager::kMaxWorkers] = {};
    // Counting claims nothing.
    EXPECT_EQ(pool->acquireIdleThreads(15, nullptr, false), 3);
    EXPECT_EQ(pool->acquireIdleThreads(2, claimed, false), 2);
    EXPECT_EQ(pool->acquireIdleThreads(15, nullptr, false), 1);
    EXPECT_EQ(pool->acquireIdleThreads(15, nullptr, true), 2);
    EXPECT_EQ(pool->acquireIdleThreads(15, claimed + 2, true), 2);
    EXPECT_EQ(pool->acquireIdleThreads(15, nullptr, true), 0);
    for (int i = 0; i < 4; ++i) {
        claimed[i]->startJob(coreplayer::kJobNone, nullptr);
        claimed[i]->waitForJob();
    }
    EXPECT_EQ(pool->acquireIdleThreads(15, nullptr, true), 4);
}

// Job kind 5 has no work: the worker only reports it done, again and again.
TEST(BackgroundThreadManagerTest, JobsWithoutWorkAreReportedDone)
{
    const std::unique_ptr<BackgroundThreadManager> pool = poolForCpus(4);
    for (int round = 0; round < 50; ++round) {
        coreplayer::BackgroundWorker* workers[BackgroundThreadManager::kMaxWorkers];
        const int32_t count = pool->acquireIdleThreads(15, workers, false);
        ASSERT_EQ(count, 3);
        for (int32_t i = 0; i < count; ++i)
            workers[i]->startJob(coreplayer::kJobNone, nullptr);
        for (int32_t i = 0; i < count; ++i)
            workers[i]->waitForJob();
    }
    EXPECT_EQ(pool->acquireIdleThreads(15, nullptr, false), 3);
}

// A band of YUV rows runs the record the job carries.
TEST(BackgroundThreadManagerTest, YuvRowJobsRunTheirBandRecords)
{
    const std::unique_ptr<BackgroundThreadManager> pool = poolForCpus(4);
    coreplayer::BackgroundWorker* workers[BackgroundThreadManager::kMaxWorkers];
    const int32_t count = pool->acquireIdleThreads(15, workers, false);
    ASSERT_EQ(count, 3);
    int32_t rows[3] = {};
    coreplayer::RowBandRecord bands[3];
    for (int32_t i = 0; i < count; ++i) {
        bands[i] = coreplayer::RowBandRecord{[](void* data, int32_t first, int32_t count) {
                                                 static_cast<int32_t*>(data)[first / 10] = count;
                                             },
                                             rows, i * 10, i + 1};
        workers[i]->startJob(coreplayer::kJobYuvRows, &bands[i]);
    }
    for (int32_t i = 0; i < count; ++i)
        workers[i]->waitForJob();
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 2);
    EXPECT_EQ(rows[2], 3);
}

} // namespace
} // namespace vyr
