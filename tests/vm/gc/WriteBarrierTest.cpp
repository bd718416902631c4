#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "GCFixture.h"
#include "RCTestObjects.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/WriteBarrier.h"

namespace TVgc {
namespace {

class WriteBarrierTest : public GCFixture {
protected:
    CountedNode* make(int id) { return CountedNode::create(gc, &log, id); }

    // Rooted, so that starting a mark turns it black.
    void* blackObject(size_t bytes)
    {
        void* object = gc->allocate(bytes, GC::ContainsPointers | GC::Zero);
        rootWords[roots.size()] = object;
        roots.push_back(std::make_unique<GCRoot>(gc, &rootWords[roots.size()], sizeof(void*)));
        return object;
    }

    void startMarkAndExpectBlack(const void* object)
    {
        gc->startIncrementalMark();
        while (!gc->markStack().isEmpty())
            gc->incrementalMarkStep();
        ASSERT_EQ(bitsOf(object) & ObjectBits::FreeItem, ObjectBits::Mark);
    }

    std::vector<int> log;
    void* rootWords[8] = {};
    std::vector<std::unique_ptr<GCRoot>> roots;

    void TearDown() override
    {
        roots.clear();
        GCFixture::TearDown();
    }
};

enum class Store { Plain, PlainAtSlot, Counted, CountedAtSlot };

struct StoreCase {
    const char* name;
    Store store;
};

void PrintTo(const StoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteBarrierStoreTest : public WriteBarrierTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(WriteBarrierStoreTest, StoreIntoABlackObjectKeepsItsTargetAlive)
{
    void** container = static_cast<void**>(blackObject(4 * sizeof(void*)));
    startMarkAndExpectBlack(container);
    CountedNode* target = make(1);
    switch (GetParam().store) {
    case Store::Plain:
        GC::writeBarrier(gc, container, &container[2], target);
        break;
    case Store::PlainAtSlot:
        GC::writeBarrierAtSlot(&container[2], target);
        break;
    case Store::Counted:
        GC::writeBarrierRC(gc, container, &container[2], target);
        break;
    case Store::CountedAtSlot:
        GC::writeBarrierRCAtSlot(&container[2], target);
        break;
    }
    EXPECT_EQ(container[2], target);
    EXPECT_EQ(bitsOf(container) & ObjectBits::FreeItem, ObjectBits::Queued) << "gray again";

    gc->finishIncrementalMark(false, true);
    EXPECT_TRUE(log.empty()) << "the target was traced before the mark ended";
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteBarrierStoreTest,
                         ::testing::Values(StoreCase{"Plain", Store::Plain}, StoreCase{"PlainAtSlot", Store::PlainAtSlot},
                                           StoreCase{"Counted", Store::Counted},
                                           StoreCase{"CountedAtSlot", Store::CountedAtSlot}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteBarrierTest, SlotOnlyBarriersFindTheContainerOnEveryKindOfPage)
{
    struct Case {
        const char* name;
        size_t bytes;
        size_t slotOffset;
    };
    const Case cases[] = {
        {"small object", 64, 40},
        {"first page of a large object", 12000, 8},
        {"third page of a large object", 12000, 9000},
    };
    void* objects[3];
    for (int i = 0; i < 3; ++i)
        objects[i] = blackObject(cases[i].bytes);
    gc->startIncrementalMark();
    while (!gc->markStack().isEmpty())
        gc->incrementalMarkStep();
    CountedNode* value = make(1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(bitsOf(objects[i]) & ObjectBits::FreeItem, ObjectBits::Mark);
        GC::writeBarrierAtSlot(static_cast<char*>(objects[i]) + cases[i].slotOffset, value);
        EXPECT_EQ(bitsOf(objects[i]) & ObjectBits::FreeItem, ObjectBits::Queued);
    }
}

TEST_F(WriteBarrierTest, SlotOutsideTheCollectorGetsTheStoreAlone)
{
    gc->startIncrementalMark();
    CountedNode* value = make(1);
    void* words[2] = {};
    GC::writeBarrierAtSlot(&words[0], value);
    GC::writeBarrierRCAtSlot(&words[1], value);
    EXPECT_EQ(words[0], value);
    EXPECT_EQ(words[1], value);
    EXPECT_EQ(value->refCount(), 1u);
    GC::clearRCSlot(&words[1]);
    EXPECT_EQ(value->refCount(), 0u);
}

TEST_F(WriteBarrierTest, CountedStoresMoveCountsFromTheOldValueToTheNew)
{
    void** slots = allocateSlots(gc, 2);
    CountedNode* oldValue = make(1);
    CountedNode* newValue = make(2);
    GC::writeBarrierRC(gc, slots, &slots[0], oldValue);
    GC::writeBarrierRCAtSlot(&slots[1], oldValue);
    EXPECT_EQ(oldValue->refCount(), 2u);

    GC::writeBarrierRC(gc, slots, &slots[0], newValue);
    GC::writeBarrierRCAtSlot(&slots[1], newValue);
    EXPECT_EQ(oldValue->refCount(), 0u);
    EXPECT_TRUE(oldValue->isRecorded());
    EXPECT_EQ(newValue->refCount(), 2u);
    EXPECT_FALSE(newValue->isRecorded());
}

TEST_F(WriteBarrierTest, MarksOfBlocksWaitingForTheLazySweepAreNotTurnedGray)
{
    void* object = blackObject(64);
    gc->startIncrementalMark();
    gc->finishIncrementalMark(false, true);
    ASSERT_FALSE(gc->isMarking());
    ASSERT_EQ(bitsOf(object) & ObjectBits::FreeItem, ObjectBits::Mark) << "the block waits with its marks";

    GC::regrayContaining(gc, object);
    EXPECT_EQ(bitsOf(object) & ObjectBits::FreeItem, ObjectBits::Mark);
}

struct MoveCase {
    size_t target;
    size_t source;
    size_t count;
    bool zero;
    std::vector<uintptr_t> expected;
};

TEST_F(WriteBarrierTest, MovePointersMovesAndZeroesTheVacatedWords)
{
    const MoveCase cases[] = {
        {2, 0, 4, true, {0, 0, 1, 2, 3, 4, 7, 8}},
        {2, 0, 4, false, {1, 2, 1, 2, 3, 4, 7, 8}},
        {1, 3, 4, true, {1, 4, 5, 6, 7, 0, 0, 8}},
        {0, 3, 3, true, {4, 5, 6, 0, 0, 0, 7, 8}},
        {5, 0, 2, true, {0, 0, 3, 4, 5, 1, 2, 8}},
        {3, 3, 4, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0, 3, 0, true, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    uintptr_t* words = reinterpret_cast<uintptr_t*>(allocateSlots(gc, 8));
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " <- " << c.source << " x" << c.count << " zero " << c.zero);
        for (uintptr_t i = 0; i < 8; ++i)
            words[i] = i + 1;
        GC::movePointers(gc, words, c.target, c.source, c.count, c.zero);
        EXPECT_EQ(std::vector<uintptr_t>(words, words + 8), c.expected);
    }
}

TEST_F(WriteBarrierTest, ReversePointersReversesTheRunInPlace)
{
    uintptr_t* words = reinterpret_cast<uintptr_t*>(allocateSlots(gc, 8));
    for (uintptr_t i = 0; i < 8; ++i)
        words[i] = i + 1;
    GC::reversePointers(gc, words, 2, 4);
    EXPECT_EQ(std::vector<uintptr_t>(words, words + 8), (std::vector<uintptr_t>{1, 2, 6, 5, 4, 3, 7, 8}));
    GC::reversePointers(gc, words, 0, 1);
    EXPECT_EQ(words[0], 1u);
}

TEST_F(WriteBarrierTest, MovesInsideABlackObjectRegrayOnlyLargeOnes)
{
    struct Case {
        const char* name;
        size_t bytes;
        bool move;
        uint8_t colour;
    };
    const Case cases[] = {
        {"move in a small object", 64, true, ObjectBits::Mark},
        {"reversal in a small object", 64, false, ObjectBits::Mark},
        {"move in a large object", 4800, true, ObjectBits::Queued},
        {"reversal in a large object", 4800, false, ObjectBits::Queued},
    };
    void* objects[4];
    for (int i = 0; i < 4; ++i)
        objects[i] = blackObject(cases[i].bytes);
    gc->startIncrementalMark();
    while (!gc->markStack().isEmpty())
        gc->incrementalMarkStep();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(bitsOf(objects[i]) & ObjectBits::FreeItem, ObjectBits::Mark);
        if (cases[i].move)
            GC::movePointers(gc, objects[i], 1, 0, 2, false);
        else
            GC::reversePointers(gc, objects[i], 0, 2);
        EXPECT_EQ(bitsOf(objects[i]) & ObjectBits::FreeItem, cases[i].colour);
    }
}

} // namespace
} // namespace TVgc
