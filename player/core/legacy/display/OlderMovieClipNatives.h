#pragma once

// The older engine's MovieClip (class 900), its display properties from
// index 200 on: tab index, root lock, cache-as-bitmap, opaque background,
// scroll rectangle, filters, transform, blend mode and the rendering flag
// of the clip that this names. Placement, depth and timeline methods
// (indices below 200) are not built and answer nothing.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class OlderMovieClipNatives {
public:
    static constexpr uint32_t kClassId = 900;
    enum Method : uint32_t {
        kTabIndexRead = 200,
        kTabIndexWrite = 201,
        kLockRootRead = 300,
        kLockRootWrite = 301,
        kCacheAsBitmapRead = 401,
        kCacheAsBitmapWrite = 402,
        kOpaqueBackgroundRead = 403,
        kOpaqueBackgroundWrite = 404,
        kScrollRectRead = 405,
        kScrollRectWrite = 406,
        kFiltersRead = 417,
        kFiltersWrite = 418,
        kTransformRead = 419,
        kTransformWrite = 420,
        kBlendModeRead = 500,
        kBlendModeWrite = 501,
        kRenderingFlagWrite = 503,
    };

    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
