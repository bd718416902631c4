// Stream cores on a connection to a scripted RTMP server: the stream id the
// server gives and the buffer length told with it, the ids of peer
// arguments, the channels, the buffer settings, the commands and their
// rewriting, the close during a status event, and the data messages that
// reach (or never reach) the client.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Eventually.h"
#include "StreamClientDouble.h"
#include "platform/ios/system/CFStreamRtmpConnector.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/media/pipeline/PipelineDoubles.h"
#include "player/net/stream/FlvBytes.h"
#include "player/net/stream/NetStreamCore.h"
#include "player/net/stream/PlaybackBuffer.h"
#include "player/net/stream/RemoteStreamHandler.h"
#include "player/net/stream/StreamPlaybackEngine.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/player/net/connection/ConnectionClientDouble.h"
#include "tests/player/net/connection/ScriptedRtmpServer.h"
#include "tests/player/net/rtmp/Amf0Bytes.h"
#include "tests/player/net/rtmp/RtmpDoubles.h"

namespace nstest {
namespace {

using namespace rtmptest;
using coreplayer::NetConnection;
using coreplayer::NetStreamCore;
using Message = ScriptedRtmpServer::Message;

// Runs stream cores against a scripted RTMP server on the loopback address, or on a connection to
// null where no server takes part. Commands go from a test through the stream to the server, which
// records them as hex-comparable messages; what the server pushes back is handled when the
// connection is serviced and ends up as statuses, calls and data events on the client double. Time
// comes from a clock that tests move by hand, so polls happen exactly when a test lets them. A
// server stream needs a connection first, then its id, and only then commands. The last groups of
// tests play null and append FLV bytes to fill the playback buffer and the decoders.
constexpr uint32_t kStreamId = 1;

// Two lowercase digits per byte, high half first, so {0x07, 0xd0} becomes "07d0". The expected
// wire bytes can then be joined as plain strings.
std::string hexOf(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// Writes a name as AMF0 writes an object member's: a 16-bit length, then the bytes, with no type
// marker. "ab" gives "0002" + "6162". The buffer holds four hex digits and the terminator, which
// is enough for names below 65536 bytes.
std::string key(const std::string& name)
{
    char length[5];
    std::snprintf(length, sizeof length, "%04zx", name.size());
    return length + hexOf(std::vector<uint8_t>(name.begin(), name.end()));
}
// A string value is the same length and bytes behind the AMF0 string marker 02.
std::string text(const std::string& value) { return "02" + key(value); }
std::string number(double value) { return hexOf(Amf0Bytes().number(value).bytes()); }

// Stream id 0 is the connection itself; commands meant for a stream must give its id.
Message command(const Amf0Bytes& bytes, uint32_t streamId = 0) { return {20, bytes.bytes(), streamId}; }

// A type 17 message has one byte ahead of its AMF0 command, which has to be skipped before the
// name can be read; in type 20 the command starts at once.
Amf0CommandHead headOf(const Message& message)
{
    const size_t skip = message.type == 17 ? 1 : 0;
    return readAmf0CommandHead(message.payload.data() + skip, message.payload.size() - skip);
}

// An engine that holds what the test says it holds.
class EngineDouble : public coreplayer::StreamPlaybackEngine {
public:
    void takeMedia(coreplayer::MediaMessage* message) override
    {
        ++taken;
        // The engine is handed the message to keep, so the double has to release it although it
        // only counts.
        message->release();
    }
    uint32_t bufferLengthMs() override { return buffer; }
    uint32_t positionMs() override { return position; }
    bool inBufferSeekActive() override { return keeps; }
    bool seekInBuffer(uint32_t) override { return keeps; }
    void restart(bool) override { ++restarts; }

    uint32_t buffer = 0;
    uint32_t position = 0;
    // One switch for both answers: whether in-buffer seeking is active and whether a given seek
    // succeeds inside the buffer. With false, seeks and pauses go the ordinary way through the
    // server.
    bool keeps = false;
    int taken = 0;
    int restarts = 0;
};

class NetStreamCoreTest : public coreplayer::PlayerVmCoreFixture {
protected:
    // The base fixture comes first because both client doubles are built on its toplevel. The
    // environment only borrows the closing list and the connector, so the list has to outlive the
    // connections made with it.
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        client = std::make_unique<ConnectionClientDouble>(toplevel);
        client->encoding = 0;
        streamClient = std::make_unique<StreamClientDouble>(toplevel);
        environment.clock = clock;
        environment.connector = &vyr::CFStreamRtmpConnector::instance();
        environment.closing = &closing;
        clock->now = 1000;
    }

    void TearDown() override
    {
        // The stream ends while its connection is still there, so it goes the ordinary way; the
        // other order would detach it, which AStreamOutlivesItsConnection does on purpose. The
        // closing list is emptied before the client goes, and the base fixture, whose toplevel the
        // doubles use, is torn down last.
        stream.reset();
        connection.reset();
        closing.reap(true);
        client.reset();
        PlayerVmCoreFixture::TearDown();
    }

    // The server answers connect and createStream.
    static std::vector<Message> serverScript(const Message& received)
    {
        if (received.type != 20)
            return {};
        // The answer to createStream repeats the request's transaction id, because that id is what
        // leads a result back to its responder. The connect answer uses 1, the first id of a
        // connection.
        const Amf0CommandHead head = headOf(received);
        if (head.name == "connect")
            return {command(Amf0Bytes()
                                .string("_result")
                                .number(1)
                                .object({}, {{"capabilities", 31}})
                                .object({{"level", "status"}, {"code", "NetConnection.Connect.Success"}},
                                        {{"objectEncoding", 0}}))};
        if (head.name == "createStream")
            return {command(Amf0Bytes().string("_result").number(head.transaction).null().number(kStreamId))};
        // Everything else, play included, goes unanswered. Tests that need a status from the
        // server push it themselves, and responders of calls stay pending.
        return {};
    }

    // A connection to null, connected at once.
    void connectToNull()
    {
        // The new connection is built before the assignment destroys an earlier one, so a test
        // that changes connections resets its stream first.
        connection = std::make_unique<NetConnection>(*client, environment);
        ASSERT_FALSE(raised([&] { connection->connect(nullptr, nullptr, 0); }).raised);
    }

    // The port is whatever the scripted server got, so the address is put together at run time.
    // Started only means that connecting has begun; the handshake and the answer to connect are
    // worked off by servicing the connection in the loop.
    void connectTo(ScriptedRtmpServer& server)
    {
        connection = std::make_unique<NetConnection>(*client, environment);
        const std::string url = "rtmp://127.0.0.1:" + std::to_string(server.port()) + "/live";
        ASSERT_EQ(connection->connect(&url, nullptr, 0), NetConnection::ConnectResult::Started);
        ASSERT_TRUE(serviceUntil([&] { return connection->isConnected(); }));
    }

    // The core keeps using the connection and the client double, so both have to be set up before.
    // Without a peer argument the id starts at 0 and stays so until requestStreamId is answered.
    NetStreamCore& makeStream(const std::string* peer = nullptr)
    {
        stream = std::make_unique<NetStreamCore>(*connection, *streamClient, peer);
        return *stream;
    }

    // A stream of the server's that has its id.
    void playableStream(ScriptedRtmpServer& server)
    {
        connectTo(server);
        makeStream();
        // Sends createStream. The id comes back with the server's answer, which is only handled
        // while the connection is being serviced, so the wait has to service it too.
        connection->requestStreamId(*stream);
        ASSERT_TRUE(serviceUntil([&] { return stream->streamId() == kStreamId; }));
    }

    // Services the connection once per attempt and then tests the condition. Exceptions raised by
    // the service are caught and dropped, so a failure shows up as a condition that never comes
    // true.
    template <typename Condition>
    bool serviceUntil(Condition condition)
    {
        return eventually([&] {
            raised([&] { connection->service(); });
            return condition();
        });
    }

    // The commands the server received on the stream's id, by name.
    std::vector<Message> streamCommands(ScriptedRtmpServer& server)
    {
        // Takes both command types, 20 and 17, in the order they were received. Commands on stream
        // id 0, such as createStream and deleteStream, are left out, so indexes into the result
        // count the stream's own commands only.
        std::vector<Message> found;
        for (const Message& message : server.received())
            if ((message.type == 20 || message.type == 17) && message.streamId == kStreamId)
                found.push_back(message);
        return found;
    }

    // Looks on every stream id, which is how it also finds deleteStream on 0. It only polls what
    // the server has received and does not service the connection, so nothing the server sent is
    // handled while it waits.
    bool receivedCommand(ScriptedRtmpServer& server, const std::string& name)
    {
        return eventually([&] {
            for (const Message& message : server.received())
                if ((message.type == 20 || message.type == 17) && headOf(message).name == name)
                    return true;
            return false;
        });
    }

    // Calls the Object class as its own constructor: argv[0] is the receiver and the count of 0
    // leaves it out. Running VM code can raise, so tests call this inside raised.
    razuvez::Atom newObject()
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        return objectClass->construct(0, argv);
    }
    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        toplevel->setPublicProperty(object, toplevel->core()->internLatin1(name), value);
    }
    razuvez::Atom str(const char* value) { return toplevel->core()->newStringFromUtf8CString(value)->toAtom(); }
    razuvez::Atom num(double value) { return toplevel->core()->atomFromDouble(value); }
    razuvez::String* name(const char* value) { return toplevel->core()->internLatin1(value); }

