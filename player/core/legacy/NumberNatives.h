#pragma once

// The dispatchers of classes 106 ("Number") and 107 ("Boolean"): the value
// (0) and text (1) of their objects, and the constructor and conversion
// (2). A Number object (kind 4) holds its double in a block of its own; a
// Boolean object (kind 5) holds its truth value as the native data word.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
struct NativeCallInfo;

class NumberNatives {
public:
    enum Method : int { kValue = 0, kText = 1, kConstructor = 2 };
    static constexpr uint8_t kNumberKind = 4;
    static constexpr uint8_t kBooleanKind = 5;

    static void dispatchNumber(NativeCallInfo* call);
    static void dispatchBoolean(NativeCallInfo* call);
    // The value's text in the radix of the call's first argument: a radix
    // of 2 to 36 other than 10 writes the value truncated to 32 bits, any
    // other (or none) the player's number text.
    static ScriptAtom textByRadix(CorePlayer& player, double value, const NativeCallInfo& call);
};

} // namespace coreplayer
