/*
 * Checks in which order the lists of a DisplayListManager are walked, and what becomes of a walk
 * when the set of lists changes under it. Two iterators over the same manager, one made with true
 * and one with false, are compared step by step around a change.
 */
#include <gtest/gtest.h>

#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"

namespace coreplayer {
namespace {

class DisplayListManagerTest : public PlayerFixture {
protected:
    DisplayList* newList() { return hold(DisplayList::create(player)); }
};

TEST_F(DisplayListManagerTest, WalksTheNewestListFirst)
{
    DisplayListManager manager(gc);
    DisplayList* first = newList();
    DisplayList* second = newList();
    manager.add(first);
    manager.add(second);
    DisplayListIterator walk(manager, false);
    EXPECT_EQ(walk.next(), second);
    EXPECT_EQ(walk.next(), first);
    EXPECT_EQ(walk.next(), nullptr);
    walk.reset();
    EXPECT_EQ(walk.next(), second);
}

TEST_F(DisplayListManagerTest, ChangesEndRegisteredWalksOnly)
{
    // One round per kind of change, each on a fresh manager, because both kinds must end a
    // registered walk.
    for (const bool removing : {false, true}) {
        DisplayListManager manager(gc);
        DisplayList* lists[3] = {newList(), newList(), newList()};
        for (DisplayList* list : lists)
            manager.add(list);
        DisplayListIterator registered(manager, true);
        DisplayListIterator plain(manager, false);
        EXPECT_EQ(registered.next(), lists[2]);
        EXPECT_EQ(plain.next(), lists[2]);
        // The removed list is the oldest, which neither walk has reached, so the plain walk should
        // give lists[1] next in both rounds.
        if (removing)
            manager.remove(lists[0]);
        else
            manager.add(newList());
        EXPECT_EQ(registered.next(), nullptr) << (removing ? "removal" : "addition");
        EXPECT_EQ(plain.next(), lists[1]) << (removing ? "removal" : "addition");
    }
}

TEST_F(DisplayListManagerTest, RemovedListsAreNoLongerWalked)
{
    DisplayListManager manager(gc);
    DisplayList* lists[3] = {newList(), newList(), newList()};
    for (DisplayList* list : lists)
        manager.add(list);
    // With the middle and the newest gone, a walk has to start at the oldest.
    manager.remove(lists[1]);
    manager.remove(lists[2]);
    DisplayListIterator walk(manager, true);
    EXPECT_EQ(walk.next(), lists[0]);
    EXPECT_EQ(walk.next(), nullptr);
}

} // namespace
} // namespace coreplayer
