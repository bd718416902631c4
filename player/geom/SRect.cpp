#include "player/geom/SRect.h"

#include <algorithm>
#include <cstdint>

#include "player/geom/FixedPoint.h"

namespace coreplayer {

SPOINT SRECT::getCorner(const SRECT& r, int32_t index)
{
    const int32_t mx = (r.xmin + r.xmax) >> 1;
    const int32_t my = (r.ymin + r.ymax) >> 1;
    switch (index) {
    case 0:
        return {r.xmin, r.ymax};
    case 1:
        return {r.xmax, r.ymax};
    case 2:
        return {r.xmax, r.ymin};
    case 3:
        return {r.xmin, r.ymin};
    case 4:
        return {mx, r.ymax};
    case 5:
        return {r.xmax, my};
    case 6:
        return {mx, r.ymin};
    case 7:
        return {r.xmin, my};
    default:
        return {mx, my};
    }
}

void SRECT::setMaximal(SRECT& r)
{
    r = SRECT{-4194304, 4194303, -4194304, 4194303};
}

namespace {

// (move · size) / fromSize with the product kept to 32 bits, as the
// rectangle arithmetic wraps.
int32_t scaledMove(int64_t move, int64_t size, int64_t fromSize)
{
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(move * size));
    return static_cast<int32_t>(product / (fromSize ? fromSize : 1));
}

} // namespace

void SRECT::mapEdges(SRECT& r, const SRECT& from, const SRECT& to)
{
    const int64_t width = int64_t{r.xmax} - r.xmin;
    const int64_t height = int64_t{r.ymax} - r.ymin;
    const int64_t fromWidth = int64_t{from.xmax} - from.xmin;
    const int64_t fromHeight = int64_t{from.ymax} - from.ymin;
    r.xmin += scaledMove(int64_t{to.xmin} - from.xmin, width, fromWidth);
    r.xmax += scaledMove(int64_t{to.xmax} - from.xmax, width, fromWidth);
    r.ymin += scaledMove(int64_t{to.ymin} - from.ymin, height, fromHeight);
    r.ymax += scaledMove(int64_t{to.ymax} - from.ymax, height, fromHeight);
}

void SRECT::interpolate(const SRECT& r0, const SRECT& r1, int32_t ratio, SRECT& out)
{
    out.xmin = r0.xmin + fixedMul(ratio, r1.xmin - r0.xmin);
    out.xmax = r0.xmax + fixedMul(ratio, r1.xmax - r0.xmax);
    out.ymin = r0.ymin + fixedMul(ratio, r1.ymin - r0.ymin);
    out.ymax = r0.ymax + fixedMul(ratio, r1.ymax - r0.ymax);
}

void SRECT::outset(SRECT& r, int32_t amount)
{
    if (r.isEmpty())
        return;
    const auto moved = [](int32_t edge, int64_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(edge + by, INT32_MIN, INT32_MAX));
    };
    r.xmin = moved(r.xmin, -int64_t(amount));
    r.ymin = moved(r.ymin, -int64_t(amount));
    r.xmax = moved(r.xmax, amount);
    r.ymax = moved(r.ymax, amount);
    if (r.xmax < r.xmin || r.ymax < r.ymin)
        r.setEmpty();
}

void SRECT::intersect(SRECT& out, const SRECT& a, const SRECT& b)
{
    if (a.isEmpty() || b.isEmpty()) {
        out.setEmpty();
        return;
    }
    const SRECT r{a.xmin > b.xmin ? a.xmin : b.xmin, a.xmax < b.xmax ? a.xmax : b.xmax, a.ymin > b.ymin ? a.ymin : b.ymin,
                  a.ymax < b.ymax ? a.ymax : b.ymax};
    if (r.xmax < r.xmin || r.ymax < r.ymin)
        out.setEmpty();
    else
        out = r;
}

void SRECT::unionWith(SRECT& out, const SRECT& a, const SRECT& b)
{
    if (a.isEmpty()) {
        out = b;
        return;
    }
    if (b.isEmpty()) {
        out = a;
        return;
    }
    out = SRECT{a.xmin < b.xmin ? a.xmin : b.xmin, a.xmax > b.xmax ? a.xmax : b.xmax, a.ymin < b.ymin ? a.ymin : b.ymin,
                a.ymax > b.ymax ? a.ymax : b.ymax};
}

bool SRECT::nearlyEqual(const SRECT& a, const SRECT& b, int32_t tolerance)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    auto near = [tolerance](int32_t x, int32_t y) { return (x > y ? int64_t(x) - y : int64_t(y) - x) <= tolerance; };
    return near(a.xmin, b.xmin) && near(a.xmax, b.xmax) && near(a.ymin, b.ymin) && near(a.ymax, b.ymax);
}

void SRECT::includePoint(SRECT& r, const SPOINT& p)
{
    if (r.isEmpty()) {
        r = SRECT{p.x, p.x, p.y, p.y};
        return;
    }
    if (p.x < r.xmin)
        r.xmin = p.x;
    else if (p.x > r.xmax)
        r.xmax = p.x;
    if (p.y < r.ymin)
        r.ymin = p.y;
    else if (p.y > r.ymax)
        r.ymax = p.y;
}

} // namespace coreplayer
