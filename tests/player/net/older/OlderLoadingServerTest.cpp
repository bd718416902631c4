// The older engine's LoadVars and XML objects loading through the player's
// real network loader, its engine glue and the platform's stream against a
// loopback server the test starts: the target's state reset at the call,
// GET and POST requests as the server sees them, script headers on the
// wire, the loaded text reaching onData, and refusals answered with
// onData(undefined) without any request.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Eventually.h"
#include "LevelStage.h"
#include "LoopbackHttpServer.h"
#include "player/core/PlayerFixture.h"
#include "player/core/legacy/EngineLoadTargets.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/PlayerLoaderHost.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/legacy/xml/XMLNatives.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlayerSeams.h"
#include "player/net/UrlResolution.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/net/older/LoadVarsNatives.h"
#include "player/net/older/MovieClipLoaderNatives.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/vm/gc/HeldObjects.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "player/net/security/SecurityContextTable.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace loopback_loads {

using vyr::LoopbackHttpServer;

// Calls the loading natives directly through hand-filled NativeCallInfo records, pumps the player
// until the script callbacks have answered, then compares what they heard with what the server
// recorded. The callbacks are plain functions without captured state, so they append to the
// file-level g_heard and g_clips, which the fixture or a test clears before it counts afresh. A
// load needs two steps after the native returns: doUrlRequests starts what is queued, and
// serviceAsync delivers what the stream brings. OlderLoadingServerTest sets up the movie, the
// loader and the execution scope; OlderClipLoadingServerTest puts a stage with levels and the clip
// loader calls on top.
std::vector<std::string> g_heard;
// The clip each broadcast named first.
std::vector<ScriptThread*> g_clips;

