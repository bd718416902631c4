#pragma once

// The run-time table of one class or instance type inside one Toplevel: every
// script object points to one, and reaches through it its Toplevel and its
// Traits. Tables of a class object also lead to the table of its instances.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class Toplevel;
class Traits;
class VmCore;

class DispatchTable : public TVgc::GCTraceableObject {
public:
    static DispatchTable* create(VmCore* core, Traits* traits, DispatchTable* base, Toplevel* toplevel);

    DispatchTable(Traits* traits, DispatchTable* base, Toplevel* toplevel);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    Toplevel* toplevel() const { return m_toplevel; }
    DispatchTable* base() const { return m_base; }
    Traits* traits() const { return m_traits; }
    // For the table of a class object: the table of its instances.
    DispatchTable* instanceTable() const { return m_instanceTable; }
    void setInstanceTable(DispatchTable* table);
    // Copied from the Traits when the table is made.
    uintptr_t traitsWord() const { return m_traitsWord; }

private:
    Toplevel* const m_toplevel;
    DispatchTable* const m_base;
    DispatchTable* m_instanceTable = nullptr;
    Traits* const m_traits;
    const uintptr_t m_traitsWord;
};

} // namespace razuvez
