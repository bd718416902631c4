#pragma once

// The VM's monotonic clock and its notion of the page size.

#include <cstdint>

namespace host {
struct MachTimebase;
}

namespace razuvez {

// The device's absolute-time counter, in ticks.
uint64_t monotonicTicks();

// Ticks in one second; computed once at start-up and cached.
uint64_t monotonicTicksPerSecond();

// 10^9 / (numer / denom), in double precision, truncated.
uint64_t ticksPerSecondFor(const host::MachTimebase& timebase);

// 4096 once the clock's start-up initialiser has run, 0 before.
uint32_t vmPageSize();

} // namespace razuvez
