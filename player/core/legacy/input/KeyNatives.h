#pragma once

// The older engine's Key (class 800): the last key the player received, as
// its ASCII value and key code, whether a key is down or toggled (the
// platform's queries, which answer false here) and whether the last key may
// be read. A key that arrived while content the caller may not access had
// the focus reads as 0 and false.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;
struct ZephylKey;

class KeyNatives {
public:
    static constexpr uint32_t kClassId = 800;
    enum Method : uint64_t {
        kAscii = 0,
        kCode = 1,
        kIsDown = 2,
        kIsToggled = 3,
        kIsAccessible = 4,
    };

    static void dispatch(NativeCallInfo* call);
    // The key's ASCII value: its character, or for a special key its
    // control character (tab 9, escape 27, delete 127; backspace, enter and
    // space their own ids), 0 for every other special key.
    static int32_t asciiOf(const ZephylKey& key);
};

} // namespace coreplayer
