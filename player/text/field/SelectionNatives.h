#pragma once

// The older engine's Selection (class 600): the selection of the text
// field that receives keyboard input (-1 without one), the focus as a
// target path, moving the focus by a target path, a clip or null, and
// setting the focused field's selection. It serves the calling movie's
// display list, and the text engine brings it, so the program installs its
// dispatcher into the player core's table.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class SelectionNatives {
public:
    static constexpr uint32_t kClassId = 600;
    enum Method : uint64_t {
        kGetBeginIndex = 0,
        kGetEndIndex = 1,
        kGetCaretIndex = 2,
        kGetFocus = 3,
        kSetFocus = 4,
        kSetSelection = 5,
    };

    static void dispatch(NativeCallInfo* call);
    // Puts the class into the native class table; true once it is there.
    static bool install();
};

} // namespace coreplayer
