/*
 * Keeps the state of one domain and answers questions about values: which dispatch table, traits
 * and prototype an atom has, and whether it is an instance of a type. An object answers for
 * itself, while a primitive is first mapped to a builtin class id, whose class answers in its
 * place. The pointers that gcTrace marks are stored through write barriers, and the alias registry
 * and wrapper table are made on first use. Lookups that cannot accept null or undefined leave by a
 * thrown script error.
 */
#include "vm/core/Toplevel.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/core/WeakValueHashtable.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

Toplevel* Toplevel::create(VmCore* core)
{
    // Finalize has the collector run the destructor, which must release the class objects.
    return new (core->gc(), TVgc::GC::Zero | TVgc::GC::Finalize) Toplevel(core);
}

Toplevel::Toplevel(VmCore* core) : m_core(core), m_builtinClasses(nullptr)
{
    TVgc::GC::writeBarrier(core->gc(), this, &m_builtinClasses, NativeClassTable::create(core->gc()));
}

Toplevel::~Toplevel()
{
    // These slots hold counted references, stored by writeBarrierRC, so each one is cleared to
    // give its count back. The other fields are plain traced pointers.
    for (VmObject*& classObject : m_coreClasses)
        TVgc::GC::clearRCSlot(&classObject);
}

ClassAliasRegistry* Toplevel::classAliases()
{
    if (!m_classAliases)
        TVgc::GC::writeBarrier(m_core->gc(), this, &m_classAliases, ClassAliasRegistry::create(m_core->gc(), this));
    return m_classAliases;
}

// Marks everything in one call, so the cursor is not used. A new field that points to a collector
// object needs its own line here, or the object could be freed while still in use.
bool Toplevel::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_abcEnv);
    gc->markReference(m_scriptEnv);
    gc->markReference(m_builtinClasses);
    for (VmObject* classObject : m_coreClasses)
        gc->markReference(classObject);
    gc->markReference(m_classAliases);
    gc->markReference(m_wrappers);
    return false;
}

void Toplevel::setAbcEnv(AbcEnv* env) { TVgc::GC::writeBarrier(m_core->gc(), this, &m_abcEnv, env); }

void Toplevel::setScriptEnv(ScriptEnv* env) { TVgc::GC::writeBarrier(m_core->gc(), this, &m_scriptEnv, env); }

void Toplevel::setCoreClass(CoreClass which, VmObject* classObject)
{
    TVgc::GC::writeBarrierRC(m_core->gc(), this, &m_coreClasses[uint32_t(which)], classObject);
}

// ---- Wrappers of native objects ----------------------------------------------------

namespace {

// Keys are addresses, which the table cannot take as pointer kinds: it would
// count and trace them. The address moves above the tag bits whole, so that
// natives less than eight bytes apart keep keys of their own.
Atom wrapperKey(const void* key) { return (reinterpret_cast<uintptr_t>(key) << 3) | kIntptrType; }

} // namespace

Atom Toplevel::wrapperFor(const void* key, ScriptValueObject* object)
{
    if (!m_wrappers)
        TVgc::GC::writeBarrier(m_core->gc(), this, &m_wrappers, WeakValueHashtable::create(m_core->gc()));
    const Atom held = m_wrappers->get(wrapperKey(key));
    // Undefined is the table's answer for a missing key. While a wrapper is held, the same atom
    // comes back and the object argument is ignored.
    if (held != undefinedAtom)
        return held;
    const Atom value = object->toAtom();
    m_wrappers->add(wrapperKey(key), value);
    return value;
}

Atom Toplevel::findWrapper(const void* key)
{
    // A lookup does not create the table: without one, nothing can be held.
    return m_wrappers ? m_wrappers->get(wrapperKey(key)) : undefinedAtom;
}

// ---- Values and their types --------------------------------------------------------

VmObject* Toplevel::builtinClass(uint32_t classId) { return m_builtinClasses->getOrCreateClass(classId); }

// Expects a primitive, as its callers deal with objects first; an object atom would end in the
// default case and raise the null error. Integer and double atoms both count as Number.
uint32_t Toplevel::primitiveClassId(Atom value)
{
    if (isNull(value))
        throwTypeError(kErrNullObjectReference);
    switch (atomKind(value)) {
    case kStringType:
        return kStringClassId;
    case kNamespaceType:
        return kNamespaceClassId;
    case kBooleanType:
        return kBooleanClassId;
    case kIntptrType:
    case kDoubleType:
        return kNumberClassId;
    case kSpecialType:
        // Other atoms of the special kind are reported as null references.
        if (value == undefinedAtom)
            throwTypeError(kErrUndefinedTerm);
        [[fallthrough]];
    default:
        throwTypeError(kErrNullObjectReference);
    }
}

