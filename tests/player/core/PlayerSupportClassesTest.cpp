#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "player/core/player/DisplayContext.h"
#include "player/core/player/DragManager.h"
#include "player/core/player/FixedHeapRef.h"
#include "player/core/player/GradRampHashTable.h"
#include "player/core/player/ListenerList.h"
#include "player/core/player/RasterAllocators.h"
#include "player/core/player/ThreadList.h"
#include "player/core/player/TouchPointMap.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

void fillRampWithFirstColour(const GradientRecord& record, uint32_t* ramp)
{
    for (int i = 0; i < RampEntry::kSize; ++i)
        ramp[i] = record.colors[0];
}

GradientRecord twoStops(uint32_t from, uint32_t to, uint8_t mode = 0)
{
    GradientRecord record;
    record.stopCount = 2;
    record.ratios[0] = 0;
    record.ratios[1] = 255;
    record.colors[0] = from;
    record.colors[1] = to;
    record.mode = mode;
    return record;
}

TEST(DragManager, TheDropActionIsTheChosenOneOfThoseAllowedElseTheFirstAllowed)
{
    const struct {
        uint32_t allowed;
        uint32_t chosen;
        uint32_t dropAction;
    } cases[] = {
        {kDragActionNone, kDragActionNone, kDragActionNone},
        {kDragActionLink | kDragActionMove, kDragActionNone, kDragActionMove},
        {kDragActionLink | kDragActionCopy, kDragActionNone, kDragActionCopy},
        {kDragActionLink, kDragActionNone, kDragActionLink},
        {kDragActionCopy | kDragActionLink, kDragActionLink, kDragActionLink},
        {kDragActionCopy, kDragActionLink, kDragActionNone},
    };
    for (const auto& c : cases) {
        DragManager manager;
        EXPECT_TRUE(manager.draggingSupported());
        EXPECT_FALSE(manager.isDragging());
        manager.setAllowedActions(c.allowed);
        if (c.chosen != kDragActionNone)
            manager.setDropAction(c.chosen);
        EXPECT_EQ(manager.dropAction(), c.dropAction) << c.allowed << " " << c.chosen;
    }
}

TEST(DragManager, ANewAcceptingTargetClearsTheChoiceWhileTheDropIsOpen)
{
    DragManager manager;
    manager.setAllowedActions(kDragActionCopy | kDragActionLink);
    int first = 0;
    int second = 0;
    manager.setDropAction(kDragActionLink);
    manager.acceptDragDrop(&first);
    EXPECT_EQ(manager.dropAction(), kDragActionLink) << "the drop is not open yet";
    manager.setAccepting(true);
    manager.acceptDragDrop(&first);
    EXPECT_EQ(manager.dropAction(), kDragActionCopy) << "a new target";
    manager.setDropAction(kDragActionLink);
    manager.acceptDragDrop(&first);
    EXPECT_EQ(manager.dropAction(), kDragActionLink) << "the same target again";
    manager.acceptDragDrop(&second);
    EXPECT_EQ(manager.dropAction(), kDragActionCopy);
}

TEST(GradRampHashTable, FillsWithTheSameStopsShareOneRampUntilBothRelease)
{
    GradRampHashTable ramps;
    RampEntry* first = ramps.acquireRamp(twoStops(0xff0000ff, 0xff00ff00), fillRampWithFirstColour);
    RampEntry* second = ramps.acquireRamp(twoStops(0xff0000ff, 0xff00ff00), fillRampWithFirstColour);
    RampEntry* otherMode = ramps.acquireRamp(twoStops(0xff0000ff, 0xff00ff00, 1), fillRampWithFirstColour);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, otherMode);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(first->ramp[256], 0xff0000ffu);
    EXPECT_EQ(ramps.entryCount(), 2);
    ramps.releaseRamp(first);
    EXPECT_EQ(ramps.entryCount(), 2);
    ramps.releaseRamp(second);
    EXPECT_EQ(ramps.entryCount(), 1);
    ramps.releaseRamp(otherMode);
    EXPECT_EQ(ramps.entryCount(), 0);
}

