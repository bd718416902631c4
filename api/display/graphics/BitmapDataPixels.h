#pragma once

// What the natives of BitmapData share: its player, its whole rectangle,
// script rectangles cut to it, and the conversions between the script's
// straight colours and the stored words.

#include <algorithm>
#include <cstdint>

#include "api/geom/RectangleObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api::bitmap_pixels {

inline CorePlayer& playerOf(razuvez::MethodEnv* env)
{
    return *PlayerToplevel::from(env->toplevel())->playerCore()->player();
}

inline SRECT wholeBitmap(const BitmapDataCore& core)
{
    return {0, core.getWidth(), 0, core.getHeight()};
}

// A script rectangle rounded to whole pixels and cut to the bitmap; empty
// (xmin == xmax) when nothing of it is left.
inline SRECT clippedRect(const RectangleObject* rect, const BitmapDataCore& core)
{
    const SRECT given = rect->toIntegerRect();
    SRECT clipped{std::clamp(given.xmin, 0, core.getWidth()), std::clamp(given.xmax, 0, core.getWidth()),
                  std::clamp(given.ymin, 0, core.getHeight()), std::clamp(given.ymax, 0, core.getHeight())};
    if (clipped.xmin >= clipped.xmax || clipped.ymin >= clipped.ymax)
        clipped = {0, 0, 0, 0};
    return clipped;
}

inline bool isEmptyArea(const SRECT& r)
{
    return r.xmin >= r.xmax || r.ymin >= r.ymax;
}

inline uint32_t pixelCount(const SRECT& r)
{
    return uint32_t(r.xmax - r.xmin) * uint32_t(r.ymax - r.ymin);
}

// How setPixel32 and the transfers into the bitmap store a straight colour.
inline uint32_t storedWord(bool transparent, uint32_t argb)
{
    return transparent ? premultiplyArgb(argb | 0xff000000, argb >> 24) : argb | 0xff000000;
}

// How getPixel32 and the transfers out of the bitmap read a stored word.
inline uint32_t straightWord(bool transparent, uint32_t word)
{
    return transparent ? unpremultiplyArgb(word) : word;
}

} // namespace coreplayer::api::bitmap_pixels