std::string textOf(CorePlayer& player, ScriptAtom value)
{
    // Undefined gets a bracketed marker before any conversion, so an expectation can tell it from
    // an empty string, which comes out as no text.
    if (value.isUndefined())
        return "(undefined)";
    char* text = LegacyConversions::valueToCString(player, value);
    // The converted text belongs to the caller and comes from the system allocator, so it is
    // copied first and then given back through systemFree; a null text reads as empty.
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

void heardData(NativeCallInfo* call)
{
    // A call without arguments counts as undefined, so args is not read when argc is 0.
    g_heard.push_back("onData " + textOf(*call->player, call->argc > 0 ? call->args[0] : ScriptAtom::undefined()));
}
// What a clip loader's listeners hear, through its broadcastMessage.
void heardBroadcast(NativeCallInfo* call)
{
    // args[0] is the event's name and args[1] the clip. The clip has no useful text, so it goes to
    // g_clips, and the line joins the name with the arguments from index 2 on: a progress event
    // with 17 and 17 becomes "onLoadProgress 17 17".
    g_clips.push_back(call->argc > 1 ? call->args[1].scriptThread() : nullptr);
    std::string line = textOf(*call->player, call->args[0]);
    for (int32_t i = 2; i < call->argc; ++i)
        line += " " + textOf(*call->player, call->args[i]);
    g_heard.push_back(line);
}
// Stands in for a LoadVars object's toString, which the send natives call for the variables' text:
// it ends up after the ? of a GET or as the body of a POST.
void encodedVariables(NativeCallInfo* call) { call->result = ScriptAtom::fromUtf8(*call->player, "a=1&b=two", 8); }
void noVariables(NativeCallInfo* call) { call->result = ScriptAtom::fromUtf8(*call->player, "", 8); }

// Tells the player which movie's code is running while a native is called. The context is borrowed
// and must outlive the scope. The version stays 8 whatever the context, so where the tests see a
// SWF 9 difference it comes from the context and not from this number.
class MovieScope : public ExecutionScope {
public:
    explicit MovieScope(const SecurityContext* context) : m_context(context) {}
    int32_t actionSwfVersion() const override { return 8; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

class OlderLoadingServerTest : public PlayerFixture {
protected:
    // The order matters: kept must exist before the movie's context is held in it, and the loader
    // host and engine before the player is given their addresses. The movie's URL is taken from
    // the server itself, which makes that server the movie's own host.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        kept.emplace(gc);
        g_heard.clear();
        loaderHost.emplace(*player);
        engine.emplace(*player);
        player->loading().loaderHost = &*loaderHost;
        player->loading().legacyTargets = &*engine;
        movie = kept->hold(player->securityContexts().createContext(
            UrlResolution::fromString(server.url("/movie.swf").c_str(), nullptr), kSandboxRemote, 8, false, false));
        running.emplace(movie);
        player->setExecutionScope(&*running);
    }
    void TearDown() override
    {
        // Passing true empties the queue without loading. It goes first, while the objects that
        // queued requests name are still held; the scope is then taken from the player before the
        // base fixture ends it.
        player->doUrlRequests(true);
        kept.reset();
        player->setExecutionScope(nullptr);
        PlayerFixture::TearDown();
    }

    // A LoadVars object of the movie, made by its constructor.
    ScriptObject* newLoadVars()
    {
        // The object is made bare and then handed to the LoadVars constructor as this, as script's
        // new would do. The handler for onData is set after the constructor has run, so nothing
        // the constructor does can replace it.
        ScriptObject* object = keep(ScriptObject::create(*player, 0));
        NativeCallInfo info{};
        info.player = player;
        info.isConstruct = true;
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(object);
        info.methodIndex = XMLNatives::kLoadVarsConstructor;
        XMLNatives::dispatch(&info);
        set(object, "onData", ScriptAtom::fromObject(callable(heardData)));
        return object;
    }
    ScriptObject* keep(ScriptObject* object)
    {
        kept->hold(object);
        return object;
    }
    // A plain script object becomes a function by its call handler; it is kept as well, since a
    // property of another object may be what names it during a load.
    ScriptObject* callable(NativeDispatcher handler)
    {
        ScriptObject* function = keep(ScriptObject::create(*player, 0));
        function->setCallHandler(handler);
        return function;
    }
    void set(ScriptObject* object, const char* name, ScriptAtom value)
    {
        object->setVariable(player->internAtom(name), value, 0);
    }
    // The text goes in as a C string, so it would end at a zero byte inside value.
    ScriptAtom text(const std::string& value) { return ScriptAtom::fromUtf8(*player, value.c_str(), 8); }
    std::string member(ScriptObject* object, const char* name)
    {
        // No record at all and a record that holds undefined are told apart: after a load call
        // _bytesTotal reads "(undefined)", while a variable nobody set reads "(missing)".
        ScriptVariable* record = object->findVariableByMovie(player->internAtom(name));
        return record ? textOf(*player, record->value.seen()) : "(missing)";
    }
    ScriptAtom loadVars(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments)
    {
        // The record starts zeroed and the result undefined, so a native that sets no result is
        // seen as returning undefined. The arguments are taken by value, which keeps info.args
        // valid for the whole dispatch.
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(self);
        info.methodIndex = method;
        LoadVarsNatives::dispatch(&info);
        return info.result;
    }
    // Runs the queue and drains the stream's messages as the frame and the
    // network timer would, until onData was heard that often.
    bool heard(size_t count)
    {
        // The count covers every line since g_heard was last cleared, not just new ones: after
        // heard(2), heard(3) waits for one more. The queue runs before the stream is serviced in
        // each round, since a request has to be started before it can bring messages.
        return eventually([&] {
            player->doUrlRequests(false);
            player->serviceAsync(50);
            return g_heard.size() >= count;
        });
    }

    // Declared before the loader host and the engine, so it is destroyed after them, and it is
    // already listening when SetUp asks for its URL.
    LoopbackHttpServer server;
    std::optional<PlayerLoaderHost> loaderHost;
    std::optional<EngineLoadTargets> engine;
    SecurityContext* movie = nullptr;
    std::optional<MovieScope> running;
    // What the tests make stays for the whole test, held where the
    // collector sees it.
    std::optional<TVgc::HeldObjects> kept;
};

TEST_F(OlderLoadingServerTest, ALoadResetsItsTargetThenHandsTheAnswerToOnData)
{
    server.respond(LoopbackHttpServer::response(200, "x=1&y=2"));
    ScriptObject* vars = newLoadVars();
    set(vars, "loaded", ScriptAtom::fromBool(true));
    set(vars, "_bytesLoaded", ScriptAtom::fromInt(7));
    set(vars, "_bytesTotal", ScriptAtom::fromInt(7));
    // True says that the request was accepted, not that anything was loaded; the stale values set
    // above make the reset visible.
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kLoad, {text(server.url("/v.txt"))}), ScriptAtom::fromBool(true));
    EXPECT_EQ(member(vars, "loaded"), "false") << "reset at the call, before anything was sent";
    EXPECT_EQ(member(vars, "_bytesLoaded"), "0");
    EXPECT_EQ(member(vars, "_bytesTotal"), "(undefined)");
    // Nothing connects yet because the request stays in the queue until doUrlRequests runs inside
    // heard.
    EXPECT_EQ(server.connections(), 0u);
    ASSERT_TRUE(heard(1));
    // onData gets the raw text; it is not split into the variables x and y on the way.
    EXPECT_EQ(g_heard, std::vector<std::string>{"onData x=1&y=2"});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/v.txt");
}