TEST(GradRampHashTable, AnEntryHeldWhenTheCacheGoesIsFreedByItsLastRelease)
{
    RampEntry* held;
    {
        GradRampHashTable ramps;
        held = ramps.acquireRamp(twoStops(0xff0000ff, 0xff00ff00), fillRampWithFirstColour);
        GradRampHashTable::release(ramps.acquireRamp(twoStops(0xff0000ff, 0xff00ff00), fillRampWithFirstColour));
    }
    EXPECT_EQ(held->owner, nullptr);
    EXPECT_EQ(held->ramp[0], 0xff0000ffu);
    GradRampHashTable::release(held);
}

TEST(GradRampHashTable, HashMixesCountModeAndTheOuterColours)
{
    GradientRecord none;
    none.colors[0] = 0xc0000123;
    EXPECT_EQ(GradRampHashTable::rampHash(none), 0x00000123u) << "no stops: the first colour alone";
    GradientRecord two = twoStops(0x0000000f, 0x000000f0, 3);
    EXPECT_EQ(GradRampHashTable::rampHash(two), ((2u << 26) + (3u << 30)) | 0xffu);
}

TEST(RasterAllocatorSlots, ANewParameterReplacesOnlyTheRunAllocator)
{
    RasterAllocatorSlots slots;
    ChunkedAllocator* run = nullptr;
    ChunkedAllocator* edge = nullptr;
    ChunkedAllocator* temp = nullptr;
    slots.rasterAllocators(3, run, edge, temp, 1);
    ChunkedAllocator* const firstEdge = edge;
    ChunkedAllocator* const firstTemp = temp;
    EXPECT_EQ(run->itemSize(), 232u);
    EXPECT_EQ(run->itemsPerChunk(), 282u);
    EXPECT_EQ(edge->itemsPerChunk(), 819u);
    EXPECT_EQ(temp->chunkBytes(), 65536u);
    EXPECT_EQ(run->currentChunk(), -1);
    slots.rasterAllocators(3, run, edge, temp, 2);
    EXPECT_EQ(run->itemSize(), 424u);
    EXPECT_EQ(edge, firstEdge);
    EXPECT_EQ(temp, firstTemp);
    EXPECT_EQ(slots.parameter(3), 2);
    slots.releaseAll();
    EXPECT_EQ(slots.parameter(3), 0);
}

TEST(ChunkedAllocator, ItemsFillAChunkBeforeTheNextAndResetReusesThem)
{
    ChunkedAllocator allocator(2, 16);
    auto* a = static_cast<uint8_t*>(allocator.allocate());
    auto* b = static_cast<uint8_t*>(allocator.allocate());
    EXPECT_EQ(b - a, 16);
    allocator.allocate();
    EXPECT_EQ(allocator.chunkCount(), 2u);
    allocator.reset();
    EXPECT_EQ(allocator.allocate(), a);
    EXPECT_EQ(allocator.chunkCount(), 2u);
}

TEST(ThreadList, HoldsAtMost31ThreadsAndClosesGapsOnRemoval)
{
    ThreadList list;
    std::vector<std::unique_ptr<host::TSafeThread>> threads;
    for (int i = 0; i < 32; ++i) {
        threads.push_back(std::make_unique<host::TSafeThread>(100));
        list.add(threads.back().get());
    }
    EXPECT_EQ(list.count(), 31u) << "the 32nd registration is ignored";
    list.remove(threads[0].get());
    EXPECT_EQ(list.count(), 30u);
    EXPECT_EQ(list.at(0), threads[1].get());
    EXPECT_EQ(list.at(29), threads[30].get());
    EXPECT_FALSE(list.contains(pthread_self()));
}

// contains reads without the mutex while other threads join and leave;
// with atomic entries every read sees a registered thread or none.
TEST(ThreadList, ContainsIsSafeWhileOtherThreadsAddAndRemove)
{
    ThreadList list;
    host::TSafeThread a(100);
    host::TSafeThread b(100);
    std::atomic<bool> reading{false};
    std::atomic<bool> done{false};
    // The changes start only once the reader reads, so that the two overlap
    // however the threads are scheduled.
    std::thread changer([&] {
        while (!reading)
            std::this_thread::yield();
        for (int i = 0; i < 20000; ++i) {
            list.add(&a);
            list.add(&b);
            list.remove(&a);
            list.remove(&b);
        }
        done = true;
    });
    reading = true;
    do
        EXPECT_FALSE(list.contains(pthread_self()));
    while (!done);
    changer.join();
    EXPECT_EQ(list.count(), 0u);
}

