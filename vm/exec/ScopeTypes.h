#pragma once

// The static types of the scopes a method environment captures. Fixed once
// per function, class or activation; the verifier compares later chains
// against it.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class Traits;

class ScopeTypes : public TVgc::GCTraceableObject {
public:
    // An entry's Traits with this bit set stands for a `with` scope.
    static constexpr uintptr_t kWithScope = 1;

    // Entries: the outer chain's, then the scope-stack entries, then
    // `appended` (seen by code), then `extra` (the type of the object the
    // chain is built for, not seen by code) when given.
    static ScopeTypes* create(TVgc::GC* gc, Traits* traits, const ScopeTypes* outer, const uintptr_t* stackEntries,
                              int32_t stackCount, Traits* appended, Traits* extra);

    // Itself when it already belongs to `traits`.
    ScopeTypes* copyFor(TVgc::GC* gc, Traits* traits);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    int32_t visibleCount() const { return m_visibleCount; }
    int32_t totalCount() const { return m_totalCount; }
    Traits* traits() const { return m_traits; }
    uintptr_t entry(int32_t index) const { return m_entries[index]; }
    Traits* entryTraits(int32_t index) const { return reinterpret_cast<Traits*>(m_entries[index] & ~kWithScope); }
    bool isWithScope(int32_t index) const { return (m_entries[index] & kWithScope) != 0; }

    static bool equals(const ScopeTypes* a, const ScopeTypes* b);

private:
    ScopeTypes(Traits* traits, int32_t visibleCount, int32_t totalCount);
    static ScopeTypes* allocate(TVgc::GC* gc, Traits* traits, int32_t visibleCount, int32_t totalCount);

    int32_t m_visibleCount;
    int32_t m_totalCount;
    Traits* m_traits;
    uintptr_t m_entries[1];
};

} // namespace razuvez
