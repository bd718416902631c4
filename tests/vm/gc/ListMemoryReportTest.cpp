#include <gtest/gtest.h>

#include "GCFixture.h"
#include "RecordingMemoryObserver.h"
#include "vm/gc/DataList.h"
#include "vm/gc/UnmanagedPointerList.h"

namespace TVgc {
namespace {

class ListMemoryReportTest : public GCFixture {
protected:
    void SetUp() override
    {
        GCFixture::SetUp();
        ASSERT_TRUE(gc->setMemoryObserver(&observer));
    }

    void TearDown() override
    {
        gc->setMemoryObserver(nullptr);
        GCFixture::TearDown();
    }

    RecordingMemoryObserver observer;
};

// Each new block of entries is reported with the list that holds it: growth,
// a clear that shrinks a large block (not one already small), and the end of
// the list, which holds none.
TEST_F(ListMemoryReportTest, EachNewBlockAndTheListsEndAreReported)
{
    int entries[5] = {};
    UnmanagedPointerList<int> list(gc, 0);
    for (int i = 0; i < 4; ++i)
        list.add(&entries[i]);
    EXPECT_TRUE(observer.lists.empty()) << "the first block is the list's own";
    list.add(&entries[4]);
    ASSERT_EQ(observer.lists.size(), 1u);
    EXPECT_EQ(observer.lists[0].owner, &list);
    EXPECT_NE(observer.lists[0].memory, nullptr);
    list.clear();
    list.clear();
    ASSERT_EQ(observer.lists.size(), 2u) << "a block of four is kept";
    EXPECT_NE(observer.lists[1].memory, observer.lists[0].memory);
    list.destroy();
    ASSERT_EQ(observer.lists.size(), 3u);
    EXPECT_EQ(observer.lists[2].owner, &list);
    EXPECT_EQ(observer.lists[2].memory, nullptr);
}

TEST_F(ListMemoryReportTest, AListWithoutACollectorReportsNothing)
{
    DataList<int32_t> list(nullptr, 0);
    for (int32_t i = 0; i < 9; ++i)
        list.add(i);
    list.destroy();
    EXPECT_TRUE(observer.lists.empty());
}

} // namespace
} // namespace TVgc
