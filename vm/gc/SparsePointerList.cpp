/*
 * Keeps pointers in a zeroed slot array where null marks a hole. Removal empties a slot instead of
 * shifting entries, so running iterators keep their positions, and automatic compaction waits
 * until the last of them ends. Without holes the entries fill the first m_count slots; with holes
 * a scan has to cover the whole capacity.
 */
#include "vm/gc/SparsePointerList.h"

#include <cstdlib>
#include <cstring>

#include "vm/gc/GCHeap.h"

namespace TVgc {

SparsePointerList::~SparsePointerList()
{
    std::free(m_slots);
}

bool SparsePointerList::add(void* item)
{
    if (m_holes && m_iterators == 0)
        compact();
    if (m_count == m_capacity && !grow())
        return false;
    uint32_t slot = m_count;
    // Holes are left here only while an iterator runs. m_count is below m_capacity, so a null slot
    // exists and the scan needs no bound.
    if (m_holes) {
        slot = 0;
        while (m_slots[slot])
            ++slot;
    }
    m_slots[slot] = item;
    ++m_count;
    return true;
}

bool SparsePointerList::grow()
{
    const uint64_t capacity = uint64_t(m_capacity) + kGrowth;
    const uint64_t bytes = capacity * sizeof(void*);
    if (bytes > 0xffffffffu)
        GCHeap::failTooLarge();
    // The new tail must read as null because scans run to m_capacity while there are holes. On
    // failure the old array stays intact.
    void** slots = static_cast<void**>(std::calloc(capacity, sizeof(void*)));
    if (!slots)
        return false;
    if (m_slots)
        std::memcpy(slots, m_slots, m_capacity * sizeof(void*));
    std::free(m_slots);
    m_slots = slots;
    m_capacity = static_cast<uint32_t>(capacity);
    return true;
}

void SparsePointerList::remove(void* item)
{
    if (m_holes && m_iterators == 0)
        compact();
    const uint32_t oldEnd = end();
    const uint32_t index = indexOf(item);
    if (index == oldEnd)
        return;
    // Moves the cursor off the slot about to be emptied, to the next entry or to 0 when none
    // follows.
    if (index == m_cursor) {
        const uint32_t next = nextOccupied(index + 1);
        m_cursor = next == oldEnd ? 0 : next;
    }
    m_slots[index] = nullptr;
    --m_count;
    // Dropping the last entry of a dense list leaves no hole: the smaller m_count already excludes
    // it.
    if (index + 1 != oldEnd)
        m_holes = true;
}

bool SparsePointerList::contains(const void* item) const
{
    return indexOf(item) != end();
}

uint32_t SparsePointerList::indexOf(const void* item) const
{
    const uint32_t last = end();
    for (uint32_t i = 0; i < last; ++i) {
        if (m_slots[i] == item)
            return i;
    }
    return last;
}

uint32_t SparsePointerList::nextOccupied(uint32_t from) const
{
    const uint32_t last = end();
    while (from < last && !m_slots[from])
        ++from;
    return from;
}

void SparsePointerList::compact()
{
    uint32_t write = 0;
    uint32_t cursor = 0;
    bool cursorPlaced = false;
    for (uint32_t read = 0; read < m_capacity; ++read) {
        if (!m_slots[read])
            continue;
        // The cursor follows the first entry at or after it: A, null, C, D with cursor 2 packs to
        // A, C, D with cursor 1.
        if (!cursorPlaced && read >= m_cursor) {
            cursor = write;
            cursorPlaced = true;
        }
        m_slots[write++] = m_slots[read];
    }
    for (uint32_t i = write; i < m_capacity; ++i)
        m_slots[i] = nullptr;
    m_cursor = cursor;
    m_holes = false;
}

void SparsePointerList::clear()
{
    std::free(m_slots);
    m_slots = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_iterators = 0;
    m_holes = false;
    m_cursor = 0;
}

void SparsePointerList::endIteration()
{
    if (--m_iterators == 0 && m_holes)
        compact();
}

SparsePointerList::Iterator::Iterator(SparsePointerList& list)
    : m_list(list), m_start(list.m_cursor), m_index(list.m_cursor), m_wrapped(false)
{
    ++m_list.m_iterators;
}

SparsePointerList::Iterator::~Iterator()
{
    m_list.endIteration();
}

void* SparsePointerList::Iterator::next()
{
    if (!m_wrapped) {
        while (m_index < m_list.end()) {
            if (void* item = m_list.m_slots[m_index++])
                return item;
        }
        // Five entries with start 3 come out as slots 3, 4, 0, 1, 2; a start of 0 has already
        // covered them all.
        if (m_start == 0)
            return nullptr;
        m_wrapped = true;
        m_index = 0;
    }
    while (m_index < m_start) {
        if (void* item = m_list.m_slots[m_index++])
            return item;
    }
    return nullptr;
}

void SparsePointerList::Iterator::saveCursor()
{
    // m_index already points past the entry last returned; beyond the end it goes back to 0.
    m_list.m_cursor = m_index < m_list.end() ? m_index : 0;
}

} // namespace TVgc
