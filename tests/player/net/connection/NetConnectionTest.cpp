// A connection core against a scripted RTMP server on loopback: the connect
// command byte for byte, the calls and their transaction ids, the replies,
// status messages and server calls of the command receiver, and how a
// connection ends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "ConnectionClientDouble.h"
#include "Eventually.h"
#include "ScriptedRtmpServer.h"
#include "platform/ios/system/CFStreamRtmpConnector.h"
#include "player/net/connection/ConnectUrl.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/remoting/RemotingPoster.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/player/net/rtmp/Amf0Bytes.h"
#include "tests/player/net/rtmp/RtmpDoubles.h"
#include "vm/core/VmObject.h"

namespace nctest {
namespace {

using namespace rtmptest;

using coreplayer::NetConnection;
using Message = ScriptedRtmpServer::Message;

// Lower-case digits without separators, so the bytes can be compared with strings put together
// from the pieces below. Bytes before from are skipped.
std::string hexOf(const std::vector<uint8_t>& bytes, size_t from = 0)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (size_t i = from; i < bytes.size(); ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

std::string hexOf(const std::string& text) { return hexOf(std::vector<uint8_t>(text.begin(), text.end())); }

// AMF0 pieces as hex, for the expected commands.
std::string key(const std::string& name)
{
    // Four digits and the terminator: a 16-bit length, high byte first, without a type marker.
    // "app" gives "0003617070". Names have to fit into 65535 bytes.
    char length[5];
    std::snprintf(length, sizeof length, "%04zx", name.size());
    return length + hexOf(name);
}
// 02 is AMF0's string marker. Object keys use key() alone, because they are written without one.
std::string text(const std::string& value) { return "02" + key(value); }
std::string number(double value) { return hexOf(Amf0Bytes().number(value).bytes()); }

// Type 20 is RTMP's AMF0 command and 17 its AMF3 one.
Message command(const Amf0Bytes& bytes, uint8_t type = 20) { return {type, bytes.bytes()}; }

// Answers transaction 1, the id the connect command carries. The first object is what
// serverCapabilities() is read from; the second holds the status, and its objectEncoding must
// equal the client's or the connection fails, so callers pass 3 or 0 to match.
Message connectReply(const char* name, double objectEncoding, const char* code = "NetConnection.Connect.Success")
{
    return command(Amf0Bytes()
                       .string(name)
                       .number(1)
                       .object({}, {{"capabilities", 31}})
                       .object({{"level", "status"}, {"code", code}}, {{"objectEncoding", objectEncoding}}));
}

Amf0CommandHead headOf(const Message& message)
{
    // An AMF3 command has one byte in front of its AMF0 head. The payload must not be empty for
    // type 17, or the length below would wrap around.
    const size_t skip = message.type == 17 ? 1 : 0;
    return readAmf0CommandHead(message.payload.data() + skip, message.payload.size() - skip);
}

class NetConnectionTest : public coreplayer::PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        client = std::make_unique<ConnectionClientDouble>(toplevel);
        environment.clock = std::make_shared<TestClock>();
        environment.connector = &vyr::CFStreamRtmpConnector::instance();
        environment.closing = &closing;
    }

    void TearDown() override
    {
        // The order matters: the core was built on a reference to the client and a pointer to the
        // closing list, so it goes first. The client uses the VM's toplevel and has to go before
        // the base fixture takes that down.
        core.reset();
        closing.reap(true);
        client.reset();
        PlayerVmCoreFixture::TearDown();
    }

    NetConnection& makeCore()
    {
        // The new core is built before the old one is destroyed, so for a moment both share the
        // client. Tests that need the old one gone first reset it themselves.
        core = std::make_unique<NetConnection>(*client, environment);
        return *core;
    }

    std::string urlOf(const ScriptedRtmpServer& server, const char* app = "app/inst")
    {
        return "rtmp://127.0.0.1:" + std::to_string(server.port()) + "/" + app;
    }

    NetConnection::ConnectResult connect(const std::string& url, std::initializer_list<razuvez::Atom> extra = {})
    {
        // Starts as Refused, so a call that raised a script exception does not look like a
        // connection under way; the expectation below reports the exception itself.
        NetConnection::ConnectResult result = NetConnection::ConnectResult::Refused;
        const std::vector<razuvez::Atom> arguments(extra);
        EXPECT_FALSE(raised([&] { result = core->connect(&url, arguments.data(), int32_t(arguments.size())); }).raised);
        return result;
    }

    // Frames until the condition holds.
    template <typename Condition>
    bool serviceUntil(Condition condition)
    {
        // Each poll services one frame and then tests the condition, so what the frame delivered
        // is seen at once. Exceptions from service() are dropped here; tests that care call it
        // through raised() and check the flag.
        return eventually([&] {
            raised([&] { core->service(); });
            return condition();
        });
    }

