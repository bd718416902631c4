// Script NetStreams: the errors of the constructor and the natives as
// tables, the settings a fresh stream reads, the play options and info
// classes, and a stream of a scripted RTMP server: its id, play's
// arguments, its status events and the metadata its info keeps.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Eventually.h"
#include "FfmpegTestMovie.h"
#include "NginxRtmpServer.h"
#include "ScopeExit.h"
#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/NetConnectionObject.h"
#include "api/net/NetStreamObject.h"
#include "platform/ios/system/CFStreamRtmpConnector.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/rtmp/RtmpTransport.h"
#include "player/net/stream/NetStreamCore.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/player/net/connection/ScriptedRtmpServer.h"
#include "tests/player/net/rtmp/Amf0Bytes.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace nsapitest {
namespace {

using namespace coreplayer;
using namespace coreplayer::api;
using razuvez::Atom;
using rtmptest::Amf0Bytes;
using rtmptest::ScriptedRtmpServer;
using Message = ScriptedRtmpServer::Message;

// A program the test runs beside it, stopped by its process id when the
// test is done with it.
class ChildProcess {
public:
    // Starts the program in a forked child. The parent returns at once with the child's process
    // id, while the child either becomes the program or exits, so it never goes on to run test
    // code.
    explicit ChildProcess(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        // These pointers borrow the caller's strings without copying them. That is enough, because
        // the child calls execvp before the constructor returns, while the strings still exist.
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execvp finds the end of the argument list by this null pointer, as it is given no count.
        argv.push_back(nullptr);
        // fork gives 0 in the child, the child's id in the parent and -1 on failure. A failed fork
        // therefore leaves a value that started() and stop() both treat as no process.
        m_pid = fork();
        if (m_pid == 0) {
            // A publisher cut off by the test's end says so; nobody reads it.
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                // Descriptors 1 and 2 survive the exec, so the program's output and errors go to
                // /dev/null.
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            execvp(argv[0], argv.data());
            // Reached only when execvp failed. _exit skips the exit handlers and the buffered
            // output that the child inherited from the test process, which exit would run and
            // write a second time.
            _exit(127);
        }
    }
    ~ChildProcess() { stop(); }
    // A copy would hold the same process id, and both objects would then kill and wait for it.
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True says only that the fork worked. A program that can't be found still counts as started,
    // since its exec fails later and in the child.
    bool started() const { return m_pid > 0; }
    void stop()
    {
        // Makes a second stop, such as the destructor's after an explicit one, do nothing. It also
        // keeps 0 and -1 away from kill, which would take them as a whole group of processes
        // instead of one.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        int status = 0;
        // Collects the killed child so that it doesn't stay behind as a zombie. SIGKILL can't be
        // caught, so the wait is short.
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Wraps AMF0 bytes as an RTMP message of type 20, a command. Stream 0 carries the replies about
// the connection; a reply meant for one stream has to pass that stream's id.
Message command(const Amf0Bytes& bytes, uint32_t streamId = 0) { return {20, bytes.bytes(), streamId}; }

rtmptest::Amf0CommandHead headOf(const Message& message)
{
    // A type 17 command carries one extra byte before its AMF0 values, so the head is read from
    // offset 1 there and from offset 0 for type 20. A type 17 payload must hold at least that
    // byte, because the size left is an unsigned difference.
    const size_t skip = message.type == 17 ? 1 : 0;
    return rtmptest::readAmf0CommandHead(message.payload.data() + skip, message.payload.size() - skip);
}

// Maps one received message to the replies the server sends for it. It keeps no state, so the
// order of the exchange comes from the client alone; messages that aren't commands and commands it
// doesn't know get no reply.
std::vector<Message> serverScript(const Message& received)
{
    if (received.type != 20 && received.type != 17)
        return {};
    const rtmptest::Amf0CommandHead head = headOf(received);
    if (head.name == "connect")
        return {command(Amf0Bytes()
                            .string("_result")
                            .number(1)
                            .object({}, {{"capabilities", 31}})
                            .object({{"level", "status"}, {"code", "NetConnection.Connect.Success"}},
                                    {{"objectEncoding", 3}}))};
    // The reply repeats the transaction number of the request, by which the client matches it to
    // its call. The last number, 1, is the new stream's id, the one the play replies below are
    // addressed to.
    if (head.name == "createStream")
        return {command(Amf0Bytes().string("_result").number(head.transaction).null().number(1))};
    // Two messages, both on stream 1: first the status that the listeners hear, then the metadata
    // as a type 18 data message. No audio or video ever follows, so whatever the stream counts
    // here comes from these.
    if (head.name == "play")
        return {command(Amf0Bytes().string("onStatus").number(0).null().object(
                            {{"level", "status"}, {"code", "NetStream.Play.Start"}}, {}),
                        1),
                {18, Amf0Bytes().string("onMetaData").object({}, {{"width", 320}, {"height", 240}}).bytes(), 1, 0}};
    return {};
}

// The base of all the tests here: it installs the RTMP connector and offers helpers that run
// script calls as a caller from a remote web sandbox.
class NetStreamApiTest : public RecordingFixture<SandboxCallerFixture> {
protected:
    void SetUp() override
    {
        RecordingFixture<SandboxCallerFixture>::SetUp();
        RtmpConnector::install(&vyr::CFStreamRtmpConnector::instance());
        web = sandbox("http://www.host.example/dir/m.swf", kSandboxRemote);
    }

    void TearDown() override
    {
        // The connector is installed through a static call, so it would stay in place after this
        // test if it weren't taken out again here.
        RtmpConnector::install(nullptr);
        RecordingFixture<SandboxCallerFixture>::TearDown();
    }

    // Runs the body as the web caller and gives its outcome as text: the result, such as
    // "undefined", or the error it raised, such as "TypeError: Error #2004: ...". One string
    // comparison thus covers both success and failure.
    std::string asWeb(const std::function<Atom()>& body) { return asCallerIn(web, body); }

    // Makes a NetConnection and calls connect on it, with null when there is no URL. With a URL
    // the call returns before the server has answered, so the caller must wait for "connected"
    // through frameUntil before making a stream.
    Atom newConnection(const char* url = nullptr)
    {
        // construct takes the class itself in slot 0 and a count of the real arguments, here 0.
        Atom argv[1] = {apiClassAtom(classes::zephyl_net_NetConnection)};
        Atom made = razuvez::undefinedAtom;
        EXPECT_FALSE(raised([&] { made = razuvez::atomObject(argv[0])->construct(0, argv); }).raised);
        hold(razuvez::atomObject(made));
        if (url)
            EXPECT_EQ(asWeb([&] { return call(made, "connect", {str(url)}); }), "undefined");
        else
            EXPECT_EQ(asWeb([&] { return call(made, "connect", {razuvez::nullObjectAtom}); }), "undefined");
        return made;
    }

    // A new NetStream, or the error its constructor raised.
    Atom newStream(std::initializer_list<Atom> arguments, std::string* error = nullptr)
    {
        return constructAs(web, classes::zephyl_net_NetStream, arguments, error);
    }

    // The cast is unchecked, so the atom must be a NetStream and not null, undefined or another
    // object.
    NetStreamCore* coreOf(Atom stream) { return static_cast<NetStreamObject*>(razuvez::atomObject(stream))->core(); }

    // Polls the network handlers before each look at the condition, so that replies can arrive
    // while the test waits. An error raised during the poll is dropped, and shows only as a
    // condition that never comes true and a false result.
    bool frameUntil(const std::function<bool()>& condition)
    {
        return eventually([&] {
            raised([&] { player->networkHandlers().pollAll(); });
            return condition();
        });
    }

    // Sets a property as the web caller. The body returns undefined itself, so "undefined" means
    // the setter raised nothing; otherwise the answer is the error's text.
    std::string setTo(Atom object, const char* name, Atom value)
    {
        return asWeb([&] {
            toplevel->setPublicProperty(object, core->internLatin1(name), value);
            return razuvez::undefinedAtom;
        });
    }

    Atom number(double value) { return core->atomFromDouble(value); }

    // Builds the options with no constructor arguments and then sets each member by name, so
    // members not listed keep their defaults.
    Atom playOptions(std::initializer_list<std::pair<const char*, Atom>> members)
    {
        Atom argv[1] = {apiClassAtom(classes::zephyl_net_NetStreamPlayOptions)};
        Atom made = razuvez::undefinedAtom;
        EXPECT_FALSE(raised([&] { made = razuvez::atomObject(argv[0])->construct(0, argv); }).raised);
        hold(razuvez::atomObject(made));
        for (const auto& [name, value] : members)
            setTo(made, name, value);
        return made;
    }

    SecurityContext* web = nullptr;
};

TEST_F(NetStreamApiTest, TheConstructorRaisesItsErrors)
{
    // Built by hand because newConnection always calls connect, and this case needs a connection
    // that never did.
    const Atom unconnected = [&] {
        Atom argv[1] = {apiClassAtom(classes::zephyl_net_NetConnection)};
        Atom made = razuvez::undefinedAtom;
        EXPECT_FALSE(raised([&] { made = razuvez::atomObject(argv[0])->construct(0, argv); }).raised);
        return hold(razuvez::atomObject(made))->toAtom();
    }();
    const Atom local = newConnection();
    const Atom zms = get(apiClassAtom(classes::zephyl_net_NetStream), "CONNECT_TO_ZMS");
    const struct {
        const char* name;
        std::vector<Atom> arguments;
        const char* error;
    } cases[] = {
        {"no connection", {razuvez::nullObjectAtom}, "TypeError: Error #2007: Parameter connection must be non-null."},
        {"an unconnected connection", {unconnected}, "ArgumentError: Error #2126: NetConnection object must be connected."},
        {"directConnections on a server connection", {local, str("directConnections")},
         "ArgumentError: Error #2129: Connection to directConnections failed."},
        {"a group on a server connection", {local, str("g:0a")}, "ArgumentError: Error #2129: Connection to g:0a failed."},
        {"a peer id on a server connection", {local, str("0123abcd")},
         "ArgumentError: Error #2129: Connection to 0123abcd failed."},
        {"the default peer", {local}, ""},
        {"a null peer", {local, razuvez::nullObjectAtom}, ""},
        {"the class constant", {local, zms}, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        const Atom made = [&] {
            // An initializer list can't be made from a vector at run time, so each length is
            // spelled out. A row must have one or two arguments: the default branch reads exactly
            // two, and a third would be left out.
            switch (c.arguments.size()) {
            case 1: return newStream({c.arguments[0]}, &error);
            default: return newStream({c.arguments[0], c.arguments[1]}, &error);
            }
        }();
        if (*c.error) {
            EXPECT_EQ(error, c.error) << c.name;
        } else {
            // A successful construction is judged by the absence of "Error" in the text, not by an
            // empty string, and by a core that exists.
            EXPECT_EQ(error.find("Error"), std::string::npos) << c.name << ": " << error;
            EXPECT_NE(coreOf(made), nullptr) << c.name;
        }
    }
    EXPECT_EQ(text(zms), "connectToZMS");
    EXPECT_EQ(text(get(apiClassAtom(classes::zephyl_net_NetStream), "DIRECT_CONNECTIONS")), "directConnections");
}

// Each row: what is done to a stream of a connection to null, and the
// error it raises ("" for none).
TEST_F(NetStreamApiTest, TheNativesRaiseTheirErrors)
{
    const Atom local = newConnection();
    Atom bytes = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { bytes = hold(newByteArray(toplevel))->toAtom(); }).raised);
    // The asfunction row has a blank before the scheme. The scheme is still recognised, while the
    // message repeats the URL as given, hence the two blanks after "URL".
    const struct {
        const char* name;
        std::function<Atom(Atom)> action;
        const char* error;
    } cases[] = {
        {"play()", [this](Atom s) { return call(s, "play", {}); },
         "ArgumentError: Error #2001: Too few arguments were specified; got 0, 1 expected."},
        {"play(asfunction)", [this](Atom s) { return call(s, "play", {str(" asfunction:f")}); },
         "SecurityError: Error #2157: Rejecting URL  asfunction:f because the 'asfunction:' protocol may only be used for link targets, not for networking APIs."},
        {"play2(null)", [this](Atom s) { return call(s, "play2", {razuvez::nullObjectAtom}); },
         "ArgumentError: Error #2001: Too few arguments were specified; got 0, 1 expected."},
        {"preloadEmbeddedData(null)", [this](Atom s) { return call(s, "preloadEmbeddedData", {razuvez::nullObjectAtom}); },
         "ArgumentError: Error #2001: Too few arguments were specified; got 0, 1 expected."},
        {"appendBytesAction(endsequence)", [this](Atom s) { return call(s, "appendBytesAction", {str("endsequence")}); },
         "TypeError: Error #2004: One of the parameters is invalid."},
        {"appendBytesAction before data generation", [this](Atom s) { return call(s, "appendBytesAction", {str("endSequence")}); },
         "TypeError: Error #2004: One of the parameters is invalid."},
        {"appendBytes", [this, bytes](Atom s) { return call(s, "appendBytes", {bytes}); },
         "TypeError: Error #2004: One of the parameters is invalid."},
        {"soundTransform null", [this](Atom s) { toplevel->setPublicProperty(s, core->internLatin1("soundTransform"), razuvez::nullObjectAtom); return razuvez::undefinedAtom; }, ""},
        {"videoStreamSettings", [this](Atom s) { toplevel->setPublicProperty(s, core->internLatin1("videoStreamSettings"), razuvez::nullObjectAtom); return get(s, "videoStreamSettings"); }, ""},
    };
    for (const auto& c : cases) {
        // Each row gets its own stream, so a play or a setting in one row can't change what the
        // next one raises.
        const Atom stream = newStream({local});
        const std::string answer = asWeb([&] { return c.action(stream); });
        // Rows without an error answer differently, by "undefined" or by the value read back, so
        // only the absence of an "Error #20" is checked for them.
        if (*c.error)
            EXPECT_EQ(answer, c.error) << c.name;
        else
            EXPECT_EQ(answer.find("Error #20"), std::string::npos) << c.name << ": " << answer;
    }
    const Atom stream = newStream({local});
    EXPECT_EQ(setTo(stream, "client", razuvez::intAtom(5)), "TypeError: Error #2004: One of the parameters is invalid.");
}

// A stream played with null takes bytes and the three actions by their
// exact names; once disposed it is no stream.
TEST_F(NetStreamApiTest, DataGenerationTakesTheExactActionsUntilTheStreamIsDisposed)
{
    const Atom stream = newStream({newConnection()});
    Atom bytes = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { bytes = hold(newByteArray(toplevel))->toAtom(); }).raised);
    EXPECT_EQ(asWeb([&] { return call(stream, "play", {razuvez::nullObjectAtom}); }), "undefined");
    // play(null) is what switches data generation on. Without it the calls below would raise error
    // 2004, as they do in the table of the natives' errors.
    ASSERT_TRUE(coreOf(stream)->dataGeneration());
    for (const char* action : {"resetBegin", "resetSeek", "endSequence"})
        EXPECT_EQ(asWeb([&] { return call(stream, "appendBytesAction", {str(action)}); }), "undefined") << action;
    // The names are matched whole and by case: "endsequence" differs from a valid name only in one
    // letter's case, and "reset" is only the start of two valid names.
    for (const char* action : {"endsequence", "reset", ""})
        EXPECT_EQ(asWeb([&] { return call(stream, "appendBytesAction", {str(action)}); }),
                  "TypeError: Error #2004: One of the parameters is invalid.")
            << action;
    EXPECT_EQ(asWeb([&] { return call(stream, "appendBytes", {bytes}); }), "undefined");

