#pragma once

// The dispatcher of class 200, the older engine's Math: x and y are the
// numbers of the first two arguments (NaN when absent); random reads the
// player's generator.

namespace coreplayer {

struct NativeCallInfo;

class MathNatives {
public:
    enum Method : int {
        kAbs = 0, kMin = 1, kMax = 2, kSin = 3, kCos = 4, kAtan2 = 5, kTan = 6, kExp = 7, kLog = 8, kSqrt = 9,
        kRound = 10, kRandom = 11, kFloor = 12, kCeil = 13, kAtan = 14, kAsin = 15, kAcos = 16, kPow = 17,
        kIsNaN = 18, kIsFinite = 19,
    };
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
