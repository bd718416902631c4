#pragma once

// The objects and namespaces the debugger was told of during the current
// stop, kept alive until it ends. Ids the debugger sends back are accepted
// only when they are held here: anything else, however much it looks like
// a live object, is no object (a peer could otherwise make the player read
// memory at any address it names).

#include <optional>
#include <unordered_set>
#include <vector>

#include "vm/core/Atom.h"
#include "vm/gc/GCRoot.h"

namespace TVgc {
class GC;
}

namespace coreplayer {

class DebuggerHeldValues {
public:
    explicit DebuggerHeldValues(TVgc::GC* gc) : m_gc(gc) {}
    DebuggerHeldValues(const DebuggerHeldValues&) = delete;
    DebuggerHeldValues& operator=(const DebuggerHeldValues&) = delete;

    void hold(razuvez::Atom value);
    bool holds(uint64_t id) const { return m_lookup.count(id) != 0; }
    // The stop ended.
    void clear();
    size_t size() const { return m_values.size(); }

private:
    TVgc::GC* m_gc;
    std::vector<razuvez::Atom> m_values;
    std::unordered_set<uint64_t> m_lookup;
    // Covers the values' storage, made again when it moves.
    std::optional<TVgc::GCRoot> m_root;
};

} // namespace coreplayer
