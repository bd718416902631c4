// Script values crossing to the older engine's objects and back, the
// wrapped object's native calls and the engine's callbacks into script,
// over the in-memory model of that engine.

#include <cmath>
#include <string>

#include "api/events/OwnedEventDispatcherObject.h"
#include "api/loading/VmBridge.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/LegacyObjectModel.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/core/util/ZephylString16.h"
#include <optional>

#include "tests/api/EventTestSupport.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/loading/CoreObjectModelDouble.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/gc/PointerTable.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Runs the bridge against the in-memory model, which installs itself when the fixture is
// constructed. A test that needs the real engine's model has to install the double again before it
// ends.
class VmBridgeTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        // A holder keeps its script object by a plain pointer the collector does not see, so each
        // object wrapped in one is held by the fixture as well.
        model.holdScriptObject = [this](razuvez::VmObject* object) { hold(object); };
        texts.emplace(core);
    }

    void TearDown() override
    {
        texts.reset();
        // The model is a member and is destroyed only after TearDown, too late for its collector
        // root, so the texts are dropped here, before the base teardown.
        model.dropHeldTexts();
        EventApiFixture::TearDown();
    }

    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    StringRep16* name(const char* text) { return hold(ZephylString16::fromCString(*player, text, 10).body()); }

    Atom newObject()
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        return hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
    }

    // A wrapped object as the script classes of connections make it.
    OwnedEventDispatcherObject* newOwned(bool withCoreObject, bool deep = false)
    {
        auto* dispatcherClass =
            static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_events_EventDispatcher));
        auto* made = static_cast<OwnedEventDispatcherObject*>(OwnedEventDispatcherObject::createInstance(dispatcherClass));
        hold(made);
        // Without an engine object the wrapper is in the state before its construction, which
        // invoke answers with undefined and no native call.
        if (withCoreObject) {
            made->setCoreObject(model.newObject());
            made->setNativeClassId(2100);
        }
        made->setDeepCopyValues(deep);
        return made;
    }

    // Passing a table of visited objects is what selects copying; a null table passes objects by
    // reference. The table is new for each call, so copies from one conversion are not reused in
    // the next.
    ScriptAtom deepCore(Atom value)
    {
        TVgc::PointerTable visited(16);
        return VmBridge::toCoreValue(toplevel, value, &visited);
    }

    MemoryCoreObjectModel model;
    std::optional<MessageTexts> texts;
};

TEST_F(VmBridgeTest, ASelfReferringObjectConvertsDeeplyBothWaysWithItsCycle)
{
    const Atom object = newObject();
    toplevel->setPublicProperty(object, core->internCString("self"), object);
    toplevel->setPublicProperty(object, core->internCString("n"), razuvez::intAtom(5));
    // 4294967296 is 2 to the 32nd and does not fit an int atom, so it has to cross as a boxed
    // double, while 5 above stays an int.
    toplevel->setPublicProperty(object, core->internCString("big"), core->atomFromDouble(4294967296.0));

    const ScriptAtom converted = deepCore(object);
    MemoryCoreObject* copy = MemoryCoreObjectModel::of(converted);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nativeKind(), CoreObject::kPlainObject);
    // The inner reference has to be the very atom of the outer copy: the second meeting with the
    // object is answered from the visited table instead of being copied again without end.
    EXPECT_EQ(copy->variable(name("self")), converted);
    EXPECT_EQ(copy->variable(name("n")), ScriptAtom::fromInt(5));
    EXPECT_EQ(copy->variable(name("big")).asBoxedDouble(), 4294967296.0);

    // The way back takes no table from the caller, yet has to close the cycle as well.
    const Atom back = VmBridge::toScriptValue(toplevel, converted);
    ASSERT_TRUE(razuvez::isObjectAtom(back));
    // A copied object has lost its link to the original, so it returns as a new object. Compare
    // the by-reference test, where the same object comes back.
    EXPECT_NE(back, object);
    EXPECT_EQ(get(back, "self"), back);
    EXPECT_EQ(get(back, "n"), razuvez::intAtom(5));
}

