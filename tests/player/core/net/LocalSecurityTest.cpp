// The player's own context, the administrator's word on old local content,
// and the notice that tells the user local content was kept from the
// network (or the network from it).

#include <memory>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/core/net/LocalSecurityNotice.h"
#include "player/core/player/SettingsFiles.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {
namespace {

// Shows the notice by noting what it would show, and answers as told;
// notes what it hands the system's browser.
class NoticePlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    int32_t showLocalSecurityNotice(const char* contentText, const char* otherText, bool otherIsLocal) override
    {
        // The two texts keep the order of the arguments, content first, so an expected line also
        // shows which side was named as the content.
        shown.push_back(std::string(contentText) + " | " + otherText + (otherIsLocal ? " | local" : " | remote"));
        // The depth is read during the call, since the modal section has ended by the time a test
        // could look.
        modalDepthWhileShown = display().modalDepth;
        return answer;
    }
    bool openUrlInBrowser(const char* url, const char*, const char* target) override
    {
        // A null target is noted as an empty string.
        opened.push_back(std::string(url) + " " + (target ? target : ""));
        return true;
    }

    // With this default the notice is closed without any page being opened; a test that wants the
    // settings page sets another answer first.
    int32_t answer = 1;
    // Starts at -1, a depth that no modal section has, so a notice that was not shown cannot pass
    // for one shown at depth 0.
    int32_t modalDepthWhileShown = -1;
    std::vector<std::string> shown;
    std::vector<std::string> opened;
};

class LocalSecurity : public PlayerFixture {
protected:
    // Keeps a second pointer to the same object, so that a test can call through player and read
    // the notes through noticePlayer.
    CorePlayer* makePlayer() override { return noticePlayer = new NoticePlayer(globals.get(), gc, nullptr); }

    // The same sandbox, kLocalWithFile, is passed for each movie, so a context that comes out
    // trusted owes it to the settings and the SWF version.
    SecurityContext* movieContext(const char* url, int32_t swfVersion)
    {
        return player->securityContexts().contextForMovie(UrlResolution::fromString(url, nullptr), swfVersion, true,
            SecurityContextTable::kLocalWithFile, true);
    }

    // Another player on the same globals; rootPlayer makes it a worker's.
    std::unique_ptr<NoticePlayer> newPlayer(CorePlayer* rootPlayer = nullptr)
    {
        // Globals and collector are shared, but the notes and the state of the notice belong to
        // the new player. Rows of a table can thus start with an unused notice.
        return std::unique_ptr<NoticePlayer>(new NoticePlayer(globals.get(), gc, rootPlayer));
    }

    NoticePlayer* noticePlayer = nullptr;
};

TEST_F(LocalSecurity, ThePlayersOwnContextIsTrustedSwf7AndFoundByNoUrl)
{
    SecurityContext* own = player->defaultSecurityContext();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own, player->defaultSecurityContext()) << "made once";
    EXPECT_EQ(own->swfVersion(), 7);
    EXPECT_TRUE(own->isTrustedDomain());
    EXPECT_TRUE(player->isContextTrusted(own));
    EXPECT_STREQ(own->url().url().text(), "") << "no main movie yet";
    // Content of the same URL gets a context of its own, without the trust.
    SecurityContext* content = player->securityContexts().contextForUrl(own->url(), 7);
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content, own);
    // URL and version are the same as those of the player's own context, so trust must hang on the
    // context itself and not on what it was looked up by.
    EXPECT_FALSE(player->isContextTrusted(content));
}

TEST_F(LocalSecurity, TheAdministratorsLegacyActionDecidesOldLocalContentsSandbox)
{
    // The administrator's permission reaches SWF 6 and 7 but not SWF 8. The key is matched without
    // regard to case, blanks around the equals sign are allowed, and true means the same as 1.
    // Without an entry the result is the same as with 0.
    const struct {
        const char* settings;
        int32_t swfVersion;
        int32_t sandbox;
    } cases[] = {
        {"", 7, kSandboxLocalWithFile},
        {"LocalFileLegacyAction=1", 7, kSandboxLocalTrusted},
        {"localfilelegacyaction = true", 6, kSandboxLocalTrusted},
        {"LocalFileLegacyAction=1", 8, kSandboxLocalWithFile},
        {"LocalFileLegacyAction=0", 7, kSandboxLocalWithFile},
    };
    for (const auto& c : cases) {
        // The globals live through the whole loop, so the value of the row before has to be
        // cleared; an empty settings text would not do it.
        globals->localFileLegacyAction = 0;
        settings::applyAdministratorText(*globals, c.settings);
        // The URL is the same in each row, and SWF 7 comes with both outcomes, so a context made
        // for an earlier row must not decide a later one.
        SecurityContext* context = movieContext("file:///content/old.swf", c.swfVersion);
        ASSERT_NE(context, nullptr) << c.settings;
        EXPECT_EQ(context->sandboxType(), c.sandbox) << c.settings << " SWF " << c.swfVersion;
    }
}

