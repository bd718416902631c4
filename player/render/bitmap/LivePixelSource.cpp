/*
 * Keeps one row of pixels per slot with the key it was filled for. Growing resets the slot, so
 * rowBuffer has to run before needsRow, or the key just recorded is lost.
 */
#include "player/render/bitmap/LivePixelSource.h"

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

LivePixelSource::~LivePixelSource()
{
    for (RowCache& row : m_rows)
        TVgc::systemFree(row.pixels);
}

uint32_t* LivePixelSource::rowBuffer(int32_t count, int32_t slot)
{
    RowCache& row = m_rows[slot];
    if (count <= row.capacity)
        return row.pixels;
    TVgc::systemFree(row.pixels);
    // Clears capacity and held too, so a failed allocation leaves an empty slot.
    row = RowCache{};
    row.pixels = static_cast<uint32_t*>(TVgc::systemAlloc(size_t(count) * sizeof(uint32_t), TVgc::kSystemAllocCanFail));
    row.capacity = row.pixels ? count : 0;
    return row.pixels;
}

bool LivePixelSource::needsRow(uint64_t key, int32_t count, int32_t slot)
{
    RowCache& row = m_rows[slot];
    if (row.held && row.key == key && row.count >= count)
        return false;
    row.held = true;
    row.key = key;
    row.count = count;
    return true;
}

void LivePixelSource::forgetRows()
{
    for (RowCache& row : m_rows)
        row.held = false;
}

} // namespace coreplayer
