#pragma once

// The script objects listed with a sensor source, in the order they came,
// each at most once. The list holds them by plain pointers: an object leaves
// it from its destructor, so no pointer outlives its object.

#include <cstdint>
#include <vector>

namespace coreplayer {

class SensorSubscriber;

class UnsafeSensorObjectList {
public:
    static constexpr uint32_t kInitialCapacity = 128;

    UnsafeSensorObjectList();

    uint32_t count() const { return uint32_t(m_items.size()); }
    uint32_t capacity() const { return uint32_t(m_items.capacity()); }
    SensorSubscriber* at(uint32_t index) const { return m_items[index]; }
    bool contains(const SensorSubscriber* object) const;
    // False when the object was listed already.
    bool add(SensorSubscriber* object);
    // Its first occurrence goes, the others keep their order; false when unlisted.
    bool remove(const SensorSubscriber* object);

    // The capacity a full list grows to.
    static uint32_t grownCapacity(uint32_t capacity);

private:
    std::vector<SensorSubscriber*> m_items;
};

} // namespace coreplayer