    bool serviceUntilStatus(const std::string& code)
    {
        return serviceUntil([&] {
            // Searches the whole list, so an event from earlier satisfies it at once. Clear
            // statuses before waiting for the same code a second time.
            for (const auto& status : client->statuses)
                if (status.code == code)
                    return true;
            return false;
        });
    }

    razuvez::Atom newObject()
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        // Slot 0 is the receiver and not an argument, hence the count of 0 with an array of one.
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        return objectClass->construct(0, argv);
    }

    razuvez::Atom textAtom(const char* utf8) { return core_()->newStringFromUtf8CString(utf8)->toAtom(); }
    // The member core is the connection under test, so the VM's core is reached through the
    // toplevel under another name.
    razuvez::VmCore* core_() { return toplevel->core(); }

    std::unique_ptr<ConnectionClientDouble> client;
    coreplayer::RtmpClosingList closing;
    NetConnection::Environment environment;
    std::unique_ptr<NetConnection> core;
};

// The connect command's properties in their order; the further arguments
// of connect are AMF0 even for an AMF3 client; a local movie's URL is not
// told.
TEST_F(NetConnectionTest, TheConnectCommandIsWrittenByteForByte)
{
    const struct {
        const char* name;
        uint32_t encoding;
        const char* movie;
        bool movieTold;
    } cases[] = {
        {"AMF3 client of a web movie", 3, "http://movies.example/games/m.swf", true},
        {"AMF0 client of a local movie", 0, "file:///sdcard/m.swf", false},
    };
    for (const auto& c : cases) {
        // The server records but does not reply, so the connect command stays the one message to
        // look at.
        ScriptedRtmpServer server([](const Message&) { return std::vector<Message>{}; });
        client->encoding = c.encoding;
        client->movieUrl = c.movie;
        makeCore();
        razuvez::Atom extra = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] {
            extra = newObject();
            toplevel->setPublicProperty(extra, core_()->internLatin1("a"), razuvez::intAtom(1));
        }).raised);
        const std::string url = urlOf(server);
        ASSERT_EQ(connect(url, {textAtom("x"), extra}), NetConnection::ConnectResult::Started) << c.name;
        // No service() call comes before this: the connect command leaves without waiting for a
        // frame.
        ASSERT_TRUE(eventually([&] { return server.receivedCount() >= 1; })) << c.name;
        const Message sent = server.received()[0];
        EXPECT_EQ(sent.type, 20) << c.name;
        // Reading the hex: 03 opens an object, 06 is undefined, "0100" is false and "000009"
        // closes the object. pageUrl is undefined because the double's page URL is empty. The
        // extra arguments follow the object, "x" as a string and then the object with a = 1.
        const std::string expected = text("connect") + number(1) + "03" + key("app") + text("app/inst")
                                     + key("zephylVer") + text("LNX 11,0,0,0") + key("swfUrl")
                                     + (c.movieTold ? text(c.movie) : "06") + key("tcUrl") + text(url) + key("zqad")
                                     + "0100" + key("capabilities") + number(232) + key("audioCodecs") + number(2551)
                                     + key("videoCodecs") + number(124) + key("videoFunction") + number(1)
                                     + key("pageUrl") + "06" + key("objectEncoding") + number(c.encoding) + "000009"
                                     + text("x") + "03" + key("a") + number(1) + "000009";
        EXPECT_EQ(hexOf(sent.payload), expected) << c.name;
        // Connect has used id 1, so the next call with a responder gets 2.
        EXPECT_EQ(core->transactionCounter(), 2) << c.name;
        // Ends the connection while this round's server still exists; the server goes at the end
        // of the loop body.
        core.reset();
    }
}

