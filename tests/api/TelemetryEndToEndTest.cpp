// A movie's script talks to the telemetry peer: its block registers a
// command handler and sends a custom metric; the peer (the test's, on a
// loopback port, reached through the player's own socket transport and
// connection) calls the command and receives the handler's object converted
// (a Point, its members as the AMF serialiser lists them), and the metric,
// as the stream's reader and the script VM's own AMF3 reader both read
// them. With the core's sampler made, the same script reads a
// NewObjectSample for an object it made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Eventually.h"
#include "api/ApiIndices.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/ScriptValueSnapshot.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/player/core/telemetry/LoopbackTelemetryPeer.h"
#include "tests/player/core/telemetry/TelemetryPeerRequest.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/MemoryStream.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Sampler.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

constexpr const char* kMovieDeclarations = R"(
    script movie {
        package {
            public class Faulty {
                public function Faulty();
                public function get broken():int;
                public function set broken(value:int):void;
            }
            public class Tossing {
                public function Tossing();
                public function get tossed():int;
                public function set tossed(value:int):void;
                public function get again():int;
                public function set again(value:int):void;
            }
            public var made:*;
            public var samples:*;
            public function answer(args:Array):Object;
            public function fail(args:Array):Object;
            public function toss(args:Array):Object;
        }
    })";

// The handler: new Point(args[0], args.length).
Atom answer(razuvez::VmObject*, razuvez::VmObject* args, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom pointClass = frame.getLex(frame.packageName("zephyl.geom", "Point"));
    return frame.construct(pointClass, args->getByIndex(0), frame.getProperty(frame.publicName("length"), args->toAtom()));
}

// Handlers that raise an Error and a value that is none.
Atom fail(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.throwError(razuvez::Toplevel::kArgumentErrorClass, 2004);
}

Atom toss(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.throwValue(frame.core()->internCString("tossed")->toAtom());
}

// Faulty's getter raises, so that writing a Faulty raises.
int32_t brokenGetter(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.throwError(razuvez::Toplevel::kErrorClass, 1009);
}

void brokenSetter(razuvez::VmObject*, int32_t, razuvez::MethodEnv*) {}

// Tossing's getters throw texts made for the throw, which nothing else
// keeps: the core keeps the last thrown, and the second throw replaces the
// first there.
int32_t throwText(razuvez::MethodEnv* env, const char* thrown)
{
    razuvez::CompiledFrame frame(env);
    frame.throwValue(frame.core()->newStringFromUtf8CString(thrown)->toAtom());
}

int32_t tossedGetter(razuvez::VmObject*, razuvez::MethodEnv* env) { return throwText(env, "tossed by a getter"); }
int32_t againGetter(razuvez::VmObject*, razuvez::MethodEnv* env) { return throwText(env, "tossed again"); }

// The script of the movie:
//     Telemetry.registerCommandHandler("answer", answer);  (and "fail", "toss")
//     Telemetry.sendMetric("movie.ready", new Point(3, 4));
//     startSampling(); made = new Point(1, 2); samples = getSamples();
Atom movieScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    defineClass(frame, global->toAtom(), 1);
    const Atom telemetry = frame.getLex(frame.packageName("zephyl.profiler", "Telemetry"));
    frame.callProperty(frame.publicName("registerCommandHandler"), telemetry,
                       frame.core()->internCString("answer")->toAtom(), frame.getLex(frame.publicName("answer")));
    for (const char* name : {"fail", "toss"})
        frame.callProperty(frame.publicName("registerCommandHandler"), telemetry, frame.core()->internCString(name)->toAtom(),
                           frame.getLex(frame.publicName(name)));
    const Atom pointClass = frame.getLex(frame.packageName("zephyl.geom", "Point"));
    frame.callProperty(frame.publicName("sendMetric"), telemetry, frame.core()->internCString("movie.ready")->toAtom(),
                       frame.construct(pointClass, razuvez::intAtom(3), razuvez::intAtom(4)));
    const Atom sampler = frame.findDefinition(frame.packageName("zephyl.sampler", "startSampling"));
    frame.callProperty(frame.packageName("zephyl.sampler", "startSampling"), sampler);
    frame.setProperty(frame.publicName("made"), global->toAtom(),
                      frame.construct(pointClass, razuvez::intAtom(1), razuvez::intAtom(2)));
    frame.setProperty(frame.publicName("samples"), global->toAtom(),
                      frame.callProperty(frame.packageName("zephyl.sampler", "getSamples"), sampler));
    return razuvez::undefinedAtom;
}

