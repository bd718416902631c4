/*
 * Checks that looking up a name from the main script runs the initialiser of the library script
 * that defines it, once and no sooner than needed. The fixture supplies both scripts, and
 * LibraryInit::state() counts the initialiser's calls, notes its receiver and can make it fail.
 * Look-ups go through findDefinition() or findGlobalProperty(), and both give the library's global
 * object. The last tests follow the search through domain environments.
 */
#include <gtest/gtest.h>

#include "../exec/TwoScriptFixture.h"

namespace razuvez {
namespace {

// The error number expected when no script visible to the look-up defines the name.
constexpr int32_t kUndefinedVariable = 1065;

// How the main script's look-ups run the library script's initialiser.
class ScriptInitialisationTest : public TwoScriptFixture {};

TEST_F(ScriptInitialisationTest, FirstLookUpRunsTheInitialiserOnceOnItsGlobal)
{
    const Multiname name = answer();
    const Atom first = mainEnv->findDefinition(&name);
    // The second look-up must find the finished global and leave the call count at 1.
    const Atom second = mainEnv->findDefinition(&name);

    EXPECT_EQ(LibraryInit::state().calls, 1);
    ASSERT_NE(library->global(), nullptr);
    EXPECT_EQ(first, library->global()->toAtom());
    EXPECT_EQ(second, first);
    // The initialiser ran on the very object that the look-ups return, not on a temporary one.
    EXPECT_EQ(LibraryInit::state().receiver, library->global());
    EXPECT_EQ(library->global()->dispatchTable()->traits(), pool->scriptAt(0));
    EXPECT_EQ(library->global()->delegate(), objectClass->prototype());
}

TEST_F(ScriptInitialisationTest, AnInitialiserThatRaisesRunsAgainOnTheNextLookUp)
{
    // Makes the first run raise; the run after it succeeds.
    LibraryInit::state().failuresLeft = 1;
    const Multiname name = answer();
    Atom found = 0;

    EXPECT_EQ(verifyErrorOf([&] { found = mainEnv->findDefinition(&name); }), kFailingInitError);
    // The failed run leaves no global behind. Were a half-made one kept, the next look-up would
    // return it without running the initialiser again.
    EXPECT_EQ(library->global(), nullptr);

    EXPECT_EQ(verifyErrorOf([&] { found = mainEnv->findDefinition(&name); }), 0);
    ASSERT_NE(library->global(), nullptr);
    EXPECT_EQ(found, library->global()->toAtom());
    EXPECT_EQ(mainEnv->findDefinition(&name), found);
    // One failed run and one good one; the third look-up just above added none.
    EXPECT_EQ(LibraryInit::state().calls, 2);
}

TEST_F(ScriptInitialisationTest, AScopeSearchStartsTheDefiningScriptToo)
{
    const Multiname name = answer();
    // A global for the main script that lacks the name, so the search has to go on from the scope
    // object to the scripts of the domain.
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
    // A failed search must not start scripts on the way.
    EXPECT_EQ(LibraryInit::state().calls, 0);
}

TEST_F(ScriptInitialisationTest, ADerivedDomainFindsTheScriptEnvironmentOfItsBase)
{
    // The child's environment is given domainEnv as its base, and the search goes on there. The
    // stranger has no base, so its search ends with null.
    DomainEnv* child = hold(DomainEnv::create(core, Domain::create(core, domain), domainEnv));
    DomainEnv* stranger = hold(DomainEnv::create(core, Domain::create(core, nullptr), nullptr));

    EXPECT_EQ(child->findScriptEnv(library->method()), library);
    EXPECT_EQ(stranger->findScriptEnv(library->method()), nullptr);
}

// Another environment of the same domain (another toplevel's) holds none of
// the scripts loaded through the first: their names are not defined there.
TEST_F(ScriptInitialisationTest, AScriptLoadedThroughAnotherEnvironmentOfTheDomainIsNotDefinedHere)
{
    DomainEnv* other = hold(DomainEnv::create(core, domain, nullptr));
    // Builds by hand what loading a script would set up, each part before the one that takes it,
    // ending with the script environment. Each is held because creating the next may collect.
    AbcEnv* otherAbc = hold(AbcEnv::create(gc, pool, other));
    Traits* script = pool->scriptAt(1);
    DispatchTable* table = hold(DispatchTable::create(core, script, nullptr, toplevel));
    ScopeTypes* types = hold(ScopeTypes::create(gc, script, nullptr, nullptr, 0, nullptr, nullptr));
    ScopeChain* chain = hold(ScopeChain::create(gc, table, otherAbc, types, nullptr, nullptr));
    ScriptEnv* elsewhere = hold(ScriptEnv::create(gc, script->init(), chain));
    VmObject* elsewhereGlobal = hold(VmObject::create(gc, table, nullptr));
    const Multiname name = answer();

    EXPECT_EQ(verifyErrorOf([&] { elsewhere->findDefinition(&name); }), kUndefinedVariable);
    // The two look-ups differ on a missing name: findDefinition() raises, while
    // findGlobalProperty() answers with the null object atom.
    EXPECT_EQ(elsewhere->findGlobalProperty(elsewhereGlobal->toAtom(), &name), nullObjectAtom);
    EXPECT_EQ(LibraryInit::state().calls, 0);
}

} // namespace
} // namespace razuvez
