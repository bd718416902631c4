/*
 * Exercises two lists of timelines, NewScriptThreadList and ScriptThreadList, while walks over
 * them are open. Both hand out the timeline added last first. In the first list a removal leaves a
 * hole, so the other entries keep their positions during a walk, and the holes are closed up when
 * the last open walk ends, if there are enough of them. In the second list an open walk has to
 * step past an element removed under it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/swf/MovieTestSupport.h"
#include "player/swf/NewScriptThreadList.h"
#include "player/swf/ScriptThreadList.h"

namespace coreplayer::test {
namespace {

class TimelineRegistryTest : public MovieFixture {
protected:
    // The timelines come back in no list, so each test picks the order of registration, and its
    // expected walks read that order backwards.
    std::vector<ScriptThread*> timelines(int n)
    {
        std::vector<ScriptThread*> made;
        for (int i = 0; i < n; ++i)
            made.push_back(hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread));
        return made;
    }
};

TEST_F(TimelineRegistryTest, TimelineRemovedDuringAWalkIsSkippedAndTheOthersComeOnce)
{
    NewScriptThreadList registry;
    const std::vector<ScriptThread*> threads = timelines(6);
    for (ScriptThread* thread : threads)
        registry.add(thread);
    std::vector<ScriptThread*> seen;
    {
        NewScriptThreadListIterator walk(registry);
        // threads[5] is handed out before it is removed, so it stays in seen; threads[3] is
        // removed before its turn and must not come.
        seen.push_back(walk.next());
        registry.remove(threads[3]);
        registry.remove(threads[5]);
        while (ScriptThread* thread = walk.next())
            seen.push_back(thread);
    }
    EXPECT_EQ(seen, (std::vector<ScriptThread*>{threads[5], threads[4], threads[2], threads[1], threads[0]}));
    EXPECT_EQ(registry.liveCount(), 4u);
    EXPECT_EQ(threads[3]->registryIndex(), 0);
}

TEST_F(TimelineRegistryTest, CompactionNeedsThreeTenthsOfHoles)
{
    // Two holes in ten slots stay below the threshold and the count remains 10; three reach it and
    // 7 slots are left. The empty walk is there for its end, which is when holes are closed.
    for (const int holes : {2, 3}) {
        NewScriptThreadList registry;
        const std::vector<ScriptThread*> threads = timelines(10);
        for (ScriptThread* thread : threads)
            registry.add(thread);
        for (int i = 1; i <= holes; ++i)
            registry.remove(threads[size_t(i)]);
        { NewScriptThreadListIterator walk(registry); }
        EXPECT_EQ(registry.count(), holes == 3 ? 7 : 10) << holes << " holes";
        if (holes == 3) {
            // With slots 1 to 3 closed up, threads[4] moves from index 4 to 1 and threads[9] from
            // 9 to 6. The stored index has to follow the move, since it tells where a timeline
            // sits.
            EXPECT_EQ(threads[4]->registryIndex(), 1);
            EXPECT_EQ(registry.at(6), threads[9]);
        }
    }
}

TEST_F(TimelineRegistryTest, NestedWalksCompactOnlyWhenTheLastEnds)
{
    NewScriptThreadList registry;
    const std::vector<ScriptThread*> threads = timelines(4);
    for (ScriptThread* thread : threads)
        registry.add(thread);
    auto* outer = new NewScriptThreadListIterator(registry);
    {
        NewScriptThreadListIterator inner(registry);
        // Two holes in four slots are well over the threshold, so the open outer walk is all that
        // holds compaction back when the inner one ends.
        registry.remove(threads[1]);
        registry.remove(threads[2]);
    }
    EXPECT_EQ(registry.count(), 4) << "a walk is still live";
    delete outer;
    EXPECT_EQ(registry.count(), 2);
    NewScriptThreadListIterator fresh(registry);
    EXPECT_EQ(fresh.next(), threads[3]);
    EXPECT_EQ(fresh.next(), threads[0]);
}

// The first registered timeline can be a movie that goes before the player
// does (a library movie loaded ahead of the main one): its release must take
// it out, or later walks reach freed memory. A timeline that was never
// registered also holds index 0 and must not take the first one out.
TEST_F(TimelineRegistryTest, TheTimelineAtIndexZeroIsRemovedOnlyByItself)
{
    NewScriptThreadList registry;
    const std::vector<ScriptThread*> threads = timelines(3);
    registry.add(threads[0]);
    registry.add(threads[1]);
    ASSERT_EQ(threads[2]->registryIndex(), 0);
    registry.remove(threads[2]);
    EXPECT_EQ(registry.liveCount(), 2u) << "an unregistered timeline removes nothing";
    registry.remove(threads[0]);
    EXPECT_EQ(registry.liveCount(), 1u);
    registry.remove(threads[0]);
    EXPECT_EQ(registry.liveCount(), 1u);
    NewScriptThreadListIterator walk(registry);
    EXPECT_EQ(walk.next(), threads[1]);
    EXPECT_EQ(walk.next(), nullptr);
}

TEST_F(TimelineRegistryTest, ListIteratorMovesPastAFreedElement)
{
    ScriptThreadList list;
    const std::vector<ScriptThread*> threads = timelines(3);
    for (ScriptThread* thread : threads)
        list.add(thread);
    ScriptThreadListIterator walk(list);
    EXPECT_EQ(walk.next(), threads[2]);
    // threads[1] is the element due next, so the walk must already have moved on to threads[0].
    list.remove(threads[1]);
    EXPECT_EQ(walk.next(), threads[0]);
    EXPECT_EQ(walk.next(), nullptr);
    EXPECT_FALSE(list.contains(threads[1]));
}

TEST_F(TimelineRegistryTest, NestedListWalksEndInEitherOrder)
{
    ScriptThreadList list;
    const std::vector<ScriptThread*> threads = timelines(2);
    for (ScriptThread* thread : threads)
        list.add(thread);
    for (const bool innerFirst : {true, false}) {
        auto* a = new ScriptThreadListIterator(list);
        auto* b = new ScriptThreadListIterator(list);
        delete (innerFirst ? b : a);
        delete (innerFirst ? a : b);
        // Adding threads[0] again puts it at the front, so the final walk starts with it and not
        // with threads[1].
        list.remove(threads[0]);
        list.add(threads[0]);
    }
    ScriptThreadListIterator walk(list);
    EXPECT_EQ(walk.next(), threads[0]);
}

} // namespace
} // namespace coreplayer::test