// The engine reads the text up to its first zero byte, after a UTF-8 mark,
// and UTF-16 by its mark; an XML text stays text, never a movie.
TEST_F(OlderLoadingServerTest, LoadedTextIsDecodedByItsMark)
{
    struct Case {
        std::string body;
        const char* heard;
    };
    // The two bodies with zero bytes give their length, as the literal would otherwise end early.
    // The UTF-16 one is FF FE and then k, = and w at two bytes each, 8 in all; "k=v", a zero and
    // "rest" are 8 too, of which only the first 3 are heard. An empty body arrives as undefined,
    // not as an empty string.
    const Case cases[] = {
        {"<a b=\"1\"/>", "onData <a b=\"1\"/>"},
        {"\xEF\xBB\xBFk=v", "onData k=v"},
        {std::string("\xFF\xFEk\0=\0w\0", 8), "onData k=w"},
        {std::string("k=v\0rest", 8), "onData k=v"},
        {"", "onData (undefined)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        g_heard.clear();
        server.respond(LoopbackHttpServer::response(200, c.body));
        // A fresh target for each body, with the list cleared above, so that heard(1) can only be
        // met by this case's own answer.
        ScriptObject* vars = newLoadVars();
        loadVars(vars, LoadVarsNatives::kLoad, {text(server.url("/t"))});
        ASSERT_TRUE(heard(1));
        EXPECT_EQ(g_heard, std::vector<std::string>{c.heard});
    }
}

TEST_F(OlderLoadingServerTest, SendsReachTheServerAsGetWithTheVariablesOrAsPostWithHeaders)
{
    server.respondAlways(LoopbackHttpServer::response(200, "ok=1"));
    ScriptObject* vars = newLoadVars();
    set(vars, "toString", ScriptAtom::fromObject(callable(encodedVariables)));
    ScriptObject* empty = newLoadVars();
    set(empty, "toString", ScriptAtom::fromObject(callable(noVariables)));
    // The queue keeps one request per target: each send has its own.
    ScriptObject* into = newLoadVars();
    ScriptObject* other = newLoadVars();
    // The method's name is taken in either case: "get" here and "GET" in the next send both make a
    // GET request.
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kSendAndLoad, {text(server.url("/g")), ScriptAtom::fromObject(into), text("get")}),
              ScriptAtom::fromBool(true));
    EXPECT_EQ(loadVars(empty, LoadVarsNatives::kSendAndLoad, {text(server.url("/e")), ScriptAtom::fromObject(other), text("GET")}),
              ScriptAtom::fromBool(true));
    // Both answers must be in before the next send, because that one loads into the same object
    // again and because it makes the POST the last request the server records.
    ASSERT_TRUE(heard(2));

    ScriptAtom headers = ScriptAtom::newArray(*player);
    keep(headers.asObject());
    // The array is flat, a name followed by its value: X-One is 1, Referer is the address, X_Two
    // is 2.
    for (const char* element : {"X-One", "1", "Referer", "http://elsewhere.test/", "X_Two", "2"})
        headers.asObject()->push(text(element), 0);
    set(vars, "_customHeaders", headers);
    set(vars, "contentType", text("text/plain"));
    // Without a method argument the send is a POST, and the variables move from the URL to the
    // body.
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kSendAndLoad, {text(server.url("/p")), ScriptAtom::fromObject(into)}),
              ScriptAtom::fromBool(true));
    ASSERT_TRUE(heard(3)) << "the movie's own server needs no policy file for the headers";
    EXPECT_EQ(g_heard, std::vector<std::string>(3, "onData ok=1"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The two GET requests were queued together and may reach the server in either order, so their
    // targets are sorted before they are compared.
    std::vector<std::string> targets{requests[0].target, requests[1].target};
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/e?", "/g?a=1&b=two"})) << "no variables still append ?";
    const vyr::RecordedHttpRequest& post = requests[2];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/p");
    EXPECT_EQ(post.body, "a=1&b=two");
    EXPECT_EQ(post.header("Content-Type"), "text/plain");
    EXPECT_EQ(post.header("X-One"), "1");
    EXPECT_EQ(post.header("X_Two"), "2");
    // Only the script's value is ruled out; the check leaves room for a Referer the player sends
    // by itself or for none.
    EXPECT_NE(post.header("Referer"), "http://elsewhere.test/") << "a refused header never reaches the wire";
}

TEST_F(OlderLoadingServerTest, RefusedLoadsSendNothing)
{
    // A second loopback address gives the test another host, foreign to the movie. Its answer
    // would show up as "onData secret=1" if a load got through.
    LoopbackHttpServer other(nullptr, "127.0.0.2");
    other.respondAlways(LoopbackHttpServer::response(200, "secret=1"));
    ScriptObject* vars = newLoadVars();
    // Two ways of refusing are told apart: a bad target fails at once with false and fires no
    // event, while the foreign host below is accepted with true and refused later through onData.
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kSendAndLoad, {text(server.url("/n")), ScriptAtom::fromInt(5)}),
              ScriptAtom::fromBool(false))
        << "a number is no target";
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kLoad, {text(other.url("/data.txt"))}), ScriptAtom::fromBool(true));
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(g_heard, std::vector<std::string>{"onData (undefined)"})
        << "another host without a policy file that allows the movie";
    EXPECT_TRUE(other.requests().empty());
    EXPECT_TRUE(server.requests().empty());
}

