#pragma once

// The C-library allocation under the VM's own allocation wrappers; the
// out-of-memory retry lies above these.

#include <cstddef>

namespace razuvez {

void* vmMalloc(size_t size);
void vmFree(void* pointer);

} // namespace razuvez
