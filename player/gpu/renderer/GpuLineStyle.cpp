/*
 * Turns an 8.8 miter limit into a float: 640 becomes 2.5, 128 becomes 1.
 */
#include "player/gpu/renderer/GpuLineStyle.h"

#include <algorithm>

namespace coreplayer {

void GpuLineStyle::setMiterLimit(uint32_t factor)
{
    miterLimit = static_cast<float>(std::max<uint32_t>(factor, 256)) / 256.0f;
}

} // namespace coreplayer
