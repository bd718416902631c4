/*
 * Combines percentage gains and applies them to 16-bit samples in place. apply returns at once for
 * an identity transform, then picks 64-bit arithmetic when all five gains are small and 128-bit
 * arithmetic otherwise; both run through the same loop template. Integer division drops fractions
 * toward zero, and samples out of range are clamped rather than wrapped.
 */
#include "player/media/SoundXform.h"

#include <algorithm>
#include <limits>

namespace coreplayer {

namespace {

int32_t saturatedInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int16_t saturatedSample(int64_t value)
{
    return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

// Gains are int32 and samples 16 bits: volume * gain * sample fits in 64 bits
// only up to the product of two gains, so the third factor is applied after a
// saturating step.
struct WideScale {
    int64_t operator()(int64_t gainSum, int32_t volume, int64_t divisor) const
    {
        constexpr int64_t kLimit = int64_t{1} << 62;
        // A stereo gain sum can reach about 2^47, and a full int32 volume takes the product to
        // about 2^78, hence the 128-bit step. The clamp keeps the narrowing cast in range.
        const __int128 product = static_cast<__int128>(gainSum) * volume / divisor;
        return static_cast<int64_t>(std::clamp<__int128>(product, -kLimit, kLimit));
    }
};

// Gains of at most 2^20 percent keep every product within 64 bits, and the
// constant divisions become multiplications: the mixer's usual case.
struct NarrowScale {
    int64_t operator()(int64_t gainSum, int32_t volume, int64_t divisor) const { return gainSum * volume / divisor; }
};
// At this bound a stereo sum is at most 2^36 and its product with the volume 2^56.
constexpr int64_t kNarrowGain = int64_t{1} << 20;

bool narrow(int32_t gain) { return gain >= -kNarrowGain && gain <= kNarrowGain; }

template <typename Scale>
void applyGains(const SoundXform& x, int16_t* samples, int32_t frames, bool stereo, Scale scale)
{
    if (!stereo) {
        for (int32_t i = 0; i < frames; ++i)
            samples[i] = saturatedSample(scale(samples[i], x.volume, 100));
        return;
    }
    for (int32_t i = 0; i < frames; ++i) {
        // Both inputs are read before either is overwritten, since each output needs both. With
        // volume 50 and leftToLeft and rightToLeft at 100, samples 20000 and 30000 give 5000000 *
        // 50 / 10000 = 25000 on the left; at volume 100 the 50000 is clamped to 32767.
        const int64_t left = samples[2 * i];
        const int64_t right = samples[2 * i + 1];
        samples[2 * i] = saturatedSample(scale(x.leftToLeft * left + x.rightToLeft * right, x.volume, 10000));
        samples[2 * i + 1] = saturatedSample(scale(x.leftToRight * left + x.rightToRight * right, x.volume, 10000));
    }
}

} // namespace

SoundXform SoundXform::concat(const SoundXform& first, const SoundXform& second)
{
    const auto sum = [](int32_t a, int32_t b, int32_t c, int32_t d) {
        return saturatedInt32((int64_t{a} * b + int64_t{c} * d) / 100);
    };
    SoundXform result;
    result.volume = saturatedInt32(int64_t{first.volume} * second.volume / 100);
    // Left reaches left in two ways: staying left in both steps, or crossing to the right in the
    // first and back in the second. The two products are added before the division by 100.
    result.leftToLeft = sum(second.leftToLeft, first.leftToLeft, second.rightToLeft, first.leftToRight);
    result.rightToLeft = sum(second.leftToLeft, first.rightToLeft, second.rightToLeft, first.rightToRight);
    result.leftToRight = sum(second.leftToRight, first.leftToLeft, second.rightToRight, first.leftToRight);
    result.rightToRight = sum(second.leftToRight, first.rightToLeft, second.rightToRight, first.rightToRight);
    return result;
}

bool SoundXform::isIdentity() const
{
    return volume == 100 && leftToLeft == 100 && rightToLeft == 0 && leftToRight == 0 && rightToRight == 100;
}

void SoundXform::apply(int16_t* samples, int32_t frames, bool stereo) const
{
    if (isIdentity())
        return;
    if (narrow(volume) && narrow(leftToLeft) && narrow(rightToLeft) && narrow(leftToRight) && narrow(rightToRight))
        applyGains(*this, samples, frames, stereo, NarrowScale());
    else
        applyGains(*this, samples, frames, stereo, WideScale());
}

} // namespace coreplayer