// A stage whose root movie plays in the given sandbox; the clip loaders
// made in the other given sandbox hear their events by broadcastMessage.
class OlderClipLoadingServerTest : public OlderLoadingServerTest {
protected:
    // held keeps the stage's objects and the extra contexts apart from kept, so that they can be
    // let go before the base fixture's teardown starts.
    void SetUp() override
    {
        OlderLoadingServerTest::SetUp();
        held.emplace(gc);
    }
    void TearDown() override
    {
        // The stage goes first, since its destructor still uses the display list that held keeps
        // alive. The queue is emptied next, while what its requests point to is still held, and
        // only then are those objects let go.
        levels.reset();
        player->doUrlRequests(true);
        held.reset();
        OlderLoadingServerTest::TearDown();
    }
    void stage(SecurityContext* rootContext) { levels.emplace(*player, *held, rootContext); }
    void stage(SecurityContext* rootContext, const char* rootDescription)
    {
        levels.emplace(*player, *held, rootContext, rootDescription);
    }
    ScriptObject* newClipLoader(SecurityContext* context)
    {
        // The loader is both created and constructed while the given context runs, which is what
        // decides whether it gets a checkPolicyFile variable. This scope is a local, so the player
        // is pointed back at running before the function returns.
        MovieScope making(context);
        player->setExecutionScope(&making);
        ScriptObject* loader = keep(ScriptObject::create(*player, 0));
        clipLoader(loader, MovieClipLoaderNatives::kConstruct, {}, true);
        player->setExecutionScope(&*running);
        set(loader, "broadcastMessage", ScriptAtom::fromObject(callable(heardBroadcast)));
        return loader;
    }
    ScriptAtom clipLoader(ScriptObject* loader, uint32_t method, std::vector<ScriptAtom> arguments, bool construct = false)
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.isConstruct = construct;
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(loader);
        info.methodIndex = method;
        MovieClipLoaderNatives::dispatch(&info);
        return info.result;
    }
    bool loadEnds()
    {
        // Only the last line heard is looked at, and rfind with position 0 compares just its
        // start, so "onLoadComplete 200" matches whatever its status. A test that loads again
        // clears g_heard first, or the earlier ending would count for the new load.
        return eventually([&] {
            player->doUrlRequests(false);
            player->serviceAsync(50);
            return !g_heard.empty() &&
                   (g_heard.back().rfind("onLoadComplete", 0) == 0 || g_heard.back().rfind("onLoadError", 0) == 0);
        });
    }

    std::optional<TVgc::HeldObjects> held;
    std::optional<LevelStage> levels;
};

