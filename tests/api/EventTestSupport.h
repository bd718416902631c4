#pragma once

// Script listeners for the event tests: each is the method `on` of an
// instance of a movie's class Listeners, read as a bound method, and what
// it does is the test's behaviour of its instance: write its label, the
// event's phase and current target into the journal, then act (stop the
// event, change listeners, raise an error). A movie places a three-level
// tree of sprites a > b > c on a shown display list; the frame's queued
// actions make their script objects.

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/EventObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/QueuedActions.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatcher.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/player/display/NodeLookup.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/TextSink.h"
#include "tests/vm/core/StringConsole.h"

namespace coreplayer::api {

using swfbuild::hexOperand;

struct ListenerBehaviour {
    std::string label;
    std::function<void(EventObject*)> act;
};

// The test that runs now; listeners reach it from their compiled code.
class EventApiFixture;
inline EventApiFixture* runningEventTest = nullptr;
inline razuvez::Atom listenersClassAtom = razuvez::undefinedAtom;

razuvez::Atom eventTestListener(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env);

inline razuvez::Atom eventTestClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        listenersClassAtom = api::defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

constexpr const char* kEventTestClasses = R"(
    script movie {
        import zephyl.events.Event;
        package {
            public class Listeners {
                public function Listeners();
                public function on(e:Event):void;
            }
        }
    })";

inline abcasm::Assembly eventTestAssembly()
{
    return abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kEventTestClasses)});
}

// The block of Listeners, its method `on` bound to eventTestListener or, for
// a program that only needs a compiled method to call, to a function of its own.
struct EventTestBlock : test::DeclaredBlock {
    using Listener = razuvez::Atom (*)(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv*);

    explicit EventTestBlock(const abcasm::Assembly& assembly, Listener on = &eventTestListener)
        : DeclaredBlock(assembly, &eventTestClassesScript)
    {
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind == abcasm::BlockSymbol::Kind::Method && !symbol.nameParts.empty()
                && symbol.nameParts.back() == "on")
                compiled[symbol.index] = reinterpret_cast<const void*>(on);
        }
    }
};

// The root movie of `host`, read from a movie of `tags` (version 10 unless
// given) and shown on `list`; the caller holds both from the collector.
inline ScriptPlayer* startScriptMovie(ScriptPlayer* movie, ScriptCoreTagHost& host, const std::string& tags,
                                      DisplayList* list, int32_t version = 10)
{
    const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
        swfbuild::MovieDescription::build("t.swfd", "movie version " + std::to_string(version) + "\n" + tags, ".")
            .movie);
    movie->setTagHost(&host);
    host.setRootMovie(movie);
    movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    movie->setRunsScript3(true);
    movie->setDisplayList(list);
    return movie;
}

