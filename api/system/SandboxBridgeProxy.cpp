/*
 * Runs reads, calls and enumeration against an object of another toplevel and copies the values
 * that pass between the two sides. getByName and callByName do the far work under runCatching,
 * then send the answer through copiedAsRead or copyValues, or the exception to raiseCopied. In
 * copyValues functions go to wrapFunction, other values through AMF3 in amfCopy, and errors and
 * regular expressions on to rebuilt. Source and destination must follow the direction of travel:
 * toplevel() is the reader's side, m_target->toplevel() the target's.
 */
#include "api/system/SandboxBridgeProxy.h"

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/SingletonTable.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/builtins/bytes/SpanInput.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/ScratchStack.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

// Argument areas up to this size stay on the machine stack.
constexpr size_t kStackArgumentBytes = 4000;

// Where the collector sees the values of one crossing: the machine stack,
// or for many values its scratch stack, which a raise unwinds with its
// frame and the area's end releases.
class ArgumentArea {
public:
    // The values stay on the machine stack as long as they fit: with 8-byte atoms 500 values take
    // exactly 4000 bytes and stay, and 501 go to the scratch stack.
    ArgumentArea(TVgc::GC* gc, size_t count) : m_gc(gc)
    {
        const size_t bytes = count * sizeof(Atom);
        m_values = bytes > sizeof m_onStack ? static_cast<Atom*>(gc->stackAllocPush(bytes, m_mark)) : m_onStack;
    }
    // m_mark is set only when the constructor pushed, so only then may it be popped. Two areas in
    // one function are released in the reverse order of their making, as a stack needs.
    ~ArgumentArea()
    {
        if (m_values != m_onStack)
            m_gc->stackAllocPop(m_mark);
    }
    ArgumentArea(const ArgumentArea&) = delete;
    ArgumentArea& operator=(const ArgumentArea&) = delete;

    Atom* values() { return m_values; }

private:
    TVgc::GC* const m_gc;
    TVgc::ScratchMark m_mark;
    Atom m_onStack[kStackArgumentBytes / sizeof(Atom)];
    Atom* m_values;
};

// Subclasses count too, so a TypeError passes as an Error and copyValues turns it into a plain
// Error on the other side. Numbers and strings are no object atoms and answer false.
bool isInstanceOf(Atom value, razuvez::Toplevel* toplevel, uint32_t classId)
{
    if (!razuvez::isObjectAtom(value))
        return false;
    auto* classObject = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(classId));
    return razuvez::atomObject(value)->traits()->isSubtypeOf(classObject->instanceTraits());
}

// The value as the source writes it in AMF3 and the destination reads it.
Atom amfCopy(Atom value, razuvez::Toplevel* source, razuvez::Toplevel* destination)
{
    auto* byteArrayClass =
        static_cast<razuvez::ClassClosure*>(source->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    auto* written = static_cast<razuvez::ByteArrayObject*>(byteArrayClass->constructObject());
    source->writeAmfObject(razuvez::DataIOBase::kAmf3, written->stream(), value);
    // The pointer and length are taken only after the write, which may have grown the buffer and
    // moved it. The destination does the reading, so that the objects it creates belong to its own
    // side.
    razuvez::SpanInput input(destination, written->byteArray().dataPointer(), written->byteArray().length());
    return destination->readAmfObject(razuvez::DataIOBase::kAmf3, input);
}

// A new object of the destination's class, made without arguments, with
// every enumerable property of what AMF3 read of the original.
Atom rebuilt(Atom read, uint32_t classId, razuvez::Toplevel* destination)
{
    auto* classObject = static_cast<razuvez::ClassClosure*>(destination->builtinClass(classId));
    const Atom made = classObject->constructObject()->toAtom();
    // When AMF3 gave back no object there are no properties to move, and the bare new object is
    // the answer.
    if (!razuvez::isObjectAtom(read))
        return made;
    razuvez::VmObject* from = razuvez::atomObject(read);
    razuvez::VmCore* core = destination->core();
    for (int32_t index = from->nextIndex(0); index != 0; index = from->nextIndex(index))
        destination->setPublicProperty(made, core->internStringAtom(from->nameAtIndex(index)),
                                       from->valueAtIndex(index));
    return made;
}

} // namespace