    void call(const char* command, std::initializer_list<razuvez::Atom> arguments,
              razuvez::Atom responder = razuvez::nullObjectAtom)
    {
        // The list is copied to a vector to get a pointer and a count for the core. The responder
        // defaults to null, which makes the call one without an answer. A raised exception fails
        // the test, but the ASSERT returns from this helper only.
        const std::vector<razuvez::Atom> values(arguments);
        ASSERT_FALSE(raised([&] { stream->call(name(command), responder, values.data(), int32_t(values.size())); })
                         .raised);
    }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::unique_ptr<ConnectionClientDouble> client;
    std::unique_ptr<StreamClientDouble> streamClient;
    // Declared ahead of the connection, whose environment points to it, so it is destroyed after
    // the connection and the stream.
    coreplayer::RtmpClosingList closing;
    NetConnection::Environment environment;
    std::unique_ptr<NetConnection> connection;
    std::unique_ptr<NetStreamCore> stream;
};

// createStream goes on the connection's own channel with the next
// transaction id; its answer is the stream's id, and a buffer time set
// before it is told to the server as user control event 3.
TEST_F(NetStreamCoreTest, TheServersStreamIdComesWithTheBufferLength)
{
    ScriptedRtmpServer server(serverScript);
    connectTo(server);
    makeStream();
    // No id exists yet, so the time can only be stored now; it has to be sent once the answer
    // brings the id.
    stream->setBufferTime(2);
    connection->requestStreamId(*stream);
    ASSERT_TRUE(serviceUntil([&] { return stream->streamId() == kStreamId; }));
    ASSERT_TRUE(eventually([&] {
        for (const Message& message : server.received())
            if (message.type == 4)
                return true;
        return false;
    }));
    std::string userControl;
    std::string createStream;
    for (const Message& message : server.received()) {
        if (message.type == 4)
            userControl = hexOf(message.payload);
        if (message.type == 20 && headOf(message).name == "createStream")
            createStream = hexOf(message.payload) + "@" + std::to_string(message.streamId);
    }
    // Two bytes of event type 3, four of stream id 1, four of milliseconds: 0x7d0 = 2000, the two
    // seconds set above.
    EXPECT_EQ(userControl, "0003" "00000001" "000007d0");
    // Transaction 2, because connect took 1; 05 is the AMF0 null of a command without an object;
    // and the message travels on stream id 0.
    EXPECT_EQ(createStream, text("createStream") + number(2) + "05@0");
}

TEST_F(NetStreamCoreTest, AStreamWithoutABufferTimeTellsNoBufferLength)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    call("play", {str("s")});
    // That nothing was sent can only be judged after something later has arrived, so the test
    // waits for play before it looks for user control messages.
    ASSERT_TRUE(receivedCommand(server, "play"));
    for (const Message& message : server.received())
        EXPECT_NE(message.type, 4);
}