VmObject* Toplevel::builtinPrototype(uint32_t classId)
{
    // Only class objects are ever stored in the builtin class table.
    return static_cast<ClassClosure*>(builtinClass(classId))->prototype();
}

DispatchTable* Toplevel::toDispatchTable(Atom value)
{
    if (isObjectAtom(value))
        return atomObject(value)->dispatchTable();
    // The class object's own table describes the class itself, so one more step leads to the table
    // of its instances. A string atom gives id 8, then the String class object, its table, and
    // from there the table that strings use.
    return builtinClass(primitiveClassId(value))->dispatchTable()->instanceTable();
}

Traits* Toplevel::traitsOfAtom(Atom value) { return toDispatchTable(value)->traits(); }

VmObject* Toplevel::protoOf(Atom value)
{
    if (isObjectAtom(value))
        return atomObject(value)->delegate();
    return builtinPrototype(primitiveClassId(value));
}

Traits* Toplevel::classInstanceTraits(Atom classValue)
{
    if (classValue == undefinedAtom)
        throwTypeError(kErrUndefinedTerm);
    if (!isObjectAtom(classValue))
        throwTypeError(kErrNullObjectReference);
    // Traits that describe a class lead to those of its instances; an object that is not a class
    // has none, which is how it is told apart.
    Traits* instanceTraits = atomObject(classValue)->traits()->instanceTraits();
    if (!instanceTraits)
        throwTypeError(kErrNotAClass);
    return instanceTraits;
}

namespace {

// Class objects and function objects descend from the builtin Class or
// Function type, whose Traits carry the builtin kind; subclasses do not.
bool derivesFromBuiltin(const Traits* traits, BuiltinType kind)
{
    // Starts with the traits themselves, so the builtin type counts as well as its descendants.
    for (const Traits* t = traits; t; t = t->base()) {
        if (t->builtinType() == kind)
            return true;
    }
    return false;
}

} // namespace

bool Toplevel::isClassOrFunction(Atom value)
{
    if (!isObjectAtom(value))
        return false;
    const Traits* traits = atomObject(value)->traits();
    // The Traits of a class object describe a class whatever their base.
    return traits->kind() == TraitsPosType::Class || derivesFromBuiltin(traits, BuiltinType::Class)
        || derivesFromBuiltin(traits, BuiltinType::Function);
}

Atom Toplevel::instanceOf(Atom value, Atom type)
{
    // Comes before the null test, so a bad type raises its error even for a null value. It also
    // ensures that the cast below sees only a class or function object.
    if (!isClassOrFunction(type))
        throwTypeError(kErrInstanceOfNotClass);
    // protoOf would throw for null, so null is answered here. Undefined is not caught and raises
    // the TypeError of protoOf.
    if (isNull(value))
        return falseAtom;
    // Function objects share the class object's layout and prototype field.
    const VmObject* prototype = static_cast<ClassClosure*>(atomObject(type))->prototype();
    // The walk starts at the value's prototype, not at the value. For 5 and the builtin Number
    // class, the first step already matches.
    for (const VmObject* p = protoOf(value); p; p = p->delegate()) {
        if (p == prototype)
            return trueAtom;
    }
    return falseAtom;
}

// ---- ABC data ----------------------------------------------------------------------

uint32_t Toplevel::readU30(const uint8_t*& position)
{
    uint64_t value = 0;
    // Each byte adds seven bits, lowest group first, and its high bit says that another follows:
    // 0xAC 0x02 gives 44 + (2 << 7) = 300.
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *position++;
        value |= uint64_t(byte & 0x7f) << shift;
        // Shift 28 belongs to the fifth byte, which ends the number whatever its high bit says.
        if (!(byte & 0x80) || shift == 28)
            break;
    }
    // Five groups can carry 35 bits. The 64-bit sum keeps the top ones, so that an oversized
    // number is noticed here and not cut to 32 bits.
    if (value >> 30)
        throwVerifyError(kErrCorruptAbc);
    return uint32_t(value);
}

bool Toplevel::isSamplerTrusted() { return true; }

} // namespace razuvez
