/*
 * Checks code contexts in two ways: entered as nested scopes on the core, and kept through a
 * collection. Opening a scope makes its context the one the core finds and its API version the
 * current one. Closing it hands the place back to the scope around it, or to none, and then the
 * player's own API version counts again.
 */
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/vm/gc/HeldObjects.h"
#include "vm/core/AbcEnv.h"

namespace coreplayer {
namespace {

class PlayerCodeContextTest : public PlayerVmCoreFixture {
protected:
    PlayerCodeContext* newContext(int32_t apiVersion, int32_t contentVersion)
    {
        auto* flags = static_cast<PlayerCompatibilityFlags*>(core->createCompatibilityFlags(contentVersion));
        return PlayerCodeContext::create(gc, toplevel->abcEnv()->domainEnv(), apiVersion, flags, nullptr);
    }
};

TEST_F(PlayerCodeContextTest, TheInnermostScopeIsTheCurrentContextAndItsMoviesVersionTheCurrentApi)
{
    // Differs from 3 and 12, so each answer tells which source it came from.
    player->versions().apiVersion = 66;
    PlayerCodeContext* outer = newContext(3, 10);
    PlayerCodeContext* inner = newContext(12, 29);
    EXPECT_EQ(core->findCodeContext(), nullptr);
    EXPECT_EQ(core->currentApiVersion(), 66);
    {
        CodeContextScope outerScope(core, outer);
        EXPECT_EQ(core->findCodeContext(), outer);
        EXPECT_EQ(core->currentApiVersion(), 3);
        EXPECT_EQ(core->frameLinkHead()->defaultXmlNamespace, core->publicNamespace());
        {
            CodeContextScope innerScope(core, inner);
            EXPECT_EQ(core->findCodeContext(), inner);
            EXPECT_EQ(core->currentApiVersion(), 12);
            EXPECT_EQ(PlayerCodeContext::from(core->findCodeContext())->playerFlags()->playerMask(),
                      0x3fffffffffffu);
        }
        EXPECT_EQ(core->findCodeContext(), outer);
    }
    EXPECT_EQ(core->findCodeContext(), nullptr);
    EXPECT_EQ(core->frameLinkHead(), nullptr);
}

TEST_F(PlayerCodeContextTest, AContextKeepsItsDomainAndFlagsThroughACollection)
{
    // The movie holds its contexts in the product.
    TVgc::HeldObjects held(gc);
    // The hold must come before the collection, since a context nothing refers to may be freed.
    // The flags are reachable through the context alone, so their survival shows that it keeps
    // them.
    PlayerCodeContext* context = held.hold(newContext(5, 9));
    collectNow();
    EXPECT_EQ(context->domainEnv(), toplevel->abcEnv()->domainEnv());
    EXPECT_EQ(context->playerFlags()->playerMask(), PlayerCompatibilityFlags::playerMaskFor(9));
}

} // namespace
} // namespace coreplayer
