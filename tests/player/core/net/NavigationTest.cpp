// Which navigations the player lets content start: the allowlist of each
// sandbox, the embedding's script-access and networking settings against
// a host page the phone never knows, and the window names local content
// gets instead of its own.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "player/core/net/NavigationAllowlist.h"
#include "player/core/net/WindowNameTable.h"
#include "player/core/util/TRandomFast.h"
#include "player/net/UrlResolution.h"
#include "tests/player/core/net/UrlAccessFixture.h"
#include "tests/vm/gc/HeldObjects.h"

namespace coreplayer {
namespace {

class NavigationTest : public UrlAccessFixture {
protected:
    SecurityContext* contextOf(int32_t sandbox, const char* url = "http://user:secret@content.example/m.swf")
    {
        return held.hold(UrlAccessFixture::contextOf(sandbox, url));
    }

    TVgc::HeldObjects held{gc};
};

TEST(NavigationAllowlistTest, EachSandboxOpensItsPrefixesOnlyWhenTheUserAsked)
{
    const struct {
        int32_t sandbox;
        bool userInitiated;
        const char* url;
        bool allowed;
    } cases[] = {
        {kSandboxRemote, true, "mailto:a@b.example", true},
        {kSandboxRemote, false, "mailto:a@b.example", false},
        {kSandboxRemote, true, "  HTTPS://b.example/", true},
        {kSandboxRemote, true, "file:///etc/passwd", false},
        {kSandboxRemote, true, "javascript:x()", false},
        {kSandboxLocalWithFile, true, "file:///tmp/a.html", true},
        {kSandboxLocalWithFile, true, "http://b.example/", false},
        {kSandboxLocalWithNetwork, true, "file:a.html", true},
        {kSandboxLocalWithNetwork, false, "http://b.example/", false},
        {kSandboxLocalTrusted, true, "file:a.html", false},
        {kSandboxLocalTrusted, true, "file:/a.html", true},
        {kSandboxRuntime, false, "anything:at all", true},
        {kSandboxApplication, false, "vxcommand:quit", true},
        {6, true, "http://b.example/", false},
        {-1, true, "http://b.example/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(navigationListAllows(c.sandbox, c.userInitiated, c.url), c.allowed) << c.sandbox << " " << c.url;
}

TEST_F(NavigationTest, TheAllowlistSeesTheUrlResolvedWithoutTheRequestersBase)
{
    SecurityContext* remote = contextOf(kSandboxRemote);
    EXPECT_TRUE(player->navigationAllowed("mailto:a@b.example", remote, true));
    EXPECT_FALSE(player->navigationAllowed("mailto:a@b.example", remote, false));
    // A relative URL stays relative without a base override: no prefix matches.
    EXPECT_FALSE(player->navigationAllowed("page.html", remote, true));
    player->loading().baseUrlOverride = "http://base.example/d/";
    EXPECT_TRUE(player->navigationAllowed("page.html", remote, true));
    EXPECT_FALSE(player->navigationAllowed("http://b.example/", nullptr, true));
}

TEST_F(NavigationTest, HostScriptingFollowsTheEmbeddingSettingsAndTheUnknownHostPage)
{
    const int32_t kScript = CorePlayer::kScriptingScriptUrl;
    const int32_t kWindow = CorePlayer::kScriptingOwnWindow;
    const struct {
        int32_t sandbox;
        int32_t scriptAccess;
        int32_t networking;
        int32_t mode;
        bool allowed;
    } cases[] = {
        {kSandboxRemote, CorePlayer::kScriptAccessUnset, 0, kScript, true},
        {kSandboxRemote, CorePlayer::kScriptAccessNever, 0, kScript, false},
        {kSandboxRemote, CorePlayer::kScriptAccessAlways, 1, kScript, false},
        {kSandboxRemote, CorePlayer::kScriptAccessSameDomain, 0, kWindow, true},
        {kSandboxLocalTrusted, CorePlayer::kScriptAccessUnset, 0, kScript, true},
        {kSandboxLocalTrusted, CorePlayer::kScriptAccessNever, 0, kScript, false},
        {kSandboxLocalWithFile, CorePlayer::kScriptAccessUnset, 0, kScript, false},
        {kSandboxLocalWithFile, CorePlayer::kScriptAccessUnset, 0, kWindow, true},
        {kSandboxLocalWithNetwork, CorePlayer::kScriptAccessUnset, 0, kScript, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(player->setAllowScriptAccess(c.scriptAccess));
        ASSERT_TRUE(player->setAllowNetworking(c.networking));
        EXPECT_EQ(player->hostAllowsScripting(contextOf(c.sandbox, "file:///content/m.swf"), c.mode), c.allowed)
            << c.sandbox << " " << c.scriptAccess << " " << c.networking << " " << c.mode;
    }
    EXPECT_FALSE(player->hostAllowsScripting(nullptr, kWindow));
    SecurityContext* page = nullptr;
    EXPECT_EQ(player->hostPageSecurityContext(page, 0), CorePlayer::kHostPageUnknown);
    EXPECT_EQ(page, nullptr);
}

TEST_F(NavigationTest, RefusalsReachTheConsoleWithoutTheUrlsPasswords)
{
    EXPECT_FALSE(player->hostAllowsScripting(contextOf(kSandboxLocalWithFile, "file://user:pw@host/m.swf"),
                                             CorePlayer::kScriptingScriptUrl));
    EXPECT_EQ(console.joined(), "0 IDS_CONSOLE_SANDBOX | 0 IDS_CONSOLE_SECURITY_CONTEXT file://host/m.swf <unknown>");
    console.lines.clear();
    EXPECT_EQ(player->checkUrlAccess("file:///etc/passwd", contextOf(kSandboxRemote), CorePlayer::kAccessData, false),
              CorePlayer::kUrlAccessLocalFileRefused);
    EXPECT_NE(console.joined(), "");
    EXPECT_EQ(console.joined().find("secret"), std::string::npos) << console.joined();
}

TEST_F(NavigationTest, ScriptAccessNamesAndRefusedSettings)
{
    const char* names[] = {"", "always", "never", "sameDomain"};
    for (int32_t mode = 0; mode < 4; ++mode) {
        ASSERT_TRUE(player->setAllowScriptAccess(mode));
        EXPECT_STREQ(player->allowScriptAccessName(), names[mode]);
    }
    EXPECT_FALSE(player->setAllowScriptAccess(4));
    EXPECT_FALSE(player->setAllowScriptAccess(-1));
    EXPECT_EQ(player->security().allowScriptAccess, CorePlayer::kScriptAccessSameDomain);
}

TEST_F(NavigationTest, AWindowNameKeepsItsGeneratedNameWhateverItsCase)
{
    const std::string first = player->uniqueWindowName("results");
    EXPECT_TRUE(std::regex_match(first, std::regex("_zephyl[0-9A-F]{8}"))) << first;
    EXPECT_EQ(player->uniqueWindowName("RESULTS"), first);
    const std::string other = player->uniqueWindowName("other");
    EXPECT_NE(other, first);
    EXPECT_EQ(player->uniqueWindowName("results"), first);
}

TEST(WindowNameTableTest, TheDigitsAreTheRandomValuesBytesLowestFirst)
{
    TRandomFast random;
    random.state = 0x1234567;
    random.mask = 0x48000000;
    random.limit = 0x7fffffff;
    TRandomFast copy = random;
    const auto value = static_cast<uint32_t>(copy.next());
    char expected[32];
    std::snprintf(expected, sizeof expected, "_zephyl%02X%02X%02X%02X", value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff,
                  value >> 24);
    EXPECT_EQ(WindowNameTable::makeName(random), expected);
}

} // namespace
} // namespace coreplayer
