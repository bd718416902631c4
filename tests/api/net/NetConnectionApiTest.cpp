// Script NetConnections: their defaults and the errors of their members as
// one table, connect, call and close against a scripted RTMP server of the
// tests' own, and against nginx's RTMP module on loopback.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "NginxRtmpServer.h"
#include "ScopeExit.h"
#include "api/ApiIndices.h"
#include "api/net/NetConnectionObject.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "platform/ios/system/CFStreamRtmpConnector.h"
#include "platform/ios/system/SystemProxySettings.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/rtmp/RtmpTransport.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/player/net/connection/ScriptedRtmpServer.h"
#include "tests/player/net/p2p/RendezvousServer.h"
#include "tests/player/net/rtmp/Amf0Bytes.h"
#include "tests/host/ScopedEnvironment.h"
#include "tests/player/net/rtmp/ConnectProxyServer.h"
#include "tests/player/net/rtmp/RtmptBridge.h"
#include "vm/exec/CompiledFrame.h"

namespace ncapitest {
namespace {

using namespace coreplayer;
using namespace coreplayer::api;
using razuvez::Atom;
using rtmptest::Amf0Bytes;
using rtmptest::ScriptedRtmpServer;
using Message = ScriptedRtmpServer::Message;

// What the test's handlers saw: the error a connect from inside a status
// event raised, and the values a responder's result function received.
std::string reconnectError;
std::vector<std::string> responderResults;

Atom reconnectOn(razuvez::VmObject*, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom target = frame.getProperty(frame.publicName("target"), event->toAtom());
    razuvez::TryFrame tryFrame;
    tryFrame.enter(env->core());
    if (setjmp(tryFrame.jmpbuf()) == 0) {
        frame.callProperty(frame.publicName("connect"), target, razuvez::nullObjectAtom);
        tryFrame.leave();
        reconnectError = "none";
        return razuvez::undefinedAtom;
    }
    razuvez::ExceptionRecord* record = env->core()->currentException();
    tryFrame.resumeInCatch();
    tryFrame.leave();
    reconnectError = razuvez::StringUtf8View(env->core()->convertToString(record->value())).c_str();
    return razuvez::undefinedAtom;
}

Atom resultOn(razuvez::VmObject*, Atom value, razuvez::MethodEnv* env)
{
    responderResults.push_back(razuvez::StringUtf8View(env->core()->convertToString(value)).c_str());
    return razuvez::undefinedAtom;
}

Atom handlersScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

constexpr const char* kHandlersBlock = R"(
import zephyl.events.Event;
package {
    public class Handlers {
        public function Handlers();
        public function reconnect(e:Event):void;
        public function result(value:*):void;
    }
}
)";

Message command(const Amf0Bytes& bytes) { return {20, bytes.bytes()}; }

Message connectReply(double objectEncoding)
{
    return command(Amf0Bytes()
                       .string("_result")
                       .number(1)
                       .object({}, {{"capabilities", 31}})
                       .object({{"level", "status"}, {"code", "NetConnection.Connect.Success"}},
                               {{"objectEncoding", objectEncoding}}));
}

int32_t freeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// nginx in a folder of the test's own, removed once it has stopped.
struct NginxRun {
    explicit NginxRun(const char* tag) : folder(freshFolder(tag)), server(folder) {}
    ~NginxRun()
    {
        server.stop();
        std::filesystem::remove_all(folder);
    }
    static std::filesystem::path freshFolder(const char* tag)
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                             / (std::string(tag) + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        return folder;
    }
    std::filesystem::path folder;
    vyrtest::NginxRtmpServer server;
};

class NetConnectionApiTest : public RecordingFixture<SandboxCallerFixture> {
protected:
    void SetUp() override
    {
        RecordingFixture<SandboxCallerFixture>::SetUp();
        RtmpConnector::install(&vyr::CFStreamRtmpConnector::instance());
        reconnectError.clear();
        responderResults.clear();
        web = sandbox("http://www.host.example/dir/m.swf", kSandboxRemote);
    }

    // The body as the code of a web movie: its answer as text, or its error's.
    std::string asWeb(const std::function<Atom()>& body) { return asCallerIn(web, body); }