TEST_F(LocalSecurity, SettingsFilesStoreTheLegacyActionAsThreeStates)
{
    // A yes is stored as 3, a no as 2, and 0 means that the administrator said nothing, so a plain
    // test for nonzero would take a no for a yes. A commented line leaves 0, and so does the same
    // entry in the user's file, which has no say in this.
    const struct {
        void (*apply)(PlatformGlobals&, const std::string&);
        const char* text;
        int32_t stored;
    } cases[] = {
        {settings::applyAdministratorText, "LocalFileLegacyAction=1", 3},
        {settings::applyAdministratorText, "LocalFileLegacyAction = yes", 3},
        {settings::applyAdministratorText, "LocalFileLegacyAction=0", 2},
        {settings::applyAdministratorText, "# LocalFileLegacyAction=1", 0},
        {settings::applyUserText, "LocalFileLegacyAction=1", 0},
    };
    for (const auto& c : cases) {
        // Fresh globals for each row make a stored 0 mean that nothing was written.
        TestGlobals fresh;
        c.apply(fresh, c.text);
        EXPECT_EQ(fresh.localFileLegacyAction, c.stored) << c.text;
    }
}

TEST_F(LocalSecurity, TheNoticeIsOfferedOnceAndShownInsideAModalSection)
{
    // The file URL is shown as a decoded path, so a%20b becomes "a b", while <UNKNOWN> is no URL
    // and passes unchanged. The second offer differs in both texts, and its absence from the notes
    // shows that the first one used up the notice.
    player->offerLocalSecurityDialog("file:///content/a%20b.swf", "<UNKNOWN>", true, 10, 0);
    player->offerLocalSecurityDialog("file:///content/c.swf", "b.example", false, 10, 10);
    EXPECT_EQ(noticePlayer->shown, std::vector<std::string>{"/content/a b.swf | <UNKNOWN> | local"});
    EXPECT_EQ(noticePlayer->modalDepthWhileShown, 1);
    EXPECT_EQ(player->display().modalDepth, 0);
    EXPECT_EQ(player->localSecurityNotice().state(), LocalSecurityNotice::kDone);
    EXPECT_TRUE(noticePlayer->opened.empty()) << "the phone's answer opens nothing";
    // The path is kept only for an answer that asks for the settings.
    EXPECT_EQ(player->localSecurityNotice().localSecPath(), "");
}

TEST_F(LocalSecurity, WhetherTheNoticeShowsByContentVersionAndSettings)
{
    // Versions 8 and up count as new here, 7 and below as old. If either side is new, the notice
    // shows regardless of mayAsk and of the administrator's setting. With old content alone, a
    // stored setting ends the matter unseen, in kDone; without one, mayAsk decides, and a no
    // leaves kNotShown. The last row is held back by the user action flag, although its versions
    // alone would show the notice.
    const struct {
        const char* name;
        int32_t contentVersion;
        int32_t otherVersion;
        int32_t legacyAction;
        bool mayAsk;
        bool dialogsAllowed;
        bool shown;
        LocalSecurityNotice::State after;
    } cases[] = {
        {"new content", 10, 9, 0, false, true, true, LocalSecurityNotice::kDone},
        {"old content, user may not be asked", 7, 0, 0, false, true, false, LocalSecurityNotice::kNotShown},
        {"old content, user may be asked", 7, 7, 0, true, true, true, LocalSecurityNotice::kDone},
        {"old content settled by the administrator", 6, 0, 2, true, true, false, LocalSecurityNotice::kDone},
        {"old content, other content new", 7, 8, 2, false, true, true, LocalSecurityNotice::kDone},
        {"internal check", 10, 10, 0, true, false, false, LocalSecurityNotice::kNotShown},
    };
    for (const auto& c : cases) {
        // A player shows its notice once, so each row needs a new one. The globals are shared by
        // these players and are set again for each row.
        const std::unique_ptr<NoticePlayer> fresh = newPlayer();
        globals->localFileLegacyAction = c.legacyAction;
        globals->mayAskLocalTrust = c.mayAsk;
        fresh->userActions().userActionFlag2 = c.dialogsAllowed;
        fresh->offerLocalSecurityDialog("http://a.example/m.swf", "/content/x.swf", true, c.contentVersion, c.otherVersion);
        EXPECT_EQ(fresh->shown.size(), c.shown ? 1u : 0u) << c.name;
        EXPECT_EQ(fresh->localSecurityNotice().state(), c.after) << c.name;
    }
}

