/*
 * Keeps a solid fill's translucent flag in step with its colour: an alpha byte below 0xff sets it.
 */
#include "player/gpu/renderer/GpuSolidFill.h"

namespace coreplayer {

void GpuSolidFill::setArgb(uint32_t value)
{
    argb = value;
    translucent = (value >> 24) < 0xff;
}

} // namespace coreplayer
