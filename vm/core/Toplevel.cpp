#include "vm/core/Toplevel.h"

#include <cstdio>
#include <cstdlib>

#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

Toplevel* Toplevel::create(VmCore* core)
{
    return new (core->gc(), TVgc::GC::Zero | TVgc::GC::Finalize) Toplevel(core);
}

Toplevel::Toplevel(VmCore* core) : m_core(core), m_builtinClasses(nullptr)
{
    TVgc::GC::writeBarrier(core->gc(), this, &m_builtinClasses, NativeClassTable::create(core->gc()));
}

Toplevel::~Toplevel() = default;

ClassAliasRegistry* Toplevel::classAliases()
{
    if (!m_classAliases)
        TVgc::GC::writeBarrier(m_core->gc(), this, &m_classAliases, ClassAliasRegistry::create(m_core->gc(), this));
    return m_classAliases;
}

bool Toplevel::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_builtinClasses);
    gc->markReference(m_classAliases);
    return false;
}

// ---- Property access through bindings ----------------------------------------------

namespace {

[[noreturn]] void stopWithoutMethodEnvironments(const char* what)
{
    std::fprintf(stderr, "Unsupported: %s needs method environments\n", what);
    std::abort();
}

[[noreturn]] void stopWithoutClassPrototypes(const char* what)
{
    std::fprintf(stderr, "Unsupported: %s of a primitive needs the builtin class prototypes\n", what);
    std::abort();
}

bool hasNoNamespace(const Multiname& name)
{
    return name.hasNamespaceSet() ? name.namespaceSet() == nullptr : name.singleNamespace() == nullptr;
}

bool isXmlObject(Atom value)
{
    if (!isObjectAtom(value))
        return false;
    const BuiltinType type = atomObject(value)->traits()->builtinType();
    return type == BuiltinType::XML || type == BuiltinType::XMLList;
}

bool hasPublicNamespace(const Multiname* name) { return name->containsAnyPublicNamespace(); }

} // namespace

Binding Toplevel::getBinding(Traits* traits, const Multiname& name)
{
    if (!traits || name.isAttribute() || name.isRuntime() || !name.name() || hasNoNamespace(name))
        return kBindingNone;
    const Binding binding = traits->getBindings()->findBinding(name);
    if (binding == kBindingAmbiguous)
        throwTypeErrorArg(kErrAmbiguousBinding, m_core->formatMultiname(&name));
    return binding;
}

Atom Toplevel::callValue(Atom function, int32_t argc, Atom* argv)
{
    if (!isObjectAtom(function))
        throwTypeErrorName(kErrNotAFunction, "value");
    return atomObject(function)->call(argc, argv);
}

Atom Toplevel::callByBinding(Atom base, const Multiname* name, int32_t argc, Atom* argv, DispatchTable* table,
                             Binding binding)
{
    switch (bindingKind(binding)) {
    case BindingKind::Method:
    case BindingKind::Getter:
    case BindingKind::GetSet:
        stopWithoutMethodEnvironments("calling a method or getter");
    case BindingKind::VarSlot:
    case BindingKind::ConstSlot:
        return callValue(atomObject(base)->readSlot(slotIndexOf(binding)), argc, argv);
    case BindingKind::Setter:
        throwReferenceError(kErrReadWriteOnly, name, table->traits());
    case BindingKind::None:
        if (!isObjectAtom(base))
            stopWithoutClassPrototypes("a call");
        return atomObject(base)->callByName(name, argc, argv);
    default:
        throwTypeErrorName(kErrNotAFunction, "value");
    }
}

Atom Toplevel::readProperty(Atom object, const Multiname* name, DispatchTable* table)
{
    const Binding binding = getBinding(table->traits(), *name);
    switch (bindingKind(binding)) {
    case BindingKind::None:
        if (!isObjectAtom(object))
            stopWithoutClassPrototypes("a property read");
        return atomObject(object)->getByName(name);
    case BindingKind::Method:
        if (isXmlObject(object) && hasPublicNamespace(name))
            return atomObject(object)->getByName(name);
        stopWithoutMethodEnvironments("reading a method as a closure");
    case BindingKind::VarSlot:
    case BindingKind::ConstSlot:
        return atomObject(object)->readSlot(slotIndexOf(binding));
    case BindingKind::Setter:
        throwReferenceError(kErrReadWriteOnly, name, table->traits());
    case BindingKind::Getter:
    case BindingKind::GetSet:
        stopWithoutMethodEnvironments("reading through a getter");
    default:
        return undefinedAtom;
    }
}

void Toplevel::writeProperty(Atom object, const Multiname* name, Atom value, DispatchTable* table)
{
    writePropertyByBinding(object, name, value, table, getBinding(table->traits(), *name));
}