TEST_F(NetConnectionTest, CallsWaitForTheConnectReplyAndTakeTransactionIds)
{
    // "f" and "h" are answered under the id they came with, which is how a reply finds its
    // responder. Connect gets nothing from the script, so the test decides when the calls are let
    // go.
    ScriptedRtmpServer server([](const Message& received) {
        const Amf0CommandHead head = headOf(received);
        if (head.name == "f")
            return std::vector<Message>{command(Amf0Bytes().string("_result").number(head.transaction).null().string("r"))};
        if (head.name == "h")
            return std::vector<Message>{command(Amf0Bytes().string("_error").number(head.transaction).null().object(
                {{"code", "NetConnection.Call.Failed"}, {"level", "error"}}, {}))};
        return std::vector<Message>{};
    });
    makeCore();
    ASSERT_EQ(connect(urlOf(server)), NetConnection::ConnectResult::Started);
    // Makes sure that connect is on the wire before the calls are made, so what is counted as
    // outgoing below is the two calls alone.
    ASSERT_TRUE(eventually([&] { return server.receivedCount() == 1; }));
    razuvez::Atom responder = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        responder = newObject();
        const razuvez::Atom arguments[] = {razuvez::intAtom(1), razuvez::intAtom(2)};
        core->call(core_()->internLatin1("f"), responder, arguments, 2);
        // A null responder means that no answer is wanted: the call goes out with id 0, uses up no
        // number and adds no pending responder.
        core->call(core_()->internLatin1("g"), razuvez::nullObjectAtom, nullptr, 0);
    }).raised);
    // Held behind the connect command until its reply.
    EXPECT_EQ(core->commandQueue().outgoingCount(), 2);
    EXPECT_EQ(core->pendingResponders(), 1u);

    server.push(connectReply("_result", 3));
    ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Success"));
    EXPECT_TRUE(core->isConnected());
    EXPECT_EQ(core->serverCapabilities(), 31);
    // Connect, "f" and "g", in that order.
    ASSERT_TRUE(eventually([&] { return server.receivedCount() == 3; }));
    const std::vector<Message> sent = server.received();
    // AMF3 commands: type 17, a leading 0, then the AMF0 head; numbers stay AMF0.
    EXPECT_EQ(sent[1].type, 17);
    // After the name and the id comes 05, AMF0's null in the place of the command object, and then
    // the arguments.
    EXPECT_EQ(hexOf(sent[1].payload), "00" + text("f") + number(2) + "05" + number(1) + number(2));
    EXPECT_EQ(hexOf(sent[2].payload), "00" + text("g") + number(0) + "05");
    ASSERT_TRUE(serviceUntil([&] { return !client->answers.empty(); }));
    EXPECT_TRUE(client->answers[0].isResult);
    EXPECT_EQ(client->answers[0].responder, responder);
    EXPECT_EQ(core->pendingResponders(), 0u);

    // An error whose responder has no onStatus reaches the connection.
    client->responderHasOnStatus = false;
    ASSERT_FALSE(raised([&] { core->call(core_()->internLatin1("h"), newObject(), nullptr, 0); }).raised);
    ASSERT_TRUE(serviceUntilStatus("NetConnection.Call.Failed"));
    // "f" had id 2 and "g" had none, so "h" gets 3. It is the fourth message the server received,
    // hence index 3.
    EXPECT_EQ(headOf(server.received()[3]).transaction, 3);
    // The responder was asked first and declined; that refusal is what brought the status to the
    // connection. The call is still settled, so nothing stays pending.
    EXPECT_FALSE(client->answers[1].isResult);
    EXPECT_EQ(core->pendingResponders(), 0u);
}

TEST_F(NetConnectionTest, ADifferentObjectEncodingFailsTheConnection)
{
    // The client's encoding is 3 by default and the reply says 0. The code in the reply is still
    // the success one, so the failure comes from the encoding alone.
    ScriptedRtmpServer server([](const Message&) { return std::vector<Message>{connectReply("_result", 0)}; });
    makeCore();
    ASSERT_EQ(connect(urlOf(server)), NetConnection::ConnectResult::Started);
    ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Failed"));
    // Further frames would bring out a second event, such as one for the closing, if the failure
    // did not end the connection for good.
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_FALSE(raised([&] { core->service(); }).raised);
    ASSERT_EQ(client->statuses.size(), 1u);
    EXPECT_EQ(client->statuses[0].level, "error");
    EXPECT_EQ(client->statuses[0].description, "objectEncoding error");
    EXPECT_FALSE(core->isConnected());
    EXPECT_TRUE(core->uri().empty());
}

TEST_F(NetConnectionTest, ServerCallsAreAnsweredOnlyWhenTheyCarryAnId)
{
    ScriptedRtmpServer server([](const Message& received) {
        if (headOf(received).name == "connect")
            return std::vector<Message>{connectReply("_result", 0)};
        return std::vector<Message>{};
    });
    client->encoding = 0;
    // Returns its one argument, so the reply shows that it arrived. A wrong argument count would
    // send -1 back instead.
    client->methods["ping"] = [](const razuvez::Atom* arguments, int32_t count) {
        return count == 1 ? arguments[0] : razuvez::intAtom(-1);
    };
    makeCore();
    ASSERT_EQ(connect(urlOf(server)), NetConnection::ConnectResult::Started);
    ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Success"));
    // Id 5 asks for an answer and id 0 does not. The same pair follows for a method the client
    // lacks, where an id gets "_error" and 0 gets silence.
    server.push(command(Amf0Bytes().string("ping").number(5).null().number(7)));
    server.push(command(Amf0Bytes().string("ping").number(0).null().number(8)));
    server.push(command(Amf0Bytes().string("missing").number(6).null()));
    server.push(command(Amf0Bytes().string("missing").number(0).null()));
    // A name with a slash is a path, never a method of the client, even one
    // of that very name.
    client->methods["a/ping"] = client->methods["ping"];
    server.push(command(Amf0Bytes().string("a/ping").number(9).null().number(1)));
    // Connect plus the replies to 5, 6 and 9. The call with id 9 was pushed last, so its reply
    // shows that the two calls with id 0 were handled before it and went unanswered.
    ASSERT_TRUE(serviceUntil([&] { return server.receivedCount() == 4; }));
    // "a/ping" is absent although the client has a method of that name by now: the slash ruled it
    // out before the client was asked.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"ping/1", "ping/1", "missing/0", "missing/0"}));
    const std::vector<Message> replies = server.received();
    EXPECT_EQ(hexOf(replies[1].payload), text("_result") + number(5) + "05" + number(7));
    // Null in the place of the command object, then the info object with code before level.
    const std::string failed = "05" "03" + key("code") + text("NetConnection.Call.Failed") + key("level") + text("error")
                               + "000009";
    EXPECT_EQ(hexOf(replies[2].payload), text("_error") + number(6) + failed);
    EXPECT_EQ(hexOf(replies[3].payload), text("_error") + number(9) + failed);
}

