#pragma once

// The captured scope values of a method environment: the outer scopes of a
// closure, a class or a script, with their static types.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class AbcEnv;
class DispatchTable;
class Namespace;
class ScopeTypes;

class ScopeChain : public TVgc::GCTraceableObject {
public:
    // The first values are the outer chain's; the others stay 0 until set.
    static ScopeChain* create(TVgc::GC* gc, DispatchTable* table, AbcEnv* abcEnv, ScopeTypes* types,
                              const ScopeChain* outer, Namespace* defaultXmlNamespace);

    // Itself when both the table and the ABC environment are the same; else
    // a copy for the table, with `types` or the old types cloned for the
    // table's Traits.
    ScopeChain* copyFor(TVgc::GC* gc, DispatchTable* table, AbcEnv* abcEnv, ScopeTypes* types);

    ~ScopeChain() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    DispatchTable* dispatchTable() const { return m_dispatchTable; }
    AbcEnv* abcEnv() const { return m_abcEnv; }
    ScopeTypes* scopeTypes() const { return m_scopeTypes; }
    Namespace* defaultXmlNamespace() const { return m_defaultXmlNamespace; }
    int32_t size() const;
    Atom value(int32_t index) const { return m_values[index]; }
    void setValue(TVgc::GC* gc, int32_t index, Atom value);

private:
    ScopeChain(DispatchTable* table, AbcEnv* abcEnv, ScopeTypes* types);
    static ScopeChain* allocate(TVgc::GC* gc, DispatchTable* table, AbcEnv* abcEnv, ScopeTypes* types);
    void copyValuesFrom(TVgc::GC* gc, const ScopeChain* source, int32_t count);

    DispatchTable* m_dispatchTable;
    AbcEnv* m_abcEnv;
    ScopeTypes* m_scopeTypes;
    Namespace* m_defaultXmlNamespace = nullptr;
    Atom m_values[1];
};

} // namespace razuvez
