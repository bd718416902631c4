#pragma once

#include <cstdint>

namespace vyr {

// Host ticks to nanoseconds, with the time base read once.
uint64_t hostTicksToNanoseconds(uint64_t ticks);
uint64_t hostNanosecondsNow();

} // namespace vyr