class EventApiFixture : public ApiCallFixture {
public:
    // label:phase@currentTarget, for each listener call in order.
    std::vector<std::string> journal;
    std::map<razuvez::VmObject*, ListenerBehaviour> behaviours;
    std::map<razuvez::VmObject*, std::string> names;

protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        runningEventTest = this;
        listenersClassAtom = razuvez::undefinedAtom;
        recordList = &block.record;
        razuvez::kCompiledAbcRecords = {&recordList, 1};
        host = std::make_unique<ScriptCoreTagHost>(player);
    }

    void TearDown() override
    {
        razuvez::kCompiledAbcRecords = {};
        runningEventTest = nullptr;
        host.reset();
        ApiCallFixture::TearDown();
    }

    // The movie of the block at level 0 of a list of its own, with a > b > c
    // placed on its second frame and the frames `later` describes after it;
    // c holds what `inC` places of the characters `definitions` define.
    void loadTreeMovie(const std::string& later = "", const std::string& definitions = "",
                       const std::string& inC = "")
    {
        const std::string tags = definitions + "sprite 3\n" + inC
                                 + "  frame\nend\nsprite 4\n  place 3 depth 1 name \"c\"\n  frame\nend\n"
                                 "sprite 5\n  place 4 depth 1 name \"b\"\n  frame\nend\nabc data "
                                 + hexOperand(block.stub()) + "\nframe\nplace 5 depth 1 name \"a\"\nframe\n" + later;
        loadMovie(tags);
    }

    // The movie of `tags` at level 0 of a list of its own.
    void loadMovie(const std::string& tags, int32_t version = 10)
    {
        movie = startScriptMovie(hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player)), *host, tags,
                                 hold(DisplayList::create(player)), version);
    }

    // The tree movie shown at its second frame, the script objects made.
    void showTree(const std::string& definitions = "", const std::string& inC = "")
    {
        loadTreeMovie("", definitions, inC);
        showLoadedTree();
    }

    // The loaded tree movie brought to its second frame, the script objects
    // made and named.
    void showLoadedTree()
    {
        ASSERT_NO_FATAL_FAILURE(showSecondFrame());
        a = childNamed(root, "a");
        ASSERT_NE(a, nullptr);
        b = childNamed(a, "b");
        ASSERT_NE(b, nullptr);
        c = childNamed(b, "c");
        ASSERT_NE(c, nullptr);
        for (auto [node, name] : {std::pair{root, "root"}, {a, "a"}, {b, "b"}, {c, "c"}}) {
            ASSERT_NE(node->getScriptObject(), nullptr) << name;
            names[objectOf(node)] = name;
        }
    }

    // The loaded movie at its second frame, the script objects of its
    // timeline made.
    void showSecondFrame()
    {
        const RaisedError shown = raised([&] {
            movie->seekToFrame(1, false);
            player->queuedActions().executeQueuedActions();
        });
        ASSERT_FALSE(shown.raised) << shown.text;
        root = movie->displayNode();
        ASSERT_NE(root, nullptr);
    }

    // A plain EventDispatcher made by script.
    razuvez::Atom newDispatcher(const char* name)
    {
        razuvez::VmObject* dispatcherClass = toplevel->apiClass(classes::zephyl_events_EventDispatcher);
        razuvez::Atom argv[1] = {dispatcherClass->toAtom()};
        razuvez::VmObject* made = hold(razuvez::atomObject(dispatcherClass->construct(0, argv)));
        names[made] = name;
        return made->toAtom();
    }

    razuvez::Atom newEvent(const char* type, bool bubbles = false, bool cancelable = false)
    {
        razuvez::VmObject* eventClass = toplevel->apiClass(classes::zephyl_events_Event);
        razuvez::Atom argv[4] = {eventClass->toAtom(), core->internLatin1(type)->toAtom(),
                                 razuvez::booleanAtom(bubbles), razuvez::booleanAtom(cancelable)};
        return eventClass->construct(3, argv);
    }

    // A listener of its own instance; act runs after its journal line.
    razuvez::Atom listener(const std::string& label, std::function<void(EventObject*)> act = {})
    {
        // The block's script runs when the movie loads (showTree).
        EXPECT_TRUE(razuvez::isObjectAtom(listenersClassAtom)) << "the movie's block defines Listeners";
        razuvez::VmObject* listenersClass = razuvez::atomObject(listenersClassAtom);
        razuvez::Atom argv[1] = {listenersClassAtom};
        razuvez::VmObject* instance = hold(razuvez::atomObject(listenersClass->construct(0, argv)));
        behaviours[instance] = ListenerBehaviour{label, std::move(act)};
        return hold(razuvez::atomObject(get(instance->toAtom(), "on")))->toAtom();
    }

    void add(razuvez::Atom target, const char* type, razuvez::Atom function, bool capture = false,
             int32_t priority = 0, bool weak = false)
    {
        const RaisedError error = raised([&] {
            call5(target, "addEventListener", core->internLatin1(type)->toAtom(), function,
                  razuvez::booleanAtom(capture), razuvez::intAtom(priority), razuvez::booleanAtom(weak));
        });
        EXPECT_FALSE(error.raised) << error.text;
    }

    void remove(razuvez::Atom target, const char* type, razuvez::Atom function, bool capture = false)
    {
        const RaisedError error = raised([&] {
            call(target, "removeEventListener", {core->internLatin1(type)->toAtom(), function, razuvez::booleanAtom(capture)});
        });
        EXPECT_FALSE(error.raised) << error.text;
    }

    // What dispatchEvent answered: "true", "false", or the error's text.
    std::string dispatch(razuvez::Atom target, razuvez::Atom event)
    {
        razuvez::Atom result = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { result = call(target, "dispatchEvent", {event}); });
        return error.raised ? error.text : text(result);
    }

    bool has(razuvez::Atom target, const char* method, const char* type)
    {
        razuvez::Atom result = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { result = call(target, method, {core->internLatin1(type)->toAtom()}); });
        EXPECT_FALSE(error.raised) << error.text;
        return result == razuvez::trueAtom;
    }

    razuvez::Atom call5(razuvez::Atom object, const char* name, razuvez::Atom a1, razuvez::Atom a2, razuvez::Atom a3,
                        razuvez::Atom a4, razuvez::Atom a5)
    {
        razuvez::Atom argv[6] = {object, a1, a2, a3, a4, a5};
        return razuvez::atomObject(get(object, name))->call(5, argv);
    }

    razuvez::VmObject* objectOf(const SObject* node) const
    {
        return static_cast<razuvez::VmObject*>(node->getScriptObject());
    }
    razuvez::Atom atomOf(const SObject* node) const { return objectOf(node)->toAtom(); }

    std::unique_ptr<ScriptCoreTagHost> host;
    const EventTestBlock block{eventTestAssembly()};
    const razuvez::CompiledAbcRecord* recordList = nullptr;
    ScriptPlayer* movie = nullptr;
    SObject* root = nullptr;
    SObject* a = nullptr;
    SObject* b = nullptr;
    SObject* c = nullptr;
};

inline razuvez::Atom eventTestListener(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    EventApiFixture* test = runningEventTest;
    const ListenerBehaviour& behaviour = test->behaviours[self];
    auto* e = static_cast<EventObject*>(event);
    const auto named = test->names.find(e->currentTarget());
    test->journal.push_back(behaviour.label + ":" + std::to_string(e->phase()) + "@"
                            + (named == test->names.end() ? "?" : named->second));
    if (behaviour.act)
        behaviour.act(e);
    return razuvez::undefinedAtom;
}

} // namespace coreplayer::api