TEST_F(OlderClipLoadingServerTest, TheListenersHearALevelLoadAndProgressReadsIt)
{
    stage(movie);
    server.respondAlways(LoopbackHttpServer::response(200, LevelStage::oneFrameMovie()));
    ScriptObject* loader = newClipLoader(movie);
    EXPECT_EQ(clipLoader(loader, MovieClipLoaderNatives::kLoadClip, {text(server.url("/clip.swf")), ScriptAtom::fromInt(2)}),
              ScriptAtom::fromBool(true));
    ASSERT_TRUE(loadEnds());
    // The movie is 17 bytes long and its header says 17 as well, hence both progress numbers; 200
    // is the answer's HTTP status. onLoadInit is absent, as it waits for the clip's first frame.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onLoadStart", "onLoadProgress 17 17", "onLoadComplete 200"}));
    ScriptPlayer* level = player->movieAtLevel(2);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(player->loadTimelines().contains(level)) << "the clip waits for a frame";

    // The next frame runs the clip's first frame, then tells the loader, once.
    g_clips.clear();
    player->frameTimer().movieRunning = true;
    // One pass brings onLoadInit; the second shows that it is not sent again.
    for (int frame = 0; frame < 2; ++frame)
        player->doPlay(false);
    EXPECT_EQ(g_heard.back(), "onLoadInit");
    EXPECT_EQ(std::count(g_heard.begin(), g_heard.end(), "onLoadInit"), 1);
    // The list was cleared before the frames ran, so a single entry also shows that onLoadInit was
    // the only broadcast in them.
    EXPECT_EQ(g_clips, std::vector<ScriptThread*>{level}) << "the loaded clip comes first";
    EXPECT_FALSE(player->loadTimelines().contains(level));
    EXPECT_EQ(level->loadListener(), nullptr) << "the loader goes with its last event";

    const ScriptAtom nowhere = clipLoader(loader, MovieClipLoaderNatives::kProgress, {text("_root.nowhere")});
    ASSERT_NE(nowhere.asObject(), nullptr);
    EXPECT_EQ(member(nowhere.asObject(), "bytesLoaded"), "(missing)") << "an empty object for no clip";
    EXPECT_EQ(member(nowhere.asObject(), "bytesTotal"), "(missing)");
}

