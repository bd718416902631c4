// RangeSet's merges, trims and algebra, counted ranges and their splits, and
// long seeded runs against std::set.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "player/net/rtmfp/base/RangeSet.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;
// A counted range copied out by value, with both ends included. The defaulted comparison lets
// whole vectors of pieces be compared at once.
struct Piece {
    uint64_t start, end;
    int32_t hits;
    bool operator==(const Piece&) const = default;
};

// Copies the ranges out in walk order. The callback answers true to go on, and a false would end
// the walk early.
Ranges rangesOf(const RangeSet& set)
{
    Ranges ranges;
    set.forEachRange([&](uint64_t start, uint64_t end) {
        ranges.push_back({start, end});
        return true;
    });
    return ranges;
}

// Walks from the head, handle 0, until next answers 0 again. The cast is unchecked, so the list
// passed in must hold CountedRange elements and nothing else.
std::vector<Piece> countedOf(const SlotList& list)
{
    std::vector<Piece> counted;
    for (int32_t at = list.next(0); at > 0; at = list.next(at)) {
        const auto* range = static_cast<const CountedRange*>(list.valueAt(at));
        counted.push_back({range->start, range->end, range->hits});
    }
    return counted;
}

// Lets a failed comparison print its pieces in readable form, such as [10,14]x2.
std::ostream& operator<<(std::ostream& out, const Piece& c)
{
    return out << "[" << c.start << "," << c.end << "]x" << c.hits;
}

// The largest value a set can hold. Adding 1 to it gives 0, so code that tests for a neighbour
// with end + 1 has its edge case here.
constexpr uint64_t kTop = UINT64_MAX;

class RangeSetTest : public TVgc::HeapFixture {};

TEST_F(RangeSetTest, AddsMergeNeighboursAndRemovalsTrimOrSplit)
{
    RangeSet set;
    // An empty set answers 0 for both ends, just as a set holding only 0 would. The null first
    // range is what tells them apart.
    EXPECT_EQ(set.lowest(), 0u);
    EXPECT_EQ(set.highest(), 0u);
    EXPECT_EQ(set.firstRange(), nullptr);
    set.add(5);
    set.add(7);
    EXPECT_EQ(rangesOf(set), (Ranges{{5, 5}, {7, 7}}));
    // 6 touches 5 on one side and 7 on the other, so one add has to join two existing ranges into
    // one.
    set.add(6);
    EXPECT_EQ(rangesOf(set), (Ranges{{5, 7}}));
    set.add(8);
    EXPECT_EQ(rangesOf(set), (Ranges{{5, 8}}));
    set.remove(6);
    EXPECT_EQ(rangesOf(set), (Ranges{{5, 5}, {7, 8}}));
    EXPECT_FALSE(set.contains(6));
    EXPECT_TRUE(set.contains(7));
    set.addRange(1, 0);
    set.removeRange(9, 2);
    EXPECT_EQ(set.rangeCount(), 2) << "a reversed range does nothing";
    set.addRange(0, 3);
    set.addRange(20, 30);
    // 4 follows directly on {0, 3} and 19 comes just before {20, 30}, while {5, 5} and {7, 8} lie
    // inside. All four ranges become one.
    set.addRange(4, 19);
    EXPECT_EQ(rangesOf(set), (Ranges{{0, 30}})) << "one add absorbs every range it reaches";
    // The three removals cover the three shapes: a cut at the front leaves {3, 30}, one reaching
    // past the end leaves {3, 27}, and one in the middle splits that in two.
    set.removeRange(0, 2);
    set.removeRange(28, 40);
    set.removeRange(10, 12);
    EXPECT_EQ(rangesOf(set), (Ranges{{3, 9}, {13, 27}}));
    // 3 to 9 is 7 values and 13 to 27 is 15, as both ends count.
    EXPECT_EQ(set.valueCount(), 22u);

    RangeSet whole;
    whole.addRange(0, kTop);
    // The full range holds 2^64 values, one more than the count can express. It stays at the
    // largest number instead of wrapping to 0, which would look like an empty set.
    EXPECT_EQ(whole.valueCount(), kTop);
    whole.removeRange(0, 0);
    EXPECT_EQ(rangesOf(whole), (Ranges{{1, kTop}}));
    whole.add(0);
    whole.remove(kTop);
    EXPECT_EQ(rangesOf(whole), (Ranges{{0, kTop - 1}}));
    whole.add(kTop);
    EXPECT_EQ(rangesOf(whole), (Ranges{{0, kTop}})) << "touching at the top does not wrap";
}

TEST_F(RangeSetTest, TheAlgebraOfTwoSets)
{
    RangeSet a, b;
    // b overlaps the end of the first range and the start of the second, and covers the gap
    // between them, so each operation below has to cut or join at both places.
    a.addRange(0, 9);
    a.addRange(20, 29);
    b.addRange(5, 24);

    RangeSet unionSet;
    unionSet.addAll(&a);
    unionSet.addAll(&b);
    EXPECT_EQ(rangesOf(unionSet), (Ranges{{0, 29}}));
    RangeSet difference;
    difference.addAll(&a);
    difference.removeAll(&b);
    EXPECT_EQ(rangesOf(difference), (Ranges{{0, 4}, {25, 29}}));
    RangeSet both;
    both.addAll(&a);
    both.intersect(&b);
    EXPECT_EQ(rangesOf(both), (Ranges{{5, 9}, {20, 24}}));
    RangeSet complement;
    // Adds what a lacks: the gap between its ranges and all that follows 29. There is no piece
    // before the first range because a starts at 0.
    complement.addComplement(&a);
    EXPECT_EQ(rangesOf(complement), (Ranges{{10, 19}, {30, kTop}}));
    // Here the set being changed is also the one being read, so the removal must not lose its
    // place as ranges vanish under it. The self-union below checks the same for adding.
    complement.removeAll(&complement);
    EXPECT_TRUE(complement.isEmpty());
    a.addAll(&a);
    a.addAll(nullptr);
    EXPECT_EQ(rangesOf(a), (Ranges{{0, 9}, {20, 29}}));

    // A walk value by value stops at the top rather than wrapping.
    RangeSet top;
    top.addRange(kTop - 2, kTop);
    std::vector<uint64_t> values;
    // The limit of ten values ends the walk even if it wraps past the top, so such an error shows
    // as a wrong vector and not as an endless loop.
    top.forEachValue([&](uint64_t value) {
        values.push_back(value);
        return values.size() < 10;
    });
    EXPECT_EQ(values, (std::vector<uint64_t>{kTop - 2, kTop - 1, kTop}));
}