TEST_F(VmBridgeTest, AnObjectPassedByReferenceComesBackAsItself)
{
    const Atom object = newObject();
    // With no table the object is wrapped in a holder, and converting the holder back only unwraps
    // it, so identity is kept.
    const ScriptAtom held = VmBridge::toCoreValue(toplevel, object, nullptr);
    ASSERT_NE(MemoryCoreObjectModel::of(held), nullptr);
    EXPECT_EQ(MemoryCoreObjectModel::of(held)->nativeKind(), CoreObject::kScriptObjectHolder);
    EXPECT_EQ(VmBridge::toScriptValue(toplevel, held), object);

    // A wrapped object passes its engine object.
    OwnedEventDispatcherObject* owned = newOwned(true);
    EXPECT_EQ(VmBridge::toCoreValue(toplevel, owned->toAtom(), nullptr), owned->coreObject()->toAtom());
}

TEST_F(VmBridgeTest, PrimitivesKeepTheirValues)
{
    struct Case {
        const char* label;
        Atom script;
        const char* back;
    };
    // The numbers cover the different forms: -7 fits an int, 0.5 and 3e9 do not (the largest int
    // is 2147483647), and minus zero prints as "0", so its sign is checked separately below.
    const Case cases[] = {
        {"int", razuvez::intAtom(-7), "-7"},
        {"fraction", core->atomFromDouble(0.5), "0.5"},
        {"beyond int", core->atomFromDouble(3e9), "3000000000"},
        {"minus zero", core->atomFromDouble(-0.0), "0"},
        {"string", core->newStringFromUtf8CString("caf\xC3\xA9")->toAtom(), "caf\xC3\xA9"},
        {"true", razuvez::trueAtom, "true"},
        {"false", razuvez::falseAtom, "false"},
        {"null", razuvez::nullObjectAtom, "null"},
        {"undefined", razuvez::undefinedAtom, "undefined"},
    };
    for (const Case& c : cases) {
        const ScriptAtom core_ = VmBridge::toCoreValue(toplevel, c.script, nullptr);
        EXPECT_EQ(text(VmBridge::toScriptValue(toplevel, core_)), c.back) << c.label;
        // The converter for primitives has to agree with the full one on all of these values. They
        // part only on objects, for which it answers undefined.
        EXPECT_EQ(text(VmBridge::primitiveToScriptValue(core, core_)), c.back) << c.label;
    }
    // -0 stays a number of its own; a root handle is nothing script knows.
    EXPECT_EQ(std::signbit(VmBridge::toCoreValue(toplevel, core->atomFromDouble(-0.0), nullptr).asBoxedDouble()), true);
    EXPECT_EQ(VmBridge::toScriptValue(toplevel, {uint64_t(8) | ScriptAtom::kObjectHandle}), razuvez::undefinedAtom);
    EXPECT_EQ(VmBridge::primitiveToScriptValue(core, model.newObject()->toAtom()), razuvez::undefinedAtom);
}

TEST_F(VmBridgeTest, OlderDatesBecomeClippedDates)
{
    struct Case {
        double time;
        double expected;
    };
    // Times follow the ECMAScript clipping rule: beyond 8.64e15 milliseconds either way, or not
    // finite, gives NaN, with the limit itself still valid. Fractions are cut toward zero, so
    // -1234.75 becomes -1234 and not -1235, and minus zero becomes plain zero.
    const Case cases[] = {
        {9e15, NAN}, {-9e15, NAN}, {INFINITY, NAN}, {NAN, NAN}, {-0.0, 0.0}, {1234.75, 1234}, {-1234.75, -1234},
        {8.64e15, 8.64e15},
    };
    for (const Case& c : cases) {
        MemoryCoreObject* date = model.make(CoreObject::kDate);
        date->setDate(c.time);
        const Atom made = VmBridge::toScriptValue(toplevel, date->toAtom());
        razuvez::DateObject* converted = razuvez::DateObject::fromAtom(made);
        ASSERT_NE(converted, nullptr) << c.time;
        const double time = converted->time();
        // NaN is unequal to itself, so it needs its own check.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(time)) << c.time;
        } else {
            EXPECT_EQ(time, c.expected) << c.time;
            // Minus zero compares equal to zero, so only the sign bit shows that it was
            // normalized.
            EXPECT_EQ(std::signbit(time), std::signbit(c.expected)) << c.time;
        }
    }
}

