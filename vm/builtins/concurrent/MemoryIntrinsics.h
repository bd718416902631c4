#pragma once

// The memory intrinsics of workers that share domain memory through a
// shared ByteArray: a full barrier and a 32-bit compare-and-swap.

#include <cstdint>

namespace razuvez {

class MethodEnv;
class VmObject;

class MemoryIntrinsics {
public:
    static void mfence(VmObject* receiver, MethodEnv* env);
    // The word at the offset of the calling code's domain memory becomes
    // newValue when it holds expected; the result is expected on success,
    // else the word found. RangeError 1506 for an offset that is not a
    // multiple of 4 or leaves no whole word.
    static int32_t casi32(VmObject* receiver, int32_t offset, int32_t expected, int32_t newValue, MethodEnv* env);
};

} // namespace razuvez
