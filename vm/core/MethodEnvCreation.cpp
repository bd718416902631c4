/*
 * Creates the objects that running script code asks for: literals, function closures, classes,
 * activations and catch scopes. Except for plain Objects, the pattern is the same: a dispatch
 * table is found or made from the Traits, a scope chain is built over an outer one, and the object
 * is created on that table. Functions and classes take the captured scope values into their chain,
 * while activations and catch scopes copy this environment's chain. Initialisers run last, on an
 * object that is already wired up.
 */
#include "vm/core/MethodEnv.h"

#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/FunctionEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr int32_t kErrWrongBaseClass = 1108;

ClassClosure* objectClassOf(Toplevel* toplevel)
{
    return ClassClosure::builtinClass(toplevel, ClassClosure::kObjectClassId);
}

// The chain of the types over the outer chain, the values beyond the outer
// chain's taken in order from the scope values.
ScopeChain* newFilledChain(MethodEnv* env, DispatchTable* table, ScopeTypes* types, const ScopeChain* outer,
                           const Atom* scopeValues)
{
    TVgc::GC* gc = TVgc::GC::collectorOf(table);
    VmCore* core = env->core();
    ScopeChain* chain =
        ScopeChain::create(gc, table, env->abcEnv(), types, outer, core->publicNamespaceForCurrentApi());
    // With an outer chain of 3 and a new chain of 5, slots 3 and 4 take scopeValues[0] and
    // scopeValues[1]. The caller must supply a value for each slot beyond the outer chain.
    const int32_t first = outer ? outer->size() : 0;
    for (int32_t i = first; i < chain->size(); ++i)
        chain->setValue(gc, i, scopeValues[i - first]);
    return chain;
}

} // namespace

VmObject* MethodEnv::newObject(Atom* top, int32_t count)
{
    VmCore* c = core();
    ClassClosure* objectClass = objectClassOf(toplevel());
    DispatchTable* table = objectClass->instanceTable();
    // The extra bytes asked of the allocator are the part of the instance beyond its native C++
    // size, which the type itself already covers.
    const Traits* traits = table->traits();
    VmObject* object = new (c->gc(), traits->totalSize() - traits->nativeSize())
        VmObject(table, objectClass->prototype(), count);
    for (int32_t i = 0; i < count; ++i) {
        // With count 2, the first round reads the value at top[0] and its name at top[-1], the
        // second the value at top[-2] and its name at top[-3]. The deepest pair is therefore
        // stored last.
        const Atom value = top[-2 * i];
        const Atom name = top[-2 * i - 1];
        if (!isStringAtom(name))
            toplevel()->throwTypeError(kErrNullObjectReference);
        // Interning gives equal strings one String object, so names built at different places lead
        // to the same key.
        object->setByAtom(c->internStringObject(atomString(name))->toAtom(), value);
    }
    return object;
}

FunctionObject* MethodEnv::newFunction(MethodInfo* method, Atom* scopeValues)
{
    Toplevel* top = toplevel();
    ScopeTypes* types = method->declaringScope();
    // The scope types fix the length and layout of the new chain; without them the method cannot
    // be bound.
    if (!types)
        top->throwVerifyError(kErrCorruptAbc);
    ClassClosure* functionClass = ClassClosure::builtinClass(top, ClassClosure::kFunctionClassId);
    DispatchTable* functionTable = functionClass->instanceTable();
    // Objects that `new f()` makes are plain Objects.
    functionTable->setInstanceTable(objectClassOf(top)->instanceTable());

    // The chain extends the scope of the running method and carries the Function class's instance
    // table, which is where the new environment gets its toplevel from.
    ScopeChain* chain = newFilledChain(this, functionTable, types, m_scope, scopeValues);
    FunctionEnv* env = FunctionEnv::create(core()->gc(), method, chain);
    FunctionObject* function = FunctionObject::create(functionTable, env);
    function->setDelegate(functionClass->prototype());
    function->createPrototype();
    function->initPrototypeConstructor();
    // The function is created over its environment, so the link back can be set only now. The
    // callee of an arguments Array is read through it.
    env->setFunctionObject(function);
    return function;
}

