#pragma once

// Bulk pixel work on a surface cut into bands of whole rows: up to one band
// per idle background worker of the platform's pool (at most the CPU
// count), the last band run by the calling thread, which waits for all of
// them. Bands never share rows.

#include <cstdint>

#include "player/core/player/BackgroundWorkerPool.h"

namespace coreplayer {

// kind is the pool's job kind of the work (kJobColorTransformBand or
// kJobPixelCopyBand); job does rows [firstRow, firstRow + rowCount) of what
// data describes.
void runInRowBands(BackgroundJobKind kind, int32_t rows, RowBandJob job, void* data);

} // namespace coreplayer
