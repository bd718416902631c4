/*
 * Records which 4-byte units of an object hold references, so that they can be found without the
 * bindings. build looks for a pointer slot first, then picks the inline word or a vector by object
 * size; isPointerUnit reads either form.
 */
#include "vm/abc/SlotBitmap.h"

#include "vm/abc/TraitsBindings.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr uint32_t kBitsPerWord = 64;
constexpr uint32_t kHasPointersBit = 2;

// Offset 16 is unit 4 and so bit 6; the two low bits are flags.
uint32_t bitOfOffset(uint32_t offset) { return offset / 4 + 2; }

} // namespace

void SlotBitmap::build(TVgc::GC* gc, const TraitsBindings& bindings, uint32_t objectSize)
{
    bool anyPointer = false;
    for (uint32_t i = 0; i < bindings.slotCount() && !anyPointer; ++i)
        anyPointer = holdsPointer(bindings.slotStorage(i));
    if (!anyPointer) {
        m_word = 1;
        return;
    }
    // An object of 244 bytes needs 64 bits and stays inline; 248 bytes need 65 and so a two-word
    // vector, whose aligned address has bit 0 clear.
    const uint32_t bitCount = bitOfOffset(objectSize) + 1;
    const uint32_t wordCount = (bitCount + kBitsPerWord - 1) / kBitsPerWord;
    uintptr_t* words = &m_word;
    m_word = 1;
    if (wordCount > 1) {
        auto* vector = static_cast<uintptr_t*>(gc->allocate((wordCount + 1) * sizeof(uintptr_t), TVgc::GC::Zero));
        vector[0] = wordCount;
        words = vector + 1;
        m_word = reinterpret_cast<uintptr_t>(vector);
    }
    words[0] |= kHasPointersBit;
    for (uint32_t i = 0; i < bindings.slotCount(); ++i) {
        if (!holdsPointer(bindings.slotStorage(i)))
            continue;
        const uint32_t bit = bitOfOffset(bindings.slotOffset(i));
        words[bit / kBitsPerWord] |= uintptr_t(1) << (bit % kBitsPerWord);
    }
}

bool SlotBitmap::isPointerUnit(uint32_t offset) const
{
    const uint32_t bit = bitOfOffset(offset);
    if (isInline())
        return bit < kBitsPerWord && ((m_word >> bit) & 1) != 0;
    const uintptr_t* vector = reinterpret_cast<const uintptr_t*>(m_word);
    if (bit / kBitsPerWord >= vector[0])
        return false;
    return ((vector[1 + bit / kBitsPerWord] >> (bit % kBitsPerWord)) & 1) != 0;
}

} // namespace razuvez