// A compressed movie counts the bytes it inflated against its header's
// length, not against the bytes that came.
TEST_F(OlderClipLoadingServerTest, ProgressCountsAMovieAgainstItsHeadersLength)
{
    stage(movie);
    // Sixty-four equal frames compress well, which makes the file smaller than the length its
    // header declares.
    std::string description = "movie version 8 compression zlib\n";
    for (int frame = 0; frame < 64; ++frame)
        description += "frame\n";
    const std::vector<uint8_t> swf =
        swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("frames.swfd", description, ".").movie);
    // The header holds the length in bytes 4 to 7, lowest byte first: 11 00 00 00 in hexadecimal
    // would be 17. The top byte is widened to unsigned before its shift, so a high bit does not
    // run into an int's sign.
    const uint32_t declared = swf[4] | swf[5] << 8 | swf[6] << 16 | uint32_t(swf[7]) << 24;
    // Without this gap the test could not tell the inflated count from the number of bytes
    // received.
    ASSERT_GT(declared, swf.size());
    server.respondAlways(LoopbackHttpServer::response(200, std::string(swf.begin(), swf.end())));
    ScriptObject* loader = newClipLoader(movie);
    ASSERT_EQ(clipLoader(loader, MovieClipLoaderNatives::kLoadClip, {text(server.url("/frames.swf")), ScriptAtom::fromInt(2)}),
              ScriptAtom::fromBool(true));
    ASSERT_TRUE(loadEnds());
    // The level's first frame places its clip, as script would find it.
    player->frameTimer().movieRunning = true;
    player->doPlay(false);
    // The level is named once by number and once by path, and both must give the same counts.
    for (const ScriptAtom target : {ScriptAtom::fromInt(2), text("_level2")}) {
        const ScriptAtom answer = clipLoader(loader, MovieClipLoaderNatives::kProgress, {target});
        ASSERT_NE(answer.asObject(), nullptr);
        EXPECT_EQ(member(answer.asObject(), "bytesTotal"), std::to_string(declared));
        EXPECT_EQ(member(answer.asObject(), "bytesLoaded"), std::to_string(declared)) << "the whole movie";
    }
}

// Refuses every check it is handed, noting the target it was asked for.
class RefusingPolicyChecks : public PolicyFileChecks {
public:
    // Answers within the call itself, so no request is kept and the load goes on at once; the
    // target is noted before the answer is given.
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        targets.push_back(request.targetUrl().text());
        request.complete(false);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}

    std::vector<std::string> targets;
};

// A SWF 9 loader asks the other host's policy file when told to, and loads
// whatever it says: a refusal does not stop the load.
TEST_F(OlderClipLoadingServerTest, APolicyCheckOfASwf9LoaderNeverStopsTheLoad)
{
    RefusingPolicyChecks refusing;
    player->seams().policyFileChecks = &refusing;
    LoopbackHttpServer other(nullptr, "127.0.0.2");
    other.respondAlways(LoopbackHttpServer::response(200, LevelStage::oneFrameMovie()));
    // A SWF 9 movie served from the first server, so a clip on the other address is foreign to it
    // and its policy file matters.
    SecurityContext* nine = held->hold(player->securityContexts().createContext(
        UrlResolution::fromString(server.url("/nine.swf").c_str(), nullptr), kSandboxRemote, 9, false, false));
    stage(nine);
    ScriptObject* loader = newClipLoader(nine);
    EXPECT_EQ(member(loader, "checkPolicyFile"), "false");
    EXPECT_EQ(member(newClipLoader(movie), "checkPolicyFile"), "(missing)") << "below SWF 9";
    set(loader, "checkPolicyFile", ScriptAtom::fromBool(true));
    // The load itself must also run as the SWF 9 movie; the scope is a local and is replaced by
    // running again before the loader is pumped.
    MovieScope nineRunning(nine);
    player->setExecutionScope(&nineRunning);
    EXPECT_EQ(clipLoader(loader, MovieClipLoaderNatives::kLoadClip, {text(other.url("/clip.swf")), ScriptAtom::fromInt(4)}),
              ScriptAtom::fromBool(true));
    player->setExecutionScope(&*running);
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(g_heard.back(), "onLoadComplete 200");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].target, "/clip.swf");
    EXPECT_EQ(refusing.targets, std::vector<std::string>{other.url("/clip.swf")}) << "asked once, and refused";
    player->seams().policyFileChecks = nullptr;
}

