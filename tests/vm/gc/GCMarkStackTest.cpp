/*
 * Exercises the mark stack alone, on a bare page heap without a collector. The stack is a chain of
 * page-sized segments holding plain object words and typed items of several words, whose topmost
 * word is a tag. The tests push up to and across segment borders, move words between two stacks,
 * and overwrite items in place with the address of a sentinel. Page counts of the heap show when
 * segments are taken, kept as a spare or given back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HeapFixture.h"
#include "vm/gc/MarkStack.h"

namespace TVgc {
namespace {

class GCMarkStackTest : public HeapFixture {
protected:
    void SetUp() override
    {
        HeapFixture::SetUp();
        stack = new MarkStack(heap);
        other = new MarkStack(heap);
        // Both stacks share one sentinel, so a cancelled word can be recognised on either of them.
        stack->setSentinel(&sentinel);
        other->setSentinel(&sentinel);
    }

    void TearDown() override
    {
        // The stacks hold pages of the heap and must go before the base class tears it down.
        delete stack;
        delete other;
        HeapFixture::TearDown();
    }

    // Shifting by 3 leaves the low three bits clear, as in an aligned object address, so that no
    // test word can be taken for a tag. drain shifts back.
    static const void* word(uintptr_t n) { return reinterpret_cast<const void*>(n << 3); }

    void pushWords(MarkStack& target, uintptr_t first, size_t count)
    {
        // A failed assertion leaves only this helper, not the test that called it.
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(target.push(word(first + i)));
    }

    std::vector<uintptr_t> drain(MarkStack& source)
    {
        std::vector<uintptr_t> words;
        while (!source.isEmpty())
            words.push_back(source.pop() >> 3);
        return words;
    }

    alignas(8) uintptr_t sentinel = 0;
    MarkStack* stack = nullptr;
    MarkStack* other = nullptr;
};

TEST_F(GCMarkStackTest, The511thWordStartsASegmentWhosePageStaysAsSpare)
{
    pushWords(*stack, 1, MarkStack::kSegmentWords);
    const size_t pagesWithOneSegment = heap->allocatedPages();
    ASSERT_TRUE(stack->push(word(999)));
    EXPECT_EQ(stack->olderSegments(), 1);
    EXPECT_EQ(heap->allocatedPages(), pagesWithOneSegment + 1);
    // Crossing the border back and forth must not cost a page each time: the pop empties the new
    // segment but keeps its page, and the next push takes that page up again.
    EXPECT_EQ(stack->pop(), reinterpret_cast<uintptr_t>(word(999)));
    EXPECT_EQ(stack->olderSegments(), 0);
    EXPECT_EQ(heap->allocatedPages(), pagesWithOneSegment + 1) << "the popped page is kept as the spare";
    ASSERT_TRUE(stack->push(word(999)));
    EXPECT_EQ(heap->allocatedPages(), pagesWithOneSegment + 1) << "the spare serves the next segment";
    EXPECT_EQ(stack->count(), MarkStack::kSegmentWords + 1);
}

TEST_F(GCMarkStackTest, TypedItemsReadBackWithTheirLowBitsCleared)
{
    alignas(8) char object[64] = {};
    ASSERT_TRUE(stack->pushContinuation(object, 3));
    void* popped = nullptr;
    size_t cursor = 0;
    EXPECT_TRUE(MarkStack::isTag(stack->peek()));
    stack->popContinuation(popped, cursor);
    EXPECT_EQ(popped, object);
    EXPECT_EQ(cursor, 3u);

    // 4002 comes back as 4000, because the low two bits of the size word are not part of the size.
    ASSERT_TRUE(stack->pushStackRange(object + 8, 4002, object));
    void* start = nullptr;
    size_t size = 0;
    void* origin = nullptr;
    stack->popRange(start, size, origin);
    EXPECT_EQ(start, object + 8);
    EXPECT_EQ(size, 4000u) << "sizes are read back as multiples of 4";
    EXPECT_EQ(origin, object);

    ASSERT_TRUE(stack->pushRootEnd(object));
    EXPECT_EQ(stack->popMarker(), object);
    EXPECT_TRUE(stack->isEmpty());
}

TEST_F(GCMarkStackTest, CancelledItemsBecomeSentinelWords)
{
    alignas(8) char object[64] = {};
    struct Case {
        const char* name;
        bool (*push)(MarkStack&, const void*);
        size_t words;
    };
    // The last column is the number of words an item takes: four for a range, three for a
    // continuation, two for an end marker and one for an object.
    const Case cases[] = {
        {"stack range", [](MarkStack& s, const void* o) { return s.pushStackRange(o, 64, o); }, 4},
        {"continuation", [](MarkStack& s, const void* o) { return s.pushContinuation(o, 2); }, 3},
        {"large object end", [](MarkStack& s, const void* o) { return s.pushLargeObjectEnd(o); }, 2},
        {"object word", [](MarkStack& s, const void* o) { return s.push(o); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.push(*stack, object));
        // Cancelling starts from the item's top word and overwrites all its words where they are.
        // The count stays the same, so positions of other items remain valid.
        stack->cancelItem(stack->topPosition());
        EXPECT_EQ(stack->count(), c.words);
        while (!stack->isEmpty())
            EXPECT_EQ(stack->pop(), reinterpret_cast<uintptr_t>(&sentinel));
    }
}

TEST_F(GCMarkStackTest, TransferAllPutsTheSourceBelowAndLeavesItOneEmptySegment)
{
    // Two full segments and 10 words on top give two older segments. After the transfer the pops
    // yield 5002, 5001, 5000, then the source from its top word down to 1.
    pushWords(*other, 1, 2 * MarkStack::kSegmentWords + 10);
    ASSERT_EQ(other->olderSegments(), 2);
    pushWords(*stack, 5000, 3);
    ASSERT_TRUE(stack->transferAll(*other));
    EXPECT_TRUE(other->isEmpty());
    EXPECT_EQ(other->olderSegments(), 0);
    EXPECT_EQ(stack->count(), 2 * MarkStack::kSegmentWords + 13);
    std::vector<uintptr_t> words = drain(*stack);
    ASSERT_EQ(words.size(), 2 * MarkStack::kSegmentWords + 13);
    EXPECT_EQ(words[0], 5002u);
    EXPECT_EQ(words[3], 2 * MarkStack::kSegmentWords + 10) << "the source's top follows this stack's own words";
    EXPECT_EQ(words.back(), 1u);
}

TEST_F(GCMarkStackTest, TransferOlderSegmentMovesOnlyTheSegmentBelowTheTop)
{
    pushWords(*other, 1, MarkStack::kSegmentWords + 5);
    // The receiver takes from the argument. Here the argument has a single segment, so nothing
    // moves.
    other->transferOlderSegment(*stack);
    EXPECT_TRUE(stack->isEmpty()) << "a stack with one segment has nothing to give";
    // Moves words 1 to kSegmentWords and leaves the five above them, so the receiver's top is word
    // kSegmentWords.
    stack->transferOlderSegment(*other);
    EXPECT_EQ(other->count(), 5u);
    EXPECT_EQ(stack->count(), MarkStack::kSegmentWords);
    EXPECT_EQ(stack->pop() >> 3, MarkStack::kSegmentWords);
}

TEST_F(GCMarkStackTest, TransferOneWordMovesObjectWordsButNotTypedItems)
{
    alignas(8) char object[16] = {};
    ASSERT_TRUE(other->push(object));
    ASSERT_TRUE(stack->transferOneWord(*other));
    EXPECT_TRUE(other->isEmpty());
    EXPECT_EQ(stack->pop(), reinterpret_cast<uintptr_t>(object));

    ASSERT_TRUE(other->pushRootEnd(object));
    // The call succeeds without moving anything: the marker's two words stay in the source, and
    // the receiver gets a null word that whoever pops it has to expect.
    ASSERT_TRUE(stack->transferOneWord(*other));
    EXPECT_EQ(other->count(), 2u);
    EXPECT_EQ(stack->pop(), 0u) << "a null word stands in for the typed item";
}

TEST_F(GCMarkStackTest, CancelRootItemsFindsTheRootsRestAboveOtherItems)
{
    alignas(8) char root[16] = {};
    alignas(8) char otherRoot[16] = {};
    alignas(8) char range[64] = {};
    // These words and the marker's two fill all but one place of the segment, so the four-word
    // item pushed next has to start a new one.
    pushWords(*stack, 1, MarkStack::kSegmentWords - 3);
    ASSERT_TRUE(stack->pushRootEnd(root));
    uintptr_t* marker = stack->topPosition();
    ASSERT_TRUE(stack->pushRootRest(range, 64, otherRoot));
    ASSERT_TRUE(stack->push(range));
    ASSERT_TRUE(stack->pushRootRest(range, 32, root));
    ASSERT_TRUE(stack->push(range + 8));
    // The new segment holds 4 + 1 + 4 + 1 = 10 words, so the top is at index 9. Six below it is
    // index 3, the tag of the first item: an item's position is that of its top word.
    EXPECT_EQ(stack->nextItemAbove(marker), stack->topPosition() - 6) << "the next item lies in the next segment";
    stack->cancelRootItems(marker, root);

    EXPECT_EQ(stack->pop(), reinterpret_cast<uintptr_t>(range + 8));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stack->pop(), reinterpret_cast<uintptr_t>(&sentinel)) << "the root's rest is cancelled";
    EXPECT_EQ(stack->pop(), reinterpret_cast<uintptr_t>(range));
    EXPECT_EQ(stack->peek(), MarkStack::kRootRest) << "another root's rest stays";
    void* start;
    size_t size;
    void* origin;
    stack->popRange(start, size, origin);
    EXPECT_EQ(origin, otherRoot);
    // The marker's own two words are cancelled as well, although they lie in the older segment.
    EXPECT_EQ(stack->pop(), reinterpret_cast<uintptr_t>(&sentinel));
    EXPECT_EQ(stack->pop(), reinterpret_cast<uintptr_t>(&sentinel));
}

TEST_F(GCMarkStackTest, SegmentLimitMakesPushesFailLikeAnExhaustedHeap)
{
    stack->setSegmentLimit(1);
    pushWords(*stack, 1, MarkStack::kSegmentWords);
    EXPECT_FALSE(stack->push(word(1)));
    EXPECT_FALSE(stack->pushRootEnd(word(1)));
    // Two free places are too few for a three-word continuation, and with the limit at one segment
    // it cannot go elsewhere. The two-word marker then fits exactly.
    stack->pop();
    stack->pop();
    EXPECT_FALSE(stack->pushContinuation(word(1), 1)) << "an item never straddles segments";
    EXPECT_TRUE(stack->pushRootEnd(word(1)));
}

TEST_F(GCMarkStackTest, ClearKeepsOneEmptySegmentAndNoSpare)
{
    const size_t pages = heap->allocatedPages();
    // Fills three segments. The page count can only return to its old level if clear gives back
    // both extra pages and keeps neither as a spare.
    pushWords(*stack, 1, 3 * MarkStack::kSegmentWords);
    stack->clear();
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_EQ(heap->allocatedPages(), pages);
}

} // namespace
} // namespace TVgc