// Shared-object messages go out behind the connect command and come in
// sixteen a frame, the empty ones dropped; the client hears when the
// transport goes, and a detached core keeps the client's encoding.
TEST_F(NetConnectionTest, SharedObjectMessagesTravelBothWays)
{
    ScriptedRtmpServer server([](const Message& received) {
        // The type is tested first because a shared-object body is not a command and has no head
        // to read.
        if (received.type == 20 && headOf(received).name == "connect")
            return std::vector<Message>{connectReply("_result", 3)};
        return std::vector<Message>{};
    });
    makeCore();
    ASSERT_EQ(connect(urlOf(server)), NetConnection::ConnectResult::Started);
    const uint8_t body[] = {0, 2, 's', 'o'};
    // Sent before the server's reply is serviced, so the message has to wait its turn behind
    // connect.
    core->sendSharedObjectMessage(19, body, sizeof body, 0);
    ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Success"));
    ASSERT_TRUE(eventually([&] { return server.receivedCount() == 2; }));
    EXPECT_EQ(server.received()[1].type, 19);
    EXPECT_EQ(server.received()[1].payload, std::vector<uint8_t>(body, body + sizeof body));

    server.push({16, {'y'}});
    server.push({19, {}});
    for (int i = 0; i < 16; ++i)
        server.push({19, {uint8_t('a' + i)}});
    // Waits for all 18 messages before the next frame, so that the limit and not the network
    // decides where the first frame ends.
    ASSERT_TRUE(eventually([&] { return core->commandQueue().receivedCount() == 18; }));
    ASSERT_FALSE(raised([&] { core->service(); }).raised);
    // The frame takes sixteen messages: "y", the empty one and "a" to "n". The empty one counts
    // towards the limit but is not delivered, which leaves 15. "o" and "p" come with the next
    // frame.
    ASSERT_EQ(client->sharedObjectMessages.size(), 15u);
    EXPECT_EQ(client->sharedObjectMessages[0], "16:y");
    EXPECT_EQ(client->sharedObjectMessages[1], "19:a");
    ASSERT_FALSE(raised([&] { core->service(); }).raised);
    EXPECT_EQ(client->sharedObjectMessages.size(), 17u);
    EXPECT_EQ(client->sharedObjectMessages.back(), "19:p");

    EXPECT_EQ(client->retirements, 0);
    core->close();
    EXPECT_EQ(client->retirements, 1);
    core->detachClient();
    // Changed after the detach to show that the core answers from a value of its own: it still
    // says 3 and does not ask the client.
    client->encoding = 0;
    EXPECT_EQ(core->objectEncoding(), 3u);
}

// At most 16 commands a frame; a malformed one is dropped and ends the
// frame's commands.
TEST_F(NetConnectionTest, CommandsAreTakenSixteenAFrameAndAMalformedOneEndsTheFrame)
{
    ScriptedRtmpServer server([](const Message&) { return std::vector<Message>{connectReply("_result", 3)}; });
    makeCore();
    ASSERT_EQ(connect(urlOf(server)), NetConnection::ConnectResult::Started);
    ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Success"));
    // The counts below start from zero, without the success event.
    client->statuses.clear();
    // The info is a number where an object belongs, which makes this command the malformed one. It
    // is first in the queue.
    server.push(command(Amf0Bytes().string("onStatus").number(0).null().number(4)));
    for (int i = 0; i < 20; ++i)
        server.push(command(Amf0Bytes().string("onStatus").number(0).null().object(
            {{"code", "NetConnection.Status." + std::to_string(i)}, {"level", "status"}}, {})));
    ASSERT_TRUE(eventually([&] { return core->commandQueue().receivedCount() == 21; }));
    // Frame one meets the malformed command and stops with 0 events. Frame two takes 16 of the 20
    // good ones, frame three the other 4, and frame four finds nothing.
    const size_t expected[] = {0, 16, 20, 20};
    for (const size_t count : expected) {
        ASSERT_FALSE(raised([&] { core->service(); }).raised);
        EXPECT_EQ(client->statuses.size(), count);
    }
}

