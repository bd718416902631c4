#pragma once

// The run-time table of one class or instance type inside one Toplevel: every
// script object points to one, and reaches through it its Toplevel, its
// Traits and the environment of every method index. Tables of a class object
// also lead to the table of its instances.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class ClassClosure;
class DispatchTable;
class MethodEnv;
class MethodInfo;
class ScopeChain;
class Toplevel;
class Traits;
class VmCore;
class VmObject;

// Makes a new, uninitialised instance of the class object's instance type.
using InstanceFactory = VmObject* (*)(ClassClosure* classObject);

class DispatchTable : public TVgc::GCTraceableObject {
public:
    static constexpr int32_t kInterfaceSlotCount = 7;
    // Method environments marked per call of the tracer.
    static constexpr size_t kTraceChunk = 250;

    static DispatchTable* create(VmCore* core, Traits* traits, DispatchTable* base, Toplevel* toplevel);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Fills the initialiser's and the methods' environments, once; methods
    // the base has unchanged share the base's environments.
    void resolve(ScopeChain* scope);
    bool isResolved() const { return m_resolved != 0; }

    Toplevel* toplevel() const { return m_toplevel; }
    DispatchTable* base() const { return m_base; }
    Traits* traits() const { return m_traits; }
    // For the table of a class object: the table of its instances.
    DispatchTable* instanceTable() const { return m_instanceTable; }
    void setInstanceTable(DispatchTable* table);
    // Copied from the Traits when the table is made.
    uintptr_t traitsWord() const { return m_traitsWord; }

    MethodEnv* initEnv() const { return m_initEnv; }
    void setInitEnv(MethodEnv* env);
    InstanceFactory instanceFactory() const { return m_instanceFactory; }
    void setInstanceFactory(InstanceFactory factory) { m_instanceFactory = factory; }

    uint32_t methodCount() const { return m_methodCount; }
    MethodEnv* methodEnv(uint32_t index) const { return m_methods[index]; }
    void setMethodEnv(uint32_t index, MethodEnv* env);

    // Each slot holds a callable collector object, a MethodEnv or an
    // InterfaceStub, called through its second word.
    void* interfaceSlot(int32_t index) const { return m_interfaceSlots[index]; }
    void setInterfaceSlot(int32_t index, void* content);

    // The bytes accounted for in memory reports, the instance table included.
    size_t memorySize() const;

private:
    DispatchTable(Traits* traits, DispatchTable* base, Toplevel* toplevel, uint32_t methodCount);

    void resolveMethods(ScopeChain* scope);
    // The base's environment at the index when the base has the same method there.
    MethodEnv* sharedBaseEnv(uint32_t index, const MethodInfo* method) const;
    void warnEmptySlot(uint32_t index) const;
    void traceFixedFields(TVgc::GC* gc) const;

    static size_t methodSizeEstimate(const MethodInfo* method);

    Toplevel* const m_toplevel;
    MethodEnv* m_initEnv = nullptr;
    DispatchTable* const m_base;
    DispatchTable* m_instanceTable = nullptr;
    Traits* const m_traits;
    InstanceFactory m_instanceFactory;
    uint8_t m_resolved = 0;
    void* m_interfaceSlots[kInterfaceSlotCount] = {};
    const uintptr_t m_traitsWord;
    const uint32_t m_methodCount;
    MethodEnv* m_methods[1] = {};
};

// An environment for the method in the chain.
MethodEnv* registerGlobalMethodEnv(DispatchTable* table, MethodInfo* method, ScopeChain* scope);

} // namespace razuvez
