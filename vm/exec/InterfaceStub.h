#pragma once

// The common part of the two stubs that interface slots hold besides method
// environments. Like a MethodEnv, a slot's content is called through its
// second word.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class DispatchTable;

// The machine-entry convention with the interface method id appended:
// (callee, argument count, unboxed arguments with the receiver first, iid).
using InterfaceEntry = uintptr_t (*)(void* callee, int32_t argc, uintptr_t* args, uintptr_t iid);

class InterfaceStub : public TVgc::GCTraceableObject {
public:
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    InterfaceEntry entry() const { return m_entry; }
    DispatchTable* owner() const { return m_owner; }

protected:
    InterfaceStub(InterfaceEntry entry, DispatchTable* owner) : m_entry(entry), m_owner(owner) {}

private:
    // Right behind the virtual table pointer, where a MethodEnv keeps its entry.
    const InterfaceEntry m_entry;
    DispatchTable* const m_owner;
};

} // namespace razuvez
