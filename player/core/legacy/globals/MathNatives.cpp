/*
 * Turns up to two arguments into doubles and computes one result from them. dispatch answers the
 * two tests itself because they give truth values, and sends every other index to compute, where
 * an unknown one gives NaN.
 */
#include "player/core/legacy/globals/MathNatives.h"

#include <cmath>
#include <limits>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"

namespace coreplayer {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// One over 2 to the 31st, which maps generator values from 0 up to but not including 2147483648
// into the range from 0 to below 1; 1073741824 gives 0.5.
constexpr double kRandomScale = 1.0 / 2147483648.0;

double numberAt(const NativeCallInfo& call, int32_t index)
{
    return call.argc > index ? call.args[index].toNumber(*call.player) : kNaN;
}

double compute(const NativeCallInfo& call)
{
    const double x = numberAt(call, 0);
    const double y = numberAt(call, 1);
    switch (call.methodIndex) {
    case MathNatives::kAbs: return std::fabs(x);
    case MathNatives::kMin:
        if (call.argc == 0)
            return std::numeric_limits<double>::infinity();
        // The explicit test is needed because comparisons with NaN are false: without it, NaN and
        // 3 would give 3. A single argument leaves y as NaN, so the answer is NaN as well.
        return std::isnan(x) || std::isnan(y) ? kNaN : x < y ? x : y;
    case MathNatives::kMax:
        if (call.argc == 0)
            return -std::numeric_limits<double>::infinity();
        return std::isnan(x) || std::isnan(y) ? kNaN : x > y ? x : y;
    case MathNatives::kSin: return std::sin(x);
    case MathNatives::kCos: return std::cos(x);
    case MathNatives::kAtan2: return std::atan2(x, y);
    case MathNatives::kTan: return std::tan(x);
    case MathNatives::kExp: return std::exp(x);
    case MathNatives::kLog: return std::log(x);
    case MathNatives::kSqrt: return std::sqrt(x);
    // Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would
    // give -3.
    case MathNatives::kRound: return std::floor(x + 0.5);
    case MathNatives::kRandom: return double(call.player->globals()->random().next()) * kRandomScale;
    case MathNatives::kFloor: return std::floor(x);
    case MathNatives::kCeil: return std::ceil(x);
    case MathNatives::kAtan: return std::atan(x);
    case MathNatives::kAsin: return std::asin(x);
    case MathNatives::kAcos: return std::acos(x);
    case MathNatives::kPow: return std::pow(x, y);
    default: return kNaN;
    }
}

} // namespace

void MathNatives::dispatch(NativeCallInfo* call)
{
    const double x = numberAt(*call, 0);
    if (call->methodIndex == kIsNaN) {
        call->result = ScriptAtom::fromBool(std::isnan(x));
        return;
    }
    if (call->methodIndex == kIsFinite) {
        call->result = ScriptAtom::fromBool(std::isfinite(x));
        return;
    }
    call->result = ScriptAtom::fromDouble(*call->player, compute(*call));
}

} // namespace coreplayer
