/*
 * Manages the life of a counted block of movie bytes and keeps the collector's account of them in
 * step. Bytes are charged only once the block both owns them and has a collector, and either may
 * come first: replaceOwned and resize charge on taking ownership, setMemoryOwner on gaining a
 * collector. A credit must see the same length as its charge.
 */
#include "player/swf/SwfDataBlock.h"

#include <cstring>
#include <new>

#include "vm/gc/GC.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {
// Dependent memory of movie images is kind 1 of the collector's accounting.
constexpr int kMovieImageMemory = 1;
}

SwfDataBlock* SwfDataBlock::create(uint8_t* data, int32_t length)
{
    auto* block = new (TVgc::systemAlloc(sizeof(SwfDataBlock), TVgc::kSystemAllocZero)) SwfDataBlock;
    block->data = data;
    block->length = length;
    block->refCount = 1;
    return block;
}

void SwfDataBlock::replace(SwfDataBlock** slot, uint8_t* data, int32_t length)
{
    SwfDataBlock* block = create(data, length);
    if (SwfDataBlock* old = *slot) {
        // Copied before the release, which may free the old block.
        block->collector = old->collector;
        old->release();
    }
    *slot = block;
}

void SwfDataBlock::replaceOwned(SwfDataBlock** slot, uint8_t* data, int32_t length)
{
    replace(slot, data, length);
    (*slot)->ownsData = true;
    (*slot)->chargeCollector();
}

void SwfDataBlock::setMemoryOwner(SwfDataBlock** slot, TVgc::GC* owner)
{
    if (!*slot)
        *slot = create(nullptr, 0);
    SwfDataBlock* block = *slot;
    // The first collector stays; a later call does not move the charge to another.
    if (!owner || block->collector)
        return;
    block->collector = owner;
    if (block->ownsData)
        block->chargeCollector();
}

void SwfDataBlock::release()
{
    if (--refCount > 0)
        return;
    clear();
    TVgc::systemFree(this);
}

void SwfDataBlock::clear()
{
    if (ownsData) {
        creditCollector();
        TVgc::systemFree(data);
    }
    data = nullptr;
    length = 0;
    ownsData = false;
    collector = nullptr;
    refCount = 0;
}

bool SwfDataBlock::resize(int32_t newLength, int32_t kept)
{
    auto* bytes = static_cast<uint8_t*>(
        TVgc::systemAlloc(static_cast<size_t>(newLength), TVgc::kSystemAllocZero | TVgc::kSystemAllocCanFail));
    if (!bytes)
        return false;
    // kept must exceed neither the old data nor newLength.
    if (kept > 0)
        std::memcpy(bytes, data, static_cast<size_t>(kept));
    if (ownsData) {
        // Credited while length is still the old one, since chargedBytes computes from it.
        creditCollector();
        TVgc::systemFree(data);
    }
    data = bytes;
    length = newLength;
    ownsData = true;
    chargeCollector();
    return true;
}

uint8_t* SwfDataBlock::takeData()
{
    if (!ownsData || refCount != 1)
        return nullptr;
    uint8_t* bytes = data;
    creditCollector();
    // With ownership dropped, release neither credits the collector a second time nor frees the
    // bytes, which now belong to the caller.
    ownsData = false;
    data = nullptr;
    release();
    return bytes;
}

void SwfDataBlock::chargeCollector()
{
    if (collector && chargedBytes())
        collector->addDependentMemory(chargedBytes(), kMovieImageMemory);
}

void SwfDataBlock::creditCollector()
{
    if (collector && chargedBytes())
        collector->removeDependentMemory(chargedBytes(), kMovieImageMemory);
}

} // namespace coreplayer
