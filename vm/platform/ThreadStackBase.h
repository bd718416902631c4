#pragma once

namespace TVgc {

// The base (highest address) of the calling thread's stack; null when the
// system cannot tell.
void* threadStackBase();
// The lowest address of the calling thread's stack; null when the system
// cannot tell.
void* threadStackLowest();

} // namespace TVgc