    void TearDown() override
    {
        RtmpConnector::install(nullptr);
        RecordingFixture<SandboxCallerFixture>::TearDown();
    }

    Atom newConnection()
    {
        Atom argv[1] = {apiClassAtom(classes::zephyl_net_NetConnection)};
        Atom made = razuvez::undefinedAtom;
        EXPECT_FALSE(raised([&] { made = razuvez::atomObject(argv[0])->construct(0, argv); }).raised);
        hold(razuvez::atomObject(made));
        return made;
    }

    Atom listened()
    {
        const Atom connection = newConnection();
        const Atom on = recorder();
        EXPECT_FALSE(raised([&] { call(connection, "addEventListener", {str("netStatus"), on}); }).raised);
        return connection;
    }

    Atom handlers()
    {
        if (!m_handlersClass) {
            const std::map<std::string, const void*> code = {
                {"Handlers_init", reinterpret_cast<const void*>(&handlersScript)},
                {"Handlers_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
                {"Handlers_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
                {"Handlers_reconnect", reinterpret_cast<const void*>(&reconnectOn)},
                {"Handlers_result", reinterpret_cast<const void*>(&resultOn)},
            };
            razuvez::VmObject* global = nullptr;
            const RaisedError loaded = raised([&] {
                global = m_handlersBlock.load(toplevel, "Handlers.decl", kHandlersBlock, code, 0, core->apiDomainEnv());
            });
            EXPECT_FALSE(loaded.raised) << loaded.text;
            m_handlersClass = razuvez::atomObject(get(global->toAtom(), "Handlers"));
        }
        Atom argv[1] = {m_handlersClass->toAtom()};
        return hold(razuvez::atomObject(m_handlersClass->construct(0, argv)))->toAtom();
    }

    // The codes and levels of the netStatus events heard, as "code/level".
    std::vector<std::string> statuses()
    {
        std::vector<std::string> seen;
        for (razuvez::VmObject* event : heard) {
            const Atom info = get(event->toAtom(), "info");
            seen.push_back(text(get(info, "code")) + "/" + text(get(info, "level")));
        }
        return seen;
    }

    bool frameUntil(const std::function<bool()>& condition)
    {
        return eventually([&] {
            raised([&] { player->networkHandlers().pollAll(); });
            return condition();
        });
    }

    bool frameUntilStatus(const std::string& status)
    {
        return frameUntil([&] {
            for (const std::string& seen : statuses())
                if (seen == status)
                    return true;
            return false;
        });
    }

    std::string connectTo(Atom connection, const std::string& url)
    {
        return asWeb([&] { return call(connection, "connect", {str(url.c_str())}); });
    }

    Atom number(double value) { return core->atomFromDouble(value); }

    SecurityContext* web = nullptr;
    razuvez::CompiledBlock m_handlersBlock;
    razuvez::VmObject* m_handlersClass = nullptr;
};

TEST_F(NetConnectionApiTest, ANewConnectionHasItsDefaults)
{
    const Atom connection = newConnection();
    EXPECT_EQ(asWeb([&] { return get(connection, "connected"); }), "false");
    EXPECT_EQ(asWeb([&] { return get(connection, "uri"); }), "null");
    EXPECT_EQ(asWeb([&] { return get(connection, "proxyType"); }), "none");
    EXPECT_EQ(asWeb([&] { return get(connection, "maxPeerConnections"); }), "8");
    EXPECT_EQ(asWeb([&] { return get(connection, "objectEncoding"); }), "3");
    EXPECT_EQ(asWeb([&] { return get(connection, "httpIdleTimeout"); }), "0");
    EXPECT_EQ(get(connection, "client"), connection);
}

// Each row: what is done to a new connection (connected first when the
// row says so), and the error it raises ("" for none).
TEST_F(NetConnectionApiTest, TheMembersRaiseTheirErrors)
{
    const struct {
        const char* name;
        bool connected;
        std::function<Atom(Atom)> action;
        const char* error;
    } cases[] = {
        {"objectEncoding 1", false, [this](Atom c) { toplevel->setPublicProperty(c, core->internLatin1("objectEncoding"), razuvez::intAtom(1)); return razuvez::undefinedAtom; },
         "ArgumentError: Error #2008: Parameter objectEncoding must be one of the accepted values."},
        {"objectEncoding 0 while connected", true, [this](Atom c) { toplevel->setPublicProperty(c, core->internLatin1("objectEncoding"), razuvez::intAtom(0)); return razuvez::undefinedAtom; },
         "ReferenceError: Error #1074: Illegal write to read-only property objectEncoding on zephyl.net.NetConnection."},
        {"client 5", false, [this](Atom c) { toplevel->setPublicProperty(c, core->internLatin1("client"), razuvez::intAtom(5)); return razuvez::undefinedAtom; },
         "TypeError: Error #2004: One of the parameters is invalid."},
        {"proxyType null", false, [this](Atom c) { toplevel->setPublicProperty(c, core->internLatin1("proxyType"), razuvez::nullObjectAtom); return razuvez::undefinedAtom; },
         "TypeError: Error #2007: Parameter proxyType must be non-null."},
        {"connect to asfunction", false, [this](Atom c) { return call(c, "connect", {str("  ASFUNCTION:f")}); },
         "SecurityError: Error #2157: Rejecting URL   ASFUNCTION:f because the 'asfunction:' protocol may only be used for link targets, not for networking APIs."},
        {"connect to rtmp: alone", false, [this](Atom c) { return call(c, "connect", {str("rtmp:")}); },
         "ArgumentError: Error #2004: One of the parameters is invalid."},
        {"connect to RTMFP: alone", false, [this](Atom c) { return call(c, "connect", {str("RTMFP:")}); }, ""},
        {"connect to encrypted RTMP", false, [this](Atom c) { return call(c, "connect", {str("rtmpe://127.0.0.1/app")}); },
         "Error #2129: Connection to rtmpe://127.0.0.1/app failed."},
        {"unconnectedPeerStreams unconnected", false, [this](Atom c) { return get(c, "unconnectedPeerStreams"); },
         "ArgumentError: Error #2126: NetConnection object must be connected."},
        {"protocol unconnected", false, [this](Atom c) { return get(c, "protocol"); },
         "ArgumentError: Error #2126: NetConnection object must be connected."},
        {"connectedProxyType unconnected", false, [this](Atom c) { return get(c, "connectedProxyType"); },
         "ArgumentError: Error #2126: NetConnection object must be connected."},
        {"unconnectedPeerStreams connected", true, [this](Atom c) { return get(get(c, "unconnectedPeerStreams"), "length"); }, ""},
        {"httpIdleTimeout -1", false, [this](Atom c) { toplevel->setPublicProperty(c, core->internLatin1("httpIdleTimeout"), number(-1)); return razuvez::undefinedAtom; },
         "RangeError: Error #2006: The supplied index is out of bounds."},
        {"httpIdleTimeout 0", false, [this](Atom c) { toplevel->setPublicProperty(c, core->internLatin1("httpIdleTimeout"), number(0)); return razuvez::undefinedAtom; }, ""},
    };
    for (const auto& c : cases) {
        const Atom connection = newConnection();
        if (c.connected) {
            ASSERT_EQ(asWeb([&] { return call(connection, "connect", {razuvez::nullObjectAtom}); }), "undefined") << c.name;
        }
        const std::string answer = asWeb([&] { return c.action(connection); });
        if (std::string(c.error).rfind("Error #", 0) == 0) {
            // The fixture's IOError prints its class as Error: the id and text tell.
            EXPECT_TRUE(answer.ends_with(c.error)) << c.name << ": " << answer;
        } else if (*c.error) {
            EXPECT_EQ(answer, c.error) << c.name;
        } else {
            EXPECT_EQ(answer.find("Error"), std::string::npos) << c.name << ": " << answer;
        }
        // A peer-to-peer connection stays connected (and held by the
        // player) until it is closed.
        raised([&] { call(connection, "close", {}); });
    }
    // The refused encoding leaves the value.
    const Atom connected = newConnection();
    asWeb([&] { return call(connected, "connect", {razuvez::nullObjectAtom}); });
    asWeb([&] { toplevel->setPublicProperty(connected, core->internLatin1("objectEncoding"), razuvez::intAtom(0)); return razuvez::undefinedAtom; });
    EXPECT_EQ(text(get(connected, "objectEncoding")), "3");
}

TEST_F(NetConnectionApiTest, TheClientIsTheConnectionUnlessAnotherIsSet)
{
    const Atom connection = newConnection();
    const Atom other = handlers();
    ASSERT_FALSE(raised([&] { toplevel->setPublicProperty(connection, core->internLatin1("client"), other); }).raised);
    EXPECT_EQ(get(connection, "client"), other);
    ASSERT_FALSE(raised([&] { toplevel->setPublicProperty(connection, core->internLatin1("client"), connection); }).raised);
    EXPECT_EQ(get(connection, "client"), connection);
}

// connect(null) succeeds at once; a connect from the connection's own
// status handler raises IOError 2132.
TEST_F(NetConnectionApiTest, AConnectionWithoutAServer)
{
    const Atom connection = listened();
    const Atom reconnect = get(handlers(), "reconnect");
    ASSERT_FALSE(raised([&] { call(connection, "addEventListener", {str("netStatus"), reconnect}); }).raised);
    EXPECT_EQ(asWeb([&] { return call(connection, "connect", {razuvez::nullObjectAtom}); }), "undefined");
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Connect.Success/status"}));
    EXPECT_EQ(text(get(connection, "connected")), "true");
    EXPECT_TRUE(reconnectError.ends_with("Error #2132: NetConnection.connect cannot be called from a netStatus event handler."))
        << reconnectError;
}

// "RTMFP:" in any letter case: a peer-to-peer connection without a server,
// on its own network thread over the shell's UDP sockets. It succeeds with
// no flow opened, names this end by its peer id, drops a call that has no
// flow to go on without a word, and closes.
TEST_F(NetConnectionApiTest, APeerToPeerConnectionWithoutAServer)
{
    const Atom connection = listened();
    EXPECT_EQ(connectTo(connection, "RTMFP:"), "undefined");
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Success/status"));
    EXPECT_EQ(text(get(connection, "connected")), "true");
    EXPECT_EQ(text(get(connection, "protocol")), "rtmfp");
    const std::string nearId = text(get(connection, "nearID"));
    EXPECT_EQ(nearId.size(), 64u);
    EXPECT_EQ(nearId.find_first_not_of("0123456789abcdef"), std::string::npos) << nearId;
    EXPECT_EQ(text(get(connection, "farID")), "");

    EXPECT_EQ(asWeb([&] { return call(connection, "call", {str("f"), razuvez::nullObjectAtom, razuvez::intAtom(1)}); }),
              "undefined");
    // The network thread takes the call and finds no flow for it.
    RtmpMessageQueue& commands = NetConnectionObject::fromAtom(connection)->core()->commandQueue();
    EXPECT_TRUE(frameUntil([&] { return commands.outgoingCount() == 0; }));
    for (int frame = 0; frame < 10; ++frame)
        raised([&] { player->networkHandlers().pollAll(); });
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Connect.Success/status"}));
    EXPECT_EQ(text(get(connection, "connected")), "true");

    ASSERT_FALSE(raised([&] { call(connection, "close", {}); }).raised);
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Connect.Success/status",
                                                     "NetConnection.Connect.Closed/status"}));
    EXPECT_EQ(text(get(connection, "connected")), "false");
    EXPECT_TRUE(asWeb([&] { return get(connection, "nearID"); }).ends_with("Error #2126: NetConnection object must be connected."));
}