TEST_F(VmBridgeTest, ArraysAndObjectsTakeTheEnumerableVariablesThatAreNoAttachedRoots)
{
    MemoryCoreObject* array = model.make(CoreObject::kArray);
    MemoryCoreObject* root = model.make(CoreObject::kPlainObject);
    // Attached marks the object as a movie root, which the conversion has to leave out even though
    // its variable is enumerable.
    root->setAttached(true);
    MemoryCoreObject* plain = model.make(CoreObject::kPlainObject);
    array->setVariable(name("0"), ScriptAtom::fromInt(1));
    array->setVariable(name("1"), plain->toAtom());
    array->setVariable(name("hidden"), ScriptAtom::fromInt(2), CoreObject::kNotEnumerable);
    array->setVariable(name("root"), root->toAtom());

    const Atom made = VmBridge::toScriptValue(toplevel, array->toAtom());
    ASSERT_NE(razuvez::atomObject(made)->asArrayObject(), nullptr);
    // Only "0" and "1" count toward the length. The hidden and root variables have names that are
    // no index, so their absence is checked by reading them below.
    EXPECT_EQ(text(get(made, "length")), "2");
    EXPECT_EQ(get(made, "0"), razuvez::intAtom(1));
    EXPECT_EQ(text(get(made, "1")), "[object Object]");
    EXPECT_EQ(get(made, "hidden"), razuvez::undefinedAtom);
    EXPECT_EQ(get(made, "root"), razuvez::undefinedAtom);
}

TEST_F(VmBridgeTest, ASpriteGivesItsMoviesRootHandleInBothModes)
{
    showTree();
    const Atom sprite = atomOf(a);
    // A display object is neither wrapped nor copied: the bridge hands its node to the model and
    // passes on the handle.
    EXPECT_EQ(VmBridge::toCoreValue(toplevel, sprite, nullptr).kind(), ScriptAtom::kObjectHandle);
    EXPECT_EQ(deepCore(sprite).kind(), ScriptAtom::kObjectHandle);
    // Each conversion asks the model anew, so the one node is recorded twice.
    ASSERT_EQ(model.handledNodes.size(), 2u);
    EXPECT_EQ(model.handledNodes[0], a);
    EXPECT_EQ(model.handledNodes[1], a);
}

TEST_F(VmBridgeTest, InvokeCallsTheWrappedObjectsNativeMethodWithConvertedValues)
{
    OwnedEventDispatcherObject* unconstructed = newOwned(false);
    Atom one[1] = {razuvez::intAtom(1)};
    EXPECT_EQ(VmBridge::invoke(unconstructed, 2, one, 1), razuvez::undefinedAtom);
    EXPECT_TRUE(model.calls.empty());

    // The answer is a boxed double, so the text "2.5" below also shows that native results are
    // converted back to script values.
    model.answer = [this](const MemoryCoreObjectModel::NativeCall&) { return model.newNumber(2.5); };
    // The flag on the wrapped object, not the caller, decides how object arguments cross: as plain
    // copies when deep, otherwise as holders of the original.
    for (bool deep : {false, true}) {
        OwnedEventDispatcherObject* owned = newOwned(true, deep);
        const Atom object = newObject();
        Atom arguments[2] = {str("a"), object};
        EXPECT_EQ(text(VmBridge::invoke(owned, 7, arguments, 2)), "2.5");
        // The reference points into the recorded calls and is good only until the next native call
        // is added.
        const MemoryCoreObjectModel::NativeCall& call = model.calls.back();
        EXPECT_EQ(call.receiver, owned->coreObject());
        EXPECT_EQ(call.nativeClassId, 2100);
        EXPECT_EQ(call.method, 7u);
        ASSERT_EQ(call.arguments.size(), 2u);
        EXPECT_EQ(call.arguments[0].kind(), ScriptAtom::kString);
        EXPECT_EQ(MemoryCoreObjectModel::of(call.arguments[1])->nativeKind(),
                  deep ? CoreObject::kPlainObject : CoreObject::kScriptObjectHolder);
    }
    // A ready last argument is passed as it is.
    OwnedEventDispatcherObject* owned = newOwned(true);
    Atom arguments[2] = {str("a"), str("b")};
    // The count stays 2 and the ready value takes the last slot, so "b" is never passed and the
    // native sees "a" and 9.
    VmBridge::invokeWithLastArgument(owned, 1, arguments, 2, ScriptAtom::fromInt(9));
    EXPECT_EQ(model.calls.back().arguments[1], ScriptAtom::fromInt(9));
}

