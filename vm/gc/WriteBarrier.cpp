#include "vm/gc/WriteBarrier.h"

#include <algorithm>
#include <cstring>

namespace TVgc {

namespace {

// A large object is scanned in pieces: a pointer moved from a piece still
// waiting into one already scanned would be missed, so the object is traced again.
void regrayIfLargeAndBlack(GC* gc, void* object)
{
    if (gc->isMarking() && GC::holdsPointers(object) && GC::sizeOf(object) > GC::kMaxSmallSize)
        barrier::regrayIfBlack(gc, object);
}

} // namespace

void GC::regrayContaining(GC* gc, const void* address)
{
    // Outside a mark, blocks waiting for the lazy sweep still carry marks that
    // must not be turned gray. Memory outside the collector has no container.
    if (!gc->isMarking())
        return;
    if (const void* container = gc->findObjectStart(address))
        barrier::regrayIfBlack(gc, container);
}

void GC::movePointers(GC* gc, void* object, size_t targetOffset, size_t sourceOffset, size_t count, bool zero)
{
    if (targetOffset == sourceOffset || count == 0)
        return;
    regrayIfLargeAndBlack(gc, object);
    uintptr_t* words = static_cast<uintptr_t*>(object);
    std::memmove(words + targetOffset, words + sourceOffset, count * sizeof(uintptr_t));
    if (!zero)
        return;
    const size_t begin = targetOffset > sourceOffset ? sourceOffset : std::max(sourceOffset, targetOffset + count);
    const size_t end = targetOffset > sourceOffset ? std::min(sourceOffset + count, targetOffset) : sourceOffset + count;
    std::memset(words + begin, 0, (end - begin) * sizeof(uintptr_t));
}

void GC::reversePointers(GC* gc, void* object, size_t offset, size_t count)
{
    if (count <= 1)
        return;
    regrayIfLargeAndBlack(gc, object);
    uintptr_t* words = static_cast<uintptr_t*>(object) + offset;
    std::reverse(words, words + count);
}

} // namespace TVgc