TEST_F(RangeSetTest, CountedRangesSplitWhereACountChangesAndSplitASetByCounts)
{
    CountedRangeList counts;
    counts.addCounted(10, 19);
    counts.addCounted(10, 19);
    counts.addCounted(15, 24);
    // The third add overlaps the doubled range only from 15 to 19. That part goes to 3, 10 to 14
    // keeps 2, and 20 to 24 is new with 1.
    EXPECT_EQ(countedOf(counts.ranges()), (std::vector<Piece>{{10, 14, 2}, {15, 19, 3}, {20, 24, 1}}));
    counts.addCounted(0, 3);
    counts.addCounted(12, 12);
    // This add crosses everything from 2 to 11: it splits {0, 3} at 2, fills the gap from 4 to 9
    // with count 1, and raises 10 to 11 from 2 to 3. The result stays apart from {12, 12} although
    // both now count 3, so equal neighbours are not merged.
    counts.addCounted(2, 11);
    EXPECT_EQ(countedOf(counts.ranges()),
              (std::vector<Piece>{{0, 1, 1}, {2, 3, 2}, {4, 9, 1}, {10, 11, 3}, {12, 12, 3}, {13, 14, 2},
                                    {15, 19, 3}, {20, 24, 1}}));

    CountedRangeList single;
    single.addCounted(10, 19);
    single.addCounted(10, 19);
    RangeSet set;
    set.addRange(8, 12);
    set.addRange(18, 30);
    // With these two functions the list holds a reference of its own to each piece and drops it
    // when the list goes.
    SlotList pieces(&retainIfSet, &releaseSlotValue);
    // Cuts the set's ranges wherever the count changes. 8 to 12 breaks at 10, where the counted
    // range starts, and 18 to 30 breaks after 19, where it ends. Parts that were never counted
    // come out with 0 hits, and counted values outside the set, 13 to 17, do not appear.
    single.splitByCounts(set, &pieces);
    EXPECT_EQ(countedOf(pieces), (std::vector<Piece>{{8, 9, 0}, {10, 12, 2}, {18, 19, 2}, {20, 30, 0}}));

    RangeSet top;
    top.addRange(kTop - 1, kTop);
    CountedRangeList none;
    none.addCountedAll(top);
    SlotList atTop(&retainIfSet, &releaseSlotValue);
    none.splitByCounts(top, &atTop);
    EXPECT_EQ(countedOf(atTop), (std::vector<Piece>{{kTop - 1, kTop, 1}}));
}

// Seeded runs of adds and removals of single values and short ranges, and
// of the algebra, against std::set<uint64_t>.
TEST_F(RangeSetTest, RandomRunsAgreeWithAStandardSet)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        RangeSet set;
        std::set<uint64_t> judge;
        for (int step = 0; step < 10000; ++step) {
            // Values below 500 and ranges of at most eight keep the set crowded, so adds and
            // removals often meet existing ranges. Half of the steps add, a quarter remove and a
            // quarter only ask.
            const uint64_t low = random() % 500;
            const uint64_t high = low + random() % 8;
            switch (random() % 4) {
            case 0:
            case 1:
                set.addRange(low, high);
                for (uint64_t v = low; v <= high; ++v)
                    judge.insert(v);
                break;
            case 2:
                set.removeRange(low, high);
                for (uint64_t v = low; v <= high; ++v)
                    judge.erase(v);
                break;
            default:
                ASSERT_EQ(set.contains(low), judge.count(low) > 0) << seed << " step " << step;
            }
            ASSERT_EQ(set.valueCount(), judge.size());
        }
        std::vector<uint64_t> ours;
        set.forEachValue([&](uint64_t value) {
            ours.push_back(value);
            return true;
        });
        ASSERT_EQ(ours, std::vector<uint64_t>(judge.begin(), judge.end()));
        // Ranges never touch: between two of them a value is missing.
        const Ranges ranges = rangesOf(set);
        // The comparison is strict: {5, 5} followed by {6, 7} would fail, since 6 is not greater
        // than 5 + 1. The value lists compared above cannot show such a missed merge.
        for (size_t i = 1; i < ranges.size(); ++i)
            ASSERT_GT(ranges[i].first, ranges[i - 1].second + 1);

        RangeSet other;
        std::set<uint64_t> otherJudge;
        for (int i = 0; i < 100; ++i) {
            const uint64_t low = random() % 500;
            other.addRange(low, low + 3);
            for (uint64_t v = low; v <= low + 3; ++v)
                otherJudge.insert(v);
        }
        set.intersect(&other);
        std::vector<uint64_t> both;
        for (uint64_t v : judge)
            if (otherJudge.count(v))
                both.push_back(v);
        ours.clear();
        set.forEachValue([&](uint64_t value) {
            ours.push_back(value);
            return true;
        });
        EXPECT_EQ(ours, both);
    }
}

} // namespace
} // namespace coreplayer::rtmfp
