#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "ListKinds.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/TracedListData.h"

namespace TVgc {
namespace {

class TracedListMarkingTest : public ListFixture {};

// The entries of a traced block are marked exactly, in slices; a forged
// length must stop the marker before it reads past the block.
TEST_F(TracedListMarkingTest, EntriesOfEverySliceSurviveThroughTheListAlone)
{
    GCList<ConservativeNode> list(gc, 0);
    GCRoot root(gc, &list, sizeof list);
    const uint32_t kEntries = 600;
    for (uint32_t i = 0; i < kEntries; ++i)
        list.add(ConservativeNode::create(gc));
    collectFromRootsOnly();
    uint32_t lost = 0;
    for (uint32_t i = 0; i < kEntries; ++i)
        lost += isDead(list.get(i));
    EXPECT_EQ(lost, 0u);
}

TEST_F(TracedListMarkingTest, ForgedLengthBeyondTheBlockStopsTheProcessDuringMarking)
{
    EXPECT_EXIT(
        {
            GCList<ConservativeNode> list(gc, 0);
            GCRoot root(gc, &list, sizeof list);
            list.add(ConservativeNode::create(gc));
            TracedListData* data = tracedHeaderOf(list).data;
            data->recordLength(data->capacity() + 1);
            collectFromRootsOnly();
            // Past the marking only when it missed the forgery; the list's
            // own checks must not be what stops the process.
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

} // namespace
} // namespace TVgc
