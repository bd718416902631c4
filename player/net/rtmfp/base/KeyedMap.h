#pragma once

// Key-value maps on a sorted set: KeyedMap holds (key, value) pairs, one per
// equal key (a put replaces); IntKeyMap's keys are unsigned 64-bit numbers.
// Both hold one reference to every key and value.

#include <cstdint>

#include "player/net/rtmfp/base/RefPair.h"
#include "player/net/rtmfp/base/SortedSet.h"

namespace coreplayer::rtmfp {

class KeyedMap : public SortedSet {
public:
    KeyedMap(KeyComparator::Test less, KeyComparator::Test equal);
    KeyedMap(KeyComparator* comparator, bool ownsComparator);

    const void* keyOf(const RefObject* element) const override
    {
        return static_cast<const RefPair*>(element)->first();
    }

    bool put(RefObject* key, RefObject* value);
    // Borrowed; null for no such key.
    RefObject* get(const RefObject* key) const;
    bool remove(const RefObject* key) { return SortedSet::remove(key); }

    // In key order while visit (key, value) answers true.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        SortedSet::forEach([&](RefObject* pair) { return visitPair(visit, pair); });
    }
    template <typename Visit>
    void forEachSafe(Visit visit) const
    {
        SortedSet::forEachSafe([&](RefObject* pair) { return visitPair(visit, pair); });
    }

private:
    template <typename Visit>
    static bool visitPair(Visit& visit, RefObject* element)
    {
        auto* pair = static_cast<RefPair*>(element);
        return visit(pair->first(), pair->second());
    }
};

class IntKeyMap : public SortedSet {
public:
    IntKeyMap();

    const void* keyOf(const RefObject* element) const override
    {
        return &static_cast<const Entry*>(element)->key;
    }

    bool put(uint64_t key, RefObject* value);
    RefObject* get(uint64_t key) const;
    bool remove(uint64_t key) { return SortedSet::remove(&key); }

    template <typename Visit>
    void forEach(Visit visit) const
    {
        SortedSet::forEach([&](RefObject* entry) { return visitEntry(visit, entry); });
    }
    template <typename Visit>
    void forEachSafe(Visit visit) const
    {
        SortedSet::forEachSafe([&](RefObject* entry) { return visitEntry(visit, entry); });
    }

private:
    struct Entry : RefObject {
        Entry(uint64_t key, RefObject* value) : key(key), value(retainIfSet(value)) {}
        ~Entry() override { releaseIfSet(value); }
        uint64_t key;
        RefObject* value;
    };

    template <typename Visit>
    static bool visitEntry(Visit& visit, RefObject* element)
    {
        auto* entry = static_cast<Entry*>(element);
        return visit(entry->key, entry->value);
    }
};

} // namespace coreplayer::rtmfp
