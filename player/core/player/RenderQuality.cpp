/*
 * Maps the quality number to its name; bestQuality matters only at 2, and numbers outside 0 to 4
 * give null.
 */
#include "player/core/player/RenderQuality.h"

namespace coreplayer {

const char* RenderQuality::name() const
{
    switch (quality) {
    case 0:
        return "LOW";
    case 1:
        return "MEDIUM";
    case 2:
        return bestQuality ? "BEST" : "HIGH";
    case 3:
        return "8X8";
    case 4:
        return "16X16";
    default:
        return nullptr;
    }
}

} // namespace coreplayer
