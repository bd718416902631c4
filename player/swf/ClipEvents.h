#pragma once

// The clip events of the SWF clip-event flags word, and what a timeline
// makes of them: the button-style frame labels and which handler numbers
// count as clip events.

#include <cstdint>

namespace coreplayer {

class ClipEvents {
public:
    enum Event : uint32_t {
        kLoad = 0x1,
        kEnterFrame = 0x2,
        kUnload = 0x4,
        kMouseMove = 0x8,
        kMouseDown = 0x10,
        kMouseUp = 0x20,
        kKeyDown = 0x40,
        kKeyUp = 0x80,
        kData = 0x100,
        kInitialize = 0x200,
        kPress = 0x400,
        kRelease = 0x800,
        kReleaseOutside = 0x1000,
        kRollOver = 0x2000,
        kRollOut = 0x4000,
        kDragOver = 0x8000,
        kDragOut = 0x10000,
        kKeyPress = 0x20000,
        kConstruct = 0x40000,
    };
    // Dispatched at most once between two EnterFrame events.
    static constexpr uint32_t kOncePerFrame = kLoad | kEnterFrame | kUnload | kData | kInitialize | kConstruct;
    // Never held back.
    static constexpr uint32_t kAlwaysDispatched = 0xf8 | 0x3fc00 | 0x80000 | 0x100000 | 0x200000;

    // The frame label a button-style event selects; null for most numbers.
    static const char* stateLabel(int32_t eventNumber, bool upState);
    // Handler numbers that are clip events: 0 to 16 and 18.
    static bool isClipEventNumber(int32_t number);
    // The bit number of a single-bit event.
    static int32_t numberOf(uint32_t event);
};

} // namespace coreplayer
