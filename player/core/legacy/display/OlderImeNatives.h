#pragma once

// The older engine's IME (class 13). Its methods ask the platform's
// text-input interface, which this player has none of: the boolean
// methods answer false and the conversion mode (2) "UNKNOWN".

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class OlderImeNatives {
public:
    static constexpr uint32_t kClassId = 13;
    static constexpr uint32_t kConversionMode = 2;
    static constexpr uint32_t kLastMethod = 5;
    static constexpr const char* kUnknownMode = "UNKNOWN";

    static void dispatch(NativeCallInfo* call);
};

} // namespace coreplayer
