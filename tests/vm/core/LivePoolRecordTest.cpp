#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "vm/abc/AbcByteSource.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/VmCoreFixture.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
namespace {

// A version word and nothing else: enough for a pool that is never read.
const uint8_t kBlock[] = {0x10, 0x00, 0x2E, 0x00};

class LivePoolRecordTest : public VmCoreFixture {
protected:
    void SetUp() override
    {
        VmCoreFixture::SetUp();
        root.emplace(gc, &kept, sizeof kept);
    }

    void TearDown() override
    {
        root.reset();
        VmCoreFixture::TearDown();
    }

    PoolObject* newPool()
    {
        return PoolObject::create(core, AbcByteSource::create(gc, kBlock, sizeof kBlock), kBlock + 4, 0);
    }

    struct Kept {
        PoolObject* first;
        PoolObject* second;
    } kept{};
    std::optional<TVgc::GCRoot> root;
};

TEST_F(LivePoolRecordTest, EveryPoolIsNotedWhenItIsMade)
{
    kept.first = newPool();
    kept.second = newPool();
    EXPECT_EQ(core->trackedPoolCount(), 2);
    EXPECT_TRUE(core->isPoolTracked(kept.first));
    EXPECT_TRUE(core->isPoolTracked(kept.second));
}

// The note must neither keep its pool alive nor outlive it.
TEST_F(LivePoolRecordTest, ACollectedPoolLeavesTheListWhileLivePoolsStay)
{
    kept.first = newPool();
    newPool();
    kept.second = newPool();
    gc->collect(false);
    EXPECT_EQ(core->trackedPoolCount(), 2);
    EXPECT_TRUE(core->isPoolTracked(kept.first));
    EXPECT_TRUE(core->isPoolTracked(kept.second));

    kept.first = nullptr;
    gc->collect(false);
    gc->collect(false);
    EXPECT_EQ(core->trackedPoolCount(), 1);
    EXPECT_TRUE(core->isPoolTracked(kept.second));
}

// Teardown destroys the notes of pools that are still alive.
TEST_F(LivePoolRecordTest, TheCoreEndsWithLivePoolsNoted)
{
    kept.first = newPool();
    delete core;
    core = nullptr;
    kept.first = nullptr;
    gc->collect(false);
}

} // namespace
} // namespace razuvez