TEST_F(NetStreamCoreTest, PeerArgumentsDecideTheStreamId)
{
    connectToNull();
    // The order of the cases matters: each peer argument that needs an id takes the connection's
    // next one, so the values run 1, 2, 3, 4. The null argument and the two names listed with 0
    // take none.
    const struct {
        const char* peer;
        uint32_t id;
        bool direct;
    } cases[] = {
        {nullptr, 0, false},
        {"connectToZMS", 0, false},
        {"LocalPublisher", 0, false},
        {"directConnections", 1, true},
        {"0123abcd", 2, false},
        {"G:00ff", 3, false},
        {"4567", 4, false},
    };
    // Each stream is gone before the next is made, yet the ids keep rising: an id is not given out
    // again. The streams also leave the connection's count, which is 0 at the end.
    for (const auto& c : cases) {
        const std::string peer = c.peer ? c.peer : "";
        NetStreamCore made(*connection, *streamClient, c.peer ? &peer : nullptr);
        EXPECT_EQ(made.streamId(), c.id) << (c.peer ? c.peer : "null");
        EXPECT_EQ(made.directPublisher(), c.direct) << (c.peer ? c.peer : "null");
    }
    EXPECT_EQ(connection->streamCount(), 0u);
}

// The audio channel keeps at most 1000 messages: the next one drops the
// 500 oldest; the others keep everything.
TEST_F(NetStreamCoreTest, TheAudioChannelDropsHalfWhenFull)
{
    connectToNull();
    makeStream();
    // Message number 1001 meets a full audio channel: 1000 - 500 + 1 = 501 remain. The video
    // channel gets the same number and keeps 1001.
    for (int32_t channel : {0, 1}) {
        for (int32_t i = 0; i < 1001; ++i)
            stream->channelQueue(channel)->queueReceived(makeMessage(channel == 0 ? 8 : 9, {0x2f}, uint32_t(i), 1));
    }
    EXPECT_EQ(stream->channelQueue(0)->receivedCount(), 501);
    EXPECT_EQ(stream->channelQueue(1)->receivedCount(), 1001);
    EXPECT_EQ(NetStreamCore::kChannelWeights, (std::array<uint32_t, 4>{100, 1, 10, 10}));
}

TEST_F(NetStreamCoreTest, BufferSettingsAreClampedAndTheCloseRestoresThePauseBuffer)
{
    ScriptedRtmpServer server(serverScript);
    connectTo(server);
    makeStream();
    // Seconds become milliseconds with the largest signed 32-bit value as the ceiling. 3e6 seconds
    // are 3000000000 ms, which an unsigned 32-bit field could hold, so that case shows where the
    // limit lies. Negative times and NaN give 0.
    const struct {
        double seconds;
        uint32_t ms;
    } cases[] = {{-1, 0}, {5e6, 2147483647u}, {3e6, 2147483647u}, {0.25, 250}, {std::nan(""), 0}};
    for (const auto& c : cases) {
        stream->setBufferTime(c.seconds);
        EXPECT_EQ(stream->bufferTimeMs(), c.ms) << c.seconds;
    }
    stream->setBufferTime(1);
    stream->setBufferTimeMax(5e6);
    EXPECT_EQ(stream->bufferTimeMaxMs(), 2147483647u);
    EXPECT_EQ(stream->videoCodecId(), 2048u);
    EXPECT_EQ(stream->audioCodecId(), 128u);
    stream->setMaxPauseBufferTime(10);
    EXPECT_EQ(stream->maxPauseBufferTimeMs(), 10000u);
    // The close sets the pause buffer back from 10000 to its default of 600000 ms, so a setting
    // made for one play does not carry over to the next.
    stream->requestClose();
    EXPECT_EQ(stream->maxPauseBufferTimeMs(), 600000u);

    // A stream of a connection to null buffers at least its progressive minimum.
    stream.reset();
    connectToNull();
    makeStream();
    // Half a second would be 500 ms; on a connection to null it is raised to 2000.
    stream->setBufferTime(0.5);
    EXPECT_EQ(stream->bufferTimeMs(), 2000u);
}

// A call with a responder takes the connection's next transaction id;
// without one it carries 0. On a connection to null nothing is sent.
TEST_F(NetStreamCoreTest, CallsTakeTheConnectionsTransactionIds)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    razuvez::Atom responder = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { responder = newObject(); }).raised);
    // connect and createStream used the transaction ids 1 and 2, so the two calls with a responder
    // get 3 and 4. The call without one does not use up an id.
    call("first", {num(7)}, responder);
    call("second", {}, responder);
    call("third", {});
    ASSERT_TRUE(receivedCommand(server, "third"));
    std::vector<std::string> seen;
    for (const Message& message : streamCommands(server))
        seen.push_back(headOf(message).name + "/" + std::to_string(int(headOf(message).transaction)));
    EXPECT_EQ(seen, (std::vector<std::string>{"first/3", "second/4", "third/0"}));
    // The script answers neither call, so both responders are still waiting.
    EXPECT_EQ(connection->pendingResponders(), 2u);
    EXPECT_EQ(hexOf(streamCommands(server)[0].payload), text("first") + number(3) + "05" + number(7));
}

TEST_F(NetStreamCoreTest, ACommandOnAConnectionToNullSendsNothing)
{
    connectToNull();
    makeStream();
    call("receiveAudio", {razuvez::falseAtom});
    // The queue is looked at directly, since there is no server here that could show that nothing
    // arrived.
    EXPECT_EQ(stream->channelQueue(2)->outgoingCount(), 0);
}

TEST_F(NetStreamCoreTest, ACloseDuringAStatusEventWaitsForItsEnd)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    call("play", {str("s")});
    ASSERT_EQ(stream->playState(), NetStreamCore::kPlaying);
    bool pendingInside = false;
    // The callback runs in the middle of sendStatus. The state has to be sampled in here, because
    // once sendStatus has returned the close has been carried out and the pending flag is clear
    // again.
    streamClient->duringStatus = [&] {
        stream->requestClose();
        pendingInside = stream->closePending() && stream->playState() == NetStreamCore::kPlaying;
    };
    ASSERT_FALSE(raised([&] { stream->sendStatus("NetStream.Test", "status"); }).raised);
    EXPECT_TRUE(pendingInside);
    EXPECT_FALSE(stream->closePending());
    EXPECT_EQ(stream->playState(), NetStreamCore::kIdle);
}