TEST_F(VmBridgeTest, ArgumentArraysPastTheStackRoomWorkAsShortOnes)
{
    OwnedEventDispatcherObject* owned = newOwned(true);
    // The lengths go just up to 500, one past it and far past it, so that a change of storage for
    // longer lists cannot alter what the native receives.
    for (uint32_t length : {500u, 501u, 2000u}) {
        razuvez::ArrayObject* array = hold(razuvez::ArrayClass::of(toplevel)->newArray(length));
        for (uint32_t i = 0; i < length; ++i)
            array->setByIndex(i, razuvez::intAtom(int32_t(i)));
        VmBridge::invokeWithArgsArray(owned, 3, array);
        const std::vector<ScriptAtom>& passed = model.calls.back().arguments;
        ASSERT_EQ(passed.size(), length);
        EXPECT_EQ(passed.front(), ScriptAtom::fromInt(0));
        // Each element equals its index, so the last value, 1999 for a length of 2000, shows that
        // nothing was cut off or shifted.
        EXPECT_EQ(passed.back(), ScriptAtom::fromInt(int32_t(length - 1)));
    }
}

TEST_F(VmBridgeTest, AnArgumentArrayTooLongForTheHeapIsAMemoryError)
{
    OwnedEventDispatcherObject* owned = newOwned(true);
    razuvez::ArrayObject* array = hold(razuvez::ArrayClass::of(toplevel)->newArray(0));
    // Only the length is raised and no elements are stored, so the test needs no memory for the
    // arguments it claims to have.
    array->setLength(VmBridge::kTooManyArguments);
    const size_t before = model.calls.size();
    const RaisedError error = raised([&] { VmBridge::invokeWithArgsArray(owned, 3, array); });
    EXPECT_TRUE(error.raised);
    EXPECT_EQ(error.text, "Error: Error #1000: The system is out of memory.");
    // The error has to come before the native runs, so no call may have been recorded.
    EXPECT_EQ(model.calls.size(), before);
}

TEST_F(VmBridgeTest, CallbacksAnswerOrReportTheirErrorsAsAsyncErrorEvents)
{
    showTree();
    OwnedEventDispatcherObject* owned = newOwned(true);
    std::string heard;
    // Puts the error number, the message and the thrown value on one line, so each case can
    // compare the whole event at once.
    add(owned->toAtom(), "asyncError", listener("async", [&](EventObject* e) {
            heard = text(get(e->toAtom(), "errorID")) + " " + text(get(e->toAtom(), "text")) + " | "
                    + text(get(e->toAtom(), "error"));
        }));
    const Atom client = newObject();
    // Passed by reference, so the callback receives the original event object and not a plain copy
    // of its properties.
    const ScriptAtom event = VmBridge::toCoreValue(toplevel, newEvent("status"), nullptr);

    // Starts as 1 so that the undefined written by a failed call can be told from a result left
    // untouched.
    ScriptAtom result = ScriptAtom::fromInt(1);
    // The client has no onStatus yet. That answers false but is no error, so no asyncError event
    // is sent.
    EXPECT_FALSE(VmBridge::callScriptMethod(owned, "onStatus", &event, 1, client, &result));
    EXPECT_EQ(result, ScriptAtom::undefined());
    EXPECT_EQ(heard, "");

    struct Case {
        const char* label;
        std::function<void(EventObject*)> act;
        bool answer;
        const char* heard;
    };
    // A thrown plain value has no error number and reports 0, while a thrown Error reports its
    // own, here 2004. In both cases the event carries the thrown value itself.
    const Case cases[] = {
        {"returns", {}, true, ""},
        {"throws a string", [&](EventObject*) { core->throwValue(str("x")); }, false,
         "0 Error #2095: zephyl.events.EventDispatcher was unable to invoke callback onStatus. | Error: x"},
        {"throws an error", [&](EventObject*) { toplevel->throwArgumentError(2004); }, false,
         "2004 Error #2095: zephyl.events.EventDispatcher was unable to invoke callback onStatus. | ArgumentError: Error "
         "#2004: One of the parameters is invalid."},
    };
    for (const Case& c : cases) {
        heard.clear();
        // Replaces the callback of the case before, so only one is in place at a time.
        toplevel->setPublicProperty(client, core->internCString("onStatus"), listener(c.label, c.act));
        EXPECT_EQ(VmBridge::callScriptMethod(owned, "onStatus", &event, 1, client, &result), c.answer) << c.label;
        EXPECT_EQ(heard, c.heard) << c.label;
    }
}

