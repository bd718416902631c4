/*
 * Wraps each key and value in one reference-counted element and leaves order, lookup and
 * replacement to the sorted set. A put creates the element, lets the set take its own reference
 * and then drops the creator's. A get searches by key alone and unwraps the value.
 */
#include "player/net/rtmfp/base/KeyedMap.h"

namespace coreplayer::rtmfp {

KeyedMap::KeyedMap(KeyComparator::Test less, KeyComparator::Test equal)
    : SortedSet(less, equal, &retainIfSet, &releaseIfSet, true)
{
}

KeyedMap::KeyedMap(KeyComparator* comparator, bool ownsComparator)
    : SortedSet(comparator, ownsComparator, &retainIfSet, &releaseIfSet, true)
{
}

bool KeyedMap::put(RefObject* key, RefObject* value)
{
    auto* pair = new RefPair(key, value);
    const bool inserted = insert(pair);
    // If the insert took no reference, this release destroys the pair.
    pair->release();
    return inserted;
}

RefObject* KeyedMap::get(const RefObject* key) const
{
    const RefObject* pair = find(key);
    return pair ? static_cast<const RefPair*>(pair)->second() : nullptr;
}

IntKeyMap::IntKeyMap() : SortedSet(&lessUint64, &equalUint64, &retainIfSet, &releaseIfSet, true) {}

bool IntKeyMap::put(uint64_t key, RefObject* value)
{
    auto* entry = new Entry(key, value);
    const bool inserted = insert(entry);
    entry->release();
    return inserted;
}

RefObject* IntKeyMap::get(uint64_t key) const
{
    // The address of the local key matches what keyOf gives, a pointer to a uint64_t, as both
    // tests dereference it.
    const RefObject* entry = find(&key);
    return entry ? static_cast<const Entry*>(entry)->value : nullptr;
}

} // namespace coreplayer::rtmfp