SandboxBridgeProxy::SandboxBridgeProxy(razuvez::DispatchTable* table, razuvez::VmObject* target)
    : VmObject(table, nullptr)
{
    // Takes a count on the target, which clearRCSlot in the destructor gives back; a plain
    // assignment would leave the count one short.
    TVgc::GC::writeBarrierRC(gc(), this, &m_target, target);
}

SandboxBridgeProxy::~SandboxBridgeProxy() { TVgc::GC::clearRCSlot(&m_target); }

// Each proxy is of a class of its own, of no slots, made for the reading side.
SandboxBridgeProxy* SandboxBridgeProxy::make(razuvez::Toplevel* toplevel, razuvez::VmObject* target)
{
    // The table is made for the reading toplevel, so toplevel() on the proxy answers the near side
    // although the target lives on the far one.
    return new (toplevel->core()->gc(), 0) SandboxBridgeProxy(singletonObjectTable(toplevel), target);
}

bool SandboxBridgeProxy::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // The base class knows nothing of m_target, so the collector learns of it here; a further
    // reference field would have to be marked as well.
    gc->markReference(m_target);
    return false;
}

void SandboxBridgeProxy::copyValues(int32_t count, const Atom* values, Atom* copies, razuvez::Toplevel* source,
                                    razuvez::Toplevel* destination)
{
    for (int32_t i = 0; i < count; ++i) {
        const Atom value = values[i];
        // Functions are tested first because AMF3 cannot carry them. One passed as a value is
        // wrapped with a null receiver, unlike one read from the target, which copiedAsRead binds
        // to it.
        if (isInstanceOf(value, source, razuvez::Toplevel::kFunctionClassId)) {
            copies[i] = wrapFunction(value, razuvez::nullObjectAtom, source, destination);
            continue;
        }
        // Each value is written on its own, so an object that stands twice among the values
        // arrives as two separate copies; only references inside one value stay shared.
        const Atom read = amfCopy(value, source, destination);
        if (isInstanceOf(value, source, razuvez::builtin::classes::Error))
            copies[i] = rebuilt(read, razuvez::builtin::classes::Error, destination);
        else if (isInstanceOf(value, source, razuvez::builtin::classes::RegExp))
            copies[i] = rebuilt(read, razuvez::builtin::classes::RegExp, destination);
        else
            copies[i] = read;
    }
}

razuvez::ArrayObject* SandboxBridgeProxy::copyArray(razuvez::ArrayObject* values, razuvez::Toplevel* source,
                                                   razuvez::Toplevel* destination)
{
    const uint32_t count = values->getLength();
    // The elements are gathered before the first is copied, because writing a value can run script
    // getters that change the Array. The copies start as undefined so that the collector meets a
    // valid value in every slot.
    ArgumentArea originals(destination->core()->gc(), count);
    ArgumentArea copies(destination->core()->gc(), count);
    for (uint32_t i = 0; i < count; ++i) {
        originals.values()[i] = values->getByIndex(i);
        copies.values()[i] = razuvez::undefinedAtom;
    }
    copyValues(int32_t(count), originals.values(), copies.values(), source, destination);
    return razuvez::ArrayClass::of(destination)->newArrayFromValues(copies.values(), count);
}

Atom SandboxBridgeProxy::wrapFunction(Atom function, Atom thisValue, razuvez::Toplevel* source,
                                      razuvez::Toplevel* destination)
{
    if (!isInstanceOf(function, source, razuvez::Toplevel::kFunctionClassId))
        return razuvez::nullObjectAtom;
    razuvez::VmCore* core = destination->core();
    razuvez::VmObject* security = PlayerToplevel::from(destination)->apiClass(classes::zephyl_system_Security);
    // argv[0] is the receiver and is not counted, hence call(4, argv) for five entries. The two
    // Object classes stand for their toplevels, as SecurityClass can get the toplevel back from
    // such an object.
    Atom argv[5] = {security->toAtom(), function, thisValue,
                    source->builtinClass(razuvez::Toplevel::kObjectClassId)->toAtom(),
                    destination->builtinClass(razuvez::Toplevel::kObjectClassId)->toAtom()};
    Atom made = razuvez::nullObjectAtom;
    Atom thrown = razuvez::undefinedAtom;
    const bool ok = runCatching(
        core,
        [&] {
            const Atom maker =
                destination->getPublicProperty(security->toAtom(), core->internCString("createSandboxBridgeProxyFunction"));
            if (razuvez::isObjectAtom(maker))
                made = razuvez::atomObject(maker)->call(4, argv);
        },
        thrown);
    // A missing maker, a raised error and an answer that is no Function all end as null, so
    // callers have one failure value to expect.
    return ok && isInstanceOf(made, destination, razuvez::Toplevel::kFunctionClassId) ? made : razuvez::nullObjectAtom;
}

