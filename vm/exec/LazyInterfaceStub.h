#pragma once

// Held by all seven interface slots of a table until a dispatch through a
// slot builds its real content.

#include "vm/exec/InterfaceStub.h"

namespace razuvez {

class LazyInterfaceStub : public InterfaceStub {
public:
    static LazyInterfaceStub* create(TVgc::GC* gc, DispatchTable* owner);

    // Resolves the slot of iid in the owning table and calls its content.
    static uintptr_t enter(void* callee, int32_t argc, uintptr_t* args, uintptr_t iid);

private:
    explicit LazyInterfaceStub(DispatchTable* owner) : InterfaceStub(&enter, owner) {}
};

} // namespace razuvez
