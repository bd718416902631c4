#include "vm/abc/AbcReader.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/Isolate.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {

namespace {

constexpr int32_t kErrNoEntryPoint = 1047;

// The dispatch tables, scope chains and class objects of Object and Class,
// which the builtin toplevel wires up by hand: every other class object is
// made by a class definition, which needs Class's instance table.
struct CoreClassBootstrap {
    Traits* objectClassTraits;
    Traits* classClassTraits;
    DispatchTable* objectInstances;
    DispatchTable* classInstances;
    DispatchTable* objectClassTable;
    DispatchTable* classClassTable;
    ScopeChain* objectClassChain;
    ScopeChain* objectInstanceChain;
    ScopeChain* classClassChain;
    ScopeChain* classInstanceChain;
    ClassClosure* objectClass;
    ClassClosure* classClass;
};

// The chains a class definition in the entry script would give: the global
// object, then each base class object, then (for instances) the class itself.
void makeCoreChains(VmCore* core, AbcEnv* abcEnv, Traits* entryScript, CoreClassBootstrap& b)
{
    TVgc::GC* gc = core->gc();
    Namespace* dxns = core->publicNamespace();
    const uintptr_t global = reinterpret_cast<uintptr_t>(entryScript);
    Traits* objectTraits = b.objectClassTraits->instanceTraits();
    Traits* classTraits = b.classClassTraits->instanceTraits();

    ScopeTypes* objectClassTypes = ScopeTypes::create(gc, b.objectClassTraits, nullptr, &global, 1, nullptr, b.objectClassTraits);
    ScopeTypes* objectInstanceTypes = ScopeTypes::create(gc, objectTraits, objectClassTypes, nullptr, 0, b.objectClassTraits, nullptr);
    ScopeTypes* classClassTypes =
        ScopeTypes::create(gc, b.classClassTraits, nullptr, &global, 1, b.objectClassTraits, b.classClassTraits);
    ScopeTypes* classInstanceTypes = ScopeTypes::create(gc, classTraits, classClassTypes, nullptr, 0, b.classClassTraits, nullptr);
    b.objectClassTraits->setDeclaringScope(objectClassTypes);
    objectTraits->setDeclaringScope(objectInstanceTypes);
    b.classClassTraits->setDeclaringScope(classClassTypes);
    classTraits->setDeclaringScope(classInstanceTypes);

    b.objectClassChain = ScopeChain::create(gc, b.objectClassTable, abcEnv, objectClassTypes, nullptr, dxns);
    b.objectInstanceChain = ScopeChain::create(gc, b.objectInstances, abcEnv, objectInstanceTypes, b.objectClassChain, dxns);
    b.classClassChain = ScopeChain::create(gc, b.classClassTable, abcEnv, classClassTypes, nullptr, dxns);
    b.classInstanceChain = ScopeChain::create(gc, b.classInstances, abcEnv, classInstanceTypes, b.classClassChain, dxns);
    b.objectInstances->resolve(b.objectInstanceChain);
    b.classInstances->resolve(b.classInstanceChain);
    b.objectClassTable->resolve(b.objectClassChain);
    b.classClassTable->resolve(b.classClassChain);
}

ClassClosure* makeClassObject(Traits* classTraits, DispatchTable* classTable)
{
    const ClassFactory factory = classTraits->classFactory();
    ClassClosure* classObject = (factory ? factory : &ClassClosure::createClassClosure)(classTable);
    classObject->initPrototypeConstructor();
    return classObject;
}

void makeCoreClassObjects(CoreClassBootstrap& b)
{
    b.objectClass = makeClassObject(b.objectClassTraits, b.objectClassTable);
    b.classClass = makeClassObject(b.classClassTraits, b.classClassTable);
    VmObject* classPrototype = b.classClass->prototype();
    b.objectClass->setDelegate(classPrototype);
    b.classClass->setDelegate(classPrototype);
    classPrototype->setDelegate(b.objectClass->prototype());
}

// Scope slot 0 of every chain is the global object, slot 1 Object's class
// object, slot 2 (Class's instance chain) Class's.
void fillCoreChains(TVgc::GC* gc, VmObject* global, const CoreClassBootstrap& b)
{
    const Atom values[] = {global->toAtom(), b.objectClass->toAtom(), b.classClass->toAtom()};
    for (ScopeChain* chain : {b.objectClassChain, b.objectInstanceChain, b.classClassChain, b.classInstanceChain}) {
        for (int32_t i = 0; i < chain->size() && i < 3; ++i)
            chain->setValue(gc, i, values[i]);
    }
}

void runClassInitialiser(ClassClosure* classObject)
{
    if (MethodEnv* init = classObject->dispatchTable()->initEnv()) {
        Atom argv[1] = {classObject->toAtom()};
        init->method()->invoker()(init, 0, argv);
    }
}

// A worker's code starts with the builtin class initialisers: from here on
// it counts as running.
void markWorkerRunning(Isolate* isolate)
{
    if (isolate)
        isolate->aggregate()->changeIsolateState(isolate, Isolate::kStarting, Isolate::kRunning);
}

void runCoreClassInitialisers(const CoreClassBootstrap& b)
{
    runClassInitialiser(b.objectClass);
    runClassInitialiser(b.classClass);
}

ScriptEnv* makeScriptEnv(VmCore* core, AbcEnv* abcEnv, Traits* script, DispatchTable* objectInstances,
                         Toplevel* toplevel)
{
    TVgc::GC* gc = core->gc();
    DispatchTable* table = core->newDispatchTable(script, objectInstances, toplevel);
    ScopeTypes* types = script->declaringScope();
    if (!types) {
        types = ScopeTypes::create(gc, script, nullptr, nullptr, 0, nullptr, nullptr);
        script->setDeclaringScope(types);
    }
    ScopeChain* chain = ScopeChain::create(gc, table, abcEnv, types, nullptr, core->publicNamespace());
    MethodInfo* init = script->init();
    ScriptEnv* env = ScriptEnv::create(gc, init, chain);
    table->setInitEnv(env);
    if (init->flags() & MethodInfo::kNeedActivation)
        core->prepareActivation(toplevel, init);
    return env;
}

} // namespace

