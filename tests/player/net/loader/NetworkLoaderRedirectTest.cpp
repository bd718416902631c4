#include "LoaderDoubles.h"

#include <gmock/gmock.h>


namespace coreplayer {
namespace {

using ::testing::Contains;

class NetworkLoaderRedirectTest : public LoaderFixture {
protected:

    // A movie load from the requester whose target stands at `from`.
    NetworkLoader* loaderAt(const char* from, SecurityContext* requester, int32_t purpose,
                            const char* overrideUrl = nullptr)
    {
        NetworkLoader* loader = open(from, 0, requester, purpose, nullptr, overrideUrl);
        loader->createTarget();
        return loader;
    }
    RecordingTarget& lastTarget() { return *host->targets.back(); }
};

TEST_F(NetworkLoaderRedirectTest, TheTargetMovesToTheEffectiveUrl)
{
    struct Case {
        const char* from;
        const char* to;
        const char* overrideUrl;
        const char* effective;
    };
    const Case cases[] = {
        {"http://a.com/x.swf", "http://b.com/y.swf", nullptr, "http://b.com/y.swf"},
        {"http://a.com/x.swf?q=1", "http://b.com/y.swf?r=2", nullptr, "http://b.com/y.swf?q=1"},
        {"http://a.com/x.swf?q=1", "http://b.com/y.swf", nullptr, "http://b.com/y.swf?q=1"},
        {"http://a.com/x.swf", "  mhtml:http://b.com/doc.mht!part.swf", nullptr, "http://b.com/doc.mht"},
        {"http://a.com/x.swf", "mhtml:http://b.com/whole.mht", nullptr, "http://b.com/whole.mht"},
        {"http://a.com/x.swf", "http://b.com/y.swf", "http://c.com/shown.swf", "http://c.com/shown.swf"},
    };
    for (const Case& c : cases) {
        NetworkLoader* loader = loaderAt(c.from, nullptr, 0, c.overrideUrl);
        EXPECT_TRUE(loader->redirect(c.to)) << c.to;
        EXPECT_STREQ(lastTarget().current.url().text(), c.effective) << c.to;
    }
}

TEST_F(NetworkLoaderRedirectTest, EscapedDotSegmentsFailTheLoad)
{
    for (const char* to : {"http://b.com/a/%2e%2e/b.swf", "http://b.com/a/%2E%2e/b.swf?x=1", "http://b.com/a/../b.swf"}) {
        journal.clear();
        NetworkLoader* loader = loaderAt("http://a.com/x.swf", nullptr, 0);
        EXPECT_FALSE(loader->redirect(to)) << to;
        EXPECT_EQ(journal.back().rfind("trace 0 ", 0), 0u) << to;
    }
    EXPECT_TRUE(loaderAt("http://a.com/x.swf", nullptr, 0)->redirect("http://b.com/a/b.swf?p=/%2e%2e/"))
        << "dots in the query are no path segment";
}

TEST_F(NetworkLoaderRedirectTest, AClosedStreamFollowsAndAStreamWithoutTargetToo)
{
    NetworkLoader* closed = loaderAt("http://a.com/x.swf", nullptr, 0);
    stream().cancel();
    EXPECT_TRUE(closed->redirect("http://b.com/%2e%2e/y.swf"));

    host->prepare = nullptr;
    NetworkLoader* none = open("http://a.com/x.swf", 0x8);
    host->levelZeroAbsent = true;
    EXPECT_TRUE(none->redirect("http://b.com/%2e%2e/y.swf")) << "nothing to protect without a target";
}

TEST_F(NetworkLoaderRedirectTest, MovieRedirectsAreCheckedAgainstLocalFilesAndTheMainMoviesFolder)
{
    host->main = UrlResolution::fromString("http://home.com/app/main.swf", nullptr);
    struct Case {
        const char* requester;
        const char* to;
        bool enforced;
        bool localReadDisabled;
        bool follows;
        const char* trace;
    };
    const Case cases[] = {
        {"http://web.com/m.swf", "file:///etc/passwd", true, false, false, "trace 51 http://web.com/m.swf file:///etc/passwd"},
        {"http://web.com/m.swf", "file:///etc/passwd", false, false, true, nullptr},
        {"http://web.com/m.swf", "file:///etc/passwd", false, true, false, nullptr},
        {"http://web.com/m.swf", "http://home.com/app/secret.swf", true, false, false, nullptr},
        {"http://home.com/other/m.swf", "http://home.com/app/secret.swf", true, false, true, nullptr},
        {"http://web.com/m.swf", "http://home.com/elsewhere/x.swf", true, false, true, nullptr},
        {"http://web.com/m.swf", "http://web.com/y.swf", true, false, true, nullptr},
    };
    for (const Case& c : cases) {
        journal.clear();
        host->enforcingLocalSecurity = c.enforced;
        host->localReadDisabled = c.localReadDisabled;
        SecurityContext* requester = context(c.requester);
        NetworkLoader* loader = loaderAt("http://web.com/first.swf", requester, UrlStreamSecurity::kMovieLoad);
        EXPECT_EQ(loader->redirect(c.to), c.follows) << c.requester << " to " << c.to;
        if (c.trace)
            EXPECT_THAT(journal, Contains(c.trace));
        if (c.follows) {
            EXPECT_EQ(lastTarget().domainOf, requester) << c.to;
            EXPECT_TRUE(lastTarget().redirected) << c.to;
        }
    }
}

TEST_F(NetworkLoaderRedirectTest, ARedirectRecordsWhetherTheUrlChangedBeyondItsDefaultPort)
{
    SecurityContext* requester = context("http://web.com/m.swf");
    loaderAt("http://web.com/first.swf", requester, UrlStreamSecurity::kClipLoaderLoad)->redirect("http://web.com:80/first.swf");
    EXPECT_FALSE(lastTarget().redirectChangedUrl);
    loaderAt("http://web.com/first.swf", requester, UrlStreamSecurity::kClipLoaderLoad)->redirect("http://web.com/second.swf");
    EXPECT_TRUE(lastTarget().redirectChangedUrl);
}

TEST_F(NetworkLoaderRedirectTest, ARedirectWithinTheDomainFollowsAndASimpleOneElsewhereFails)
{
    open("http://web.com/data");
    EXPECT_TRUE(stream().checkRedirect("http://web.com/other"));
    EXPECT_EQ(stream().follows, 1);
    open("http://web.com/data");
    EXPECT_FALSE(stream().checkRedirect("http://other.com/data"));
    EXPECT_EQ(journal.back(), "failed");
}

} // namespace
} // namespace coreplayer
