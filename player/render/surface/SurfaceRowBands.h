#pragma once

// Bulk pixel work on a surface cut into bands of whole rows: up to one band
// per idle background worker (at most the CPU count), the last band run by
// the calling thread, which waits for all of them. Bands never share rows.

#include <cstdint>

namespace coreplayer {

// Rows [firstRow, firstRow + rowCount) of the work data describes.
using RowBandJob = void (*)(void* data, int32_t firstRow, int32_t rowCount);

void runInRowBands(int32_t rows, RowBandJob job, void* data);

} // namespace coreplayer
