#pragma once

// The older engine's Video (class 667) on the video that this names: the
// decoded frame's size, and the smoothing bit and deblocking level its
// character's option byte keeps. The constructor marks the object as a
// video and puts the four accessors on its prototype once. Attaching a
// stream or camera source (1) and clearing (2) are not built.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class OlderVideoNatives {
public:
    static constexpr uint32_t kClassId = 667;
    static constexpr uint8_t kVideoKind = 17;
    static constexpr uint8_t kSmoothingBit = 0x1;
    static constexpr int32_t kDeblockingShift = 1;
    static constexpr uint8_t kDeblockingMask = 0x7;
    enum Method : uint32_t {
        kConstruct = 0,
        kWidthRead = 32,
        kHeightRead = 34,
        kSmoothingRead = 36,
        kSmoothingWrite = 37,
        kDeblockingRead = 38,
        kDeblockingWrite = 39,
    };

    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
