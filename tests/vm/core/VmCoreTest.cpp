/*
 * Checks the core's life cycle and its basic services: attachment to a collector, starting state,
 * caches as roots, lookup of the current core, console output and the stack limit. The stack tests
 * set a limit, call checkStack and read what the fixture's core recorded. The toplevel pointers
 * there are bare addresses used only for identity.
 */
#include <gtest/gtest.h>

#include <thread>

#include "VmCoreFixture.h"
#include "vm/core/BoundedCache.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace razuvez {
namespace {

// Something only the core's caches hold.
class CoreCachedThing : public BoundedCacheItem {
public:
    // Marks nothing, since the item has no references of its own.
    bool gcTrace(TVgc::GC*, size_t) override { return false; }
};

using VmCoreTest = VmCoreFixture;

TEST_F(VmCoreTest, ConstructionAttachesTheCoreAndSetsItsStartingState)
{
    EXPECT_EQ(gc->attachedCore(), static_cast<TVgc::AttachedCore*>(core));
    EXPECT_EQ(core->apiVersionSeries(), 0);
    // The mask is one bit shifted by the series: series 0 gives 1, and series 1 in the next test
    // gives 2.
    EXPECT_EQ(core->apiVersionSeriesMask(), 1u);
    EXPECT_EQ(core->bindingsCache()->maximum(), 32u);
    EXPECT_EQ(core->metadataCache()->maximum(), 1u);
    EXPECT_EQ(core->signatureCache()->maximum(), 32u);
    EXPECT_EQ(core->config().verboseFlags, 0u);
    EXPECT_EQ(core->config().runMode, VmConfig::kRunModeInterpretFirst);
    EXPECT_EQ(core->interruptReason(), VmCore::kNoInterrupt);
    EXPECT_FALSE(core->regExpCache().isDisabled());
}

TEST_F(VmCoreTest, SecondSeriesHasItsOwnMask)
{
    // The fixture's core is already attached to gc, so the second core gets a collector of its
    // own.
    TVgc::GC other(heap, collectorSettings());
    struct Core : VmCore {
        explicit Core(TVgc::GC* gc) : VmCore(gc, 1) {}
        void interrupt(Toplevel*, int32_t) override {}
        void stackOverflow(Toplevel*) override {}
    };
    Core* second = new Core(&other);
    EXPECT_EQ(second->apiVersionSeriesMask(), 2u);
    // The core must go before the collector it is attached to, which is destroyed at the end of
    // the scope.
    delete second;
    EXPECT_EQ(other.attachedCore(), nullptr);
}

TEST_F(VmCoreTest, TeardownDetachesTheCore)
{
    delete core;
    core = nullptr;
    EXPECT_EQ(gc->attachedCore(), nullptr);
    // Gives the fixture a live core again, so its member is not left null when the test ends.
    core = new TestPlayerVmCore(gc);
}

TEST_F(VmCoreTest, ObjectsHeldByTheCoreSurviveACollection)
{
    CoreCachedThing* thing = new (gc) CoreCachedThing();
    core->bindingsCache()->add(thing);
    // Drops the local pointer so that the cache is what keeps the item alive.
    thing = nullptr;
    collectFromRootsOnly();
    ASSERT_NE(core->bindingsCache()->head(), nullptr);
    EXPECT_FALSE(isDead(core->bindingsCache()->head()));
}

TEST_F(VmCoreTest, CurrentCoreIsFoundThroughTheEntryFrame)
{
    EXPECT_EQ(currentPlayerVmCore(), core);
    // Starts out non-null, so the null seen at the end must have been written by the thread, whose
    // own entry frame has no core.
    VmCore* seenElsewhere = core;
    std::thread([&] {
        TVgc::HeapEntryFrame frame;
        seenElsewhere = currentPlayerVmCore();
    }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
}

TEST_F(VmCoreTest, ConsoleDropsOutputUntilASinkIsInstalled)
{
    core->console().writeString("lost");
    captureConsole();
    core->console().writeString("kept ").writeInt(42);
    EXPECT_EQ(console(), "kept 42");
}

TEST_F(VmCoreTest, ErrorMessageLanguageStartsUnknownAndIsZeroOnceAsked)
{
    EXPECT_EQ(core->errorMessageLanguage(), 0);
    // Asked twice because the first call may settle the language; the answer must stay the same.
    EXPECT_EQ(core->errorMessageLanguage(), 0);
}

TEST_F(VmCoreTest, FirstTryFrameSetsTheLimitAboveTheStackEnd)
{
    core->onFirstTryFrame();
    const uintptr_t base = reinterpret_cast<uintptr_t>(core->stackBase());
    ASSERT_NE(base, 0u);
    // The stack grows downwards, so a limit this far above its lowest address keeps the margin
    // free.
    EXPECT_EQ(core->stackLimit(), base + TestPlayerVmCore::kStackMargin);
    Toplevel* toplevel = reinterpret_cast<Toplevel*>(0x1000);
    core->checkStack(toplevel);
    EXPECT_TRUE(core->overflowToplevels.empty());
}

TEST_F(VmCoreTest, FailedStackCheckReportsAnOverflowToTheToplevel)
{
    Toplevel* toplevel = reinterpret_cast<Toplevel*>(0x1000);
    core->setStackLimit(UINTPTR_MAX);
    core->checkStack(toplevel);
    ASSERT_EQ(core->overflowToplevels.size(), 1u);
    EXPECT_EQ(core->overflowToplevels[0], toplevel);
    EXPECT_TRUE(core->interrupts.empty());
}

TEST_F(VmCoreTest, FailedStackCheckWithoutToplevelDoesNothing)
{
    core->setStackLimit(UINTPTR_MAX);
    // Without a toplevel there is nobody to report to, so even a check that fails must stay
    // silent.
    core->checkStack(nullptr);
    EXPECT_TRUE(core->overflowToplevels.empty());
}

TEST_F(VmCoreTest, CatchAfterAnOverflowRestoresTheLimitOnceTheStackHasUnwound)
{
    core->onFirstTryFrame();
    const uintptr_t usual = core->stackLimit();
    core->stackOverflow(reinterpret_cast<Toplevel*>(0x1000));
    // An overflow lowers the limit, giving the code that handles it some room to run; the catch
    // takes that room back and resets the overflow count.
    EXPECT_EQ(core->stackLimit(), usual - TestPlayerVmCore::kOverflowRoom);
    core->onCatch(4);
    EXPECT_EQ(core->stackLimit(), usual);
    EXPECT_EQ(core->overflows(), 0);
}

} // namespace
} // namespace razuvez
