#pragma once

#include <cstdint>

namespace coreplayer {

// The number of CPUs the system reports, at least 1, asked once. Decisions
// that depend on it (what the bitmap cache may purge, how many bands the
// rasterizer paints at once) are tested on both sides through the override.
int32_t getCpuCount();
// 0 returns to the system's answer.
void overrideCpuCount(int32_t count);

} // namespace coreplayer
