// What each sandbox's policy changes of the ordinary rules, and the records
// that hold one.

#include <string>

#include "player/net/SecurityFixture.h"
#include "player/net/security/RuntimeSandboxPolicy.h"
#include "player/net/security/SandboxPolicy.h"
#include "player/net/security/SandboxPolicyHost.h"

namespace coreplayer {
namespace {

class FixedPolicyHost : public SandboxPolicyHost {
public:
    std::optional<std::string> applicationDomainText() override { return std::string("app#com.example.game"); }
    std::string applicationStorageFolder() override { return "/data/com.example.game/Local Store"; }
    std::string applicationId() override { return "com.example.game"; }
    std::string publisherId() override { return ""; }
    bool tearingDown() override { return tearing; }

    bool tearing = false;
};

class SandboxPolicies : public SecurityFixture {
protected:
    SecurityContext* contextIn(int32_t sandbox, const char* url)
    {
        return table->createContext(urlOf(url), sandbox, 10, true, false);
    }
    static const SandboxPolicy* policyOf(const SecurityContext* context) { return context->effectiveRecord()->policy(); }
    static std::string text(const std::optional<std::string>& value) { return value ? *value : "(none)"; }

    FixedPolicyHost policyHost;
};

TEST_F(SandboxPolicies, AnswersBySandbox)
{
    const char* const urls[] = {"http://a.example/m.swf", "file:///m/file.swf", "file:///m/net.swf", "file:///m/trusted.swf",
        "app:/runtime.swf", "app:/main.swf"};
    SecurityContext* contexts[6];
    for (int32_t type = 0; type <= kSandboxApplication; ++type)
        contexts[type] = contextIn(type, urls[type]);
    const struct {
        int32_t sandbox;
        int32_t url;
        int32_t stream;
        bool referer;
        int32_t display;
        // The accessor's sandbox is the index.
        int32_t trusts[6];
        int32_t admits[6];
        int32_t loadedBy[6];
        int32_t matchesApp;
        int32_t matchesWeb;
    } cases[] = {
        {kSandboxLocalWithFile, 0, 0, false, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 2140, 0, 0, 0}, 2, 2},
        {kSandboxLocalWithNetwork, 0, 0, false, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 2140, 0, 0, 0, 0}, 2, 2},
        {kSandboxLocalTrusted, 0, 0, false, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 2, 2},
        {kSandboxRuntime, 1, 1, true, 1, {1, 1, 1, 1, 1, 1}, {5, 5, 5, 5, 5, 5}, {0, 0, 0, 0, 0, 0}, 2, 2},
        {kSandboxApplication, 1, 1, true, 1, {0, 0, 0, 0, 0, 1}, {5, 5, 5, 5, 1, 1}, {2140, 2140, 2140, 2140, 0, 0}, 1, 0},
    };
    EXPECT_EQ(policyOf(contexts[kSandboxRemote]), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sandbox);
        SecurityContext* own = contexts[c.sandbox];
        const SandboxPolicy* policy = policyOf(own);
        ASSERT_NE(policy, nullptr);
        EXPECT_EQ(policy->urlAccessOverride(), c.url);
        EXPECT_EQ(policy->authorizeStream(), c.stream);
        EXPECT_EQ(policy->sendsReferer(), c.referer);
        EXPECT_EQ(policy->displayAccessOverride(*own, nullptr), c.display);
        for (int32_t other = 0; other <= kSandboxApplication; ++other) {
            const SecurityDomainRecord& record = *contexts[other]->effectiveRecord();
            EXPECT_EQ(policy->trustsAnyTarget(record, *own->effectiveRecord()), c.trusts[other]) << other;
            EXPECT_EQ(policy->admitsAccessor(record, *own->effectiveRecord()), c.admits[other]) << other;
            EXPECT_EQ(policy->checkLoadedBy(*contexts[other], *own), c.loadedBy[other]) << other;
            EXPECT_EQ(policy->checkLoadFrom(*own, *contexts[other]), 0);
        }
        EXPECT_EQ(policy->matchesUrl(*own->effectiveRecord(), "app:/other.swf", true), c.matchesApp);
        EXPECT_EQ(policy->matchesUrl(*own->effectiveRecord(), "http://a.example/", true), c.matchesWeb);
        // The application's policy decides nothing for another record.
        EXPECT_EQ(policy->matchesUrl(*contexts[kSandboxRemote]->effectiveRecord(), "app:/x", true), 2);
    }
}

// The movie loader's question over every pair of sandboxes (the row is the
// loading side, the column the loaded movie): the loaded side's policy, then
// the loading side's, then the local sandboxes' rule, which holds for the
// two local sandboxes whichever side asks.
TEST_F(SandboxPolicies, MovieLoadRefusalsOverEveryPair)
{
    const char* const urls[] = {"http://a.example/m.swf", "file:///m/file.swf", "file:///m/net.swf", "file:///m/trusted.swf",
        "app:/runtime.swf", "app:/main.swf"};
    SecurityContext* contexts[6];
    for (int32_t type = 0; type <= kSandboxApplication; ++type)
        contexts[type] = contextIn(type, urls[type]);
    const int32_t refusals[6][6] = {
        {0, 0, 0, 0, 0, 2140},
        {0, 0, 2140, 0, 0, 2140},
        {0, 2140, 0, 0, 0, 2140},
        {0, 0, 0, 0, 0, 2140},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
    };
    for (int32_t loading = 0; loading <= kSandboxApplication; ++loading)
        for (int32_t loaded = 0; loaded <= kSandboxApplication; ++loaded)
            EXPECT_EQ(SandboxPolicy::refusalOfMovieLoad(*contexts[loading], *contexts[loaded]), refusals[loading][loaded])
                << loading << " loads " << loaded;
}

