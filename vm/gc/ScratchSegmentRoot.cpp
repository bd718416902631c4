/*
 * Hands out zeroed blocks that the collector treats as roots for as long as they exist. A hidden
 * pointer in front of the returned memory leads back to the block's root, so freeRootedScratch
 * needs nothing but the address, which must be one that allocRootedScratch returned.
 */
#include "vm/gc/ScratchSegmentRoot.h"

#include <cstdint>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace TVgc {

namespace {

constexpr size_t kHeaderBytes = sizeof(void*);
constexpr size_t kMaxRootedScratch = 0xfffffffe;

} // namespace

ScratchSegmentRoot::ScratchSegmentRoot(GC* gc, void* block, size_t size)
    : GCRoot(gc, block, size, DynamicSize{}), m_block(block), m_blockSize(size)
{
}

void* GC::allocRootedScratch(size_t bytes)
{
    // The first test keeps the sum in the second from wrapping. With 8-byte pointers the largest
    // accepted request is 4294967286 bytes.
    if (bytes > SIZE_MAX - kHeaderBytes || bytes + kHeaderBytes > kMaxRootedScratch)
        GCHeap::failTooLarge();
    char* block = static_cast<char*>(systemAlloc(bytes + kHeaderBytes, kSystemAllocZero));
    ScratchSegmentRoot* root = new ScratchSegmentRoot(this, block + kHeaderBytes, bytes);
    linkScratchSegment(root);
    *reinterpret_cast<ScratchSegmentRoot**>(block) = root;
    return block + kHeaderBytes;
}

void GC::freeRootedScratch(void* memory)
{
    char* block = static_cast<char*>(memory) - kHeaderBytes;
    ScratchSegmentRoot* root = *reinterpret_cast<ScratchSegmentRoot**>(block);
    unlinkScratchSegment(root);
    // The root goes before the block, so that it never covers memory already given back.
    delete root;
    systemFree(block);
}

void GC::linkScratchSegment(ScratchSegmentRoot* root)
{
    root->m_prevSegment = nullptr;
    root->m_nextSegment = m_scratchSegments;
    if (m_scratchSegments)
        m_scratchSegments->m_prevSegment = root;
    m_scratchSegments = root;
}

void GC::unlinkScratchSegment(ScratchSegmentRoot* root)
{
    // A root that is not in the list matches neither case, which leaves the list head alone.
    if (root->m_prevSegment)
        root->m_prevSegment->m_nextSegment = root->m_nextSegment;
    else if (m_scratchSegments == root)
        m_scratchSegments = root->m_nextSegment;
    if (root->m_nextSegment)
        root->m_nextSegment->m_prevSegment = root->m_prevSegment;
    root->m_nextSegment = root->m_prevSegment = nullptr;
}

} // namespace TVgc
