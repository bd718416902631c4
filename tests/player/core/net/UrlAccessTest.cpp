// Whether content of a sandbox may reach a URL: the code each rule answers
// and the console lines an attached debugger gets for it.

#include <string>

#include "player/core/net/UrlAccessFixture.h"
#include "player/net/security/AccessRuleOverride.h"

namespace coreplayer {
namespace {

// The numeric value shows up in one place: ScriptedRules records a kMovie access as type 2.
constexpr int32_t kData = CorePlayer::kAccessData;
constexpr int32_t kMovie = CorePlayer::kAccessMovie;
constexpr int32_t kSound = CorePlayer::kAccessSound;
constexpr int32_t kNavigation = CorePlayer::kAccessNavigation;

class UrlAccess : public UrlAccessFixture {};

TEST_F(UrlAccess, CodesAndTracesByRuleAndSandbox)
{
    const char* const remote = "http://www.a.example/m.swf";
    const char* const local = "file:///content/m.swf";
    // Code 1 lets the access through. In these rows 5 stands for a local file out of reach, 6 for
    // file-only content reaching out, 7 for a malformed scheme, 9 for a port of another protocol
    // and 10 for a script scheme.
    const struct {
        int32_t sandbox;
        const char* url;
        // The bare 4 in one row is a type without a rule for local files: the same URL gives 5 as
        // kNavigation and 1 as kMovie, but 0 here.
        int32_t type;
        int32_t code;
        const char* trace; // "" for none; "2 | 3" stands for the two first lines
    } cases[] = {
        {kSandboxRemote, "http://b.example/data.xml", kData, 1, ""},
        {kSandboxRemote, "data.xml", kData, 1, ""},
        // A dot before the colon is no scheme; a blank ends the scheme.
        {kSandboxRemote, "a.b:c", kData, 7, "2 | 3"},
        {kSandboxRemote, "x y.z:c", kData, 1, ""},
        // Script schemes, wrapped or not, for anything but a navigation.
        {kSandboxRemote, "javascript:alert(1)", kMovie, 10, "2 | 3 | 95"},
        {kSandboxRemote, "java script:alert(1)", kMovie, 10, "2 | 3 | 95"},
        {kSandboxRemote, "pcast:feed:VBScript:x", kData, 10, "2 | 3 | 95"},
        {kSandboxRemote, "data:text/html,x", kSound, 10, "2 | 3 | 95"},
        {kSandboxRemote, " vxcommand:quit", kData, 10, "2 | 3 | 95"},
        {kSandboxRemote, "scriptx:y", kData, 1, ""},
        {kSandboxRemote, "javascript:alert(1)", kNavigation, 1, ""},
        // Ports of other protocols, untraced; ftp keeps its own; the port
        // is the one after the user information.
        {kSandboxRemote, "http://b.example:21/", kData, 9, ""},
        {kSandboxRemote, "http://b.example:6000/", kData, 9, ""},
        {kSandboxRemote, "http://u:1@b.example:25/", kData, 9, ""},
        {kSandboxRemote, "http://u:25@b.example/", kData, 1, ""},
        {kSandboxRemote, "ftp://b.example:21/", kData, 1, ""},
        {kSandboxLocalTrusted, "http://b.example:21/", kData, 1, ""},
        {kSandboxApplication, "http://b.example:25/", kData, 1, ""},
        // Remote content never reads local files, whatever form they take.
        {kSandboxRemote, "file:///etc/passwd", kData, 5, "2 | 3 | 51"},
        {kSandboxRemote, "file:/etc/passwd", kData, 5, "2 | 3 | 51"},
        // The runtime's own code reaches any URL.
        {kSandboxRuntime, "file:///etc/passwd", kMovie, 1, ""},
        {kSandboxRemote, "dict://b.example:25/", kData, 1, ""},
        // Local content with files only.
        {kSandboxLocalWithFile, " TELNET://b.example/", kData, 6, "2 | 3"},
        {kSandboxLocalWithFile, "view-source:http://b.example/", kData, 6, "2 | 3"},
        {kSandboxLocalWithFile, "http://b.example/", kMovie, 6, "2 | 3 | 50"},
        {kSandboxLocalWithFile, "file:///content/link.URL?x", kData, 6, "2 | 3 | 50"},
        {kSandboxLocalWithFile, "file:///content/link.urlx", kData, 1, ""},
        {kSandboxLocalWithFile, "other.swf", kMovie, 1, ""},
        // Local content with the network: its files only as movies and sounds.
        {kSandboxLocalWithNetwork, "file:///content/a.txt", kData, 5, "2 | 3"},
        {kSandboxLocalWithNetwork, "file:///content/a.swf", kNavigation, 5, "2 | 3"},
        {kSandboxLocalWithNetwork, "file:///content/a.swf", kMovie, 1, ""},
        {kSandboxLocalWithNetwork, "file:///content/a.mp3", kSound, 1, ""},
        {kSandboxLocalWithNetwork, "file:///content/a.swf", 4, 0, ""},
        {kSandboxLocalWithNetwork, "http://b.example/", kData, 1, ""},
        {kSandboxLocalTrusted, "telnet://b.example/", kData, 1, ""},
    };
    for (const auto& c : cases) {
        // Relies on the local sandbox values being consecutive. The application and runtime
        // sandboxes fall outside the range and are tested with the http content URL.
        const bool isLocal = c.sandbox >= kSandboxLocalWithFile && c.sandbox <= kSandboxLocalTrusted;
        const char* contentUrl = isLocal ? local : remote;
        SCOPED_TRACE(std::string(c.url) + " from sandbox " + std::to_string(c.sandbox) + " type " + std::to_string(c.type));
        // The console collects over the whole test, so without this a row would also see the lines
        // of the rows before it.
        console.lines.clear();
        SecurityContext* context = contextOf(c.sandbox, contentUrl);
        EXPECT_EQ(c.code, player->checkUrlAccess(c.url, context, c.type, false));
        std::string expected = c.trace;
        if (!expected.empty())
            expected.replace(0, 5, std::string("2 | 3 ") + contentUrl + " " + c.url);
        EXPECT_EQ(expected, console.joined());
    }
}

TEST_F(UrlAccess, RefusedBeforeTheUrlIsReadWithoutTrustOrNetworking)
{
    SecurityContext* remote = contextOf(kSandboxRemote, "http://a.example/m.swf");
    // A null URL gives 0 and leaves no console line, as the full list at the end shows.
    EXPECT_EQ(0, player->checkUrlAccess(nullptr, remote, kData, false));
    // With the last argument true, remote content needs a user event in progress: 11 without one,
    // 1 during it, and 11 again once it is over.
    EXPECT_EQ(11, player->checkUrlAccess("http://a.example/x", remote, kData, true));
    player->userActions().userEventActive = true;
    EXPECT_EQ(1, player->checkUrlAccess("http://a.example/x", remote, kData, true));
    player->userActions().userEventActive = false;
    EXPECT_EQ(11, player->checkUrlAccess("http://a.example/x", remote, kData, true));
    // The application sandbox passes the same demand without any user event.
    EXPECT_EQ(1, player->checkUrlAccess("http://a.example/x", contextOf(kSandboxApplication, "app:/m.swf"), kData, true));

    // Under this setting the remote movie gets 8 even with no trust demanded, while the settings
    // context still gets through.
    ASSERT_TRUE(player->setAllowNetworking(2));
    EXPECT_EQ(8, player->checkUrlAccess("http://a.example/x", remote, kData, false));
    EXPECT_EQ(1, player->checkUrlAccess("http://a.example/x", player->securityContexts().settingsContext(), kData, false));
    // Three refusals with two lines each: the two 11s and the 8. The allowed accesses add nothing.
    EXPECT_EQ((std::vector<std::string>{"2", "3 http://a.example/m.swf http://a.example/x", "2",
                  "3 http://a.example/m.swf http://a.example/x", "2", "3 http://a.example/m.swf http://a.example/x"}),
        console.lines);
}

TEST_F(UrlAccess, TracesOnlyToAnAttachedConsoleWhileUserActionsReport)
{
    SecurityContext* remote = contextOf(kSandboxRemote, "http://a.example/m.swf");
    // The two conditions are switched off one at a time, first the flag with the console attached,
    // then the console with the flag on. The code stays 7 both times, so reporting has no say in
    // the decision.
    player->userActions().userActionFlag = false;
    EXPECT_EQ(7, player->checkUrlAccess("a.b:c", remote, kData, false));
    player->userActions().userActionFlag = true;
    player->seams().debuggerConsole = nullptr;
    EXPECT_EQ(7, player->checkUrlAccess("a.b:c", remote, kData, false));
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(UrlAccess, LocalContentReachingOutIsOfferedTheNoticeOnce)
{
    SecurityContext* local = contextOf(kSandboxLocalWithFile, "file:///content/m.swf");
    EXPECT_EQ(6, player->checkUrlAccess("http://a.example/x", local, kData, false));
    EXPECT_EQ(6, player->checkUrlAccess("http://b.example/y", local, kData, false));
    // Both accesses are refused, but only the first target appears: the second refusal offers no
    // further notice.
    EXPECT_EQ((std::vector<std::string>{"file:///content/m.swf | http://a.example/x | remote"}), rulesPlayer->notices);
}

// An override that gives one fixed answer and remembers what it was last asked, so that a test can
// prove it was consulted even when its answer decides nothing.
class ScriptedRules : public AccessRuleOverride {
public:
    explicit ScriptedRules(int32_t answer) : m_answer(answer) {}
    int32_t checkUrl(const UrlResolution& url, const SecurityContext&, CorePlayer&, int32_t accessType) override
    {
        asked = std::string(url.url().text()) + " " + std::to_string(accessType);
        return m_answer;
    }
    int32_t checkStream(const PolicyCheckRequest&) override { return m_answer; }
    std::string asked;

private:
    int32_t m_answer;
};

TEST_F(UrlAccess, ADomainsOwnRulesComeBeforeTheSandboxes)
{
    // An override's code is passed on unchanged, even 42, which gets only the two general lines.
    // Just 0 falls through, and then file-only content reaching for http gets its usual 6.
    const struct {
        int32_t answer;
        int32_t code;
        const char* trace;
        // The first row uses up the single notice, so the count stays 1 afterwards. The order of
        // the rows matters: with the allowing row first, its count would be 0.
        size_t noticesAfter; // the notice is offered once per player
    } cases[] = {
        {6, 6, "2 | 3 | 50", 1},
        {0, 6, "2 | 3 | 50", 1}, // the sandbox decides
        {1, 1, "", 1},
        {5, 5, "2 | 3 | 51", 1},
        {42, 42, "2 | 3", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        console.lines.clear();
        SecurityContext* local = contextOf(kSandboxLocalWithFile, "file:///c/m.swf");
        // The pointer is kept to read what was asked. It is used only within this round, before
        // the next one installs another override on the same domain.
        auto* rules = new ScriptedRules(c.answer);
        local->effectiveRecord()->installAccessOverride(rules);
        EXPECT_EQ(c.code, player->checkUrlAccess("http://a.example/x", local, kMovie, false));
        EXPECT_EQ("http://a.example/x 2", rules->asked);
        std::string expected = c.trace;
        if (!expected.empty())
            expected.replace(0, 5, "2 | 3 file:///c/m.swf http://a.example/x");
        EXPECT_EQ(expected, console.joined());
        EXPECT_EQ(c.noticesAfter, rulesPlayer->notices.size());
    }
}

TEST_F(UrlAccess, TrustComesFromTheDomainOrThePlayer)
{
    SecurityContext* remote = contextOf(kSandboxRemote, "http://a.example/m.swf");
    EXPECT_FALSE(player->isContextTrusted(remote));
    EXPECT_FALSE(player->isContextTrusted(nullptr));
    EXPECT_TRUE(player->isContextTrusted(contextOf(kSandboxApplication, "app:/m.swf")));
    EXPECT_TRUE(player->isContextTrusted(player->securityContexts().settingsContext()));
    // While a user request is under way even remote content counts as trusted, so the same context
    // changes from false to true and back.
    player->userActions().raiseUserRequestDepth();
    EXPECT_TRUE(player->isContextTrusted(remote));
    player->userActions().lowerUserRequestDepth();
    // One more lowering than raising: the depth has to stop at 0, since at -1 the next raise would
    // not make it positive.
    player->userActions().lowerUserRequestDepth();
    EXPECT_EQ(0, player->userActions().userRequestDepth);
    EXPECT_FALSE(player->isContextTrusted(remote));
    // The player-wide flag needs no context at all: null, untrusted above, is trusted now.
    globals->contentTrusted = true;
    EXPECT_TRUE(player->isContextTrusted(nullptr));
}

TEST(UrlsDiffer, DefaultPortsCaseEscapesAndTrailingSlashesAreNoDifference)
{
    // A port is dropped only if it is the scheme's own, so 80 counts as a difference under https.
    // "%41b" decodes to "Ab" and equals "ab" because case is ignored. A plus is not read as a
    // blank, and the incomplete "%4" still equals itself.
    const struct {
        const char* first;
        const char* second;
        bool differ;
    } cases[] = {
        {"http://WWW.A.Example:80/", "http://www.a.example", false},
        {"https://a.example:443/x/", "https://a.example/x", false},
        {"https://a.example:80/", "https://a.example", true},
        {"http://a.example:8080/", "http://a.example", true},
        {"http://a.example/%41b", "http://a.example/ab", false},
        {"http://a.example/a+b", "http://a.example/a b", true},
        {"http://a.example/%4", "http://a.example/%4", false},
        {"http://a.example/a", "http://a.example/b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        EXPECT_EQ(c.differ, CorePlayer::urlsDiffer(c.first, c.second));
    }
}

} // namespace
} // namespace coreplayer