// A clip's path as the target, in dot or slash form: the movie takes the
// clip's place, depth and name, so the same path now names the loaded
// movie's root; no level is made.
TEST_F(OlderClipLoadingServerTest, AClipPathLoadsTheMovieInPlaceOfThatClip)
{
    // One empty sprite is placed twice, as a at depth 3 and as b at depth 4, so each form of path
    // has a clip of its own to replace.
    stage(movie, "movie version 8\nsprite 2\n  frame\nend\nplace 2 depth 3 name \"a\"\n"
                 "place 2 depth 4 name \"b\"\nframe\n");
    server.respondAlways(LoopbackHttpServer::response(200, LevelStage::oneFrameMovie()));
    ScriptObject* loader = newClipLoader(movie);
    const struct {
        const char* target;
        const char* found;
        int32_t depth;
    } cases[] = {{"_root.a", "_root.a", 3}, {"/b", "_root.b", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ScriptThread* before = player->findTarget(nullptr, c.found);
        ASSERT_NE(before, nullptr);
        g_heard.clear();
        EXPECT_EQ(clipLoader(loader, MovieClipLoaderNatives::kLoadClip, {text(server.url("/clip.swf")), text(c.target)}),
                  ScriptAtom::fromBool(true));
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(g_heard, (std::vector<std::string>{"onLoadStart", "onLoadProgress 17 17", "onLoadComplete 200"}));
        ScriptThread* after = player->findTarget(nullptr, c.found);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before) << "the clip was replaced";
        ScriptPlayer* loaded = after->movie();
        ASSERT_NE(loaded, nullptr);
        // A clip's movie() is the movie it belongs to. Here that is the clip itself, which makes
        // it the root of a movie and no longer a sprite of the stage's root.
        EXPECT_EQ(static_cast<ScriptThread*>(loaded), after) << "the path names the loaded movie's root";
        EXPECT_STREQ(loaded->url(), server.url("/clip.swf").c_str());
        EXPECT_EQ(loaded->level(), c.depth) << "at the clip's depth";
        // The loaded movie reports 3 or 4 as its level, yet the player lists none there: the
        // number is only its depth within the root.
        EXPECT_EQ(player->movieAtLevel(c.depth), nullptr) << "no level was made";
    }
    EXPECT_EQ(player->findTarget(nullptr, "_root"), static_cast<ScriptThread*>(levels->root())) << "the root stays";
    EXPECT_EQ(server.requests().size(), 2u);

    // A path that names no clip loads nothing.
    g_heard.clear();
    clipLoader(loader, MovieClipLoaderNatives::kLoadClip, {text(server.url("/clip.swf")), text("_root.nowhere")});
    // No event tells that nothing will happen, so the queue and the stream get a few rounds in
    // which a wrong request would show.
    for (int i = 0; i < 3; ++i) {
        player->doUrlRequests(false);
        player->serviceAsync(10);
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

// Under an application's root movie, other content loads into no level.
TEST_F(OlderClipLoadingServerTest, LevelsNeedTheRightToActOnTheRoot)
{
    // The root is an application's, while the running scope stays the remote movie from SetUp:
    // that mismatch is what the loader must refuse.
    SecurityContext* application = held->hold(player->securityContexts().createContext(
        UrlResolution::fromString("app:/main.swf", nullptr), kSandboxApplication, 10, true, false));
    stage(application);
    ScriptObject* loader = newClipLoader(movie);
    for (const ScriptAtom target : {ScriptAtom::fromInt(3), text("_level3")})
        EXPECT_EQ(clipLoader(loader, MovieClipLoaderNatives::kLoadClip, {text(server.url("/clip.swf")), target}),
                  ScriptAtom::fromBool(false));
    for (int i = 0; i < 3; ++i) {
        player->doUrlRequests(false);
        player->serviceAsync(10);
    }
    EXPECT_EQ(server.connections(), 0u);
    // The refusal is given by the return value alone; not even onLoadError is broadcast.
    EXPECT_TRUE(g_heard.empty());
}

} // namespace loopback_loads
} // namespace coreplayer
