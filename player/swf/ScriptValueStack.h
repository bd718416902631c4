#pragma once

// A stack of older-engine values (registers, arguments, the values natives
// pass and leave) that running code takes slots on and gives back from the
// top; free slots hold undefined. The cells are not counted references: the
// stack is a root whose range covers them, scanned conservatively. It grows
// geometrically from 128 cells, never shrinks, and a capacity beyond 2^29 - 1
// cells stops the player entry as out of memory.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

class ScriptValueStack : public TVgc::GCRoot {
public:
    static constexpr int64_t kFirstCapacity = 128;
    static constexpr int64_t kMaxCapacity = 536870911;

    explicit ScriptValueStack(TVgc::GC* gc);
    ~ScriptValueStack() override;

    // Room for count more cells.
    void ensureSpace(int64_t count);
    void push(ScriptAtom value)
    {
        // Every call pushes: the stack grows out of line only when full.
        if (m_used >= m_capacity)
            ensureSpace(1);
        m_cells[m_used++] = value;
    }
    // Undefined from an empty stack.
    ScriptAtom pop();
    // The index of the first of count new slots, which hold undefined.
    int32_t reserve(int32_t count);
    // The top count slots back to undefined; nothing when fewer are in use.
    void release(int32_t count);
    int32_t used() const { return m_used; }
    int32_t capacity() const { return m_capacity; }
    ScriptAtom& at(int32_t i) { return m_cells[i]; }
    // Cell i counted from the top (0 the top cell).
    ScriptAtom& fromTop(int32_t i) { return m_cells[m_used - 1 - i]; }

private:
    // The block's header: the cell size and the capacity, then the cells.
    static constexpr int64_t kHeaderWords = 2;

    int32_t m_used = 0;
    int32_t m_capacity = 0;
    ScriptAtom* m_cells = nullptr;
};

} // namespace coreplayer
