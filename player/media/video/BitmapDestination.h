#pragma once

// A 32-bit bitmap as the place decoders convert pictures into.

#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class SBitmapCore;

// The bitmap's size, row bytes and pixels, top row first; the pixels are
// null unless the bitmap is locked.
PixelDestination bitmapDestination(SBitmapCore& bitmap);

} // namespace coreplayer
