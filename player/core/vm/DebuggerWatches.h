#pragma once

// The debugger's write watches on slots of script objects. Each keeps its
// object and the slot's last value alive; a slot whose value changed stops
// the player once, since the values seen become the new baseline after
// every stop.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vm/core/Atom.h"
#include "vm/gc/GCRoot.h"

namespace TVgc {
class GC;
}

namespace coreplayer {

class DebuggerWatches {
public:
    // Of a watch request: whether it took, and the kind and id the watch
    // had before (0 and 0 for a new one).
    struct Result {
        bool ok = false;
        uint16_t previousKind = 0;
        uint16_t previousId = 0;
    };
    // A kind with this bit watches reads, which are not served.
    static constexpr uint16_t kReadBit = 2;
    // What a removal reports as the removed watch's kind.
    static constexpr uint16_t kRemovedKind = 2;

    explicit DebuggerWatches(TVgc::GC* gc) : m_gc(gc) {}
    DebuggerWatches(const DebuggerWatches&) = delete;
    DebuggerWatches& operator=(const DebuggerWatches&) = delete;

    // Adds or replaces the watch on the object's slot of that name.
    Result watch(razuvez::Atom object, const std::string& name, uint32_t slot, uint16_t kind, uint16_t id);
    Result remove(razuvez::Atom object, const std::string& name);
    // Whether a watched slot holds another value than its baseline.
    bool anyChanged() const;
    // The slots' values become the baseline.
    void rebase();
    size_t size() const { return m_watches.size(); }

private:
    struct Watch {
        std::string name;
        uint32_t slot;
        uint16_t kind;
        uint16_t id;
    };

    int32_t find(razuvez::Atom object, const std::string& name) const;
    razuvez::Atom current(size_t index) const;
    void cover();

    TVgc::GC* m_gc;
    std::vector<Watch> m_watches;
    // Per watch, its object and its slot's baseline, where the collector
    // sees them.
    std::vector<razuvez::Atom> m_values;
    std::optional<TVgc::GCRoot> m_root;
    const razuvez::Atom* m_coveredData = nullptr;
    size_t m_coveredCapacity = 0;
};

} // namespace coreplayer
