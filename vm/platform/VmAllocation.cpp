/*
 * Forwards to the C library's heap; a failed allocation comes back as null.
 */
#include "vm/platform/VmAllocation.h"

#include <cstdlib>

namespace razuvez {

void* vmMalloc(size_t size)
{
    return std::malloc(size);
}

void vmFree(void* pointer)
{
    std::free(pointer);
}

} // namespace razuvez
