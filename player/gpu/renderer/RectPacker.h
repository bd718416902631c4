#pragma once

// Rectangles packed into a square page: the free space kept as rectangles
// ordered by area, largest first; a request takes the smallest free
// rectangle that holds it and gives back what is left of it in at most two
// strips, strips of 7 pixels or less being dropped so that no slivers pile
// up.

#include <cstdint>
#include <vector>

#include "player/geom/SRect.h"

namespace coreplayer {

class RectPacker {
public:
    struct Rect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;

        int64_t area() const { return int64_t(width) * height; }
    };

    RectPacker() { reset(0, 0); }
    // One free rectangle of the whole page; nothing used.
    void reset(int32_t width, int32_t height);
    // False when no free rectangle holds width x height.
    bool allocate(int32_t width, int32_t height, Rect& placed);
    // Free space is kept only inside the used extent: a texture sized to
    // the extent has nothing beyond it.
    void trimToExtent();

    // Empty until something is placed.
    const SRECT& usedExtent() const { return m_used; }
    const std::vector<Rect>& freeRects() const { return m_free; }

private:
    static constexpr int32_t kSliver = 7;

    void addFree(const Rect& rect);
    // The rest of the free rectangle beside and below the request, freed.
    void cut(Rect& rect, int32_t width, int32_t height);

    int32_t m_width = 0;
    std::vector<Rect> m_free;
    SRECT m_used;
};

} // namespace coreplayer