ClassClosure* MethodEnv::newClass(Traits* classTraits, ClassClosure* base, ScopeChain* outer, Atom* scopeValues)
{
    Toplevel* top = toplevel();
    Traits* instanceTraits = classTraits->instanceTraits();
    const BuiltinType type = instanceTraits->builtinType();
    // Class and Object exist as builtins already. They are returned as they are, before the base
    // is checked, and no initialiser is run for them here.
    if (type == BuiltinType::Class || type == BuiltinType::Object) {
        return ClassClosure::builtinClass(top, type == BuiltinType::Class ? ClassClosure::kClassClassId
                                                                           : ClassClosure::kObjectClassId);
    }
    // Traits that declare no base pass both tests with a null base; the instance table below is
    // then created without a parent.
    Traits* declaredBase = instanceTraits->base();
    if (!base && declaredBase)
        top->throwTypeError(kErrNullObjectReference);
    if (base && base->instanceTraits() != declaredBase)
        top->throwVerifyError(kErrWrongBaseClass);
    ScopeTypes* classTypes = classTraits->declaringScope();
    ScopeTypes* instanceTypes = instanceTraits->declaringScope();
    if (!classTypes || !instanceTypes)
        top->throwVerifyError(kErrCorruptAbc);

    VmCore* c = core();
    ClassClosure* classClass = ClassClosure::builtinClass(top, ClassClosure::kClassClassId);
    DispatchTable* instanceTable =
        DispatchTable::create(c, instanceTraits, base ? base->instanceTable() : nullptr, top);
    // The parent here is the instance table of Class whatever the base is: the class object is an
    // instance of Class, and only the instance table follows the declared inheritance.
    DispatchTable* classTable = DispatchTable::create(c, classTraits, classClass->instanceTable(), top);
    ScopeChain* classChain = newFilledChain(this, classTable, classTypes, outer, scopeValues);
    // The instance chain is built on the class chain, so instance methods see everything the
    // class's own methods see. Its last slot cannot be filled yet, as the class object does not
    // exist.
    ScopeChain* instanceChain = ScopeChain::create(c->gc(), instanceTable, abcEnv(), instanceTypes, classChain,
                                                   c->publicNamespaceForCurrentApi());
    instanceTable->resolve(instanceChain);
    classTable->setInstanceTable(instanceTable);
    classTable->resolve(classChain);

    // Traits with a factory of their own get their special kind of class object from it; the
    // others get a plain class closure.
    ClassFactory factory = classTraits->classFactory();
    ClassClosure* classObject = (factory ? factory : &ClassClosure::createClassClosure)(classTable);
    // The prototypes are linked in parallel to the classes, so a lookup on an instance can go on
    // to what the base's prototype holds. A class object may come without a prototype, and then
    // there is nothing to link.
    if (VmObject* prototype = classObject->prototype()) {
        if (base)
            prototype->setDelegate(base->prototype());
        classObject->initPrototypeConstructor();
    }
    // The class itself is the innermost scope of its instance methods.
    if (instanceChain->size() > 0)
        instanceChain->setValue(c->gc(), instanceChain->size() - 1, classObject->toAtom());
    classObject->setDelegate(classClass->prototype());
    // An interface's class initialiser does nothing (the builtin ones are
    // compiled empty code, other blocks give it an empty body): not run.
    MethodEnv* init = classTable->initEnv();
    if (init && !instanceTraits->isInterface()) {
        // The receiver sits in argv[0] and is not counted, hence an argc of 0 with one value.
        Atom argv[1] = {classObject->toAtom()};
        init->method()->invoker()(init, 0, argv);
    }
    return classObject;
}

// The table is built on first use and kept, so all activations of this environment share it. Since
// the field is written last, a failure on the way leaves it at 0 and the next call starts over.
DispatchTable* MethodEnv::activationTable()
{
    if (m_activationOrClosureTable != 0)
        return reinterpret_cast<DispatchTable*>(m_activationOrClosureTable);
    Toplevel* top = toplevel();
    Traits* traits = m_method->activationTraits();
    // The table is created below with a null parent, which could not supply the methods of a base.
    if (!traits || (traits->base() && traits->base()->getBindings()->methodCount() != 0))
        top->throwVerifyError(kErrCorruptAbc);
    VmCore* c = core();
    DispatchTable* table = DispatchTable::create(c, traits, nullptr, top);
    table->resolve(m_scope->copyFor(c->gc(), table, abcEnv(), nullptr));
    DispatchTable* objectTable = objectClassOf(top)->instanceTable();
    // The copy stops at the shorter table: with 4 methods in the Object table and 6 here, entries
    // 0 to 3 are replaced and 4 and 5 stay as resolved.
    const uint32_t shared = objectTable->methodCount() < table->methodCount() ? objectTable->methodCount()
                                                                               : table->methodCount();
    for (uint32_t i = 0; i < shared; ++i)
        table->setMethodEnv(i, objectTable->methodEnv(i));
    TVgc::GC::writeBarrier(c->gc(), this, &m_activationOrClosureTable, table);
    return table;
}

VmObject* MethodEnv::newActivationObject() { return VmObject::create(core()->gc(), activationTable(), nullptr); }

VmObject* MethodEnv::newActivation()
{
    PseudoFrame work(core(), "[activation-object]");
    VmObject* activation = newActivationObject();
    // The initialiser is optional. Callers of newActivationObject() get the object without this
    // step.
    if (MethodEnv* init = activation->dispatchTable()->initEnv()) {
        Atom argv[1] = {activation->toAtom()};
        init->method()->invoker()(init, 0, argv);
    }
    return activation;
}

VmObject* MethodEnv::newCatchScope(Traits* traits)
{
    VmCore* c = core();
    // Traits equal to Object's need no table of their own, so an ordinary Object serves as the
    // scope. Other Traits get a new table on each call; unlike the activation table it is not kept
    // here.
    if (traits == c->objectTraits())
        return objectClassOf(toplevel())->createInstance();
    DispatchTable* table = DispatchTable::create(c, traits, nullptr, toplevel());
    table->resolve(m_scope->copyFor(c->gc(), table, abcEnv(), nullptr));
    return VmObject::create(c->gc(), table, nullptr);
}

} // namespace razuvez
