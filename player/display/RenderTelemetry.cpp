/*
 * Turns an object's painted area from device units into pixels and hands it to reportRegion; the
 * object itself is not used here.
 */
#include "player/display/RenderTelemetry.h"

#include "player/render/raster/REdge.h"

namespace coreplayer {

void RenderTelemetry::reportObjectRegion(const char* name, SObject&, const SRECT& device, int32_t factor,
                                         uint64_t startTime, bool stageSpace)
{
    SRECT pixels = device;
    // Integer division cuts towards zero: 7 at factor 4 gives 1.
    if (stageSpace)
        pixels = SRECT{device.xmin / factor, device.xmax / factor, device.ymin / factor, device.ymax / factor};
    else
        divideRectByFactor(pixels, factor);
    reportRegion(name, pixels, startTime);
}

} // namespace coreplayer
