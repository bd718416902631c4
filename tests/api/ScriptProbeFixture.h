#pragma once

// A movie whose script is a class of probes for the API's functions: the
// event tests' listener `on`, `called` (writes its arguments into the
// journal), `fails` (raises) and `run` (calls a package function by its
// package and name). The tests run their calls as the movie's code.

#include <functional>
#include <initializer_list>
#include <string>

#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "tests/api/EventTestSupport.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

constexpr const char* kScriptProbeClasses = R"(
    script movie {
        import zephyl.events.Event;
        package {
            public class Listeners {
                public function Listeners();
                public function on(e:Event):void;
                public function called(...args):void;
                public function fails(...args):void;
                public function run(pkg:String, name:String, ...args):*;
            }
        }
    })";

// The arguments of each call, joined by commas, into the running test's journal.
inline razuvez::Atom scriptProbeCalled(razuvez::VmObject*, const razuvez::Atom* rest, int32_t count,
                                       razuvez::MethodEnv* env)
{
    std::string line = "called(";
    for (int32_t i = 0; i < count; ++i)
        line += std::string(i ? "," : "") + razuvez::StringUtf8View(env->core()->convertToString(rest[i])).c_str();
    runningEventTest->journal.push_back(line + ")");
    return razuvez::undefinedAtom;
}

inline razuvez::Atom scriptProbeFails(razuvez::VmObject*, const razuvez::Atom*, int32_t, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    runningEventTest->journal.push_back("fails");
    frame.throwError(razuvez::Toplevel::kErrorClass, 1009);
}

// The package's function of that name, called with the arguments.
inline razuvez::Atom scriptProbeRun(razuvez::VmObject*, razuvez::String* package, razuvez::String* name,
                                    const razuvez::Atom* rest, int32_t count, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::StringUtf8View packageText(package);
    const razuvez::StringUtf8View nameText(name);
    const razuvez::Atom function = frame.getLex(frame.packageName(packageText.c_str(), nameText.c_str()));
    razuvez::Atom argv[8] = {razuvez::nullObjectAtom};
    for (int32_t i = 0; i < count; ++i)
        argv[i + 1] = rest[i];
    return razuvez::atomObject(function)->call(count, argv);
}

struct ScriptProbeBlock : EventTestBlock {
    ScriptProbeBlock()
        : ScriptProbeBlock(abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kScriptProbeClasses)}))
    {
    }
    explicit ScriptProbeBlock(const abcasm::Assembly& assembly) : EventTestBlock(assembly)
    {
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method || symbol.nameParts.empty())
                continue;
            const std::string& name = symbol.nameParts.back();
            if (name == "called")
                compiled[symbol.index] = reinterpret_cast<const void*>(&scriptProbeCalled);
            if (name == "fails")
                compiled[symbol.index] = reinterpret_cast<const void*>(&scriptProbeFails);
            if (name == "run")
                compiled[symbol.index] = reinterpret_cast<const void*>(&scriptProbeRun);
        }
    }
};

class ScriptProbeFixture : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        recordList = &probeBlock.record;
        player->frameTimer().setMovieFrameInterval(1000.0 / 30);
        loadMovie("abc data " + hexOperand(probeBlock.stub()) + "\nframe\nframe\n", movieVersion);
        ASSERT_NO_FATAL_FAILURE(showSecondFrame());
        movieCode = core->movieScriptEnv(&movie->scriptSide())->codeContext();
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    }

    // The body runs as the movie's code; its answer as text, or its error's.
    std::string asMovie(const std::function<razuvez::Atom()>& body)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, movieCode);
            answer = body();
        });
        return error.raised ? error.text : text(answer);
    }

    razuvez::Atom probe()
    {
        razuvez::Atom argv[1] = {listenersClassAtom};
        return hold(razuvez::atomObject(razuvez::atomObject(listenersClassAtom)->construct(0, argv)))->toAtom();
    }

    razuvez::Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }

    // The package's function called from the movie's code.
    std::string callFunction(const char* package, const char* name, std::initializer_list<razuvez::Atom> arguments)
    {
        // Built before the call: a script error leaves the body by a long jump.
        razuvez::Atom argv[8] = {probe(), str(package), str(name)};
        int32_t argc = 2;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        const razuvez::Atom run = get(argv[0], "run");
        return asMovie([&] { return razuvez::atomObject(run)->call(argc, argv); });
    }

    ScriptProbeBlock probeBlock;
    // The SWF version of the movie whose code the calls run as; set before SetUp.
    int32_t movieVersion = 10;
    PlayerCodeContext* movieCode = nullptr;
    std::string console;
};

} // namespace coreplayer::api