// A movie may end with its peer-to-peer connection still open: the
// teardown of the player and its heap closes it, and its network thread
// neither holds the collector's memory past it nor calls back into it (the
// fixture checks every page came back).
TEST_F(NetConnectionApiTest, APeerToPeerConnectionLeftOpenGoesWithThePlayer)
{
    const Atom connection = listened();
    EXPECT_EQ(connectTo(connection, "rtmfp:"), "undefined");
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Success/status"));
    EXPECT_EQ(text(get(connection, "connected")), "true");
}

// A peer-to-peer connection to the tests' rendezvous server on the
// loopback: the server's answer connects it, a call is answered through
// the server's return flow, the ids and nonces name the two ends of the
// session, and close ends it.
TEST_F(NetConnectionApiTest, APeerToPeerConnectionToARendezvousServer)
{
    p2ptest::RendezvousServer server;
    const Atom connection = listened();
    EXPECT_EQ(connectTo(connection, server.url("app")), "undefined");
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Success/status"));
    EXPECT_EQ(text(get(connection, "connected")), "true");
    EXPECT_EQ(text(get(connection, "protocol")), "rtmfp");

    Atom responder = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        Atom argv[2] = {apiClassAtom(classes::zephyl_net_Responder), get(handlers(), "result")};
        responder = hold(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(1, argv)))->toAtom();
        call(connection, "call", {str("echo"), responder, razuvez::intAtom(1), str("a")});
    }).raised);
    ASSERT_TRUE(frameUntil([&] { return !responderResults.empty(); }));
    EXPECT_EQ(responderResults, (std::vector<std::string>{"1"}));

    auto isPeerHex = [](const std::string& text) {
        return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    const std::string nearId = text(get(connection, "nearID"));
    const std::string farId = text(get(connection, "farID"));
    const std::string nearNonce = text(get(connection, "nearNonce"));
    const std::string farNonce = text(get(connection, "farNonce"));
    EXPECT_TRUE(isPeerHex(nearId)) << nearId;
    EXPECT_TRUE(isPeerHex(farId)) << farId;
    EXPECT_TRUE(isPeerHex(nearNonce)) << nearNonce;
    EXPECT_TRUE(isPeerHex(farNonce)) << farNonce;
    EXPECT_NE(nearId, farId);
    const std::vector<p2ptest::RendezvousServer::Client> clients = server.clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].peerId, nearId);
    EXPECT_EQ(clients[0].nearNonce, farNonce);
    EXPECT_EQ(clients[0].farNonce, nearNonce);
    EXPECT_EQ(clients[0].echoes, 1);
    // The accepted connect announced where peers reach this end: never a
    // loopback or link-local address.
    ASSERT_TRUE(frameUntil([&] { return server.clients()[0].peerInfoSeen; }));
    const std::vector<std::string> announced = server.clients()[0].peerInfo;
    for (const std::string& address : announced) {
        EXPECT_NE(address.rfind("127.", 0), 0u) << address;
        EXPECT_NE(address.rfind("[::1]", 0), 0u) << address;
        EXPECT_NE(address.rfind("[fe80", 0), 0u) << address;
        EXPECT_NE(address.rfind("169.254.", 0), 0u) << address;
        EXPECT_NE(address.find(':'), std::string::npos) << address << " has its port";
    }

    ASSERT_FALSE(raised([&] { call(connection, "close", {}); }).raised);
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Connect.Success/status",
                                                     "NetConnection.Connect.Closed/status"}));
    EXPECT_EQ(text(get(connection, "connected")), "false");
}

