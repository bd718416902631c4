/*
 * Fits a full-screen stage into the view and supplies defaults that platform contexts can
 * override. layoutRects takes its sizes from the subclass's virtual getters, fills the caller's
 * rectangles and returns how many letterbox bars it wrote. drawRegion hands its region to the
 * painter the view set, and does nothing without one. The static functions map format numbers and
 * keep no state.
 */
#include "player/core/player/DisplayContext.h"

#include <cmath>
#include <initializer_list>

#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

DisplayContext::DisplayContext() : m_lock(new DisplayGPULock(this)) {}

DisplayContext::~DisplayContext()
{
    delete m_lock;
}

void DisplayContext::setFlags(bool suspended, bool secondFlag)
{
    m_suspended = suspended;
    m_secondFlag = secondFlag;
}

void DisplayContext::bindSecondary(IGPUCompositing* compositing, int32_t value, const SRECT* bounds)
{
    m_secondaryCompositing = compositing;
    m_secondaryValue = value;
    // Null bounds only clear the flag and leave the old rectangle in place, so hasSecondaryBounds
    // must be checked before secondaryBounds is read.
    m_hasSecondaryBounds = bounds != nullptr;
    if (bounds)
        m_secondaryBounds = *bounds;
}

void DisplayContext::drawRegion(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_painter)
        m_painter->paintRegion(SRECT{x, x + width, y, y + height});
}

std::unique_ptr<PlatformBitmap> DisplayContext::createPlatformBitmap(int32_t, int32_t, uint32_t, uint32_t)
{
    return nullptr;
}

bool DisplayContext::setUp()
{
    return true;
}

bool DisplayContext::needsResize(int32_t width, int32_t height)
{
    // A suspended context asks for a resize even at an unchanged size.
    return m_suspended || bitmapWidth() != width || bitmapHeight() != height;
}

int32_t DisplayContext::layoutRects(SRECT* stage, SRECT* content, SRECT* bars, SRECT* viewSize)
{
    int32_t w = bitmapWidth();
    int32_t h = bitmapHeight();
    const SRECT contentRect = fullScreenContentRect();
    const bool fullScreen = viewIsFullScreen();
    if (fullScreen)
        viewPixelSize(&w, &h);
    const int32_t cw = contentRect.xmax - contentRect.xmin;
    const int32_t ch = contentRect.ymax - contentRect.ymin;
    // A content rectangle without area has no aspect to fit: it lays out
    // like none, instead of dividing by zero.
    if (!fullScreen || contentRect.xmin == kEmptyRectMarker || cw <= 0 || ch <= 0) {
        *stage = SRECT{0, w, 0, h};
        *content = *stage;
        if (viewSize)
            *viewSize = *stage;
        return 0;
    }
    if (viewSize)
        *viewSize = SRECT{0, w, 0, h};
    *stage = SRECT{0, cw, 0, ch};
    // The smaller ratio wins, so all the content fits: 400x300 in a 1000x600 view gives sx 2.5 and
    // sy 2, hence e 800, pad 100 and content from x 100 to 900.
    const float sx = float(w) / float(cw);
    const float sy = float(h) / float(ch);
    SRECT before;
    SRECT after;
    if (sx < sy) {
        const int32_t e = static_cast<int32_t>(std::lround(float(ch) * sx));
        // The halving rounds down and the second bar runs to the edge, so an odd remainder of 5
        // splits into 2 and 3 with no gap.
        const int32_t pad = (h - e) / 2;
        *content = SRECT{0, w, pad, pad + e};
        before = SRECT{0, w, 0, pad};
        after = SRECT{0, w, pad + e, h};
    } else {
        const int32_t e = static_cast<int32_t>(std::lround(float(cw) * sy));
        const int32_t pad = (w - e) / 2;
        *content = SRECT{pad, pad + e, 0, h};
        before = SRECT{0, pad, 0, h};
        after = SRECT{pad + e, w, 0, h};
    }
    // Without a bars array the answer is 0 even when strips exist.
    if (!bars)
        return 0;
    int32_t count = 0;
    for (const SRECT& bar : {before, after}) {
        if (bar.xmin < bar.xmax && bar.ymin < bar.ymax)
            bars[count++] = bar;
    }
    return count;
}

bool DisplayContext::surfaceFormatCode(int32_t format, int32_t* code)
{
    static const int32_t kCodes[] = {0, 16, 1, 17, 2, 18, 3, 19, 6};
    // A format out of range leaves *code untouched.
    if (format < 0 || format > 8)
        return false;
    *code = kCodes[format];
    return true;
}

int32_t DisplayContext::surfaceFormatFor(int32_t kind, bool withAlpha)
{
    if (kind < 0 || kind > 3)
        return 5;
    return withAlpha ? kind + 16 : kind;
}

int32_t DisplayContext::pixelFormatBits(int32_t format)
{
    switch (format) {
    case 0:
        return 16;
    case 1:
    case 2:
        return 32;
    default:
        return 0;
    }
}

} // namespace coreplayer
