/*
 * Describes a bitmap's memory as a conversion target without copying or locking it, so the bitmap
 * must stay locked while the result is used.
 */
#include "player/media/video/BitmapDestination.h"

#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

PixelDestination bitmapDestination(SBitmapCore& bitmap)
{
    PixelDestination destination;
    destination.width = bitmap.width();
    destination.height = bitmap.height();
    destination.rowBytes = bitmap.rowBytes();
    destination.base = bitmap.pixels();
    return destination;
}

} // namespace coreplayer