void Toplevel::writePropertyByBinding(Atom object, const Multiname* name, Atom value, DispatchTable* table,
                                      Binding binding)
{
    switch (bindingKind(binding)) {
    case BindingKind::None:
        if (!isObjectAtom(object))
            throwReferenceError(kErrCannotCreateProperty, name, table->traits());
        atomObject(object)->setByName(name, value);
        return;
    case BindingKind::Method:
        if (isXmlObject(object) && hasPublicNamespace(name)) {
            atomObject(object)->setByName(name, value);
            return;
        }
        throwReferenceError(kErrAssignToMethod, name, table->traits());
    case BindingKind::ConstSlot:
    case BindingKind::Getter:
        throwReferenceError(kErrWriteReadOnly, name, table->traits());
    case BindingKind::VarSlot:
        atomObject(object)->writeSlot(slotIndexOf(binding), value);
        return;
    case BindingKind::Setter:
    case BindingKind::GetSet:
        stopWithoutMethodEnvironments("writing through a setter");
    default:
        return;
    }
}

// ---- Error raising -------------------------------------------------------------

void Toplevel::throwErrorOfClass(int32_t classId, int32_t id, String* arg1, String* arg2, String* arg3)
{
    VmObject* errorClass = m_builtinClasses->getOrCreateClass(uint32_t(classId));
    m_core->throwErrorWithClass(errorClass, id, arg1, arg2, arg3);
}

String* Toplevel::publicNameText(const char* name)
{
    // A multiname in the public namespace prints as its bare name.
    return m_core->internLatin1(name);
}

void Toplevel::throwError(int32_t id) { throwErrorOfClass(kErrorClass, id); }

void Toplevel::throwErrorArg(int32_t id, String* arg) { throwErrorOfClass(kErrorClass, id, arg); }

void Toplevel::throwTypeError(int32_t id) { throwErrorOfClass(kTypeErrorClass, id); }

void Toplevel::throwTypeErrorArg(int32_t id, String* arg) { throwErrorOfClass(kTypeErrorClass, id, arg); }

void Toplevel::throwTypeErrorArgs(int32_t id, String* arg1, String* arg2)
{
    throwErrorOfClass(kTypeErrorClass, id, arg1, arg2);
}

void Toplevel::throwTypeErrorName(int32_t id, const char* name)
{
    throwErrorOfClass(kTypeErrorClass, id, publicNameText(name));
}

void Toplevel::throwRangeError(int32_t id) { throwErrorOfClass(kRangeErrorClass, id); }

void Toplevel::throwRangeErrorArgs(int32_t id, String* arg1, String* arg2, String* arg3)
{
    throwErrorOfClass(kRangeErrorClass, id, arg1, arg2, arg3);
}

void Toplevel::throwReferenceError(int32_t id, const Multiname* name, const Traits* traits)
{
    throwErrorOfClass(kReferenceErrorClass, id, m_core->formatMultiname(name), m_core->formatTraitsName(traits));
}

void Toplevel::throwReferenceErrorName(int32_t id, const Multiname* name)
{
    throwErrorOfClass(kReferenceErrorClass, id, m_core->formatMultiname(name));
}

void Toplevel::throwReferenceErrorOnTraits(int32_t id, String* name, const Traits* traits)
{
    if (traits)
        throwErrorOfClass(kReferenceErrorClass, id, name, m_core->formatTraitsName(traits));
    throwErrorOfClass(kReferenceErrorClass, id, name);
}

void Toplevel::throwVerifyError(int32_t id) { throwVerifyErrorOfId(id, nullptr, nullptr, nullptr); }

void Toplevel::throwVerifyErrorArgs(int32_t id, String* arg1, String* arg2, String* arg3)
{
    throwVerifyErrorOfId(id, arg1, arg2, arg3);
}

void Toplevel::throwVerifyErrorOfId(int32_t id, String* arg1, String* arg2, String* arg3)
{
    reportVerifyFailure(m_core, m_core->formatErrorMessage(id, arg1, arg2, arg3));
    throwErrorOfClass(kVerifyErrorClass, id, arg1, arg2, arg3);
}

void Toplevel::throwArgumentError(int32_t id) { throwErrorOfClass(kArgumentErrorClass, id); }

void Toplevel::throwArgumentErrorArg(int32_t id, String* arg) { throwErrorOfClass(kArgumentErrorClass, id, arg); }

void Toplevel::throwArgumentErrorArgs(int32_t id, String* arg1, String* arg2)
{
    throwErrorOfClass(kArgumentErrorClass, id, arg1, arg2);
}

void Toplevel::throwArgumentErrorCString(int32_t id, const char* arg)
{
    throwErrorOfClass(kArgumentErrorClass, id, m_core->newStringFromUtf8CString(arg));
}

void Toplevel::throwIOError(int32_t id) { throwErrorOfClass(kIOErrorClass, id); }

void Toplevel::throwMemoryError(int32_t id) { throwErrorOfClass(kMemoryErrorClass, id); }

void Toplevel::throwIllegalOperationError(int32_t id) { throwErrorOfClass(kIllegalOperationErrorClass, id); }

void Toplevel::throwEOFError(int32_t id) { throwErrorOfClass(kEOFErrorClass, id); }

void Toplevel::throwURIErrorArg(int32_t id, String* arg) { throwErrorOfClass(kURIErrorClass, id, arg); }

void Toplevel::reportVerifyFailure(VmCore* core, String* message)
{
    if (!core->config().verifyOnly)
        return;
    core->console().writeString("VERIFY FAILED: ").writeStringOrNull(message).writeChar('\n');
    std::exit(1);
}

} // namespace razuvez