class Counted : public SharedCounted {
public:
    explicit Counted(std::atomic<int>& destroyed) : m_destroyed(destroyed) {}

protected:
    void destroy() override
    {
        ++m_destroyed;
        delete this;
    }

private:
    std::atomic<int>& m_destroyed;
};

TEST(FixedHeapRef, CountsStayRightUnderConcurrentAssignment)
{
    std::atomic<int> destroyed{0};
    auto* first = new Counted(destroyed);
    auto* second = new Counted(destroyed);
    FixedHeapRef<Counted> keepFirst(first);
    FixedHeapRef<Counted> keepSecond(second);
    {
        FixedHeapRef<Counted> shared;
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t) {
            workers.emplace_back([&, t] {
                FixedHeapRef<Counted> local;
                for (int i = 0; i < 5000; ++i) {
                    shared = (i + t) % 2 ? first : second;
                    local = first;
                    local = second;
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        EXPECT_EQ(first->refCount() + second->refCount(), 3) << "the two keepers and the shared holder";
    }
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(second->refCount(), 1);
    keepFirst = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(TouchPointMap, FindAnswersTheIndexOrTheComplementOfTheInsertionPoint)
{
    TouchPointMap map;
    for (int32_t id : {30, 10, 20})
        EXPECT_TRUE(map.insert(id));
    EXPECT_FALSE(map.insert(20));
    const std::pair<int32_t, int32_t> cases[] = {{5, ~0}, {10, 0}, {15, ~1}, {20, 1}, {30, 2}, {99, ~3}};
    for (auto [id, expected] : cases)
        EXPECT_EQ(map.find(id), expected) << id;
    EXPECT_TRUE(map.remove(10));
    EXPECT_EQ(map.find(20), 0);
    EXPECT_EQ(map.count(), 2);
}

class JournalNode : public ListenerNode {
public:
    JournalNode(std::vector<std::string>& journal, std::string name, ListenerList* list = nullptr, bool ready = true,
                double value = 0)
        : ListenerNode(list), journal(journal), name(std::move(name)), ready(ready), value(value)
    {
    }
    void notify() override
    {
        journal.push_back(name);
        if (leaveOnNotify)
            owner()->remove(this);
    }
    bool isReady() override
    {
        journal.push_back("ready? " + name);
        return ready;
    }
    double nodeValue() override { return value; }

    std::vector<std::string>& journal;
    std::string name;
    bool ready;
    double value;
    bool leaveOnNotify = false;
};

TEST(ListenerList, EmptyListAnswersWithoutCalling)
{
    ListenerList list;
    list.notifyAll();
    EXPECT_TRUE(list.allReady());
    EXPECT_EQ(list.totalValue(), 0);
}

TEST(ListenerList, NodesJoinAtTheHeadOnceAndMayLeaveFromInsideNotify)
{
    std::vector<std::string> journal;
    ListenerList list;
    JournalNode a(journal, "a", &list, true, 1.5);
    JournalNode b(journal, "b", nullptr, false, 2);
    JournalNode c(journal, "c", &list, true, 4);
    EXPECT_EQ(b.owner(), nullptr);
    list.add(&b);
    list.add(&b);
    b.leaveOnNotify = true;
    list.notifyAll();
    EXPECT_THAT(journal, ElementsAre("b", "c", "a"));
    EXPECT_EQ(b.owner(), nullptr);
    EXPECT_EQ(list.totalValue(), 5.5);
    list.add(&b);
    journal.clear();
    EXPECT_FALSE(list.allReady());
    EXPECT_THAT(journal, ElementsAre("ready? b")) << "stops at the first that is not ready";
    EXPECT_EQ(list.head(), &b);
    EXPECT_EQ(list.tail(), &a);
}

TEST(ListenerList, DestroyingTheListLeavesItsNodesAliveAndUnregistered)
{
    std::vector<std::string> journal;
    auto list = std::make_unique<ListenerList>();
    JournalNode a(journal, "a", list.get());
    JournalNode b(journal, "b", list.get());
    list.reset();
    EXPECT_EQ(a.owner(), nullptr);
    EXPECT_EQ(b.next(), nullptr);
    EXPECT_EQ(b.prev(), nullptr);
}

// A full-screen surface with a fixed content size.
class FixedContentSurface : public DisplayContext {
public:
    int32_t bitmapWidth() override { return bitmap[0]; }
    int32_t bitmapHeight() override { return bitmap[1]; }
    bool viewIsFullScreen() override { return fullScreen; }
    void viewPixelSize(int32_t* width, int32_t* height) override
    {
        *width = view[0];
        *height = view[1];
    }
    SRECT fullScreenContentRect() override { return contentRect; }

    int32_t bitmap[2] = {320, 240};
    bool fullScreen = true;
    int32_t view[2] = {800, 800};
    SRECT contentRect{0, 400, 0, 300};
};

TEST(DisplayContext, LayoutFitsTheContentCentredAndReportsTheBars)
{
    struct Case {
        const char* name;
        int32_t view[2];
        SRECT contentRect;
        bool fullScreen;
        SRECT stage;
        SRECT content;
        std::vector<SRECT> bars;
    };
    const Case cases[] = {
        {"letterbox", {800, 800}, {0, 400, 0, 300}, true, {0, 400, 0, 300}, {0, 800, 100, 700},
         {{0, 800, 0, 100}, {0, 800, 700, 800}}},
        {"pillarbox", {800, 300}, {0, 400, 0, 300}, true, {0, 400, 0, 300}, {200, 600, 0, 300},
         {{0, 200, 0, 300}, {600, 800, 0, 300}}},
        {"equal aspect", {800, 600}, {0, 400, 0, 300}, true, {0, 400, 0, 300}, {0, 800, 0, 600}, {}},
        {"odd leftover", {800, 801}, {0, 800, 0, 800}, true, {0, 800, 0, 800}, {0, 800, 0, 800}, {{0, 800, 800, 801}}},
        {"no content size", {800, 600}, {DisplayContext::kEmptyRectMarker, 0, 0, 0}, true, {0, 800, 0, 600},
         {0, 800, 0, 600}, {}},
        {"zero-width content", {800, 600}, {0, 0, 0, 300}, true, {0, 800, 0, 600}, {0, 800, 0, 600}, {}},
        {"zero-height content", {800, 600}, {0, 400, 10, 10}, true, {0, 800, 0, 600}, {0, 800, 0, 600}, {}},
        {"not full screen", {800, 600}, {0, 400, 0, 300}, false, {0, 320, 0, 240}, {0, 320, 0, 240}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedContentSurface surface;
        surface.view[0] = c.view[0];
        surface.view[1] = c.view[1];
        surface.contentRect = c.contentRect;
        surface.fullScreen = c.fullScreen;
        SRECT stage{};
        SRECT content{};
        SRECT bars[2] = {};
        const int32_t count = surface.layoutRects(&stage, &content, bars, nullptr);
        EXPECT_TRUE(SRECT::nearlyEqual(stage, c.stage, 0));
        EXPECT_TRUE(SRECT::nearlyEqual(content, c.content, 0));
        ASSERT_EQ(count, static_cast<int32_t>(c.bars.size()));
        for (int32_t i = 0; i < count; ++i)
            EXPECT_TRUE(SRECT::nearlyEqual(bars[i], c.bars[static_cast<size_t>(i)], 0)) << "bar " << i;
    }
}

TEST(DisplayContext, SurfaceFormatTables)
{
    const int32_t codes[] = {0, 16, 1, 17, 2, 18, 3, 19, 6};
    for (int32_t format = 0; format <= 8; ++format) {
        int32_t code = -1;
        EXPECT_TRUE(DisplayContext::surfaceFormatCode(format, &code));
        EXPECT_EQ(code, codes[format]);
    }
    int32_t untouched = -1;
    EXPECT_FALSE(DisplayContext::surfaceFormatCode(9, &untouched));
    EXPECT_FALSE(DisplayContext::surfaceFormatCode(-1, &untouched));
    EXPECT_EQ(untouched, -1);
    EXPECT_EQ(DisplayContext::surfaceFormatFor(2, false), 2);
    EXPECT_EQ(DisplayContext::surfaceFormatFor(3, true), 19);
    EXPECT_EQ(DisplayContext::surfaceFormatFor(4, true), 5);
    EXPECT_EQ(DisplayContext::pixelFormatBits(0), 16);
    EXPECT_EQ(DisplayContext::pixelFormatBits(2), 32);
    EXPECT_EQ(DisplayContext::pixelFormatBits(5), 0);
}

} // namespace
} // namespace coreplayer
