/*
 * Implements function closures: creation, garbage collector tracing, calling and construction. A
 * call goes through m_callImpl to callThunk, which coerces the receiver in argv[0] and enters the
 * method; construct puts a new object there instead and enters the method directly. Both end in
 * enterMethod, which runs the invoker of the method in m_callEnv, the environment that the closure
 * keeps alive by tracing it.
 */
#include "vm/builtins/FunctionObject.h"

#include <cstdio>
#include <cstdlib>

#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ScopeChain.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Slots and the dynamic table sit where the Traits put them; a Function
// type laid out for a smaller object would have them overlap the native part.
void checkRoomForNativePart(const Traits* traits)
{
    // A larger native size is fine; only a smaller one would let slots overlap m_callImpl and
    // m_callEnv.
    if (traits->nativeSize() >= sizeof(FunctionObject))
        return;
    std::fprintf(stderr, "Inconsistent builtin classes: function objects need %zu native bytes, the type has %u\n",
                 sizeof(FunctionObject), traits->nativeSize());
    std::abort();
}

} // namespace

FunctionObject* FunctionObject::create(DispatchTable* table, MethodEnv* env)
{
    const Traits* traits = table->traits();
    // Must precede the allocation, whose extra size is what totalSize leaves after
    // sizeof(FunctionObject).
    checkRoomForNativePart(traits);
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - sizeof(FunctionObject))
        FunctionObject(table, env);
}

FunctionObject::FunctionObject(DispatchTable* table, MethodEnv* env)
    : ClassClosure(table, &ClassClosure::plainObjectFactory), m_callImpl(&callThunk)
{
    // Stored through the barrier so that the collector learns of the new reference.
    TVgc::GC::writeBarrier(gc(), this, &m_callEnv, env);
}

// A plain store is enough here, as null adds no reference for the collector to track.
FunctionObject::~FunctionObject() { m_callEnv = nullptr; }

bool FunctionObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ClassClosure::gcTrace(gc, cursor);
    // The base class does not know this field; unmarked, the environment could be collected while
    // the closure still needs it.
    gc->markReference(m_callEnv);
    return false;
}

Atom FunctionObject::call(int32_t argc, Atom* argv) { return m_callImpl(this, argc, argv); }

Atom FunctionObject::callThunk(FunctionObject* function, int32_t argc, Atom* argv)
{
    // Overwrites the caller's array, so argv needs a writable slot 0 even when argc is 0.
    argv[0] = function->coerceReceiver(argv[0]);
    return function->enterMethod(argc, argv);
}

Atom FunctionObject::enterMethod(int32_t argc, Atom* argv)
{
    return m_callEnv->method()->invoker()(m_callEnv, argc, argv);
}

Atom FunctionObject::coerceReceiver(Atom receiver)
{
    ScopeChain* scope = m_callEnv->scope();
    // Entry 0 is the outermost scope object. With an empty scope chain, null or undefined goes on
    // to the coercion unchanged.
    if (isNullOrUndefined(receiver) && scope->size() > 0)
        receiver = scope->value(0);
    // Parameter 0 of a signature is the receiver; the declared parameters follow it.
    Traits* receiverType = m_callEnv->method()->getMethodSignature()->paramType(0);
    return coerceTo(toplevel(), receiver, receiverType);
}

Atom FunctionObject::construct(int32_t argc, Atom* argv)
{
    const Atom instance = instanceTable()->instanceFactory()(this)->toAtom();
    argv[0] = instance;
    // An object or null from the body replaces the new instance; any other result is dropped. A
    // body returning 5 or undefined gives the instance.
    const Atom result = enterMethod(argc, argv);
    // A constructor function that answers null makes `new` answer null.
    return isNull(result) || isObjectAtom(result) ? result : instance;
}

String* FunctionObject::toObjectString()
{
    VmCore* c = core();
    // For method id 12 the text is "[object Function-12]".
    String* index = c->internInt(m_callEnv->method()->methodId());
    String* text = c->concatStrings(c->internLatin1("[object Function-"), index);
    return c->concatStrings(text, c->internLatin1("]"));
}

} // namespace razuvez
