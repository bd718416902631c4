/*
 * Holds a sorted set of distinct touch identifiers in a vector, with its length kept apart in a
 * guarded pair of fields. Both insert and remove go through find, whose use of count checks the
 * guard before the vector is touched.
 */
#include "player/core/player/TouchPointMap.h"

#include "vm/gc/HardeningCookie.h"

namespace coreplayer {

namespace {

// A count that disagrees with its guard was overwritten: the process stops
// where it stands, running nothing on memory it cannot trust.
[[noreturn]] void abortOnCorruptField()
{
    __builtin_trap();
}

} // namespace

TouchPointMap::TouchPointMap()
{
    m_keys.reserve(kInitialRoom);
    setCount(0);
}

void TouchPointMap::setCount(uint32_t n)
{
    // Both fields must change together here, or the next count() stops the process.
    m_count = n;
    m_countCheck = n ^ TVgc::hardeningCookie();
}

int32_t TouchPointMap::count() const
{
    if ((m_count ^ TVgc::hardeningCookie()) != m_countCheck)
        abortOnCorruptField();
    return static_cast<int32_t>(m_count);
}

int32_t TouchPointMap::find(int32_t id) const
{
    int32_t low = 0;
    int32_t high = count() - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int32_t key = m_keys[static_cast<size_t>(middle)];
        if (key == id)
            return middle;
        if (key < id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // With keys 3, 7, 9 and id 8, low ends at 2 and the result is ~2 = -3; insert turns it back
    // into index 2. The complement is negative even for index 0, so it can't be taken for a match.
    return ~low;
}

bool TouchPointMap::insert(int32_t id)
{
    const int32_t at = find(id);
    if (at >= 0)
        return false;
    m_keys.insert(m_keys.begin() + ~at, id);
    setCount(m_count + 1);
    return true;
}

bool TouchPointMap::remove(int32_t id)
{
    const int32_t at = find(id);
    if (at < 0)
        return false;
    m_keys.erase(m_keys.begin() + at);
    setCount(m_count - 1);
    return true;
}

} // namespace coreplayer