void VmCore::setBuiltinPool(PoolObject* pool, Domain* domain)
{
    m_builtinPool = pool;
    m_builtinDomain = domain;
}

Toplevel* VmCore::createToplevel(AbcEnv* abcEnv)
{
    Toplevel* toplevel = Toplevel::create(this);
    toplevel->setAbcEnv(abcEnv);
    return toplevel;
}

PoolObject* VmCore::parseAbc(AbcByteSource* source, Toplevel* toplevel, Domain* domain, NativeAbcLoader* loader,
                             int32_t apiVersion)
{
    PoolObject* pool = AbcReader::parse(this, source, toplevel, domain, loader, apiVersion);
    if (m_debugger)
        m_debugger->onPoolParsed(pool);
    return pool;
}

DispatchTable* VmCore::newDispatchTable(Traits* traits, DispatchTable* base, Toplevel* toplevel)
{
    traits->resolveTraitsSignatures(toplevel);
    return DispatchTable::create(this, traits, base, toplevel);
}

void VmCore::prepareActivation(Toplevel* toplevel, MethodInfo* method)
{
    if (Traits* activation = method->activationTraits())
        activation->resolveTraitsSignatures(toplevel);
}

ScriptEnv* VmCore::newScriptEnv(Toplevel* toplevel, AbcEnv* abcEnv, Traits* script)
{
    DispatchTable* objectInstances = ClassClosure::builtinClass(toplevel, ClassClosure::kObjectClassId)->instanceTable();
    return makeScriptEnv(this, abcEnv, script, objectInstances, toplevel);
}

