#pragma once

// A security-sensitive size, length or pointer kept twice: as it is and XORed
// with a process-wide 64-bit random cookie. A stray or hostile write rarely
// changes both halves consistently, so every read that leads to a buffer
// access compares them and stops the process on a mismatch.

#include <cstdint>
#include <type_traits>

namespace coreplayer {

// The process's 64-bit cookie; its low half is the VM's 32-bit cookie, so the
// two hardening schemes stay one secret.
uint64_t hardeningCookie64();

// Stops the process at once: nothing further may run on memory that was
// overwritten.
[[noreturn]] void abortOnCorruptField();

template <typename T>
class HardenedField {
    static_assert(std::is_pointer_v<T> || std::is_integral_v<T>);

public:
    HardenedField() { set(T{}); }
    explicit HardenedField(T value) { set(value); }

    void set(T value)
    {
        m_value = value;
        m_check = widen(value) ^ hardeningCookie64();
    }

    T get() const
    {
        if ((widen(m_value) ^ hardeningCookie64()) != m_check)
            abortOnCorruptField();
        return m_value;
    }

private:
    // 32-bit fields are sign-extended, null pointers give the cookie itself.
    static uint64_t widen(T value)
    {
        if constexpr (std::is_pointer_v<T>)
            return uint64_t(reinterpret_cast<uintptr_t>(value));
        else
            return uint64_t(int64_t(value));
    }

    T m_value;
    uint64_t m_check;
};

} // namespace coreplayer
