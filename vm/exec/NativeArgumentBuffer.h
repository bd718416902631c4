#pragma once

// The 8-byte slots of one native call: on the machine stack up to
// kStackBytes, beyond that on the collector's scratch stack, which is rooted
// so that the pointers and atoms in the slots stay alive. A script error
// that leaves the call early unwinds the scratch stack through its TryFrame.

#include <cstddef>
#include <cstdint>

#include "vm/gc/ScratchStack.h"

namespace TVgc {
class GC;
}

namespace razuvez {

class NativeArgumentBuffer {
public:
    static constexpr size_t kStackBytes = 4000;

    // Stops the process through the page heap when the size needs more than
    // 32 bits.
    NativeArgumentBuffer(TVgc::GC* gc, uint64_t slotCount);
    ~NativeArgumentBuffer();
    NativeArgumentBuffer(const NativeArgumentBuffer&) = delete;
    NativeArgumentBuffer& operator=(const NativeArgumentBuffer&) = delete;

    uint64_t* slots() const { return m_slots; }
    bool onScratchStack() const { return m_mark.gc != nullptr; }

private:
    uint64_t* m_slots;
    TVgc::ScratchMark m_mark;
    alignas(16) uint64_t m_stackSlots[kStackBytes / sizeof(uint64_t)];
};

} // namespace razuvez