TEST_F(NetConnectionApiTest, CallsAnswersAndAServersCloseThroughAScriptedServer)
{
    ScriptedRtmpServer server([](const Message& received) {
        const rtmptest::Amf0CommandHead head = rtmptest::readAmf0CommandHead(received.payload.data() + (received.type == 17),
                                                                              received.payload.size() - (received.type == 17));
        if (head.name == "connect")
            return std::vector<Message>{connectReply(3)};
        if (head.name == "echo")
            return std::vector<Message>{command(Amf0Bytes().string("_result").number(head.transaction).null().string("back"))};
        return std::vector<Message>{};
    });
    const Atom connection = listened();
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(server.port()) + "/app";
    EXPECT_EQ(connectTo(connection, url), "undefined");
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Success/status"));
    EXPECT_EQ(text(get(connection, "connected")), "true");
    EXPECT_EQ(text(get(connection, "uri")), url);
    EXPECT_EQ(text(get(connection, "protocol")), "rtmp");

    // call("f", null, 1, 2): no answer is waited for.
    EXPECT_EQ(asWeb([&] { return call(connection, "call", {str("f"), razuvez::nullObjectAtom, razuvez::intAtom(1), razuvez::intAtom(2)}); }), "undefined");
    Atom responder = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        Atom argv[2] = {apiClassAtom(classes::zephyl_net_Responder), get(handlers(), "result")};
        responder = hold(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(1, argv)))->toAtom();
        call(connection, "call", {str("echo"), responder});
    }).raised);
    EXPECT_EQ(NetConnectionObject::fromAtom(connection)->core()->pendingResponders(), 1u);
    ASSERT_TRUE(frameUntil([&] { return !responderResults.empty(); }));
    EXPECT_EQ(responderResults, (std::vector<std::string>{"back"}));
    const std::vector<Message> sent = server.received();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[1].type, 17);
    EXPECT_EQ(sent[1].payload, [] {
        std::vector<uint8_t> bytes{0};
        const std::vector<uint8_t> rest = Amf0Bytes().string("f").number(0).null().number(1).number(2).bytes();
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    }());

    // A server's "close" that the client does not handle closes the connection.
    ASSERT_FALSE(raised([&] { toplevel->setPublicProperty(connection, core->internLatin1("client"), handlers()); }).raised);
    server.push(command(Amf0Bytes().string("close").number(0).null()));
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Closed/status"));
    EXPECT_EQ(text(get(connection, "connected")), "false");
}

