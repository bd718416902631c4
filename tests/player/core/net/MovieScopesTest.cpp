// Which security context is current and acting inside the scopes that
// enter script code, and the scopes that silence internal access tests.

#include "player/core/net/ActiveMovieScope.h"
#include "player/core/net/ClearedMovieScope.h"
#include "player/core/net/LocalDialogScope.h"
#include "player/core/net/UrlAccessFixture.h"
#include "player/core/net/ViolationReportScope.h"

namespace coreplayer {
namespace {

class MovieScopes : public UrlAccessFixture {
protected:
    void expectContexts(const SecurityContext* current, const SecurityContext* acting, const char* where)
    {
        EXPECT_EQ(player->currentSecurityContext(), current) << where;
        EXPECT_EQ(player->activeSecurityContext(), acting) << where;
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
        EXPECT_FALSE(player->userActionFlag2());
    }
    EXPECT_TRUE(console.lines.empty()) << console.joined();
    EXPECT_TRUE(player->userActionFlag());
    EXPECT_TRUE(player->userActionFlag2());
    EXPECT_FALSE(accessTarget());
    EXPECT_FALSE(console.lines.empty());
}

} // namespace
} // namespace coreplayer
