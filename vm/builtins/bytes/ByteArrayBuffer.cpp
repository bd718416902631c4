/*
 * Stores each field of the storage beside its guard word and hands a field out only after the two
 * have been compared. Writers refresh value and guard together under the spin lock; length and
 * copyBytes read under that same lock, while data, capacity and the copy-on-write flag are read
 * without it.
 */
#include "vm/builtins/bytes/ByteArrayBuffer.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/FixedMalloc.h"
#include "vm/gc/HardeningCookie.h"

namespace razuvez {

ByteArrayBuffer* ByteArrayBuffer::create() { return new ByteArrayBuffer(); }

// Since 0 XOR the cookie is the cookie, it is the matching guard for the fields that start at
// zero.
ByteArrayBuffer::ByteArrayBuffer()
    : m_dataGuard(pointerGuard(nullptr))
    , m_capacityGuard(TVgc::hardeningCookie())
    , m_lengthGuard(TVgc::hardeningCookie())
    , m_copyOnWriteGuard(TVgc::hardeningCookie())
{
}

void ByteArrayBuffer::destroy()
{
    if (!isCopyOnWrite())
        TVgc::FixedMalloc::instance()->free(data());
    delete this;
}

uint32_t ByteArrayBuffer::pointerGuard(const uint8_t* data)
{
    // Both halves of a 64-bit pointer count: 0x112345678 folds to 0x1 ^ 0x12345678 = 0x12345679
    // before the cookie is mixed in.
    const uint64_t word = reinterpret_cast<uintptr_t>(data);
    return uint32_t(word >> 32) ^ uint32_t(word) ^ TVgc::hardeningCookie();
}

void ByteArrayBuffer::check(uint32_t value, uint32_t guard)
{
    if ((value ^ TVgc::hardeningCookie()) != guard)
        failGuardCheck();
}

uint8_t* ByteArrayBuffer::data() const
{
    if (pointerGuard(m_data) != m_dataGuard)
        failGuardCheck();
    return m_data;
}

uint32_t ByteArrayBuffer::capacity() const
{
    check(m_capacity, m_capacityGuard);
    return m_capacity;
}

bool ByteArrayBuffer::isCopyOnWrite() const
{
    check(m_copyOnWrite, m_copyOnWriteGuard);
    return m_copyOnWrite != 0;
}

uint32_t ByteArrayBuffer::length()
{
    TVgc::SpinLock::Holder hold(m_lock);
    check(m_length, m_lengthGuard);
    return m_length;
}

uint32_t ByteArrayBuffer::copyBytes(uint32_t offset, uint8_t* out, uint32_t count)
{
    TVgc::SpinLock::Holder hold(m_lock);
    check(m_length, m_lengthGuard);
    if (offset >= m_length)
        return 0;
    // The subtraction cannot wrap after the test above: length 10, offset 8 and count 5 copy 2
    // bytes.
    const uint32_t copied = std::min(count, m_length - offset);
    std::memcpy(out, data() + offset, copied);
    return copied;
}

void ByteArrayBuffer::setLength(uint32_t length)
{
    TVgc::SpinLock::Holder hold(m_lock);
    storeLength(length);
}

// The caller holds the lock.
void ByteArrayBuffer::storeLength(uint32_t length)
{
    m_length = length;
    m_lengthGuard = length ^ TVgc::hardeningCookie();
}

// The previous data pointer is overwritten, not freed, so a caller that replaces owned bytes must
// deal with them itself.
void ByteArrayBuffer::setStorage(uint8_t* data, uint32_t capacity, uint32_t length, bool copyOnWrite)
{
    TVgc::SpinLock::Holder hold(m_lock);
    m_data = data;
    m_dataGuard = pointerGuard(data);
    m_capacity = capacity;
    m_capacityGuard = capacity ^ TVgc::hardeningCookie();
    m_copyOnWrite = copyOnWrite ? 0xFFFFFFFFu : 0;
    m_copyOnWriteGuard = m_copyOnWrite ^ TVgc::hardeningCookie();
    storeLength(length);
}

void ByteArrayBuffer::failGuardCheck()
{
    // A store to address 0 ends the process where it stands: nothing that
    // unwinds or reports may run on memory an attacker has written.
    volatile uint32_t* volatile address = nullptr;
    *address = 0xdeadbeef;
    __builtin_trap();
}

} // namespace razuvez
