#pragma once

// The older engine's ColorTransform (class 1105: eight numbers held as
// native data under kind 37), Transform (class 1106: a live view, kind 38,
// of one clip's matrix and colour transform through a weak handle of the
// clip's object, so a gone clip makes every member do nothing) and the clip
// colour class (700: tints the clip its own "target" variable names). A
// write by script marks the clip changed; from SWF 9 a Transform's write
// takes the clip's placement from the timeline, a clip colour's whatever
// the version.

#include <cstdint>

namespace coreplayer {

class ScriptObject;
struct ColorTransform;
struct NativeCallInfo;

class OlderColorNatives {
public:
    static constexpr uint32_t kColorTransformClass = 1105;
    static constexpr uint32_t kTransformClass = 1106;
    static constexpr uint32_t kClipColorClass = 700;
    static constexpr uint8_t kColorTransformKind = 37;
    static constexpr uint8_t kTransformKind = 38;
    static constexpr const char* kTransformClassPath = "zephyl.geom.Transform";

    enum ColorTransformMethod : uint32_t {
        kConstruct = 0,
        kConcat = 1,
        kFirstAccessor = 101,
        kRgbRead = 117,
        kRgbWrite = 118,
    };
    enum TransformMethod : uint32_t {
        kMatrixRead = 101,
        kMatrixWrite = 102,
        kConcatenatedMatrixRead = 103,
        kColorTransformRead = 105,
        kColorTransformWrite = 106,
        kConcatenatedColorTransformRead = 107,
        kPixelBoundsRead = 109,
    };
    enum ClipColorMethod : uint32_t {
        kSetRgb = 0,
        kSetTransform = 1,
        kGetRgb = 2,
        kGetTransform = 3,
    };

    static void dispatchColorTransform(NativeCallInfo* call);
    static void dispatchTransform(NativeCallInfo* call);
    static void dispatchClipColor(NativeCallInfo* call);

    // A ColorTransform object's values as a display object's colour
    // transform: multipliers in 8.8 fixed point and offsets, both cut to 16
    // bits; false for any other object.
    static bool toColorTransform(ScriptObject* object, ColorTransform& out);

    static void destroyValues(ScriptObject* object, void* nativeData);
};

} // namespace coreplayer