struct MovieBlock : test::DeclaredBlock {
    MovieBlock() : MovieBlock(abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kMovieDeclarations)})) {}
    explicit MovieBlock(const abcasm::Assembly& assembly) : DeclaredBlock(assembly, &movieScript)
    {
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method || symbol.nameParts.empty())
                continue;
            const std::string& name = symbol.nameParts.back();
            if (name == "answer")
                compiled[symbol.index] = reinterpret_cast<const void*>(&answer);
            if (name == "fail")
                compiled[symbol.index] = reinterpret_cast<const void*>(&fail);
            if (name == "toss")
                compiled[symbol.index] = reinterpret_cast<const void*>(&toss);
            const bool broken = symbol.nameParts.size() > 1 && symbol.nameParts[symbol.nameParts.size() - 2] == "broken";
            if (broken && name == "get")
                compiled[symbol.index] = reinterpret_cast<const void*>(&brokenGetter);
            if (broken && name == "set")
                compiled[symbol.index] = reinterpret_cast<const void*>(&brokenSetter);
            const std::string accessor = symbol.nameParts.size() > 1 ? symbol.nameParts[symbol.nameParts.size() - 2] : "";
            if ((accessor == "tossed" || accessor == "again") && name == "get")
                compiled[symbol.index] =
                    reinterpret_cast<const void*>(accessor == "tossed" ? &tossedGetter : &againGetter);
            if ((accessor == "tossed" || accessor == "again") && name == "set")
                compiled[symbol.index] = reinterpret_cast<const void*>(&brokenSetter);
        }
    }
};

class TelemetryEndToEndTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        globals->scriptSampling = true;
        globals->scriptSamplingAtStart = false;
        core->initSampler();
        ASSERT_NE(peer.port(), 0) << "no loopback port";
        TelemetrySettings::companion().host = "127.0.0.1";
        TelemetrySettings::companion().port = peer.port();
        player->setComponentFactory(new vyr::CTComponentFactory);
        TelemetrySettings::companion() = TelemetrySettings();
        ASSERT_NE(player->playerTelemetry(), nullptr);
        ASSERT_TRUE(eventually([&] {
            turn();
            return peer.accept() && player->telemetrySession()->connected();
        })) << "the player never connected to the peer";
        player->playerTelemetry()->startDetailedMetrics(nullptr);
        records();
    }

    void TearDown() override
    {
        globals->scriptSampling = false;
        BlockMovieFixture::TearDown();
    }

    // One turn of the player's task list: its connection's bytes both ways.
    void turn()
    {
        player->deliverStreamData();
        player->serviceAsync(0);
    }

    // The records the player sent since the last call, the answers to the
    // peer's requests sent meanwhile among them: the peer asks for the
    // buffer's length under an id of its own and takes what arrives until
    // that answer, which, coming after all the player wrote before it,
    // ends them (and is left out).
    std::vector<std::string> records()
    {
        const uint8_t id = uint8_t(40 + barriers++ % 20);
        EXPECT_TRUE(peer.send(telemetry_test::peerRequest(".bufferLength.get", id)));
        const std::string answer = ",error=null,id=" + std::to_string(id) + "}";
        std::vector<std::string> sent;
        bool answered = false;
        const bool arrived = eventually([&] {
            turn();
            player->telemetrySession()->processCommands();
            player->telemetrySession()->flush();
            for (std::string& record : stream.read(peer.receive())) {
                const bool ends = record.rfind(".response{", 0) == 0 && record.size() >= answer.size() &&
                                  record.compare(record.size() - answer.size(), answer.size(), answer) == 0;
                if (!answered && !ends)
                    sent.push_back(std::move(record));
                answered = answered || ends;
            }
            return answered;
        });
        EXPECT_TRUE(arrived) << "no answer to the peer's request " << int(id);
        return sent;
    }

    // Every record received so far through the script VM's AMF3 reader, one
    // top-level value at a time with the string and traits tables kept:
    // "name" or "#id" (a response), then " {x=..,y=..}" for a Point its
    // value or result carries.
    std::vector<std::string> judgedRecords()
    {
        std::vector<std::string> judged;
        razuvez::MemoryStream input(toplevel, peer.received());
        razuvez::Amf3Session session(toplevel);
        const RaisedError error = raised([&] {
            while (input.available() > 0) {
                const Atom record = input.readAmf3Value(session);
                const Atom id = get(record, "id");
                std::string line = id != razuvez::undefinedAtom ? "#" + text(id) : text(get(record, "name"));
                const Atom carried = id != razuvez::undefinedAtom ? get(record, "result") : get(record, "value");
                if (razuvez::isObjectAtom(carried) && get(carried, "x") != razuvez::undefinedAtom)
                    line += " {x=" + text(get(carried, "x")) + ",y=" + text(get(carried, "y")) + "}";
                judged.push_back(line);
            }
        });
        EXPECT_FALSE(error.raised) << error.text;
        return judged;
    }

    // A variable of the movie's script.
    Atom global(const char* name)
    {
        Atom value = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, env()->codeContext());
            value = env()->toplevel()->getDefinition(env()->codeContext(), core->internCString(name));
        });
        EXPECT_FALSE(error.raised) << error.text;
        return value;
    }

    MovieBlock block;
    telemetry_test::LoopbackTelemetryPeer peer;
    telemetry_test::StreamText stream;
    size_t barriers = 0;
};

TEST_F(TelemetryEndToEndTest, TheMoviesCommandAnswersThePeerAndItsMetricAndSamplesArrive)
{
    loadMovie("");
    // An application's movie: code the sampler trusts.
    movie->setSecurityContext(hold(player->securityContexts().createContext(
        UrlResolution::fromString("app:/main.swf", nullptr), kSandboxApplication, 10, true, false)));
    list->setRootMovie(movie);
    player->setMainDisplayList(list);
    // The first look at the movie's variables runs its script.
    const Atom made = global("made");
    const std::vector<std::string> sent = records();
    EXPECT_NE(std::find(sent.begin(), sent.end(), ".value{name=\"movie.ready\",value={y=4,x=3}}"), sent.end())
        << testing::PrintToString(sent);

    // [7] as the request's parameters.
    ASSERT_TRUE(peer.send(telemetry_test::peerRequest("answer", 3, {0x09, 0x03, 0x01, 0x04, 0x07})));
    EXPECT_EQ(records(), std::vector<std::string>{".response{result={y=1,x=7},error=null,id=3}"});
    const auto ask = [&](const char* method) {
        EXPECT_TRUE(peer.send(telemetry_test::peerRequest(method, 4)));
        return records();
    };
    const std::vector<std::string> failed = ask("fail");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind(".response{result=null,error=.error{code=2004,message=\"", 0), 0u) << failed[0];
    EXPECT_EQ(ask("toss"), std::vector<std::string>{
                               ".response{result=null,error=.error{code=-1,message=\"Unknown error\",data=null},id=4}"});

    const Atom samples = global("samples");
    ASSERT_TRUE(razuvez::isObjectAtom(samples)) << text(samples);
    bool found = false;
    const uint32_t length = uint32_t(std::stoul(text(get(samples, "length"))));
    for (uint32_t i = 0; i < length; ++i) {
        const Atom sample = razuvez::atomObject(samples)->getByIndex(i);
        found = found || (isApiInstance(sample, classes::zephyl_sampler_NewObjectSample, toplevel) &&
                          get(sample, "object") == made);
    }
    EXPECT_TRUE(found) << "a NewObjectSample for the Point the script made";

    // The VM's reader of the same bytes sees the metric's Point and the
    // handler's.
    const std::vector<std::string> judged = judgedRecords();
    for (const char* record : {"movie.ready {x=3,y=4}", "#3 {x=7,y=1}"})
        EXPECT_NE(std::find(judged.begin(), judged.end(), record), judged.end())
            << record << " in " << testing::PrintToString(judged);
}

