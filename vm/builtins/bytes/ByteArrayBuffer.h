#pragma once

// The storage of byte arrays, shareable between workers. The data pointer,
// capacity, length and copy-on-write flag are what a forged write would use
// to reach memory outside the bytes, so each is kept with a guard word (the
// value combined with the process cookie) that every read checks; a mismatch
// stops the process at once.

#include <cstdint>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/gc/SpinLock.h"

namespace razuvez {

class ByteArrayBuffer final : public AtomicRefCounted {
public:
    // Empty: no data, capacity, length and flag 0.
    static ByteArrayBuffer* create();

    // Frees owned data; borrowed (copy-on-write) bytes stay with their owner.
    void destroy() override;

    uint8_t* data() const;
    uint32_t capacity() const;
    bool isCopyOnWrite() const;
    // Takes the spin lock: other workers may change the length.
    uint32_t length();
    void setLength(uint32_t length);
    // Up to count bytes from the offset, copied under the lock so that a
    // worker shortening the array meanwhile cannot move them; the number
    // copied, 0 from an offset at or past the end.
    uint32_t copyBytes(uint32_t offset, uint8_t* out, uint32_t count);

    // All four fields at once, under the lock, so that no reader sees a
    // length that belongs to other data.
    void setStorage(uint8_t* data, uint32_t capacity, uint32_t length, bool copyOnWrite);

    TVgc::SpinLock& lock() { return m_lock; }

    // A guard word that disagrees with its field means the memory was
    // overwritten: no script error, no recovery.
    [[noreturn]] static void failGuardCheck();

private:
    ByteArrayBuffer();

    static uint32_t pointerGuard(const uint8_t* data);
    static void check(uint32_t value, uint32_t guard);
    void storeLength(uint32_t length);

    uint8_t* m_data = nullptr;
    uint32_t m_dataGuard;
    uint32_t m_capacity = 0;
    uint32_t m_capacityGuard;
    uint32_t m_length = 0;
    uint32_t m_lengthGuard;
    // 0 or all ones.
    uint32_t m_copyOnWrite = 0;
    uint32_t m_copyOnWriteGuard;
    TVgc::SpinLock m_lock;
};

} // namespace razuvez