TEST_F(NetConnectionTest, AConnectionEndsWithOneStatus)
{
    // The client's close; and a close from the connection's own status
    // handler, which does nothing.
    {
        ScriptedRtmpServer server([](const Message&) { return std::vector<Message>{connectReply("_result", 3)}; });
        makeCore();
        ASSERT_EQ(connect(urlOf(server)), NetConnection::ConnectResult::Started);
        // Runs inside the success event. A close that took effect there would pull the connection
        // down under its own dispatch, so the core has to be still connected afterwards.
        client->duringStatus = [&](const ConnectionClientDouble::Status&) { core->close(); };
        ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Success"));
        EXPECT_TRUE(core->isConnected());
        client->duringStatus = nullptr;
        core->close();
        // The ignored close left no event behind; the one made outside the handler gives the
        // single Closed.
        EXPECT_EQ(client->codes(), (std::vector<std::string>{"NetConnection.Connect.Success",
                                                              "NetConnection.Connect.Closed"}));
        EXPECT_EQ(core->io(), nullptr);
        core.reset();
    }
    // The server's end of a connected connection.
    {
        client->statuses.clear();
        ScriptedRtmpServer server([](const Message&) { return std::vector<Message>{connectReply("_result", 3)}; });
        makeCore();
        ASSERT_EQ(connect(urlOf(server)), NetConnection::ConnectResult::Started);
        ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Success"));
        server.closeClient();
        // The connection had succeeded, so its loss is reported as Closed. One that never
        // succeeded, as in the last block, reports Failed.
        ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Closed"));
        // More frames must not report the same loss again.
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_FALSE(raised([&] { core->service(); }).raised);
        EXPECT_EQ(client->statuses.size(), 2u);
        core.reset();
    }
    // A port nobody listens on.
    {
        client->statuses.clear();
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port stays 0, so bind picks a free one and getsockname reads it back. The socket
        // never listens and is closed before the connect, which leaves a port that refuses
        // connections.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        makeCore();
        ASSERT_EQ(connect("rtmp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/app"),
                  NetConnection::ConnectResult::Started);
        ASSERT_TRUE(serviceUntilStatus("NetConnection.Connect.Failed"));
        EXPECT_EQ(client->statuses.back().level, "error");
        EXPECT_EQ(client->statuses.size(), 1u);
    }
}

TEST_F(NetConnectionTest, AConnectionWithoutAServerAndRefusedUrls)
{
    makeCore();
    // A null URL needs no transport: connect itself dispatches the success event, the core counts
    // as connected and io() stays null.
    ASSERT_FALSE(raised([&] { EXPECT_EQ(core->connect(nullptr, nullptr, 0), NetConnection::ConnectResult::Started); }).raised);
    EXPECT_EQ(client->codes(), (std::vector<std::string>{"NetConnection.Connect.Success"}));
    EXPECT_TRUE(core->isConnected());
    EXPECT_EQ(core->io(), nullptr);
    ASSERT_FALSE(raised([&] { core->call(core_()->internLatin1("f"), newObject(), nullptr, 0); }).raised);
    // No server can answer, so the responder is not kept; otherwise it would wait for as long as
    // the core lives.
    EXPECT_EQ(core->pendingResponders(), 0u);

    // Scheme matching ignores capitals and leading blanks. The empty text and "rtmp:" alone name
    // nothing to connect to. A refusal raises no exception: it shows in the result and in one
    // Failed event.
    for (const char* url : {"rtmpe://127.0.0.1/app", "RTMPTE://127.0.0.1/app", "  asfunction:f", "", "rtmp:"}) {
        client->statuses.clear();
        // A fresh core for each URL keeps one refusal from affecting the next.
        makeCore();
        EXPECT_EQ(connect(url), NetConnection::ConnectResult::Refused) << url;
        EXPECT_EQ(client->codes(), (std::vector<std::string>{"NetConnection.Connect.Failed"})) << url;
    }
}

// The transport's failure codes wait while a status event is being
// dispatched, and go out as errors after it.
TEST_F(NetConnectionTest, QueuedStatusCodesWaitForTheStatusEventInProgress)
{
    makeCore();
    bool inside = true;
    client->duringStatus = [&](const ConnectionClientDouble::Status& status) {
        // The queued code runs this hook too when it is dispatched. Without the test it would
        // queue itself again each time.
        if (status.code != "NetConnection.Connect.Success")
            return;
        core->queueStatusCode("NetConnection.Connect.ProxyAuthFailed");
        // A frame serviced inside the event must leave the queued code where it is; the count of 1
        // right after shows it.
        core->service();
        inside = client->statuses.size() == 1;
    };
    ASSERT_FALSE(raised([&] { core->connect(nullptr, nullptr, 0); }).raised);
    EXPECT_TRUE(inside);
    ASSERT_FALSE(raised([&] { core->service(); }).raised);
    ASSERT_EQ(client->statuses.size(), 2u);
    EXPECT_EQ(client->statuses[1].code, "NetConnection.Connect.ProxyAuthFailed");
    EXPECT_EQ(client->statuses[1].level, "error");
}

