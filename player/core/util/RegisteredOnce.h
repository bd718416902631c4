#pragma once

// A hook an optional module hands the player once, from its module
// initialiser before any script runs, and that is only read afterwards.
// Declared constinit, so that it is ready before any initialiser runs.

#include "vm/gc/GCHeap.h"

namespace coreplayer {

template <typename T>
class RegisteredOnce {
public:
    // The text the process stops with at a second registration.
    explicit constexpr RegisteredOnce(const char* registeredTwice) : m_registeredTwice(registeredTwice) {}

    void set(T value)
    {
        if (m_value)
            TVgc::GCHeap::failInconsistentState(m_registeredTwice);
        m_value = value;
    }
    // Null until registered.
    T get() const { return m_value; }

private:
    const char* m_registeredTwice;
    T m_value = nullptr;
};

} // namespace coreplayer