TEST_F(NetConnectionApiTest, AServerOfAnotherEncodingFailsTheConnection)
{
    ScriptedRtmpServer server([](const Message&) { return std::vector<Message>{connectReply(0)}; });
    const Atom connection = listened();
    EXPECT_EQ(connectTo(connection, "rtmp://127.0.0.1:" + std::to_string(server.port()) + "/app"), "undefined");
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Failed/error"));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Connect.Failed/error"}));
    EXPECT_EQ(text(get(get(heard[0]->toAtom(), "info"), "description")), "objectEncoding error");
}

// nginx's RTMP module on loopback: its live application accepts, an
// application it does not serve never succeeds, and a port nobody listens
// on fails.
TEST_F(NetConnectionApiTest, ConnectsToNginxsRtmpModule)
{
    NginxRun nginx("vyr-nc-api-");
    vyrtest::NginxRtmpServer& server = nginx.server;
    ASSERT_TRUE(server.listening()) << server.errorLog();

    const Atom live = listened();
    EXPECT_EQ(connectTo(live, server.url("live")), "undefined");
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Success/status")) << server.errorLog();
    EXPECT_EQ(text(get(live, "connected")), "true");
    EXPECT_EQ(text(get(live, "protocol")), "rtmp");
    ASSERT_FALSE(raised([&] { call(live, "close", {}); }).raised);
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Connect.Success/status",
                                                     "NetConnection.Connect.Closed/status"}));
    EXPECT_EQ(text(get(live, "connected")), "false");

    heard.clear();
    const Atom unserved = listened();
    EXPECT_EQ(connectTo(unserved, server.url("nosuchapp")), "undefined");
    ASSERT_TRUE(frameUntil([&] { return !statuses().empty(); })) << server.errorLog();
    for (int frame = 0; frame < 20; ++frame)
        raised([&] { player->networkHandlers().pollAll(); });
    for (const std::string& seen : statuses())
        EXPECT_NE(seen, "NetConnection.Connect.Success/status");

    heard.clear();
    const Atom nobody = listened();
    EXPECT_EQ(connectTo(nobody, "rtmp://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/app"), "undefined");
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Failed/error"));
}

