// Stream checks: which reads the sandbox allows at once, which go to the
// policy files, and how a check completes.

#include <string>

#include "player/core/net/UrlAccessFixture.h"
#include "player/net/security/AccessRuleOverride.h"

namespace coreplayer {
namespace {

// The comments in the table below use the numbers: 0 is kSuper, 1 is kExact and 2 is kSecureSuper.
constexpr int32_t kSuper = PolicyCheckRequest::kModeSuperdomains;
constexpr int32_t kExact = PolicyCheckRequest::kModeExactDomains;
constexpr int32_t kSecureSuper = PolicyCheckRequest::kModeSecureSuperdomains;

// Sends checks through authorizeStreamRequest() and turns what the recorders saw into one string,
// so that each case is a single comparison.
class StreamAuthorization : public UrlAccessFixture {
protected:
    // The player is reached only after the base set-up has run. The policy files are attached here
    // because the base fixture attaches just the console.
    void SetUp() override
    {
        UrlAccessFixture::SetUp();
        player->seams().policyFileChecks = &policyFiles;
    }

    // "allowed <target>", "refused <target>" or "policy <target>".
    std::string outcome(int32_t sandbox, const char* source, const char* target, int32_t mode)
    {
        // Both lists outlive a call. A policy target left from an earlier case would make this one
        // read as "policy" even if it was answered at once. The held checks stay, since TearDown()
        // still has to release them.
        answers.clear();
        policyFiles.targets.clear();
        SecurityContext* context = contextOf(sandbox, source);
        player->authorizeStreamRequest(streamCheck(context, source, target, mode));
        // A check handed to the policy files has no answer yet, so this is looked at before the
        // answers.
        if (!policyFiles.targets.empty())
            return "policy " + policyFiles.targets.back();
        // Exactly one answer is right. None or two give "answers: 0" or "answers: 2", which match
        // no expected outcome and show the count in the failure.
        return answers.size() == 1 ? answers[0] : "answers: " + std::to_string(answers.size());
    }
};

TEST_F(StreamAuthorization, SandboxRulesAndTheSameDomainShortcut)
{
    const struct {
        int32_t sandbox;
        const char* source;
        const char* target;
        int32_t mode;
        const char* outcome;
    } cases[] = {
        {kSandboxLocalWithFile, "file:///c/m.swf", "http://b.example/x", kExact, "allowed http://b.example/x"},
        {kSandboxLocalTrusted, "file:///c/m.swf", "xmlsocket://b.example:843", kExact, "allowed xmlsocket://b.example:843"},
        {kSandboxRemote, "http://a.example/m.swf", "http://a.example/d.xml", kExact, "allowed http://a.example/d.xml"},
        {kSandboxRemote, "http://a.example:80/m.swf", "http://a.example:80/d", kExact, "allowed http://a.example/d"},
        // Https data is not http content's, unless domains compare in mode 0.
        {kSandboxRemote, "http://a.example/m.swf", "https://a.example/d", kExact, "policy https://a.example/d"},
        {kSandboxRemote, "http://a.example/m.swf", "https://a.example/d", kSecureSuper, "policy https://a.example/d"},
        {kSandboxRemote, "http://a.example/m.swf", "https://a.example/d", kSuper, "allowed https://a.example/d"},
        {kSandboxRemote, "https://a.example/m.swf", "http://a.example/d", kExact, "allowed http://a.example/d"},
        // Modes 0 and 2 compare superdomains, 1 exact domains.
        {kSandboxRemote, "http://www.a.example/m.swf", "http://cdn.a.example/d", kSecureSuper, "allowed http://cdn.a.example/d"},
        {kSandboxRemote, "http://www.a.example/m.swf", "http://cdn.a.example/d", kSuper, "allowed http://cdn.a.example/d"},
        {kSandboxRemote, "http://www.a.example/m.swf", "http://cdn.a.example/d", kExact, "policy http://cdn.a.example/d"},
        {kSandboxRemote, "http://a.example/m.swf", "http://b.example/d", kSuper, "policy http://b.example/d"},
        // Sockets always ask; what is neither a read nor a socket is refused.
        {kSandboxRemote, "http://a.example/m.swf", "xmlsocket://a.example:843", kExact, "policy xmlsocket://a.example:843"},
        {kSandboxRemote, "http://a.example/m.swf", "tlssocket://a.example:65535", kExact, "policy tlssocket://a.example:65535"},
        {kSandboxRemote, "http://a.example/m.swf", "xmlsocket://a.example:0", kExact, "refused xmlsocket://a.example:0"},
        {kSandboxRemote, "http://a.example/m.swf", "xmlsocket://:843", kExact, "refused xmlsocket://:843"},
        {kSandboxRemote, "http://a.example/m.swf", "mailto:x@a.example", kExact, "refused mailto:x@a.example"},
        {kSandboxRemote, "http://a.example/m.swf", "file:///etc/passwd", kExact, "refused file:///etc/passwd"},
        // A target without scheme is read relative to the content first.
        {kSandboxRemote, "http://a.example/dir/m.swf", "d.xml", kExact, "allowed http://a.example/dir/d.xml"},
        {kSandboxRemote, "http://a.example/m.swf", "//b.example/d.xml", kExact, "policy http://b.example/d.xml"},
        {kSandboxRemote, "http://a.example/m.swf", "http://010.0.0.1/d", kExact, "policy http://10.0.0.1/d"},
        // Local content with the network reads its own files, asks for the rest.
        {kSandboxLocalWithNetwork, "file:///c/m.swf", "file:///c/d.xml", kExact, "allowed file:///c/d.xml"},
        {kSandboxLocalWithNetwork, "file:///c/m.swf", "http://a.example/d", kExact, "policy http://a.example/d"},
        {kSandboxLocalWithNetwork, "file:///c/m.swf", "xmlsocket://a.example:843", kExact, "policy xmlsocket://a.example:843"},
        {kSandboxLocalWithNetwork, "file:///c/m.swf", "mailto:x@a.example", kExact, "refused mailto:x@a.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target + " mode " + std::to_string(c.mode));
        EXPECT_EQ(c.outcome, outcome(c.sandbox, c.source, c.target, c.mode));
    }
}

TEST_F(StreamAuthorization, TrustedDomainsAndOwnRulesDecideFirst)
{
    const char* target = "http://b.example/d";
    // The settings context reads a foreign domain without asking, even in the exact mode, where
    // the remote movie below is sent to the policy files for the same target.
    SecurityContext* settings = player->securityContexts().settingsContext();
    player->authorizeStreamRequest(streamCheck(settings, settings->url().url().text(), target, kExact));
    EXPECT_EQ((std::vector<std::string>{"allowed http://b.example/d"}), answers);

    // An override's 1 allows and 2 refuses, both without the policy files. 0 leaves the check to
    // the usual rules, and these send a.example reading b.example to the policy files.
    const struct {
        int32_t answer;
        const char* outcome;
    } cases[] = {{1, "allowed http://b.example/d"}, {2, "refused http://b.example/d"}, {0, "policy http://b.example/d"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Only checkStream() matters for these checks. checkUrl() answers 0, the value that
        // decides nothing.
        class StreamRules : public AccessRuleOverride {
        public:
            explicit StreamRules(int32_t answer) : m_answer(answer) {}
            int32_t checkUrl(const UrlResolution&, const SecurityContext&, CorePlayer&, int32_t) override { return 0; }
            int32_t checkStream(const PolicyCheckRequest&) override { return m_answer; }

        private:
            int32_t m_answer;
        };
        // outcome() makes a context of its own for the same URL. The override reaches that check
        // only because both contexts lead to the same domain record, so the sandbox and URL here
        // must match those in the next statement.
        contextOf(kSandboxRemote, "http://a.example/m.swf")->effectiveRecord()->installAccessOverride(new StreamRules(c.answer));
        EXPECT_EQ(c.outcome, outcome(kSandboxRemote, "http://a.example/m.swf", target, kExact));
    }
}

TEST_F(StreamAuthorization, WithoutPolicyFilesWhatTheyWouldDecideIsRefused)
{
    // With nothing attached there is nobody to wait for, so the check has to complete as refused
    // instead of hanging.
    player->seams().policyFileChecks = nullptr;
    EXPECT_EQ("refused http://b.example/d", outcome(kSandboxRemote, "http://a.example/m.swf", "http://b.example/d", kExact));
    // The refusal reaches the console as two messages: id 2 without text, then id 3 with the
    // content's URL and the target.
    EXPECT_EQ((std::vector<std::string>{"2", "3 http://a.example/m.swf http://b.example/d"}), console.lines);
}

TEST_F(StreamAuthorization, ACheckCompletesOnceAndNotForAStoppingPlayer)
{
    SecurityContext* remote = contextOf(kSandboxRemote, "http://a.example/m.swf");
    PolicyCheckRequest* check = streamCheck(remote, "http://a.example/m.swf", "http://b.example/d", kExact);
    // Completing can give up the last reference to a check. This extra one keeps the object valid
    // for the second complete(), and the release() below gives it back.
    check->retain();
    check->complete(false);
    // The second answer is the opposite of the first, so if it got through, the list would show
    // "refused" followed by "allowed".
    check->complete(true);
    EXPECT_EQ((std::vector<std::string>{"refused http://b.example/d"}), answers);
    check->release();

    PolicyCheckRequest* quiet = streamCheck(remote, "http://a.example/m.swf", "http://b.example/q", kExact);
    // A quiet check must leave the console empty even when it is refused. The lines are cleared
    // first because the refusal above was not quiet.
    quiet->setQuiet(true);
    console.lines.clear();
    quiet->complete(false);
    EXPECT_TRUE(console.lines.empty());

    answers.clear();
    // The flag has to be set before the check completes: even an allowing answer must then not
    // reach the callback.
    player->life().tearingDown = true;
    streamCheck(remote, "http://a.example/m.swf", "http://b.example/d", kExact)->complete(true);
    EXPECT_TRUE(answers.empty());
    // Put back so that the fixture's own tear-down starts from the usual state.
    player->life().tearingDown = false;
}

TEST_F(StreamAuthorization, TheSynchronousCheckAnswersInItsSlot)
{
    SecurityContext* remote = contextOf(kSandboxRemote, "http://a.example/m.swf");
    // The same-domain read and the mailto target are decided on the spot, so their answers are
    // there when the call returns.
    EXPECT_EQ(PolicyCheckRequest::kProbeAllowed, player->checkUrlAccessSync(remote, "http://a.example/d"));
    EXPECT_EQ(PolicyCheckRequest::kProbeRefused, player->checkUrlAccessSync(remote, "mailto:x@a.example"));
    // Waiting for a policy file is no answer; the late answer goes nowhere.
    EXPECT_EQ(PolicyCheckRequest::kProbeUnanswered, player->checkUrlAccessSync(remote, "http://b.example/d"));
    // An ASSERT, because the next line indexes the list and would read past its end if nothing
    // were held.
    ASSERT_EQ(1u, policyFiles.held.size());
    policyFiles.held[0]->complete(true);
    // The completed check is finished with. Left in the list, it would be released again by
    // releaseAll() in TearDown().
    policyFiles.held.clear();
    EXPECT_TRUE(answers.empty());

    // The same kinds of target as above, answered in the policy values of SecurityHost instead of
    // the probe values.
    EXPECT_EQ(SecurityHost::kPolicyAllowed, player->authorizePolicyNow(remote, "http://a.example/d"));
    EXPECT_EQ(SecurityHost::kPolicyRefused, player->authorizePolicyNow(remote, "mailto:x"));
}

TEST_F(StreamAuthorization, TheUserIsAskedOnlyForArmedSuperdomainChecks)
{
    auto armedCheck = [&](const char* target, int32_t mode, bool armed = true) {
        PolicyCheckRequest* check = streamCheck(contextOf(kSandboxRemote, "http://www.a.example/m.swf"),
            "http://www.a.example/m.swf", target, mode);
        if (armed)
            check->armPermission();
        return check;
    };
    // Setting 3 allows and 2 refuses without a prompt, while 0 means asking. The first three rows
    // use 3, so their refusals can only come from the missing arming, the exact mode or the
    // foreign domain.
    const struct {
        const char* target;
        int32_t mode;
        bool armed;
        int32_t globalSetting;
        bool answer;
        const char* completion; // "" while waiting
    } cases[] = {
        {"http://cdn.a.example/d", kSecureSuper, false, 3, false, "refused http://cdn.a.example/d"},
        {"http://cdn.a.example/d", kExact, true, 3, false, "refused http://cdn.a.example/d"},
        {"http://b.example/d", kSecureSuper, true, 3, false, "refused http://b.example/d"},
        {"http://cdn.a.example/d", kSecureSuper, true, 3, true, "allowed http://cdn.a.example/d"},
        {"http://cdn.a.example/d", kSecureSuper, true, 2, false, "refused http://cdn.a.example/d"},
        // Nobody to ask: refused rather than left waiting.
        {"http://cdn.a.example/d", kSecureSuper, true, 0, false, "refused http://cdn.a.example/d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " mode " + std::to_string(c.mode) + " global " + std::to_string(c.globalSetting));
        answers.clear();
        globals->globalPermissionSetting = c.globalSetting;
        EXPECT_EQ(c.answer, player->requestUserPermission(armedCheck(c.target, c.mode, c.armed)));
        // The completion is compared as well as the return value: each row must finish its check
        // exactly once, whichever way it goes.
        EXPECT_EQ((std::vector<std::string>{c.completion}), answers);
    }

    // A prompt takes the checks and the domain waits for the user.
    globals->globalPermissionSetting = 0;
    // From here on askUserPermission() keeps the checks it gets instead of turning them away.
    rulesPlayer->hasPrompt = true;
    answers.clear();
    PolicyCheckRequest* first = armedCheck("http://cdn.a.example/d", kSecureSuper);
    // True means here that the check was taken on, not that it was allowed: the answers are still
    // empty further down.
    EXPECT_TRUE(player->requestUserPermission(first));
    SecurityDomainRecord* record = first->context()->effectiveRecord();
    EXPECT_EQ(SecurityDomainRecord::kPermissionAsking, record->permissionState());
    // The domain is already asking, and a second check still joins the first at the prompt instead
    // of being refused.
    EXPECT_TRUE(player->requestUserPermission(armedCheck("http://cdn.a.example/e", kSecureSuper)));
    EXPECT_EQ(2u, rulesPlayer->prompted.size());
    EXPECT_TRUE(answers.empty());
    for (PolicyCheckRequest* waiting : rulesPlayer->prompted)
        waiting->complete(true);
    // With a remembered state the prompt is not needed: refused returns false, allowed returns
    // true, and both complete their check at once. The state is set by hand, so each result
    // follows from it alone.
    record->setPermissionState(SecurityDomainRecord::kPermissionRefused);
    EXPECT_FALSE(player->requestUserPermission(armedCheck("http://cdn.a.example/f", kSecureSuper)));
    record->setPermissionState(SecurityDomainRecord::kPermissionAllowed);
    EXPECT_TRUE(player->requestUserPermission(armedCheck("http://cdn.a.example/g", kSecureSuper)));
    // The order shows the path taken: d and e were answered by the loop, f and g by the remembered
    // states.
    EXPECT_EQ((std::vector<std::string>{"allowed http://cdn.a.example/d", "allowed http://cdn.a.example/e",
                  "refused http://cdn.a.example/f", "allowed http://cdn.a.example/g"}),
        answers);
}

} // namespace
} // namespace coreplayer
