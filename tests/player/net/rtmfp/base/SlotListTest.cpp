// SlotList's handles, growth and reuse, walks and moves, and its two
// variants.

#include <gtest/gtest.h>

#include <vector>

#include "player/net/rtmfp/base/SlotList.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// An element with a number, counting its destructions.
class Item : public RefObject {
public:
    // Without a counter the item's destruction goes unrecorded, which suits the fixture's items. A
    // test that passes one must keep the integer alive longer than the item.
    Item(int32_t number, int* destroyed = nullptr) : number(number), m_destroyed(destroyed) {}
    ~Item() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    const int32_t number;

private:
    int* m_destroyed;
};

// Lists the numbers in link order, which need not be the order of the handles. The cast is
// unchecked, so the list may hold nothing but Items.
std::vector<int32_t> numbers(const SlotList& list)
{
    std::vector<int32_t> seen;
    for (int32_t handle = list.next(0); handle > 0; handle = list.next(handle))
        seen.push_back(static_cast<Item*>(list.valueAt(handle))->number);
    return seen;
}

class SlotListTest : public TVgc::HeapFixture {
protected:
    // Each item's number is its index, so expected vectors read as indices. These items are
    // members of the fixture and were not made with new, so a list must never drop their last
    // reference.
    Item items[20] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {13}, {14}, {15}, {16}, {17}, {18}, {19}};
};

TEST_F(SlotListTest, HandlesStartAtTwoAndFreedOnesComeBackOldestFirst)
{
    SlotList list;
    // Handle 0 is the list's head and 1 is not given out, so the first element gets 2.
    EXPECT_EQ(list.append(&items[0]), 2);
    EXPECT_EQ(list.append(&items[1]), 3);
    EXPECT_EQ(list.append(&items[2]), 4) << "the array grows to 16 slots";
    ASSERT_TRUE(list.remove(2));
    ASSERT_TRUE(list.remove(3));
    std::vector<int32_t> handles;
    // These 13 appends take the unused handles 5 to 15 first, and only then 2 and 3 in the order
    // they were freed. A freed handle joins the back of the queue, which delays its reuse. The
    // next append finds no free slot and must grow the array.
    for (int i = 3; i < 16; ++i)
        handles.push_back(list.append(&items[i]));
    EXPECT_EQ(handles, (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2, 3}));
    EXPECT_EQ(list.append(&items[16]), 16) << "growth sets up the next slots";
    EXPECT_EQ(list.count(), 15);

    // The head, the handle never given out, a negative one, a slot not in use and one far out of
    // range are all refused.
    const int32_t refused[] = {0, 1, -1, 17, 99};
    for (int32_t handle : refused)
        EXPECT_FALSE(list.remove(handle)) << handle;
    ASSERT_TRUE(list.remove(16));
    EXPECT_FALSE(list.remove(16)) << "already free";
    EXPECT_EQ(list.insert(&items[0], 16, true), -1) << "a free handle is no position";
}

