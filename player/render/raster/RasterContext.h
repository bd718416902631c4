#pragma once

// The scan converter's state for one target. For now it holds what fills
// read when they are prepared and painted: the destination row, the movie's
// version and the band the context paints; edges, runs and allocators join
// it with the scan converter.

#include <cstdint>

#include "player/render/raster/PixelRows.h"

namespace coreplayer {

class RasterContext {
public:
    RasterContext();
    RasterContext(const RasterContext&) = delete;
    RasterContext& operator=(const RasterContext&) = delete;

    // Paints into the pixels of a destination of the given kind (locked by
    // the caller for as long as the context paints); null detaches it.
    void attachDestination(uint8_t* pixels, int32_t rowBytes, int32_t height, int32_t kind);
    bool hasDestination() const { return m_row.pixels != nullptr; }

    RasterRowState& row() { return m_row; }
    int32_t surfaceFormat() const { return m_row.surfaceFormat; }

    int32_t swfVersion() const { return m_swfVersion; }
    void setSwfVersion(int32_t version) { m_swfVersion = version; }
    // Alpha and erase also act on fills in no layer group: set while
    // painting for a GPU upload.
    bool topLevelAlphaErase() const { return m_topLevelAlphaErase; }
    void setTopLevelAlphaErase(bool on) { m_topLevelAlphaErase = on; }
    // -1 on the main context, else the band it paints.
    int32_t bandIndex() const { return m_bandIndex; }

private:
    RasterRowState m_row;
    int32_t m_swfVersion = 0;
    int32_t m_bandIndex = -1;
    bool m_topLevelAlphaErase = false;
};

} // namespace coreplayer
