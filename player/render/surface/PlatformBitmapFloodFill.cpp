// The seed fill of platform surfaces: scan lines filled left and right of
// a segment of the row before, the rows above and below reached through a
// stack of pending segments of one fixed block.

#include <algorithm>
#include <cstddef>

#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// A run of the row y whose neighbours in row y + dy are to be filled.
struct FillSegment {
    int32_t y;
    int32_t xLeft;
    int32_t xRight;
    int32_t dy;
};
static_assert(sizeof(FillSegment) == 16);

// 256,000 bytes: a region of more branches stops where the stack is full.
constexpr int32_t kMaxPendingSegments = 16000;

class SeedFill {
public:
    SeedFill(uint8_t* pixels, int32_t rowBytes, const SRECT& area, uint32_t target, uint32_t fill,
             FillSegment* stack, SRECT& changed)
        : m_pixels(pixels), m_rowBytes(rowBytes), m_area(area), m_target(target), m_fill(fill), m_stack(stack),
          m_changed(changed)
    {
    }

    // The seed's row is filled upwards first and its column downwards
    // after: one seed segment alone would reach the row above only where
    // the seed's run leaks past the seed on either side.
    bool run(int32_t x, int32_t y)
    {
        push(y, x, x, 1);
        push(y + 1, x, x, -1);
        while (m_count > 0 && !m_stackFull) {
            const FillSegment segment = m_stack[--m_count];
            fillSegment(segment);
        }
        return m_filledAny;
    }

private:
    uint32_t* row(int32_t y) const
    {
        return reinterpret_cast<uint32_t*>(m_pixels + ptrdiff_t(y - m_area.ymin) * m_rowBytes) - m_area.xmin;
    }

    bool qualifies(const uint32_t* pixels, int32_t x) const
    {
        return x >= m_area.xmin && x < m_area.xmax && pixels[x] == m_target && pixels[x] != m_fill;
    }

    void push(int32_t y, int32_t xLeft, int32_t xRight, int32_t dy)
    {
        const int32_t filledRow = y + dy;
        if (filledRow < m_area.ymin || filledRow >= m_area.ymax)
            return;
        if (m_count == kMaxPendingSegments) {
            m_stackFull = true;
            return;
        }
        m_stack[m_count++] = {y, xLeft, xRight, dy};
    }

    void paint(uint32_t* pixels, int32_t x, int32_t y)
    {
        pixels[x] = m_fill;
        SRECT::unionWith(m_changed, m_changed, {x, x + 1, y, y + 1});
        m_filledAny = true;
    }

    void fillSegment(const FillSegment& segment)
    {
        const int32_t y = segment.y + segment.dy;
        uint32_t* pixels = row(y);
        int32_t x = segment.xLeft;
        while (qualifies(pixels, x))
            paint(pixels, x--, y);
        int32_t left = x + 1;
        bool filling = x < segment.xLeft;
        if (filling) {
            if (left < segment.xLeft)
                push(y, left, segment.xLeft, -segment.dy);
            x = segment.xLeft + 1;
        }
        while (true) {
            if (filling) {
                while (qualifies(pixels, x))
                    paint(pixels, x++, y);
                push(y, left, x - 1, segment.dy);
                if (x > segment.xRight + 1)
                    push(y, segment.xRight + 1, x - 1, -segment.dy);
            }
            for (++x; x <= segment.xRight && !qualifies(pixels, x); ++x) {
            }
            if (x > segment.xRight)
                return;
            left = x;
            filling = true;
        }
    }

    uint8_t* m_pixels;
    int32_t m_rowBytes;
    SRECT m_area;
    uint32_t m_target;
    uint32_t m_fill;
    FillSegment* m_stack;
    SRECT& m_changed;
    int32_t m_count = 0;
    bool m_stackFull = false;
    bool m_filledAny = false;
};

} // namespace

bool PlatformBitmap::floodFill(PlatformBitmap* surface, const SRECT& rect, int32_t x, int32_t y, uint32_t colour,
                               SRECT& changed)
{
    if (!surface || !surface->isValid() || platformBitsPerPixel(surface->format()) != 32)
        return false;
    const SRECT area{std::max(rect.xmin, 0), std::min(rect.xmax, surface->width()), std::max(rect.ymin, 0),
                     std::min(rect.ymax, surface->height())};
    if (x < area.xmin || x >= area.xmax || y < area.ymin || y >= area.ymax)
        return false;
    auto* stack = static_cast<FillSegment*>(
        TVgc::systemAlloc(sizeof(FillSegment) * kMaxPendingSegments, TVgc::kSystemAllocCanFail));
    if (!stack)
        return false;
    bool filled = false;
    if (surface->lock(&area)) {
        int32_t rowBytes = 0;
        if (uint8_t* pixels = pixelAddress(*surface, area, &rowBytes)) {
            const auto* seedRow = reinterpret_cast<const uint32_t*>(pixels + ptrdiff_t(y - area.ymin) * rowBytes);
            const uint32_t target = seedRow[x - area.xmin];
            const uint32_t fill = surface->format() == kPlatformOpaque32 ? colour | 0xff000000 : colour;
            filled = SeedFill(pixels, rowBytes, area, target, fill, stack, changed).run(x, y);
        }
        surface->unlock(false);
    }
    TVgc::systemFree(stack);
    return filled;
}

} // namespace coreplayer
