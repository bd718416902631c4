/*
 * Follows dead objects through the sweep: when and in what order destructors run, which blocks are
 * released at once and which wait for the lazy sweep, and what happens to memory allocated or
 * freed while a mark or sweep is under way. Objects stored in slots are kept alive by the
 * fixture's root; the others are garbage at the next collection. LoggingObject destructors append
 * their ids to a shared log, which the tests compare with the expected order. The last test looks
 * for the sweep's printed statistics.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GCFixture.h"
#include "GCTestObjects.h"
#include "RootedFixture.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/LargeBlock.h"
#include "vm/gc/SizeClassAllocator.h"

namespace TVgc {
namespace {

class GCSweepTest : public RootedFixture<GCFixture, 16> {
protected:
    // Marks from the roots and sweeps, leaving the lazy part of the sweep undone.
    void markAndSweep()
    {
        gc->startIncrementalMark();
        gc->finishIncrementalMark(false, true);
    }

    template <size_t Padding>
    LoggingObject<Padding>* logging(int id, uint32_t flags)
    {
        // The padding sets the size: 0 and 100 give two different small classes, 4000 a large
        // object.
        return new (gc, flags) LoggingObject<Padding>(&log, id);
    }

    std::vector<int> log;
};

TEST_F(GCSweepTest, DeadObjectsRunTheirDestructorOnceAndLiveOnesNot)
{
    const uint32_t kinds[] = {
        GC::Finalize,
        GC::Finalize | GC::ContainsPointers,
        GC::Finalize | GC::ContainsPointers | GC::RefCounted,
    };
    int id = 0;
    for (uint32_t flags : kinds) {
        // Even ids are rooted and odd ones are garbage: 0, 2 and 4 go to slots 0, 1 and 2, while
        // 1, 3 and 5 are dropped. The loop leaves id at 6 for the large pair.
        slots[id / 2] = logging<0>(id, flags);
        ++id;
        logging<0>(id++, flags);
    }
    slots[3] = logging<4000>(id, GC::ContainsPointers);
    logging<4000>(id + 1, GC::ContainsPointers);
    collectFromRootsOnly();
    EXPECT_EQ(log, (std::vector<int>{5, 3, 1, 7})) << "reference-counted, traced, plain data, then large objects";
    collectFromRootsOnly();
    EXPECT_EQ(log.size(), 4u) << "a destructor runs once";
}

TEST_F(GCSweepTest, DestructorsRunByClassThenKindThenAddressWithLargeObjectsLast)
{
    // Allocated out of order; ids name the expected position.
    logging<4000>(8, GC::ContainsPointers);
    logging<100>(7, GC::Finalize);
    logging<0>(3, GC::Finalize | GC::ContainsPointers);
    logging<100>(5, GC::Finalize | GC::ContainsPointers | GC::RefCounted);
    logging<0>(4, GC::Finalize);
    logging<0>(1, GC::Finalize | GC::ContainsPointers | GC::RefCounted);
    logging<100>(6, GC::Finalize | GC::ContainsPointers);
    logging<0>(2, GC::Finalize | GC::ContainsPointers | GC::RefCounted);
    // Ids 1 to 4 are the smaller class, 5 to 7 the larger one, and 8 is the large object. Within a
    // class the order is reference-counted, traced, plain. 1 and 2 share both class and kind, so
    // their addresses decide, and 1 was allocated first.
    collectFromRootsOnly();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Its destructor allocates, as destructors may, while the sweep runs.
class AllocatingObject : public GCFinalizedObject {
public:
    AllocatingObject(void** into, size_t size) : m_into(into), m_size(size) {}
    // The result goes into a rooted slot, but marking is over by the time destructors run. That
    // root therefore cannot save the new object from the current sweep; the allocation itself has
    // to.
    ~AllocatingObject() override { *m_into = collector()->allocate(m_size, GC::ContainsPointers); }

private:
    void** m_into;
    size_t m_size;
};

TEST_F(GCSweepTest, ObjectsAllocatedDuringTheSweepSurviveItAndDieLater)
{
    // 16 bytes: a class the sweep has passed; 64: one it has not reached; large objects come last.
    const size_t sizes[] = {16, 64, 6000};
    for (size_t i = 0; i < 3; ++i) {
        // Live neighbours keep the blocks the new objects land in.
        slots[8 + i] = gc->allocate(sizes[i], GC::ContainsPointers);
        new (gc, GC::ContainsPointers) AllocatingObject(&slots[i], sizes[i]);
    }
    collectFromRootsOnly();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sizes[i]);
        ASSERT_NE(slots[i], nullptr);
        EXPECT_FALSE(isDead(slots[i]));
        EXPECT_FALSE(isMarked(slots[i])) << "no mark is left over for the next collection";
    }
    collectFromRootsOnly();
    // Copied, because the slots are cleared below and the addresses are still needed for isDead.
    std::vector<void*> born(slots, slots + 3);
    for (void* object : born)
        EXPECT_FALSE(isDead(object)) << "rooted, they survive the next collection";
    slots[0] = slots[1] = slots[2] = nullptr;
    collectFromRootsOnly();
    for (void* object : born)
        EXPECT_TRUE(isDead(object));
}

TEST_F(GCSweepTest, MixedBlocksWaitForTheLazySweepUnlessSweepingIsEager)
{
    void* live = gc->allocate(80, GC::ContainsPointers);
    char* dead = static_cast<char*>(gc->allocate(80, GC::ContainsPointers));
    dead[20] = 42;
    // One live and one dead item of the same class make a mixed block, which cannot be released
    // whole and so waits for the lazy sweep.
    slots[0] = live;
    const SizeClassAllocator* allocator = gc->allocatorFor(GC::sizeClassIndex(80), GC::ContainsPointers);
    markAndSweep();
    ASSERT_NE(allocator->firstWaitingBlock(), nullptr);
    EXPECT_EQ(dead[20], 42) << "a dead item keeps its memory until the lazy sweep";
    gc->allocate(80, GC::ContainsPointers);
    EXPECT_EQ(allocator->firstWaitingBlock(), nullptr) << "allocation from the class sweeps the block";
    // The allocation above may have been given this very item. It is then no longer dead, but its
    // old contents must be gone.
    EXPECT_TRUE(isDead(dead) || dead[20] == 0);
}

class GCEagerSweepTest : public GCSweepTest {
protected:
    HeapSettings settings() const override
    {
        // Starts from the inherited settings so that eager sweeping is the one difference from
        // GCSweepTest.
        HeapSettings heapSettings = GCSweepTest::settings();
        heapSettings.eagerSweeping = true;
        return heapSettings;
    }
};

TEST_F(GCEagerSweepTest, NoBlockWaitsAfterTheSweep)
{
    slots[0] = gc->allocate(80, GC::ContainsPointers);
    void* dead = gc->allocate(80, GC::ContainsPointers);
    markAndSweep();
    EXPECT_EQ(gc->allocatorFor(GC::sizeClassIndex(80), GC::ContainsPointers)->firstWaitingBlock(), nullptr);
    EXPECT_TRUE(isDead(dead));
}

TEST_F(GCSweepTest, WhollyDeadBlocksGoBackDuringTheSweep)
{
    const uint64_t before = gc->ownedPages();
    // 500 items of 120 bytes need about 15 pages and the 30000-byte object 8 more, some 23 in all,
    // which clears the margin of 20 below.
    for (int i = 0; i < 500; ++i)
        gc->allocate(120, 0);
    gc->allocate(30000, 0);
    EXPECT_GT(gc->ownedPages(), before + 20);
    markAndSweep();
    EXPECT_LE(gc->ownedPages(), before + 1) << "released at once, without the lazy sweep";
}

TEST_F(GCSweepTest, DestroyingTheCollectorRunsEveryPendingDestructor)
{
    slots[0] = logging<0>(0, GC::Finalize);
    logging<0>(1, GC::Finalize | GC::ContainsPointers);
    logging<4000>(2, GC::ContainsPointers);
    // The root goes first, while the collector it is registered with still exists.
    root.reset();
    delete gc;
    // Cleared so that the fixture is not left with a pointer to the deleted collector.
    gc = nullptr;
    // Sorted because the order is not at issue here. Id 0 is expected too: being live does not
    // spare an object when its collector goes away.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
}

class GCManualSweepTest : public GCSweepTest {
protected:
    CollectorSettings collectorSettings() const override
    {
        CollectorSettings settings = GCSweepTest::collectorSettings();
        settings.mode = CollectorMode::NonIncremental;
        return settings;
    }
};

TEST_F(GCManualSweepTest, ObjectFreedWhileQueuedIsOnlyClearedUntilASweepFindsItDead)
{
    // One small and one large object, since the two are kept in different kinds of block.
    for (size_t size : {size_t(64), size_t(6000)}) {
        SCOPED_TRACE(size);
        auto* object = logging<0>(1, GC::Finalize | GC::ContainsPointers);
        char* plain = static_cast<char*>(gc->allocate(size, GC::ContainsPointers));
        plain[16] = 7;
        // Index 3 is byte offset 24 on a 64-bit platform, clear of the byte set at 16. Freeing the
        // memory wipes this reference as well.
        static_cast<void**>(static_cast<void*>(plain))[3] = object;
        const uint64_t pages = gc->ownedPages();
        gc->startIncrementalMark();
        // Marking must come before the free: it puts the object on the mark stack, and an item
        // waiting there must not lose its memory.
        gc->markReference(plain);
        GC::freeObject(plain);
        EXPECT_EQ(bitsOf(plain) & (ObjectBits::Freed | ObjectBits::Queued), ObjectBits::Freed | ObjectBits::Queued);
        EXPECT_EQ(plain[16], 0) << "cleared at once";
        EXPECT_EQ(gc->ownedPages(), pages) << "its memory stays until a sweep";
        gc->finishIncrementalMark(false, true);
        gc->finishLazySweep();
        EXPECT_FALSE(isDead(plain)) << "it was reached in this mark";
        // The first sweep kept the object because it had been marked. No root refers to it, so
        // this mark does not reach it and the sweep can take it.
        collectFromRootsOnly();
        EXPECT_TRUE(isDead(plain) || GC::isLargeObject(plain));
        log.clear();
    }
}

TEST_F(GCManualSweepTest, FreeDuringTheSweepOnlyClears)
{
    class Freeing : public GCFinalizedObject {
    public:
        explicit Freeing(void* victim) : m_victim(victim) {}
        ~Freeing() override { GC::freeObject(m_victim); }

    private:
        void* m_victim;
    };
    char* victim = static_cast<char*>(gc->allocate(48, 0));
    victim[9] = 1;
    // The victim is rooted and survives the mark, while the Freeing object below is garbage. Its
    // destructor therefore calls freeObject on a live object in the middle of the sweep.
    slots[0] = victim;
    new (gc, 0) Freeing(victim);
    collectFromRootsOnly();
    EXPECT_FALSE(isDead(victim));
    EXPECT_EQ(victim[9], 0);
    EXPECT_TRUE(bitsOf(victim) & ObjectBits::Freed);
    // Until now the slot still pointed at the cleared item, which is why it had to stay allocated.
    // With the slot empty the next sweep reclaims it.
    slots[0] = nullptr;
    collectFromRootsOnly();
    EXPECT_TRUE(isDead(victim));
}

} // namespace
} // namespace TVgc

namespace TVgc {
namespace {

class GCStatisticsTest : public GCFixture {
protected:
    HeapSettings settings() const override
    {
        HeapSettings heapSettings = GCFixture::settings();
        heapSettings.gcstats = true;
        return heapSettings;
    }
};

TEST_F(GCStatisticsTest, SweepsReportWhenStatisticsAreOn)
{
    PrintCapture capture;
    // About 60000 bytes with no root, so the sweep has something to reclaim and report.
    for (int i = 0; i < 300; ++i)
        gc->allocate(200, 0);
    collectFromRootsOnly();
    const std::string& text = PrintCapture::text();
    EXPECT_NE(text.find("[mem] sweep-start\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[mem] sweep(1) reclaimed "), std::string::npos) << text;
}

} // namespace
} // namespace TVgc
