// Script Sockets against real peers on 127.0.0.1 and [::1]: an echo server
// and servers that close or stay silent, the refusals raised before any
// traffic, the policy URL a connect is checked against, the administrator's
// host list, the data reads, a close from inside writeObject, the input
// cap and the connect time-out; server sockets with their backlog as the
// kernel holds it, and XML sockets.

#include <gtest/gtest.h>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "LoopbackSocketServer.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/SocketCore.h"
#include "api/net/SocketObject.h"
#include "api/net/XMLSocketObject.h"
#include "host/codepage/CodePage.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/system/SocketCalls.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {
namespace {

using vyr::LoopbackSocketServer;

using Journal = std::vector<std::string>;

// The id of a raised error, without its class and text; anything else as it is.
std::string errorOf(const std::string& answer)
{
    const size_t at = answer.find("Error #");
    if (at == std::string::npos)
        return answer;
    const size_t end = answer.find_first_not_of("0123456789", at + 7);
    return answer.substr(at, end - at);
}

constexpr const char* kEventTypes[] = {"connect", "socketData", "close", "ioError", "securityError", "outputProgress"};

// Sends back what it receives until the peer closes.
void echo(LoopbackSocketServer::Connection& connection)
{
    for (std::string bytes = connection.receiveSome(); !bytes.empty(); bytes = connection.receiveSome())
        connection.send(bytes);
}

// Records the socket checks it is handed and refuses them, or keeps them
// unanswered.
class RecordingChecks : public PolicyFileChecks {
public:
    ~RecordingChecks() override
    {
        for (PolicyCheckRequest* request : held)
            request->release();
    }
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        checks.push_back(std::string(request.targetUrl().text()) + " shown as " + request.displayUrl().text());
        if (holds)
            held.push_back(&request);
        else
            request.complete(false);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    std::vector<std::string> checks;
    std::vector<PolicyCheckRequest*> held;
    bool holds = false;
};

// A movie's class that writes itself to the socket it is written to, and
// meanwhile closes that socket.
constexpr const char* kCloserDecl = R"(
package {
    import zephyl.utils.IExternalizable;
    import zephyl.utils.IDataInput;
    import zephyl.utils.IDataOutput;

    public class Closer implements IExternalizable {
        public function Closer();
        public function writeExternal(output:IDataOutput):void;
        public function readExternal(input:IDataInput):void;
    }
}
)";

// The socket Closer's writeExternal closes.
razuvez::Atom closerSocket = razuvez::undefinedAtom;

razuvez::Atom closerConstructor(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

// output.writeInt(1); socket.close()
razuvez::Atom closerWriteExternal(razuvez::VmObject*, razuvez::VmObject* output, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("writeInt"), output->toAtom(), frame.toAtom(1));
    frame.callProperty(frame.publicName("close"), closerSocket);
    return razuvez::undefinedAtom;
}

razuvez::Atom closerReadExternal(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv*)
{
    return razuvez::undefinedAtom;
}

razuvez::Atom closerScriptInit(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    const razuvez::Atom object = frame.getLex(frame.publicName("Object"));
    frame.initProperty(frame.publicName("Closer"), global->toAtom(), frame.newClass(0, object));
    return razuvez::undefinedAtom;
}

class SocketApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        player->setComponentFactory(new vyr::CTComponentFactory());
        showTree();
        application = sandbox("app:/main.swf", kSandboxApplication);
    }

    void TearDown() override
    {
        player->seams().policyFileChecks = nullptr;
        globals->settings.socketHosts.clear();
        EventApiFixture::TearDown();
    }

    SecurityContext* sandbox(const std::string& url, int32_t sandboxType)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url.c_str(), nullptr),
                                                             sandboxType, 10, true, false));
    }

    // The body as the code of a movie of the sandbox: its answer as text,
    // or the error it raised.
    std::string asCaller(SecurityContext* caller, const std::function<razuvez::Atom()>& body)
    {
        CallerMovie& movieOfCaller = callerMovies.emplace_back(caller);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &movieOfCaller);
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    // A new Socket whose events go into the journal: "type", with the
    // error id or the byte count.
    razuvez::Atom newSocket(SecurityContext* maker)
    {
        razuvez::VmObject* socketClass = toplevel->apiClass(classes::zephyl_net_Socket);
        razuvez::Atom argv[1] = {socketClass->toAtom()};
        razuvez::Atom made = razuvez::nullObjectAtom;
        asCaller(maker, [&] { return made = socketClass->construct(0, argv); });
        EXPECT_TRUE(razuvez::isObjectAtom(made));
        hold(razuvez::atomObject(made));
        for (const char* type : kEventTypes)
            add(made, type, listener(type, [this, type](EventObject* event) { note(type, event); }));
        return made;
    }

    void note(const char* type, EventObject* event)
    {
        const razuvez::Atom e = event->toAtom();
        std::string line = type;
        if (line == "ioError" || line == "securityError")
            line += " " + text(get(e, "errorID"));
        if (line == "socketData")
            line += " " + text(get(e, "bytesLoaded"));
        events.push_back(line);
    }

    std::string run(SecurityContext* caller, razuvez::Atom socket, const char* method,
                    std::initializer_list<razuvez::Atom> arguments = {})
    {
        return asCaller(caller, [&] { return call(socket, method, arguments); });
    }

    // A property read as the code of the sandbox.
    std::string property(SecurityContext* caller, razuvez::Atom socket, const char* name)
    {
        return asCaller(caller, [&] { return get(socket, name); });
    }

    razuvez::Atom str(const std::string& value) { return core->newStringFromUtf8CString(value.c_str())->toAtom(); }

    void turn()
    {
        player->deliverStreamData();
        player->serviceAsync(0);
    }

    // Turns until the journal's last line is the one awaited.
    bool heard(const std::string& last)
    {
        return eventually([&] {
            turn();
            return !events.empty() && events.back() == last;
        });
    }

    SocketObject* object(razuvez::Atom socket) { return static_cast<SocketObject*>(razuvez::atomObject(socket)); }

    std::deque<CallerMovie> callerMovies;
    Journal events;
    SecurityContext* application = nullptr;
    // A block of the test's classes, outliving every object of them.
    razuvez::CompiledBlock block;
};

// What is refused before a byte goes out, each as the error it raises.
TEST_F(SocketApiTest, RefusalsBeforeAnyTraffic)
{
    const struct {
        const char* what;
        int32_t sandbox;
        int32_t networking;
        int32_t port;
        const char* error;
    } cases[] = {
        {"port past 65535", kSandboxApplication, 0, 65536, "SecurityError: Error #2003"},
        {"local content with files", kSandboxLocalWithFile, 0, 80, "SecurityError: Error #2010"},
        {"networking none", kSandboxRemote, 2, 80, "SecurityError: Error #2146"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player->security().allowNetworking = c.networking;
        SecurityContext* caller = sandbox(c.sandbox == kSandboxLocalWithFile ? "file:///c/m.swf" : "http://127.0.0.1/m.swf",
                                          c.sandbox);
        const razuvez::Atom socket = newSocket(caller);
        const std::string answer = run(caller, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(c.port)});
        EXPECT_EQ(answer.substr(0, answer.find(':', answer.find('#'))), c.error);
        EXPECT_EQ(errorOf(run(caller, socket, "readInt")), "Error #2002") << "no core was made";
    }
    player->security().allowNetworking = 0;
}

// A connect is checked as "xmlsocket://", the host's canonical text and
// the port, while what is shown keeps the host as the script wrote it.
TEST_F(SocketApiTest, ThePolicyCheckNamesTheCanonicalHost)
{
    RecordingChecks checks;
    player->seams().policyFileChecks = &checks;
    SecurityContext* remote = sandbox("http://127.0.0.2/m.swf", kSandboxRemote);
    const razuvez::Atom socket = newSocket(remote);
    ASSERT_EQ(run(remote, socket, "connect", {str("0:0:0:0::1"), razuvez::intAtom(5000)}), "undefined");
    EXPECT_EQ(checks.checks, (std::vector<std::string>{"xmlsocket://[::1]:5000 shown as 0:0:0:0::1:5000"}));
    EXPECT_TRUE(events.empty()) << "a refused check only marks the failure";
    EXPECT_TRUE(SocketObject::didFailureOccur(object(socket), nullptr));
}

