/*
 * Cuts each uploaded range out of a list of missing intervals, which stays sorted and free of
 * overlaps because surviving pieces keep their order.
 */
#include "player/gpu/device3d/MissingRanges.h"

namespace coreplayer {

void MissingRanges::reset(int32_t size)
{
    m_size = size;
    m_ranges.clear();
    if (size > 0)
        m_ranges.push_back({0, size});
}

bool MissingRanges::markUploaded(int32_t start, int32_t count)
{
    // Summed in 64 bits, because start + count can pass INT32_MAX.
    if (start < 0 || count < 0 || start > m_size || int64_t(start) + count > m_size)
        return false;
    if (count == 0)
        return true;
    const int32_t end = start + count;
    std::vector<Range> kept;
    kept.reserve(m_ranges.size() + 1);
    for (const Range& range : m_ranges) {
        if (range.end <= start || range.start >= end) {
            kept.push_back(range);
            continue;
        }
        // With [0, 10) missing, uploading 4 at 3 leaves [0, 3) and [7, 10).
        if (range.start < start)
            kept.push_back({range.start, start});
        if (range.end > end)
            kept.push_back({end, range.end});
    }
    m_ranges = std::move(kept);
    return true;
}

} // namespace coreplayer
