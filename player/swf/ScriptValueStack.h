#pragma once

// A stack of older-engine values (registers, arguments) that running code
// reserves slots on and gives back from the top; free slots hold undefined.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class ScriptValueStack {
public:
    ScriptValueStack() = default;
    ~ScriptValueStack();
    ScriptValueStack(const ScriptValueStack&) = delete;
    ScriptValueStack& operator=(const ScriptValueStack&) = delete;

    // The index of the first of count new slots, which hold undefined.
    int32_t reserve(int32_t count);
    // The top count slots back to undefined; nothing when fewer are in use.
    void release(int32_t count);
    int32_t used() const { return m_used; }
    ScriptAtom& at(int32_t i) { return m_values[i]; }

private:
    ScriptAtom* m_values = nullptr;
    int32_t m_used = 0;
    int32_t m_capacity = 0;
};

} // namespace coreplayer
