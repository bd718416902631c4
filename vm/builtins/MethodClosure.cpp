#include "vm/builtins/MethodClosure.h"

#include <cstdio>
#include <cstdlib>

#include "vm/abc/Traits.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/WeakValueHashtable.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// The fields sit where the Traits put the slots; a type laid out for a
// smaller object would have the slots overwrite the receiver.
void checkRoomForNativePart(const Traits* traits)
{
    if (traits->nativeSize() >= sizeof(MethodClosure))
        return;
    std::fprintf(stderr, "Inconsistent builtin classes: method closures need %zu native bytes, the type has %u\n",
                 sizeof(MethodClosure), traits->nativeSize());
    std::abort();
}

WeakValueHashtable* closureTableOf(MethodEnv* env)
{
    if (!env->methodClosureTable())
        env->setMethodClosureTable(WeakValueHashtable::create(env->core()->gc()));
    return env->methodClosureTable();
}

// A receiver held in memory is keyed by its weak reference: the table must
// not keep the receivers of dead closures alive, weak closures rely on that.
Atom closureKeyFor(MethodEnv* env, Atom receiver)
{
    const bool heldInMemory = receiver >= 8 && (isObjectAtom(receiver) || isStringAtom(receiver) || isDoubleAtom(receiver));
    if (!heldInMemory)
        return receiver;
    return atomFromPointer(env->core()->gc()->weakRefFor(atomPtr(receiver)), kDoubleType);
}

} // namespace

MethodClosure* MethodClosure::create(ClassClosure* closureClass, MethodEnv* env, Atom receiver)
{
    WeakValueHashtable* table = closureTableOf(env);
    const Atom key = closureKeyFor(env, receiver);
    const Atom cached = table->get(key);
    if (isObjectAtom(cached) && !isNull(cached))
        return atomObject(cached)->asMethodClosure();
    MethodClosure* closure = allocate(closureClass->instanceTable(), env, receiver);
    closure->setPrototype(closureClass->prototype());
    closure->setDelegate(closureClass->prototype());
    table->add(key, closure->toAtom());
    return closure;
}

MethodClosure* MethodClosure::allocate(DispatchTable* table, MethodEnv* env, Atom savedThis)
{
    const Traits* traits = table->traits();
    checkRoomForNativePart(traits);
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - sizeof(MethodClosure))
        MethodClosure(table, env, savedThis);
}

MethodClosure::MethodClosure(DispatchTable* table, MethodEnv* env, Atom savedThis) : FunctionObject(table, env)
{
    storeAtomWithBarrier(gc(), this, &m_savedThis, savedThis);
}

// The inherited call environment stays null: a weak closure must not keep
// its method alive.
MethodClosure::MethodClosure(DispatchTable* table, TVgc::GCWeakRef* weakEnv, TVgc::GCWeakRef* weakThis)
    : FunctionObject(table, nullptr), m_weakEnv(weakEnv), m_weakThis(weakThis)
{
}

MethodClosure::~MethodClosure()
{
    m_weakEnv = nullptr;
    m_weakThis = nullptr;
    m_savedThis = 0;
}

bool MethodClosure::gcTrace(TVgc::GC* gc, size_t cursor)
{
    FunctionObject::gcTrace(gc, cursor);
    gc->markAtom(m_savedThis);
    gc->markReference(m_weakEnv);
    gc->markReference(m_weakThis);
    return false;
}

Atom MethodClosure::effectiveReceiver() const
{
    if (!isWeak())
        return m_savedThis;
    auto* receiver = static_cast<VmObject*>(m_weakThis->get());
    return receiver ? receiver->toAtom() : nullObjectAtom;
}

MethodEnv* MethodClosure::callEnv() const
{
    if (!isWeak())
        return FunctionObject::callEnvironment();
    return static_cast<MethodEnv*>(m_weakEnv->get());
}

bool MethodClosure::isAlive() const { return !isWeak() || m_weakThis->get() != nullptr; }

MethodClosure* MethodClosure::weakenedCopy()
{
    if (isWeak() || !isObjectAtom(m_savedThis) || isNull(m_savedThis))
        return this;
    TVgc::GC* collector = gc();
    MethodEnv* env = callEnv();
    const Traits* traits = dispatchTable()->traits();
    auto* copy = new (collector, traits->totalSize() - sizeof(MethodClosure))
        MethodClosure(dispatchTable(), collector->weakRefFor(env), collector->weakRefFor(atomObject(m_savedThis)));
    copy->setPrototype(prototype());
    copy->setDelegate(delegate());
    return copy;
}

// A weak closure whose method died has nothing left to run; callers test
// isAlive first, so the call answers undefined rather than entering nothing.
Atom MethodClosure::call(int32_t argc, Atom* argv)
{
    MethodEnv* env = callEnv();
    if (!env)
        return undefinedAtom;
    argv[0] = effectiveReceiver();
    return env->method()->invoker()(env, argc, argv);
}

Atom MethodClosure::construct(int32_t, Atom*)
{
    MethodEnv* env = callEnv();
    String* name = env ? env->method()->qualifiedName() : nullptr;
    toplevel()->throwTypeErrorArg(kErrCannotCallMethodAsConstructor, name);
}

String* MethodClosure::toObjectString()
{
    MethodEnv* env = callEnv();
    VmCore* c = core();
    String* id = env ? c->internInt(env->method()->methodId()) : c->internLatin1("?");
    String* text = c->concatStrings(c->internLatin1("[object Function-"), id);
    return c->concatStrings(text, c->internLatin1("]"));
}

void MethodClosure::debugFormat(TextWriter& writer) const
{
    MethodEnv* env = callEnv();
    writer.writeString("MC{").writeValue(effectiveReceiver()).writeChar(' ');
    writer.writeMethod(env ? env->method() : nullptr).writeString("}@").writeHex(toAtom());
}

bool MethodClosure::equals(const MethodClosure* other) const
{
    return other && other->callEnv() == callEnv() && other->receiverForCompare() == receiverForCompare();
}

uintptr_t MethodClosure::hashCode() const
{
    return (uintptr_t(receiverForCompare()) >> 3) | (reinterpret_cast<uintptr_t>(callEnv()) << 8);
}

} // namespace razuvez
