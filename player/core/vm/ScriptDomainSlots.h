#pragma once

// What one security domain keeps for the script core: the toplevel every
// movie of the domain runs its code in and the domain environment their
// blocks load into, both made by the core when the domain's first movie
// needs them. A player reset drops them unless the domain is marked to keep
// them; the core's destruction drops them all.

#include <cstddef>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {
class DomainEnv;
}

namespace coreplayer {

class PlayerToplevel;

class ScriptDomainSlots : public TVgc::GCTraceableObject {
public:
    static ScriptDomainSlots* create(TVgc::GC* gc);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Null until the core makes them, and again once dropped.
    PlayerToplevel* toplevel() const { return m_toplevel; }
    razuvez::DomainEnv* domainEnv() const { return m_domainEnv; }
    void store(PlayerToplevel* toplevel, razuvez::DomainEnv* domainEnv);
    void drop();

    bool keptOverReset() const { return m_keptOverReset; }
    void setKeptOverReset(bool kept) { m_keptOverReset = kept; }

private:
    ScriptDomainSlots() = default;

    PlayerToplevel* m_toplevel = nullptr;
    razuvez::DomainEnv* m_domainEnv = nullptr;
    bool m_keptOverReset = false;
};

} // namespace coreplayer
