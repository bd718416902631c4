#pragma once

// Random bytes for seeding the VM, read from the system's random device.

#include <cstddef>

namespace razuvez {

// True only when every one of the length bytes was read; false when the source
// cannot be opened or ends early.
bool readRandomBytes(void* buffer, size_t length);

// Reads from another file from now on (the path must outlive its use); null
// brings back the system's random device.
void setRandomSourcePath(const char* path);

} // namespace razuvez
