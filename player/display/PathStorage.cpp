/*
 * Keeps three growable arrays in system memory and reports their block sizes to a collector as
 * dependent memory. Every append goes through reserve, which replaces a block that is too small
 * and moves the charge with it; the destructor frees the blocks and takes the charges back.
 * Clearing resets the counts alone, so a cleared storage can be filled again without allocating.
 */
#include "player/display/PathStorage.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Charge and refund must be given matching byte counts over a block's life; both do nothing
// without a collector or for 0 bytes, as with the empty block before the first reserve.
void charge(TVgc::GC* collector, uint64_t bytes)
{
    if (collector && bytes)
        collector->addDependentMemory(static_cast<size_t>(bytes), PathStorage::kDependentMemoryKind);
}

void refund(TVgc::GC* collector, uint64_t bytes)
{
    if (collector && bytes)
        collector->removeDependentMemory(static_cast<size_t>(bytes), PathStorage::kDependentMemoryKind);
}

} // namespace

template <typename T>
void PathStorage::Array<T>::reserve(TVgc::GC* collector, uint64_t n)
{
    n = std::max<uint64_t>(n, kMinimumReserve);
    if (capacity >= n)
        return;
    // 64 bits: a sum or a growth that wrapped in 32 would keep a block too
    // small for the append that asked.
    const uint64_t grown = n + n / 4;
    // A capacity below 2^30 elements of 4 bytes also keeps the byte size below 2^32, and the casts
    // to 32 bits lose nothing. A first reserve of 128 gives 160; asking for 161 later gives 201.
    if (grown >= kMaxElements)
        TVgc::GCHeap::failTooLarge();
    auto* fresh = static_cast<T*>(TVgc::systemAlloc(static_cast<size_t>(grown) * sizeof(T)));
    if (count)
        std::memcpy(fresh, elements, size_t(count) * sizeof(T));
    TVgc::systemFree(elements);
    charge(collector, grown * sizeof(T));
    refund(collector, uint64_t(capacity) * sizeof(T));
    elements = fresh;
    capacity = static_cast<uint32_t>(grown);
}

// The answer points into the block and goes stale once a later append replaces it. With 10
// elements and n of 3, first is 10, end is 13, and the three new elements are not initialised.
template <typename T>
T* PathStorage::Array<T>::append(TVgc::GC* collector, uint32_t n, uint32_t& first, uint32_t& end)
{
    const uint64_t needed = uint64_t(count) + n;
    reserve(collector, needed);
    first = count;
    end = static_cast<uint32_t>(needed);
    count = end;
    return elements + first;
}

template <typename T>
void PathStorage::Array<T>::copyFrom(TVgc::GC* collector, const Array& other)
{
    reserve(collector, other.count);
    if (other.count)
        std::memcpy(elements, other.elements, size_t(other.count) * sizeof(T));
    count = other.count;
}

template <typename T>
void PathStorage::Array<T>::release(TVgc::GC* collector)
{
    TVgc::systemFree(elements);
    // The refund needs the old capacity, so it comes before the reset to 0.
    refund(collector, uint64_t(capacity) * sizeof(T));
    elements = nullptr;
    count = capacity = 0;
}

PathStorage::PathStorage(TVgc::GC* collector) : m_collector(collector)
{
    m_commands.reserve(collector, kFirstCapacity);
    m_data.reserve(collector, kFirstCapacity);
    m_extra.reserve(collector, kFirstCapacity);
}

PathStorage::~PathStorage()
{
    m_commands.release(m_collector);
    m_data.release(m_collector);
    m_extra.release(m_collector);
}

PathStorage* PathStorage::clone() const
{
    // The caller owns the copy. Its constructor has already reserved the first blocks, so copyFrom
    // reallocates only for arrays that exceed them.
    auto* copy = new PathStorage(m_collector);
    copy->m_commands.copyFrom(m_collector, m_commands);
    copy->m_data.copyFrom(m_collector, m_data);
    copy->m_extra.copyFrom(m_collector, m_extra);
    return copy;
}

int32_t* PathStorage::appendCommands(uint32_t n, uint32_t& first, uint32_t& end)
{
    return m_commands.append(m_collector, n, first, end);
}

float* PathStorage::appendData(uint32_t n, uint32_t& first, uint32_t& end)
{
    return m_data.append(m_collector, n, first, end);
}

float* PathStorage::appendExtra(uint32_t n, uint32_t& first, uint32_t& end)
{
    return m_extra.append(m_collector, n, first, end);
}

void PathStorage::clear()
{
    m_commands.count = 0;
    m_data.count = 0;
    m_extra.count = 0;
}

} // namespace coreplayer
