/*
 * Checks the cache that keeps, for each name of a block, the global object on which that name was
 * found. A look-up gets only a slot and the link of the calling frame; an empty slot leads to a
 * search that may run the library script's initialiser, and a full one is simply loaded. The tests
 * count initialiser runs and watch the slot after success, failure and a collection.
 */
#include <gtest/gtest.h>

#include "TwoScriptFixture.h"
#include "vm/core/CodeContext.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/FinddefCache.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {
namespace {

// The main script's compiled code looks "answer" up through the block's
// finddef cache.
class FinddefCacheTest : public TwoScriptFixture {
protected:
    void SetUp() override
    {
        TwoScriptFixture::SetUp();
        // The cache slot is chosen by the index of a multiname, so the pool's names are set up
        // before a look-up uses one.
        pool->initPrecomputedMultinames();
        answerName = name("answer");
        link.envOrContext = AotFrameLink::envWord(mainEnv);
    }

    // The same name gives the same slot each time, so a test can watch it directly.
    VmObject** answerSlot() { return abcEnv->finddefCache()->slot(answerName); }

    uint32_t answerName = 0;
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
    // One run for two look-ups shows that the second did not start the library script again.
    EXPECT_EQ(LibraryInit::state().calls, 1);
}

TEST_F(FinddefCacheTest, ASlotStaysEmptyWhenTheLookUpRaises)
{
    // Only the first initialisation fails, so the retry below succeeds through the same slot,
    // which must not have kept anything from the failed attempt.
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
    // Reading through the object after the collection shows that it is still intact, not just that
    // the slot kept its address.
    EXPECT_EQ(found->dispatchTable()->traits(), pool->scriptAt(0));
}

class FinddefTestContext : public CodeContext {
public:
    FinddefTestContext(TVgc::GC* gc, DomainEnv* domainEnv) : CodeContext(gc, domainEnv, nullptr) {}
};

// A native entry's code-context link above the main script's frame: the
// slot is the main block's, the name is looked up in the context's domain.
TEST_F(FinddefCacheTest, ACodeContextLinkTakesTheNameOfTheSlotsBlockAndLooksInTheContextsDomain)
{
    // A domain without definitions and without a parent, so the name cannot be found through it.
    DomainEnv* emptyEnv = hold(DomainEnv::create(core, hold(Domain::create(core, nullptr)), nullptr));
    emptyEnv->setToplevel(toplevel);
    AotFrameLink contextLink;
    contextLink.previous = &link;
    VmObject** slot = answerSlot();
    contextLink.envOrContext = AotFrameLink::contextWord(hold(new (gc) FinddefTestContext(gc, emptyEnv)));
    EXPECT_EQ(verifyErrorOf([&] { aotFindDefinitionCached(slot, &contextLink); }), 1065);
    EXPECT_EQ(*slot, nullptr);
    // The same slot and name now succeed, so the context's domain alone decided the outcome.
    contextLink.envOrContext = AotFrameLink::contextWord(hold(new (gc) FinddefTestContext(gc, domainEnv)));
    VmObject* found = aotFindDefinitionCached(slot, &contextLink);
    EXPECT_EQ(found, library->global());
    EXPECT_EQ(*slot, found);
}

} // namespace
} // namespace razuvez
