#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <ostream>
#include <string>
#include <vector>

#include "GCFixture.h"
#include "RCTestObjects.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/ZeroCountTable.h"

namespace TVgc {
namespace {

class ReapCounter : public GCEventListener {
public:
    using GCEventListener::GCEventListener;
    void prereap() override { ++reaps; }

    int reaps = 0;
};

// Stands for an out-of-memory abort inside a destructor that the reaper runs.
std::jmp_buf* g_abortJump = nullptr;

class AbortingNode : public CountedNode {
public:
    static AbortingNode* create(GC* gc, std::vector<int>* log, int id)
    {
        return new (gc->allocate(sizeof(AbortingNode), kAllocFlags)) AbortingNode(log, id);
    }
    ~AbortingNode() override { std::longjmp(*g_abortJump, 1); }

private:
    using CountedNode::CountedNode;
};

// Its destructor stores an object into a counted slot and drops it again.
class TouchingNode : public CountedNode {
public:
    static TouchingNode* create(GC* gc, std::vector<int>* log, int id)
    {
        return new (gc->allocate(sizeof(TouchingNode), kAllocFlags)) TouchingNode(log, id);
    }
    ~TouchingNode() override { setFirst(touched); }

    CountedNode* touched = nullptr;

private:
    using CountedNode::CountedNode;
};

// Exactly traced, like a script object.
class TracedCountedNode : public CountedNode {
public:
    static TracedCountedNode* create(GC* gc, std::vector<int>* log, int id)
    {
        return new (gc->allocate(sizeof(TracedCountedNode), kAllocFlags | GC::ExactTrace)) TracedCountedNode(log, id);
    }
    virtual bool gcTrace(GC* gc, size_t)
    {
        gc->markReference(first);
        gc->markReference(second);
        return false;
    }

private:
    using CountedNode::CountedNode;
};

class ZeroCountTableTest : public GCFixture {
protected:
    CountedNode* make(int id, size_t extraBytes = 0) { return CountedNode::create(gc, &log, id, extraBytes); }
    ZeroCountTable& table() { return gc->zeroCountTable(); }
    std::vector<int> sortedLog() const
    {
        std::vector<int> sorted = log;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    std::vector<int> log;
};

TEST_F(ZeroCountTableTest, ObjectHeldOnlyByALocalSurvivesAStackScanningReapAndDiesWithoutOne)
{
    CountedNode* local = make(7);
    table().reap(true);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(local->isRecorded()) << "a survivor stays in the table";
    EXPECT_FALSE(local->isPinned()) << "pins last only while the reap runs";

    table().reap(false);
    EXPECT_EQ(log, std::vector<int>{7});
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(ZeroCountTableTest, SurvivorsGetTheIndicesOfTheirNewSlots)
{
    CountedNode* held[3] = {make(1), make(2), make(3)};
    table().reap(true);
    ASSERT_TRUE(log.empty());
    for (CountedNode* node : held)
        EXPECT_TRUE(node->isRecorded() && !node->isPinned());

    // Raising a survivor must empty its own slot and no other.
    void** slots = allocateSlots(gc, 1);
    GC::writeBarrierRC(gc, slots, &slots[0], held[1]);
    table().reap(false);
    EXPECT_EQ(sortedLog(), (std::vector<int>{1, 3}));

    GC::clearRCSlot(&slots[0]);
    table().reap(false);
    EXPECT_EQ(sortedLog(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ZeroCountTableTest, SurvivorThatADestructorRaisesAndDropsAgainSurvivesTheReapOnce)
{
    TouchingNode* toucher = TouchingNode::create(gc, &log, 1);
    // Rooted scratch memory pins like the stack, without its stale words.
    CountedNode** held = static_cast<CountedNode**>(gc->allocRootedScratch(sizeof(CountedNode*)));
    held[0] = make(2);
    toucher->touched = held[0];

    // The survivor is taken first, then the destructor moves it in and out of the table.
    table().reap(false);
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_TRUE(held[0]->isRecorded() && !held[0]->isPinned());

    gc->freeRootedScratch(held);
    table().reap(false);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(ZeroCountTableTest, CountsThatDestructorsDropToZeroAreReapedInTheSamePass)
{
    CountedNode* parent = make(1);
    CountedNode* child = make(2, 300);
    CountedNode* grandchild = make(3, 3000);
    parent->setFirst(child);
    child->setSecond(grandchild);

    table().reap(false);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(ZeroCountTableTest, FullTableReapsThenGrowsOneBlockBeforeReapingAgain)
{
    constexpr uint32_t kEntries = ZeroCountTable::kBlockEntries;
    ReapCounter counter(gc);
    // The stack keeps every object alive through the reaps.
    CountedNode* held[4 * kEntries];
    size_t count = 0;
    auto makeHeld = [&] {
        held[count] = make(static_cast<int>(count));
        ++count;
    };
    while (count < kEntries)
        makeHeld();
    EXPECT_EQ(counter.reaps, 0);
    EXPECT_EQ(table().blockCount(), 1u);

    makeHeld();
    EXPECT_EQ(counter.reaps, 1) << "a full table with no allowance reaps first";
    EXPECT_EQ(table().growthAllowance(), 1u);
    const uint32_t blocksAfterReap = table().blockCount();

    while (table().blockCount() == blocksAfterReap)
        makeHeld();
    EXPECT_EQ(counter.reaps, 1) << "the allowance buys one block";
    EXPECT_EQ(table().growthAllowance(), 0u);

    while (counter.reaps == 1 && count < 4 * kEntries)
        makeHeld();
    EXPECT_EQ(counter.reaps, 2);
    EXPECT_TRUE(log.empty());
    for (size_t i = 0; i < count; ++i)
        ASSERT_TRUE(held[i]->isRecorded() && !held[i]->isPinned()) << i;
}

TEST_F(ZeroCountTableTest, FullCollectionReapsFirst)
{
    CountedNode* node = make(1);
    void* rootWord = node;
    GCRoot root(gc, &rootWord, sizeof rootWord);
    collectFromRootsOnly();
    EXPECT_EQ(log, std::vector<int>{1}) << "an uncounted root does not keep a zero-count object";
}

TEST_F(ZeroCountTableTest, RecordingsDuringSweepModeStayInTheTable)
{
    table().enterSweepMode();
    CountedNode* during = make(1);
    EXPECT_TRUE(during->isRecorded());
    table().leaveSweepMode();
    CountedNode* after = make(2);
    EXPECT_EQ(after->tableIndex(), during->tableIndex() + 1);

    table().reap(false);
    EXPECT_EQ(sortedLog(), (std::vector<int>{1, 2}));
}

struct SweepRecordingCase {
    const char* name;
    bool rooted;
    bool version8;
    bool recorded;
};

void PrintTo(const SweepRecordingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZeroCountTableSweepTest : public ZeroCountTableTest, public ::testing::WithParamInterface<SweepRecordingCase> {
protected:
    bool recordedAtDeath = false;  // outlives the collector, whose end destroys the target
};

// A dead cycle lowers, during the sweep, the count of an object that a root
// may or may not keep alive.
TEST_P(ZeroCountTableSweepTest, RecordsOnlyMarkedObjectsWhileSweeping)
{
    const SweepRecordingCase c = GetParam();
    gc->setVersion8Compatibility(c.version8);
    CountedNode* left = make(1);
    CountedNode* right = make(2);
    left->setFirst(right);
    right->setFirst(left);
    CountedNode* target = make(3, 500);  // a larger class: swept after the cycle
    left->setSecond(target);
    target->recordedAtDeath = &recordedAtDeath;
    void* rootWord = c.rooted ? target : nullptr;
    GCRoot root(gc, &rootWord, sizeof rootWord);

    collectFromRootsOnly();
    EXPECT_EQ(sortedLog(), c.rooted ? std::vector<int>({1, 2}) : std::vector<int>({1, 2, 3}));
    if (c.rooted)
        EXPECT_EQ(target->isRecorded(), c.recorded);
    else
        EXPECT_FALSE(recordedAtDeath);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroCountTableSweepTest,
                         ::testing::Values(SweepRecordingCase{"LiveObject", true, false, true},
                                           SweepRecordingCase{"LiveObjectVersion8", true, true, false},
                                           SweepRecordingCase{"DeadObject", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZeroCountTableTest, ResetAfterAbortBringsTheSurvivorsOfAnInterruptedReapBack)
{
    // Rooted scratch memory pins without the stack's stale words.
    CountedNode** held = static_cast<CountedNode**>(gc->allocRootedScratch(2 * sizeof(CountedNode*)));
    held[0] = make(1);
    AbortingNode::create(gc, &log, 2);
    held[1] = make(3);
    std::jmp_buf jump;
    g_abortJump = &jump;
    if (setjmp(jump) == 0) {
        table().reap(false);
        FAIL() << "the destructor jumps out";
    }
    // held[1] had moved to the survivors' list, held[0] was still waiting, pinned.
    ASSERT_TRUE(table().isReaping());
    table().resetAfterAbort();
    EXPECT_FALSE(table().isReaping());
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(held[i]->isRecorded() && !held[i]->isPinned()) << i;

    void** slots = allocateSlots(gc, 1);
    GC::writeBarrierRC(gc, slots, &slots[0], held[1]);
    gc->freeRootedScratch(held);
    table().reap(false);
    EXPECT_EQ(log, std::vector<int>{1}) << "the pin of the interrupted reap is gone";

    GC::clearRCSlot(&slots[0]);
    table().reap(false);
    EXPECT_EQ(log, (std::vector<int>{1, 3})) << "the survivor's index named its slot";
    EXPECT_TRUE(table().isEmpty());
}

TEST_F(ZeroCountTableTest, ResetAfterAbortLeavesSweepMode)
{
    table().enterSweepMode();
    make(1);
    table().resetAfterAbort();
    EXPECT_FALSE(table().isInSweepMode());
    table().reap(false);
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST_F(ZeroCountTableTest, ExactlyTracedObjectReapedWhileGrayIsNotTracedAgain)
{
    gc->startIncrementalMark();
    TracedCountedNode* node = TracedCountedNode::create(gc, &log, 1);
    node->setFirst(make(2));
    gc->markReference(node);
    ASSERT_TRUE(bitsOf(node) & ObjectBits::Queued);

    table().reap(false);
    EXPECT_EQ(sortedLog(), (std::vector<int>{1, 2}));
    // The marker still holds the cleared object; its virtual table is gone.
    gc->finishIncrementalMark(false, true);
    EXPECT_FALSE(gc->isMarking());
}

class ZeroCountTableWithoutDrcTest : public ZeroCountTableTest {
protected:
    CollectorSettings collectorSettings() const override
    {
        CollectorSettings settings = ZeroCountTableTest::collectorSettings();
        settings.drc = false;
        return settings;
    }
};

TEST_F(ZeroCountTableWithoutDrcTest, NothingIsReapedButACollectionStillFrees)
{
    CountedNode* node = make(1);
    EXPECT_EQ(node->countWord(), RCObject::kZeroCount) << "the first recording is already refused";
    table().reap(false);
    EXPECT_TRUE(log.empty());

    collectFromRootsOnly();
    EXPECT_EQ(log, std::vector<int>{1});
}

class ZeroCountTableStatisticsTest : public ZeroCountTableTest {
protected:
    HeapSettings settings() const override
    {
        HeapSettings heapSettings;
        heapSettings.gcstats = true;
        return heapSettings;
    }
};

TEST_F(ZeroCountTableStatisticsTest, ReapReportsWhatItFreed)
{
    PrintCapture capture;
    make(1);
    make(2, 5000);
    table().reap(false);
    EXPECT_EQ(PrintCapture::text().rfind("[mem] DRC reaped 2 objects (8 kb) freeing 2 pages (8 kb) in ", 0), 0u)
        << PrintCapture::text();

    PrintCapture::text().clear();
    table().reap(false);
    EXPECT_EQ(PrintCapture::text(), "") << "an empty table reaps nothing and says nothing";
}

} // namespace
} // namespace TVgc
