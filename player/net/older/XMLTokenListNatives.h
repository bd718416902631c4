#pragma once

// The older engine's XMLTokenList (class 300, method 0): XML text becomes an
// Array of token objects (type, value, empty, attrs) through the player's
// scanner, in the sandbox of the receiving object; the answer is the
// scanner's final status, 0 at the end of the text.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class XMLTokenListNatives {
public:
    static constexpr uint32_t kClassId = 300;

    static bool install();
    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
