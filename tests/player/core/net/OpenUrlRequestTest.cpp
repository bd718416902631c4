// What the player does with a request that passed the queue: nothing for
// print and host-command URLs, a load into the player for levels, clip
// paths and requests that want no window, and otherwise the system's
// browser, under the embedding's scripting rules and the sandbox's
// allowlist, with local content's window names replaced and header blocks
// that could not be headers dropped.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/core/net/URLRequest.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "tests/player/core/net/UrlAccessFixture.h"
#include "tests/vm/gc/HeldObjects.h"

namespace coreplayer {
namespace {

class NavigatingPlayer : public AccessRulesPlayer {
public:
    using AccessRulesPlayer::AccessRulesPlayer;
    bool openUrlInBrowser(const char* url, const char* data, const char* target) override
    {
        opened.push_back(std::string(url) + " -> " + (target ? target : "") + (data ? std::string(" ? ") + data : ""));
        return true;
    }
    NetworkLoader* loadMovieToTarget(const char* url, ScriptAtom target, URLRequest&, int32_t flags,
                                     std::unique_ptr<UrlStreamSecurity>&, uint64_t) override
    {
        std::string value = "undefined";
        if (target.kind() == ScriptAtom::kInteger)
            value = "level " + std::to_string(target.asInt());
        else if (target.kind() == ScriptAtom::kName)
            value = "clip";
        else if (target.kind() == ScriptAtom::kObject)
            value = "object";
        loads.push_back(std::string(url) + " into " + value + " flags " + std::to_string(flags));
        return nullptr;
    }
    std::vector<std::string> opened;
    std::vector<std::string> loads;
};

class OpenUrlRequestTest : public UrlAccessFixture {
protected:
    CorePlayer* makePlayer() override { return rulesPlayer = navigating = new NavigatingPlayer(globals.get(), gc, nullptr); }

    SecurityContext* contextOf(int32_t sandbox, const char* url)
    {
        return held.hold(UrlAccessFixture::contextOf(sandbox, url));
    }

    void open(const char* url, const char* target, SecurityContext* context, int32_t flags = URLRequest::kGet,
              bool userInitiated = true, const char* headers = "")
    {
        const std::unique_ptr<URLRequest> request(new URLRequest(*player));
        request->url = url;
        request->target = target;
        request->headers = headers;
        request->flags = flags;
        request->securityContext = context;
        request->userInitiated = userInitiated;
        std::unique_ptr<UrlStreamSecurity> security;
        EXPECT_EQ(player->openUrlRequest(*request, flags, security), nullptr);
        lastHeaders = request->headers;
    }