// A status event's info is built from its parts, or is the engine's own
// info object; an info that is no object sends nothing, and a listener
// that throws, even a plain value, is the object's uncaught error.
TEST_F(VmBridgeTest, StatusEventsCarryTheirInfoAndAThrowingListenerAnswersFalse)
{
    showTree();
    OwnedEventDispatcherObject* owned = newOwned(true);
    std::vector<std::string> seen;
    add(owned->toAtom(), "netStatus", listener("status", [&](EventObject* e) {
            const Atom info = get(e->toAtom(), "info");
            std::string line;
            for (const char* member : {"code", "level", "extra", "description", "details"})
                line += text(get(info, member)) + ";";
            seen.push_back(line);
        }));
    // The list carries no count: an entry with a null name ends it, so the last line must stay.
    const VmBridge::StatusExtra extras[] = {{"extra", razuvez::intAtom(7)}, {nullptr, razuvez::undefinedAtom}};
    // The answer is whether a listener prevented the default.
    EXPECT_FALSE(VmBridge::dispatchNetStatus(owned, "NetConnection.Connect.Success", "status", "done", "here",
                                             nullptr, extras, false));
    // A null description or details leaves the member out, which reads as undefined in the line
    // built above.
    EXPECT_FALSE(VmBridge::dispatchNetStatus(owned, "NetConnection.Connect.Closed", "status", nullptr, nullptr,
                                             nullptr, nullptr, false));
    CoreObject* engineInfo = model.newObject();
    engineInfo->setVariable(name("code"), VmBridge::toCoreValue(toplevel, str("SharedObject.Flush.Success"), nullptr));
    const ScriptAtom given = engineInfo->toAtom();
    // The given info takes the place of the code and level arguments, which are null here. Only
    // its code is set, so the other members read as undefined.
    EXPECT_FALSE(VmBridge::dispatchNetStatus(owned, nullptr, nullptr, nullptr, nullptr, &given, nullptr, false));
    EXPECT_EQ(seen, (std::vector<std::string>{"NetConnection.Connect.Success;status;7;done;here;",
                                              "NetConnection.Connect.Closed;status;undefined;undefined;undefined;",
                                              "SharedObject.Flush.Success;undefined;undefined;undefined;undefined;"}));

    seen.clear();
    const ScriptAtom notAnObject = ScriptAtom::fromInt(3);
    EXPECT_FALSE(VmBridge::dispatchNetStatus(owned, nullptr, nullptr, nullptr, nullptr, &notAnObject, nullptr, false));
    EXPECT_TRUE(seen.empty()) << "no event without an info object";

    add(owned->toAtom(), "netStatus", listener("thrower", [&](EventObject*) { core->throwValue(str("plain")); }));
    // The first listener is still registered and runs before the thrower, so one line is seen. The
    // thrown string must not escape to this caller.
    EXPECT_FALSE(VmBridge::dispatchNetStatus(owned, "NetStream.Play.Start", "status", nullptr, nullptr, nullptr,
                                             nullptr, false));
    EXPECT_EQ(seen.size(), 1u) << "the listener before the thrower heard it";
    EXPECT_FALSE(player->life().aborting) << "a thrown value never stops the player";
}

