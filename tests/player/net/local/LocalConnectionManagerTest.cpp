// The older engine's LocalConnection over a segment of the test's own and a
// tick clock: names by domain, the messages two movies of one process send
// each other through the slot, their status reports, the header each
// listener version gets, the receiver's domain rules as a table, and what
// happens without a segment or its lock.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/amf/AmfZeroStream.h"
#include "player/core/player/ObjectAccess.h"
#include "player/net/UrlResolution.h"
#include "player/net/local/LocalConnectionManager.h"
#include "player/net/local/LocalConnectionMessage.h"
#include "player/net/local/LocalSegmentSource.h"
#include "player/net/older/LocalConnectionNatives.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/vm/gc/HeldObjects.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::localtest {
namespace {

// The handlers below are plain functions that get nothing but the call, so what they hear goes to
// a global. SetUp empties it before each test, and a test that checks a second exchange empties it
// again itself.
std::vector<std::string> g_heard;

// Undefined is answered before the conversion, so a native that sets no result reads as
// "(undefined)" and can't pass for a "false" or an empty string. The converted text belongs to the
// caller: it is copied, then returned with systemFree. A null conversion becomes the empty string.
std::string textOf(CorePlayer& player, ScriptAtom value)
{
    if (value.isUndefined())
        return "(undefined)";
    char* text = LegacyConversions::valueToCString(player, value);
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

// Joins the arguments with blanks, so one comparison covers their number, order and values: 1,
// "two" and true become "greet 1 two true".
void heardGreet(NativeCallInfo* call)
{
    std::string seen = "greet";
    for (int32_t i = 0; i < call->argc; ++i)
        seen += " " + textOf(*call->player, call->args[i]);
    g_heard.push_back(seen);
}

// Records the "level" of the info object passed to onStatus. A call without arguments, a first
// argument that gives no object, or an object without a level is recorded as "onStatus ?", so a
// malformed report shows up in the comparison and not as a crash.
void heardStatus(NativeCallInfo* call)
{
    ScriptObject* info = call->argc > 0 ? call->args[0].toObject(true) : nullptr;
    ScriptVariable* level = info ? info->findVariableByMovie(call->player->internAtom("level")) : nullptr;
    g_heard.push_back("onStatus " + (level ? textOf(*call->player, level->value.seen()) : std::string("?")));
}

// Records the domain it is asked about and says yes. The yes has to be stored in the call's
// result, since that is what dispatch handed in as undefined.
void allowAll(NativeCallInfo* call)
{
    g_heard.push_back("allowDomain " + textOf(*call->player, call->args[0]));
    call->result = ScriptAtom::fromBool(true);
}

// Gives the test control of whether the lock can be had. It excludes nobody, which is enough
// because both movies run in one thread, and its clock stands still, so no message here grows old
// between turns.
class TestLock final : public LocalSegmentLock {
public:
    bool lock() override { return available; }
    void unlock() override {}
    uint32_t now() override { return ticks; }
    bool available = true;
    uint32_t ticks = 1000;
};

// One segment for both kinds of manager, as the platform's.
class TestSource final : public LocalSegmentSource {
public:
    // Ignores which kind is asked for, so a manager of either kind works on the same bytes; that
    // is how a per-user receiver and an ordinary sender can meet. The second field is true for the
    // first taker alone: a later one has to keep the names already registered. With present false,
    // the empty Segment stands for a platform that has none.
    Segment segment(bool) override
    {
        if (!present)
            return {};
        Segment made{memory.data(), !handedOut, &lock};
        handedOut = true;
        return made;
    }
    std::vector<uint8_t> memory = std::vector<uint8_t>(LocalSegmentAccessor::kSegmentBytes, 0);
    TestLock lock;
    bool present = true;
    bool handedOut = false;
};

// Keeps the warning types in the order they arrive, so a test can check both that one came and
// that no second one did. The other events are dropped.
class WarningHook final : public LegacyDebuggerHook {
public:
    void objectCreated(ScriptObject*) override {}
    void objectRemoved(const void*) override {}
    void variableSet(const void*, ScriptAtom, ScriptAtom, uint32_t) override {}
    void variableDeleted(const void*, ScriptAtom) override {}
    void warning(int32_t type) override { warnings.push_back(type); }
    void trace(const char*) override {}
    void globalCreated(ScriptObject*) override {}
    std::vector<int32_t> warnings;
};

// Stands for movie code being on the stack: natives that ask the player who is calling get this
// context. The context is borrowed, so it must be held elsewhere for as long as the scope is
// installed.
class MovieScope : public ExecutionScope {
public:
    explicit MovieScope(const SecurityContext* context) : m_context(context) {}
    int32_t actionSwfVersion() const override { return 10; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

// Calls the natives as a movie's script would and runs the network turns by hand. A connection
// made here works under the context it was made with, whichever movie ran last, so one test can
// alternate between two movies without switching scopes itself.
class LocalConnectionManagerTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // Comes before the contexts and objects, since each of them is put into it to survive
        // collections.
        kept.emplace(gc);
        g_heard.clear();
        // Installed before a connection is made, so that the first manager to ask for a segment
        // gets the test's memory and not the platform's.
        LocalSegmentSource::install(&source);
        // The two hosts share no domain, so a name without an underscore means something different
        // to each movie and the receiver has to be asked about the sender.
        first = contextOf("http://movies.first.test/a.swf");
        second = contextOf("http://games.second.test/b.swf");
    }
    void TearDown() override
    {
        // A hook is a local of its test and is already gone here, so the player must let go of it
        // before the steps below can report anything to it.
        player->legacy().setDebuggerHook(nullptr);
        // The player keeps a bare pointer to the scope; it is cleared first, then the scope is
        // destroyed.
        player->setExecutionScope(nullptr);
        running.reset();
        kept.reset();
        // What the test made goes while its player is there to see it go.
        collectNow();
        PlayerFixture::TearDown();
        // Comes last because the segment handed out points into the source's memory and lock,
        // which the player's managers may use until the player is gone.
        LocalSegmentSource::install(nullptr);
    }
    SecurityContext* contextOf(const char* url, int32_t sandbox = kSandboxRemote)
    {
        // Held, because the scopes and the tests keep bare pointers to the context between calls.
        return kept->hold(player->securityContexts().createContext(UrlResolution::fromString(url, nullptr), sandbox,
                                                                   10, false, false));
    }
    void runAs(SecurityContext* context)
    {
        // Replaces the scope of the movie that ran before. It stays installed after the call,
        // until another movie runs or turns() clears it.
        running.emplace(context);
        player->setExecutionScope(&*running);
    }
    // A LocalConnection of the movie of the context.
    ScriptObject* newConnection(SecurityContext* context)
    {
        // The scope has to be in place before the object is made: call() later takes the context
        // from the object itself, and that must be the movie's.
        runAs(context);
        ScriptObject* object = kept->hold(ScriptObject::create(*player, 0));
        call(object, LocalConnectionNatives::kConstruct);
        set(object, "onStatus", heardStatus);
        return object;
    }
    void set(ScriptObject* object, const char* name, NativeDispatcher handler)
    {
        // A handler is an ordinary function object with a native call handler, stored as a
        // variable of the connection, so it is found by name as a script's own method would be.
        ScriptObject* function = kept->hold(ScriptObject::create(*player, 0));
        function->setCallHandler(handler);
        object->setVariable(player->internAtom(name), ScriptAtom::fromObject(function), 0);
    }
    // Switches to the object's own movie first, so a receiver and a sender can be called in turn.
    // The arguments are taken by value because the call info points into the vector, which must
    // live through dispatch. The result starts as undefined, so a native that leaves it alone can
    // be told from one that answers false.
    ScriptAtom call(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments = {})
    {
        runAs(self->securityContext());
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(self);
        info.methodIndex = method;
        LocalConnectionNatives::dispatch(&info);
        return info.result;
    }
    std::string answer(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments = {})
    {
        return textOf(*player, call(self, method, std::move(arguments)));
    }
    ScriptAtom text(const std::string& value) { return ScriptAtom::fromUtf8(*player, value.c_str(), 10); }
    // A second view of the bytes the managers use. It attaches without initialising, which would
    // wipe the names under test, so a manager must have made the layout before the first use. It
    // shares the source's lock and can do nothing while that is unavailable.
    LocalSegmentAccessor& segment()
    {
        if (!accessor) {
            accessor.emplace(source.lock);
            accessor->attach(source.memory.data(), false);
        }
        return *accessor;
    }
    // The player's network turns, outside any movie's code.
    void turns(int count)
    {
        // Polling is no movie's doing, so the last movie's scope is taken away; otherwise handlers
        // would run as if that movie had called them. Each poll is one turn, and a message needs
        // one to be posted and a later one to be run.
        player->setExecutionScope(nullptr);
        for (int i = 0; i < count; ++i)
            player->networkHandlers().pollAll();
    }

    TestSource source;
    std::optional<LocalSegmentAccessor> accessor;
    SecurityContext* first = nullptr;
    SecurityContext* second = nullptr;
    // Optional, like the held objects below, so that TearDown can end both while the player and
    // its collector still exist.
    std::optional<MovieScope> running;
    std::optional<TVgc::HeldObjects> kept;
};

TEST_F(LocalConnectionManagerTest, NamesAreTheMoviesDomainsUnlessTheyBeginWithAnUnderscore)
{
    ScriptObject* a = newConnection(first);
    ScriptObject* b = newConnection(first);
    ScriptObject* c = newConnection(first);
    // A colon is refused because it separates the domain from the name in a qualified
    // registration. An empty name and a number are refused too. None of the failures uses up the
    // object's one connection: the same object then connects as "_x".
    EXPECT_EQ(answer(a, LocalConnectionNatives::kConnect, {text("a:b")}), "false");
    EXPECT_EQ(answer(a, LocalConnectionNatives::kConnect, {text("")}), "false");
    EXPECT_EQ(answer(a, LocalConnectionNatives::kConnect, {ScriptAtom::fromInt(3)}), "false");
    EXPECT_EQ(answer(a, LocalConnectionNatives::kConnect, {text("_x")}), "true");
    // Without the underscore the name is stored as the domain, a colon and "x", as the listing
    // further down shows.
    EXPECT_EQ(answer(b, LocalConnectionNatives::kConnect, {text("x")}), "true");
    const std::string domain = LocalConnectionMessage::domainOf(first, false);
    // An empty domain would turn the expected name into ":x" and let the listing below pass for
    // the wrong reason.
    ASSERT_FALSE(domain.empty());
    // The movie uses exact domains: its domain is its host.
    EXPECT_EQ(answer(a, LocalConnectionNatives::kDomain), LocalConnectionMessage::domainOf(first, true));
    // A second connect of the same object, and a name in use in another case.
    EXPECT_EQ(answer(a, LocalConnectionNatives::kConnect, {text("_y")}), "false");
    // This object has no connection yet, so the refusal can come from the name alone: "_X" and
    // "_x" count as one.
    EXPECT_EQ(answer(c, LocalConnectionNatives::kConnect, {text("_X")}), "false");
    // Names come back in the order they were registered, without the version and sandbox strings
    // that follow each.
    EXPECT_EQ(segment().listNames("", ""), (std::vector<std::string>{"_x", domain + ":x"}));
    EXPECT_EQ(segment().listenerVersion("_x", kSandboxRemote), 3);
    EXPECT_EQ(answer(a, LocalConnectionNatives::kClose), "true");
    // The first close takes the name out of the table; the second finds nothing to close and says
    // so. The other object's registration is untouched.
    EXPECT_EQ(answer(a, LocalConnectionNatives::kClose), "false");
    EXPECT_EQ(segment().listNames("", ""), (std::vector<std::string>{domain + ":x"}));

    // Without the lock nothing registers.
    source.lock.available = false;
    // The object is still unconnected and the name is free, so only the missing lock can explain
    // the refusal.
    EXPECT_EQ(answer(c, LocalConnectionNatives::kConnect, {text("_z")}), "false");
}

// Two movies of one process, each with its own manager over the one
// segment: the message goes into the slot at one turn (the sender hears
// "status") and is run by the receiver's manager at a later one, its
// arguments in the order they were sent.
TEST_F(LocalConnectionManagerTest, TwoMoviesExchangeAMessage)
{
    ScriptObject* receiver = newConnection(first);
    set(receiver, "greet", heardGreet);
    set(receiver, "allowDomain", allowAll);
    // Puts the receiver on the per-user manager while the sender stays on the other, so the
    // message really passes through the slot between two managers. It is set before connecting,
    // because the first use fixes the kind.
    EXPECT_EQ(answer(receiver, LocalConnectionNatives::kIsPerUserSet, {ScriptAtom::fromBool(true)}), "true");
    ASSERT_EQ(answer(receiver, LocalConnectionNatives::kConnect, {text("_chat")}), "true");
    ScriptObject* sender = newConnection(second);
    EXPECT_EQ(answer(sender, LocalConnectionNatives::kSend,
                     {text("_chat"), text("greet"), ScriptAtom::fromInt(1), text("two"), ScriptAtom::fromBool(true)}),
              "true");
    ASSERT_NE(player->localConnectionManager(false, false), nullptr);
    ASSERT_NE(player->localConnectionManager(true, false), nullptr);
    // Sending only queues: "true" means the message was accepted, not that anyone got it. Nothing
    // reaches the slot before a turn.
    EXPECT_EQ(player->localConnectionManager(false, false)->queuedCount(), 1u);
    turns(2);
    // The order matters: the sender hears of the posting before the receiver runs, and the
    // receiver is asked about the sender's exact domain before its method is called.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onStatus status",
                                                 "allowDomain " + LocalConnectionMessage::domainOf(second, true),
                                                 "greet 1 two true"}));

    // Reserved names, in any case, are never sent.
    EXPECT_EQ(answer(sender, LocalConnectionNatives::kSend, {text("_chat"), text("Close")}), "false");
    // The connection is up and somebody listens, so these refusals come from the method name. The
    // next one lacks a method altogether.
    EXPECT_EQ(answer(sender, LocalConnectionNatives::kSend, {text("_chat"), text("onstatus")}), "false");
    EXPECT_EQ(answer(sender, LocalConnectionNatives::kSend, {text("_chat")}), "false");

    // Nobody listens: the post is cleared and the sender hears "error".
    g_heard.clear();
    // A missing listener is not known at the call, so send still answers "true"; the failure
    // arrives through onStatus after the next turn.
    EXPECT_EQ(answer(sender, LocalConnectionNatives::kSend, {text("_nobody"), text("greet")}), "true");
    turns(1);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onStatus error"}));
}

