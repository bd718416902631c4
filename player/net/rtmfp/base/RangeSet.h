#pragma once

// Sets of unsigned 64-bit values kept as ordered, disjoint, non-adjacent
// inclusive ranges (sequence numbers of flows, fragment numbers of group
// media, mostly long runs), with the set algebra the protocol needs; and
// ranges that count how often each part was used.

#include <cstdint>

#include "player/net/rtmfp/base/SlotList.h"

namespace coreplayer::rtmfp {

class ValueRange : public RefObject {
public:
    ValueRange(uint64_t start, uint64_t end) : start(start), end(end) {}

    // Nothing when high < low.
    void extend(uint64_t low, uint64_t high);
    // Overlapping or adjacent, computed without wrapping.
    bool touches(uint64_t low, uint64_t high) const;

    uint64_t start;
    uint64_t end;
};

class CountedRange : public RefObject {
public:
    CountedRange(uint64_t start, uint64_t end, int32_t hits) : start(start), end(end), hits(hits) {}

    uint64_t start;
    uint64_t end;
    int32_t hits;
};

class RangeSet : public RefObject {
public:
    RangeSet();

    void add(uint64_t value) { addRange(value, value); }
    // Nothing when high < low.
    void addRange(uint64_t low, uint64_t high);
    void remove(uint64_t value) { removeRange(value, value); }
    void removeRange(uint64_t low, uint64_t high);
    bool contains(uint64_t value) const;
    void addAll(const RangeSet* other);
    void removeAll(const RangeSet* other);
    // The values in [0, 2^64 - 1] the other lacks.
    void addComplement(const RangeSet* other);
    void intersect(const RangeSet* other);
    void clear() { m_ranges.clear(); }

    bool isEmpty() const { return m_ranges.count() == 0; }
    int32_t rangeCount() const { return m_ranges.count(); }
    // 0 for an empty set.
    uint64_t lowest() const;
    uint64_t highest() const;
    const ValueRange* firstRange() const { return range(m_ranges.next(0)); }
    const ValueRange* lastRange() const { return range(m_ranges.prev(0)); }
    // The whole range of 64 bits counts 2^64 - 1, one short.
    uint64_t valueCount() const;

    template <typename Visit>
    void forEachRange(Visit visit) const
    {
        for (int32_t at = m_ranges.next(0); at > 0; at = m_ranges.next(at)) {
            if (!visit(range(at)->start, range(at)->end))
                return;
        }
    }
    // Every value in order while visit answers true; a range that ends at
    // 2^64 - 1 ends the walk there rather than wrapping to 0.
    template <typename Visit>
    void forEachValue(Visit visit) const
    {
        forEachRange([&](uint64_t start, uint64_t end) {
            for (uint64_t value = start;; ++value) {
                if (!visit(value))
                    return false;
                if (value == end)
                    return true;
            }
        });
    }

private:
    const ValueRange* range(int32_t handle) const { return static_cast<const ValueRange*>(m_ranges.valueAt(handle)); }
    ValueRange* range(int32_t handle) { return static_cast<ValueRange*>(m_ranges.valueAt(handle)); }
    void insertAfter(int32_t handle, uint64_t low, uint64_t high);

    SlotList m_ranges;
};

class CountedRangeList : public RefObject {
public:
    CountedRangeList();

    // Covered parts of [low, high] count one more (their ranges split at
    // low and high), uncovered parts come in with one hit.
    void addCounted(uint64_t low, uint64_t high);
    void addCountedAll(const RangeSet& set);
    void clear() { m_ranges.clear(); }

    // Appends to output pieces that cover each range of the set exactly,
    // each with the hits of the counted range over it, or 0.
    void splitByCounts(const RangeSet& set, SlotList* output) const;

    const SlotList& ranges() const { return m_ranges; }

private:
    CountedRange* range(int32_t handle) const { return static_cast<CountedRange*>(m_ranges.valueAt(handle)); }
    int32_t insertBefore(int32_t handle, uint64_t start, uint64_t end, int32_t hits);
    // Cuts the range at the handle so that a new range starts at value.
    int32_t splitAt(int32_t handle, uint64_t value);

    SlotList m_ranges;
};

} // namespace coreplayer::rtmfp
