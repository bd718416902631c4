// The network library's side of the player: its authorisations decided
// through the player's stream checks, and its policy files handed over.

#include <memory>
#include <string>
#include <vector>

#include "player/core/net/NetAuthorization.h"
#include "player/core/net/NetContext.h"
#include "player/core/net/UrlAccessFixture.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/net/HttpHeaders.h"
#include "player/swf/LoadSinks.h"

namespace coreplayer {
namespace {

// Writes what it hears into the test's journal; counts its own deletion.
class JournalAuthorization : public NetAuthorization {
public:
    JournalAuthorization(std::vector<std::string>& journal, const char* name) : m_journal(journal), m_name(name) {}
    void answer(bool allowed) override { m_journal.push_back(m_name + (allowed ? " answered yes" : " answered no")); }
    void decide(bool allowed) override { m_journal.push_back(m_name + (allowed ? " decided yes" : " decided no")); }

protected:
    ~JournalAuthorization() override { m_journal.push_back(m_name + " gone"); }

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

class FixedOwner : public NetSecurityOwner {
public:
    SecurityContext* securityContext() override { return context; }
    SecurityContext* context = nullptr;
};

class PolicyFileJournal : public PolicyResponseSink {
public:
    void checkPolicyResponseHeaders(const char* finalUrl, const char* url, bool success, const char* bytes, int32_t length,
                                    const HttpHeaders* headers) override
    {
        std::string line = std::string(finalUrl) + " " + url + (success ? " ok " : " failed ") + std::string(bytes, size_t(length));
        std::string type;
        if (headers && headers->value("Content-Type", type))
            line += " type " + type;
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

class NetContextTest : public UrlAccessFixture {
protected:
    void SetUp() override
    {
        UrlAccessFixture::SetUp();
        player->seams().policyFileChecks = &policyFiles;
        player->seams().policyResponseSink = &policyFileJournal;
        owner.context = contextOf(kSandboxRemote, "http://a.example/m.swf");
        net().setSecurityOwner(&owner);
    }

    NetContext& net() { return player->netContext(); }

    // The network library's reference is given up after the call, as it would.
    void authorize(const char* url, const char* name)
    {
        auto* authorization = new JournalAuthorization(journal, name);
        net().authorize(url, *authorization);
        authorization->release();
    }

    std::vector<std::string> journal;
    FixedOwner owner;
    PolicyFileJournal policyFileJournal;
};

TEST_F(NetContextTest, ImmediateAnswers)
{
    const struct {
        const char* name;
        bool stopping;
        bool trusted;
        bool owned;
        const char* heard;
    } cases[] = {
        {"stopping", true, true, true, "stopping answered no"},
        {"trusted", false, true, false, "trusted answered yes"},
        {"unowned", false, false, false, "unowned answered no"},
    };
    for (const auto& c : cases) {
        journal.clear();
        player->setAborting(c.stopping);
        globals->contentTrusted = c.trusted;
        net().setSecurityOwner(c.owned ? &owner : nullptr);
        authorize("http://b.example/d", c.name);
        EXPECT_EQ(journal, (std::vector<std::string>{c.heard, std::string(c.name) + " gone"})) << c.name;
        EXPECT_FALSE(net().poll());
        EXPECT_TRUE(policyFiles.targets.empty()) << c.name;
    }
    player->setAborting(false);
}

TEST_F(NetContextTest, AQueuedCheckIsDecidedOnThePlayersPoll)
{
    authorize("http://a.example/same", "same");
    authorize("http://b.example/other", "other");
    EXPECT_TRUE(journal.empty()) << "nothing is decided before the poll";

    EXPECT_FALSE(player->networkHandlers().pollAll()) << "the context never asks for a frame";
    // The newest first; the same domain is allowed at once, the other one waits.
    EXPECT_EQ(policyFiles.targets, std::vector<std::string>{"http://b.example/other"});
    EXPECT_EQ(journal, (std::vector<std::string>{"same decided yes", "same gone"}));

    policyFiles.held.back()->complete(false);
    policyFiles.held.clear();
    EXPECT_EQ(journal, (std::vector<std::string>{"same decided yes", "same gone", "other decided no", "other gone"}));
}

TEST_F(NetContextTest, AFetchedPolicyFileDoesNotAuthorise)
{
    auto response = std::make_unique<NetPolicyResponse>();
    response->url = "http://b.example/crossdomain.xml";
    response->data = "<cross-domain-policy/>";
    response->finished = true;
    net().addPolicyResponse(std::move(response));

    authorize("http://b.example/other", "other");
    EXPECT_TRUE(journal.empty()) << "the policy check decides, not the first response";
    net().poll();
    EXPECT_EQ(policyFiles.targets, std::vector<std::string>{"http://b.example/other"});
}

TEST_F(NetContextTest, ADepartingCallerHearsNothingMore)
{
    auto* caller = new JournalAuthorization(journal, "caller");
    net().authorize("http://b.example/first", *caller);
    net().poll();
    net().authorize("http://b.example/second", *caller);
    net().authorize("http://b.example/third", *caller);
    // The first waiting and the first queued check let it go.
    net().cancelFor(*caller);
    net().poll();
    EXPECT_EQ(policyFiles.targets, (std::vector<std::string>{"http://b.example/first", "http://b.example/third"}));
    policyFiles.held[0]->complete(true);
    EXPECT_TRUE(journal.empty()) << "a detached check tells nobody";
    policyFiles.held[1]->complete(true);
    policyFiles.held.clear();
    EXPECT_EQ(journal, std::vector<std::string>{"caller decided yes"});
    caller->release();
    EXPECT_EQ(journal.back(), "caller gone");
}

TEST_F(NetContextTest, TeardownLetsWaitingAndQueuedChecksGo)
{
    authorize("http://b.example/waits", "waits");
    net().poll();
    authorize("http://b.example/queued", "queued");
    player->teardown();
    // Both callers are let go; the waiting check stays the policy files'.
    EXPECT_EQ(journal, (std::vector<std::string>{"waits gone", "queued gone"}));
    EXPECT_EQ(policyFiles.held.size(), 1u);
    policyFiles.held.back()->complete(true);
    policyFiles.held.clear();
    EXPECT_EQ(journal.size(), 2u) << "a check that outlived the context tells nobody";
}

TEST_F(NetContextTest, FinishedPolicyFilesReachTheManagerOneAPoll)
{
    const struct {
        const char* url;
        const char* data;
        const char* type;
        int32_t status;
        bool transport;
        bool finished;
    } responses[] = {
        {"http://c.example/unfinished.xml", "<c/>", nullptr, 200, true, false},
        {"http://c.example/empty.xml", "", nullptr, 200, true, true},
        {"http://c.example/typed.xml", "<t/>", "text/x-cross-domain-policy", 399, true, true},
        {"http://c.example/missing.xml", "<m/>", nullptr, 404, true, true},
        {"http://c.example/broken.xml", "<b/>", nullptr, 200, false, true},
    };
    for (const auto& r : responses) {
        auto response = std::make_unique<NetPolicyResponse>();
        response->url = r.url;
        response->secondUrl = "second";
        response->data = r.data;
        if (r.type)
            response->contentType = r.type;
        response->status = r.status;
        response->transportSucceeded = r.transport;
        response->finished = r.finished;
        net().addPolicyResponse(std::move(response));
    }
    for (int i = 0; i < 5; ++i)
        net().poll();
    // The empty one is dropped unseen; the unfinished one waits.
    EXPECT_EQ(policyFileJournal.lines,
              (std::vector<std::string>{"http://c.example/typed.xml second ok <t/> type text/x-cross-domain-policy",
                                        "http://c.example/missing.xml second failed <m/>",
                                        "http://c.example/broken.xml second failed <b/>"}));
}

} // namespace
} // namespace coreplayer
