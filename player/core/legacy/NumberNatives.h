#pragma once

// The dispatchers of classes 106 ("Number") and 107 ("Boolean"): the value
// (0) and text (1) of their objects, and the constructor and conversion
// (2). A Number object (kind 4) holds its double in a block of its own; a
// Boolean object (kind 5) holds its truth value as the native data word.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class NumberNatives {
public:
    enum Method : int { kValue = 0, kText = 1, kConstructor = 2 };
    static constexpr uint8_t kNumberKind = 4;
    static constexpr uint8_t kBooleanKind = 5;

    static void dispatchNumber(NativeCallInfo* call);
    static void dispatchBoolean(NativeCallInfo* call);
};

} // namespace coreplayer
