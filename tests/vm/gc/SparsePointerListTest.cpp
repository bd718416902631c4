#include <gtest/gtest.h>

#include <vector>

#include "vm/gc/SparsePointerList.h"

namespace TVgc {
namespace {

class SparsePointerListTest : public ::testing::Test {
protected:
    void* item(int i) { return &items[i]; }

    std::vector<void*> iterate()
    {
        std::vector<void*> seen;
        SparsePointerList::Iterator it(list);
        while (void* entry = it.next())
            seen.push_back(entry);
        return seen;
    }

    int items[8] = {};
    SparsePointerList list;
};

TEST_F(SparsePointerListTest, GrowsFourSlotsAtATime)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(list.add(item(i)));
    EXPECT_EQ(list.count(), 5u);
    EXPECT_EQ(list.capacity(), 8u);
    EXPECT_TRUE(list.contains(item(4)));
    EXPECT_FALSE(list.contains(item(5)));
}

TEST_F(SparsePointerListTest, RemovalDuringIterationLeavesAHoleAndTheIterationGoesOn)
{
    for (int i = 0; i < 4; ++i)
        list.add(item(i));
    std::vector<void*> seen;
    {
        SparsePointerList::Iterator it(list);
        while (void* entry = it.next()) {
            seen.push_back(entry);
            if (entry == item(1))
                list.remove(item(1));
        }
        EXPECT_TRUE(list.hasHoles());
    }
    EXPECT_EQ(seen, (std::vector<void*>{item(0), item(1), item(2), item(3)}));
    EXPECT_FALSE(list.hasHoles()) << "the end of the last iteration compacts";
    EXPECT_EQ(iterate(), (std::vector<void*>{item(0), item(2), item(3)}));
}

TEST_F(SparsePointerListTest, IterationStartsAtTheSavedCursorAndWrapsAround)
{
    for (int i = 0; i < 4; ++i)
        list.add(item(i));
    {
        SparsePointerList::Iterator it(list);
        it.next();
        it.next();
        it.saveCursor();
    }
    EXPECT_EQ(list.cursor(), 2u);
    EXPECT_EQ(iterate(), (std::vector<void*>{item(2), item(3), item(0), item(1)}));
}

TEST_F(SparsePointerListTest, RemovingTheEntryAtTheCursorMovesItToTheNextEntry)
{
    for (int i = 0; i < 4; ++i)
        list.add(item(i));
    {
        SparsePointerList::Iterator it(list);
        it.next();
        it.saveCursor();
    }
    list.remove(item(1));
    EXPECT_EQ(iterate(), (std::vector<void*>{item(2), item(3), item(0)}));
    list.remove(item(3));
    list.remove(item(2));
    EXPECT_EQ(iterate(), (std::vector<void*>{item(0)}));
}

TEST_F(SparsePointerListTest, CompactionKeepsTheCursorOnItsEntry)
{
    for (int i = 0; i < 4; ++i)
        list.add(item(i));
    {
        SparsePointerList::Iterator it(list);
        it.next();
        it.next();
        it.next();
        it.saveCursor();
        list.remove(item(0));
    }
    EXPECT_EQ(iterate().front(), item(3));
}

TEST_F(SparsePointerListTest, AddedEntriesFillHolesLeftDuringAnIteration)
{
    for (int i = 0; i < 4; ++i)
        list.add(item(i));
    {
        SparsePointerList::Iterator it(list);
        list.remove(item(0));
        list.add(item(5));
    }
    EXPECT_EQ(list.count(), 4u);
    EXPECT_EQ(list.capacity(), 4u);
    EXPECT_TRUE(list.contains(item(5)));
}

TEST_F(SparsePointerListTest, ClearFreesEverything)
{
    list.add(item(0));
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.capacity(), 0u);
    EXPECT_TRUE(iterate().empty());
}

} // namespace
} // namespace TVgc
