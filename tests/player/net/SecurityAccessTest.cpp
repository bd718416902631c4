// Who may script whom: the access decision between two contexts over the
// sandbox types, the domain records and the grants of allowDomain, the level
// answered towards URL-only content, exactSettings and violation reports.

#include "SecurityFixture.h"

namespace coreplayer {
namespace {

using Table = SecurityContextTable;

// The direction of a check matters throughout: the context a method is called on is the accessor,
// its argument the target. A grant works the other way round, since the acting context opens
// itself to the named domains and gains no access of its own.
class SecurityAccess : public SecurityFixture {
protected:
    // Passes the texts on as a bare pointer and a count, so a null entry reaches the table as null
    // and an empty list as a count of 0. The result is the table's own answer. It says whether the
    // call was accepted, not that some other context now gets in.
    bool grant(SecurityContext* acting, int32_t call, std::vector<const char*> texts)
    {
        return table->securityCall(acting, call, texts.data(), static_cast<int32_t>(texts.size()));
    }
};

TEST_F(SecurityAccess, SandboxMatrix)
{
    // The fixture's host compares whole URL strings, so this entry has to equal the movie's URL
    // exactly. It also has to be in place before the movie is created, because the sandbox is
    // chosen then.
    host.trustedUrls.insert("file:///trusted.swf");
    SecurityContext* remoteA = movie("http://a.example/m.swf", 9);
    SecurityContext* remoteA2 = movie("http://a.example/other.swf", 9);
    SecurityContext* remoteB = movie("http://b.example/m.swf", 9);
    SecurityContext* withFile = movie("file:///lwf.swf", 9, Table::kLocalWithFile);
    SecurityContext* withNetwork = movie("file:///lwn.swf", 9, Table::kLocalWithNetwork);
    SecurityContext* trusted = movie("file:///trusted.swf", 9);
    SecurityContext* application = movie("app:/app.swf", 9);
    SecurityContext* settings = table->settingsContext();
    // The sandboxes are asserted before any access is tried, so a wrong classification stops the
    // test here instead of showing up as a wrong access decision in the rows below.
    ASSERT_EQ(kSandboxRemote, remoteA->sandboxType());
    ASSERT_EQ(kSandboxLocalWithFile, withFile->sandboxType());
    ASSERT_EQ(kSandboxLocalWithNetwork, withNetwork->sandboxType());
    ASSERT_EQ(kSandboxLocalTrusted, trusted->sandboxType());
    ASSERT_EQ(kSandboxApplication, application->sandboxType());
    ASSERT_STREQ("application", application->sandboxTypeName());

    // Rows are directed. Local-with-file and local-with-network appear in both orders because
    // neither may script the other, while local-trusted reaches remote and local-with-file content
    // but neither the application nor the settings context. A null target is an ordinary refusal.
    const struct {
        SecurityContext* accessor;
        SecurityContext* target;
        bool allowed;
        const char* what;
    } cases[] = {
        {remoteA, remoteA2, true, "one exact domain"},
        {remoteA, remoteB, false, "two domains without a grant"},
        {withFile, remoteA, false, "local-with-file to remote"},
        {withFile, withNetwork, false, "local-with-file to local-with-network"},
        {withNetwork, withFile, false, "local-with-network to local-with-file"},
        {remoteA, withFile, false, "remote to local-with-file"},
        {trusted, remoteA, true, "local-trusted to remote"},
        {trusted, withFile, true, "local-trusted to local-with-file"},
        {trusted, application, false, "local-trusted to application"},
        {settings, remoteA, true, "settings to remote"},
        {settings, withFile, true, "settings to local"},
        {remoteA, settings, false, "remote to settings"},
        {trusted, settings, false, "local-trusted to settings"},
        {remoteA, nullptr, false, "no target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.allowed, c.accessor->canAccess(c.target, false));
    }
    // The permission sits on the accessor, not on the application context it opens. It is set
    // after the loop because the row that expects local-trusted to be refused by the application
    // needs it unset.
    trusted->setMayScriptApplication(true);
    EXPECT_TRUE(trusted->canAccess(application, false));
}

// The forced level belongs to the target and replaces the domain comparison for other accessors. A
// context still reaches itself while it is forced to refuse, so the identity check has to come
// before the forced level.
TEST_F(SecurityAccess, ForcedLevelsAnswerEveryoneButTheContextItself)
{
    SecurityContext* stream = movie("rtmp://s.example/app", 9);
    SecurityContext* other = movie("http://a.example/m.swf", 9);
    stream->setForcedAccessLevel(SecurityContext::kAccessRefusedByPolicy);
    EXPECT_TRUE(stream->canAccess(stream, false));
    EXPECT_FALSE(other->canAccess(stream, false));
    // The level comes back as it was forced, so a caller can tell a refusal by policy from the
    // plain kAccessDenied that a null target gets below.
    EXPECT_EQ(SecurityContext::kAccessRefusedByPolicy, other->accessLevel(stream));
    stream->setForcedAccessLevel(SecurityContext::kAccessAllowed);
    EXPECT_TRUE(other->canAccess(stream, false));
    EXPECT_EQ(SecurityContext::kAccessAllowed, other->accessLevel(stream));
    EXPECT_EQ(SecurityContext::kAccessDenied, other->accessLevel(nullptr));
}

// Dropping the first label turns both one.x.example and two.x.example into x.example, so the two
// SWF 6 movies share a super record although their exact records differ. At version 7 there is no
// super record, so three.x.example matches neither of them, whichever side asks.
TEST_F(SecurityAccess, OldContentSharesItsSuperdomainAndNewContentItsExactDomain)
{
    SecurityContext* one = movie("http://one.x.example/m.swf", 6);
    SecurityContext* two = movie("http://two.x.example/m.swf", 6);
    SecurityContext* three = movie("http://three.x.example/m.swf", 7);
    EXPECT_EQ(one->superRecord(), two->superRecord());
    EXPECT_NE(one->exactRecord(), two->exactRecord());
    EXPECT_TRUE(one->canAccess(two, false));
    EXPECT_TRUE(two->canAccess(one, false));
    EXPECT_FALSE(one->canAccess(three, false));
    EXPECT_FALSE(three->canAccess(one, false));
    EXPECT_EQ(nullptr, three->superRecord());
}

// The steps add one grant at a time. Before the first, s.example and t.example are simply two
// domains. After allowDomain with "*" another https movie gets in but an http one does not, and
// only the insecure call admits http. With the two calls swapped, the refusal in between could not
// be seen.
TEST_F(SecurityAccess, GrantsOpenHttpsContentToHttpOnlyWhenInsecure)
{
    SecurityContext* secure = movie("https://s.example/m.swf", 9);
    SecurityContext* plain = movie("http://a.example/m.swf", 9);
    SecurityContext* otherSecure = movie("https://t.example/m.swf", 9);
    EXPECT_FALSE(otherSecure->canAccess(secure, false));
    EXPECT_TRUE(grant(secure, Table::kAllowDomain, {"*"}));
    EXPECT_TRUE(otherSecure->canAccess(secure, false));
    EXPECT_FALSE(plain->canAccess(secure, false));
    EXPECT_TRUE(grant(secure, Table::kAllowInsecureDomain, {"*"}));
    EXPECT_TRUE(plain->canAccess(secure, false));

    // Content below SWF 7 cannot tell the schemes apart: its grants are insecure.
    SecurityContext* old = movie("https://old.example/m.swf", 6);
    EXPECT_TRUE(grant(old, Table::kAllowDomain, {"*"}));
    EXPECT_TRUE(plain->canAccess(old, false));
}

TEST_F(SecurityAccess, DomainGrantsOpenOnlyTheNamedDomain)
{
    SecurityContext* owner = movie("http://b.example/m.swf", 9);
    SecurityContext* named = movie("http://a.example/m.swf", 9);
    SecurityContext* unnamed = movie("http://c.example/m.swf", 9);
    // The null entry is skipped and does not end the list: the name after it still takes effect
    // and the call answers true. Access for c.example stays closed, so a skipped entry does not
    // act as a wildcard either.
    EXPECT_TRUE(grant(owner, Table::kAllowDomain, {nullptr, "a.example"}));
    EXPECT_TRUE(named->canAccess(owner, false));
    EXPECT_FALSE(unnamed->canAccess(owner, false));

    SecurityContext* oldOwner = movie("http://old.example/m.swf", 7);
    EXPECT_TRUE(grant(oldOwner, Table::kAllowDomain, {"http://a.example/"}));
    EXPECT_TRUE(oldOwner->exactRecord()->grants().first());
    EXPECT_TRUE(named->canAccess(oldOwner, false));
}

// An empty list, a list of nothing but null and a missing acting context each answer false without
// failing. The last one is refused although "*" would be a usable argument.
TEST_F(SecurityAccess, AllowDomainWithoutUsableArgumentsAnswersFalse)
{
    SecurityContext* acting = movie("http://b.example/m.swf", 9);
    EXPECT_FALSE(grant(acting, Table::kAllowDomain, {}));
    EXPECT_FALSE(grant(acting, Table::kAllowDomain, {nullptr}));
    EXPECT_FALSE(grant(nullptr, Table::kAllowDomain, {"*"}));
    EXPECT_FALSE(grant(acting, Table::kLoadPolicyFile, {""}));
    EXPECT_TRUE(grant(acting, Table::kLoadPolicyFile, {"p.example/crossdomain.xml"}));
    EXPECT_EQ(std::vector<std::string>{"http://p.example/crossdomain.xml"}, host.policyFiles);
}

// The grant call answers true and the wildcard covers the remote movie, yet access is refused: the
// sandbox rule for local-with-file content wins over grants. A true result from allowDomain is
// therefore no promise of access.
TEST_F(SecurityAccess, RemoteContentGrantedByLocalWithFileContentIsStillRefused)
{
    SecurityContext* local = movie("file:///lwf.swf", 9);
    SecurityContext* remote = movie("http://a.example/m.swf", 9);
    EXPECT_TRUE(grant(local, Table::kAllowDomain, {"*"}));
    EXPECT_FALSE(remote->canAccess(local, true));
    // The local URL comes first although the remote movie is the accessor here. The dialog
    // likewise gets the local content's URL, followed by the other side's domain rather than its
    // full URL.
    const std::vector<std::string> traces = {"IDS_CONSOLE_SANDBOX", "IDS_CONSOLE_SECURITY_CONTEXT file:///lwf.swf http://a.example/m.swf"};
    EXPECT_EQ(traces, host.traces);
    EXPECT_EQ(std::vector<std::string>{"file:///lwf.swf | a.example | remote"}, host.dialogs);
}

// The opposite direction of the previous test, with the same expected lines. The report puts the
// local side first either way, so its order does not tell which context asked.
TEST_F(SecurityAccess, LocalWithFileToRemoteReportsAndOffersTheDialog)
{
    SecurityContext* local = movie("file:///lwf.swf", 9);
    SecurityContext* remote = movie("http://a.example/m.swf", 9);
    EXPECT_FALSE(local->canAccess(remote, true));
    const std::vector<std::string> traces = {"IDS_CONSOLE_SANDBOX", "IDS_CONSOLE_SECURITY_CONTEXT file:///lwf.swf http://a.example/m.swf"};
    EXPECT_EQ(traces, host.traces);
    EXPECT_EQ(std::vector<std::string>{"file:///lwf.swf | a.example | remote"}, host.dialogs);
}

// A trace needs two things at once: the caller's flag and the host's reporting switch. The first
// call lacks the flag, the second the switch, and the third has both. The refusal itself is the
// same in all three.
TEST_F(SecurityAccess, ViolationsAreTracedOnlyWhileReporting)
{
    SecurityContext* remote = movie("http://a.example/m.swf", 9);
    SecurityContext* settings = table->settingsContext();
    EXPECT_FALSE(remote->canAccess(settings, false));
    EXPECT_TRUE(host.traces.empty());
    host.reporting = false;
    EXPECT_FALSE(remote->canAccess(settings, true));
    EXPECT_TRUE(host.traces.empty());
    host.reporting = true;
    EXPECT_FALSE(remote->canAccess(settings, true));
    // One violation gives two traces, a general line without URLs and then the specific one. A
    // settings target has its own message, with the settings address as second URL. The exact
    // match also shows that the two silent refusals left nothing behind for later.
    const std::vector<std::string> traces = {
        "IDS_CONSOLE_SANDBOX", std::string("IDS_CONSOLE_SECURITY_PLAYER http://a.example/m.swf ") + Table::kSettingsManagerUrl};
    EXPECT_EQ(traces, host.traces);
}

// The core's probes see a security context as an access context: the same
// decision, never reported, and nothing granted to a context of no sandbox.
TEST_F(SecurityAccess, TheCoresAccessProbeDecidesAsCanAccessWithoutReporting)
{
    class NoSandbox : public AccessContext {
    public:
        bool mayAccess(const AccessContext*) const override { return true; }
    } plain;
    SecurityContext* first = movie("http://127.0.0.1/a.swf", 10);
    SecurityContext* sibling = movie("http://127.0.0.1/b.swf", 10);
    SecurityContext* other = movie("http://127.0.0.2/c.swf", 10);
    const AccessContext* probe = first;
    EXPECT_TRUE(probe->mayAccess(first));
    EXPECT_TRUE(probe->mayAccess(sibling));
    EXPECT_FALSE(probe->mayAccess(other));
    EXPECT_FALSE(static_cast<const AccessContext*>(other)->mayAccess(first));
    // The target's own mayAccess would answer true, but it is the accessor that decides, and a
    // target that is no security context is refused like null.
    EXPECT_FALSE(probe->mayAccess(&plain));
    EXPECT_FALSE(probe->mayAccess(nullptr));
    // The host's reporting switch is on by default, so the empty list shows that the refusals
    // above were silent because of the probe and not because of the host.
    EXPECT_TRUE(host.traces.empty());
    EXPECT_EQ(probe->asSecurityContext(), first);
    EXPECT_EQ(plain.asSecurityContext(), nullptr);
}

TEST_F(SecurityAccess, LevelTowardsUrlOnlyContent)
{
    SecurityContext* withNetwork = movie("file:///lwn.swf", 9, Table::kLocalWithNetwork);
    SecurityContext* remote = movie("http://a.example/m.swf", 9);
    // A lookup by URL creates a URL-only context, where the movie helper creates one for running
    // content. That difference decides whether the host's policy answer plays a part in the level.
    SecurityContext* localData = table->contextForUrl(urlOf("file:///data.txt"), 9);
    SecurityContext* remoteData = table->contextForUrl(urlOf("http://data.example/d.xml"), 9);
    ASSERT_TRUE(localData->urlOnly());
    // Local-with-network content gets a level of its own towards local data, so callers can tell
    // this case from a general refusal.
    EXPECT_EQ(SecurityContext::kAccessLocalWithNetworkToLocal, withNetwork->accessLevel(localData));

    const struct {
        SecurityHost::PolicyAnswer answer;
        int32_t level;
    } cases[] = {
        {SecurityHost::kPolicyAllowed, SecurityContext::kAccessAllowed},
        {SecurityHost::kPolicyRefused, SecurityContext::kAccessRefusedByPolicy},
        // Undecided is refused, never 0, which callers could read as a pass.
        {SecurityHost::kPolicyUndecided, SecurityContext::kAccessRefusedByPolicy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The same pair of contexts is asked in each round while the host's answer changes. The
        // level has to follow, so an earlier permission must not be remembered between calls.
        host.policyAnswer = c.answer;
        EXPECT_EQ(c.level, remote->accessLevel(remoteData));
    }
    // The target is a running movie here, so the plain domain rule applies and the level is
    // kAccessDenied, not the refusal by policy that the last row left set in the host.
    EXPECT_EQ(SecurityContext::kAccessDenied, remote->accessLevel(movie("http://b.example/m.swf", 9)));
}

TEST_F(SecurityAccess, ExactSettingsLiveInTheRecordBelowSwf8AndInTheContextFrom8)
{
    SecurityContext* one = movie("http://one.x.example/m.swf", 6);
    SecurityContext* two = movie("http://two.x.example/m.swf", 6);
    SecurityContext* seven = movie("http://seven.example/m.swf", 7);
    SecurityContext* eight = movie("http://eight.example/m.swf", 8);
    EXPECT_FALSE(one->exactSettings());
    EXPECT_TRUE(seven->exactSettings());
    EXPECT_TRUE(eight->exactSettings());

    // Both SWF 6 movies read the value from a record they share, so a change made through one
    // shows in the other. The same goes for the lock: two locks it, and the later attempt by one
    // to switch it off is ignored without an error.
    one->setExactSettings(true);
    EXPECT_TRUE(two->exactSettings());
    two->lockExactSettings();
    EXPECT_TRUE(one->exactSettingsLocked());
    one->setExactSettings(false);
    EXPECT_TRUE(one->exactSettings());

    eight->setExactSettings(false);
    // Locking keeps the value current at that moment, here false, which is not the SWF 8 default.
    // The set has to come before the lock, as the one after it shows.
    eight->lockExactSettings();
    eight->setExactSettings(true);
    EXPECT_FALSE(eight->exactSettings());
}

} // namespace
} // namespace coreplayer
