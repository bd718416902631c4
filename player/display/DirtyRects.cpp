/*
 * Keeps a short list of rectangles to redraw, merging two of them where one larger rectangle
 * covers less than the pair added up, and cutting up pairs that still overlap. The merge choice
 * reads the areas stored by append and by earlier merges instead of working them out again.
 * Rectangles that merely share an edge do not count as overlapping here.
 */
#include "player/display/DirtyRects.h"

#include <algorithm>
#include <climits>

namespace coreplayer {

int32_t DirtyRects::area(const SRECT& r)
{
    // Unsigned arithmetic makes an overflow wrap instead of being undefined: 65536 by 65536 gives
    // 0.
    const uint32_t width = static_cast<uint32_t>(r.xmax) - static_cast<uint32_t>(r.xmin);
    const uint32_t height = static_cast<uint32_t>(r.ymax) - static_cast<uint32_t>(r.ymin);
    return static_cast<int32_t>(width * height);
}

SRECT DirtyRects::unionOf(const SRECT& a, const SRECT& b)
{
    SRECT out;
    SRECT::unionWith(out, a, b);
    return out;
}

bool DirtyRects::touches(const SRECT& r, const SRECT& s)
{
    return !r.isEmpty() && r.xmin <= s.xmax && s.xmin <= r.xmax && r.ymin <= s.ymax && s.ymin <= r.ymax;
}

bool DirtyRects::overlapsStrictly(const SRECT& r, const SRECT& s)
{
    return r.xmin < s.xmax && s.xmin < r.xmax && r.ymin < s.ymax && s.ymin < r.ymax;
}

SRECT DirtyRects::dividedByFactor(const SRECT& r, int32_t factor)
{
    if (r.isEmpty() || factor <= 1)
        return r;
    // Integer division rounds toward zero, so each sign needs its own formula to round outwards.
    // With factor 4, the edges -5 and 5 become -2 and 2; plain division would give -1 and 1 and
    // lose a covered strip.
    auto down = [factor](int32_t v) { return v >= 0 ? v / factor : -((-v + factor - 1) / factor); };
    auto up = [factor](int32_t v) { return v >= 0 ? (v + factor - 1) / factor : -(-v / factor); };
    return SRECT{down(r.xmin), up(r.xmax), down(r.ymin), up(r.ymax)};
}

void DirtyRects::append(const SRECT& r)
{
    m_rects[m_count] = r;
    m_areas[m_count] = area(r);
    ++m_count;
}

// Wastes are compared in 32-bit arithmetic, the earlier pair winning a tie.
bool DirtyRects::mergeCheapestPair(bool force)
{
    // Unforced, only a negative waste qualifies. Two 10 by 10 squares offset sideways by 5 waste
    // 150 - 200 = -50 and merge; two that share a full edge waste 0 and stay apart.
    int32_t threshold = force ? INT32_MAX : 0;
    int32_t keptI = -1;
    int32_t keptJ = -1;
    for (int32_t i = 0; i < m_count; ++i) {
        for (int32_t j = i + 1; j < m_count; ++j) {
            const uint32_t waste = static_cast<uint32_t>(area(unionOf(m_rects[i], m_rects[j])))
                - static_cast<uint32_t>(m_areas[i]) - static_cast<uint32_t>(m_areas[j]);
            if (static_cast<int32_t>(waste) < threshold) {
                threshold = static_cast<int32_t>(waste);
                keptI = i;
                keptJ = j;
            }
        }
    }
    if (keptI < 0)
        return false;
    m_rects[keptI] = unionOf(m_rects[keptI], m_rects[keptJ]);
    m_areas[keptI] = area(m_rects[keptI]);
    // keptJ is greater than keptI, so the removal does not move the merged entry.
    removeAt(keptJ);
    return true;
}

void DirtyRects::removeAt(int32_t j)
{
    for (int32_t k = j; k + 1 < m_count; ++k) {
        m_rects[k] = m_rects[k + 1];
        m_areas[k] = m_areas[k + 1];
    }
    --m_count;
}

void DirtyRects::consolidate()
{
    // Each merge drops one entry, so this loop ends.
    while (mergeCheapestPair(false)) {
    }
    for (int32_t i = 0; i < m_count; ++i) {
        for (int32_t j = i + 1; j < m_count; ++j) {
            if (overlapsStrictly(m_rects[i], m_rects[j]))
                splitIntoBands(i, j);
        }
    }
}

// The pair becomes the overlap band joined to the strip above it or to the
// strip below it, whichever covers less beyond what the pair covered.
void DirtyRects::splitIntoBands(int32_t i, int32_t j)
{
    const SRECT a = m_rects[i];
    const SRECT b = m_rects[j];
    const SRECT& upper = a.ymin < b.ymin ? a : b;
    const SRECT& lower = a.ymax < b.ymax ? b : a;
    const int32_t overlapTop = std::max(a.ymin, b.ymin);
    const int32_t overlapBottom = std::min(a.ymax, b.ymax);
    const int32_t left = std::min(a.xmin, b.xmin);
    const int32_t right = std::max(a.xmax, b.xmax);
    const int32_t top = std::min(a.ymin, b.ymin);
    const int32_t bottom = std::max(a.ymax, b.ymax);
    const SRECT topStrip{upper.xmin, upper.xmax, top, overlapTop};
    const SRECT band{left, right, overlapTop, overlapBottom};
    const SRECT bottomStrip{lower.xmin, lower.xmax, overlapBottom, bottom};
    const SRECT topWithBand{left, right, top, overlapBottom};
    const SRECT bandWithBottom{left, right, overlapTop, bottom};
    // Each gain is minus the area the join adds. For x 0-10, y 0-10 and x 8-28, y 8-48, gainA is
    // 80 + 56 - 280 = -144 and gainB is 56 + 760 - 1120 = -304, so the results are x 0-28, y 0-10
    // and x 8-28, y 10-48.
    const int64_t gainA = int64_t(area(topStrip)) + area(band) - area(topWithBand);
    const int64_t gainB = int64_t(area(band)) + area(bottomStrip) - area(bandWithBottom);
    if (gainA > gainB) {
        m_rects[i] = topWithBand;
        m_rects[j] = bottomStrip;
    } else {
        m_rects[i] = topStrip;
        m_rects[j] = bandWithBottom;
    }
}

} // namespace coreplayer
