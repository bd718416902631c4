#include "vm/core/ErrorObject.h"

#include "vm/abc/Traits.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace razuvez {

ErrorObject::ErrorObject(DispatchTable* dispatchTable, VmObject* delegate) : VmObject(dispatchTable, delegate)
{
    // The call stack is captured here once it records the frames of script
    // methods; until then no error carries a trace.
}

bool ErrorObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    if (cursor == 0)
        gc->markReference(m_stackTrace);
    return VmObject::gcTrace(gc, cursor);
}

ErrorObject* ErrorObject::fromAtom(Atom value)
{
    if (!isObjectAtom(value))
        return nullptr;
    VmObject* object = atomObject(value);
    // The builtin block names Error's traits; its subclasses descend from them.
    for (const Traits* traits = object->traits(); traits; traits = traits->base()) {
        if (traits->builtinType() == BuiltinType::Error)
            return static_cast<ErrorObject*>(object);
    }
    return nullptr;
}

String* ErrorObject::getStackTrace()
{
    if (!takesStackTraces())
        return nullptr;
    VmCore* vm = core();
    return vm->concatStrings(toString(), vm->oneCharString('\n'));
}

bool ErrorObject::takesStackTraces() const
{
    VmCore* vm = core();
    return vm->debugger() || vm->currentContextFlags()->hasByteFlag(CompatibilityFlags::kStackTraces);
}

} // namespace razuvez
