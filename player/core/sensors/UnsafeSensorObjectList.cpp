/*
 * Keeps sensor subscribers in a vector, refusing duplicates through a linear search and choosing
 * its own growth steps.
 */
#include "player/core/sensors/UnsafeSensorObjectList.h"

#include <algorithm>

namespace coreplayer {

UnsafeSensorObjectList::UnsafeSensorObjectList() { m_items.reserve(kInitialCapacity); }

bool UnsafeSensorObjectList::contains(const SensorSubscriber* object) const
{
    return std::find(m_items.begin(), m_items.end(), object) != m_items.end();
}

bool UnsafeSensorObjectList::add(SensorSubscriber* object)
{
    if (contains(object))
        return false;
    // Reserving before the push makes the capacity follow grownCapacity instead of the library's
    // own growth: a full list of 128 goes to 192, then 288.
    if (m_items.size() == m_items.capacity())
        m_items.reserve(grownCapacity(capacity()));
    m_items.push_back(object);
    return true;
}

bool UnsafeSensorObjectList::remove(const SensorSubscriber* object)
{
    const auto found = std::find(m_items.begin(), m_items.end(), object);
    if (found == m_items.end())
        return false;
    m_items.erase(found);
    return true;
}

uint32_t UnsafeSensorObjectList::grownCapacity(uint32_t capacity)
{
    if (capacity == 0)
        return kInitialCapacity;
    // Small capacities double, larger ones gain half: 8 gives 16, 16 gives 24.
    if (capacity < 16)
        return capacity * 2;
    return capacity + capacity / 2;
}

} // namespace coreplayer
