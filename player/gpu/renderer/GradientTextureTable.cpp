/*
 * Hashes a gradient and colour transform to a home slot, then finds or makes the pair's ramp in
 * one of two layouts picked by the GPU vendor. Chained slots put a new entry at the head and evict
 * nothing. Otherwise the home's run is walked, the slot found is filled or reused, and its entry
 * is swapped to the home. Both layouts share one array, so the vendor must not change while it
 * holds entries.
 */
#include "player/gpu/renderer/GradientTextureTable.h"

#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/GradientTextureHost.h"

namespace coreplayer {

namespace {

constexpr int32_t kSlotMask = GradientTextureTable::kSlots - 1;

const ColorTransform kIdentity;

int32_t following(int32_t slot)
{
    return (slot + 1) & kSlotMask;
}

// Wraps at the start: slot 0 gives -1 & 511, which is 511.
int32_t preceding(int32_t slot)
{
    return (slot - 1) & kSlotMask;
}

} // namespace

// The hash only picks where to look; matches decides whether an entry serves the pair.
int32_t GradientTextureTable::homeSlot(uint32_t gradientHash, const ColorTransform& transform)
{
    uint32_t h = gradientHash;
    if (transform.flags != 0) {
        const auto words = GradientTexture::transformWords(transform);
        uint32_t e = words[1] ^ (words[2] << 2) ^ (words[3] << 4) ^ (words[4] << 8);
        // Offsets sit in the upper half of each word and would miss the nine bits the mask keeps.
        // An e of 0x00010200 becomes 0x00010201 here, the next line mixes in 0x02, and a gradient
        // hash of 0 lands in slot 3.
        e ^= e >> 16;
        h = gradientHash ^ e ^ ((e >> 8) & 0xff);
    }
    return int32_t(h & kSlotMask);
}

GradientTexture* GradientTextureTable::gradientTexture(const GpuGradientFill& gradient,
                                                       const ColorTransform* transform)
{
    const ColorTransform& pairTransform = transform ? *transform : kIdentity;
    const GradientRampRecord record = GradientRampRecord::of(gradient);
    const int32_t home = homeSlot(record.hash, pairTransform);
    if (m_host.gpuVendor() == GradientTextureHost::kChainingVendor)
        return chainedEntry(record, pairTransform, home);
    return runEntry(record, pairTransform, home);
}

GradientTexture* GradientTextureTable::chainedEntry(const GradientRampRecord& record, const ColorTransform& transform,
                                                    int32_t home)
{
    for (GradientTexture* entry = m_slots[home].get(); entry; entry = entry->next.get()) {
        if (entry->matches(record, transform))
            return entry;
    }
    auto entry = std::make_unique<GradientTexture>(m_host, record, transform, home);
    entry->next = std::move(m_slots[home]);
    m_slots[home] = std::move(entry);
    return m_slots[home].get();
}

// A later miss may give the returned entry another pair, so the pointer must not be kept as the
// pair's own.
GradientTexture* GradientTextureTable::runEntry(const GradientRampRecord& record, const ColorTransform& transform,
                                                int32_t home)
{
    int32_t match = -1;
    const int32_t use = slotToUse(record, transform, home, match);
    if (match >= 0) {
        moveToFront(home, match);
        return m_slots[home].get();
    }
    if (m_slots[use])
        m_slots[use]->reuse(record, transform, home);
    else
        m_slots[use] = std::make_unique<GradientTexture>(m_host, record, transform, home);
    moveToFront(home, use);
    return m_slots[home].get();
}

// Walks the run of the home: match receives the slot of the pair's entry
// when it is there; otherwise the answer is where the pair goes.
int32_t GradientTextureTable::slotToUse(const GradientRampRecord& record, const ColorTransform& transform, int32_t home,
                                        int32_t& match) const
{
    int32_t slot = home;
    do {
        const GradientTexture* entry = m_slots[slot].get();
        if (!entry)
            return slot;
        // A foreign entry in the home slot is taken over. Further on it ends the run: with own
        // entries in 10 to 12 and a foreign one in 13, the answer is 12.
        if (entry->home() != home)
            return slot == home ? home : preceding(slot);
        if (entry->matches(record, transform)) {
            match = slot;
            return slot;
        }
        slot = following(slot);
    } while (slot != home);
    return home;
}

// Only pointers move, so entries keep their addresses. With home 10 and from 12, A B C becomes C A
// B.
void GradientTextureTable::moveToFront(int32_t home, int32_t from)
{
    for (int32_t slot = from; slot != home; slot = preceding(slot))
        std::swap(m_slots[slot], m_slots[preceding(slot)]);
}

void GradientTextureTable::clear()
{
    for (auto& head : m_slots) {
        // Chains are taken apart one entry at a time, never by recursion.
        while (head)
            head = std::move(head->next);
    }
}

} // namespace coreplayer
