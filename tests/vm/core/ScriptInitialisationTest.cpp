#include <gtest/gtest.h>

#include "../exec/NativeInvokeFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/ScriptEnv.h"
#include "vm/exec/DomainLookup.h"

namespace razuvez {
namespace {

constexpr int32_t kFailingInitError = 1034;
constexpr int32_t kUndefinedVariable = 1065;

// The library script's initialiser: raises on the calls counted in
// failuresLeft, records its receiver otherwise.
struct LibraryInit {
    int calls = 0;
    int failuresLeft = 0;
    VmObject* receiver = nullptr;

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
            --s.failuresLeft;
            env->toplevel()->throwTypeError(kFailingInitError);
        }
        s.receiver = receiver;
        return undefinedAtom;
    }
};

// A block of two scripts in one domain: the library script, whose native
// initialiser defines "answer", and the main script, which looks names up.
class ScriptInitialisationTest : public NativeInvokeFixture {
protected:
    void SetUp() override
    {
        NativeInvokeFixture::SetUp();
        LibraryInit::state() = LibraryInit{};
        toplevel->builtinClasses()->setClass(Toplevel::kReferenceErrorClass, new (gc) IdErrorClass());
        const uint32_t libInit = nativeMethod("libInit", {}, "", reinterpret_cast<void (*)()>(&LibraryInit::run));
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
        DomainLookup::defineScriptInDomain(domain, intern("answer"), publicNamespace(), library->method());
    }

    ScriptEnv* scriptEnvFor(Traits* script)
    {
        script->resolveTraitsSignatures(toplevel);
        DispatchTable* table = hold(DispatchTable::create(core, script, nullptr, toplevel));
        ScopeTypes* types = hold(ScopeTypes::create(gc, script, nullptr, nullptr, 0, nullptr, nullptr));
        ScopeChain* chain = hold(ScopeChain::create(gc, table, abcEnv, types, nullptr, nullptr));
        ScriptEnv* env = hold(ScriptEnv::create(gc, script->init(), chain));
        domainEnv->addScriptEnv(script->init(), env);
        return env;
    }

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

TEST_F(ScriptInitialisationTest, FirstLookUpRunsTheInitialiserOnceOnItsGlobal)
{
    const Multiname name = answer();
    const Atom first = mainEnv->findDefinition(&name);
    const Atom second = mainEnv->findDefinition(&name);

    EXPECT_EQ(LibraryInit::state().calls, 1);
    ASSERT_NE(library->global(), nullptr);
    EXPECT_EQ(first, library->global()->toAtom());
    EXPECT_EQ(second, first);
    EXPECT_EQ(LibraryInit::state().receiver, library->global());
    EXPECT_EQ(library->global()->dispatchTable()->traits(), pool->scriptAt(0));
    EXPECT_EQ(library->global()->delegate(), objectClass->prototype());
}

TEST_F(ScriptInitialisationTest, AnInitialiserThatRaisesRunsAgainOnTheNextLookUp)
{
    LibraryInit::state().failuresLeft = 1;
    const Multiname name = answer();
    Atom found = 0;

    EXPECT_EQ(verifyErrorOf([&] { found = mainEnv->findDefinition(&name); }), kFailingInitError);
    EXPECT_EQ(library->global(), nullptr);

    EXPECT_EQ(verifyErrorOf([&] { found = mainEnv->findDefinition(&name); }), 0);
    ASSERT_NE(library->global(), nullptr);
    EXPECT_EQ(found, library->global()->toAtom());
    EXPECT_EQ(mainEnv->findDefinition(&name), found);
    EXPECT_EQ(LibraryInit::state().calls, 2);
}

TEST_F(ScriptInitialisationTest, AScopeSearchStartsTheDefiningScriptToo)
{
    const Multiname name = answer();
    VmObject* mainGlobal = hold(VmObject::create(gc, mainEnv->dispatchTable(), nullptr));

    const Atom found = mainEnv->findGlobalProperty(mainGlobal->toAtom(), &name);

    ASSERT_NE(library->global(), nullptr);
    EXPECT_EQ(found, library->global()->toAtom());
    EXPECT_EQ(LibraryInit::state().calls, 1);
}

TEST_F(ScriptInitialisationTest, ANameNoScriptDefinesIsAReferenceError)
{
    const Multiname name(publicNamespace(), intern("missing"));

    EXPECT_EQ(verifyErrorOf([&] { mainEnv->findDefinition(&name); }), kUndefinedVariable);
    EXPECT_EQ(LibraryInit::state().calls, 0);
}

TEST_F(ScriptInitialisationTest, ADerivedDomainFindsTheScriptEnvironmentOfItsBase)
{
    DomainEnv* child = hold(DomainEnv::create(core, Domain::create(core, domain), domainEnv));
    DomainEnv* stranger = hold(DomainEnv::create(core, Domain::create(core, nullptr), nullptr));

    EXPECT_EQ(child->findScriptEnv(library->method()), library);
    EXPECT_EQ(stranger->findScriptEnv(library->method()), nullptr);
}

} // namespace
} // namespace razuvez
