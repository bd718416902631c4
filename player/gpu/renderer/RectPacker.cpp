#include "player/gpu/renderer/RectPacker.h"

#include <algorithm>
#include <cstddef>

namespace coreplayer {

void RectPacker::reset(int32_t width, int32_t height)
{
    m_width = width;
    m_free.clear();
    m_used.setEmpty();
    if (width > 0 && height > 0)
        m_free.push_back(Rect{0, 0, width, height});
}

void RectPacker::addFree(const Rect& rect)
{
    const auto at = std::find_if(m_free.begin(), m_free.end(), [&](const Rect& free) { return free.area() < rect.area(); });
    m_free.insert(at, rect);
}

bool RectPacker::allocate(int32_t width, int32_t height, Rect& placed)
{
    const int64_t wanted = int64_t(width) * height;
    std::ptrdiff_t chosen = -1;
    for (size_t i = 0; i < m_free.size() && m_free[i].area() >= wanted; ++i) {
        if (m_free[i].width >= width && m_free[i].height >= height)
            chosen = std::ptrdiff_t(i);
    }
    if (chosen < 0)
        return false;
    Rect rect = m_free[size_t(chosen)];
    m_free.erase(m_free.begin() + chosen);
    cut(rect, width, height);
    SRECT::unionWith(m_used, m_used, SRECT{rect.x, rect.x + rect.width, rect.y, rect.y + rect.height});
    placed = rect;
    return true;
}

// The first cut goes across the longer leftover, or across the whole page's
// width when a strip below is worth keeping; the second cut the other way.
void RectPacker::cut(Rect& rect, int32_t width, int32_t height)
{
    const int32_t spareHeight = rect.height - height, spareWidth = rect.width - width;
    const bool below = int64_t(spareHeight) * rect.width >= int64_t(spareWidth) * rect.height
                       || (spareHeight > kSliver && rect.width == m_width);
    const auto cutBelow = [&] {
        if (rect.height - height > kSliver)
            addFree(Rect{rect.x, rect.y + height, rect.width, rect.height - height});
        rect.height = height;
    };
    const auto cutBeside = [&] {
        if (rect.width - width > kSliver)
            addFree(Rect{rect.x + width, rect.y, rect.width - width, rect.height});
        rect.width = width;
    };
    if (below) {
        cutBelow();
        cutBeside();
    } else {
        cutBeside();
        cutBelow();
    }
}

// Cut to the extent rather than dropped whole: every free rectangle reaches
// the page's right and bottom edges, so dropping those that pass the
// extent would leave a drawn page no room for good.
void RectPacker::trimToExtent()
{
    if (m_used.isEmpty())
        return;
    std::vector<Rect> kept;
    for (Rect free : m_free) {
        free.width = std::min(free.x + free.width, m_used.xmax) - free.x;
        free.height = std::min(free.y + free.height, m_used.ymax) - free.y;
        if (free.width > kSliver && free.height > kSliver)
            kept.push_back(free);
    }
    m_free.clear();
    for (const Rect& free : kept)
        addFree(free);
}

} // namespace coreplayer
