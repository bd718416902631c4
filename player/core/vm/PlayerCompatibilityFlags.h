#pragma once

// The VM's compatibility flags of a content version with the player's own
// behaviours beside them: a 64-bit mask whose bits older content relies on.

#include <cstdint>

#include "vm/core/CompatibilityFlags.h"

namespace razuvez {
class VmCore;
}

namespace coreplayer {

class PlayerCompatibilityFlags : public razuvez::CompatibilityFlags {
public:
    static PlayerCompatibilityFlags* create(TVgc::GC* gc, int32_t version);
    static uint64_t playerMaskFor(int32_t version);

    uint64_t playerMask() const { return m_playerMask; }
    bool hasPlayerFlag(uint64_t flag) const { return (m_playerMask & flag) != 0; }
    // A switch of the code in force (else of the core's default record),
    // numbered by its place in the mask's second 32-bit word.
    static bool currentSwitch(razuvez::VmCore* core, int32_t number);

private:
    explicit PlayerCompatibilityFlags(int32_t version);

    uint64_t m_playerMask;
};

} // namespace coreplayer
