// Sharing one bitmap core between holders: when the pixels go, when the
// handle goes, and when the core goes with it.

#include <gtest/gtest.h>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/SharedCoreHandle.h"

namespace coreplayer {
namespace {

// Reports its destruction through a caller's bool, which must outlive the core because the
// destructor writes to it.
class WatchedCore : public SBitmapCore {
public:
    explicit WatchedCore(bool& destroyed) : m_destroyed(destroyed) {}
    ~WatchedCore() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

TEST(SharedCoreHandleTest, HoldersShareOneHandleBesideTheCore)
{
    bool destroyed = false;
    auto* core = new WatchedCore(destroyed);
    // The first acquire makes the handle and counts the core itself besides the holder, giving 2.
    // The second returns the same handle and raises the count to 3.
    SharedCoreHandle* first = SharedCoreHandle::acquire(*core);
    SharedCoreHandle* second = SharedCoreHandle::acquire(*core);
    EXPECT_EQ(first, second);
    EXPECT_EQ(core->sharedHandle(), first);
    EXPECT_EQ(first->holderCount(), 3);
    first->release(false);
    first->release(false);
    EXPECT_FALSE(destroyed);
    // This takes the count from 1 to 0, and the core is deleted with it.
    first->release(false);
    EXPECT_TRUE(destroyed);
}

TEST(SharedCoreHandleTest, FallingToTheCoreAloneDropsPixelsOnlyWhenAsked)
{
    for (bool releaseWhenShared : {false, true}) {
        SCOPED_TRACE(releaseWhenShared);
        bool destroyed = false;
        auto* core = new WatchedCore(destroyed);
        ASSERT_TRUE(core->createBits(bmArgb32, 2, 2, nullptr, false, false));
        if (releaseWhenShared)
            core->setReleaseWhenShared();
        SharedCoreHandle* handle = SharedCoreHandle::acquire(*core);
        // The count falls from 2 to 1, leaving only the core's own share. This is the moment when
        // a core marked with setReleaseWhenShared loses its pixels, though the core itself lives
        // on.
        handle->release(false);
        EXPECT_EQ(core->hasBits(), !releaseWhenShared);
        EXPECT_FALSE(destroyed);
        handle->release(false);
        EXPECT_TRUE(destroyed);
    }
}

TEST(SharedCoreHandleTest, LastReleaseKeepingTheCoreFreesOnlyTheHandle)
{
    bool destroyed = false;
    WatchedCore core(destroyed);
    SharedCoreHandle* handle = SharedCoreHandle::acquire(core);
    handle->release(false);
    // Passing true keeps the core at count 0. That is required here because the core is a local
    // variable and must not be deleted. Its pointer to the handle is cleared.
    handle->release(true);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(core.sharedHandle(), nullptr);
}

TEST(SharedCoreHandleTest, CoreDestroyedFirstLeavesHoldersAHandleWithoutIt)
{
    bool destroyed = false;
    auto* core = new WatchedCore(destroyed);
    SharedCoreHandle* handle = SharedCoreHandle::acquire(*core);
    SharedCoreHandle::acquire(*core);
    // The core gives back its own share, so the count goes from 3 to 2, and the handle's core
    // pointer becomes null for the holders that remain.
    delete core;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(handle->core(), nullptr);
    EXPECT_EQ(handle->holderCount(), 2);
    handle->release(false);
    handle->release(false);
}

} // namespace
} // namespace coreplayer