// play2 becomes play for no transition, "reset", "stop" and "append";
// other transitions go to the server as play2.
TEST_F(NetStreamCoreTest, Play2IsRewrittenByItsTransition)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    // start and length say whether the options carry those members at all. "stop" ignores both and
    // sends false in place of the name, the upper-case spelling does the same, and "append" sends
    // -2, -1 and false after the name. "resume" also ends as a plain play; of the transitions
    // listed only "swap" keeps play2.
    const struct {
        const char* transition;
        bool start;
        bool length;
        std::string sent;
    } cases[] = {
        {nullptr, false, false, text("play") + number(0) + "05" + text("a")},
        {"stop", true, true, text("play") + number(0) + "05" + "0100"},
        {"STOP", false, false, text("play") + number(0) + "05" + "0100"},
        {"append", false, false, text("play") + number(0) + "05" + text("a") + number(-2) + number(-1) + "0100"},
        {"reset", true, true, text("play") + number(0) + "05" + text("a") + number(5) + number(10)},
        {"reset", true, false, text("play") + number(0) + "05" + text("a") + number(5)},
        {"resume", false, false, text("play") + number(0) + "05" + text("a")},
        {"swap", false, false, text("play2") + number(0) + "05" + "03"},
    };
    for (const auto& c : cases) {
        const size_t before = streamCommands(server).size();
        razuvez::Atom options = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] {
            options = newObject();
            set(options, "streamName", str("a"));
            if (c.transition)
                set(options, "transition", str(c.transition));
            if (c.start)
                set(options, "start", num(5));
            if (c.length)
                set(options, "len", num(10));
        }).raised);
        call("play2", {options});
        // Waiting for exactly one command more ties the comparison to this case and would also
        // show a play2 that had turned into two commands.
        ASSERT_TRUE(eventually([&] { return streamCommands(server).size() == before + 1; }))
            << (c.transition ? c.transition : "none");
        const std::string sent = hexOf(streamCommands(server).back().payload);
        // The string length is part of the encoding, 0004 against 0005, so an expected "play" can
        // never match this prefix.
        if (c.sent.starts_with(text("play2"))) {
            // The options object goes as it is, in its own member order.
            EXPECT_TRUE(sent.starts_with(c.sent)) << sent;
            // Both members are searched for separately because the order in which the object lists
            // them is not fixed.
            EXPECT_NE(sent.find(key("streamName") + text("a")), std::string::npos) << sent;
            EXPECT_NE(sent.find(key("transition") + text("swap")), std::string::npos) << sent;
        } else {
            EXPECT_EQ(sent, c.sent) << (c.transition ? c.transition : "none");
        }
    }
}

// A switch's offset -1 starts at the end of what is buffered, at most
// three seconds ahead; an offset before the stream time fails the play.
TEST_F(NetStreamCoreTest, ASwitchStartsAfterTheBufferAndNotBeforeTheStreamTime)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    EngineDouble engine;
    engine.buffer = 1500;
    // The stream holds only a pointer to an engine that lives in the test body, so it is detached
    // at the end, before TearDown ends the stream.
    stream->attachEngine(&engine);
    call("play", {str("a")});
    stream->setTimeSeconds(10);
    razuvez::Atom options = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        options = newObject();
        set(options, "streamName", str("b"));
        set(options, "transition", str("switch"));
        set(options, "offset", num(-1));
    }).raised);
    call("play2", {options});
    ASSERT_TRUE(receivedCommand(server, "play2"));
    // 1500 ms are buffered, below the three-second limit, so the offset becomes 10 + 1.5 = 11.5
    // seconds.
    EXPECT_NE(hexOf(streamCommands(server).back().payload).find(key("offset") + number(11.5)), std::string::npos);

    const size_t before = streamCommands(server).size();
    // Offset 5 lies before the stream time of 10, so the play fails on the client's side.
    ASSERT_FALSE(raised([&] { set(options, "offset", num(5)); }).raised);
    call("play2", {options});
    EXPECT_EQ(streamClient->statuses.back(),
              "NetStream.Play.Failed/error/Switch offset is earlier than current stream time");
    // A failed play ends the stream before the script hears of it.
    ASSERT_TRUE(receivedCommand(server, "closeStream"));
    // The first command after the earlier play2 is closeStream: the failed play2 itself never
    // reached the server.
    EXPECT_EQ(headOf(streamCommands(server)[before]).name, "closeStream");
    EXPECT_EQ(stream->playState(), coreplayer::NetStreamCore::kIdle);
    // This later command serves as a marker. It arrives directly after closeStream, which shows
    // that no play2 was sent late either.
    call("receiveVideo", {razuvez::trueAtom});
    ASSERT_TRUE(receivedCommand(server, "receiveVideo"));
    EXPECT_EQ(headOf(streamCommands(server)[before + 1]).name, "receiveVideo");
    stream->attachEngine(nullptr);
}

TEST_F(NetStreamCoreTest, SeekStartIsReportedToNewerContentOnly)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    call("play", {str("a")});
    // Both versions send their seek to the server; only the local status depends on the version,
    // and it appears for 12 but not for 11.
    for (int32_t version : {11, 12}) {
        streamClient->version = version;
        streamClient->statuses.clear();
        call("seek", {num(5000)});
        if (version == 11)
            EXPECT_TRUE(streamClient->statuses.empty());
        else
            EXPECT_EQ(streamClient->statuses, (std::vector<std::string>{"NetStream.SeekStart.Notify/status/Start Seeking 5000"}));
    }
    // One play and two seeks make three commands. The position goes out in milliseconds, just as
    // the script gave it.
    ASSERT_TRUE(eventually([&] { return streamCommands(server).size() == 3; }));
    EXPECT_EQ(hexOf(streamCommands(server)[1].payload), text("seek") + number(0) + "05" + number(5000));
    EXPECT_FALSE(stream->hardwareDecoderSwitchable());
}

// With an engine that holds the media, a seek inside what it holds is a
// "seekRaw", a pause a "pauseRaw" with the time in whole seconds, and a
// raw pause held past its limit becomes a real "pause" at the tick.
TEST_F(NetStreamCoreTest, AnEngineThatHoldsMediaPausesAndSeeksRaw)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    EngineDouble engine;
    // This makes the engine claim that it can seek and pause inside its own media, which is what
    // turns the commands below into their raw forms.
    engine.keeps = true;
    engine.position = 12700;
    stream->attachEngine(&engine);
    stream->setBufferTime(2);
    stream->setInBufferSeek(true);
    call("play", {str("a")});
    stream->setTimeSeconds(12.7);
    call("seek", {num(4000)});
    call("pause", {razuvez::trueAtom, num(12700)});
    EXPECT_TRUE(stream->handler()->rawPaused());
    // A raw pause keeps the server sending, so the buffer goes on growing. With 60000 ms held the
    // tick gives up the raw pause and sends a real one.
    engine.buffer = 60000;
    ASSERT_FALSE(raised([&] { stream->handler()->tick(); }).raised);
    EXPECT_FALSE(stream->handler()->rawPaused());
    call("pause", {razuvez::falseAtom, num(12700)});
    // The five commands are play, seekRaw, pauseRaw, the pause sent by the tick and the resume.
    // Since the raw pause was over by then, the resume goes out as an ordinary pause with false.
    ASSERT_TRUE(eventually([&] { return streamCommands(server).size() == 5; }));
    const std::vector<Message> sent = streamCommands(server);
    const std::string head = number(0) + "05";
    EXPECT_EQ(hexOf(sent[1].payload), text("seekRaw") + head + number(4000));
    // The time is cut to whole seconds, 12700 to 12000, only in the raw form; the real pause after
    // it carries 12700.
    EXPECT_EQ(hexOf(sent[2].payload), text("pauseRaw") + head + "0101" + number(12000));
    EXPECT_EQ(hexOf(sent[3].payload), text("pause") + head + "0101" + number(12700));
    EXPECT_EQ(hexOf(sent[4].payload), text("pause") + head + "0100" + number(12700));
    stream->attachEngine(nullptr);
}

