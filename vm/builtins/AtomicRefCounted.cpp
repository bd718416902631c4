/*
 * Takes zero-filled memory for atomically counted objects from the FixedMalloc instance and gives
 * it back there.
 */
#include "vm/builtins/AtomicRefCounted.h"

#include "vm/gc/FixedMalloc.h"

namespace razuvez {

void* AtomicRefCounted::operator new(size_t size)
{
    return TVgc::FixedMalloc::instance()->alloc(size, TVgc::FixedMalloc::kZero);
}

void AtomicRefCounted::operator delete(void* object) { TVgc::FixedMalloc::instance()->free(object); }

} // namespace razuvez
