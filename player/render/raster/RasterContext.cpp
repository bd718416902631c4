#include "player/render/raster/RasterContext.h"

#include "player/render/raster/RasterTables.h"

namespace coreplayer {

RasterContext::RasterContext()
{
    initRasterTables();
    m_row.ditherFlag = true;
}

void RasterContext::attachDestination(uint8_t* pixels, int32_t rowBytes, int32_t height, int32_t kind)
{
    m_row.attach(pixels, rowBytes, height, kind);
}

} // namespace coreplayer