TEST(ConnectUrlTest, CompletesAgainstTheMovie)
{
    // "rtmp:/app" borrows the movie's host but not its port, so 8080 does not appear, and a local
    // movie stands for localhost. "rtmp::1936/app" borrows the host and keeps its own port.
    // "rtmp:app" lacks the slash that starts a path and is refused. "gateway.php" is joined to the
    // movie's folder, which needs a web movie.
    const struct {
        const char* target;
        const char* movie;
        bool ok;
        const char* completed;
    } cases[] = {
        {"rtmp://host/app", "http://web.example/m.swf", true, "rtmp://host/app"},
        {"rtmp:/app/inst", "http://web.example:8080/dir/m.swf", true, "rtmp://web.example/app/inst"},
        {"rtmp:/app", "file:///sdcard/m.swf", true, "rtmp://localhost/app"},
        {"rtmp::1936/app", "http://web.example/m.swf", true, "rtmp://web.example:1936/app"},
        {"rtmp:app", "http://web.example/m.swf", false, ""},
        {"rtmp:", "http://web.example/m.swf", false, ""},
        {"gateway.php", "http://web.example/dir/m.swf", true, "http://web.example/dir/gateway.php"},
        {"gateway.php", "file:///sdcard/m.swf", false, ""},
    };
    for (const auto& c : cases) {
        // A copy, because complete() rewrites its argument. What it leaves there after a refusal
        // is not part of the check.
        std::string target = c.target;
        EXPECT_EQ(coreplayer::ConnectUrl::complete(target, c.movie), c.ok) << c.target;
        if (c.ok) {
            EXPECT_EQ(target, c.completed) << c.target;
        }
    }
    EXPECT_EQ(coreplayer::ConnectUrl::protocolKind(" RTMP://h/a"), coreplayer::kTransportRtmp);
    EXPECT_EQ(coreplayer::ConnectUrl::protocolKind("rtmfp:"), coreplayer::kTransportRtmfp);
    EXPECT_EQ(coreplayer::ConnectUrl::protocolKind("rtmpt://h/a"), coreplayer::kTransportRtmpt);
    EXPECT_EQ(coreplayer::ConnectUrl::protocolKind("rtmps://h/a"), coreplayer::kTransportRtmps);
    // A text without a scheme counts as HTTP, which is what makes "gateway.php" a remoting
    // address.
    EXPECT_EQ(coreplayer::ConnectUrl::protocolKind("gateway.php"), coreplayer::kTransportHttp);
    const coreplayer::ConnectUrl::Parts parts = coreplayer::ConnectUrl::split("rtmp://h.example:1936/app/inst");
    EXPECT_EQ(parts.host, "h.example");
    EXPECT_EQ(parts.port, 1936);
    EXPECT_EQ(parts.path, "/app/inst");
}

// ---- Remoting ---------------------------------------------------------------------------

// Keeps the packets it is handed, with their gateways, for the test to answer.
class PacketPoster : public coreplayer::RemotingPoster {
public:
    // The gateway arrives as a weak pointer, so keeping it here does not prolong its life; whoever
    // answers has to lock it first.
    bool post(std::weak_ptr<coreplayer::RemotingConnection> gateway, coreplayer::SecurityContext*,
              std::vector<uint8_t> packet) override
    {
        if (!accept)
            return false;
        gateways.push_back(std::move(gateway));
        packets.push_back(std::move(packet));
        return true;
    }
    // False makes post() turn a packet down and keep nothing of it.
    bool accept = true;
    std::vector<std::weak_ptr<coreplayer::RemotingConnection>> gateways;
    std::vector<std::vector<uint8_t>> packets;
};

std::string u16(size_t value)
{
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04zx", value);
    return hex;
}

std::string u32(size_t value)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08zx", value);
    return hex;
}

std::vector<uint8_t> bytesOfHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // Takes two digits at a time; an odd last digit would be dropped.
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

// A reply body to the target with the value's hex.
std::string replyBody(const std::string& target, const std::string& valueHex)
{
    // The empty second string is the body's response field, which a reply does not use. The length
    // counts bytes, two hex digits each: a number's 18 digits give 9.
    return key(target) + key("") + u32(valueHex.size() / 2) + valueHex;
}

std::vector<uint8_t> reply(std::initializer_list<std::string> bodies, const std::string& headers = "",
                           size_t headerCount = 0, uint16_t version = 0)
{
    // An AMF packet: version, header count, headers, body count, bodies. The headers come as one
    // joined string, so the caller has to state their number, while the bodies are counted here.
    std::string hex = u16(version) + u16(headerCount) + headers + u16(bodies.size());
    for (const std::string& body : bodies)
        hex += body;
    return bytesOfHex(hex);
}

class NetConnectionRemotingTest : public NetConnectionTest {
protected:
    void SetUp() override
    {
        NetConnectionTest::SetUp();
        environment.remotingPoster = &poster;
        // Encoding 0 makes the packets AMF0 with version 0, the version reply() also uses unless
        // told otherwise.
        client->encoding = 0;
    }