TEST_F(LocalSecurity, AnOldContentsNoticeSettledByTheAdministratorIsNeverOfferedAfterwards)
{
    // This is the stored form of LocalFileLegacyAction=0. The first offer shows nothing but still
    // moves the notice to kDone, so the second is dropped, although its versions of 10 would show
    // the notice on a fresh player.
    globals->localFileLegacyAction = 2;
    player->offerLocalSecurityDialog("file:///content/old.swf", "b.example", false, 7, 0);
    player->offerLocalSecurityDialog("file:///content/new.swf", "b.example", false, 10, 10);
    EXPECT_TRUE(noticePlayer->shown.empty());
}

TEST_F(LocalSecurity, AWorkersPlayerNeverShowsTheNotice)
{
    // Passing the fixture's player as the root makes this a worker's player. The offer has
    // versions that an ordinary player would show, yet it ends in kDone with nothing noted.
    const std::unique_ptr<NoticePlayer> worker = newPlayer(player);
    worker->offerLocalSecurityDialog("file:///content/m.swf", "b.example", false, 10, 10);
    EXPECT_TRUE(worker->shown.empty());
    EXPECT_EQ(worker->localSecurityNotice().state(), LocalSecurityNotice::kDone);
}

TEST_F(LocalSecurity, AskingForTheSettingsKeepsThePathAndOpensThePageInANewWindow)
{
    // The mayAsk setting picks the page: the author's page when the user may be asked, the user's
    // page when not. The word after the blank is the window target, joined on by openUrlInBrowser
    // above.
    const struct {
        bool mayAsk;
        const char* page;
    } cases[] = {
        {false, "https://settings.vyr.invalid/en/local_security_user _blank"},
        {true, "https://settings.vyr.invalid/en/local_security_author _blank"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<NoticePlayer> fresh = newPlayer();
        globals->mayAskLocalTrust = c.mayAsk;
        // The answer must be set before the offer, because the offer shows the notice and acts on
        // the answer within the same call.
        fresh->answer = LocalSecurityNotice::kAnswerOpenSettings;
        fresh->offerLocalSecurityDialog("file:///content/m.swf", "b.example", false, 10, 10);
        EXPECT_EQ(fresh->opened, std::vector<std::string>{c.page});
        // The path kept is that of the content, not the other side's text, and it is stored
        // together with a time.
        EXPECT_EQ(fresh->localSecurityNotice().localSecPath(), "/content/m.swf");
        EXPECT_GT(fresh->localSecurityNotice().localSecPathTime(), 0);
    }
}

TEST_F(LocalSecurity, LocalContentReachingTheNetworkIsToldOnce)
{
    SecurityContext* local = movieContext("file:///content/m.swf", 10);
    // The refusals below depend on this sandbox, so the test stops here if the context came out
    // otherwise.
    ASSERT_EQ(local->sandboxType(), kSandboxLocalWithFile);
    EXPECT_EQ(player->checkUrlAccess("http://b.example/x.swf", local, CorePlayer::kAccessMovie, false), CorePlayer::kUrlAccessNetworkRefused);
    // Access is refused again although the notice is already used up: the refusal does not depend
    // on the user being told. The one line noted names the first URL.
    EXPECT_EQ(player->checkUrlAccess("http://c.example/y.swf", local, CorePlayer::kAccessMovie, false), CorePlayer::kUrlAccessNetworkRefused);
    EXPECT_EQ(noticePlayer->shown, std::vector<std::string>{"/content/m.swf | http://b.example/x.swf | remote"});
}

} // namespace
} // namespace coreplayer
