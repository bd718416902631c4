// The older engine's XMLSocket against peers on 127.0.0.1 that the tests
// start: what connect refuses and the deadline it sets on the player's
// clock, the sandbox check it asks, messages cut at zero bytes across
// packets and decoded by the movie's version, send's bytes, who hears a
// close, failures held until the deadline, the administrator's socket
// switch and the cap on a message that never ends.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Eventually.h"
#include "LoopbackSocketServer.h"
#include "platform/ios/system/SocketPeerConnection.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/net/UrlAccessFixture.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/player/PlayerSeams.h"
#include "player/core/player/ObjectAccess.h"
#include "player/net/policy/PolicyFileManager.h"
#include "player/net/socket/OlderXMLSocketConnection.h"
#include "player/net/socket/OlderXMLSocketNatives.h"
#include "player/net/socket/XMLSocketDeadlines.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using Natives = OlderXMLSocketNatives;
using vyr::LoopbackSocketServer;

// What the script handlers heard, in order, one string per call. It is global because a call
// handler is a plain function pointer and can capture nothing. Tests clear it between cases, since
// some handlers and waits go by its length.
std::vector<std::string> g_heard;

// Copies the text before freeing it, as valueToCString hands over memory that the caller returns
// with systemFree. A missing argument or null text gives "", so the entry then ends in a space, as
// in "onConnect ".
std::string textOfArgument(NativeCallInfo* call)
{
    if (call->argc < 1)
        return "";
    char* text = LegacyConversions::valueToCString(*call->player, call->args[0]);
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

void heardConnect(NativeCallInfo* call) { g_heard.push_back("onConnect " + textOfArgument(call)); }
void heardData(NativeCallInfo* call) { g_heard.push_back("onData " + textOfArgument(call)); }
// Adds no argument and so no trailing space; the tests compare the entry with exactly "onClose".
void heardClose(NativeCallInfo* call) { g_heard.push_back("onClose"); }

// The method the handlers below call on the object they hear from.
void callOnSelf(NativeCallInfo* call, uint32_t method, std::vector<ScriptAtom> arguments)
{
    // The vector is taken by value, so info.args stays valid for the whole dispatch. thisValue
    // comes from the handler's own call, which makes this a method call by the script on the
    // socket that is reporting to it.
    NativeCallInfo info{};
    info.player = call->player;
    info.argc = int32_t(arguments.size());
    info.args = arguments.data();
    info.result = ScriptAtom::undefined();
    info.thisValue = call->thisValue;
    info.methodIndex = method;
    OlderXMLSocketNatives::dispatch(&info);
}

void closeOnConnect(NativeCallInfo* call)
{
    // Recorded before the close, so the list keeps the right order if closing reports something
    // too.
    heardConnect(call);
    callOnSelf(call, OlderXMLSocketNatives::kClose, {});
}

void closeOnFirstData(NativeCallInfo* call)
{
    heardData(call);
    // The count is taken after heardData has added its entry, so it is 1 just for the first entry
    // since the list was cleared. A test using this handler must clear "onConnect true" first, or
    // the count starts at 2 and the close is not made.
    if (g_heard.size() == 1)
        callOnSelf(call, OlderXMLSocketNatives::kClose, {});
}

void connectOnFirstData(NativeCallInfo* call)
{
    heardData(call);
    CorePlayer& player = *call->player;
    // Guarded like closeOnFirstData. The new attempt stops at its sandbox check, which the test
    // leaves unanswered, so port 1024 is not contacted and the object stays at kCheckPendingKind.
    if (g_heard.size() == 1)
        callOnSelf(call, OlderXMLSocketNatives::kConnect,
                   {ScriptAtom::fromUtf8(player, "127.0.0.1", 8), ScriptAtom::fromDouble(player, 1024)});
}

void connectOnConnect(NativeCallInfo* call)
{
    heardConnect(call);
    CorePlayer& player = *call->player;
    // No guard on the count is needed while the new check stays unanswered and the clock stands
    // still: nothing then reports a second onConnect.
    callOnSelf(call, OlderXMLSocketNatives::kConnect,
               {ScriptAtom::fromUtf8(player, "127.0.0.1", 8), ScriptAtom::fromDouble(player, 1024)});
}

// Code of one sandbox running: the objects it makes belong to it.
class SandboxScope : public ExecutionScope {
public:
    // Keeps a bare pointer, so the context must outlive the scope.
    explicit SandboxScope(const SecurityContext* context) : m_context(context) {}
    int32_t actionSwfVersion() const override { return 8; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

// A player whose clock the test sets.
class ClockPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // Deadlines pass just when a test adds to now, however long the real network takes. With now
    // at 1000, a timeout of 5000 ends at 6000.
    int32_t getTimer() override { return now; }
    int32_t now = 1000;
};

// Real socket connections of the player's task list.
class SocketFactory : public ComponentFactory {
public:
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    BufferedConnection* createSocketConnection(CorePlayer& player, SocketConnectionEvents& events, int) override
    {
        // The connection is given the player's task list, which turn() services through
        // serviceAsync.
        return new vyr::SocketPeerConnection(events, player.globals()->asyncTasks(), &player);
    }
};

// What a peer heard and what it should answer, shared with its thread.
struct PeerScript {
    // Guards received, which the peer's thread appends to while the test may read it. The replies
    // are read without it, so they must be set before the server starts.
    std::mutex lock;
    std::string received;
    std::vector<std::string> replies;
    std::atomic<bool> closeAfterReplies{false};
    std::atomic<bool> done{false};
};

// Reads until a zero byte, sends the replies, then closes at once or when
// the player does.
void scriptedPeer(PeerScript& script, LoopbackSocketServer::Connection& connection)
{
    for (std::string bytes = connection.receiveSome(); !bytes.empty(); bytes = connection.receiveSome()) {
        // Held for the loop body alone: it is released before the next receiveSome, which can
        // block, so a test can read received while the peer waits.
        std::lock_guard<std::mutex> hold(script.lock);
        script.received += bytes;
        // Looking at the latest chunk is enough, since the first chunk with a zero byte ends the
        // loop. Tests must therefore send something before any reply comes back.
        if (bytes.find('\0') != std::string::npos)
            break;
    }
    for (const std::string& reply : script.replies) {
        connection.send(reply);
        // Spaces the replies out so that they tend to arrive as separate reads; sent back to back
        // they could merge, and a message split across packets would go untested.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Waits for more bytes or for the player's close. Returning at once would end the connection
    // and the player would hear onClose, which is what closeAfterReplies asks for.
    if (!script.closeAfterReplies)
        connection.receiveSome();
    script.done = true;
}

class OlderXMLSocketTest : public PlayerFixture {
protected:
    // clock and the fixture's player are one object, kept under its own type so that tests can set
    // now.
    CorePlayer* makePlayer() override { return clock = new ClockPlayer(globals.get(), gc, nullptr); }

    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_heard.clear();
        player->setComponentFactory(new SocketFactory());
        // The recorder takes the place of real policy files: a connect stays pending until
        // answerCheck or the deadline settles it.
        player->seams().policyFileChecks = &checks;
        movieContext = player->securityContexts().createContext(
            UrlResolution::fromString("http://127.0.0.1/movie.swf", nullptr), kSandboxRemote, 8, false, false);
    }
    // Lets go of held checks and kept atoms while the player and collector still exist, so the
    // base teardown has to come last. The settings that a test may have changed are put back too.
    void TearDown() override
    {
        checks.releaseAll();
        for (ScriptAtom& slot : kept)
            slot.clear();
        kept.clear();
        globals->settings.disableSockets = false;
        globals->settings.socketHosts.clear();
        player->seams().policyFileChecks = nullptr;
        PlayerFixture::TearDown();
    }

    // held: whether the test keeps the object from the collector.
    ScriptObject* newSocket(bool held = true)
    {
        // Objects take the sandbox of the code that makes them.
        SandboxScope making(movieContext);
        player->setExecutionScope(&making);
        ScriptObject* object = ScriptObject::create(*player, 0);
        // The scope is a local of this function, so the player must forget it before the return or
        // it would keep a dangling pointer. The handler functions below are made after this and
        // get no sandbox from it; the socket object is the one that needs it.
        player->setExecutionScope(nullptr);
        if (held) {
            kept.emplace_back(ScriptAtom::undefined());
            kept.back().setObject(object);
        }
        using Handler = void (*)(NativeCallInfo*);
        for (auto [name, handler] : {std::pair<const char*, Handler>{"onConnect", heardConnect},
                                     std::pair<const char*, Handler>{"onData", heardData},
                                     std::pair<const char*, Handler>{"onClose", heardClose}}) {
            ScriptObject* function = ScriptObject::create(*player, 0);
            function->setCallHandler(handler);
            object->setVariable(player->internAtom(name), ScriptAtom::fromObject(function), 0);
        }
        return object;
    }
    ScriptAtom text(const char* value) { return ScriptAtom::fromUtf8(*player, value, 8); }
    ScriptAtom number(double value) { return ScriptAtom::fromDouble(*player, value); }

    // The test's way into the natives, with the object given explicitly instead of taken from a
    // running call. The result starts as undefined, so a method that sets none returns that.
    ScriptAtom call(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments = {})
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(self);
        info.methodIndex = method;
        Natives::dispatch(&info);
        return info.result;
    }
    // The port is a double, as script numbers are, so tests can pass values outside the port
    // range, such as 70000 or -5.
    ScriptAtom connect(ScriptObject* self, ScriptAtom host, double port) { return call(self, Natives::kConnect, {host, number(port)}); }

    // Answers the oldest waiting sandbox check.
    void answerCheck(bool allowed)
    {
        // A failed assertion leaves this helper alone, not the calling test, which then runs on
        // with its check unanswered.
        ASSERT_FALSE(checks.held.empty());
        PolicyCheckRequest* request = checks.held.front();
        // Taken off the list before complete(), so that code run by the answer finds the list
        // without the finished request, and a check it adds cannot upset the erase.
        checks.held.erase(checks.held.begin());
        request->complete(allowed);
    }

    // One turn of the network timer: connections, messages, deadlines.
    void turn()
    {
        player->deliverStreamData();
        player->serviceAsync(0);
        player->networkHandlers().pollAll();
        // The recorder leaves this pointer unused; it matters to the test that installs the
        // player's own policy files.
        if (PolicyFileManager* files = player->policyFiles())
            files->service();
    }
    bool heard(const std::string& last)
    {
        // Compares the last entry alone, after a whole turn. An entry followed by another in the
        // same turn would be missed, so callers wait for the final one they expect: "onData cd",
        // not "onData a".
        return eventually([&] {
            turn();
            return !g_heard.empty() && g_heard.back() == last;
        });
    }
    // Gives the absolute time on the player's clock, or -1 when the object has no record.
    int64_t deadlineOf(ScriptObject* object) { return XMLSocketDeadlines::of(*player).deadlineOf(*object); }

    ClockPlayer* clock = nullptr;
    SecurityContext* movieContext = nullptr;
    RecordingPolicyFiles checks;
    // Keeps the test's objects reachable for the collector, as a bare pointer in a test is not
    // meant to be what holds them.
    std::vector<ScriptAtom> kept;
};

TEST_F(OlderXMLSocketTest, ConnectRefusesBadArgumentsAndSetsTheDeadline)
{
    ScriptObject* socket = newSocket();
    const ScriptAtom no = ScriptAtom::fromBool(false);
    EXPECT_EQ(call(socket, Natives::kConnect, {text("127.0.0.1")}), no) << "one argument";
    // Above 65535 the number must be refused, not cut to 16 bits: 70000 would turn into 4464, a
    // usable port, and 65536 into 0.
    EXPECT_EQ(connect(socket, text("127.0.0.1"), 70000), no);
    EXPECT_EQ(connect(socket, text("127.0.0.1"), 65536), no);
    EXPECT_EQ(connect(socket, text("127.0.0.1"), -5), no) << "no peer listens below port 1";
    EXPECT_EQ(connect(socket, text("127.0.0.1"), 0), no);
    // Made outside a SandboxScope, so it has no context to check against, although its host and
    // port are good. It is kept by hand because newSocket is not used.
    ScriptObject* stranger = ScriptObject::create(*player, 0);
    kept.emplace_back(ScriptAtom::undefined());
    kept.back().setObject(stranger);
    EXPECT_EQ(connect(stranger, text("127.0.0.1"), 1024), no) << "no sandbox";
    // Refusals show in the return value alone: no check is asked and no handler is called.
    EXPECT_TRUE(checks.held.empty());
    EXPECT_TRUE(g_heard.empty());

    // afterNow is added to a clock of 1000. A missing timeout gives 21000, a timeout of 100 is
    // lifted to 250 and gives 1250, and -1 gives 601000.
    const struct {
        const char* label;
        bool set;
        double timeout;
        int64_t afterNow;
    } timeouts[] = {
        {"missing", false, 0, 20000},
        {"100 is raised to 250", true, 100, 250},
        {"-1 reads as the longest", true, -1, 600000},
        {"5000", true, 5000, 5000},
    };
    for (const auto& c : timeouts) {
        SCOPED_TRACE(c.label);
        // A fresh object for each case, so no earlier timeout variable or deadline record carries
        // over.
        ScriptObject* timed = newSocket();
        if (c.set)
            timed->setVariable(player->internAtom("timeout"), number(c.timeout), 0);
        clock->now = 1000;
        EXPECT_EQ(connect(timed, text("127.0.0.1"), 1024), ScriptAtom::fromBool(true));
        EXPECT_EQ(deadlineOf(timed), 1000 + c.afterNow);
        // The recorder has not answered, so the object waits at the check and no connection is
        // opened.
        EXPECT_EQ(timed->kind(), Natives::kCheckPendingKind);
    }
}

TEST_F(OlderXMLSocketTest, TheCheckNamesTheMoviesHostWhenNoneIsGiven)
{
    // An empty string, null and undefined count alike as no host, so each of the three checks
    // names the movie's own.
    for (const ScriptAtom host : {text(""), ScriptAtom::null(), ScriptAtom::undefined()}) {
        ScriptObject* socket = newSocket();
        EXPECT_EQ(connect(socket, host, 1024), ScriptAtom::fromBool(true));
    }
    // An IPv6 literal gets brackets in the URL; without them "::1:2000" would not show where the
    // address ends and the port begins.
    ScriptObject* literal = newSocket();
    EXPECT_EQ(connect(literal, text("::1"), 2000), ScriptAtom::fromBool(true));
    EXPECT_EQ(checks.targets, (std::vector<std::string>{"xmlsocket://127.0.0.1:1024", "xmlsocket://127.0.0.1:1024",
                                                        "xmlsocket://127.0.0.1:1024", "xmlsocket://[::1]:2000"}));
}

// Only a host name or an address literal is connected to: what the
// sandbox's URL reads as the host is then the host the socket reaches.
TEST_F(OlderXMLSocketTest, HostsThatAreNoNameNorAddressAreRefused)
{
    const struct {
        const char* host;
        bool accepted;
    } cases[] = {
        {"a@b", false},         {"h:80", false},        {"h/x", false},    {"h x", false},
        {"h?x", false},         {"h#x", false},         {"h\\x", false},   {"h%2fx", false},
        {"my-host_1.example", true}, {"127.0.0.1", true}, {"::1", true},     {"[::1]", true},
        {"b\xc3\xbc" "cher.example", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        checks.targets.clear();
        ScriptObject* socket = newSocket();
        EXPECT_EQ(connect(socket, text(c.host), 1024), ScriptAtom::fromBool(c.accepted));
        // A refused host must not reach the sandbox check at all. The targets are cleared for each
        // case, so the count is this host's alone.
        EXPECT_EQ(checks.targets.size(), c.accepted ? 1u : 0u);
    }
}

TEST_F(OlderXMLSocketTest, MessagesSendAndCloseWithAPeer)
{
    PeerScript script;
    // Explicit lengths keep the zero bytes, where a plain literal would stop at the first. The
    // player holds "a", gets its end and all of "b" with the second reply, holds "c", and
    // completes "cd" with the third.
    script.replies = {"a", std::string("\0b\0c", 4), std::string("d\0", 2)};
    // Declared after the script, so it is destroyed first: the peer's code uses the script by
    // reference. The other tests keep this order too.
    LoopbackSocketServer server([&](LoopbackSocketServer::Connection& c) { scriptedPeer(script, c); });
    ScriptObject* socket = newSocket();
    ASSERT_EQ(connect(socket, text("127.0.0.1"), server.port()), ScriptAtom::fromBool(true));
    answerCheck(true);
    // The granted check moves the object on within complete() itself, before any turn.
    EXPECT_EQ(socket->kind(), Natives::kConnectionKind);
    ASSERT_TRUE(heard("onConnect true"));
    EXPECT_EQ(deadlineOf(socket), -1) << "the record goes with the result";
    // The arguments go out joined, with one zero byte at the end: three bytes in all. That zero
    // also sets the peer replying, so no onData can come before this call.
    call(socket, Natives::kSend, {text("a"), text("b")});
    ASSERT_TRUE(heard("onData cd"));
    {
        std::lock_guard<std::mutex> hold(script.lock);
        EXPECT_EQ(script.received, std::string("ab\0", 3));
    }
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onConnect true", "onData a", "onData b", "onData cd"}))
        << "a zero byte ends each message, across packets";
    call(socket, Natives::kClose);
    // The close has to reach the peer's last receiveSome before done is set, so this waits for the
    // far end and not just for the player's state.
    EXPECT_TRUE(eventually([&] {
        turn();
        return script.done.load();
    }));
    // Extra turns give an unwanted onClose the chance to show before the list is looked at.
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_EQ(g_heard.back(), "onData cd") << "the script's close calls no onClose";
    EXPECT_EQ(socket->nativeData(), nullptr);
}

// With the player's own policy files, the check asks the peer's socket
// policy server, which grants the port, before the connection opens.
TEST_F(OlderXMLSocketTest, ThePeerAnswersThePolicyRequestFirst)
{
    PeerScript script;
    script.replies = {std::string("ok\0", 3)};
    std::mutex lock;
    std::vector<std::string> policyRequests;
    LoopbackSocketServer server([&](LoopbackSocketServer::Connection& c) {
        const std::string first = c.receiveSome();
        // One server plays both roles on one port, and the first bytes of each connection tell
        // which. With position 0, rfind matches at the start alone.
        if (first.rfind("<policy-file-request/>", 0) == 0) {
            {
                std::lock_guard<std::mutex> hold(lock);
                policyRequests.push_back(first);
            }
            // The zero byte is appended as a string of its own, since the literal's terminator is
            // not part of what is sent.
            c.send("<?xml version=\"1.0\"?><cross-domain-policy><allow-access-from domain=\"*\" "
                   "to-ports=\"*\"/></cross-domain-policy>" + std::string(1, '\0'));
            return;
        }
        {
            std::lock_guard<std::mutex> hold(script.lock);
            script.received = first;
        }
        for (const std::string& reply : script.replies)
            c.send(reply);
        c.receiveSome();
        script.done = true;
    });
    // The recorder has to go first, so that the check is asked of the player's own policy files.
    // The master port is then pointed at this server, before connect starts the request.
    player->seams().policyFileChecks = nullptr;
    player->installPolicyFiles();
    player->policyFiles()->setMasterPort(server.port());
    ScriptObject* socket = newSocket();
    ASSERT_EQ(connect(socket, text("127.0.0.1"), server.port()), ScriptAtom::fromBool(true));
    // Nobody calls answerCheck here: the pending check is settled by the turns inside heard().
    EXPECT_EQ(socket->kind(), Natives::kCheckPendingKind);
    ASSERT_TRUE(heard("onConnect true"));
    {
        std::lock_guard<std::mutex> hold(lock);
        ASSERT_EQ(policyRequests.size(), 1u);
        // The 22 characters of the request and its closing zero byte make 23.
        EXPECT_EQ(policyRequests[0], std::string("<policy-file-request/>\0", 23));
    }
    call(socket, Natives::kSend, {text("x")});
    ASSERT_TRUE(heard("onData ok"));
    call(socket, Natives::kClose);
}

TEST_F(OlderXMLSocketTest, ThePeersCloseCallsOnClose)
{
    PeerScript script;
    script.replies = {std::string("bye\0", 4)};
    // Set before the server starts. The peer then returns after its reply, which ends the
    // connection from its side.
    script.closeAfterReplies = true;
    LoopbackSocketServer server([&](LoopbackSocketServer::Connection& c) { scriptedPeer(script, c); });
    ScriptObject* socket = newSocket();
    ASSERT_EQ(connect(socket, text("127.0.0.1"), server.port()), ScriptAtom::fromBool(true));
    answerCheck(true);
    ASSERT_TRUE(heard("onConnect true"));
    call(socket, Natives::kSend, {text("hi")});
    ASSERT_TRUE(heard("onClose"));
    // The message that came before the end is still delivered, and ahead of onClose.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onConnect true", "onData bye", "onClose"}));
}

TEST_F(OlderXMLSocketTest, MessagesDecodeByTheMoviesVersion)
{
    // Units without a zero byte: a zero ends the message whatever came before.
    const std::string littleEndian = std::string("\xff\xfe\xe5\x65\x2c\x67", 6) + std::string(1, '\0');
    for (const int32_t version : {6, 5}) {
        SCOPED_TRACE(version);
        g_heard.clear();
        // Set before connecting and receiving, as the version decides how the same bytes are read.
        movie.version = version;
        PeerScript script;
        script.replies = {littleEndian};
        LoopbackSocketServer server([&](LoopbackSocketServer::Connection& c) { scriptedPeer(script, c); });
        ScriptObject* socket = newSocket();
        ASSERT_EQ(connect(socket, text("127.0.0.1"), server.port()), ScriptAtom::fromBool(true));
        answerCheck(true);
        ASSERT_TRUE(heard("onConnect true"));
        call(socket, Natives::kSend, {text("go")});
        // Waits by count, because the expected text differs between the versions: onConnect is the
        // first entry and the message the second.
        ASSERT_TRUE(eventually([&] {
            turn();
            return g_heard.size() == 2;
        }));
        // For version 6 the leading ff fe marks little-endian UTF-16, so e5 65 is the unit 0x65e5,
        // which is e6 97 a5 in UTF-8. Version 5 hands on all six bytes, mark included.
        EXPECT_EQ(g_heard[1], version == 6 ? "onData \xe6\x97\xa5\xe6\x9c\xac" : "onData \xff\xfe\xe5\x65\x2c\x67")
            << "SWF 5 takes the bytes as they are";
        call(socket, Natives::kClose);
    }
}

TEST_F(OlderXMLSocketTest, FailuresWaitForTheDeadline)
{
    // A port nothing listens on: the listener is gone before the connect.
    int32_t closedPort = 0;
    {
        LoopbackSocketServer gone([](LoopbackSocketServer::Connection&) {});
        closedPort = gone.port();
    }
    ScriptObject* refused = newSocket();
    refused->setVariable(player->internAtom("timeout"), number(1000), 0);
    ASSERT_EQ(connect(refused, text("127.0.0.1"), closedPort), ScriptAtom::fromBool(true));
    answerCheck(true);
    // Waits until the refusal has reached the socket, which may show as no connection, no socket
    // or a closed one. Without this the silence checked below could just mean that the attempt was
    // still under way.
    ASSERT_TRUE(eventually([&] {
        turn();
        OlderXMLSocketConnection* connection = OlderXMLSocketConnection::of(*refused);
        return !connection || !connection->socket() || connection->socket()->mode() == BufferedConnection::kClosed;
    }));
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_TRUE(g_heard.empty()) << "the refusal waits for the deadline";
    // Connected at 1000 with a timeout of 1000, so the deadline is 2000. At exactly 2000 nothing
    // is reported; at 2001 it has passed.
    clock->now += 1000;
    turn();
    EXPECT_TRUE(g_heard.empty()) << "a deadline not yet passed";
    clock->now += 1;
    turn();
    EXPECT_EQ(g_heard, std::vector<std::string>{"onConnect false"});

    // A denied check is held the same way.
    g_heard.clear();
    ScriptObject* denied = newSocket();
    ASSERT_EQ(connect(denied, text("127.0.0.1"), 1024), ScriptAtom::fromBool(true));
    answerCheck(false);
    turn();
    EXPECT_TRUE(g_heard.empty());
    // No timeout is set here, so the default counts from the clock's present value; the extra 1
    // takes it past the deadline.
    clock->now += Natives::kDefaultTimeoutMs + 1;
    turn();
    EXPECT_EQ(g_heard, std::vector<std::string>{"onConnect false"});

    // A check never answered is cancelled at the deadline.
    g_heard.clear();
    ScriptObject* silent = newSocket();
    ASSERT_EQ(connect(silent, text("127.0.0.1"), 1024), ScriptAtom::fromBool(true));
    clock->now += Natives::kDefaultTimeoutMs + 1;
    turn();
    EXPECT_EQ(g_heard, std::vector<std::string>{"onConnect false"});
    EXPECT_EQ(silent->kind(), ScriptObject::kObjectKind);
    // The recorder still holds the request although its deadline has passed, so this answer comes
    // after onConnect false was reported.
    answerCheck(true);
    turn();
    EXPECT_EQ(silent->nativeData(), nullptr) << "a late answer opens nothing";
    EXPECT_EQ(g_heard.size(), 1u);
}

TEST_F(OlderXMLSocketTest, DisabledSocketsFailAtTheDeadline)
{
    globals->settings.disableSockets = true;
    ScriptObject* socket = newSocket();
    // connect returns true although the attempt is bound to fail; the script learns of it from
    // onConnect.
    EXPECT_EQ(connect(socket, text("127.0.0.1"), 1024), ScriptAtom::fromBool(true));
    EXPECT_TRUE(checks.held.empty()) << "no check is asked";
    turn();
    EXPECT_TRUE(g_heard.empty());
    clock->now += Natives::kDefaultTimeoutMs + 1;
    turn();
    EXPECT_EQ(g_heard, std::vector<std::string>{"onConnect false"});

    // disableSockets stays on, so the list alone lets this host through. The count of 1 is this
    // connect's check, as the first one asked none.
    globals->settings.socketHosts = {"127.0.0.1"};
    ScriptObject* listed = newSocket();
    EXPECT_EQ(connect(listed, text("127.0.0.1"), 1024), ScriptAtom::fromBool(true));
    EXPECT_EQ(checks.held.size(), 1u) << "a listed host is checked as usual";
}

TEST_F(OlderXMLSocketTest, AMessageThatNeverEndsClosesTheConnection)
{
    PeerScript script;
    script.replies = {std::string(64, 'x')};
    LoopbackSocketServer server([&](LoopbackSocketServer::Connection& c) { scriptedPeer(script, c); });
    ScriptObject* socket = newSocket();
    ASSERT_EQ(connect(socket, text("127.0.0.1"), server.port()), ScriptAtom::fromBool(true));
    answerCheck(true);
    ASSERT_TRUE(heard("onConnect true"));
    // The limit belongs to the connection, which exists once the check is granted. It is set
    // before the send because the peer replies after that: 64 bytes without a zero then run past
    // 16.
    OlderXMLSocketConnection::of(*socket)->setMessageLimit(16);
    call(socket, Natives::kSend, {text("go")});
    ASSERT_TRUE(heard("onClose"));
    EXPECT_EQ(socket->nativeData(), nullptr) << "the connection is gone";
    // The unfinished text is dropped, not delivered as a message: there is no onData between the
    // two entries.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onConnect true", "onClose"}));
}

// A close while connecting reports the failure at once when the deadline
// record already holds one; the script closing or connecting again from
// that onConnect leaves no connection behind (the leak check at the
// program's end sees one that is never deleted).
TEST_F(OlderXMLSocketTest, TheScriptReenteringFromTheFailureOfItsCloseLeavesNothing)
{
    LoopbackSocketServer server([](LoopbackSocketServer::Connection& c) { c.receiveSome(); });
    using Handler = void (*)(NativeCallInfo*);
    // A script that closes ends at kConnectionKind with no connection behind it; one that connects
    // again ends waiting for the new check.
    const struct {
        const char* label;
        Handler onConnect;
        int32_t kindAfter;
    } cases[] = {
        {"close from onConnect", closeOnConnect, Natives::kConnectionKind},
        {"connect from onConnect", connectOnConnect, Natives::kCheckPendingKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        g_heard.clear();
        ScriptObject* socket = newSocket();
        ASSERT_EQ(connect(socket, text("127.0.0.1"), 1024), ScriptAtom::fromBool(true));
        // The denial leaves a failure in the deadline record. The second connect needs it there,
        // so the clock must not move in between.
        answerCheck(false);
        EXPECT_TRUE(g_heard.empty()) << "the first failure waits for the deadline";
        ASSERT_EQ(connect(socket, text("127.0.0.1"), server.port()), ScriptAtom::fromBool(true));
        answerCheck(true);
        OlderXMLSocketConnection* connection = OlderXMLSocketConnection::of(*socket);
        ASSERT_NE(connection, nullptr);
        // Read before any turn, which could finish the connection to the local server and take the
        // close down another path.
        const int32_t mode = connection->socket()->mode();
        ASSERT_TRUE(mode != BufferedConnection::kClosed && mode != BufferedConnection::kOpen) << "still connecting";
        ScriptObject* handler = ScriptObject::create(*player, 0);
        handler->setCallHandler(c.onConnect);
        // Replaces the handler from newSocket just before the close, so that the close is what
        // calls it.
        socket->setVariable(player->internAtom("onConnect"), ScriptAtom::fromObject(handler), 0);
        call(socket, Natives::kClose);
        // One entry alone: neither the nested close nor the nested connect makes a second report.
        EXPECT_EQ(g_heard, std::vector<std::string>{"onConnect false"});
        EXPECT_EQ(socket->kind(), c.kindAfter);
        EXPECT_EQ(OlderXMLSocketConnection::of(*socket), nullptr);
        // The connecting case leaves its new check in the list. Left there it would be the oldest,
        // and the next case's answerCheck would answer it instead of its own.
        checks.releaseAll();
    }
}

// Closing or connecting again from onData drops the rest of the packet's
// messages; the old connection goes once the read ends.
TEST_F(OlderXMLSocketTest, TheScriptLeavingFromOnDataHearsNoLaterMessage)
{
    using Handler = void (*)(NativeCallInfo*);
    const struct {
        const char* label;
        Handler onData;
        int32_t kindAfter;
    } cases[] = {
        {"close from onData", closeOnFirstData, Natives::kConnectionKind},
        {"connect from onData", connectOnFirstData, Natives::kCheckPendingKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        g_heard.clear();
        PeerScript script;
        // Three whole messages in one send, so that b and c are likely to be waiting in the same
        // read while the handler for a runs.
        script.replies = {std::string("a\0b\0c\0", 6)};
        LoopbackSocketServer server([&](LoopbackSocketServer::Connection& peer) { scriptedPeer(script, peer); });
        ScriptObject* socket = newSocket();
        ASSERT_EQ(connect(socket, text("127.0.0.1"), server.port()), ScriptAtom::fromBool(true));
        answerCheck(true);
        ASSERT_TRUE(heard("onConnect true"));
        // The handlers used here act when the list holds one entry, so "onConnect true" has to go
        // first.
        g_heard.clear();
        ScriptObject* handler = ScriptObject::create(*player, 0);
        handler->setCallHandler(c.onData);
        socket->setVariable(player->internAtom("onData"), ScriptAtom::fromObject(handler), 0);
        call(socket, Natives::kSend, {text("go")});
        ASSERT_TRUE(eventually([&] {
            turn();
            return !g_heard.empty();
        }));
        // More turns let a late b or c appear, and let the old connection be cleared away.
        for (int i = 0; i < 5; ++i)
            turn();
        EXPECT_EQ(g_heard, std::vector<std::string>{"onData a"});
        EXPECT_EQ(socket->kind(), c.kindAfter);
        EXPECT_EQ(OlderXMLSocketConnection::of(*socket), nullptr);
        checks.releaseAll();
    }
}

// A socket nothing holds, connected or with its check pending; only its
// hidden address stays, so the collector's scan of the stack cannot keep it.
class UnheldSocketTest : public OlderXMLSocketTest {
protected:
    // Mixed into the address so that the returned word doesn't look like a pointer to the object.
    static constexpr uintptr_t kHidden = 0x5a5a;
    // Kept out of line so that the bare pointer lives in a frame that is gone before collect()
    // runs; inlined, it could stay in the test's own frame and hold the object.
    [[gnu::noinline]] uintptr_t connectUnheld(int32_t port)
    {
        ScriptObject* socket = newSocket(false);
        EXPECT_EQ(connect(socket, text("127.0.0.1"), port), ScriptAtom::fromBool(true));
        return reinterpret_cast<uintptr_t>(socket) ^ kHidden;
    }
    void collect()
    {
        gc->collect(false, true);
        // Sweeping can be left for later, so it is finished here: the dead socket has to be gone
        // before the test goes on.
        gc->finishLazySweep();
    }
};

TEST_F(UnheldSocketTest, ACollectedConnectedSocketClosesItsConnection)
{
    std::atomic<bool> closed{false};
    LoopbackSocketServer server([&](LoopbackSocketServer::Connection& peer) {
        // An empty read means that the player's end has closed, so closed turns true just when the
        // real connection goes, not when the object does.
        while (!peer.receiveSome().empty()) {
        }
        closed = true;
    });
    connectUnheld(server.port());
    answerCheck(true);
    ASSERT_TRUE(heard("onConnect true"));
    collect();
    EXPECT_TRUE(eventually([&] {
        turn();
        return closed.load();
    })) << "the peer sees the socket close";
    for (int i = 0; i < 5; ++i)
        turn();
    // The object is gone, so its end is reported to no handler: there is no onClose.
    EXPECT_EQ(g_heard, std::vector<std::string>{"onConnect true"});
}

TEST_F(UnheldSocketTest, ACollectedSocketsLateCheckOpensNothing)
{
    std::atomic<int32_t> accepted{0};
    LoopbackSocketServer server([&](LoopbackSocketServer::Connection& peer) {
        ++accepted;
        peer.receiveSome();
    });
    connectUnheld(server.port());
    // Collected while its check still waits in the recorder, so the answer that follows finds no
    // socket to connect.
    collect();
    answerCheck(true);
    // Moves past the deadline as well: a record that outlived the object would report onConnect
    // false in these turns.
    clock->now += Natives::kDefaultTimeoutMs + 1;
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_TRUE(g_heard.empty());
    // Counted on the peer's side, so even a connection opened and dropped without a call to a
    // handler would show.
    EXPECT_EQ(accepted.load(), 0);
}

} // namespace
} // namespace coreplayer