// The engine's constructor of the name runs on the running sandbox's
// global, or on the global's holder object, and its object is wrapped; the
// value stack is as it was on every path.
TEST_F(VmBridgeTest, AWrappedObjectIsMadeByTheEnginesConstructorOnTheGlobalOrItsHolder)
{
    showTree();
    LegacyObjectModel engine(*player);
    // Replaces the double with the engine's real model for this test. It is a local, so the double
    // is installed again before the test ends.
    CoreObjectModel::install(&engine);
    // The code context gets its sandbox from the movie, and the check on its security context
    // below depends on this step.
    movie->setSecurityContext(player->defaultSecurityContext());
    PlayerCodeContext* code = core->movieScriptEnv(&movie->scriptSide())->codeContext();
    ASSERT_NE(code->securityContext(), nullptr);
    ScriptValueStack& stack = player->actionLists().contexts.values();
    // The depth before any construction; the lambda compares against it after each call, whether
    // or not an object was made.
    const int32_t depth = stack.used();
    const auto construct = [&](OwnedEventDispatcherObject* owned, const char* name, int32_t classId,
                               std::vector<Atom> arguments, const char* holder) {
        const RaisedError error = raised([&] {
            // Enters the movie's code, so that the constructor's name is looked up on the global
            // of that sandbox.
            CodeContextScope scope(core, code);
            VmBridge::constructCoreObject(owned, name, classId, arguments.data(), int32_t(arguments.size()), holder);
        });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_EQ(stack.used(), depth) << name;
    };

    OwnedEventDispatcherObject* connection = newOwned(false);
    construct(connection, "NetConnection", 2100, {}, nullptr);
    ASSERT_NE(connection->coreObject(), nullptr);
    // Only the engine's model holds the made object now.
    gc->collect(false, true);
    // Sweeping can be put off, so it is finished here. Otherwise an object wrongly left unmarked
    // might still look intact when its kind is read.
    gc->finishLazySweep();
    EXPECT_EQ(connection->coreObject()->nativeKind(), LegacyGlobalObject::kNetConnectionKind);
    EXPECT_EQ(connection->nativeClassId(), 2100);

    // The global is looked up through the current context, so the movie's sandbox is set only for
    // this one call.
    player->security().currentContext = code->securityContext();
    ScriptObject* global = LegacyGlobalObject::current(*player);
    player->security().currentContext = nullptr;
    ASSERT_NE(global, nullptr);
    ScriptAtom holder = ScriptAtom::newObject(*player);
    // The holder has the real NetConnection constructor under another name. "Made" does not exist
    // on the global itself, so finding it proves that the holder was searched.
    holder.asObject()->setVariable(player->internAtom("Made"),
                                   global->getVariableByName("NetConnection")->value.seen(), 0);
    // The global's variable is the holder's one reference.
    global->setVariable(player->internAtom("Holder"), holder, 0);
    OwnedEventDispatcherObject* held = newOwned(false);
    construct(held, "Made", 2100, {str("an argument")}, "Holder");
    ASSERT_NE(held->coreObject(), nullptr) << "made by the holder's constructor";
    EXPECT_EQ(held->coreObject()->nativeKind(), LegacyGlobalObject::kNetConnectionKind);

    OwnedEventDispatcherObject* none = newOwned(false);
    construct(none, "Nothing", 2100, {str("a"), razuvez::intAtom(2)}, nullptr);
    EXPECT_EQ(none->coreObject(), nullptr) << "no such constructor";
    // NaN is a variable of the global but holds a number, so the name is found and the call still
    // makes nothing, without an error.
    construct(none, "NaN", 2100, {}, nullptr);
    EXPECT_EQ(none->coreObject(), nullptr) << "a global that is no function";
    CoreObjectModel::install(&model);
    // The fixture's collector outlives the player: the global goes first.
    code->securityContext()->effectiveRecord()->setLegacyGlobal(nullptr);
}