TEST_F(SlotListTest, NeighboursValuesAndTheHead)
{
    SlotList list;
    EXPECT_EQ(list.next(0), 0) << "empty";
    EXPECT_EQ(list.firstValue(), nullptr);
    EXPECT_FALSE(list.removeFirst());
    const int32_t first = list.append(&items[1]);
    const int32_t last = list.append(&items[3]);
    list.insertAfter(&items[2], first);
    list.prepend(&items[0]);
    // The links form a ring through the head, so inserting before handle 0 puts the element last.
    list.insertBefore(&items[4], 0);
    EXPECT_EQ(numbers(list), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.next(0), list.find(&items[0]));
    EXPECT_EQ(list.prev(0), list.find(&items[4]));
    EXPECT_EQ(list.next(list.prev(0)), 0) << "the last element's next is the head";
    EXPECT_EQ(list.valueAt(0), nullptr);
    EXPECT_TRUE(list.isInUse(0));
    EXPECT_FALSE(list.isInUse(1));
    ASSERT_TRUE(list.remove(last));
    // Zero means the walk is back at the head, and -1 means the handle names no element. Loops
    // that test for handles above 0 stop on either.
    EXPECT_EQ(list.next(last), -1) << "a removed element has no neighbours";
    EXPECT_EQ(list.prev(last), -1);
    EXPECT_EQ(list.valueAt(last), nullptr);
    EXPECT_EQ(list.find(&items[3]), -1);
    EXPECT_TRUE(list.removeLast());
    EXPECT_EQ(numbers(list), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(SlotListTest, MovesAndRotationsRelinkWithoutChangingHandles)
{
    SlotList list;
    // Entry 0 stays unused so that handles[i] belongs to the item numbered i.
    int32_t handles[5];
    for (int i = 1; i <= 4; ++i)
        handles[i] = list.append(&items[i]);
    // Rotation turns the whole ring until the element is last, so 1 moves along with 2. The two
    // moves after it take out a single element and leave the others in their order.
    ASSERT_TRUE(list.rotateToEnd(handles[2]));
    EXPECT_EQ(numbers(list), (std::vector<int32_t>{3, 4, 1, 2}));
    ASSERT_TRUE(list.moveToFront(handles[2]));
    EXPECT_EQ(numbers(list), (std::vector<int32_t>{2, 3, 4, 1}));
    ASSERT_TRUE(list.moveToBack(handles[3]));
    EXPECT_EQ(numbers(list), (std::vector<int32_t>{2, 4, 1, 3}));
    // The head is accepted by these two calls and nothing moves, while 1 and 12 name no element
    // and are refused. The copy made below confirms that the order is unchanged.
    EXPECT_TRUE(list.rotateToEnd(0));
    EXPECT_TRUE(list.moveToFront(0));
    EXPECT_FALSE(list.moveToBack(1));
    EXPECT_FALSE(list.rotateToEnd(12));
    EXPECT_EQ(list.valueAt(handles[4]), &items[4]);

    SlotList copy;
    ASSERT_TRUE(copy.appendAll(&list));
    EXPECT_EQ(numbers(copy), (std::vector<int32_t>{2, 4, 1, 3}));
    EXPECT_FALSE(copy.appendAll(nullptr));
}

TEST_F(SlotListTest, ListsThatRetainOrAdoptHoldOneReferenceAndWeightsAddUp)
{
    int destroyed = 0;
    {
        SlotList retaining(&retainIfSet, &releaseSlotValue);
        auto* item = new Item(1, &destroyed);
        // The append raises the count to 2 and the test's release lowers it to 1, so the clear
        // drops the last reference.
        retaining.append(item);
        item->release();
        EXPECT_EQ(destroyed, 0) << "the list holds it";
        retaining.clear();
        EXPECT_EQ(destroyed, 1);

        // Adopting takes over the reference that new created, so the test must not release the
        // item itself. The list's destructor does that at the end of this block, before the count
        // is checked.
        AdoptingSlotList adopting;
        auto* adopted = new Item(2, &destroyed);
        EXPECT_EQ(adopting.adopt(adopted), adopted);
        EXPECT_EQ(adopted->refCount(), 1) << "the caller's reference went to the list";
        EXPECT_EQ(adopting.adopt(nullptr), nullptr);
    }
    EXPECT_EQ(destroyed, 2) << "destruction clears";

    // An item weighs its own number, so 3 and 5 make 8. With null for both functions the list
    // neither retains nor releases the fixture's items.
    WeightedSlotList weighted([](const RefObject* value) { return static_cast<const Item*>(value)->number; },
                              nullptr, nullptr);
    const int32_t three = weighted.append(&items[3]);
    weighted.append(&items[5]);
    EXPECT_EQ(weighted.totalWeight(), 8);
    ASSERT_TRUE(weighted.remove(three));
    EXPECT_EQ(weighted.totalWeight(), 5);
    // A refused removal must leave the total alone, or the weight 3 would be subtracted twice.
    EXPECT_FALSE(weighted.remove(three));
    EXPECT_EQ(weighted.totalWeight(), 5);
    weighted.clear();
    EXPECT_EQ(weighted.totalWeight(), 0);
}

} // namespace
} // namespace coreplayer::rtmfp
