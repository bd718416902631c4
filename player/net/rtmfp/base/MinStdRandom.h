#pragma once

// The minimal standard generator (multiplier 16807, modulus 2^31 - 1): cheap
// and not for secrets, it serves randomised structures and choices. Each
// generator starts from its own address, so two differ.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class MinStdRandom : public RefObject {
public:
    MinStdRandom() : m_state(uint64_t(reinterpret_cast<uintptr_t>(this))) {}

    // Computed without division; for states below 2^31 it is
    // 16807 * state mod (2^31 - 1).
    uint64_t next();
    static constexpr uint64_t maxValue() { return 0x7FFFFFFF; }
    void setSeed(uint64_t seed) { m_state = seed; }

private:
    uint64_t m_state;
};

} // namespace coreplayer::rtmfp
