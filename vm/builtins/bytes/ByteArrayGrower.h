#pragma once

// One change of a byte array's storage or length. It notes the storage as it
// was; commit tells the array's domain-memory subscribers when the bytes
// moved or the length changed, and frees storage the array owned and left.
// Errors are raised before anything is stored, so a grower left without its
// commit by a raised error has nothing to undo.

#include <cstdint>

namespace razuvez {

class ByteArray;

class ByteArrayGrower {
public:
    ByteArrayGrower(ByteArray* array, uint32_t requestedLength);
    ByteArrayGrower(const ByteArrayGrower&) = delete;
    ByteArrayGrower& operator=(const ByteArrayGrower&) = delete;

    // Room for the requested length in storage of the array's own, doubling
    // the capacity at least.
    void ensureWritableCapacity(bool fromSetter);
    // Fresh storage of the capacity (at least 4096 bytes, except for the
    // length setter on an empty array), holding the old bytes.
    void reallocate(uint32_t capacity, bool fromSetter);
    void commit();

private:
    [[noreturn]] void throwOutOfMemory() const;

    ByteArray* const m_array;
    uint8_t* const m_oldData;
    const uint32_t m_oldLength;
    const uint32_t m_oldCapacity;
    const bool m_oldCopyOnWrite;
    const uint32_t m_requestedLength;
};

} // namespace razuvez
