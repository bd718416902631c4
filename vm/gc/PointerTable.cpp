#include "vm/gc/PointerTable.h"

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace TVgc {

namespace {

// Serves every table until its first insertion; never written, never freed.
alignas(8) constinit uint8_t s_sharedEmptyArray[PointerTable::kMinCapacity * 16] = {};

} // namespace

PointerTable::PointerTable(uint32_t startCapacity) : m_startCapacity(startCapacity)
{
    allocateStartArray();
}

PointerTable::~PointerTable()
{
    if (!usesSharedEmptyArray())
        systemFree(m_entries);
}

void PointerTable::allocateStartArray()
{
    m_used = 0;
    m_deleted = 0;
    if (m_startCapacity <= kMinCapacity) {
        m_entries = reinterpret_cast<Entry*>(s_sharedEmptyArray);
        m_capacity = kMinCapacity;
        return;
    }
    m_entries = static_cast<Entry*>(systemAlloc(size_t(m_startCapacity) * sizeof(Entry), kSystemAllocZero));
    m_capacity = m_startCapacity;
}

void PointerTable::clear()
{
    if (!usesSharedEmptyArray())
        systemFree(m_entries);
    allocateStartArray();
}

bool PointerTable::usesSharedEmptyArray() const
{
    return m_entries == reinterpret_cast<const Entry*>(s_sharedEmptyArray);
}

uint32_t PointerTable::findSlotIn(const Entry* entries, uint32_t capacity, uintptr_t key)
{
    const uint32_t mask = capacity - 1;
    uint32_t index = static_cast<uint32_t>((key << 29) ^ (key >> 3)) & mask;
    for (uint32_t step = 1; entries[index].key != key && entries[index].key != kEmptyKey; ++step)
        index = (index + step) & mask;
    return index;
}

uint32_t PointerTable::findSlot(uintptr_t key) const
{
    return findSlotIn(m_entries, m_capacity, key);
}

void* PointerTable::get(const void* key) const
{
    const Entry& entry = m_entries[findSlot(reinterpret_cast<uintptr_t>(key))];
    return entry.key == kEmptyKey ? nullptr : entry.value;
}

void PointerTable::put(const void* key, void* value)
{
    const uintptr_t word = reinterpret_cast<uintptr_t>(key);
    const uint32_t mask = m_capacity - 1;
    uint32_t index = static_cast<uint32_t>((word << 29) ^ (word >> 3)) & mask;
    Entry* firstDeleted = nullptr;
    for (uint32_t step = 1; m_entries[index].key != kEmptyKey; ++step) {
        if (m_entries[index].key == word) {
            m_entries[index].value = value;
            return;
        }
        if (m_entries[index].key == kDeletedKey && !firstDeleted)
            firstDeleted = &m_entries[index];
        index = (index + step) & mask;
    }
    Entry* target = &m_entries[index];
    if (firstDeleted) {
        target = firstDeleted;
        --m_deleted;
    } else {
        if (usesSharedEmptyArray() || uint64_t(m_used) * 4 >= uint64_t(m_capacity) * 3) {
            rehash(false);
            target = &m_entries[findSlot(word)];
        }
        ++m_used;
    }
    target->key = word;
    target->value = value;
}

void* PointerTable::remove(const void* key, bool allowShrink)
{
    Entry& entry = m_entries[findSlot(reinterpret_cast<uintptr_t>(key))];
    if (entry.key == kEmptyKey)
        return nullptr;
    void* value = entry.value;
    entry.value = nullptr;
    entry.key = kDeletedKey;
    ++m_deleted;
    if (allowShrink && uint64_t(liveEntries()) * 5 < m_capacity)
        rehash(true);
    return value;
}

uint32_t PointerTable::nextCapacity() const
{
    const uint64_t live = liveEntries();
    if (m_capacity < 2 * live)
        return m_capacity * 2;
    if (m_capacity > kMinCapacity && live * 5 < m_capacity)
        return m_capacity / 2;
    return m_capacity;
}

void PointerTable::rehash(bool shrink)
{
    if (shrink) {
        // Memory is going away under an abort; the old array still works.
        GCHeap* heap = GCHeap::instance();
        if (heap && heap->status() == kMemoryAbort)
            return;
    }
    const uint32_t capacity = nextCapacity();
    const int flags = kSystemAllocZero | (shrink ? kSystemAllocCanFail : 0);
    Entry* entries = static_cast<Entry*>(systemAlloc(size_t(capacity) * sizeof(Entry), flags));
    if (!entries)
        return;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const Entry& old = m_entries[i];
        if (old.key > kDeletedKey)
            entries[findSlotIn(entries, capacity, old.key)] = old;
    }
    if (!usesSharedEmptyArray())
        systemFree(m_entries);
    m_entries = entries;
    m_capacity = capacity;
    m_used -= m_deleted;
    m_deleted = 0;
}

bool PointerTable::Iterator::next(const void*& key, void*& value)
{
    while (m_index < m_table.m_capacity) {
        const Entry& entry = m_table.m_entries[m_index++];
        if (entry.key > kDeletedKey) {
            key = reinterpret_cast<const void*>(entry.key);
            value = entry.value;
            return true;
        }
    }
    return false;
}

} // namespace TVgc