    coreplayer::RemotingConnection& connectGateway()
    {
        makeCore();
        EXPECT_EQ(connect("http://gw.example/amf/gateway"), NetConnection::ConnectResult::Started);
        EXPECT_TRUE(core->isRemoting());
        // The gateway belongs to the core, so the reference must not be used once makeCore has
        // replaced that core.
        return *core->remotingGateway();
    }

    void answer(size_t packet, const std::vector<uint8_t>& bytes)
    {
        // Fails when the gateway has already gone. at() throws if no such packet was posted, so
        // service the frame before answering.
        std::shared_ptr<coreplayer::RemotingConnection> gateway = poster.gateways.at(packet).lock();
        ASSERT_TRUE(gateway);
        EXPECT_FALSE(raised([&] { gateway->receiveReply(bytes.data(), bytes.size()); }).raised);
    }

    razuvez::Atom callWithResponder(const char* name, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::Atom responder = razuvez::undefinedAtom;
        const std::vector<razuvez::Atom> values(arguments);
        EXPECT_FALSE(raised([&] {
            responder = newObject();
            core->call(core_()->internLatin1(name), responder, values.data(), int32_t(values.size()));
        }).raised);
        // Handed back so a test can tell whose answer arrived.
        return responder;
    }

    std::vector<std::string> codes() const
    {
        std::vector<std::string> all;
        for (const auto& status : client->statuses)
            all.push_back(status.code);
        return all;
    }

    PacketPoster poster;
};

// The frame's calls go as one packet, the next frame's in another that
// carries the same headers; nothing is connected or sent before a call.
TEST_F(NetConnectionRemotingTest, TheCallsOfAFrameGoAsOnePacketWithTheHeaders)
{
    coreplayer::RemotingConnection& gateway = connectGateway();
    EXPECT_EQ(gateway.url(), "http://gw.example/amf/gateway");
    EXPECT_FALSE(core->isConnected());
    EXPECT_TRUE(client->statuses.empty());
    ASSERT_FALSE(raised([&] {
        core->addHeader(core_()->internLatin1("Credentials"), true, textAtom("secret"));
        core->addHeader(core_()->internLatin1("Gone"), false, textAtom("x"));
        // An undefined value removes the header set just before it, and the name matches whatever
        // its capitals. The packet below therefore carries one header.
        core->addHeader(core_()->internLatin1("GONE"), false, razuvez::undefinedAtom);
    }).raised);
    // A frame with headers but no call posts nothing.
    core->service();
    EXPECT_TRUE(poster.packets.empty());
    callWithResponder("svc.add", {razuvez::intAtom(1), razuvez::intAtom(2)});
    ASSERT_FALSE(raised([&] { core->call(core_()->internLatin1("svc.log"), razuvez::nullObjectAtom, nullptr, 0); }).raised);
    core->service();
    ASSERT_EQ(poster.packets.size(), 1u);
    // One header: its name, 01 for must-understand, and the length of the value. "secret" takes 9
    // bytes: the marker, two for the length and six letters.
    const std::string headers = u16(1) + key("Credentials") + "01" + u32(9) + text("secret");
    // The arguments go as one strict array; the responder's answer comes to "/1".
    const std::string add = key("svc.add") + key("/1") + u32(23) + "0a" + u32(2) + number(1) + number(2);
    const std::string log = key("svc.log") + key("/") + u32(5) + "0a" + u32(0);
    EXPECT_EQ(hexOf(poster.packets[0]), u16(0) + headers + u16(2) + add + log);
    // Counts packets without a reply, not calls; two calls went out in this one.
    EXPECT_EQ(gateway.outstanding(), 1);

    callWithResponder("svc.next", {});
    core->service();
    ASSERT_EQ(poster.packets.size(), 2u);
    // "/2" follows "/1" because "svc.log" had no responder and took no number.
    EXPECT_EQ(hexOf(poster.packets[1]), u16(0) + headers + u16(1) + key("svc.next") + key("/2") + u32(5) + "0a" + u32(0));

    // Another connect of the same core makes no second gateway.
    EXPECT_EQ(connect("http://gw.example/other"), NetConnection::ConnectResult::Refused);
    EXPECT_EQ(core->remotingGateway()->url(), "http://gw.example/amf/gateway");
}

