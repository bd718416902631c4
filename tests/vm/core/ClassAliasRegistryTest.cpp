/*
 * Checks the two-way mapping between alias names and classes, kept per domain environment.
 * Registration stores the class under the alias for the given environment and also under a key of
 * the registry's owner. A lookup walks from the given environment outward through its parents and
 * then tries the owner's key, unless it is restricted to the current domain. The reverse direction
 * finds the alias from a class's instance traits. The last tests go through the script functions,
 * which add argument checks and errors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "VmObjectFixture.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/core/GlobalFunctions.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {
namespace {

// Class objects of two classes, and a parent environment with a child and a
// stranger outside its chain.
class ClassAliasRegistryTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Alpha", "", {});
        addClass("Beta", "", {});
        loadClasses();
        // One root spans the whole struct, so every pointer in it keeps its object alive and
        // clearing a member lets go of that object. It is set before the members are filled
        // because the allocations that follow may collect.
        keptRoot.emplace(gc, &kept, sizeof kept);
        kept.registry = ClassAliasRegistry::create(gc, toplevel);
        kept.parent = DomainEnv::create(core, Domain::create(core, nullptr), nullptr);
        // The child's domain and environment both hang from the parent's, while the stranger has
        // no parent in either chain.
        kept.child = DomainEnv::create(core, Domain::create(core, kept.parent->domain()), kept.parent);
        kept.stranger = DomainEnv::create(core, Domain::create(core, nullptr), nullptr);
        // Counted, as their domains hold them, so that a collection's
        // zero-count reap leaves them; at once, as making the next one may reap.
        kept.alpha = classObject("Alpha");
        kept.alpha->incrementRef();
        kept.beta = classObject("Beta");
        kept.beta->incrementRef();
    }

    void TearDown() override
    {
        // Gives back the counts taken in SetUp while the objects are still rooted and the
        // collector still exists.
        kept.alpha->decrementRef();
        kept.beta->decrementRef();
        keptRoot.reset();
        VmObjectFixture::TearDown();
    }

    // Builds a fresh object for the named class by searching the pool on the instance traits'
    // name, and returns null if no class has it. Two calls for one name give two objects, which is
    // why the tests use the ones stored in kept.
    VmObject* classObject(std::string_view className)
    {
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            Traits* classTraits = pool->classAt(i);
            if (text(classTraits->instanceTraits()->name()) != className)
                continue;
            // The signatures are resolved before the dispatch table is made and the total size is
            // read.
            classTraits->resolveTraitsSignatures(toplevel);
            // Room for the whole class layout, whose native part is larger
            // than a plain object's.
            DispatchTable* table = DispatchTable::create(core, classTraits, nullptr, toplevel);
            return new (gc, classTraits->totalSize()) VmObject(table, nullptr);
        }
        return nullptr;
    }

    // With currentDomainOnly set, neither the parents nor the owner's key are asked.
    Atom lookup(const char* alias, DomainEnv* env, bool currentDomainOnly = false)
    {
        return kept.registry->lookupAlias(intern(alias), env, currentDomainOnly);
    }
    String* s(const char* text) { return core->newStringFromUtf8CString(text); }
    // The alias is recorded on the instance traits, not on the class object's own traits, so the
    // lookup goes one step further. A class without an alias comes out as "(null)".
    std::string aliasOf(VmObject* classObject)
    {
        return text(kept.registry->aliasForTraits(classObject->traits()->instanceTraits()));
    }

    struct Kept {
        ClassAliasRegistry* registry = nullptr;
        DomainEnv* parent = nullptr;
        DomainEnv* child = nullptr;
        DomainEnv* stranger = nullptr;
        VmObject* alpha = nullptr;
        VmObject* beta = nullptr;
    } kept;
    std::optional<TVgc::GCRoot> keptRoot;
};

TEST_F(ClassAliasRegistryTest, AnAliasNeverRegisteredFindsNothing)
{
    EXPECT_EQ(lookup("none", kept.child), undefinedAtom);
    EXPECT_EQ(lookup("none", kept.child, true), undefinedAtom);
    EXPECT_EQ(aliasOf(kept.alpha), "(null)");
}

TEST_F(ClassAliasRegistryTest, RegisteringAgainInOneDomainReplacesTheClassAndMovesTheAlias)
{
    kept.registry->registerAlias(intern("shape"), kept.alpha, kept.child);
    EXPECT_EQ(aliasOf(kept.alpha), "shape");
    // The second registration has to update both directions: the alias now leads to beta, and
    // alpha must lose its reverse entry or it would still claim the name.
    kept.registry->registerAlias(intern("shape"), kept.beta, kept.child);
    EXPECT_EQ(lookup("shape", kept.child), kept.beta->toAtom());
    EXPECT_EQ(lookup("shape", kept.child, true), kept.beta->toAtom());
    EXPECT_EQ(aliasOf(kept.alpha), "(null)");
    EXPECT_EQ(aliasOf(kept.beta), "shape");
}

TEST_F(ClassAliasRegistryTest, LookupAsksTheChainFromTheInnermostEnvironmentOutward)
{
    kept.registry->registerAlias(intern("shape"), kept.alpha, kept.parent);
    EXPECT_EQ(lookup("shape", kept.child), kept.alpha->toAtom());
    // The restricted lookup stops at the child, which has registered nothing itself.
    EXPECT_EQ(lookup("shape", kept.child, true), undefinedAtom);

    // The child's entry hides the parent's without replacing it, so each environment still answers
    // with its own class.
    kept.registry->registerAlias(intern("shape"), kept.beta, kept.child);
    EXPECT_EQ(lookup("shape", kept.child), kept.beta->toAtom());
    EXPECT_EQ(lookup("shape", kept.parent, true), kept.alpha->toAtom());
}

// The owner's key answers last, with the class registered most recently by
// any domain, for code outside the registering chain.
TEST_F(ClassAliasRegistryTest, TheOwnersKeyAnswersUnrestrictedLookupsOutsideTheChain)
{
    kept.registry->registerAlias(intern("shape"), kept.alpha, kept.child);
    // The parent registers last, so the owner's key now holds beta. The stranger gets beta through
    // that key, while the child finds its own alpha before the key is reached.
    kept.registry->registerAlias(intern("shape"), kept.beta, kept.parent);
    EXPECT_EQ(lookup("shape", kept.stranger), kept.beta->toAtom());
    EXPECT_EQ(lookup("shape", kept.stranger, true), undefinedAtom);
    EXPECT_EQ(lookup("shape", kept.child), kept.alpha->toAtom());
}

TEST_F(ClassAliasRegistryTest, RegistrationsSurviveACollection)
{
    kept.registry->registerAlias(intern("shape"), kept.alpha, kept.child);
    gc->collect(false);
    // Checks the child's entry, the owner's key and the reverse mapping separately, as each could
    // be lost on its own.
    EXPECT_EQ(lookup("shape", kept.child, true), kept.alpha->toAtom());
    EXPECT_EQ(lookup("shape", kept.stranger), kept.alpha->toAtom());
    EXPECT_EQ(aliasOf(kept.alpha), "shape");
}

// The registry must not keep a registering environment alive.
TEST_F(ClassAliasRegistryTest, RegisteringEnvironmentsAreHeldWeakly)
{
    kept.registry->registerAlias(intern("shape"), kept.alpha, kept.child);
    // The weak reference is taken while the child is still rooted, so its fate can be observed
    // after kept.child, the fixture's pointer to it, is cleared.
    TVgc::GCWeakRef* child = gc->weakRefFor(kept.child);
    kept.child = nullptr;
    collectFromRootsOnly();
    EXPECT_EQ(child->get(), nullptr);
    EXPECT_EQ(lookup("shape", kept.parent, true), undefinedAtom);
    // The class outlives the environment that registered it: the owner's key still answers with
    // alpha.
    EXPECT_EQ(lookup("shape", kept.stranger), kept.alpha->toAtom());
}

// The script functions over the toplevel's registry.
using ClassAliasFunctionsTest = ClassAliasRegistryTest;

TEST_F(ClassAliasFunctionsTest, TheLastRegistrationInADomainWins)
{
    GlobalFunctions::registerClassAlias(toplevel, s("shape"), kept.alpha, kept.child);
    GlobalFunctions::registerClassAlias(toplevel, s("shape"), kept.beta, kept.child);
    EXPECT_EQ(GlobalFunctions::getClassByAlias(toplevel, s("shape"), kept.child), kept.beta->toAtom());
    // These functions work on toplevel->classAliases(), not on the registry created in SetUp, so
    // the results are read from there.
    EXPECT_EQ(toplevel->classAliases()->aliasForTraits(kept.alpha->traits()->instanceTraits()), nullptr);
    EXPECT_EQ(toplevel->classAliases()->aliasForTraits(kept.beta->traits()->instanceTraits()), intern("shape"));
}

TEST_F(ClassAliasFunctionsTest, BadArgumentsRaiseTheirErrors)
{
    // Each call is wrapped in a function so that raised can run it and turn the error into text.
    struct Case {
        std::function<void()> call;
        const char* expected;
    };
    // The first case passes null for both arguments and expects the complaint about classObject,
    // which fixes the order of the checks. A null alias and an empty one raise different errors,
    // and an alias that nobody registered is an error here, where the registry's own lookup gives
    // undefined.
    const Case cases[] = {
        {[&] { GlobalFunctions::registerClassAlias(toplevel, nullptr, nullptr, kept.child); },
         "TypeError: Error #2007: Parameter classObject must be non-null."},
        {[&] { GlobalFunctions::registerClassAlias(toplevel, nullptr, kept.alpha, kept.child); },
         "TypeError: Error #2007: Parameter aliasName must be non-null."},
        {[&] { GlobalFunctions::registerClassAlias(toplevel, core->emptyString(), kept.alpha, kept.child); },
         "ArgumentError: Error #2085: Parameter aliasName must be non-empty string."},
        {[&] { GlobalFunctions::getClassByAlias(toplevel, nullptr, kept.child); },
         "TypeError: Error #2007: Parameter aliasName must be non-null."},
        {[&] { GlobalFunctions::getClassByAlias(toplevel, core->emptyString(), kept.child); },
         "ArgumentError: Error #2085: Parameter aliasName must be non-empty string."},
        {[&] { GlobalFunctions::getClassByAlias(toplevel, intern("never"), kept.child); },
         "ReferenceError: Error #1014: Class never could not be found."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised(c.call), c.expected);
}

} // namespace
} // namespace razuvez
