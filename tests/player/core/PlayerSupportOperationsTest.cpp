/*
 * Tests four player services on the fixture's player: object access decisions, stream visiting,
 * the dead-script list and the networking permission. The stub contexts, connections and visitors
 * answer fixed values and record what the player asks of them, so a test can check the answer and
 * also how it was reached. The player gets plain pointers to the stubs, which therefore have to
 * live as long as it may use them. Script buffers are different: they are allocated and handed
 * over to the player, whose teardown empties the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/player/ObjectAccess.h"
#include "player/core/player/StreamVisits.h"
#include "tests/player/core/PlayerFixture.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// A context that answers a fixed verdict and counts the questions.
class VerdictContext : public AccessContext {
public:
    explicit VerdictContext(bool allows) : m_allows(allows) {}
    bool mayAccess(const AccessContext*) const override
    {
        ++asked;
        return m_allows;
    }
    // Mutable because mayAccess is const and still has to count its calls.
    mutable int asked = 0;

private:
    bool m_allows;
};

class StubObject : public AccessibleObject {
public:
    // The context is borrowed, not owned; it may be null, and it has to outlive the object.
    StubObject(int32_t version, bool ownRoot, const AccessContext* context)
        : m_version(version), m_ownRoot(ownRoot), m_context(context)
    {
    }
    int32_t movieSwfVersion() const override { return m_version; }
    bool isOwnRoot() const override { return m_ownRoot; }
    const AccessContext* accessContext() const override { return m_context; }

private:
    int32_t m_version;
    bool m_ownRoot;
    const AccessContext* m_context;
};

class StubScope : public ExecutionScope {
public:
    int32_t actionSwfVersion() const override { return version; }
    const AccessContext* currentContext() const override { return context; }
    // By default the scope reports -1, which the access table below reads as no running action.
    int32_t version = -1;
    const AccessContext* context = nullptr;
};

class AccessTest : public PlayerFixture {};

// Everything except the mode speaks for refusal: both versions are 9, the object is no own root,
// and both contexts would refuse. A true answer with no question asked can therefore come only
// from mode 2.
TEST_F(AccessTest, ModeTwoAllowsWithoutAskingAnyContext)
{
    VerdictContext refusing(false);
    StubScope scope;
    scope.version = 9;
    scope.context = &refusing;
    player->setExecutionScope(&scope);
    const StubObject object(9, false, &refusing);
    EXPECT_TRUE(player->objectAccessAllowed(object, 2));
    EXPECT_EQ(refusing.asked, 0);
    // The scope is a local of this test, so its address is taken back from the player before the
    // fixture's teardown runs.
    player->setExecutionScope(nullptr);
}

// The order shows in the question counts. An action and an object both below version 6 are allowed
// at once, and an object without a movie counts as old. Next, an own root passes, but only in mode
// 0. Whatever is left goes to the current context, and a missing context allows.
TEST_F(AccessTest, OldMoviesOwnRootsAndTheCurrentContextDecideInThatOrder)
{
    struct Case {
        const char* name;
        int32_t actionVersion;  // -1: no action runs
        int32_t objectVersion;  // 0: the object has no movie
        bool ownRoot;
        int32_t mode;
        int contextVerdict;     // -1: no current context, else 0 refuses, 1 allows
        bool allowed;
        int asked;
    };
    // For example, action 5 with object 6 is not an all-old pair, so the context is asked once and
    // its 0 refuses. With object 5 the same refusing context is never reached, giving true and 0
    // questions.
    const Case cases[] = {
        {"old action, old object", 5, 5, false, 1, 0, true, 0},
        {"old action, object without a movie", 5, 0, false, 1, 0, true, 0},
        {"old action, new object", 5, 6, false, 1, 0, false, 1},
        {"new action, old object", 6, 5, false, 1, 0, false, 1},
        {"no action, old object", -1, 5, false, 1, 0, false, 1},
        {"own root in mode 0", 9, 9, true, 0, 0, true, 0},
        {"own root in mode 1", 9, 9, true, 1, 0, false, 1},
        {"context allows", 9, 9, false, 1, 1, true, 1},
        {"no current context", 9, 9, false, 1, -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerdictContext context(c.contextVerdict == 1);
        StubScope scope;
        scope.version = c.actionVersion;
        // For -1 the context exists but is not installed, so its count has to stay 0.
        scope.context = c.contextVerdict < 0 ? nullptr : &context;
        player->setExecutionScope(&scope);
        // The object carries no context of its own, so the verdict rests on the scope's context.
        const StubObject object(c.objectVersion, c.ownRoot, nullptr);
        EXPECT_EQ(player->objectAccessAllowed(object, c.mode), c.allowed);
        EXPECT_EQ(context.asked, c.asked);
    }
    player->setExecutionScope(nullptr);
}

class NamedStream : public MediaStream {
public:
    explicit NamedStream(std::string name) : name(std::move(name)) {}
    std::string name;
};

class StubConnection : public StreamConnection {
public:
    StubConnection(bool accepted, std::vector<NamedStream> streams) : accepted(accepted), m_streams(std::move(streams)) {}
    int32_t streamCount() const override { return static_cast<int32_t>(m_streams.size()); }
    // Returns a reference into the connection's own vector, valid as long as the connection lives.
    // The index is not checked here.
    MediaStream& streamAt(int32_t index) override { return m_streams[static_cast<size_t>(index)]; }
    void movieUnloaded(PlayerMovie*) override {}
    bool accepted;

private:
    std::vector<NamedStream> m_streams;
};

// Records the streams it visits and answers true at the one named stopAt.
class RecordingVisitor : public StreamVisitor {
public:
    explicit RecordingVisitor(std::string stopAt) : m_stopAt(std::move(stopAt)) {}
    bool acceptsConnection(StreamConnection& connection) override
    {
        // The downcast holds because these tests register StubConnections only; the one in visit
        // relies in the same way on their streams being NamedStreams.
        return static_cast<StubConnection&>(connection).accepted;
    }
    bool visit(MediaStream& stream) override
    {
        const std::string& name = static_cast<NamedStream&>(stream).name;
        // The name is recorded before the comparison, so the stream that ends the walk is part of
        // the record: stopping at a1 leaves "a1 ".
        visited += name + " ";
        return name == m_stopAt;
    }
    std::string visited;

private:
    std::string m_stopAt;
};

class StreamVisitTest : public PlayerFixture {
protected:
    // The refused and the removed connection stand between two accepted ones, so a walk that ended
    // at either of them would miss d1.
    StubConnection first{true, {NamedStream("a1"), NamedStream("a2")}};
    StubConnection refused{false, {NamedStream("b1")}};
    StubConnection removed{true, {NamedStream("c1")}};
    StubConnection last{true, {NamedStream("d1")}};
};

// No stream is called "none", so that walk runs to the end: b1 is left out by the refusal and c1
// by the removal. Stopping at a2 ends the whole walk and not just its connection, since d1 is
// missing from the record.
TEST_F(StreamVisitTest, AcceptedConnectionsAreWalkedUntilAVisitAnswersTrue)
{
    player->addStreamConnection(&first);
    player->addStreamConnection(&refused);
    player->addStreamConnection(&removed);
    player->addStreamConnection(&last);
    player->removeStreamConnection(&removed);
    const struct {
        const char* stopAt;
        const char* visited;
    } cases[] = {
        {"none", "a1 a2 d1 "},
        {"a1", "a1 "},
        {"a2", "a1 a2 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopAt);
        RecordingVisitor visitor(c.stopAt);
        player->visitStreams(visitor);
        EXPECT_EQ(visitor.visited, c.visited);
    }
}

// Makes a 16-byte buffer for the player to take over, recognizable by its first byte; the other 15
// stay unset.
uint8_t* scriptBuffer(uint8_t mark)
{
    auto* buffer = static_cast<uint8_t*>(TVgc::systemAlloc(16));
    buffer[0] = mark;
    return buffer;
}

class DeadScriptsTest : public PlayerFixture {};

TEST_F(DeadScriptsTest, AreKeptNewestFirstAndFreedByTheTeardown)
{
    ASSERT_EQ(player->addDeadScript(scriptBuffer(1))[0], 1);
    ASSERT_EQ(player->addDeadScript(scriptBuffer(2))[0], 2);
    EXPECT_EQ(player->deadScript(0)[0], 2);
    EXPECT_EQ(player->deadScript(1)[0], 1);
    // An index past the oldest script answers null instead of failing.
    EXPECT_EQ(player->deadScript(2), nullptr);
    player->teardown();
    EXPECT_EQ(player->deadScript(0), nullptr);
}

class NetworkingTest : public PlayerFixture {};

// The rows run in order on one player and depend on each other. A refused mode leaves the name as
// it was, so 3 and -1 still show the "none" set by mode 2, and the last row returns to the
// starting "all".
TEST_F(NetworkingTest, PermissionNamesAndModesOutsideTheThreeAreRefused)
{
    EXPECT_STREQ(player->allowNetworkingName(), "all");
    const struct {
        int32_t mode;
        bool accepted;
        const char* name;
    } cases[] = {
        {1, true, "internal"}, {2, true, "none"}, {3, false, "none"}, {-1, false, "none"}, {0, true, "all"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player->setAllowNetworking(c.mode), c.accepted) << c.mode;
        EXPECT_STREQ(player->allowNetworkingName(), c.name) << c.mode;
    }
}

} // namespace
} // namespace coreplayer
