/*
 * Sets up two scripts that share one domain, so that a lookup from the main script can reach a
 * name the library script defines. SetUp() adds the scripts, loads the block, and then builds the
 * domain, its environments and one script environment for each script. A name leads to the
 * library's initialiser method through the domain, and that method leads to its environment
 * through the domain environment. The initialiser's behaviour is steered and observed through a
 * single static state.
 */
#pragma once

// A block of two scripts in one domain: the library script, whose native
// initialiser defines "answer", and the main script, whose code looks names
// up. The library's initialiser raises on the calls counted in failuresLeft.

#include "NativeInvokeFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/ScriptEnv.h"
#include "vm/exec/DomainLookup.h"

namespace razuvez {

inline constexpr int32_t kFailingInitError = 1034;

// The library script's initialiser: raises on the calls counted in
// failuresLeft, records its receiver otherwise.
struct LibraryInit {
    // Counts failed runs too: with failuresLeft at 2, the first two calls raise, the third records
    // its receiver, and calls ends at 3.
    int calls = 0;
    int failuresLeft = 0;
    VmObject* receiver = nullptr;

    // The initialiser is called through a plain function pointer and has no access to the fixture,
    // so its state is static. It outlives a test, which is why SetUp() resets it.
    static LibraryInit& state()
    {
        static LibraryInit s;
        return s;
    }

    static Atom run(VmObject* receiver, MethodEnv* env)
    {
        LibraryInit& s = state();
        ++s.calls;
        if (s.failuresLeft > 0) {
            // Counted down before the throw, because control does not come back here after it.
            --s.failuresLeft;
            env->toplevel()->throwTypeError(kFailingInitError);
        }
        s.receiver = receiver;
        return undefinedAtom;
    }
};

// ReferenceError is a class of its own, which raises its id.
class TwoScriptFixture : public NativeInvokeFixture {
protected:
    void SetUp() override
    {
        NativeInvokeFixture::SetUp();
        LibraryInit::state() = LibraryInit{};
        toplevel->builtinClasses()->setClass(Toplevel::kReferenceErrorClass, new (gc) IdErrorClass());
        const uint32_t libInit = nativeMethod("libInit", {}, "", reinterpret_cast<void (*)()>(&LibraryInit::run));
        // The order of the two addScript calls fixes the indices used below: the library is script
        // 0, the main script 1.
        abc.addScript(libInit, {Trait::slot(name("answer"), 0)});
        abc.addScript(bytecodeMethod("mainInit"), {});
        loadNative();
        makeObjectClass();
        domain = hold(Domain::create(core, nullptr));
        pool->setDomain(domain);
        domainEnv = hold(DomainEnv::create(core, domain, nullptr));
        abcEnv = hold(AbcEnv::create(gc, pool, domainEnv));
        library = scriptEnvFor(pool->scriptAt(0));
        mainEnv = scriptEnvFor(pool->scriptAt(1));
        // Registers the name without running the library's initialiser, so a test can watch when
        // it is first run.
        DomainLookup::defineScriptInDomain(domain, intern("answer"), publicNamespace(), library->method());
    }

    // Each step needs the one before: resolved traits for the table, table and types for the
    // chain, the chain for the environment. The types are empty, as a script has no scopes around
    // it.
    ScriptEnv* scriptEnvFor(Traits* script)
    {
        script->resolveTraitsSignatures(toplevel);
        DispatchTable* table = hold(DispatchTable::create(core, script, nullptr, toplevel));
        ScopeTypes* types = hold(ScopeTypes::create(gc, script, nullptr, nullptr, 0, nullptr, nullptr));
        ScopeChain* chain = hold(ScopeChain::create(gc, table, abcEnv, types, nullptr, nullptr));
        ScriptEnv* env = hold(ScriptEnv::create(gc, script->init(), chain));
        // Keyed by the initialiser method, the same key under which the domain stores the script
        // for a name.
        domainEnv->addScriptEnv(script->init(), env);
        return env;
    }

    // Finds the class by the traits of its instances, so the loaded block has to declare Object.
    void makeObjectClass()
    {
        Traits* classTraits = nullptr;
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            if (pool->classAt(i)->instanceTraits() == resolved("Object"))
                classTraits = pool->classAt(i);
        }
        classTraits->resolveTraitsSignatures(toplevel);
        DispatchTable* instances = hold(DispatchTable::create(core, resolved("Object"), nullptr, toplevel));
        DispatchTable* classes = hold(DispatchTable::create(core, classTraits, nullptr, toplevel));
        classes->setInstanceTable(instances);
        // The extra bytes make room for the storage the class traits ask for beyond the C++ object
        // itself.
        objectClass = hold(new (gc, classTraits->totalSize() - sizeof(ClassClosure))
                               ClassClosure(classes, &ClassClosure::plainObjectFactory));
        toplevel->builtinClasses()->setClass(ClassClosure::kObjectClassId, objectClass);
        objectClass->createPrototype();
    }

    Multiname answer() { return Multiname(publicNamespace(), intern("answer")); }

    Domain* domain = nullptr;
    DomainEnv* domainEnv = nullptr;
    AbcEnv* abcEnv = nullptr;
    ClassClosure* objectClass = nullptr;
    ScriptEnv* library = nullptr;
    ScriptEnv* mainEnv = nullptr;
};

} // namespace razuvez
