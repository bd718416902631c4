// How the player resolves a URL a movie asks for: against the requester's
// root URL, with application URLs offered first to the runtime host's
// mapping, so that they neither lose their folder nor leave it.

#include <gtest/gtest.h>

#include <string>

#include "player/core/runtime/RuntimeHost.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/vm/gc/HeldObjects.h"

namespace coreplayer {
namespace {

// Each test gets a core whose host maps `app:` to `/bundle/app` and `app-storage:` to
// `/data/store`; no movie is loaded, so a base URL comes only from a context or a second URL a
// test passes.
class UrlResolutionHooksTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        // The base SetUp has to run first, because `core` belongs to it. The core gets only the
        // address of `host`, a member of this fixture.
        core->setAppHost(&host);
    }
    void TearDown() override
    {
        // Detached while `host` is still alive and before the base takes the core down. A test may
        // already have cleared it, so clearing twice has to work.
        core->setAppHost(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    // The context comes from the collector's heap and the tests keep it only as a raw pointer, so
    // it goes through `held`, which lasts as long as the fixture.
    SecurityContext* contextOf(const char* url)
    {
        return held.hold(new (gc, SecurityContext::kAllocFlags)
                             SecurityContext(nullptr, UrlResolution::fromString(url, nullptr), 10, true, false, nullptr, nullptr));
    }

    RuntimeHost host{"/bundle/app", "/data/store"};
    TVgc::HeldObjects held{gc};
};

// Both bases sit in folder `/d/`. A surplus `..` is dropped at the root of a web URL, so
// `../../x.swf` gives `/x.swf`. For an `app:` URL the same text climbs out of the folder and
// yields an empty URL of kind `kUrlAd`.
TEST_F(UrlResolutionHooksTest, ResolvesAgainstTheRequesterApplicationUrlsThroughTheHost)
{
    SecurityContext* web = contextOf("http://a.example/d/m.swf");
    SecurityContext* app = contextOf("app:/d/m.swf");
    const struct {
        SecurityContext* context;
        const char* text;
        const char* url;
        int32_t kind;
    } cases[] = {
        {web, "x.swf", "http://a.example/d/x.swf", kUrlHttp},
        {web, "../../x.swf", "http://a.example/x.swf", kUrlHttp},
        {app, "e/x.swf?v=1", "app:/d/e/x.swf?v=1", kUrlApp},
        {app, "../x.swf", "app:/x.swf", kUrlApp},
        {app, "../../x.swf", "", kUrlAd},
        {app, "http://b.example/x", "http://b.example/x", kUrlHttp},
        // Without a requester or a main movie there is no base.
        {nullptr, "x.swf", "x.swf", kUrlLocal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UrlResolution out;
        player->resolveUrl(c.text, c.context, out);
        EXPECT_STREQ(c.url, out.url().text());
        EXPECT_EQ(c.kind, out.kind());
    }
}

TEST_F(UrlResolutionHooksTest, ApplicationUrlsMapToFileUrlsOnlyThroughAHost)
{
    UrlResolution out;
    ASSERT_TRUE(core->resolveAppUrl("app:/d/m.swf", out));
    EXPECT_STREQ("file:///bundle/app/d/m.swf", out.url().text());
    EXPECT_EQ(kUrlLocal, out.kind());
    // The second URL is the base: the folder of `/s/t.dat` is `/s/`, so `x.swf` becomes
    // `/s/x.swf`. The result keeps its `app-storage:` scheme instead of turning into a file URL.
    ASSERT_TRUE(core->resolveAppUrlPair("x.swf", "app-storage:/s/t.dat", out));
    EXPECT_STREQ("app-storage:/s/x.swf", out.url().text());

    // One object passes through all four refused calls, so the check of its text at the end shows
    // that none of them wrote to it.
    UrlResolution untouched = UrlResolution::fromString("http://kept.example/", nullptr);
    EXPECT_FALSE(core->resolveAppUrl("http://a.example/m.swf", untouched));
    EXPECT_FALSE(core->resolveAppUrl("app:/../m.swf", untouched));
    EXPECT_FALSE(core->resolveAppUrlPair("x:y", "app:/m.swf", untouched));
    core->setAppHost(nullptr);
    EXPECT_FALSE(core->resolveAppUrl("app:/m.swf", untouched));
    EXPECT_STREQ("http://kept.example/", untouched.url().text());
}

} // namespace
} // namespace coreplayer
