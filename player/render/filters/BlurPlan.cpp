/*
 * Turns a blur width and row length into integer weights, so that the row loops need no floating
 * point. Width 4.5 on a long row gives s 4, a 16, b 1, c 12 and n 2, and the total weight e is 72,
 * which is 4.5 times 16.
 */
#include "player/render/filters/BlurPlan.h"

#include <algorithm>

namespace coreplayer {

namespace {

constexpr double kMaxWidth = 254.0;

// log2 of a power of two; 0 for 0 and for any other value.
uint32_t exactLog2(uint32_t v)
{
    if (v == 0 || (v & (v - 1)) != 0)
        return 0;
    uint32_t log = 0;
    while (v >>= 1)
        ++log;
    return log;
}

// Narrow kernels get fine fractions; the scale keeps every channel's sum
// below 65536.
uint32_t subPixelShift(double x)
{
    static constexpr double kLimits[] = {2.0, 4.0, 8.0, 16.0, 32.0, 64.0};
    uint32_t s = 6;
    for (double limit : kLimits) {
        if (x < limit)
            return s;
        --s;
    }
    return 0;
}

} // namespace

bool BlurPlan::compute(uint32_t len, BlurPlan& plan, double width)
{
    double x = std::min(width, kMaxWidth);
    // Half the row at most keeps twoN within len, so middleCount cannot wrap below zero.
    x = std::min(x, double(len) * 0.5);
    // Written as a negation so that a NaN width is refused too.
    if (!(x > 1.0))
        return false;
    plan.s = subPixelShift(x);
    const uint32_t a = 1u << plan.s;
    const double h = x * 0.5 - 0.5;
    const uint32_t b = uint32_t(h);
    plan.c = uint32_t(h * double(a) - double(b) * double(a));
    plan.aMinusC = a - plan.c;
    plan.n = b + 1;
    plan.twoN = 2 * plan.n;
    const uint32_t e = plan.e();
    // Rounded up so that a flat row keeps its value after the truncating shift.
    plan.R = 16777216u / e + 1;
    plan.headWeight = e + a - 2 * plan.c;
    plan.logC = exactLog2(plan.c);
    plan.logAMinusC = exactLog2(plan.aMinusC);
    plan.shiftE = exactLog2(e) != 0 && plan.logC == plan.logAMinusC ? exactLog2(e) : 0;
    plan.middleCount = len - plan.twoN;
    return true;
}

} // namespace coreplayer