TEST_F(NetConnectionRemotingTest, RepliesReachTheRespondersOfTheirCallsAndNothingElseWithASlash)
{
    connectGateway();
    const razuvez::Atom first = callWithResponder("a", {});
    callWithResponder("b", {});
    callWithResponder("c", {});
    core->service();
    ASSERT_EQ(core->pendingResponders(), 3u);
    client->responderHasOnStatus = false;
    // Of the targets with a slash, only "/1/onResult" and "3/onStatus" name a waiting call, and
    // the second works without a leading slash. 0, "x2", an empty number and 7 match none and are
    // dropped without an event.
    answer(0, reply({replyBody("/1/onResult", number(42)), replyBody("/0/onResult", number(1)),
                     replyBody("/x2/onResult", number(1)), replyBody("//onResult", number(1)),
                     replyBody("/7/onResult", number(1)), replyBody("3/onStatus",
                               hexOf(Amf0Bytes().object({{"level", "error"}, {"code", "Svc.Failed"}}, {}).bytes()))}));
    ASSERT_EQ(client->answers.size(), 2u);
    EXPECT_EQ(client->answers[0].responder, first);
    EXPECT_TRUE(client->answers[0].isResult);
    // Call 3's error: its responder's status function, which it lacks, so
    // the connection's status.
    EXPECT_FALSE(client->answers[1].isResult);
    EXPECT_EQ(client->answers[1].code, "Svc.Failed");
    EXPECT_EQ(codes(), (std::vector<std::string>{"Svc.Failed"}));
    // Answered: 1 and 3 (and 7, which had none); 2 still waits.
    EXPECT_EQ(core->pendingResponders(), 1u);
    // None of the unmatched targets was tried as a client method: the slash keeps them out.
    EXPECT_TRUE(client->calls.empty());
}

// A body's plain name is a client method, called with the value; a header's
// only when the client has it, and one it must understand and has not
// stops the reply.
TEST_F(NetConnectionRemotingTest, PlainNamesAreClientMethodsAndHeadersNeedTheirMethod)
{
    connectGateway();
    callWithResponder("a", {});
    core->service();
    client->methods["setCredentials"] = [](const razuvez::Atom*, int32_t) { return razuvez::undefinedAtom; };
    // The "ping" header is optional (00) and the client has no such method, so it is skipped
    // unrecorded. The body "ping" is called anyway, which puts "ping/1" behind the header's
    // "setCredentials/1".
    answer(0, reply({replyBody("ping", number(1))},
                    key("ping") + "00" + u32(9) + number(1) + key("setCredentials") + "01" + u32(9) + number(2), 2));
    EXPECT_EQ(client->calls, (std::vector<std::string>{"setCredentials/1", "ping/1"}));
    EXPECT_TRUE(client->statuses.empty());

    client->calls.clear();
    callWithResponder("b", {});
    core->service();
    // "Auth" has its must-understand flag set (01) and the client lacks the method. The event's
    // description names the header, and the result behind it is not read.
    answer(1, reply({replyBody("/2/onResult", number(1))}, key("Auth") + "01" + u32(9) + number(1), 1));
    EXPECT_TRUE(client->calls.empty());
    EXPECT_EQ(codes(), (std::vector<std::string>{"Client.Header.MustUnderstand"}));
    EXPECT_EQ(client->statuses[0].description, "Auth");
    // No body of that reply was read: both calls still wait.
    EXPECT_EQ(core->pendingResponders(), 2u);
}

TEST_F(NetConnectionRemotingTest, FaultyRepliesAreReportedAndAClosedGatewayStillHearsItsReplies)
{
    connectGateway();
    callWithResponder("a", {});
    core->service();
    // An AMF3 reply for an AMF0 connection, then one cut inside its value.
    answer(0, reply({replyBody("/1/onResult", number(1))}, "", 0, 3));
    EXPECT_EQ(codes(), (std::vector<std::string>{"NetConnection.Call.BadVersion"}));
    callWithResponder("b", {});
    // Closing posts the call that was still waiting, without a frame in between, so "b" is packet
    // two. "late" comes after the close and is not sent.
    core->close();
    ASSERT_EQ(poster.packets.size(), 2u);
    coreplayer::RemotingConnection* gateway = core->remotingGateway();
    EXPECT_TRUE(gateway->closing());
    ASSERT_FALSE(raised([&] { core->call(core_()->internLatin1("late"), razuvez::nullObjectAtom, nullptr, 0); }).raised);
    core->service();
    EXPECT_EQ(poster.packets.size(), 2u);
    std::vector<uint8_t> cut = reply({replyBody("/2/onResult", number(5))});
    // Takes three bytes off the nine-byte number while the lengths in front of it still promise
    // all of it.
    cut.resize(cut.size() - 3);
    answer(1, cut);
    // The underflow comes after Closed: the closing gateway stays alive for its outstanding packet
    // and is finished once that reply, faulty or not, has arrived.
    EXPECT_EQ(codes(), (std::vector<std::string>{"NetConnection.Call.BadVersion", "NetConnection.Connect.Closed",
                                                 "Client.Data.UnderFlow"}));
    EXPECT_TRUE(gateway->finished());

    // A packet no poster takes fails at once.
    poster.accept = false;
    client->statuses.clear();
    connectGateway();
    callWithResponder("c", {});
    core->service();
    EXPECT_EQ(codes(), (std::vector<std::string>{"NetConnection.Call.Failed"}));
    // A packet turned down by the poster is not counted as waiting, since no reply will come for
    // it.
    EXPECT_EQ(core->remotingGateway()->outstanding(), 0);
}

} // namespace
} // namespace nctest
