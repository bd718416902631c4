#include "player/media/Display3DTarget.h"

#include <algorithm>

namespace coreplayer {

// A count above the outline's room would move memory beyond it.
void Display3DTarget::offsetOutline(int32_t dx, int32_t dy)
{
    const auto x = static_cast<float>(dx);
    const auto y = static_cast<float>(dy);
    const int32_t count = std::min<int32_t>(outlineCount, kMaxOutlinePoints);
    for (int32_t i = 0; i < count; ++i) {
        outlinePoints[i][0] += x;
        outlinePoints[i][1] += y;
    }
}

} // namespace coreplayer
