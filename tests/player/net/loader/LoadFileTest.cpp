// The player's loads into its levels and clips: the URL resolved for the
// requester, the request as the stream gets it (method, body, headers, the
// player's user agent and option bytes), the refusals before any stream,
// the import levels, finding a level movie by its URL, and the main movie,
// whose URL becomes the base of requests without a requester.

#include "LoaderDoubles.h"

#include <gmock/gmock.h>

#include <cstring>

#include "player/core/net/URLRequest.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerMovie.h"

namespace coreplayer {
namespace {

class UrlMovie : public PlayerMovie {
public:
    UrlMovie(const char* movieUrl, int32_t movieLevel) : m_url(movieUrl) { level = movieLevel; }
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return m_url; }
    SecurityContext* securityContext() const override { return nullptr; }
    void release() override {}

private:
    const char* m_url;
};

class LoadFileTest : public LoaderFixture {
protected:
    void SetUp() override
    {
        LoaderFixture::SetUp();
        player->loading().loaderHost = &*host;
        requester = context("http://content.example/dir/m.swf");
    }

    // The load the player starts for a request into the target.
    NetworkLoader* load(const char* url, ScriptAtom target, int32_t flags = URLRequest::kGet, const char* headers = "",
                        const char* body = nullptr)
    {
        const std::unique_ptr<URLRequest> request(new URLRequest(*player));
        request->url = url;
        request->headers = headers;
        request->securityContext = requester;
        if (body)
            request->setPostData(reinterpret_cast<const uint8_t*>(body), int32_t(std::strlen(body)));
        auto security = std::make_unique<UrlStreamSecurity>(player, requester, UrlStreamSecurity::kMovieLoad);
        NetworkLoader* loader = player->loadMovieToTarget(url, target, *request, flags, security, 0);
        EXPECT_EQ(security == nullptr, loader != nullptr) << "the loader took the security record";
        return loader;
    }