TEST_F(LocalConnectionManagerTest, EachListenerVersionGetsItsHeader)
{
    ScriptObject* sender = newConnection(second);
    // The manager makes the segment's layout first.
    ASSERT_NE(player->localConnectionManager(false, true), nullptr);
    struct Case {
        const char* name;
        // Contains zeros, so the literals are given with their lengths. "_new" takes 5 bytes with
        // its zero and the two "::" strings 4 each, which makes 13; the 14th is the literal's own
        // zero and ends the table.
        std::string registration;
        int32_t kind;
    };
    // A name without its "::" strings is version 1; the manager's own are 3.
    const Case cases[] = {{"version 1", std::string("_old\0", 5), 6},
                          {"version 3", std::string("_new\0::3\0::1\0", 14), 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the listener straight into the table, as another process would have left it.
        // Clearing up to the end first removes the previous round's name and leaves the zero that
        // ends the table after "_old".
        std::fill(source.memory.begin() + LocalSegmentAccessor::kTableOffset, source.memory.end(), 0);
        std::copy(c.registration.begin(), c.registration.end(),
                  source.memory.begin() + LocalSegmentAccessor::kTableOffset);
        const std::string target = c.registration.substr(0, 4);
        ASSERT_EQ(answer(sender, LocalConnectionNatives::kSend, {text(target), text("greet"), ScriptAtom::fromInt(7)}),
                  "true");
        // One turn posts the message and no connection here listens under the name, so it stays in
        // the slot to be read.
        turns(1);
        std::optional<std::vector<uint8_t>> posted = segment().peekMessage();
        ASSERT_TRUE(posted);
        AmfZeroStream reader(*player, posted->data(), int32_t(posted->size()), false);
        LocalConnectionHeader header;
        ASSERT_TRUE(LocalConnectionMessage::readHeader(reader, *player, header));
        // The kind is the listener's version plus 5: version 1 gets 6 and version 3 gets 8.
        EXPECT_EQ(header.kind, c.kind);
        EXPECT_EQ(header.target, target);
        EXPECT_EQ(header.method, "greet");
        // A kind 6 header carries the domain worked out with false, the later ones the exact one.
        EXPECT_EQ(header.domain, LocalConnectionMessage::domainOf(second, c.kind > 6));
        // Frees the slot; a message still pending would block the next round's post.
        segment().clearMessage();
    }
}

// The header has no version field of its own to check here: each case is written for one version
// and the reader must arrive at the matching kind from the values it finds. Version 2, for
// example, has to come back as kind 7.
TEST_F(LocalConnectionManagerTest, HeadersAreToldApartByTheirValuesTypes)
{
    struct Case {
        const char* name;
        LocalConnectionHeader header;
        int32_t version;
        int32_t kind;
        int32_t sandbox;
    };
    LocalConnectionHeader local;
    local.target = "_x";
    local.domain = "localhost";
    local.method = "m";
    local.sandboxType = 1;
    local.url = "file:///movies/a.swf";
    // Differs from the local header in domain and sandbox only. It is written with sandbox 0, yet
    // must be read as the application sandbox, so the reader has to take that from the domain.
    LocalConnectionHeader application = local;
    application.domain = "app#com.example";
    application.sandboxType = 0;
    const Case cases[] = {
        {"version 1", local, 1, 6, 1},
        {"version 2", local, 2, 7, 1},
        {"version 3 with the local URL", local, 3, 8, 1},
        {"version 4", local, 4, 9, 1},
        {"an application's domain", application, 3, 8, LocalConnectionMessage::kApplicationSandbox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmfZeroStream writer(*player, false);
        LocalConnectionMessage::writeHeader(writer, *player, c.header, c.version);
        ASSERT_FALSE(writer.error());
        AmfZeroStream reader(*player, writer.stream().data(), writer.stream().position(), false);
        LocalConnectionHeader read;
        ASSERT_TRUE(LocalConnectionMessage::readHeader(reader, *player, read));
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.sandboxType, c.sandbox);
        EXPECT_EQ(read.method, "m");
        // The URL survives only from kind 8 on and for sandbox 1. The application's header is kind
        // 8 and has a URL set, but its sandbox is 0, so the URL reads back empty.
        EXPECT_EQ(read.url, c.kind >= 8 && c.header.sandboxType == 1 ? c.header.url : "");
    }
    // A number where the domain goes is no header.
    AmfZeroStream writer(*player, false);
    writer.writeValue(text("_x"), false);
    writer.writeValue(ScriptAtom::fromInt(1), false);
    AmfZeroStream reader(*player, writer.stream().data(), writer.stream().position(), false);
    LocalConnectionHeader read;
    EXPECT_FALSE(LocalConnectionMessage::readHeader(reader, *player, read));
}

TEST_F(LocalConnectionManagerTest, TheReceiversDomainRulesDecide)
{
    // The receivers are built from one another, each changing as little as possible, so a row's
    // outcome can be put down to that difference. Superdomain and exact domain differ here, which
    // lets the rows show which of the two was compared.
    LocalConnectionReceiver remote;
    remote.hasContext = true;
    remote.swfVersion = 10;
    remote.sandboxType = kSandboxRemote;
    remote.superDomain = "first.test";
    remote.exactDomain = "movies.first.test";
    LocalConnectionReceiver exactRemote = remote;
    exactRemote.usesExactDomain = true;
    LocalConnectionReceiver secureExact = exactRemote;
    secureExact.https = true;
    LocalConnectionReceiver localFile = remote;
    localFile.sandboxType = kSandboxLocalWithFile;
    localFile.superDomain = localFile.exactDomain = "localhost";

    struct Case {
        const char* name;
        int32_t kind;
        std::string domain;
        bool exact;
        bool https;
        int32_t sandbox;
        LocalConnectionReceiver receiver;
        // Three states: yes, no, and empty for a receiver without the handler, where the built-in
        // rules decide.
        std::optional<bool> answer;
        bool allowed;
        std::string asked;
    };
    // A handler's yes is final for a remote receiver, but local content still refuses it from a
    // kind 8 sender and accepts it from kind 6. Without a handler, domain and sandbox must both
    // match: "movies.first.test" passes from sandbox 0 and fails from 2. Sandbox 3 passes with
    // another domain. If neither side is exact, "other.first.test" matches through "first.test". A
    // kind 6 sender fails against an exact receiver even with the same domain, unless it is
    // "localhost".
    const Case cases[] = {
        {"a yes", 8, "games.second.test", true, false, 0, exactRemote, true, true, "allowDomain"},
        {"a no", 8, "games.second.test", true, false, 0, exactRemote, false, false, "allowDomain"},
        {"a yes to local content from the web", 8, "games.second.test", true, false, 0, localFile, true, false,
         "allowDomain"},
        {"a yes to local content without network", 8, "localhost", true, false, 2, localFile, true, false,
         "allowDomain"},
        {"a yes to an old sender", 6, "games.second.test", true, false, 0, localFile, true, true, "allowDomain"},
        {"no handler: the same exact domain", 8, "movies.first.test", true, false, 0, exactRemote, std::nullopt, true,
         "allowDomain"},
        {"no handler: another domain", 8, "games.second.test", true, false, 0, exactRemote, std::nullopt, false,
         "allowDomain"},
        {"no handler: another sandbox", 8, "movies.first.test", true, false, 2, exactRemote, std::nullopt, false,
         "allowDomain"},
        {"no handler: a trusted sender", 8, "localhost", true, false, 3, exactRemote, std::nullopt, true,
         "allowDomain"},
        {"no handler: the same superdomain", 8, "other.first.test", false, false, 0, remote, std::nullopt, true,
         "allowDomain"},
        {"no handler: an old sender in exact mode", 6, "movies.first.test", true, false, 0, exactRemote, std::nullopt,
         false, "allowDomain"},
        {"no handler: an old sender from localhost", 6, "localhost", true, false, 0, exactRemote, std::nullopt, true,
         "allowDomain"},
        {"a plain sender to a secure receiver", 8, "movies.first.test", true, false, 0, secureExact, std::nullopt,
         false, "allowInsecureDomain"},
        {"a secure sender to a secure receiver", 8, "movies.first.test", true, true, 0, secureExact, std::nullopt,
         true, "allowDomain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalConnectionHeader header;
        header.kind = c.kind;
        header.domain = c.domain;
        header.exactDomain = c.exact;
        header.https = c.https;
        header.sandboxType = c.sandbox;
        std::string asked;
        const bool allowed = LocalConnectionMessage::senderAllowed(
            header, c.receiver, [&](const char* method, const std::string&) {
                // Remembers the last method asked for. It is set in each row, with or without an
                // answer, so an empty name would mean the receiver was not asked at all.
                asked = method;
                return c.answer;
            });
        EXPECT_EQ(allowed, c.allowed);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(LocalConnectionManagerTest, TheSlotHoldsAtMostItsBytes)
{
    ScriptObject* sender = newConnection(second);
    LocalConnectionManager* manager = player->localConnectionManager(false, true);
    // The limit is inclusive: a message of exactly the slot's size is queued and one byte more is
    // refused.
    EXPECT_TRUE(manager->queue(*sender, std::vector<uint8_t>(LocalSegmentAccessor::kMessageBytes, 0), 3, 10, 0));
    EXPECT_FALSE(manager->queue(*sender, std::vector<uint8_t>(LocalSegmentAccessor::kMessageBytes + 1, 0), 3, 10, 0));
    // The text alone is as long as the slot, so the header and the value's own marker and length
    // push the message over. That is known at the call, hence "false" at once and not an onStatus
    // later.
    EXPECT_EQ(answer(sender, LocalConnectionNatives::kSend,
                     {text("_x"), text("m"), text(std::string(LocalSegmentAccessor::kMessageBytes, 'a'))}),
              "false");
    EXPECT_EQ(manager->queuedCount(), 1u);
}

TEST_F(LocalConnectionManagerTest, TheSegmentKindIsFixedByTheFirstUse)
{
    WarningHook hook;
    player->legacy().setDebuggerHook(&hook);
    ScriptObject* object = newConnection(first);
    EXPECT_EQ(answer(object, LocalConnectionNatives::kIsPerUserGet), "false");
    // Before the first use the kind may be changed back and forth without a warning.
    call(object, LocalConnectionNatives::kIsPerUserSet, {ScriptAtom::fromBool(true)});
    call(object, LocalConnectionNatives::kIsPerUserSet, {ScriptAtom::fromBool(false)});
    EXPECT_TRUE(hook.warnings.empty());
    // Closing an object that never connected already counts as a use and fixes the kind at false.
    call(object, LocalConnectionNatives::kClose);
    // Setting the value it already has is no change and draws no warning. The next call does ask
    // for a change: it is ignored, with the one warning expected below.
    call(object, LocalConnectionNatives::kIsPerUserSet, {ScriptAtom::fromBool(false)});
    call(object, LocalConnectionNatives::kIsPerUserSet, {ScriptAtom::fromBool(true)});
    EXPECT_EQ(answer(object, LocalConnectionNatives::kIsPerUserGet), "false");
    EXPECT_EQ(hook.warnings, (std::vector<int32_t>{LocalConnectionNatives::kPerUserLockedWarning}));
}

TEST_F(LocalConnectionManagerTest, WithoutASegmentNothingConnectsAndMessagesFail)
{
    // Set before a connection exists, so that no manager gets a segment.
    source.present = false;
    ScriptObject* receiver = newConnection(first);
    EXPECT_EQ(answer(receiver, LocalConnectionNatives::kConnect, {text("_chat")}), "false");
    ScriptObject* sender = newConnection(second);
    // Connecting needs the table at once and fails at the call, but sending only queues and still
    // answers "true"; the error comes with the turn.
    EXPECT_EQ(answer(sender, LocalConnectionNatives::kSend, {text("_chat"), text("greet")}), "true");
    turns(1);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onStatus error"}));
    // The failed message is dropped, not kept for another try.
    EXPECT_EQ(player->localConnectionManager(false, false)->queuedCount(), 0u);
}

} // namespace
} // namespace coreplayer::localtest