// What the native run by invokeCoreMethod was given.
struct CoreCall {
    ScriptAtom self = ScriptAtom::undefined();
    std::vector<ScriptAtom> arguments;
    uint64_t method = 0;
    uint8_t construct = 0;
    SecurityContext* context = nullptr;
} g_coreCall;

void recordCoreCall(NativeCallInfo* call)
{
    g_coreCall.self = call->thisValue;
    // Copied, since the test reads them after the call has returned.
    g_coreCall.arguments.assign(call->args, call->args + call->argc);
    g_coreCall.method = call->methodIndex;
    g_coreCall.construct = call->isConstruct;
    // Has to be read while the native runs; afterwards the bridge has left the sandbox again.
    g_coreCall.context = call->player->security().currentContext;
    call->result = ScriptAtom::fromInt(41);
}

TEST_F(VmBridgeTest, ACoreMethodRunsOnTheEnginesObjectInItsSandbox)
{
    showTree();
    SecurityContext* own = player->defaultSecurityContext();
    movie->setSecurityContext(own);
    // The object of the movie's timeline takes the movie's sandbox.
    ScriptObject* clip = ScriptClipObject::forThread(*player, *movie);
    // The test proves nothing unless the clip took the movie's sandbox, so this is checked before
    // the call.
    ASSERT_EQ(clip->securityContext(), own);
    ScriptAtom arguments[2] = {ScriptAtom::fromInt(1), ScriptAtom::fromInt(2)};
    // The last two arguments are the method index and the construct flag, which the native reads
    // back from its call info as 302 and 1.
    const ScriptAtom answer =
        VmBridge::invokeCoreMethod(*player, recordCoreCall, clip, arguments, 2, 302, 1);
    EXPECT_EQ(answer, ScriptAtom::fromInt(41));
    EXPECT_EQ(g_coreCall.self, clip->toAtom());
    EXPECT_EQ(g_coreCall.arguments, (std::vector<ScriptAtom>{ScriptAtom::fromInt(1), ScriptAtom::fromInt(2)}));
    EXPECT_EQ(g_coreCall.method, 302u);
    EXPECT_EQ(g_coreCall.construct, 1);
    EXPECT_EQ(g_coreCall.context, own) << "in the object's sandbox";
    EXPECT_EQ(player->security().currentContext, nullptr) << "the sandbox is left";
}

TEST_F(VmBridgeTest, HostileNestingEndsInACatchableStackOverflow)
{
    Atom outer = newObject();
    // The chain is built from its innermost object outward, 100000 levels deep, without any
    // recursion here. Only the conversion has to descend through it.
    for (int32_t i = 0; i < 100000; ++i) {
        const Atom inner = newObject();
        toplevel->setPublicProperty(inner, core->internCString("next"), outer);
        outer = inner;
    }
    hold(razuvez::atomObject(outer));
    // The caller's table outlives the error; the conversion's own stays balanced.
    TVgc::PointerTable visited(16);
    // The table is declared outside raised because the error leaves the conversion early, and the
    // table has to be still alive and destroyed normally.
    const RaisedError out = raised([&] { VmBridge::toCoreValue(toplevel, outer, &visited); });
    // A script could handle this error, so deep data must end in it and not in a crash of the
    // native stack.
    EXPECT_TRUE(out.catchable);
    EXPECT_EQ(out.text, "StackOverflowError: Error #1023: Stack overflow occurred.");

    // One name is made and shared by all the objects, so the loop does not build the text again
    // for each level.
    StringRep16* next = name("next");
    MemoryCoreObject* chain = model.make(CoreObject::kPlainObject);
    for (int32_t i = 0; i < 100000; ++i) {
        MemoryCoreObject* inner = model.make(CoreObject::kPlainObject);
        inner->setVariable(next, chain->toAtom());
        chain = inner;
    }
    // The opposite direction recurses through engine objects and needs its own guard, with the
    // same error as the result.
    const RaisedError in = raised([&] { VmBridge::toScriptValue(toplevel, chain->toAtom()); });
    EXPECT_TRUE(in.catchable);
    EXPECT_EQ(in.text, "StackOverflowError: Error #1023: Stack overflow occurred.");
}

} // namespace
} // namespace coreplayer::api