// The same live application through the HTTP tunnel: a bridge of the
// test's own speaks the tunnel's paths and relays each session to nginx.
// Policy checks answered at once as the test sets.
class AnsweringPolicyChecks : public PolicyFileChecks {
public:
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        targets.push_back(request.targetUrl().text() ? request.targetUrl().text() : "");
        request.complete(allow);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    bool allow = true;
    std::vector<std::string> targets;
};

std::string u16(size_t value) { return {char(value >> 8), char(value)}; }
std::string u32(size_t value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }
std::string amfText(const std::string& value) { return u16(value.size()) + value; }
std::string asText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A script call through a remoting connection: the frame's calls go to a
// loopback AMF gateway in one POST of "application/x-amf", with the
// connection's header, and the gateway's answer reaches the call's
// Responder; a gateway the sandbox refuses is reported and sent nothing.
TEST_F(NetConnectionApiTest, CallsAGatewayOverHttpAndItsAnswerReachesTheResponder)
{
    vyr::LoopbackHttpServer gateway;
    vyr::CTLoaderHost loaderHost(*player);
    AnsweringPolicyChecks policyChecks;
    player->loading().loaderHost = &loaderHost;
    player->seams().policyFileChecks = &policyChecks;
    const vyr::ScopeExit restore([&] {
        player->seams().policyFileChecks = nullptr;
        player->loading().loaderHost = nullptr;
    });
    const std::string answer = asText(Amf0Bytes().string("back").bytes());
    gateway.respond(vyr::LoopbackHttpServer::response(
        200, u16(0) + u16(0) + u16(1) + amfText("/1/onResult") + amfText("null") + u32(answer.size()) + answer,
        "Content-Type: application/x-amf\r\n"));

    const Atom connection = listened();
    ASSERT_FALSE(raised([&] { toplevel->setPublicProperty(connection, core->internLatin1("objectEncoding"), razuvez::intAtom(0)); }).raised);
    const std::string url = gateway.url("/amf/gateway");
    EXPECT_EQ(connectTo(connection, url), "undefined");
    Atom responder = razuvez::undefinedAtom;
    ASSERT_EQ(asWeb([&] {
        call(connection, "addHeader", {str("Credentials"), razuvez::falseAtom, str("secret")});
        Atom argv[2] = {apiClassAtom(classes::zephyl_net_Responder), get(handlers(), "result")};
        responder = hold(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(1, argv)))->toAtom();
        call(connection, "call", {str("svc.echo"), responder, razuvez::intAtom(7)});
        return call(connection, "call", {str("svc.log"), razuvez::nullObjectAtom});
    }), "undefined");
    const auto turn = [&] {
        raised([&] { player->networkHandlers().pollAll(); });
        player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
        player->serviceAsync(20);
    };
    ASSERT_TRUE(eventually([&] {
        turn();
        return !responderResults.empty();
    }));
    EXPECT_EQ(responderResults, (std::vector<std::string>{"back"}));
    EXPECT_EQ(policyChecks.targets, (std::vector<std::string>{url}));
    const std::vector<vyr::RecordedHttpRequest> requests = gateway.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-amf");
    const std::string one = asText(Amf0Bytes().number(7).bytes());
    EXPECT_EQ(requests[0].body,
              u16(0) + u16(1) + amfText("Credentials") + std::string(1, '\0') + u32(9) +
                  asText(Amf0Bytes().string("secret").bytes()) + u16(2) + amfText("svc.echo") + amfText("/1") +
                  u32(14) + "\x0a" + u32(1) + one + amfText("svc.log") + amfText("/") + u32(5) + "\x0a" + u32(0));
    EXPECT_EQ(NetConnectionObject::fromAtom(connection)->core()->pendingResponders(), 0u);
    EXPECT_TRUE(statuses().empty());

    // Refused by the sandbox: the call's connection hears it, nothing is sent.
    policyChecks.allow = false;
    ASSERT_FALSE(raised([&] { call(connection, "call", {str("svc.log"), razuvez::nullObjectAtom}); }).raised);
    ASSERT_TRUE(eventually([&] {
        turn();
        return !statuses().empty();
    }));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Call.Prohibited/error"}));
    EXPECT_EQ(gateway.requests().size(), 1u);
}