// Against an echo server on each loopback family: "connect", what is
// written comes back as "socketData", a read past what arrived raises
// EOFError and consumes nothing, and the peer's close is "close".
TEST_F(SocketApiTest, TalksToAnEchoServer)
{
    for (const int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family == AF_INET ? "127.0.0.1" : "[::1]");
        events.clear();
        LoopbackSocketServer server(&echo, family);
        const razuvez::Atom socket = newSocket(application);
        const char* host = family == AF_INET ? "127.0.0.1" : "::1";
        ASSERT_EQ(run(application, socket, "connect", {str(host), razuvez::intAtom(server.port())}), "undefined");
        ASSERT_TRUE(heard("connect"));
        EXPECT_EQ(property(application, socket, "connected"), "true");
        ASSERT_EQ(run(application, socket, "writeUTFBytes", {str("abc")}), "undefined");
        ASSERT_EQ(run(application, socket, "flush"), "undefined");
        ASSERT_TRUE(eventually([&] {
            turn();
            return property(application, socket, "bytesAvailable") == "3";
        }));
        EXPECT_EQ(errorOf(run(application, socket, "readInt")), "Error #2030");
        EXPECT_EQ(property(application, socket, "bytesAvailable"), "3");
        EXPECT_EQ(run(application, socket, "readUTFBytes", {razuvez::intAtom(3)}), "abc");
        EXPECT_EQ(property(application, socket, "remoteAddress"), family == AF_INET ? "127.0.0.1" : "::1");
        EXPECT_EQ(run(application, socket, "close"), "undefined");
        EXPECT_EQ(property(application, socket, "connected"), "false");
        // The fixture's content is older than version 13: no "outputProgress"
        // for the flush.
        EXPECT_EQ(events, (Journal{"connect", "socketData 3"})) << "a script's close sends no \"close\"";
    }
}

// A class's writeExternal that closes the socket it is written to is
// refused with IOError 2002, which ends the write; the socket stays open
// and closes afterwards.
TEST_F(SocketApiTest, ACloseFromInsideWriteObjectIsRefused)
{
    const std::map<std::string, const void*> code = {
        {"Closer_iinit", reinterpret_cast<const void*>(&closerConstructor)},
        {"Closer_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
        {"Closer_writeExternal", reinterpret_cast<const void*>(&closerWriteExternal)},
        {"Closer_readExternal", reinterpret_cast<const void*>(&closerReadExternal)},
        {"Closer_init", reinterpret_cast<const void*>(&closerScriptInit)},
    };
    razuvez::VmObject* global = nullptr;
    const RaisedError error = raised([&] { global = block.load(toplevel, "Closer.decl", kCloserDecl, code); });
    ASSERT_FALSE(error.raised) << error.text;
    hold(global);
    const razuvez::Atom closerClass = get(global->toAtom(), "Closer");
    // Externalizable classes are written under their alias.
    toplevel->classAliases()->registerAlias(core->internLatin1("C"), razuvez::atomObject(closerClass),
                                            toplevel->abcEnv()->domainEnv());
    LoopbackSocketServer server(&echo);
    const razuvez::Atom socket = newSocket(application);
    ASSERT_EQ(run(application, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())}), "undefined");
    ASSERT_TRUE(heard("connect"));
    razuvez::Atom argv[1] = {closerClass};
    const razuvez::Atom closer = hold(razuvez::atomObject(razuvez::atomObject(closerClass)->construct(0, argv)))->toAtom();
    closerSocket = socket;
    EXPECT_EQ(errorOf(run(application, socket, "writeObject", {closer})), "Error #2002");
    closerSocket = razuvez::undefinedAtom;
    EXPECT_EQ(property(application, socket, "connected"), "true") << "the close was refused";
    EXPECT_EQ(run(application, socket, "close"), "undefined");
    EXPECT_EQ(property(application, socket, "connected"), "false");
}

TEST_F(SocketApiTest, ThePeersCloseAndFailedConnects)
{
    {
        LoopbackSocketServer closing([](LoopbackSocketServer::Connection& connection) { connection.send("bye"); });
        const razuvez::Atom socket = newSocket(application);
        run(application, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(closing.port())});
        ASSERT_TRUE(heard("close"));
        EXPECT_EQ(events, (Journal{"connect", "socketData 3", "close"}));
        EXPECT_EQ(errorOf(property(application, socket, "bytesAvailable")), "Error #2002") << "the core went with the close";
    }
    events.clear();
    int32_t unused = 0;
    {
        LoopbackSocketServer gone(&echo);
        unused = gone.port();
    }
    const razuvez::Atom socket = newSocket(application);
    run(application, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(unused)});
    ASSERT_TRUE(heard("ioError 2031"));
    EXPECT_EQ(events, (Journal{"ioError 2031"}));
}

