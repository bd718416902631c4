// A movie's script talks to the telemetry peer: its block registers a
// command handler and sends a custom metric; the peer (a kept socket read
// with the stream's own reader) calls the command and receives the
// handler's object converted (a Point, its members as the AMF serialiser
// lists them), and the metric. With the core's sampler
// made, the same script reads a NewObjectSample for an object it made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "player/core/player/BufferedConnection.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/player/core/telemetry/KeptTelemetrySocket.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Sampler.h"
#include "vm/exec/CompiledFrame.h"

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

// The script of the movie:
//     Telemetry.registerCommandHandler("answer", answer);  (and "fail", "toss")
//     Telemetry.sendMetric("movie.ready", new Point(3, 4));
//     startSampling(); made = new Point(1, 2); samples = getSamples();
Atom movieScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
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
        TelemetrySettings::companion().host = "peer.example";
        factory = new telemetry_test::KeptSocketFactory;
        player->setComponentFactory(factory);
        TelemetrySettings::companion() = TelemetrySettings();
        ASSERT_NE(player->playerTelemetry(), nullptr);
        player->playerTelemetry()->startDetailedMetrics(nullptr);
        records();
    }

    void TearDown() override
    {
        globals->scriptSampling = false;
        BlockMovieFixture::TearDown();
    }

    std::vector<std::string> records()
    {
        player->telemetrySession()->flush();
        std::vector<uint8_t> fresh(factory->socket->sent.begin() + long(seen), factory->socket->sent.end());
        seen = factory->socket->sent.size();
        return stream.read(fresh);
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
    telemetry_test::KeptSocketFactory* factory = nullptr;
    telemetry_test::StreamText stream;
    size_t seen = 0;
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
    const std::vector<uint8_t> bytes = telemetry_test::peerRequest("answer", 3, {0x09, 0x03, 0x01, 0x04, 0x07});
    factory->socket->onIncomingData(BufferedConnection::kData, bytes.data(), int32_t(bytes.size()));
    player->telemetrySession()->processCommands();
    EXPECT_EQ(records(), std::vector<std::string>{".response{result={y=1,x=7},error=null,id=3}"});
    const auto ask = [&](const char* method) {
        const std::vector<uint8_t> request = telemetry_test::peerRequest(method, 4);
        factory->socket->onIncomingData(BufferedConnection::kData, request.data(), int32_t(request.size()));
        player->telemetrySession()->processCommands();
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

} // namespace
} // namespace coreplayer::api
