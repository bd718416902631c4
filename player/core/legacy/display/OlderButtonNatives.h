#pragma once

// The older engine's Button (class 105) on the button that this names (a
// button's frameless timeline, SWF 6 and later): tab index, depth, the
// scale-9 grid from SWF 8, filters, cache-as-bitmap and blend mode. The
// constructor marks the object as a button and puts "tabIndex" on its
// prototype once.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class OlderButtonNatives {
public:
    static constexpr uint32_t kClassId = 105;
    static constexpr uint8_t kButtonKind = 3;
    enum Method : uint32_t {
        kConstruct = 0,
        kTabIndexRead = 1,
        kTabIndexWrite = 2,
        kDepthRead = 3,
        kScale9GridRead = 4,
        kScale9GridWrite = 5,
        kFiltersRead = 6,
        kFiltersWrite = 7,
        kCacheAsBitmapRead = 8,
        kCacheAsBitmapWrite = 9,
        kBlendModeRead = 10,
        kBlendModeWrite = 11,
    };

    static void dispatch(NativeCallInfo* call);
    // The grid of any clip's node, shared with the drawing natives.
    static void readScale9Grid(NativeCallInfo& call);
    static void writeScale9Grid(NativeCallInfo& call);
};

} // namespace coreplayer
