#pragma once

// An application domain: the class and script definitions of the blocks
// loaded into it, and the chain of domains it was derived from. Names are
// resolved from the root of the chain towards this domain, so a derived
// domain can never replace what an outer one defines.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class MultinameHashtable;
class VmCore;

class Domain : public TVgc::GCTraceableObject {
public:
    static Domain* create(VmCore* core, Domain* parent);

    VmCore* core() const { return m_core; }
    // Null for a root domain.
    Domain* parent() const { return m_baseCount > 1 ? bases()[1] : nullptr; }
    // This domain first, then the parent's chain up to the root.
    int32_t baseCount() const { return m_baseCount; }
    Domain* base(int32_t index) const { return bases()[index]; }

    // Class and interface traits defined here, and those found in the bases.
    MultinameHashtable* namedTraits() const { return m_namedTraits; }
    MultinameHashtable* traitsCache() const { return m_traitsCache; }
    // Script initialisers of the scripts that define each global name here,
    // and those found in the bases.
    MultinameHashtable* namedScripts() const { return m_namedScripts; }
    MultinameHashtable* scriptsCache() const { return m_scriptsCache; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    static constexpr int32_t kInitialTableCapacity = 8;

    Domain(VmCore* core, Domain* parent, int32_t baseCount);
    void initTables();

    VmCore* const m_core;
    MultinameHashtable* m_namedTraits = nullptr;
    MultinameHashtable* m_traitsCache = nullptr;
    MultinameHashtable* m_namedScripts = nullptr;
    MultinameHashtable* m_scriptsCache = nullptr;
    // The bases follow the object in the same allocation.
    Domain** bases() const { return reinterpret_cast<Domain**>(const_cast<Domain*>(this) + 1); }

    const int32_t m_baseCount;
};

} // namespace razuvez
