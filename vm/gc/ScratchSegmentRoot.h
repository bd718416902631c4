#pragma once

#include <cstddef>

#include "vm/gc/GCRoot.h"

namespace TVgc {

// The root of a block of rooted scratch memory (or of a blocked thread's
// stack): scanned in the final mark's dynamic pass, and pinned from by the
// zero-count reaper, which walks the collector's list of these roots.
class ScratchSegmentRoot : public GCRoot {
public:
    ScratchSegmentRoot(GC* gc, void* block, size_t size);

    void* blockStart() const { return m_block; }
    size_t blockSize() const { return m_blockSize; }
    ScratchSegmentRoot* nextSegment() const { return m_nextSegment; }

private:
    friend class GC;

    void* m_block;
    size_t m_blockSize;
    ScratchSegmentRoot* m_nextSegment = nullptr;
    ScratchSegmentRoot* m_prevSegment = nullptr;
};

} // namespace TVgc