// A host the administrator's list leaves out hears "securityError" 2048
// and nothing else.
TEST_F(SocketApiTest, TheAdministratorsHostList)
{
    globals->settings.socketHosts = {"other.example"};
    LoopbackSocketServer server(&echo);
    const razuvez::Atom socket = newSocket(application);
    run(application, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())});
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_EQ(events, (Journal{"securityError 2048"}));
    EXPECT_FALSE(SocketObject::didFailureOccur(object(socket), nullptr));
    EXPECT_EQ(server.connections(), 0);
}

// A peer that sends more than the unread input may hold closes the
// connection with "ioError" 2031.
TEST_F(SocketApiTest, InputPastTheCapClosesWithAnError)
{
    LoopbackSocketServer sender([](LoopbackSocketServer::Connection& connection) {
        connection.send(std::string(64, 'x'));
        connection.receive(1);
    });
    const razuvez::Atom socket = newSocket(application);
    object(socket)->setInputCapBytes(16);
    run(application, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(sender.port())});
    ASSERT_TRUE(heard("ioError 2031"));
    EXPECT_EQ(events, (Journal{"connect", "ioError 2031"}));
}

// A connect that gets no answer ends when its time-out's timer fires on the
// player's clock: older content hears the prepared "securityError".
TEST_F(SocketApiTest, AConnectWithNoAnswerTimesOut)
{
    RecordingChecks checks;
    checks.holds = true;
    player->seams().policyFileChecks = &checks;
    SecurityContext* remote = sandbox("http://127.0.0.2/m.swf", kSandboxRemote);
    const razuvez::Atom socket = newSocket(remote);
    ASSERT_EQ(run(remote, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(5000)}), "undefined");
    ASSERT_EQ(checks.held.size(), 1u);
    clock.advanceMs(SocketObject::kDefaultTimeoutMs - 1);
    player->intervals().dispatchFrame();
    EXPECT_TRUE(events.empty());
    clock.advanceMs(1);
    player->intervals().dispatchFrame();
    // The prepared event carries the message of 2048 as its text; its id is
    // the constructor's 0.
    EXPECT_EQ(events, (Journal{"securityError 0"}));
    for (int i = 0; i < 3; ++i)
        turn();
    EXPECT_EQ(events, (Journal{"securityError 0"})) << "the timer does not repeat";
    player->seams().policyFileChecks = nullptr;
}