razuvez::Multiname SandboxBridgeProxy::publicNameOf(Atom name) const
{
    return razuvez::Multiname(core()->publicNamespaceForCurrentApi(), core()->internStringAtom(name));
}

// throwValue does not return, so callers must have finished their cleanup; callByName closes its
// ArgumentArea before it comes here.
void SandboxBridgeProxy::raiseCopied(Atom thrown)
{
    Atom copy = razuvez::undefinedAtom;
    copyValues(1, &thrown, &copy, m_target->toplevel(), toplevel());
    core()->throwValue(copy);
}

// The receiver and the arguments cross to the target's side, its answer
// back; what it throws is copied back and raised here.
Atom SandboxBridgeProxy::callByName(const razuvez::Multiname* name, int32_t argc, Atom* argv)
{
    razuvez::Toplevel* far = m_target->toplevel();
    Atom result = razuvez::undefinedAtom;
    Atom thrown = razuvez::undefinedAtom;
    bool ok = false;
    {
        // One slot more than argc, because argv[0] is the receiver: two arguments fill three
        // slots. Slot 0 is then overwritten with the target, so that the far method has the real
        // object as its receiver and not a copy.
        ArgumentArea area(gc(), size_t(argc) + 1);
        Atom* copied = area.values();
        copyValues(argc + 1, argv, copied, toplevel(), far);
        copied[0] = m_target->toAtom();
        ok = runCatching(
            core(),
            [&] {
                razuvez::DispatchTable* table = m_target->dispatchTable();
                const razuvez::Binding binding = far->getBinding(table->traits(), *name);
                result = far->callByBinding(m_target->toAtom(), name, argc, copied, table, binding);
            },
            thrown);
    }
    if (!ok)
        raiseCopied(thrown);
    Atom answer = razuvez::undefinedAtom;
    // A function returned by a call is wrapped with a null receiver here, not bound to the target
    // as one read by getByName is.
    copyValues(1, &result, &answer, far, toplevel());
    return answer;
}

Atom SandboxBridgeProxy::getByAtom(Atom name)
{
    const razuvez::Multiname multiname = publicNameOf(name);
    return getByName(&multiname);
}

// A function read from the target stays bound to it.
Atom SandboxBridgeProxy::getByName(const razuvez::Multiname* name)
{
    razuvez::Toplevel* far = m_target->toplevel();
    Atom value = razuvez::undefinedAtom;
    Atom thrown = razuvez::undefinedAtom;
    const bool ok = runCatching(
        core(), [&] { value = far->readProperty(m_target->toAtom(), name, m_target->dispatchTable()); }, thrown);
    if (!ok)
        raiseCopied(thrown);
    return copiedAsRead(value);
}

Atom SandboxBridgeProxy::copiedAsRead(Atom value)
{
    razuvez::Toplevel* far = m_target->toplevel();
    if (isInstanceOf(value, far, razuvez::Toplevel::kFunctionClassId))
        return wrapFunction(value, m_target->toAtom(), far, toplevel());
    Atom copy = razuvez::undefinedAtom;
    copyValues(1, &value, &copy, far, toplevel());
    return copy;
}

bool SandboxBridgeProxy::hasByAtom(Atom name)
{
    const razuvez::Multiname multiname = publicNameOf(name);
    return hasByName(&multiname);
}

bool SandboxBridgeProxy::hasByName(const razuvez::Multiname* name)
{
    return m_target->toplevel()->hasPropertyByMultiname(m_target->toAtom(), name, m_target->dispatchTable());
}

Atom SandboxBridgeProxy::nameAtIndex(int32_t index) { return m_target->nameAtIndex(index); }

// A for-each loop gets what a read of the property would: a copy.
Atom SandboxBridgeProxy::valueAtIndex(int32_t index) { return copiedAsRead(m_target->valueAtIndex(index)); }

// Indexes are the target's own and cross unchanged, so one answered here fits nameAtIndex and
// valueAtIndex.
int32_t SandboxBridgeProxy::nextIndex(int32_t index) { return m_target->nextIndex(index); }

} // namespace coreplayer::api