// A seek inside what the engine holds is told at the next poll, with the
// play start after it; a play the server had stopped then stops and
// drains: Play.Stop and Buffer.Flush follow.
TEST_F(NetStreamCoreTest, ASeekInsideTheBufferIsToldWithItsPlayStart)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    EngineDouble engine;
    engine.keeps = true;
    stream->attachEngine(&engine);
    stream->setBufferTime(2);
    stream->setInBufferSeek(true);
    call("play", {str("a")});
    call("seek", {num(12500)});
    // Polls are 100 ms apart, so without this step the service would report nothing yet.
    clock->now += 100;
    stream->service();
    const std::vector<std::string> told(streamClient->statuses.end() - 2, streamClient->statuses.end());
    EXPECT_EQ(told, (std::vector<std::string>{"NetStream.Seek.Notify/status/Seeking 12500;client-inBufferSeek",
                                              "NetStream.Play.Start/status/"}));
    EXPECT_TRUE(stream->playStartSeen());
    EXPECT_FALSE(stream->stopSeenAfterStart());

    server.push(command(Amf0Bytes().string("onStatus").number(0).null().object(
                            {{"level", "status"}, {"code", "NetStream.Play.Stop"}}, {}),
                        kStreamId));
    // The server's stop has to have been told before the next seek, because that seek is expected
    // to repeat it once its play start has been reported.
    ASSERT_TRUE(serviceUntil([&] { return streamClient->statuses.back() == "NetStream.Play.Stop/status/"; }));
    const size_t before = streamClient->statuses.size();
    call("seek", {num(3000)});
    clock->now += 100;
    stream->service();
    const std::vector<std::string> after(streamClient->statuses.begin() + long(before), streamClient->statuses.end());
    // Other statuses may come first, so only the last four are compared; this check keeps end() -
    // 4 inside the vector.
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(after.end() - 4, after.end()),
              (std::vector<std::string>{"NetStream.Seek.Notify/status/Seeking 3000;client-inBufferSeek",
                                        "NetStream.Play.Start/status/", "NetStream.Play.Stop/status/",
                                        "NetStream.Buffer.Flush/status/"}));
    EXPECT_TRUE(stream->stopSeenAfterStart());
    stream->attachEngine(nullptr);
}

// A close sends "closeStream"; the stream's end sends "closeStream" and
// then "deleteStream" with its id, both on the connection's own channel,
// which outlives the stream's.
TEST_F(NetStreamCoreTest, AClosedStreamSendsCloseStreamAndADestroyedOneDeleteStream)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    call("play", {str("a")});
    stream->requestClose();
    ASSERT_TRUE(receivedCommand(server, "closeStream"));
    // Playing again after the close gives the destruction something to end, which is why
    // closeStream is expected twice.
    call("play", {str("a")});
    stream.reset();
    ASSERT_TRUE(receivedCommand(server, "deleteStream"));
    std::vector<std::string> seen;
    for (const Message& message : server.received()) {
        const std::string name = message.type == 20 ? headOf(message).name : "";
        if (name == "closeStream" || name == "deleteStream")
            seen.push_back(name + "@" + std::to_string(message.streamId) + ":" + hexOf(message.payload));
    }
    // closeStream travels on the stream's id 1, deleteStream on id 0 with the stream's number as
    // its argument. Both carry transaction 0, since no answer is awaited.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "closeStream@1:" + text("closeStream") + number(0) + "05",
                        "closeStream@1:" + text("closeStream") + number(0) + "05",
                        "deleteStream@0:" + text("deleteStream") + number(0) + "05" + number(1),
                    }));
    EXPECT_EQ(connection->streamCount(), 0u);
}

// The server's data messages on the stream's id, as they reach the client.
TEST_F(NetStreamCoreTest, DataMessagesReachTheClientUnlessReserved)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    call("play", {str("a")});
    // Pushes a message on the stream's id, type 18 unless told otherwise. The messages named
    // "play" and "Seek" reach neither the calls nor the data events, so the reserved names are
    // matched whatever their letter case.
    auto data = [&](const Amf0Bytes& bytes, uint8_t type = 18) { server.push({type, bytes.bytes(), kStreamId, 0}); };
    data(Amf0Bytes().string("play").string("x"));
    data(Amf0Bytes().string("Seek").number(1));
    data(Amf0Bytes().string("|RtmpSampleAccess").boolean(true).boolean(false));
    {
        // Type 15 gets one byte of 0x01 ahead of its AMF0 string. Its handler name appears in none
        // of the expected lists, so this message must not reach the client.
        std::vector<uint8_t> amf3 = {0x01};
        const std::vector<uint8_t> rest = Amf0Bytes().string("onAmf3").bytes();
        amf3.insert(amf3.end(), rest.begin(), rest.end());
        server.push({15, amf3, kStreamId, 0});
    }
    data(Amf0Bytes().string("onMetaData").object({}, {{"width", -5}, {"height", 240}, {"framerate", 25}}));
    data(Amf0Bytes().string("onPlayStatus").object({{"code", "NetStream.Play.Complete"}}, {}));
    data(Amf0Bytes());
    data(Amf0Bytes().string("onCuePoint").string("a").string("b"));
    // onCuePoint is pushed last and is the third call, so the messages ahead of it have had their
    // turn by the time the lists are compared.
    ASSERT_TRUE(serviceUntil([&] { return streamClient->calls.size() == 3; }));
    EXPECT_EQ(streamClient->calls, (std::vector<std::string>{"onMetaData [object]", "onPlayStatus NetStream.Play.Complete",
                                                              "onCuePoint a,b"}));
    // Each entry is the name, the number of arguments and the time. onPlayStatus from the server
    // is called on the client but raises no data event.
    EXPECT_EQ(streamClient->dataEvents, (std::vector<std::string>{"onMetaData/1@0.000000", "onCuePoint/2@0.000000"}));
    EXPECT_TRUE(stream->audioSampleAccess());
    EXPECT_FALSE(stream->videoSampleAccess());
    // The width of -5 is not accepted, and the valid height of 240 is dropped with it: the two are
    // taken together or not at all. The frame rate is kept regardless.
    EXPECT_EQ(stream->pictureWidth(), 0);
    EXPECT_EQ(stream->pictureHeight(), 0);
    EXPECT_EQ(stream->metadataFrameRate(), 25);
    EXPECT_TRUE(stream->holdsPlayComplete());
}

