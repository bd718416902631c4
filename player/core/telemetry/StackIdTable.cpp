/*
 * Gives equal call stacks one id: a caller asks find first and, on 0, passes the entry to store,
 * which copies its words into the newest block and files the copy in the hash slots. The slots
 * hold pointers into the blocks, so the two are filled and cleared together. unsent and markSent
 * cover the newest block only, so needsNewBlock has to be asked, and waiting words taken, before a
 * store.
 */
#include "player/core/telemetry/StackIdTable.h"

#include <cstring>

namespace coreplayer {
namespace {

constexpr size_t kFirstSlots = 64;

uint32_t wordsOf(const uint32_t* entry) { return entry[0] + 1; }

bool sameEntry(const uint32_t* a, const uint32_t* b)
{
    // The depths are compared first, so memcmp never reads past the shorter entry.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, size_t(a[0]) * sizeof(uint32_t)) == 0;
}

} // namespace

uint32_t StackIdTable::hashOf(const uint32_t* entry)
{
    // In frame order: a stack and the same methods called the other way
    // round are different stacks, and should not share a probe chain.
    uint32_t hash = entry[0];
    for (uint32_t i = 1; i <= entry[0]; ++i)
        hash = hash * 31 + entry[i];
    return hash ^ (hash >> 15);
}

uint32_t StackIdTable::find(const uint32_t* entry) const
{
    if (m_slots.empty())
        return 0;
    const size_t mask = m_slots.size() - 1;
    size_t at = hashOf(entry) & mask;
    // Steps of 1, 2, 3 ... visit every slot of a power-of-two table.
    for (size_t step = 1;; ++step) {
        const Slot& slot = m_slots[at];
        if (!slot.entry)
            return 0;
        if (sameEntry(slot.entry, entry))
            return slot.id;
        at = (at + step) & mask;
    }
}

bool StackIdTable::needsNewBlock(const uint32_t* entry) const
{
    return !m_blocks.empty() && m_used + wordsOf(entry) > kBlockWords;
}

uint32_t StackIdTable::store(const uint32_t* entry)
{
    const uint32_t words = wordsOf(entry);
    if (m_blocks.empty() || m_used + words > kBlockWords) {
        m_blocks.push_back(std::make_unique_for_overwrite<uint32_t[]>(kBlockWords));
        m_used = 0;
        m_sent = 0;
    }
    uint32_t* stored = m_blocks.back().get() + m_used;
    std::memcpy(stored, entry, words * sizeof(uint32_t));
    m_used += words;
    // Growing before the insert keeps free slots in the table, without which the probing in find
    // and insert would not end. With 64 slots the 49th entry doubles them, as 4 * 49 = 196 exceeds
    // 192; the very first entry makes the 64.
    if (4 * (m_count + 1) > 3 * m_slots.size())
        grow();
    const uint32_t id = m_nextId++;
    insert(stored, id);
    ++m_count;
    return id;
}

void StackIdTable::insert(const uint32_t* entry, uint32_t id)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = hashOf(entry) & mask;
    for (size_t step = 1; m_slots[at].entry; ++step)
        at = (at + step) & mask;
    m_slots[at] = Slot{entry, id};
}

void StackIdTable::grow()
{
    std::vector<Slot> old(m_slots.empty() ? kFirstSlots : m_slots.size() * 2);
    old.swap(m_slots);
    for (const Slot& slot : old) {
        if (slot.entry)
            insert(slot.entry, slot.id);
    }
}

const uint32_t* StackIdTable::unsent() const { return m_blocks.empty() ? nullptr : m_blocks.back().get() + m_sent; }

size_t StackIdTable::memorySize() const
{
    return m_blocks.size() * (kBlockWords * sizeof(uint32_t) + sizeof(m_blocks[0])) + m_slots.capacity() * sizeof(Slot);
}

void StackIdTable::clear()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::unique_ptr<uint32_t[]>>().swap(m_blocks);
    std::vector<Slot>().swap(m_slots);
    m_used = 0;
    m_sent = 0;
    m_count = 0;
}

} // namespace coreplayer
