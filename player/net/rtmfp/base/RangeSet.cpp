/*
 * Keeps ranges in ascending order in a slot list, where handle 0 stands for both ends: next(0) is
 * the first range and prev(0) the last. RangeSet merges whatever overlaps or adjoins, and its
 * complement and intersection are built from adding and removing ranges. CountedRangeList instead
 * splits ranges where their hit counts part, and leaves neighbours with equal counts unmerged.
 * Bounds are inclusive, so each step past one needs a guard against wrapping at 0 or 2^64 - 1.
 */
#include "player/net/rtmfp/base/RangeSet.h"

namespace coreplayer::rtmfp {

void ValueRange::extend(uint64_t low, uint64_t high)
{
    if (high < low)
        return;
    if (low < start)
        start = low;
    if (high > end)
        end = high;
}

bool ValueRange::touches(uint64_t low, uint64_t high) const
{
    // Without the first test, high + 1 would wrap to 0 at the maximum, and low - 1 below has the
    // same trouble at 0. A range 5 to 9 touches 10 to 12 because 9 >= 10 - 1.
    const bool reachesStart = high == UINT64_MAX || high + 1 >= start;
    const bool reachesEnd = low == 0 || end >= low - 1;
    return reachesStart && reachesEnd;
}

RangeSet::RangeSet() : m_ranges(&retainIfSet, &releaseSlotValue) {}

void RangeSet::insertAfter(int32_t handle, uint64_t low, uint64_t high)
{
    auto* made = new ValueRange(low, high);
    m_ranges.insertAfter(made, handle);
    // The list retained the range on insertion, so this leaves it the sole owner.
    made->release();
}

// From the top down: arriving sequence numbers, the common case, cost one
// comparison.
void RangeSet::addRange(uint64_t low, uint64_t high)
{
    if (high < low)
        return;
    for (int32_t at = m_ranges.prev(0); at > 0; at = m_ranges.prev(at)) {
        ValueRange* existing = range(at);
        if (existing->touches(low, high)) {
            existing->extend(low, high);
            // The grown range may now reach several lower ones, so each is absorbed until a gap
            // appears. Adding 4 to 10 to {1-3, 5-6, 8-12} first grows 8-12 to 4-12, then swallows
            // 5-6 and 1-3 and leaves 1-12.
            for (int32_t below = m_ranges.prev(at); below > 0; below = m_ranges.prev(at)) {
                if (!existing->touches(range(below)->start, range(below)->end))
                    break;
                existing->extend(range(below)->start, range(below)->end);
                m_ranges.remove(below);
            }
            return;
        }
        // This range lies wholly below with a gap between, and the ranges above were already
        // passed, so the new one belongs right after it.
        if (existing->end < low) {
            insertAfter(at, low, high);
            return;
        }
    }
    // Reached when the set is empty or every range lies above; after handle 0 means at the front.
    insertAfter(0, low, high);
}

void RangeSet::removeRange(uint64_t low, uint64_t high)
{
    if (high < low)
        return;
    for (int32_t at = m_ranges.next(0); at > 0;) {
        ValueRange* existing = range(at);
        // Read before the body may remove this range and its handle with it.
        const int32_t following = m_ranges.next(at);
        if (existing->start > high)
            return;
        if (existing->end >= low) {
            if (existing->start >= low && existing->end <= high) {
                m_ranges.remove(at);
            } else if (existing->start < low && existing->end > high) {
                // The removal falls inside one range and leaves two: taking 4 to 6 out of 1-9
                // inserts 7-9, then cuts the old range to 1-3. The upper part must be made first,
                // while the old end is still there. Neither high + 1 nor low - 1 can wrap, as the
                // range reaches beyond both.
                insertAfter(at, high + 1, existing->end);
                existing->end = low - 1;
                return;
            } else if (existing->start < low) {
                existing->end = low - 1;
            } else {
                existing->start = high + 1;
            }
        }
        at = following;
    }
}

bool RangeSet::contains(uint64_t value) const
{
    for (int32_t at = m_ranges.next(0); at > 0; at = m_ranges.next(at)) {
        const ValueRange* existing = range(at);
        if (value < existing->start)
            return false;
        if (value <= existing->end)
            return true;
    }
    return false;
}

void RangeSet::addAll(const RangeSet* other)
{
    // Adding a set to itself changes nothing, and would otherwise edit the list during its own
    // walk.
    if (!other || other == this)
        return;
    other->forEachRange([&](uint64_t start, uint64_t end) {
        addRange(start, end);
        return true;
    });
}

void RangeSet::removeAll(const RangeSet* other)
{
    if (!other)
        return;
    if (other == this) {
        clear();
        return;
    }
    other->forEachRange([&](uint64_t start, uint64_t end) {
        removeRange(start, end);
        return true;
    });
}

// The complement is finished before this set changes, so other may be this set, which then becomes
// the full range. A null other counts as empty and also gives the full range.
void RangeSet::addComplement(const RangeSet* other)
{
    RangeSet complement;
    complement.addRange(0, UINT64_MAX);
    complement.removeAll(other);
    addAll(&complement);
}

// Removes whatever other lacks; a null other counts as empty and so clears this set.
void RangeSet::intersect(const RangeSet* other)
{
    RangeSet complement;
    complement.addRange(0, UINT64_MAX);
    complement.removeAll(other);
    removeAll(&complement);
}

uint64_t RangeSet::lowest() const { return isEmpty() ? 0 : firstRange()->start; }

uint64_t RangeSet::highest() const { return isEmpty() ? 0 : lastRange()->end; }

uint64_t RangeSet::valueCount() const
{
    // Saturating: 2^64 values do not fit, the whole range counts one short.
    uint64_t count = 0;
    forEachRange([&](uint64_t start, uint64_t end) {
        // The full range needs its own case because end - start + 1 would wrap to 0.
        const uint64_t values = end - start == UINT64_MAX ? UINT64_MAX : end - start + 1;
        count = values > UINT64_MAX - count ? UINT64_MAX : count + values;
        return true;
    });
    return count;
}

CountedRangeList::CountedRangeList() : m_ranges(&retainIfSet, &releaseSlotValue) {}

int32_t CountedRangeList::insertBefore(int32_t handle, uint64_t start, uint64_t end, int32_t hits)
{
    auto* made = new CountedRange(start, end, hits);
    const int32_t inserted = m_ranges.insertBefore(made, handle);
    made->release();
    return inserted;
}

// The old handle keeps the upper part, and the returned one names the new lower part, with equal
// hits. The value must be above the start and no higher than the end: cutting 1-9 at 5 gives 1-4
// and 5-9.
int32_t CountedRangeList::splitAt(int32_t handle, uint64_t value)
{
    CountedRange* existing = range(handle);
    const int32_t lower = insertBefore(handle, existing->start, value - 1, existing->hits);
    existing->start = value;
    return lower;
}

// Works upward through the list, counting from next. With 1-9 at one hit, adding 5 to 12 gives 1-4
// at one, 5-9 at two and 10-12 at one.
void CountedRangeList::addCounted(uint64_t low, uint64_t high)
{
    if (high < low)
        return;
    uint64_t next = low; // the first value of [low, high] not yet counted
    int32_t above = 0;   // the first range past high; 0 for the end
    for (int32_t at = m_ranges.next(0); at > 0; at = m_ranges.next(at)) {
        CountedRange* existing = range(at);
        if (existing->end < next)
            continue;
        if (existing->start > high) {
            above = at;
            break;
        }
        if (existing->start > next)
            insertBefore(at, next, existing->start - 1, 1);
        if (existing->start < next)
            splitAt(at, next);
        if (existing->end > high) {
            // Only the part up to high gains a hit; after the split that part is the one before
            // this handle.
            splitAt(at, high + 1);
            range(m_ranges.prev(at))->hits += 1;
            return;
        }
        existing->hits += 1;
        // Leaving here keeps the step to end + 1 from wrapping when high is 2^64 - 1.
        if (existing->end == high)
            return;
        next = existing->end + 1;
    }
    insertBefore(above, next, high, 1);
}

void CountedRangeList::addCountedAll(const RangeSet& set)
{
    set.forEachRange([&](uint64_t start, uint64_t end) {
        addCounted(start, end);
        return true;
    });
}

void CountedRangeList::splitByCounts(const RangeSet& set, SlotList* output) const
{
    const auto emit = [&](uint64_t start, uint64_t end, int32_t hits) {
        auto* piece = new CountedRange(start, end, hits);
        output->append(piece);
        piece->release();
        // False after a piece that ends at the maximum stops the whole walk: next would wrap, and
        // no later range can follow.
        return end != UINT64_MAX;
    };
    // For a set range 3-12 and a counted range 5-8 with two hits, the pieces are 3-4 with 0, 5-8
    // with 2 and 9-12 with 0.
    set.forEachRange([&](uint64_t start, uint64_t end) {
        uint64_t next = start;
        for (int32_t at = m_ranges.next(0); at > 0; at = m_ranges.next(at)) {
            const CountedRange* counted = range(at);
            if (counted->end < next)
                continue;
            if (counted->start > end)
                break;
            if (counted->start > next && !emit(next, counted->start - 1, 0))
                return false;
            const uint64_t pieceEnd = counted->end < end ? counted->end : end;
            if (!emit(counted->start > next ? counted->start : next, pieceEnd, counted->hits))
                return false;
            if (pieceEnd == end)
                return true;
            next = pieceEnd + 1;
        }
        return emit(next, end, 0);
    });
}

} // namespace coreplayer::rtmfp
