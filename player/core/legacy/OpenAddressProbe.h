#pragma once

// The probe shared by the older engine's name-keyed tables: the home slot
// is a name's case-folded representative's address shifted right by 3,
// masked to the power-of-two capacity; the step starts at 7 and grows by
// one after every probe. A probe gives up after capacity steps (the table
// then grows), so a sequence that misses every free slot cannot hang.

#include <cstdint>

#include "player/core/util/StringRep16.h"

namespace coreplayer {

class CorePlayer;

class OpenAddressProbe {
public:
    OpenAddressProbe(const void* representative, uint32_t capacity)
        : m_mask(capacity - 1), m_position(uint32_t(reinterpret_cast<uintptr_t>(representative) >> 3) & m_mask),
          m_remaining(capacity)
    {
    }
    uint32_t position() const { return m_position; }
    // False once every step was taken.
    bool advance()
    {
        m_position = (m_position + m_step++) & m_mask;
        return --m_remaining > 0;
    }

private:
    uint32_t m_mask;
    uint32_t m_position;
    uint32_t m_step = 7;
    uint32_t m_remaining;
};

// The case-folded representative of an interned name, made on first need.
inline StringRep16* representativeOf(CorePlayer& player, StringRep16* name)
{
    StringRep16* known = name->canonical();
    return known ? known : name->canonicalLower(player);
}

// A table sized for used entries wants a rehash first.
inline bool tableWantsRehash(uint32_t used, uint32_t capacity)
{
    return uint64_t(used) * 5 + 5 >= uint64_t(capacity) * 4;
}

inline uint32_t powerOfTwoAtLeast(uint32_t hint)
{
    uint32_t capacity = 2;
    while (capacity < hint)
        capacity <<= 1;
    return capacity;
}

} // namespace coreplayer