    NavigatingPlayer* navigating = nullptr;
    TVgc::HeldObjects held{gc};
    std::string lastHeaders;
};

TEST_F(OpenUrlRequestTest, PrintAndHostCommandUrlsOpenNothing)
{
    SecurityContext* app = contextOf(kSandboxApplication, "app:/main.swf");
    for (const char* url : {"Print:1", "  printasbitmap:_level0", "VXCommand:quit", " vxcommand:exec"}) {
        for (const char* target : {"_blank", "_level1"})
            open(url, target, app);
    }
    open("", "_blank", app);
    open("http://a.example/", "_blank", nullptr);
    EXPECT_TRUE(navigating->opened.empty());
    EXPECT_TRUE(navigating->loads.empty());
}

TEST_F(OpenUrlRequestTest, MailtoFromRemoteContentOpensOnlyWhenTheUserAsked)
{
    SecurityContext* remote = contextOf(kSandboxRemote, "http://content.example/m.swf");
    open("mailto:a@b.example", "_blank", remote, URLRequest::kGet, false);
    EXPECT_TRUE(navigating->opened.empty());
    EXPECT_EQ(console.joined(), "2 | 3 http://content.example/m.swf mailto:a@b.example");
    player->userActions().userEventActive = true;
    open("mailto:b@b.example", "_blank", remote, URLRequest::kGet, false);
    player->userActions().userEventActive = false;
    open("mailto:c@b.example", "_blank", remote, URLRequest::kGet, true);
    EXPECT_EQ(navigating->opened, (std::vector<std::string>{"mailto:b@b.example -> _blank", "mailto:c@b.example -> _blank"}));
}

TEST_F(OpenUrlRequestTest, ApplicationContentNavigatesAnywhereUnlessNetworkingIsOff)
{
    SecurityContext* app = contextOf(kSandboxApplication, "app:/main.swf");
    open("ftp://files.example/a", "_blank", app, URLRequest::kGet, false);
    ASSERT_TRUE(player->setAllowNetworking(1));
    open("http://b.example/", "_blank", contextOf(kSandboxRemote, "http://content.example/m.swf"));
    EXPECT_EQ(navigating->opened, (std::vector<std::string>{"ftp://files.example/a -> _blank"}));
}

TEST_F(OpenUrlRequestTest, LocalContentsWindowNamesAreReplacedButBlankAndItsOwnWindowAreKept)
{
    SecurityContext* local = contextOf(kSandboxLocalWithFile, "file:///content/m.swf");
    open("file:///content/a.html", "results", local);
    open("file:///content/b.html", "Results", local);
    open("file:///content/c.html", "_blank", local);
    open("file:///content/d.html", "_self", local);
    ASSERT_EQ(navigating->opened.size(), 4u);
    const std::string first = navigating->opened[0].substr(navigating->opened[0].find(" -> ") + 4);
    EXPECT_TRUE(first.starts_with("_zephyl") && first.size() == 15) << first;
    EXPECT_EQ(navigating->opened[1], "file:///content/b.html -> " + first);
    EXPECT_EQ(navigating->opened[2], "file:///content/c.html -> _blank");
    EXPECT_EQ(navigating->opened[3], "file:///content/d.html -> _self");
}

TEST_F(OpenUrlRequestTest, HeaderBlocksThatCannotBeHeadersAreDropped)
{
    SecurityContext* remote = contextOf(kSandboxRemote, "http://content.example/m.swf");
    const struct {
        const char* headers;
        bool kept;
    } cases[] = {
        {"X-Name: value\r\nAccept: text/plain\r\n", true},
        {"", true},
        {"no colon here", false},
        {"Bad Name: x\r\n", false},
        {"X: y\r\n\r\nGET /other HTTP/1.1\r\n", false},
    };
    for (const auto& c : cases) {
        open("http://a.example/", "_blank", remote, URLRequest::kGet, true, c.headers);
        EXPECT_EQ(lastHeaders, c.kept ? c.headers : "") << c.headers;
    }
    EXPECT_EQ(navigating->opened.size(), std::size(cases));
}

TEST_F(OpenUrlRequestTest, ScriptUrlsAndTheOwnWindowFollowTheHostScriptingRules)
{
    SecurityContext* local = contextOf(kSandboxLocalWithFile, "file:///content/m.swf");
    SecurityContext* remote = contextOf(kSandboxRemote, "http://content.example/m.swf");
    open("javascript:alert(1)", "_blank", local);
    EXPECT_TRUE(navigating->opened.empty());
    console.lines.clear();
    ASSERT_TRUE(player->setAllowScriptAccess(CorePlayer::kScriptAccessNever));
    open("javascript:alert(1)", "_blank", remote);
    open("http://user:pw@a.example/", "_self", remote);
    EXPECT_TRUE(navigating->opened.empty());
    EXPECT_EQ(console.joined(),
              "2 | 6 never javascript:alert(1) | 2 | 53 _self never http://a.example/");
    ASSERT_TRUE(player->setAllowScriptAccess(CorePlayer::kScriptAccessUnset));
    open("javascript:alert(1)", "_blank", remote);
    EXPECT_EQ(navigating->opened, (std::vector<std::string>{}))
        << "allowed to script, a script URL still meets the allowlist";
}

TEST_F(OpenUrlRequestTest, TargetsOtherThanWindowsLoadIntoThePlayer)
{
    SecurityContext* remote = contextOf(kSandboxRemote, "http://content.example/m.swf");
    open("http://a.example/m.swf", "_level2", remote);
    open("http://a.example/v.txt", "clip.inner", remote, URLRequest::kTargetIsPath | URLRequest::kLoadVariables);
    open("http://a.example/x.swf", "", remote, URLRequest::kNoBrowserWindow);
    const std::unique_ptr<URLRequest> toObject(new URLRequest(*player));
    toObject->url = "http://a.example/w.txt";
    toObject->flags = URLRequest::kTargetIsPath | URLRequest::kLoadVariables;
    toObject->securityContext = remote;
    toObject->setTargetObject(ScriptAtom{(uint64_t(1) << 3) | ScriptAtom::kObject});
    std::unique_ptr<UrlStreamSecurity> security;
    player->openUrlRequest(*toObject, toObject->flags, security);
    EXPECT_EQ(navigating->loads, (std::vector<std::string>{"http://a.example/m.swf into level 2 flags 1",
                                                           "http://a.example/v.txt into clip flags 192",
                                                           "http://a.example/x.swf into undefined flags 32",
                                                           "http://a.example/w.txt into object flags 192"}));
    EXPECT_TRUE(navigating->opened.empty());
}

TEST_F(OpenUrlRequestTest, ThePlayersOwnNavigationOpensItsPageAsTheSettingsManager)
{
    EXPECT_TRUE(player->navigateToUrl("https://settings.example/local_user", "_blank", nullptr, 0, "Bad Name: x\r\n"));
    EXPECT_FALSE(player->navigateToUrl("javascript:alert(1)", "_blank", nullptr, 0, nullptr));
    EXPECT_FALSE(player->navigateToUrl("", "_blank", nullptr, 0, nullptr));
    EXPECT_EQ(navigating->opened, (std::vector<std::string>{"https://settings.example/local_user -> _blank"}));
}

} // namespace
} // namespace coreplayer
