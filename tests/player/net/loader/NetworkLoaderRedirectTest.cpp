/*
 * Checks how a loader answers a redirect: it moves its target to the new URL, refuses at once, or
 * goes on while the target is held for a policy answer. Some tests call redirect() on a loader
 * that already has a target; others call checkRedirect() on the stream, which also shows whether
 * the request followed. Policy checks land in a holder set on the player's seam, so a test can
 * look at the state in between and then give the verdict itself. The requester and the purpose
 * given to loaderAt() decide which rules apply, and a null requester leaves the security rules
 * out.
 */
#include "LoaderDoubles.h"

#include <gmock/gmock.h>

#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"

namespace coreplayer {
namespace {

using ::testing::Contains;

// The policy files' side: keeps each check until the test answers it.
class HeldPolicyChecks : public PolicyFileChecks {
public:
    // Gives back the reference of each check that the test left unanswered.
    ~HeldPolicyChecks() override
    {
        for (PolicyCheckRequest* check : held)
            check->release();
    }
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        // The check is used after this call returns, so it needs a reference of its own. Returning
        // without an answer is what keeps the load waiting.
        request.retain();
        held.push_back(&request);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    // Answers the newest check. One must be held, since back() on an empty vector is undefined.
    void answer(bool allowed)
    {
        PolicyCheckRequest* check = held.back();
        // Taken off the list before complete() runs, so a check that the completion might add is
        // not the one removed, and the destructor can't release this one again.
        held.pop_back();
        check->complete(allowed);
        // Comes last, because it may drop the final reference to the object that complete() was
        // just running on.
        check->release();
    }

    std::vector<PolicyCheckRequest*> held;
};

class NetworkLoaderRedirectTest : public LoaderFixture {
protected:
    void SetUp() override
    {
        LoaderFixture::SetUp();
        // The seam belongs to the player, which comes from the base SetUp.
        player->seams().policyFileChecks = &policyChecks;
    }
    void TearDown() override
    {
        // The base TearDown deletes the player, so the seam has to be cleared before it.
        player->seams().policyFileChecks = nullptr;
        LoaderFixture::TearDown();
    }

    // A movie load from the requester whose target stands at `from`.
    NetworkLoader* loaderAt(const char* from, SecurityContext* requester, int32_t purpose,
                            const char* overrideUrl = nullptr)
    {
        NetworkLoader* loader = open(from, 0, requester, purpose, nullptr, overrideUrl);
        // The redirect rules protect a target, so one is made up front; a loader without one lets
        // the redirect pass.
        loader->createTarget();
        return loader;
    }
    RecordingTarget& lastTarget() { return *host->targets.back(); }