    EXPECT_EQ(asWeb([&] { return call(stream, "dispose", {}); }), "undefined");
    EXPECT_FALSE(coreOf(stream)->dataGeneration());
    // Data generation is off again, yet the error is now 2154 and not 2004, so the check for a
    // disposed stream comes first. The full text is kept to show that both natives raise the same
    // error.
    const std::string invalid = asWeb([&] { return call(stream, "appendBytes", {bytes}); });
    EXPECT_NE(invalid.find("Error #2154"), std::string::npos) << invalid;
    EXPECT_EQ(asWeb([&] { return call(stream, "appendBytesAction", {str("resetBegin")}); }), invalid);
}

TEST_F(NetStreamApiTest, AFreshStreamReadsItsDefaults)
{
    const Atom stream = newStream({newConnection()});
    EXPECT_EQ(text(get(stream, "bufferTime")), "0");
    EXPECT_EQ(text(get(stream, "maxPauseBufferTime")), "600");
    EXPECT_EQ(text(get(stream, "backBufferTime")), "3");
    EXPECT_EQ(text(get(stream, "videoCodec")), "2048");
    EXPECT_EQ(text(get(stream, "audioCodec")), "128");
    EXPECT_EQ(text(get(stream, "time")), "0");
    EXPECT_EQ(text(get(stream, "objectEncoding")), "3");
    EXPECT_EQ(text(get(stream, "checkPolicyFile")), "false");
    EXPECT_EQ(text(get(stream, "audioReliable")), "true");
    EXPECT_EQ(text(get(stream, "videoReliable")), "false");
    EXPECT_EQ(text(get(stream, "videoStreamSettings")), "null");
    // Compares the atoms themselves: the default client is the very stream object, not a copy of
    // it.
    EXPECT_EQ(get(stream, "client"), stream);
    // A new transform every time.
    const Atom first = get(stream, "soundTransform");
    EXPECT_NE(first, get(stream, "soundTransform"));
    EXPECT_EQ(text(get(first, "volume")), "1");

    // On a connection to null the buffer is at least two seconds; the
    // close gives the pause buffer its default back.
    EXPECT_EQ(setTo(stream, "bufferTime", number(0.5)), "undefined");
    EXPECT_EQ(text(get(stream, "bufferTime")), "2");
    EXPECT_EQ(setTo(stream, "maxPauseBufferTime", number(10)), "undefined");
    EXPECT_EQ(text(get(stream, "maxPauseBufferTime")), "10");
    EXPECT_EQ(asWeb([&] { return call(stream, "close", {}); }), "undefined");
    EXPECT_EQ(text(get(stream, "maxPauseBufferTime")), "600");

    // Twenty figures, all 0 before anything arrived.
    const Atom info = get(stream, "info");
    for (const char* figure : {"currentBytesPerSecond", "byteCount", "maxBytesPerSecond", "audioBytesPerSecond",
                               "audioByteCount", "videoBytesPerSecond", "videoByteCount", "dataBytesPerSecond",
                               "dataByteCount", "playbackBytesPerSecond", "droppedFrames", "audioBufferByteLength",
                               "videoBufferByteLength", "dataBufferByteLength", "audioBufferLength",
                               "videoBufferLength", "dataBufferLength", "SRTT", "audioLossRate", "videoLossRate"})
        EXPECT_EQ(text(get(info, figure)), "0") << figure;
    EXPECT_EQ(text(get(info, "metaData")), "null");
    EXPECT_EQ(text(get(info, "uri")), "null");
}