    SecurityContext* requester = nullptr;
};

TEST_F(LoadFileTest, TheStreamGetsTheRequestResolvedForTheRequesterAsThePlayerSendsIt)
{
    const struct {
        int32_t flags;
        const char* headers;
        const char* body;
        const char* method;
        const char* requestHeaders;
    } cases[] = {
        {URLRequest::kGet, "", nullptr, "GET", ""},
        {URLRequest::kPost, "X-A: 1\r\n", "a=1", "POST", "\r\nX-A: 1\r\n"},
        {0, "", "a=1", "POST", ""},
    };
    for (const auto& c : cases) {
        ASSERT_NE(load("../b.swf?x=1", ScriptAtom::fromInt(3), c.flags, c.headers, c.body), nullptr);
        EXPECT_STREQ(stream().requestUrl().url().text(), "http://content.example/b.swf?x=1");
        EXPECT_EQ(stream().method(), c.method);
        EXPECT_EQ(stream().requestHeaders(), c.requestHeaders);
        EXPECT_EQ(stream().target(), ScriptAtom::fromInt(3));
        EXPECT_EQ(stream().kindFlags(), uint32_t(c.flags));
        EXPECT_EQ(stream().userAgent(),
                  "Mozilla/5.0 (iOS; U; en) AppleWebKit/533.19.4 (KHTML, like Gecko) KelvaneVYR/27.0");
        EXPECT_THAT(stream().options(), ::testing::ElementsAre(true, true, true, true, true, false, false, false));
        EXPECT_EQ(stream().security()->context(), requester);
    }
    EXPECT_THAT(journal, ::testing::Each(::testing::StartsWith("start http://content.example/b.swf")));
}

TEST_F(LoadFileTest, RefusedLoadsOpenNoStream)
{
    const std::string tooLong = "http://content.example/" + std::string(4072, 'a');
    ASSERT_EQ(tooLong.size(), 4095u);
    EXPECT_EQ(load(tooLong.c_str(), ScriptAtom::fromInt(1)), nullptr);
    EXPECT_EQ(load("clip.swf", player->internAtom("_root.clip")), nullptr) << "no clip has that path";
    globals->localFileReadDisable = true;
    EXPECT_EQ(load("file:///etc/passwd", ScriptAtom::fromInt(1)), nullptr);
    globals->localFileReadDisable = false;
    player->loading().loaderHost = nullptr;
    EXPECT_EQ(load("b.swf", ScriptAtom::fromInt(1)), nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LoadFileTest, AStreamThatCannotStartIsCancelled)
{
    host->streamsStart = false;
    NetworkLoader* loader = load("b.swf", ScriptAtom::fromInt(1));
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->stream()->cancelled());
}

TEST_F(LoadFileTest, ARequestForAnObjectLoadsIntoItAndADataLoadHoldsItWhileLoading)
{
    const struct {
        int32_t purpose;
        int32_t heldWhileLoading;
    } cases[] = {
        {UrlStreamSecurity::kDataLoad, 1},
        {UrlStreamSecurity::kMovieLoad, 0},
    };
    for (const auto& c : cases) {
        const ScriptAtom vars = host->legacy.add("vars", RecordingLegacyTargets::kLoadVars, requester);
        NetworkLoader* loader = nullptr;
        {
            const std::unique_ptr<URLRequest> request(new URLRequest(*player));
            request->url = "vars.txt";
            request->flags = 0xC0;
            request->securityContext = requester;
            request->setTargetObject(vars);
            auto security = std::make_unique<UrlStreamSecurity>(player, requester, c.purpose);
            loader = player->openUrlRequest(*request, request->flags, security);
        }
        ASSERT_NE(loader, nullptr) << c.purpose;
        EXPECT_EQ(stream().scriptTarget(), vars);
        EXPECT_STREQ(stream().requestUrl().url().text(), "http://content.example/dir/vars.txt");
        EXPECT_EQ(host->legacy.object(vars).references, c.heldWhileLoading) << c.purpose;
        stream().release();
        EXPECT_EQ(host->legacy.object(vars).references, 0) << c.purpose;
    }
}

TEST_F(LoadFileTest, AClipLoadersListenerGoesWithItsLoad)
{
    const std::unique_ptr<URLRequest> request(new URLRequest(*player));
    request->url = "b.swf";
    request->target = "_level1";
    request->flags = URLRequest::kTargetIsPath;
    request->securityContext = requester;
    auto listener = std::make_unique<LoadListener>();
    listener->object = host->legacy.add("clip loader");
    request->setListener(std::move(listener));
    auto security = std::make_unique<UrlStreamSecurity>(player, requester, UrlStreamSecurity::kMovieLoad);
    NetworkLoader* loader = player->openUrlRequest(*request, request->flags, security);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(request->listener(), nullptr) << "the load took it";
    stream().head(200, 8);
    EXPECT_THAT(journal, ::testing::Contains("onLoadStart"));
}

TEST_F(LoadFileTest, ImportsOpenIntoLevelsOfTheirOwnAtOnce)
{
    EXPECT_EQ(player->openUrlInNewLevel("lib.swf", requester), PlayerLoadState::kFirstImportLevel);
    EXPECT_EQ(stream().target(), ScriptAtom::fromInt(PlayerLoadState::kFirstImportLevel));
    EXPECT_EQ(stream().kindFlags(), uint32_t(URLRequest::kGet)) << "a movie load, not a sound load into the level";
    EXPECT_EQ(stream().security()->purpose(), UrlStreamSecurity::kMovieLoad);
    EXPECT_EQ(player->openUrlInNewLevel("lib2.swf", requester), PlayerLoadState::kFirstImportLevel + 1);
    EXPECT_THAT(journal, ::testing::ElementsAre("start http://content.example/dir/lib.swf",
                                                "start http://content.example/dir/lib2.swf"));
}

TEST_F(LoadFileTest, ALevelMovieIsFoundByItsUrlAsTheRequesterResolvesIt)
{
    UrlMovie root("http://content.example/dir/m.swf", 0);
    UrlMovie level("http://content.example/dir/Lib.swf", 4);
    root.nextMovie = &level;
    player->setMovies(&root);
    EXPECT_EQ(player->findMovieByUrl("lib.SWF", requester), &level);
    EXPECT_EQ(player->findMovieByUrl("http://content.example/dir/m.swf", nullptr), &root);
    EXPECT_EQ(player->findMovieByUrl("other.swf", requester), nullptr);
    player->setMovies(nullptr);
}

TEST_F(LoadFileTest, TheMainMovieLoadsIntoLevelZeroAndBecomesTheBaseOfRequestsWithoutARequester)
{
    globals->preloadSwfs = {"file:///nowhere/preload.swf"};
    auto security = std::make_unique<UrlStreamSecurity>(player, requester, UrlStreamSecurity::kMovieLoad);
    ::testing::internal::CaptureStderr();
    NetworkLoader* loader = player->loadMovie("/content/main.swf", false, security);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "PreloadSwf paths must be local trusted: file:///nowhere/preload.swf\n");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(security, nullptr);
    ASSERT_NE(player->mainUrl(), nullptr);
    EXPECT_STREQ(player->mainUrl()->url().text(), "file:///content/main.swf");
    EXPECT_STREQ(stream().requestUrl().url().text(), "file:///content/main.swf");
    EXPECT_EQ(stream().target(), ScriptAtom::fromInt(0));
    EXPECT_EQ(stream().userAgent(), CorePlayer::kUserAgent);
    EXPECT_EQ(stream().security()->context(), requester);

    UrlResolution resolved;
    player->resolveUrl("images/a.png", nullptr, resolved);
    EXPECT_STREQ(resolved.url().text(), "file:///content/images/a.png");
    player->loading().baseUrlOverride = "http://base.example/d/";
    player->resolveUrl("images/a.png", nullptr, resolved);
    EXPECT_STREQ(resolved.url().text(), "http://base.example/d/images/a.png") << "the override wins";
}

} // namespace
} // namespace coreplayer
