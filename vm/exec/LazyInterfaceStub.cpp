/*
 * Forwards a call that lands on a placeholder to the content its table resolves for the iid.
 */
#include "vm/exec/LazyInterfaceStub.h"

#include "vm/exec/InterfaceDispatch.h"

namespace razuvez {

LazyInterfaceStub* LazyInterfaceStub::create(TVgc::GC* gc, DispatchTable* owner)
{
    return new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) LazyInterfaceStub(owner);
}

uintptr_t LazyInterfaceStub::enter(void* callee, int32_t argc, uintptr_t* args, uintptr_t iid)
{
    auto* stub = static_cast<LazyInterfaceStub*>(callee);
    void* content = InterfaceDispatch::resolveSlot(stub->owner(), iid);
    // The content takes the stub's place as callee, since an entry finds its own data through that
    // argument.
    return InterfaceDispatch::entryOf(content)(content, argc, args, iid);
}

} // namespace razuvez