TEST_F(NetConnectionApiTest, ConnectsToNginxThroughTheHttpTunnel)
{
    NginxRun nginx("vyr-nc-rtmpt-");
    vyrtest::NginxRtmpServer& server = nginx.server;
    ASSERT_TRUE(server.listening()) << server.errorLog();
    rtmptest::RtmptBridge bridge(server.port());

    const Atom live = listened();
    EXPECT_EQ(connectTo(live, "rtmpt://127.0.0.1:" + std::to_string(bridge.port()) + "/live"), "undefined");
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Success/status")) << server.errorLog();
    EXPECT_EQ(text(get(live, "protocol")), "rtmpt");
    ASSERT_FALSE(raised([&] { call(live, "close", {}); }).raised);
    EXPECT_EQ(text(get(live, "connected")), "false");
    ASSERT_TRUE(eventually([&] {
        const auto requests = bridge.requests();
        return !requests.empty() && requests.back().target.rfind("/close/", 0) == 0;
    }));
    const auto requests = bridge.requests();
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/zqs/ident2");
    EXPECT_EQ(requests[1].target, "/open/1");
    EXPECT_EQ(requests[2].target, "/send/session1/0");
    for (const auto& request : requests)
        EXPECT_EQ(request.header("Content-Type"), "application/x-zqs") << request.target;
}