TEST_F(NetStreamCoreTest, OlderContentGetsNoDataEvents)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    // The handler is still called for version 11; only the additional data event is missing.
    streamClient->version = 11;
    call("play", {str("a")});
    server.push({18, Amf0Bytes().string("onCuePoint").string("a").string("b").bytes(), kStreamId, 0});
    ASSERT_TRUE(serviceUntil([&] { return streamClient->calls.size() == 1; }));
    EXPECT_EQ(streamClient->calls[0], "onCuePoint a,b");
    EXPECT_TRUE(streamClient->dataEvents.empty());
}

// The end of a playback calls onPlayStatus and, for newer content, raises
// its data event; a close writes the statistics line when the log asks.
TEST_F(NetStreamCoreTest, ThePlaysEndAndTheStatisticsLineAtClose)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    call("play", {str("a")});
    // Here the stream itself reports the end, and this way does raise a data event for
    // onPlayStatus, unlike the same message when it comes from the server.
    ASSERT_FALSE(raised([&] { stream->notePlayComplete(); }).raised);
    EXPECT_EQ(streamClient->calls, (std::vector<std::string>{"onPlayStatus NetStream.Play.Complete"}));
    EXPECT_EQ(streamClient->dataEvents, (std::vector<std::string>{"onPlayStatus/1@0.000000"}));

    streamClient->logging = true;
    // The clock moves 40 ms after each frame, so the rate is 1000 / 40 = 25 frames per second.
    for (int32_t i = 0; i < 16; ++i, clock->now += 40)
        stream->countFrame(true);
    EXPECT_DOUBLE_EQ(stream->currentFps(), 25);
    // The line is written and the counters are cleared by the same close, so the log still has its
    // figures while the getters below return 0.
    stream->requestClose();
    ASSERT_EQ(streamClient->logLines.size(), 1u);
    EXPECT_TRUE(streamClient->logLines[0].starts_with("encodedFPS=0.000000,droppedFrames=0,")) << streamClient->logLines[0];
    EXPECT_TRUE(streamClient->logLines[0].ends_with("/live\r\n")) << streamClient->logLines[0];
    EXPECT_EQ(stream->currentFps(), 0);
    EXPECT_EQ(stream->decodedFrames(), 0u);
}

// The kept metadata answers the info until a stream that is not found
// makes the stream forget it.
TEST_F(NetStreamCoreTest, StreamNotFoundForgetsTheKeptMetadata)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    call("play", {str("a")});
    server.push({18, Amf0Bytes().string("onMetaData").object({}, {{"width", 320}, {"height", 240}}).bytes(), kStreamId, 0});
    ASSERT_TRUE(serviceUntil([&] { return streamClient->calls.size() == 1; }));
    razuvez::Atom kept = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { kept = stream->keptMetadata(); }).raised);
    EXPECT_EQ(streamClient->member(kept, "width"), "320");
    EXPECT_EQ(stream->pictureWidth(), 320);
    // Taken before the error is pushed, so the later comparison shows that this status, and not
    // something earlier, cleared the client's cache.
    const int clearings = streamClient->cacheClearings;
    server.push(command(Amf0Bytes().string("onStatus").number(0).null().object(
                            {{"level", "error"}, {"code", "NetStream.Play.StreamNotFound"}}, {}),
                        kStreamId));
    ASSERT_TRUE(serviceUntil([&] { return !streamClient->statuses.empty(); }));
    EXPECT_EQ(streamClient->statuses[0], "NetStream.Play.StreamNotFound/error/");
    EXPECT_GT(streamClient->cacheClearings, clearings);
    ASSERT_FALSE(raised([&] { kept = stream->keptMetadata(); }).raised);
    // The kept metadata reads as null afterwards, not as undefined, the value the variable started
    // with.
    EXPECT_TRUE(razuvez::isNull(kept));
}

// A failed play closes the stream before its status is raised, whatever
// the letter case of the code the server wrote; other errors do not.
TEST_F(NetStreamCoreTest, AFailedPlayInAnyCaseClosesTheStreamFirst)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    call("play", {str("a")});
    ASSERT_TRUE(receivedCommand(server, "play"));
    stream->setTimeSeconds(4);
    std::vector<std::string> playingAtStatus;
    // Notes the playing name and the time at the moment each status is raised. InsufficientBW
    // still sees "a" at 4 seconds; the failed play sees an empty name and 0, because the close
    // came first.
    streamClient->duringStatus = [&] {
        playingAtStatus.push_back(stream->playingName() + "@" + std::to_string(stream->timeSeconds()));
    };
    server.push(command(Amf0Bytes().string("onStatus").number(0).null().object(
                            {{"level", "error"}, {"code", "NetStream.Play.InsufficientBW"}}, {}),
                        kStreamId));
    server.push(command(Amf0Bytes().string("onStatus").number(0).null().object(
                            {{"level", "error"}, {"code", "netstream.play.failed"}}, {}),
                        kStreamId));
    ASSERT_TRUE(serviceUntil([&] { return streamClient->statuses.size() == 2; }));
    EXPECT_EQ(streamClient->statuses[1], "netstream.play.failed/error/");
    EXPECT_EQ(playingAtStatus, (std::vector<std::string>{"a@4.000000", "@0.000000"}));
    EXPECT_TRUE(receivedCommand(server, "closeStream"));
    // The callback refers to a local vector, and ending the stream in TearDown could still raise a
    // status after that vector is gone.
    streamClient->duringStatus = nullptr;
}