ScriptEnv* VmCore::prepareScripts(Toplevel* toplevel, AbcEnv* abcEnv)
{
    PoolObject* pool = abcEnv->pool();
    DomainEnv* domainEnv = abcEnv->domainEnv();
    const int32_t last = pool->scriptCount() - 1;
    ScriptEnv* entry = newScriptEnv(toplevel, abcEnv, pool->scriptAt(last));
    domainEnv->addScriptEnv(entry->method(), entry);
    for (int32_t i = 0; i < last; ++i) {
        ScriptEnv* env = newScriptEnv(toplevel, abcEnv, pool->scriptAt(i));
        domainEnv->addScriptEnv(env->method(), env);
    }
    m_execMgr->onAbcReady(toplevel, abcEnv);
    return entry;
}

ScriptEnv* VmCore::loadAbcAndInitEntryScript(AbcByteSource* source, Toplevel* toplevel, DomainEnv* domainEnv,
                                             int32_t apiVersion)
{
    PoolObject* pool = parseAbc(source, toplevel, domainEnv->domain(), nullptr, apiVersion);
    if (pool->scriptCount() == 0)
        toplevel->throwVerifyError(kErrNoEntryPoint);
    return prepareScripts(toplevel, AbcEnv::create(m_gc, pool, domainEnv));
}

Toplevel* VmCore::initBuiltinToplevel(const CodeContextFactory& makeCodeContext)
{
    PoolObject* pool = m_builtinPool;
    DomainEnv* domainEnv = DomainEnv::create(this, m_builtinDomain, nullptr);
    AbcEnv* abcEnv = AbcEnv::create(m_gc, pool, domainEnv);
    if (makeCodeContext)
        abcEnv->setCodeContext(makeCodeContext(domainEnv, defaultCompatibilityFlags()));
    Toplevel* toplevel = createToplevel(abcEnv);
    domainEnv->setToplevel(toplevel);

    const int32_t last = pool->scriptCount() - 1;
    Traits* entryScript = pool->scriptAt(last);
    CoreClassBootstrap b{};
    b.objectClassTraits = pool->classAt(ClassClosure::kObjectClassId);
    b.classClassTraits = pool->classAt(ClassClosure::kClassClassId);
    b.objectInstances = newDispatchTable(b.objectClassTraits->instanceTraits(), nullptr, toplevel);
    b.classInstances = newDispatchTable(b.classClassTraits->instanceTraits(), b.objectInstances, toplevel);
    b.objectClassTable = newDispatchTable(b.objectClassTraits, b.classInstances, toplevel);
    b.classClassTable = newDispatchTable(b.classClassTraits, b.classInstances, toplevel);
    b.objectClassTable->setInstanceTable(b.objectInstances);
    b.classClassTable->setInstanceTable(b.classInstances);
    makeCoreChains(this, abcEnv, entryScript, b);
    makeCoreClassObjects(b);

    ScriptEnv* entry = makeScriptEnv(this, abcEnv, entryScript, b.objectInstances, toplevel);
    DispatchTable* globalTable = entry->dispatchTable();
    globalTable->resolve(entry->scope());
    VmObject* global = VmObject::create(m_gc, globalTable, b.objectClass->prototype());
    fillCoreChains(m_gc, global, b);

    const bool deferred = m_config.verifyAll || m_config.verifyOnly;
    if (!deferred) {
        markWorkerRunning(isolate());
        runCoreClassInitialisers(b);
    }

    domainEnv->addScriptEnv(entry->method(), entry);
    for (int32_t i = 0; i < last; ++i) {
        ScriptEnv* env = newScriptEnv(toplevel, abcEnv, pool->scriptAt(i));
        domainEnv->addScriptEnv(env->method(), env);
    }
    toplevel->builtinClasses()->setScriptEnv(entry);
    toplevel->setScriptEnv(entry);

    if (!deferred) {
        entry->initGlobalAs(global);
        toplevel->builtinClasses()->getOrCreateClass(Toplevel::kErrorClass);
    }
    m_execMgr->onAbcReady(toplevel, abcEnv);
    if (m_config.verifyAll && !m_config.verifyOnly) {
        runCoreClassInitialisers(b);
        entry->initGlobalAs(global);
        toplevel->builtinClasses()->getOrCreateClass(Toplevel::kErrorClass);
    }
    return toplevel;
}

} // namespace razuvez
