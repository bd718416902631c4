// Which security context is current and acting inside the scopes that
// enter script code, and the scopes that silence internal access tests.

#include "player/core/net/ActiveMovieScope.h"
#include "player/core/net/ClearedMovieScope.h"
#include "player/core/net/LocalDialogScope.h"
#include "player/core/net/UrlAccessFixture.h"
#include "player/core/net/ViolationReportScope.h"
#include "player/core/legacy/RecordingLegacyTargets.h"
#include "player/swf/ActionList.h"

namespace coreplayer {
namespace {

class MovieScopes : public UrlAccessFixture {
protected:
    void expectContexts(const SecurityContext* current, const SecurityContext* acting, const char* where)
    {
        EXPECT_EQ(player->security().currentContext, current) << where;
        EXPECT_EQ(player->security().activeContext, acting) << where;
    }
};

TEST_F(MovieScopes, EnteringTheCurrentOrAUrlOnlyContextChangesNothing)
{
    SecurityContext* movie = contextOf(kSandboxRemote, "http://a.example/m.swf");
    SecurityContext* data = contextOf(kSandboxRemote, "http://b.example/data.xml");
    data->markUrlOnly();
    {
        ActiveMovieScope outer(*player, movie);
        EXPECT_TRUE(outer.entered());
        for (SecurityContext* context : {movie, data, static_cast<SecurityContext*>(nullptr)}) {
            ActiveMovieScope inner(*player, context);
            EXPECT_FALSE(inner.entered());
            expectContexts(movie, movie, "inside");
        }
        expectContexts(movie, movie, "after the inner scopes");
    }
    expectContexts(nullptr, nullptr, "after the outer scope");
    // With nothing current a URL-only context is entered like any other.
    ActiveMovieScope alone(*player, data);
    expectContexts(data, data, "URL-only alone");
}

TEST_F(MovieScopes, AClonedContextActsAsItsSourceDependingOnVersion)
{
    const struct {
        int32_t version;
        bool entered;
    } cases[] = {{7, false}, {6, true}};
    for (const auto& c : cases) {
        SecurityContext* source = contextOf(kSandboxRemote, "http://a.example/m.swf", c.version);
        SecurityContext* clone = player->securityContexts().cloneContext(source);
        ActiveMovieScope outer(*player, source);
        {
            ActiveMovieScope inner(*player, clone);
            EXPECT_EQ(inner.entered(), c.entered) << c.version;
            expectContexts(c.entered ? clone : source, source, "clone entered");
        }
        expectContexts(source, source, "clone left");
    }
}

TEST_F(MovieScopes, AScopeEnteredLaterRestoresWhatItFound)
{
    SecurityContext* first = contextOf(kSandboxRemote, "http://a.example/m.swf");
    SecurityContext* second = contextOf(kSandboxRemote, "http://b.example/m.swf");
    ActiveMovieScope outer(*player, first);
    {
        ActiveMovieScope later(*player);
        expectContexts(first, first, "not yet entered");
        later.enter(second);
        expectContexts(second, second, "entered");
        later.leave();
        expectContexts(first, first, "left");
    }
    {
        ClearedMovieScope cleared(*player);
        expectContexts(nullptr, first, "cleared");
    }
    expectContexts(first, first, "restored");
}

TEST_F(MovieScopes, ViolationsInsideASilencedScopeAreNotReported)
{
    SecurityContext* accessor = contextOf(kSandboxRemote, "http://a.example/m.swf");
    SecurityContext* target = contextOf(kSandboxRemote, "http://b.example/m.swf");
    auto accessTarget = [&] { return accessor->effectiveRecord()->canAccess(target->effectiveRecord(), nullptr, 0, true); };
    {
        ViolationReportScope silent(*player, false);
        LocalDialogScope noDialog(*player, false);
        EXPECT_FALSE(accessTarget());
        EXPECT_FALSE(player->userActions().userActionFlag2);
    }
    EXPECT_TRUE(console.lines.empty()) << console.joined();
    EXPECT_TRUE(player->userActions().userActionFlag);
    EXPECT_TRUE(player->userActions().userActionFlag2);
    EXPECT_FALSE(accessTarget());
    EXPECT_FALSE(console.lines.empty());
}

TEST_F(MovieScopes, AnOlderEngineObjectEntersItsMoviesSandbox)
{
    SecurityContext* movie = contextOf(kSandboxRemote, "http://a.example/m.swf");
    std::vector<std::string> journal;
    RecordingLegacyTargets engine(journal);
    const ScriptAtom clip = engine.add("clip", RecordingLegacyTargets::kPlain, movie);
    const ScriptAtom orphan = engine.add("orphan");
    const struct {
        const char* name;
        ScriptAtom object;
        bool withEngine;
        SecurityContext* entered;
    } cases[] = {
        {"the clip", clip, true, movie},
        {"no engine", clip, false, nullptr},
        {"no movie", orphan, true, nullptr},
        {"null", ScriptAtom::null(), true, nullptr},
        {"undefined", ScriptAtom::undefined(), true, nullptr},
    };
    for (const auto& c : cases) {
        player->loading().legacyTargets = c.withEngine ? &engine : nullptr;
        ActiveMovieScope scope(*player);
        scope.initForObject(c.object);
        EXPECT_EQ(scope.entered(), c.entered != nullptr) << c.name;
        expectContexts(c.entered, c.entered, c.name);
    }
    player->loading().legacyTargets = nullptr;
}

TEST_F(MovieScopes, ThePlayerActsInItsSettingsContextWithItsOwnActions)
{
    SecurityContext* movie = contextOf(kSandboxRemote, "http://a.example/m.swf");
    ActiveMovieScope content(*player, movie);
    ActionContextChain& chain = player->actionLists().contexts;
    const int32_t depth = chain.depth();
    ActionContext* outer = chain.current();
    {
        ActiveMovieScope own(*player);
        own.enterForPlayer();
        SecurityContext* settings = player->securityContexts().settingsContext();
        expectContexts(settings, settings, "the player's own");
        EXPECT_EQ(chain.depth(), depth + 1);
        ASSERT_NE(chain.current(), nullptr);
        EXPECT_EQ(chain.current()->previous(), outer);
        EXPECT_NE(chain.current()->actionList(), nullptr) << "a fresh action list";
    }
    expectContexts(movie, movie, "left");
    EXPECT_EQ(chain.depth(), depth);
    EXPECT_EQ(chain.current(), outer);
}

} // namespace
} // namespace coreplayer
