#pragma once

// The spin lock every player's surfaces change their lock counts under.

#include "vm/gc/SpinLock.h"

namespace coreplayer {

TVgc::SpinLock& sharedSurfaceLock();

} // namespace coreplayer