// A value whose getter raises: the error reaches the script that sent it,
// and the session, which never ran the getter under its lock, goes on.
TEST_F(TelemetryEndToEndTest, AMetricWhoseGetterRaisesFailsInTheScriptAndTheSessionGoesOn)
{
    loadMovie("");
    movie->setSecurityContext(hold(player->securityContexts().createContext(
        UrlResolution::fromString("app:/main.swf", nullptr), kSandboxApplication, 10, true, false)));
    const Atom faultyClass = global("Faulty");
    records();
    const Atom telemetryClass = toplevel->apiClass(classes::zephyl_profiler_Telemetry)->toAtom();
    const auto send = [&](const char* name, Atom value) {
        return outcome([&] {
            CodeContextScope scope(core, env()->codeContext());
            return call(telemetryClass, "sendMetric", {core->internCString(name)->toAtom(), value});
        });
    };
    Atom argv[1] = {faultyClass};
    const Atom faulty = razuvez::atomObject(faultyClass)->construct(0, argv);
    EXPECT_EQ(send("faulty", faulty), "Error: Error #1009");
    EXPECT_EQ(send("after", razuvez::intAtom(1)), "undefined");
    const std::vector<std::string> sent = records();
    EXPECT_NE(std::find(sent.begin(), sent.end(), ".value{name=\"after\",value=1}"), sent.end())
        << testing::PrintToString(sent);
    for (const std::string& record : sent)
        EXPECT_EQ(record.find("faulty"), std::string::npos) << record;
}

// What a raising getter threw is kept for its raising again after the
// conversion: a collection in between, blind to the stack, leaves it whole.
TEST_F(TelemetryEndToEndTest, WhatAGetterThrewOutlivesACollectionBeforeItIsRaisedAgain)
{
    loadMovie("");
    movie->setSecurityContext(hold(player->securityContexts().createContext(
        UrlResolution::fromString("app:/main.swf", nullptr), kSandboxApplication, 10, true, false)));
    const Atom tossingClass = global("Tossing");
    Atom tossing = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        Atom argv[1] = {tossingClass};
        tossing = hold(razuvez::atomObject(razuvez::atomObject(tossingClass)->construct(0, argv)))->toAtom();
    }).raised);
    // The first member's throw, in the serialiser's order.
    std::string first;
    {
        ScriptValueSnapshot snapshot;
        Atom thrown = razuvez::undefinedAtom;
        bool taken = true;
        ASSERT_FALSE(raised([&] { taken = snapshot.take(toplevel, tossing, thrown); }).raised);
        ASSERT_FALSE(taken);
        ASSERT_TRUE(razuvez::isStringAtom(thrown)) << text(thrown);
        TVgc::GCWeakRef* kept = hold(gc->weakRefFor(razuvez::atomPtr(thrown)));
        gc->collect(false);
        gc->collect(false);
        ASSERT_EQ(kept->peek(), razuvez::atomPtr(thrown)) << "the thrown text was freed";
        first = text(thrown);
    }
    EXPECT_TRUE(first == "tossed by a getter" || first == "tossed again") << first;
    // The script that sends it gets it back.
    const Atom telemetryClass = toplevel->apiClass(classes::zephyl_profiler_Telemetry)->toAtom();
    const std::string answer = outcome([&] {
        CodeContextScope scope(core, env()->codeContext());
        return call(telemetryClass, "sendMetric", {core->internCString("tossing")->toAtom(), tossing});
    });
    EXPECT_EQ(answer, first);
}

} // namespace
} // namespace coreplayer::api