TEST_F(NetStreamApiTest, PlayOptionsAndTransitions)
{
    // "extra" is not among the options checked for defaults; reading it back shows that the object
    // accepts and keeps added members.
    const Atom options = playOptions({{"extra", str("kept")}});
    EXPECT_EQ(text(get(options, "start")), "-2");
    EXPECT_EQ(text(get(options, "len")), "-1");
    EXPECT_EQ(text(get(options, "offset")), "-1");
    EXPECT_EQ(text(get(options, "streamName")), "null");
    EXPECT_EQ(text(get(options, "oldStreamName")), "null");
    EXPECT_EQ(text(get(options, "transition")), "null");
    EXPECT_EQ(text(get(options, "extra")), "kept");
    const Atom transitions = apiClassAtom(classes::zephyl_net_NetStreamPlayTransitions);
    const std::pair<const char*, const char*> names[] = {
        {"APPEND", "append"}, {"APPEND_AND_WAIT", "appendAndWait"}, {"RESET", "reset"}, {"RESUME", "resume"},
        {"STOP", "stop"},     {"SWAP", "swap"},                     {"SWITCH", "switch"},
    };
    for (const auto& [constant, value] : names)
        EXPECT_EQ(text(get(transitions, constant)), value) << constant;
}

// A stream of a server: createStream gives its id; play sends its name,
// start and length in milliseconds and its reset flag, never a fifth
// argument; the server's status reaches the stream's listeners, and the
// info keeps one metaData object until the stream forgets it.
TEST_F(NetStreamApiTest, AStreamOfAScriptedServer)
{
    ScriptedRtmpServer server(serverScript);
    const std::string url = "rtmp://127.0.0.1:" + std::to_string(server.port()) + "/live";
    const Atom connection = newConnection(url.c_str());
    // The constructor raises error 2126 for a connection that isn't connected yet, so this wait
    // has to come before newStream.
    ASSERT_TRUE(frameUntil([&] { return text(get(connection, "connected")) == "true"; }));
    std::string error;
    const Atom stream = newStream({connection}, &error);
    ASSERT_EQ(error.find("Error"), std::string::npos) << error;
    // The listener is added before play, so the first status event can't be missed.
    ASSERT_FALSE(raised([&] { call(stream, "addEventListener", {str("netStatus"), recorder()}); }).raised);
    ASSERT_TRUE(frameUntil([&] { return coreOf(stream)->streamId() == 1; }));

    EXPECT_EQ(asWeb([&] {
                  return call(stream, "preloadEmbeddedData", {playOptions({{"streamName", str("s")}})});
              }),
              "Error: Error #2037: Functions called in incorrect sequence, or earlier call was unsuccessful.");
    // Five arguments go in. The start of 2 and the length of 5 seconds leave as 2000 and 5000
    // milliseconds, true is sent as it is, and the 9 must not appear in the message.
    EXPECT_EQ(asWeb([&] {
                  return call(stream, "play", {str("s"), razuvez::intAtom(2), razuvez::intAtom(5), razuvez::trueAtom,
                                               razuvez::intAtom(9)});
              }),
              "undefined");
    ASSERT_TRUE(frameUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(text(get(get(heard[0]->toAtom(), "info"), "code")), "NetStream.Play.Start");
    // Keeps the whole payload, leading byte included, of the last play command the server
    // received. It stays empty if there was none, which fails the comparison below.
    std::vector<uint8_t> play;
    for (const Message& message : server.received())
        if ((message.type == 17 || message.type == 20) && headOf(message).name == "play")
            play = message.payload;
    // The leading 0 is the extra byte of a type 17 command, so the comparison also shows that play
    // went out in that form and not as type 20, whose payload starts directly with the name.
    std::vector<uint8_t> expected{0};
    const std::vector<uint8_t> rest = Amf0Bytes().string("play").number(0).null().bytes();
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The values after the head: the name, 2000, 5000 and true.
    const std::vector<uint8_t> values = Amf0Bytes().string("s").number(2000).number(5000).boolean(true).bytes();
    expected.insert(expected.end(), values.begin(), values.end());
    EXPECT_EQ(play, expected);
    EXPECT_EQ(setTo(stream, "useHardwareDecoder", razuvez::falseAtom),
              "Error: Error #2037: Functions called in incorrect sequence, or earlier call was unsuccessful.");

    // The metadata is a separate message after the status, so hearing Play.Start doesn't mean it
    // has arrived yet. It needs a wait of its own.
    ASSERT_TRUE(frameUntil([&] { return coreOf(stream)->pictureWidth() == 320; }));
    const Atom first = get(get(stream, "info"), "metaData");
    EXPECT_EQ(text(get(first, "height")), "240");
    // The info is read anew each time, yet the metaData in it must be the same object, so the
    // atoms are compared and not their members.
    EXPECT_EQ(get(get(stream, "info"), "metaData"), first);
    EXPECT_EQ(text(get(get(stream, "info"), "resourceName")), "s");
    EXPECT_EQ(text(get(get(stream, "info"), "uri")), url);
    // The script sent no audio or video, so the count above 0 comes from other messages.
    EXPECT_NE(text(get(get(stream, "info"), "byteCount")), "0");
    EXPECT_EQ(asWeb([&] { return call(stream, "dispose", {}); }), "undefined");
    EXPECT_EQ(text(get(get(stream, "info"), "metaData")), "null");
}

// Adds a temporary folder and helpers for playing from a real server, on top of the connector and
// the web caller of the base fixture.
class NetStreamEndToEndTest : public NetStreamApiTest {
protected:
    void SetUp() override
    {
        NetStreamApiTest::SetUp();
        // The process id keeps test processes that run at the same time apart. The folder is
        // emptied first because an earlier process with the same id may have left one behind.
        folder = std::filesystem::temp_directory_path() / ("vyr-ns-api-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        NetStreamApiTest::TearDown();
    }

    // A 3-second clip of ffmpeg's test pattern and tone, a keyframe every
    // eight pictures.
    std::filesystem::path makeClip()
    {
        const std::filesystem::path clip = folder / "clip.flv";
        // At 15 pictures a second a keyframe every eight comes about every half second, so a
        // stream that joins late soon gets one. The FLV1 video and MP3 audio are what the codec
        // numbers at the end of the test rest on.
        videotest::FfmpegTestMovie movie(clip, 160, 120, 15, 3, true, "-c:v flv1 -g 8 -c:a libmp3lame -ar 22050");
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and so can't be
        // used in a function that returns one. The path is returned even when the clip wasn't
        // made.
        EXPECT_TRUE(movie.made());
        return clip;
    }

    // A connected NetConnection to the URL and a NetStream on it with its
    // id, its netStatus events heard.
    Atom streamOf(const std::string& url, Atom& connection)
    {
        // The connection is handed back through the reference so that the caller has it along with
        // the stream.
        connection = newConnection(url.c_str());
        EXPECT_TRUE(frameUntil([&] { return text(get(connection, "connected")) == "true"; }));
        std::string error;
        const Atom stream = newStream({connection}, &error);
        EXPECT_EQ(error.find("Error"), std::string::npos) << error;
        EXPECT_FALSE(raised([&] { call(stream, "addEventListener", {str("netStatus"), recorder()}); }).raised);
        // A real server chooses the id itself, so any id but 0 will do, unlike the fixed 1 of the
        // scripted server.
        EXPECT_TRUE(frameUntil([&] { return coreOf(stream)->streamId() != 0; }));
        return stream;
    }

    bool heardCode(const char* code)
    {
        // Searches every event heard so far, because other statuses may come before or after the
        // one wanted.
        for (razuvez::VmObject* event : heard)
            if (text(get(get(event->toAtom(), "info"), "code")) == code)
                return true;
        return false;
    }

    // What the stream's info keeps of the metadata: width, height, and
    // whether duration is there.
    std::string metadataOf(Atom stream)
    {
        const Atom metaData = get(get(stream, "info"), "metaData");
        // Null is an object atom too, so both checks are needed before members are read. The empty
        // string means no metadata yet, which lets a caller poll this until the text it expects
        // appears.
        if (!razuvez::isObjectAtom(metaData) || razuvez::isNull(metaData))
            return "";
        return text(get(metaData, "width")) + "x" + text(get(metaData, "height"))
               + (get(metaData, "duration") == razuvez::undefinedAtom ? "" : " with duration");
    }

    std::filesystem::path folder;
};

// ffmpeg publishes the clip to nginx's live application while the stream
// plays it: the statuses, the clip's metadata, the byte counts and the
// stream time of a live play.
TEST_F(NetStreamEndToEndTest, AStreamPlaysWhatFfmpegPublishesToNginx)
{
    vyrtest::NginxRtmpServer server(folder / "nginx");
    ASSERT_TRUE(server.listening()) << server.errorLog();
    const std::filesystem::path clip = makeClip();
    Atom connection = razuvez::undefinedAtom;
    const Atom stream = streamOf(server.url("live"), connection);
    // The stream plays before anything is published and waits for Play.Start, so it is already
    // listening when the publisher sends the metadata at its start.
    EXPECT_EQ(asWeb([&] { return call(stream, "play", {str("s")}); }), "undefined");
    ASSERT_TRUE(frameUntil([&] { return heardCode("NetStream.Play.Start"); })) << server.errorLog();

    // -re sends the clip at its own speed, so the 3 seconds take about that long and the counts
    // can be seen growing. -c copy passes the codecs through unchanged, and timeout sets a limit
    // of 20 seconds.
    ChildProcess publisher({"timeout", "20", "ffmpeg", "-loglevel", "error", "-re", "-i", clip.string(), "-c", "copy",
                            "-f", "flv", server.url("live/s")});
    ASSERT_TRUE(publisher.started());
    ASSERT_TRUE(frameUntil([&] { return metadataOf(stream) == "160x120 with duration"; }))
        << metadataOf(stream);
    ASSERT_TRUE(frameUntil([&] { return core->convertToNumber(get(get(stream, "info"), "videoByteCount")) > 0; }));
    // Taken once video has arrived, as the base for the next wait. Both the byte count and the
    // stream time must pass these values in the same look, so bytes alone, without the clock
    // moving, aren't enough.
    const double bytes = core->convertToNumber(get(get(stream, "info"), "byteCount"));
    const double time = core->convertToNumber(get(stream, "time"));
    ASSERT_TRUE(frameUntil([&] {
        return core->convertToNumber(get(get(stream, "info"), "byteCount")) > bytes
               && core->convertToNumber(get(stream, "time")) > time;
    }));
    // A fresh stream reads 2048 and 128 here, so the 2s show that both values now come from the
    // media received. In FLV, 2 is the number of Sorenson H.263 among the video codecs and of MP3
    // among the audio formats.
    EXPECT_EQ(text(get(stream, "videoCodec")), "2");
    EXPECT_EQ(text(get(stream, "audioCodec")), "2");
    publisher.stop();
}

} // namespace
} // namespace nsapitest
