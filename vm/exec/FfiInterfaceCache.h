#pragma once

// Call interfaces of libffi for calling native handlers and compiled code
// with a run-time list of typed arguments. One interface serves every
// signature of the same machine shape, so the cache stays small; shapes too
// long for a cache key are prepared for each call.

#include <cstdint>

namespace TVgc {
class GC;
}

namespace razuvez {

class MethodSignature;

// The machine class of one value in a call.
enum class FfiValueKind : uint8_t {
    Word = 0,    // pointer or atom
    Int32 = 1,
    Uint32 = 2,
    Double = 3,
    Bool = 4,    // results only: a C++ bool
};

// The machine layout of a call: receiver, declared parameters, then for a
// method with extra values their address and 32-bit count, last the
// environment.
struct FfiCallShape {
    static FfiCallShape of(const MethodSignature* signature, bool passesExtraValues);

    int32_t valueCount() const { return paramCount + 1 + (passesExtraValues ? 2 : 0) + 1; }

    const MethodSignature* signature;
    int32_t paramCount;
    bool passesExtraValues;
    FfiValueKind result;
};

class FfiInterfaceCache {
public:
    FfiInterfaceCache();
    ~FfiInterfaceCache();
    FfiInterfaceCache(const FfiInterfaceCache&) = delete;
    FfiInterfaceCache& operator=(const FfiInterfaceCache&) = delete;

    // Calls the code; values[i] points at the i-th value of the shape's
    // layout. The result's bits come back in the low part of the word, or
    // as the double's bits for a Double result.
    uint64_t call(TVgc::GC* gc, const FfiCallShape& shape, void (*code)(), void** values);

private:
    struct Entry;
    static constexpr uint32_t kCapacity = 128;

    Entry* findOrPrepare(const FfiCallShape& shape, uint64_t key);

    Entry* m_entries;
    uint32_t m_count = 0;
};

} // namespace razuvez
