/*
 * Checks how FixedMalloc postpones frees made while a deferred-free scope is open. The tests
 * allocate through the fixture's fm, open a scope with beginDeferredFrees, free items, and read
 * the size class or page counters to see whether the memory has gone back yet. A free in an open
 * scope only queues the pointer. The queue is emptied when the outermost scope ends, or earlier by
 * a flush once it is full, and such a flush spares items that the stack still points to. Each
 * begin is paired with an end, because the fixture's teardown expects an empty allocator.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "FixedMallocFixture.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/TelemetryTarget.h"

namespace TVgc {
namespace {

class FixedMallocDeferredFreeTest : public FixedMallocFixture {
protected:
    // Counts all items of the class that serves this size, so sizes sharing a class are counted
    // together. It suits small sizes only; the whole-page test reads wholePages() instead.
    uint64_t classInUse(size_t size) { return fm->sizeClass(FixedMalloc::sizeClassIndex(size)).itemsInUse(); }

    // Items whose pointers live only in a heap vector, so no stack word keeps them.
    std::vector<void*> allocMany(size_t size, size_t count)
    {
        std::vector<void*> items;
        for (size_t i = 0; i < count; ++i)
            items.push_back(fm->alloc(size));
        return items;
    }

    void freeAll(const std::vector<void*>& items)
    {
        for (void* p : items)
            fm->free(p);
    }

    // Only the address matters here: each begin and end is given &scope, and the value is never
    // read.
    int scope = 0;
};

TEST_F(FixedMallocDeferredFreeTest, FreesWaitForTheEndOfTheOutermostScope)
{
    void* p = fm->alloc(64);
    FixedMalloc::beginDeferredFrees(&scope, nullptr);
    FixedMalloc::beginDeferredFrees(&scope, nullptr);
    fm->free(p);
    EXPECT_EQ(classInUse(64), 1u);
    FixedMalloc::endDeferredFrees(&scope);
    // The first end closes just the inner scope, so the item must still count as in use.
    EXPECT_EQ(classInUse(64), 1u);
    FixedMalloc::endDeferredFrees(&scope);
    EXPECT_EQ(inUse(), 0u);
}

TEST_F(FixedMallocDeferredFreeTest, WholePageAllocationsAreDeferredToo)
{
    void* p = fm->alloc(10000);
    FixedMalloc::beginDeferredFrees(&scope, nullptr);
    fm->free(p);
    // 10000 bytes need three pages (3 * 4096 = 12288), and all three stay counted until the scope
    // ends.
    EXPECT_EQ(fm->wholePages(), 3u);
    FixedMalloc::endDeferredFrees(&scope);
    EXPECT_EQ(fm->wholePages(), 0u);
}

struct FlushCase {
    size_t floodSize;
    size_t floodCount;  // with the kept item, fills the queue by count or by bytes
};

class FixedMallocFlushTest : public FixedMallocDeferredFreeTest, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(FixedMallocFlushTest, ItemStillPointedIntoFromTheStackSurvivesAFlush)
{
    const FlushCase c = GetParam();
    std::vector<void*> flood = allocMany(c.floodSize, c.floodCount);
    void* trigger = fm->alloc(c.floodSize);
    // The volatile local keeps this address in stack memory, where the flush looks for it.
    // Pointing 10 bytes into the item makes the scan recognise an interior pointer, not just an
    // item's start.
    char* volatile interior = static_cast<char*>(fm->alloc(24)) + 10;

    FixedMalloc::beginDeferredFrees(&scope, nullptr);
    fm->free(interior - 10);
    freeAll(flood);
    // Nothing has gone back yet: the flood and the trigger are all still counted.
    EXPECT_EQ(classInUse(c.floodSize), c.floodCount + 1);
    fm->free(trigger);  // the queue is full: this free flushes it first
    EXPECT_EQ(classInUse(24), 1u);
    // The trigger was queued after the flush; a stale stack word or two may
    // still keep a flood item, as any conservative scan allows.
    EXPECT_LE(classInUse(c.floodSize), 3u);
    interior = nullptr;
    // The scope end frees what the flush spared as well as the trigger queued after it.
    FixedMalloc::endDeferredFrees(&scope);
    EXPECT_EQ(inUse(), 0u);
}

// Each row reaches a different limit. 1023 items and the kept one make 1024 entries, while 50 *
// 2016 + 24 = 100824 bytes passes the byte limit with only 51 entries.
INSTANTIATE_TEST_SUITE_P(Triggers, FixedMallocFlushTest,
                         ::testing::Values(FlushCase{8, 1023},      // 1024 entries
                                           FlushCase{2016, 50}),    // 100000 bytes
                         [](const auto& info) { return "Items" + std::to_string(info.param.floodSize); });

struct DoubleFreeCase {
    const char* name;
    bool flushInBetween;
};

class FixedMallocDoubleFreeTest : public FixedMallocDeferredFreeTest,
                                  public ::testing::WithParamInterface<DoubleFreeCase> {};

TEST_P(FixedMallocDoubleFreeTest, SamePointerFreedTwiceInAScopeIsFreedOnce)
{
    // A vector of one keeps the pointer off the stack, so a flush is free to release the item.
    std::vector<void*> twice = allocMany(40, 1);
    void* neighbour = fm->alloc(40);  // a second free of the item would take its block away
    // 1100 frees exceed the 1024 queue entries, which forces a flush while the scope is open.
    std::vector<void*> flood = allocMany(8, 1100);

    FixedMalloc::beginDeferredFrees(&scope, nullptr);
    fm->free(twice[0]);
    fm->free(twice[0]);
    if (GetParam().flushInBetween)
        freeAll(flood);
    FixedMalloc::endDeferredFrees(&scope);
    // In the other case the flood is freed after the scope, merely to balance the allocations.
    if (!GetParam().flushInBetween)
        freeAll(flood);

    // Only the neighbour remains; a repeated free would have brought the count to 0.
    EXPECT_EQ(classInUse(40), 1u);
    void* a = fm->alloc(40);
    void* b = fm->alloc(40);
    // An item released twice could be handed out twice, and both allocations would then get the
    // same address.
    EXPECT_NE(a, b);
    fm->free(a);
    fm->free(b);
    fm->free(neighbour);
}

INSTANTIATE_TEST_SUITE_P(Moments, FixedMallocDoubleFreeTest,
                         ::testing::Values(DoubleFreeCase{"AtScopeEnd", false}, DoubleFreeCase{"AtFlush", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixedMallocDeferredFreeTest, QueueGrowsWhenEveryEntryIsStillReachable)
{
    // More than 1024 pointers, all held in a volatile stack array, so a flush finds each item
    // reachable and can release none. The queue then has to grow to accept the remaining frees.
    constexpr int kCount = 1100;
    void* volatile held[kCount];
    for (int i = 0; i < kCount; ++i)
        held[i] = fm->alloc(16);

    FixedMalloc::beginDeferredFrees(&scope, nullptr);
    for (int i = 0; i < kCount; ++i)
        fm->free(held[i]);
    EXPECT_EQ(classInUse(16), uint64_t(kCount));
    // The array still points to the items, yet the end of the scope frees them: reachability
    // counts only for a flush.
    FixedMalloc::endDeferredFrees(&scope);
    EXPECT_EQ(inUse(), 0u);
}

TEST_F(FixedMallocDeferredFreeTest, SuspendedScopeLetsFreesHappenAtOnce)
{
    void* deferred = fm->alloc(32);
    void* immediate = fm->alloc(32);
    FixedMalloc::beginDeferredFrees(&scope, nullptr);
    fm->free(deferred);
    DeferredFreeScope* suspended = FixedMalloc::suspendDeferredFrees();
    ASSERT_NE(suspended, nullptr);
    fm->free(immediate);
    // The immediate item is gone and the one queued before the suspension is still waiting, which
    // leaves one.
    EXPECT_EQ(classInUse(32), 1u);
    FixedMalloc::resumeDeferredFrees(suspended);
    FixedMalloc::endDeferredFrees(&scope);
    EXPECT_EQ(inUse(), 0u);
}

class RecordingTelemetry : public TelemetryTarget {
public:
    bool isActive() const override { return true; }
    // Advances by one per call, so the recorded times do not depend on the real clock.
    uint64_t clock() override { return ++now; }
    void reportSpan(const char* name, uint64_t, uint8_t, uint64_t) override { names.push_back(name); }

    uint64_t now = 0;
    std::vector<std::string> names;
};

struct TelemetryCase {
    const char* name;
    bool threadHoldsCollector;
    size_t spans;
};

class FixedMallocFlushTelemetryTest : public FixedMallocDeferredFreeTest,
                                      public ::testing::WithParamInterface<TelemetryCase> {};

TEST_P(FixedMallocFlushTelemetryTest, FlushIsTimedOnTheCollectorTheThreadHolds)
{
    RecordingTelemetry telemetry;
    // One more than the 1024 entries the queue takes, so the last free causes a single flush
    // inside the scope.
    std::vector<void*> flood = allocMany(8, 1025);
    {
        HeapEntryFrame frame;
        CollectorSettings settings;
        settings.threshold = 1u << 19;  // no collection of its own during the test
        GC gc(heap, settings);
        gc.setTelemetry(&telemetry);
        // Declared after gc, so if the thread scope is entered it is left before the collector is
        // destroyed.
        std::optional<GCThreadScope> hold;
        if (GetParam().threadHoldsCollector)
            hold.emplace(&gc);
        else
            frame.setActiveCollector(&gc);
        FixedMalloc::beginDeferredFrees(&scope, nullptr);
        freeAll(flood);
        FixedMalloc::endDeferredFrees(&scope);
        // The frame outlives gc, so it must let go of the collector before gc is destroyed.
        frame.setActiveCollector(nullptr);
    }
    EXPECT_EQ(size_t(std::count(telemetry.names.begin(), telemetry.names.end(), ".memprotect.Sweep")), GetParam().spans);
    EXPECT_EQ(telemetry.openSpans(), 0);
}

INSTANTIATE_TEST_SUITE_P(Holders, FixedMallocFlushTelemetryTest,
                         ::testing::Values(TelemetryCase{"HeldByThisThread", true, 1},
                                           TelemetryCase{"NotHeld", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace TVgc
