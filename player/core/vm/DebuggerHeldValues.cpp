/*
 * Keeps each atom once in a vector under a collector root, with a set beside it for fast id
 * checks.
 */
#include "player/core/vm/DebuggerHeldValues.h"

namespace coreplayer {

void DebuggerHeldValues::hold(razuvez::Atom value)
{
    if (!m_lookup.insert(uint64_t(value)).second)
        return;
    const razuvez::Atom* before = m_values.data();
    m_values.push_back(value);
    // The root spans the full capacity, so a push that does not move the storage needs no new one.
    if (m_values.data() != before || !m_root) {
        m_root.reset();
        m_root.emplace(m_gc, m_values.data(), m_values.capacity() * sizeof(razuvez::Atom));
    }
}

void DebuggerHeldValues::clear()
{
    // The root goes before the storage it points into is released.
    m_root.reset();
    m_values = {};
    m_lookup.clear();
}

} // namespace coreplayer