// Through a CONNECT proxy of the test's own, named by the system's proxy
// setting: the proxy that answers 200 relays to
// nginx, one that answers 401 is reported, and without a proxy nothing is
// sent anywhere.
TEST_F(NetConnectionApiTest, ConnectsToNginxThroughAConnectProxy)
{
    NginxRun nginx("vyr-nc-proxy-");
    vyrtest::NginxRtmpServer& server = nginx.server;
    ASSERT_TRUE(server.listening()) << server.errorLog();
    // A setting keeps what a later reading does not name: port 0 is no
    // proxy, then the process's own setting, if any, comes back.
    const auto setProxy = [](int32_t proxyPort) {
        const std::string setting = "http://127.0.0.1:" + std::to_string(proxyPort) + "/";
        hosttest::ScopedEnvironment proxySetting("http_proxy", setting.c_str());
        hosttest::ScopedEnvironment noExceptions("no_proxy", "");
        vyr::SystemProxySettings::shared().refresh();
    };
    const vyr::ScopeExit settingsAsBefore([&setProxy] {
        setProxy(0);
        vyr::SystemProxySettings::shared().refresh();
    });
    const auto throughProxyAt = [this, &setProxy](int32_t proxyPort, const std::string& url) {
        setProxy(proxyPort);
        heard.clear();
        const Atom connection = listened();
        toplevel->setPublicProperty(connection, core->internLatin1("proxyType"), str("CONNECTOnly"));
        EXPECT_EQ(connectTo(connection, url), "undefined");
        return connection;
    };

    rtmptest::ConnectProxyServer proxy(server.port(), "HTTP/1.0 200 Connection established\r\n\r\n");
    const Atom live = throughProxyAt(proxy.port(), server.url("live"));
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Success/status")) << server.errorLog();
    EXPECT_EQ(text(get(live, "connectedProxyType")), "CONNECT");
    // Movies before 17 send a space before the request line's end.
    EXPECT_EQ(proxy.heads(), (std::vector<std::string>{"CONNECT 127.0.0.1:" + std::to_string(server.port())
                                                        + " HTTP/1.1" + (player->currentSwfVersion() < 17 ? " " : "")
                                                        + "\r\n\r\n"}));
    ASSERT_FALSE(raised([&] { call(live, "close", {}); }).raised);

    rtmptest::ConnectProxyServer refusing(server.port(), "HTTP/1.1 401 Unauthorized\r\n\r\n");
    throughProxyAt(refusing.port(), server.url("live"));
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Failed/error"));
    EXPECT_EQ(1u, refusing.heads().size());
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Connect.ProxyAuthFailed/error",
                                                     "NetConnection.Connect.Failed/error"}));

    rtmptest::ConnectProxyServer unused(server.port(), "HTTP/1.1 200 OK\r\n\r\n");
    throughProxyAt(0, server.url("live"));
    ASSERT_TRUE(frameUntilStatus("NetConnection.Connect.Failed/error"));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"NetConnection.Connect.Failed/error"}));
    EXPECT_TRUE(unused.heads().empty());
}

} // namespace
} // namespace ncapitest
