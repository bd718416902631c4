#include "player/media/sound/Resample16.h"

#include <algorithm>

namespace coreplayer {

// From the end, so that no source sample is overwritten before it is read;
// the first two samples stay. Above twice the length the last step would
// read past the n samples: it takes the last one.
void resample16(int16_t* samples, int32_t n, int32_t m)
{
    if (n <= 0 || m <= 0)
        return;
    const double stretch = static_cast<double>(m) / static_cast<double>(n);
    samples[m - 1] = samples[n - 1];
    for (int32_t j = m - 2; j >= 2; --j) {
        const double x = j / stretch;
        const auto k = static_cast<int32_t>(x);
        const int32_t next = samples[std::min(k + 1, n - 1)];
        samples[j] = static_cast<int16_t>(samples[k] + static_cast<int32_t>((x - k) * (next - samples[k])));
    }
}

} // namespace coreplayer
