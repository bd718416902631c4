#pragma once

// The event types, property names and option values that the player's
// natives hand to scripts, interned once per core so that no native interns
// at run time. Each native names its entry by index.

#include <cstdint>

#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/RCList.h"

namespace coreplayer {

class PlayerConstantStrings {
public:
    static constexpr int32_t kCount = 561;

    explicit PlayerConstantStrings(TVgc::GC* gc);

    // Interns every text in index order.
    void internAll(razuvez::VmCore* core);
    // No bound check: the index is a constant of the caller.
    razuvez::String* at(int32_t index) const { return m_strings.get(uint32_t(index)); }
    int32_t count() const { return int32_t(m_strings.length()); }
    static const char* text(int32_t index);

private:
    TVgc::RCList<razuvez::String> m_strings;
};

} // namespace coreplayer
