#pragma once

// Which 4-byte units of an instance hold pointers or atoms, counted from the
// start of the object. One word: with bit 0 set it holds the bits itself,
// otherwise it points to a collector-allocated vector (its word count, then
// the bit words). In either form bit 1 of the first bit word says whether
// there is any pointer unit and bit i + 2 belongs to unit i.

#include <cstddef>
#include <cstdint>

namespace TVgc {
class GC;
}

namespace razuvez {

class TraitsBindings;

class SlotBitmap {
public:
    SlotBitmap() = default;

    // From the slots that hold pointers or atoms, of objects of objectSize bytes.
    void build(TVgc::GC* gc, const TraitsBindings& bindings, uint32_t objectSize);

    bool hasPointerUnits() const { return (firstWord() & 2) != 0; }
    bool isInline() const { return (m_word & 1) != 0; }
    bool isPointerUnit(uint32_t offset) const;
    // The vector of the out-of-line form, for the owner's tracer; null inline.
    const void* vector() const { return isInline() ? nullptr : reinterpret_cast<const void*>(m_word); }

    // Calls visit(offset) for every pointer unit in increasing order.
    template <typename Visit>
    void forEachPointerUnit(Visit&& visit) const
    {
        if (!hasPointerUnits())
            return;
        const uintptr_t* words = bitWords();
        const uint32_t wordCount = isInline() ? 1 : uint32_t(reinterpret_cast<const uintptr_t*>(m_word)[0]);
        for (uint32_t w = 0; w < wordCount; ++w) {
            uintptr_t bits = words[w];
            if (w == 0)
                bits &= ~uintptr_t(3);
            while (bits) {
                const uint32_t bit = uint32_t(__builtin_ctzll(bits));
                visit((w * 64 + bit - 2) * 4);
                bits &= bits - 1;
            }
        }
    }

private:
    const uintptr_t* bitWords() const
    {
        return isInline() ? &m_word : reinterpret_cast<const uintptr_t*>(m_word) + 1;
    }
    uintptr_t firstWord() const { return bitWords()[0]; }

    uintptr_t m_word = 1;
};

} // namespace razuvez
