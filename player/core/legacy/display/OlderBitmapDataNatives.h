#pragma once

// The older engine's BitmapData (class 1100): a thin layer over the bitmap
// core of a kind-27 object. The methods read their arguments with the
// engine's own conversions, premultiply the colours they give a
// transparent bitmap, report the pixels they changed, and answer status
// codes: -1 before they start (and when they return early), 0 on success,
// -2 for a bad source or first argument, -3 for an unusable source bitmap
// or second argument, -4 for a bad point or third argument or a temporary
// surface that could not be made, -5 for something that is no filter or a
// draw the sandbox refused, -6 for a filter output refused. Sources are
// BitmapData objects; a clip showing a bitmap is not read as one.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class OlderBitmapDataNatives {
public:
    static constexpr uint32_t kClassId = 1100;
    enum Method : uint32_t {
        kConstruct = 0,
        kGetPixel = 1,
        kSetPixel = 2,
        kFillRect = 3,
        kCopyPixels = 4,
        kApplyFilter = 5,
        kScroll = 6,
        kThreshold = 7,
        kDraw = 8,
        kPixelDissolve = 9,
        kGetPixel32 = 10,
        kSetPixel32 = 11,
        kFloodFill = 12,
        kGetColorBoundsRect = 13,
        kPerlinNoise = 14,
        kColorTransform = 15,
        kHitTest = 16,
        kPaletteMap = 17,
        kMerge = 18,
        kNoise = 19,
        kCopyChannel = 20,
        kClone = 21,
        kDispose = 22,
        kGenerateFilterRect = 23,
        kCompare = 24,
        kWidth = 100,
        kHeight = 102,
        kRectangle = 104,
        kTransparent = 106,
    };
    enum Status : int32_t {
        kFailed = -1,
        kBadSource = -2,
        kBadSecond = -3,
        kBadThird = -4,
        kNotAFilter = -5,
        kDrawRefused = -5,
        kOutputRefused = -6,
    };
    // Octaves Perlin noise sums at most.
    static constexpr int32_t kMaxOctaves = 30;

    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
