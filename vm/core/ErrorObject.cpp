/*
 * Creates script error objects, which capture the call stack while they are constructed, and turns
 * that trace into text on request. createInstance sizes the object from its class's traits, the
 * constructor fills m_stackTrace if traces are on at that moment, and getStackTrace puts the same
 * question again before it prints. The trace, message and name are stored through write barriers,
 * and gcTrace marks the trace for the collector.
 */
#include "vm/core/ErrorObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/StackTrace.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

static_assert(ErrorObject::kSlotsOffset() + sizeof(ErrorObject::Slots) == sizeof(ErrorObject),
              "the declared slots end the native part");

ErrorObject::ErrorObject(DispatchTable* dispatchTable, VmObject* delegate) : VmObject(dispatchTable, delegate)
{
    VmCore* vm = core();
    if (takesStackTraces(vm))
        TVgc::GC::writeBarrier(gc(), this, &m_stackTrace, vm->captureStackTrace());
}

VmObject* ErrorObject::createInstance(ClassClosure* classObject)
{
    DispatchTable* instances = classObject->instanceTable();
    const Traits* traits = instances->traits();
    // The extra bytes are what the traits need beyond the native part, so slots declared by a
    // subclass fit behind it: a total of 72 with a native size of 56 asks for 16.
    return new (classObject->gc(), traits->totalSize() - traits->nativeSize())
        ErrorObject(instances, classObject->prototype());
}

bool ErrorObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // One reference needs one step; any later step belongs to the base class, whose result is
    // passed on.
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

void ErrorObject::setMessage(Atom message) { storeAtomWithBarrier(gc(), this, &m_slots.message, message); }

void ErrorObject::setName(Atom name) { storeAtomWithBarrier(gc(), this, &m_slots.name, name); }

String* ErrorObject::getStackTrace()
{
    VmCore* vm = core();
    if (!takesStackTraces(vm))
        return nullptr;
    String* text = vm->concatStrings(toString(), vm->oneCharString('\n'));
    // An error made while traces were off has none to format, so its text ends with the line feed.
    return m_stackTrace ? vm->concatStrings(text, m_stackTrace->format(vm)) : text;
}

String* ErrorObject::nativeGetStackTrace(ErrorObject* self, MethodEnv*) { return self->getStackTrace(); }

bool ErrorObject::takesStackTraces(VmCore* core)
{
    return core->debugger() || core->currentContextFlags()->hasByteFlag(CompatibilityFlags::kStackTraces);
}

} // namespace razuvez