    HeldPolicyChecks policyChecks;
};

// No requester is given, so the cases show the rewriting of the URL alone.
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
    // Escapes count in either letter case: "/a/%2E%2e/b.swf" is read as "/a/../b.swf". The plain
    // form is refused as well, so what matters is the decoded segment.
    for (const char* to : {"http://b.com/a/%2e%2e/b.swf", "http://b.com/a/%2E%2e/b.swf?x=1", "http://b.com/a/../b.swf"}) {
        journal.clear();
        NetworkLoader* loader = loaderAt("http://a.com/x.swf", nullptr, 0);
        EXPECT_FALSE(loader->redirect(to)) << to;
        // rfind() with position 0 can match only at the start, which makes this a prefix test on
        // the newest entry.
        EXPECT_EQ(journal.back().rfind("trace 0 ", 0), 0u) << to;
    }
    EXPECT_TRUE(loaderAt("http://a.com/x.swf", nullptr, 0)->redirect("http://b.com/a/b.swf?p=/%2e%2e/"))
        << "dots in the query are no path segment";
}

TEST_F(NetworkLoaderRedirectTest, AClosedStreamFollowsAndAStreamWithoutTargetToo)
{
    NetworkLoader* closed = loaderAt("http://a.com/x.swf", nullptr, 0);
    // After the cancel there is no load left to protect, so the loader answers true for a URL
    // whose dot segments would fail a live one.
    stream().cancel();
    EXPECT_TRUE(closed->redirect("http://b.com/%2e%2e/y.swf"));

    host->prepare = nullptr;
    NetworkLoader* none = open("http://a.com/x.swf", 0x8);
    // The 0x8 flag selects the level-zero movie and the host now answers null for it, so no target
    // can come into being during the redirect.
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
        // A null trace only means that none is looked for; it does not demand a silent journal.
        if (c.trace)
            EXPECT_THAT(journal, Contains(c.trace));
        // A redirect that is followed also hands the target to the requester's security domain and
        // marks it as redirected.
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

TEST_F(NetworkLoaderRedirectTest, ScriptLikeUrlsFailMovieAndObjectDataLoadsAtOnce)
{
    struct Case {
        int32_t purpose;
        const char* to;
        bool follows;
    };
    // It is the scheme that counts and not the word: "script" within a path, as in scriptx.swf,
    // does no harm.
    const Case cases[] = {
        {UrlStreamSecurity::kMovieLoad, "javascript:alert(1)", false},
        {UrlStreamSecurity::kObjectDataLoad, "vbscript:x", false},
        {UrlStreamSecurity::kMovieLoad, "http://web.com/scriptx.swf", true},
        {UrlStreamSecurity::kClipLoaderLoad, "http://web.com/y.swf", true},
    };
    SecurityContext* requester = context("http://web.com/m.swf");
    for (const Case& c : cases)
        EXPECT_EQ(loaderAt("http://web.com/x.swf", requester, c.purpose)->redirect(c.to), c.follows) << c.to;
    EXPECT_TRUE(host->targets.size() >= 2u);
}

// The redirect is accepted before the policy is known: bytes may keep coming, but the target is
// held and must not act on them. The answer then either resumes the target or fails the whole
// load.
TEST_F(NetworkLoaderRedirectTest, ADataRedirectToAnotherDomainHoldsTheTargetUntilItsPolicyAnswers)
{
    SecurityContext* requester = context("http://web.com/m.swf");
    for (int32_t purpose : {UrlStreamSecurity::kDataLoad, UrlStreamSecurity::kObjectDataLoad}) {
        for (bool allowed : {true, false}) {
            journal.clear();
            // With a script loader present, the refusal text reaches the journal through the
            // target.
            host->prepare = [](RecordingTarget& target) { target.hasScriptLoader = true; };
            NetworkLoader* loader = loaderAt("http://web.com/data.txt", requester, purpose);
            EXPECT_TRUE(loader->redirect("http://other.com/data.txt")) << "the transfer goes on meanwhile";
            // answer() empties the list again, so exactly one check is expected on each of the
            // four passes.
            ASSERT_EQ(policyChecks.held.size(), 1u);
            // The check carries the stream's id, which ties the later answer to this load.
            EXPECT_EQ(uint64_t(policyChecks.held.back()->id()), stream().id());
            EXPECT_TRUE(policyChecks.held.back()->quiet());
            const std::string name = lastTarget().name;
            EXPECT_EQ(journal.back(), name + " held for " + std::to_string(purpose));
            policyChecks.answer(allowed);
            if (allowed) {
                EXPECT_EQ(journal.back(), name + " resumed");
                EXPECT_FALSE(stream().closed());
            } else {
                EXPECT_THAT(journal, Contains(name + " script loader refused: Error #2048"));
                // The refusal is delivered first and the failure of the stream comes after it, so
                // "failed" is the last entry.
                EXPECT_EQ(journal.back(), "failed");
                EXPECT_TRUE(stream().closed());
            }
        }
    }
}

TEST_F(NetworkLoaderRedirectTest, APolicyAnswerForAGoneLoadDoesNothing)
{
    SecurityContext* requester = context("http://web.com/m.swf");
    NetworkLoader* loader = loaderAt("http://web.com/data.txt", requester, UrlStreamSecurity::kDataLoad);
    ASSERT_TRUE(loader->redirect("http://other.com/data.txt"));
    // Ends the load while its check is still out. The holder's own reference keeps the check alive
    // for the late answer.
    stream().broken();
    // Drops the entries of the failure itself, so whatever shows up below would come from the
    // answer.
    journal.clear();
    policyChecks.answer(false);
    EXPECT_TRUE(journal.empty());
}

TEST_F(NetworkLoaderRedirectTest, CustomHeadersCrossToAnotherDomainOnlyWithItsPolicy)
{
    SecurityContext* requester = context("http://web.com/m.swf");
    for (bool allowed : {true, false}) {
        journal.clear();
        URLStreamRequest request;
        request.url = UrlResolution::fromString("http://web.com/data", nullptr);
        // The first line is the content type and the custom header follows it; it is the custom
        // header that makes this redirect need a policy.
        request.requestHeaders = "text/plain\r\nX-Custom: 1";
        request.security = std::make_unique<UrlStreamSecurity>(player, requester, UrlStreamSecurity::kDataLoad);
        auto* loader = new NetworkLoader(*host);
        loader->openRequest(request, nullptr, nullptr, 0);
        EXPECT_TRUE(stream().checkRedirect("http://other.com/data"));
        ASSERT_EQ(policyChecks.held.size(), 1u);
        EXPECT_TRUE(policyChecks.held.back()->needsHeaders());
        // The call above answered true, yet nothing has been sent to the other domain: here the
        // request itself waits, not just the target.
        EXPECT_EQ(stream().follows, 0);
        policyChecks.answer(allowed);
        EXPECT_EQ(stream().follows, allowed ? 1 : 0);
        // The request URL is compared only after consent; a refusal ends the load without a
        // follow.
        if (allowed)
            EXPECT_STREQ(stream().requestUrl().url().text(), "http://other.com/data");
        else
            EXPECT_EQ(journal.back(), "failed");
    }
}

TEST_F(NetworkLoaderRedirectTest, ARedirectWithinTheDomainFollowsAndASimpleOneElsewhereFails)
{
    // The request has neither requester nor custom headers. Within web.com it follows inside the
    // call, while a redirect to other.com is refused inside the call and fails the load.
    open("http://web.com/data");
    EXPECT_TRUE(stream().checkRedirect("http://web.com/other"));
    EXPECT_EQ(stream().follows, 1);
    open("http://web.com/data");
    EXPECT_FALSE(stream().checkRedirect("http://other.com/data"));
    EXPECT_EQ(journal.back(), "failed");
}

} // namespace
} // namespace coreplayer
