#pragma once

// Older-engine values a test keeps until it ends. Each is counted, which
// the zero-count reap respects, and lies in a root, which a collection's
// marking respects: a count alone does not keep an object through a sweep.

#include <array>
#include <cstddef>

#include <gtest/gtest.h>

#include "player/core/player/ScriptAtom.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

class KeptValues {
public:
    explicit KeptValues(TVgc::GC* gc) : m_root(gc, m_slots.data(), sizeof m_slots) { m_slots.fill(ScriptAtom::undefined()); }
    ~KeptValues() { clear(); }
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;

    ScriptAtom keep(ScriptAtom value)
    {
        if (m_used == m_slots.size()) {
            ADD_FAILURE() << "more values kept than the test's root holds";
            return value;
        }
        m_slots[m_used++].assign(value);
        return value;
    }
    void clear()
    {
        for (size_t i = 0; i < m_used; ++i)
            m_slots[i].clear();
        m_used = 0;
    }

private:
    std::array<ScriptAtom, 1024> m_slots;
    size_t m_used = 0;
    TVgc::GCRoot m_root;
};

} // namespace coreplayer