// The connection goes first: the stream is detached and says so.
TEST_F(NetStreamCoreTest, AStreamOutlivesItsConnection)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    // The client is told once, and the stream's pointer to the connection becomes null. A play and
    // a close after that have nowhere to send to and must not raise.
    connection.reset();
    EXPECT_EQ(stream->connection(), nullptr);
    EXPECT_EQ(streamClient->connectionsGone, 1);
    ASSERT_FALSE(raised([&] {
        call("play", {str("a")});
        stream->requestClose();
    }).raised);
}

} // namespace
} // namespace nstest

namespace nstest {
namespace {

// A play of null on a connection to null: the stream takes appended FLV
// bytes into its playback buffer, tells the client of each keyframe as a
// seek point, and ends the sequence on its action; a close stops it.
TEST_F(NetStreamCoreTest, AStreamPlayedWithNullTakesAppendedFlv)
{
    connectToNull();
    makeStream();
    vyr::test::FlvBytes flv;
    // With a 13-byte header, 19 bytes per video tag and 18 per audio tag the tags start at 13, 32,
    // 50, 69 and 87. The key frames are the ones at 13 and 87.
    flv.video(0, true).audio(0).video(40, false).audio(40).video(1000, true);
    stream->appendBytes(flv.bytes.data(), flv.bytes.size());
    // Bytes appended before the play are ignored: the seek points below are told once, not twice.
    EXPECT_FALSE(stream->dataGeneration());

    // This local hides the fixture's name() helper, so the command name is interned through the
    // core instead. The null passed as the stream name is what starts data generation.
    razuvez::Atom name = razuvez::nullObjectAtom;
    stream->call(core->internLatin1("play"), razuvez::nullObjectAtom, &name, 1);
    ASSERT_TRUE(stream->dataGeneration());
    EXPECT_EQ(stream->playState(), NetStreamCore::kPlaying);
    stream->setBufferTime(5);
    stream->appendBytes(flv.bytes.data(), flv.bytes.size());
    // Each seek point gives the time in seconds and the tag's byte offset, so the key frame at
    // 1000 ms and offset 87 reads "1,87".
    EXPECT_EQ(streamClient->calls, (std::vector<std::string>{"onSeekPoint 0,13", "onSeekPoint 1,87"}));
    EXPECT_EQ(stream->bufferLengthMs(), 1000u);
    stream->appendBytesAction(NetStreamCore::AppendAction::EndSequence);
    coreplayer::PlaybackBuffer& buffer = stream->playbackBuffer();
    EXPECT_TRUE(buffer.endOfStream());
    EXPECT_TRUE(buffer.pendingFlush());

    // Empties a channel from the front and writes each message as time:size. It consumes what it
    // reads, and each popped message belongs to the caller, so it is released here.
    const auto times = [&](int32_t channel) {
        std::vector<std::string> found;
        while (coreplayer::MediaMessage* head = buffer.popHead(channel)) {
            found.push_back(std::to_string(head->timestamp()) + ":" + std::to_string(head->dataSize()));
            head->release();
        }
        return found;
    };
    EXPECT_EQ(times(1), (std::vector<std::string>{"0:4", "40:4", "1000:4"}));
    EXPECT_EQ(times(0), (std::vector<std::string>{"0:3", "40:3", "1000:0"}))
        << "the end's empty audio; the start's came before the buffer time";

    stream->requestClose();
    EXPECT_FALSE(stream->dataGeneration());
    stream->appendBytes(flv.bytes.data(), flv.bytes.size());
    // Still the two calls from before: after the close the same bytes produce no further seek
    // points.
    EXPECT_EQ(streamClient->calls.size(), 2u);
}

} // namespace
} // namespace nstest

namespace nstest {
namespace {

// The frame's work posts a generating stream's buffer notifications at
// most once per 100 ms: Full once it holds its buffer time, Flush at the
// end of the sequence.
TEST_F(NetStreamCoreTest, AGeneratingStreamTellsItsBufferFullAndItsFlush)
{
    connectToNull();
    makeStream();
    razuvez::Atom name = razuvez::nullObjectAtom;
    stream->call(core->internLatin1("play"), razuvez::nullObjectAtom, &name, 1);
    stream->setBufferTime(2);
    vyr::test::FlvBytes flv;
    // Five frames from 0 to 2000 span exactly the two seconds of the buffer time, which is enough
    // to end the buffering.
    for (int32_t time = 0; time <= 2000; time += 500)
        flv.video(time, time == 0);
    stream->appendBytes(flv.bytes.data(), flv.bytes.size());
    ASSERT_FALSE(stream->playbackBuffer().buffering());
    stream->service();
    EXPECT_TRUE(streamClient->statuses.empty()) << "within 100 ms of the last poll";
    clock->now += 100;
    stream->service();
    EXPECT_EQ(streamClient->statuses, (std::vector<std::string>{"NetStream.Buffer.Full/status/"}));

    stream->appendBytesAction(NetStreamCore::AppendAction::EndSequence);
    // Two polls follow the end of the sequence, and the flush is still told only once.
    clock->now += 100;
    stream->service();
    clock->now += 100;
    stream->service();
    EXPECT_EQ(streamClient->statuses,
              (std::vector<std::string>{"NetStream.Buffer.Full/status/", "NetStream.Buffer.Flush/status/"}));
}

} // namespace
} // namespace nstest

namespace nstest {
namespace {

// A playing stream that leaves buffered play keeps what its buffer held
// in the direct queue, and takes its data and video back when it buffers
// again; its audio stays in the queue.
TEST_F(NetStreamCoreTest, ABufferTimeOfZeroMovesTheBufferedMediaToTheDirectQueue)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    // Sets the state directly, without a play command, so the buffer holds only what this test
    // pushes.
    stream->setPlayState(NetStreamCore::kPlaying);
    stream->setBufferTime(5);
    coreplayer::PlaybackBuffer& buffer = stream->playbackBuffer();
    buffer.push(makeMessage(18, {2, 0, 1, 'm'}, 0, kStreamId), false);
    buffer.push(makeMessage(9, {0x12, 0}, 0, kStreamId), false);
    buffer.push(makeMessage(8, {0x2f, 1, 2}, 0, kStreamId), false);
    buffer.push(makeMessage(9, {0x22, 0}, 40, kStreamId), false);
    buffer.push(makeMessage(8, {0x2f, 1, 2}, 40, kStreamId), false);
    ASSERT_EQ(buffer.bufferLength(false), 40u);
    ASSERT_FALSE(stream->directQueueMode());

