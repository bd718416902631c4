#include <gtest/gtest.h>

#include "NativeInvokeFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/FinddefCache.h"
#include "vm/core/ScriptEnv.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/DomainLookup.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {
namespace {

constexpr int32_t kFailingInitError = 1034;

// The library script's initialiser, which raises while failuresLeft lasts.
struct LibraryInit {
    int calls = 0;
    int failuresLeft = 0;

    static LibraryInit& state()
    {
        static LibraryInit s;
        return s;
    }

    static Atom run(VmObject*, MethodEnv* env)
    {
        LibraryInit& s = state();
        ++s.calls;
        if (s.failuresLeft > 0) {
            --s.failuresLeft;
            env->toplevel()->throwTypeError(kFailingInitError);
        }
        return undefinedAtom;
    }
};

// A library script defining "answer" and a main script whose compiled code
// looks it up through the block's finddef cache.
class FinddefCacheTest : public NativeInvokeFixture {
protected:
    void SetUp() override
    {
        NativeInvokeFixture::SetUp();
        LibraryInit::state() = LibraryInit{};
        answerName = name("answer");
        const uint32_t libInit = nativeMethod("libInit", {}, "", reinterpret_cast<void (*)()>(&LibraryInit::run));
        abc.addScript(libInit, {Trait::slot(answerName, 0)});
        abc.addScript(bytecodeMethod("mainInit"), {});
        loadNative();
        pool->initPrecomputedMultinames();
        makeObjectClass();
        Domain* domain = hold(Domain::create(core, nullptr));
        pool->setDomain(domain);
        domainEnv = hold(DomainEnv::create(core, domain, nullptr));
        abcEnv = hold(AbcEnv::create(gc, pool, domainEnv));
        library = scriptEnvFor(pool->scriptAt(0));
        mainEnv = scriptEnvFor(pool->scriptAt(1));
        DomainLookup::defineScriptInDomain(domain, intern("answer"), publicNamespace(), library->method());
        link.envOrContext = AotFrameLink::envWord(mainEnv);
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
        auto* objectClass = hold(new (gc, classTraits->totalSize() - sizeof(ClassClosure))
                                     ClassClosure(classes, &ClassClosure::plainObjectFactory));
        toplevel->builtinClasses()->setClass(ClassClosure::kObjectClassId, objectClass);
        objectClass->createPrototype();
    }

    VmObject** answerSlot() { return abcEnv->finddefCache()->slot(answerName); }

    uint32_t answerName = 0;
    DomainEnv* domainEnv = nullptr;
    AbcEnv* abcEnv = nullptr;
    ScriptEnv* library = nullptr;
    ScriptEnv* mainEnv = nullptr;
    AotFrameLink link;
};

TEST_F(FinddefCacheTest, TheFirstLookUpFillsTheNamesSlotAndLaterOnesOnlyLoadIt)
{
    VmObject** slot = answerSlot();
    EXPECT_EQ(abcEnv->finddefCache()->count(), uint32_t(pool->multinameCount()));
    EXPECT_EQ(*slot, nullptr);

    VmObject* found = findDefinitionCachedFast(slot, &link);
    ASSERT_NE(library->global(), nullptr);
    EXPECT_EQ(found, library->global());
    EXPECT_EQ(*slot, found);
    EXPECT_EQ(findDefinitionCachedFast(slot, &link), found);
    EXPECT_EQ(LibraryInit::state().calls, 1);
}

TEST_F(FinddefCacheTest, ASlotStaysEmptyWhenTheLookUpRaises)
{
    LibraryInit::state().failuresLeft = 1;
    VmObject** slot = answerSlot();
    EXPECT_EQ(verifyErrorOf([&] { aotFindDefinitionCached(slot, &link); }), kFailingInitError);
    EXPECT_EQ(*slot, nullptr);
    VmObject* found = aotFindDefinitionCached(slot, &link);
    EXPECT_EQ(found, library->global());
    EXPECT_EQ(*slot, found);
}

TEST_F(FinddefCacheTest, TheCachedDefinitionSurvivesACollection)
{
    VmObject** slot = answerSlot();
    VmObject* found = aotFindDefinitionCached(slot, &link);
    gc->collect();
    EXPECT_EQ(*slot, found);
    EXPECT_EQ(found->dispatchTable()->traits(), pool->scriptAt(0));
}

} // namespace
} // namespace razuvez