TEST_F(SocketApiTest, TheTimeoutHasAFloor)
{
    const razuvez::Atom socket = newSocket(application);
    EXPECT_EQ(text(get(socket, "timeout")), "20000");
    const struct {
        int32_t set;
        const char* read;
    } cases[] = {{100, "250"}, {250, "250"}, {1000, "1000"}};
    for (const auto& c : cases) {
        asCaller(application, [&] {
            toplevel->setPublicProperty(socket, core->internCString("timeout"), razuvez::intAtom(c.set));
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(text(get(socket, "timeout")), c.read) << c.set;
    }
}

// The resolver of the tests: "unresolvable.invalid" is unknown at once,
// "localhost" is the system's, or the address set here as a phone's hosts
// file may list it.
const char* g_localhostAs = nullptr;

int testLookup(const char* name, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (std::strcmp(name, "unresolvable.invalid") == 0)
        return EAI_NONAME;
    if (g_localhostAs && std::strcmp(name, "localhost") == 0)
        return ::getaddrinfo(g_localhostAs, service, hints, result);
    return ::getaddrinfo(name, service, hints, result);
}

// A connect to a name goes through the resolver: one it does not know ends
// with "ioError" 2031, without waiting on the network; "localhost" reaches
// the loopback server of either family.
TEST_F(SocketApiTest, HostNamesGoThroughTheResolver)
{
    struct TestResolver {
        TestResolver() { vyr::installAddressLookup(&testLookup); }
        ~TestResolver()
        {
            g_localhostAs = nullptr;
            vyr::installAddressLookup(nullptr);
        }
    } resolver;
    const struct {
        const char* what;
        const char* host;
        int family;
        const char* localhostAs;
        const char* heard;
    } cases[] = {
        {"an unknown name", "unresolvable.invalid", AF_INET, nullptr, "ioError 2031"},
        {"localhost, the system's", "localhost", AF_INET, nullptr, "connect"},
        {"localhost as ::1", "localhost", AF_INET6, "::1", "connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        g_localhostAs = c.localhostAs;
        LoopbackSocketServer server(&echo, c.family);
        const razuvez::Atom socket = newSocket(application);
        ASSERT_EQ(run(application, socket, "connect", {str(c.host), razuvez::intAtom(server.port())}), "undefined");
        ASSERT_TRUE(heard(c.heard));
        EXPECT_EQ(events, (Journal{c.heard}));
        const int32_t reached = std::string(c.heard) == "connect" ? 1 : 0;
        EXPECT_TRUE(eventually([&] { return server.connections() == reached; }));
        run(application, socket, "close");
    }
}

// ---- Server sockets -------------------------------------------------------------------

// The backlog the kernel keeps for the TCP socket listening on the IPv4
// port, as its socket diagnostics tell it (what "ss -lt" shows as Send-Q);
// -1 while no socket listens there.
int32_t kernelBacklogOf(int32_t port)
{
    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return -1;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = 1u << TCP_LISTEN;
    int32_t backlog = -1;
    if (::send(diag, &ask, sizeof ask, 0) == ssize_t(sizeof ask)) {
        alignas(nlmsghdr) char answer[32768];
        for (bool done = false; !done;) {
            const ssize_t length = ::recv(diag, answer, sizeof answer, 0);
            if (length <= 0)
                break;
            int left = int(length);
            for (auto* message = reinterpret_cast<nlmsghdr*>(answer); left > 0 && NLMSG_OK(message, uint32_t(left));
                 message = NLMSG_NEXT(message, left)) {
                if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                const auto* entry = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
                if (ntohs(entry->id.idiag_sport) == port)
                    backlog = int32_t(entry->idiag_wqueue);
            }
        }
    }
    ::close(diag);
    return backlog;
}

class ServerSocketApiTest : public SocketApiTest {
protected:
    razuvez::Atom newServer()
    {
        razuvez::VmObject* serverClass = toplevel->apiClass(classes::zephyl_net_ServerSocket);
        razuvez::Atom argv[1] = {serverClass->toAtom()};
        razuvez::Atom made = razuvez::nullObjectAtom;
        asCaller(application, [&] { return made = serverClass->construct(0, argv); });
        EXPECT_TRUE(razuvez::isObjectAtom(made));
        hold(razuvez::atomObject(made));
        for (const char* type : {"connect", "close"})
            add(made, type, listener(type, [this, type](EventObject* event) { noteServer(type, event); }));
        return made;
    }

    void noteServer(const char* type, EventObject* event)
    {
        events.push_back(std::string("server ") + type);
        if (std::string(type) == "connect")
            accepted.push_back(get(event->toAtom(), "socket"));
    }

    std::string serve(razuvez::Atom server, const char* method, std::initializer_list<razuvez::Atom> arguments = {})
    {
        return errorOf(run(application, server, method, arguments));
    }

    std::vector<razuvez::Atom> accepted;
};

TEST_F(ServerSocketApiTest, OnlyApplicationContentMakesOne)
{
    razuvez::VmObject* serverClass = toplevel->apiClass(classes::zephyl_net_ServerSocket);
    razuvez::Atom argv[1] = {serverClass->toAtom()};
    SecurityContext* remote = sandbox("http://127.0.0.1/m.swf", kSandboxRemote);
    EXPECT_EQ(errorOf(asCaller(remote, [&] { return serverClass->construct(0, argv); })), "Error #3205");
}

// Binding takes address literals only, once; listening needs a bound socket.
TEST_F(ServerSocketApiTest, BindAndListenInOrder)
{
    const struct {
        const char* what;
        std::function<std::string(razuvez::Atom)> steps;
        std::string answer;
    } cases[] = {
        {"a host name", [&](razuvez::Atom s) { return serve(s, "bind", {razuvez::intAtom(0), str("localhost")}); },
         "Error #2004"},
        {"a port past 65535", [&](razuvez::Atom s) { return serve(s, "bind", {razuvez::intAtom(65536), str("127.0.0.1")}); },
         "Error #2003"},
        {"listen before bind", [&](razuvez::Atom s) { return serve(s, "listen"); }, "Error #2002"},
        {"a negative backlog",
         [&](razuvez::Atom s) {
             serve(s, "bind", {razuvez::intAtom(0), str("127.0.0.1")});
             return serve(s, "listen", {razuvez::intAtom(-1)});
         },
         "Error #2006"},
        {"bind twice",
         [&](razuvez::Atom s) {
             serve(s, "bind", {razuvez::intAtom(0), str("127.0.0.1")});
             return serve(s, "bind", {razuvez::intAtom(0), str("127.0.0.1")});
         },
         "Error #2002"},
        {"an empty host binds every address",
         [&](razuvez::Atom s) {
             serve(s, "bind", {razuvez::intAtom(0), str("")});
             return property(application, s, "localAddress");
         },
         "0.0.0.0"},
        {"close without a listener", [&](razuvez::Atom s) { return serve(s, "close"); }, "Error #2002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const razuvez::Atom server = newServer();
        EXPECT_EQ(c.steps(server), c.answer);
        serve(server, "close");
    }
    EXPECT_TRUE(events.empty()) << "a script's close sends no \"close\"";
}

// listen(0) listens with a backlog of 128; any other backlog is the
// kernel's as given.
TEST_F(ServerSocketApiTest, AZeroBacklogListensWith128)
{
    const struct {
        int32_t asked;
        int32_t kept;
    } cases[] = {{0, 128}, {1, 1}, {300, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const razuvez::Atom server = newServer();
        ASSERT_EQ(serve(server, "bind", {razuvez::intAtom(0), str("127.0.0.1")}), "undefined");
        ASSERT_EQ(serve(server, "listen", {razuvez::intAtom(c.asked)}), "undefined");
        const int32_t port = std::stoi(property(application, server, "localPort"));
        // The listener's thread listens once it runs.
        ASSERT_TRUE(eventually([&] { return kernelBacklogOf(port) != -1; }));
        EXPECT_EQ(kernelBacklogOf(port), c.kept);
        EXPECT_EQ(serve(server, "close"), "undefined");
    }
}

// An accepted connection is a connected Socket in the default byte order
// and encoding, and hears what the peer sends.
TEST_F(ServerSocketApiTest, AcceptedConnectionsAreConnectedSockets)
{
    const razuvez::Atom server = newServer();
    ASSERT_EQ(serve(server, "bind", {razuvez::intAtom(0), str("127.0.0.1")}), "undefined");
    ASSERT_EQ(serve(server, "listen"), "undefined");
    EXPECT_EQ(property(application, server, "listening"), "true");
    const int32_t port = std::stoi(property(application, server, "localPort"));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The listener's thread listens once it runs.
    int client = -1;
    ASSERT_TRUE(eventually([&] {
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return true;
        ::close(client);
        return false;
    }));
    ASSERT_TRUE(heard("server connect"));
    ASSERT_EQ(accepted.size(), 1u);
    const razuvez::Atom socket = accepted[0];
    EXPECT_EQ(property(application, socket, "connected"), "true");
    EXPECT_EQ(property(application, socket, "endian"), "bigEndian");
    EXPECT_EQ(property(application, socket, "objectEncoding"), "3");
    for (const char* type : kEventTypes)
        add(socket, type, listener(type, [this, type](EventObject* event) { note(type, event); }));
    ASSERT_EQ(::send(client, "ping", 4, MSG_NOSIGNAL), 4);
    ASSERT_TRUE(heard("socketData 4"));
    EXPECT_EQ(run(application, socket, "readUTFBytes", {razuvez::intAtom(4)}), "ping");
    ::close(client);
    ASSERT_TRUE(heard("close"));
    EXPECT_EQ(serve(server, "close"), "undefined");
}

// A listener the player lets go sends the one "close" it owes.
TEST_F(ServerSocketApiTest, LosingTheListenerSendsOneClose)
{
    const razuvez::Atom server = newServer();
    ASSERT_EQ(serve(server, "bind", {razuvez::intAtom(0), str("127.0.0.1")}), "undefined");
    ASSERT_EQ(serve(server, "listen"), "undefined");
    globals->asyncTasks().cancelAll();
    globals->asyncTasks().cancelAll();
    EXPECT_EQ(events, (Journal{"server close"}));
    EXPECT_EQ(property(application, server, "bound"), "false");
    EXPECT_EQ(property(application, server, "localPort"), "0");
}

// ---- XML sockets ----------------------------------------------------------------------

class XMLSocketApiTest : public SocketApiTest {
protected:
    razuvez::Atom newXmlSocket()
    {
        razuvez::VmObject* socketClass = toplevel->apiClass(classes::zephyl_net_XMLSocket);
        razuvez::Atom argv[1] = {socketClass->toAtom()};
        razuvez::Atom made = razuvez::nullObjectAtom;
        asCaller(application, [&] { return made = socketClass->construct(0, argv); });
        EXPECT_TRUE(razuvez::isObjectAtom(made));
        hold(razuvez::atomObject(made));
        for (const char* type : {"connect", "data", "close", "ioError"})
            add(made, type, listener(type, [this, type](EventObject* event) { noteXml(type, event); }));
        return made;
    }

    void noteXml(const char* type, EventObject* event)
    {
        std::string line = type;
        if (line == "data")
            line += " " + text(get(event->toAtom(), "data"));
        if (line == "ioError")
            line += " " + text(get(event->toAtom(), "errorID"));
        events.push_back(line);
    }
};

// Messages end at a zero byte, whatever the reads: two in one read are two
// events in order, one over two reads is one. A message after FF FE is
// little-endian UTF-16; the code-page setting reads the system code page.
TEST_F(XMLSocketApiTest, ZeroBytesEndMessagesAcrossReads)
{
    const std::string nul(1, '\0');
    const std::string naive = "na\xEFve";
    LoopbackSocketServer server([&](LoopbackSocketServer::Connection& connection) {
        if (connection.receive(6) != "hello" + nul)
            return;
        connection.send("a" + nul + "b" + nul + "c");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        connection.send("d" + nul + "\xFF\xFE\x2D\x4E" + nul + naive + nul);
        connection.receive(1);
    });
    player->versions().useCodePage = true;
    const razuvez::Atom socket = newXmlSocket();
    ASSERT_EQ(run(application, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())}), "undefined");
    ASSERT_TRUE(heard("connect"));
    ASSERT_EQ(run(application, socket, "send", {str("hello")}), "undefined");
    const std::string converted = host::codePageToUtf8(naive.c_str(), int32_t(naive.size()), false);
    ASSERT_TRUE(heard("data " + converted));
    EXPECT_EQ(events, (Journal{"connect", "data a", "data b", "data cd", "data \u4E2D", "data " + converted}));
    player->versions().useCodePage = false;
    EXPECT_EQ(property(application, socket, "connected"), "true");
    EXPECT_EQ(run(application, socket, "close"), "undefined");
}

// A peer that never ends its message closes the socket once the message
// passes the limit.
TEST_F(XMLSocketApiTest, AMessagePastTheLimitClosesTheSocket)
{
    LoopbackSocketServer server([](LoopbackSocketServer::Connection& connection) {
        connection.send(std::string(64, 'x'));
        connection.receive(1);
    });
    const razuvez::Atom socket = newXmlSocket();
    static_cast<XMLSocketObject*>(razuvez::atomObject(socket))->setMessageLimit(16);
    run(application, socket, "connect", {str("127.0.0.1"), razuvez::intAtom(server.port())});
    ASSERT_TRUE(heard("ioError 2031"));
    EXPECT_EQ(events, (Journal{"connect", "close", "ioError 2031"}));
    EXPECT_EQ(property(application, socket, "connected"), "false");
}

TEST_F(XMLSocketApiTest, ForwardersAndSendRefuseNothing)
{
    const razuvez::Atom socket = newXmlSocket();
    EXPECT_EQ(errorOf(run(application, socket, "send", {razuvez::nullObjectAtom})), "Error #1009");
    EXPECT_EQ(errorOf(run(application, socket, "send", {razuvez::undefinedAtom})), "Error #1010");
    EXPECT_EQ(property(application, socket, "timeout"), "20000");
    EXPECT_EQ(property(application, socket, "connected"), "false");
}

} // namespace
} // namespace coreplayer::api