TEST_F(SandboxPolicies, StorageAndNamesOfPrivilegedContent)
{
    SecurityContext* application = contextIn(kSandboxApplication, "app:/main.swf");
    SecurityContext* runtime = contextIn(kSandboxRuntime, "app:/runtime.swf");
    SecurityContext* local = contextIn(kSandboxLocalTrusted, "file:///m/trusted.swf");
    SecurityContext* remote = contextIn(kSandboxRemote, "http://a.example/m.swf");
    const SandboxPolicy* applicationPolicy = policyOf(application);
    const struct {
        SecurityContext* context;
        const SandboxPolicy* policy;
        const char* domain;
        const char* root;
        const char* folder;
        const char* prefix;
        int32_t written;
    } cases[] = {
        {application, applicationPolicy, "app#com.example.game", "/data/com.example.game/Local Store", "#SharedObjects",
            "#appid/com.example.game", 1},
        // Asked about other content, the application's policy handles nothing but writes.
        {remote, applicationPolicy, "(none)", "(none)", "(none)", "(none)", 1},
        {runtime, policyOf(runtime), "runtime#com.example.game", "(none)", "(none)", "(none)", 0},
        {local, policyOf(local), "(none)", "(none)", "(none)", "(none)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.domain);
        EXPECT_EQ(text(c.policy->securityDomainName(*c.context, policyHost)), c.domain);
        EXPECT_EQ(text(c.policy->sharedObjectRoot(*c.context, "save", policyHost)), c.root);
        EXPECT_EQ(text(c.policy->sharedObjectFolder(*c.context, "save")), c.folder);
        EXPECT_EQ(text(c.policy->sharedObjectPrefix(*c.context, "save", policyHost)), c.prefix);
        EXPECT_EQ(c.policy->writeSetting(*c.context, "allow", PolicySetting::of(false), false), c.written);
    }
}

TEST_F(SandboxPolicies, ApplicationContentReadsFixedSettings)
{
    SecurityContext* application = contextIn(kSandboxApplication, "app:/main.swf");
    SecurityContext* remote = contextIn(kSandboxRemote, "http://a.example/m.swf");
    const SandboxPolicy* policy = policyOf(application);
    const struct {
        const char* name;
        PolicySetting value;
    } cases[] = {
        {"allow", PolicySetting::of(true)},
        {"always", PolicySetting::of(true)},
        {"defaultalways", PolicySetting::of(true)},
        {"p2pallow", PolicySetting::of(true)},
        {"p2palways", PolicySetting::of(true)},
        {"klimit", PolicySetting::of(-2.0)},
        {"defaultklimit", PolicySetting::of(-2.0)},
        {"windowlessDisable", PolicySetting::of(false)},
        {"Klimit", PolicySetting{}},
        {"unknown", PolicySetting{}},
    };
    for (const auto& c : cases) {
        PolicySetting value = PolicySetting::of(7.0);
        EXPECT_EQ(policy->readSetting(*application, c.name, value, policyHost), 1) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        // Other content reads what the settings store holds.
        EXPECT_EQ(policy->readSetting(*remote, c.name, value, policyHost), 0) << c.name;
    }
    policyHost.tearing = true;
    PolicySetting untouched = PolicySetting::of(7.0);
    EXPECT_EQ(policy->readSetting(*application, "klimit", untouched, policyHost), 0);
    EXPECT_EQ(untouched, PolicySetting::of(7.0));
}

TEST(RuntimeSandboxPolicy, RuntimeNames)
{
    const struct {
        const char* application;
        const char* publisher;
        const char* name;
    } cases[] = {
        {"", "", "runtime##runtime"},
        {"com.example.game", "", "runtime#com.example.game"},
        {"com.example.game", "P1", "runtime#com.example.game.P1"},
        {"", "P1", "runtime#.P1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RuntimeSandboxPolicy::runtimeName(c.application, c.publisher), c.name);
}

// Record-level access: what the policies allow and refuse before the domains are compared.
TEST_F(SandboxPolicies, DecideRecordAccessBeforeTheDomains)
{
    SecurityContext* application = contextIn(kSandboxApplication, "app:/main.swf");
    SecurityContext* runtime = contextIn(kSandboxRuntime, "app:/runtime.swf");
    SecurityContext* remote = contextIn(kSandboxRemote, "http://a.example/m.swf");
    SecurityContext* trusted = contextIn(kSandboxLocalTrusted, "file:///m/trusted.swf");
    const struct {
        SecurityContext* accessor;
        SecurityContext* target;
        bool allowed;
    } cases[] = {
        {application, remote, true},
        {application, trusted, true},
        {application, runtime, false},
        {remote, application, false},
        {trusted, application, false},
        {runtime, application, true},
        {runtime, remote, true},
        {remote, runtime, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.accessor->effectiveRecord()->canAccess(c.target->effectiveRecord(), nullptr, 0, false), c.allowed)
            << c.accessor->url().url().text() << " -> " << c.target->url().url().text();
    }
}

} // namespace
} // namespace coreplayer
