#pragma once

// The dispatcher of class 5, the older engine's Mouse: method 0 shows the
// cursor and method 1 hides it; each answers 1 when the cursor was visible
// before, else 0.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class MouseNatives {
public:
    static constexpr uint64_t kShow = 0;
    static constexpr uint64_t kHide = 1;
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
