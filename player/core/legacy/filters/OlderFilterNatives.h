#pragma once

// The older engine's nine bitmap filter classes and their base (classes
// 1101 to 1112). Method 0 constructs: a plain object made by the class gets
// a filter of the class's kind from the arguments, each through the
// conversion and clamp of its accessor; the other methods are the
// accessors, odd indices reading and even ones writing the member at
// (index - 1) / 2 of the class's list. Object arguments are turned into
// numbers, texts, arrays of numbers or points first, whatever the call
// then does, so that their valueOf and toString run once. A wrong this, a
// missing filter or a missing argument does nothing.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class OlderFilterNatives {
public:
    enum ClassId : uint32_t {
        kDropShadowClass = 1101,
        kBlurClass = 1102,
        kGlowClass = 1103,
        kBevelClass = 1107,
        kGradientClass = 1108,
        kConvolutionClass = 1109,
        kColorMatrixClass = 1110,
        kDisplacementMapClass = 1111,
        kBitmapFilterClass = 1112,
    };
    static constexpr uint32_t kConstruct = 0;
    // Class 1108: method 0 makes a gradient glow, this one a gradient bevel.
    static constexpr uint32_t kConstructGradientBevel = 1000;
    // Class 1112.
    static constexpr uint32_t kClone = 1;
    // The angle a new filter has: the literal, not a quarter of pi.
    static constexpr double kDefaultAngle = 0.785398163;

    static void dispatchDropShadow(NativeCallInfo* call);
    static void dispatchBlur(NativeCallInfo* call);
    static void dispatchGlow(NativeCallInfo* call);
    static void dispatchBevel(NativeCallInfo* call);
    static void dispatchGradient(NativeCallInfo* call);
    static void dispatchConvolution(NativeCallInfo* call);
    static void dispatchColorMatrix(NativeCallInfo* call);
    static void dispatchDisplacementMap(NativeCallInfo* call);
    static void dispatchBitmapFilter(NativeCallInfo* call);
};

} // namespace coreplayer