    // Nothing held is lost in the move: the times still run from 0 to 40, and the two audio
    // messages of 3 bytes give the 6 bytes of channel 0.
    stream->setBufferTime(0);
    EXPECT_TRUE(stream->directQueueMode());
    EXPECT_EQ(stream->bufferTimeMs(), 0u);
    EXPECT_EQ(buffer.bufferLength(false), 0u);
    EXPECT_EQ(stream->directQueue().duration(), 40u);
    EXPECT_EQ(stream->directQueue().channelBytes(0), 6.0);

    // Channel 1 gets its two video messages back, 2 + 2 = 4 bytes, and channel 2 the one data
    // message of 4 bytes.
    stream->setBufferTime(3);
    EXPECT_FALSE(stream->directQueueMode());
    EXPECT_EQ(buffer.channelBytes(1), 4.0);
    EXPECT_EQ(buffer.channelBytes(2), 4.0);
    EXPECT_EQ(buffer.channelBytes(0), 0.0);
    EXPECT_EQ(stream->directQueue().channelBytes(0), 6.0) << "the audio stays";
    // The frame at 0 comes out first, so the move there and back has kept the order. The message
    // taken belongs to the caller.
    coreplayer::MediaMessage* head = stream->takeChannel(1);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->timestamp(), 0u);
    head->release();

    stream->requestClose();
    EXPECT_EQ(stream->directQueue().duration(), 0u) << "the close lets go of the queue";
}

// A playing server stream tells the server each new buffer time in the
// 10-byte SetBufferLength user control.
TEST_F(NetStreamCoreTest, APlayingStreamTellsTheServerItsNewBufferTime)
{
    ScriptedRtmpServer server(serverScript);
    playableStream(server);
    stream->setPlayState(NetStreamCore::kPlaying);
    stream->setBufferTime(3);
    // The same time again, so the count at the end can tell a change from a repeated setting.
    stream->setBufferTime(3);
    // Two bytes of event type, four of stream id and four of milliseconds: 0x0bb8 = 3000.
    const std::string expected = "0003" + hexOf({0, 0, 0, uint8_t(kStreamId)}) + hexOf({0, 0, 0x0b, 0xb8});
    ASSERT_TRUE(eventually([&] {
        for (const Message& message : server.received())
            if (message.type == 4 && hexOf(message.payload) == expected)
                return true;
        return false;
    }));
    int32_t told = 0;
    for (const Message& message : server.received())
        told += message.type == 4 && hexOf(message.payload) == expected;
    EXPECT_EQ(told, 1) << "an unchanged time is not told again";
}

} // namespace
} // namespace nstest

namespace nstest {
namespace {

// A generating stream opens its decode pipeline on the first frame that
// finds enough held, and its decode thread takes the buffered media in,
// later appends too. A close ends the thread and lets every decoder go
// before the buffer goes, and the next play opens a pipeline of its own.
TEST_F(NetStreamCoreTest, AGeneratingStreamFeedsItsDecodersUntilItCloses)
{
    coreplayer::testing::DoubleLog log;
    coreplayer::testing::DoubleMaker maker{log};
    connectToNull();
    makeStream();
    stream->setDecoderMaker(maker);
    coreplayer::PlaybackBuffer& buffer = stream->playbackBuffer();
    // Starts data generation with a null name and then asks for one second of buffer. It is used
    // twice, since the close in between ends the generation.
    const auto play = [&] {
        razuvez::Atom name = razuvez::nullObjectAtom;
        stream->call(core->internLatin1("play"), razuvez::nullObjectAtom, &name, 1);
        stream->setBufferTime(1);
    };
    // Each call builds a file of its own, with a header and a key frame first, and a video and an
    // audio tag every 40 ms. From 0 to 1200 that is 31 of each, 1.2 seconds and so more than the
    // buffer time.
    const auto append = [&](int32_t from, int32_t to) {
        vyr::test::FlvBytes flv;
        for (int32_t time = from; time <= to; time += 40)
            flv.video(time, time == from).audio(time);
        stream->appendBytes(flv.bytes.data(), flv.bytes.size());
    };
    const auto drained = [&] {
        // Only looks at the heads and takes nothing: the decode thread has to be the one that
        // empties both channels.
        return eventually([&] { return !buffer.head(coreplayer::kMessageKindVideo) && !buffer.head(coreplayer::kMessageKindAudio); });
    };

    play();
    stream->service();
    EXPECT_EQ(stream->decodeThread(), nullptr) << "nothing held, nothing opened";
    append(0, 1200);
    stream->service();
    ASSERT_NE(stream->decodeThread(), nullptr);
    EXPECT_TRUE(stream->decodeThread()->running());
    // The codec is the low four bits of the video tags' first byte, 0x12 or 0x22, giving 2. The
    // audio format is the high half of 0x2f left in place, 0x20.
    EXPECT_EQ(stream->feeder().videoCodec(), 2);
    EXPECT_EQ(stream->feeder().audioFormat(), 0x20);
    EXPECT_TRUE(drained());
    append(1240, 1600);
    EXPECT_TRUE(drained()) << "the thread takes later appends too";
    // Nothing shows the frames or plays the sound here, so the decoders
    // take only what their output holds.
    EXPECT_TRUE(eventually([&] { return log.has("sorenson feed 9@0") && log.has("audio feed 8@0"); }));

    stream->requestClose();
    EXPECT_EQ(stream->decodeThread(), nullptr);
    // The decoders may still be on their way out when requestClose returns, so the count of living
    // ones is awaited. The thread pointer, in contrast, is null at once.
    EXPECT_TRUE(eventually([&] { return log.alive == 0; })) << "every decoder let go";
    EXPECT_EQ(stream->feeder().videoCodec(), coreplayer::StreamFeeder::kNoTrack) << "the feeding starts again";

    play();
    append(0, 1200);
    stream->service();
    ASSERT_NE(stream->decodeThread(), nullptr);
    EXPECT_TRUE(drained());
    // Ends the stream without a close, and inside the test body, so the log can still show that
    // the decoders went with it.
    stream.reset();
    EXPECT_TRUE(eventually([&] { return log.alive == 0; }));
    for (const std::string& status : streamClient->statuses)
        EXPECT_EQ(status.find("Failed"), std::string::npos) << status;
}

} // namespace
} // namespace nstest
