// The Object and Function natives of class 101: an object's value and
// text, the own-property, enumerable and prototype tests, calling and
// applying a function (on the global object when no object is given), and
// broadcasting to "_listeners", whose list is copied first from SWF 7.

#include "../PlayerFixture.h"
#include "../KeptValues.h"

#include <optional>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ObjectNatives.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/ZephylString16.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// What the natives under test saw, call by call; the values it names are
// kept by the running test's fixture.
struct Seen {
    // Names in the order the natives ran; empty means that none did.
    std::vector<std::string> calls;
    // The arguments of the latest call that recorded them, not a running list.
    std::vector<ScriptAtom> arguments;
    ScriptAtom thisValue = ScriptAtom::undefined();
    // Set by a test before it broadcasts, because hearA shortens this list.
    ScriptObject* listeners = nullptr;
};
// The native handlers receive nothing but the call, so what they see is passed to the tests
// through this variable.
Seen g_seen;
// Borrowed from the running fixture and null between tests; seeArguments and recordCall use it
// without a check.
KeptValues* g_kept = nullptr;

// Replaces the earlier arguments. Each one is kept, so it can still be compared after the call has
// ended and its argument array is gone.
void seeArguments(NativeCallInfo* call)
{
    g_seen.arguments.clear();
    for (int32_t i = 0; i < call->argc; ++i)
        g_seen.arguments.push_back(g_kept->keep(call->args[i]));
}

void recordCall(NativeCallInfo* call)
{
    g_seen.calls.push_back("called");
    seeArguments(call);
    g_seen.thisValue = g_kept->keep(call->thisValue);
    // 99 is neither undefined nor true, so a test can tell that this value came back through the
    // native under test.
    call->result = ScriptAtom::fromInt(99);
}

// A listener's method: its name in the log; the first listener also drops
// the second from the list.
void hearA(NativeCallInfo* call)
{
    g_seen.calls.push_back("A");
    seeArguments(call);
    // Cuts the list to one entry while the broadcast is still walking it. With two listeners that
    // removes the second before its turn.
    g_seen.listeners->setLength(1, true);
}

void hearB(NativeCallInfo*)
{
    // Leaves the arguments alone, so after a broadcast to both listeners g_seen.arguments still
    // holds what hearA received.
    g_seen.calls.push_back("B");
}

// Calls the natives of class 101 as script would, with a receiver and arguments. The fixture owns
// the store of kept values, which the handlers share through g_kept.
class ObjectNativesTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The store needs the gc that the base SetUp provides, and g_kept must point to it before
        // any handler runs.
        m_kept.emplace(gc);
        g_kept = &*m_kept;
        g_seen = Seen();
        player->security().currentContext = player->defaultSecurityContext();
    }

    void TearDown() override
    {
        // Undone in reverse: the borrowed pointer goes first, then the store, then the atoms left
        // in g_seen, and the player last.
        g_kept = nullptr;
        m_kept.reset();
        g_seen = Seen();
        player->security().currentContext = nullptr;
        PlayerFixture::TearDown();
    }

    ScriptAtom kept(ScriptAtom value)
    {
        return m_kept->keep(value);
    }

    ScriptObject* object() { return kept(ScriptAtom::newObject(*player)).asObject(); }
    // A plain object becomes callable by its handler alone; it gets no "prototype" and no table
    // row.
    ScriptObject* function(NativeDispatcher handler)
    {
        ScriptObject* made = object();
        made->setCallHandler(handler);
        return made;
    }
    // Builds a new string, as an argument from script would be, while name gives the interned atom
    // used as a variable's key. Tests that store by name and ask by text therefore also check that
    // both find the same variable.
    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom name(const char* units) { return player->internAtom(units); }
    ScriptAtom number(int32_t n) { return ScriptAtom::fromInt(n); }

    // Makes the native by its method number and calls it with the receiver as "this". Function and
    // result are both kept, so objects in the answer stay usable for the rest of the test.
    ScriptAtom call(uint32_t method, ScriptAtom receiver, std::vector<ScriptAtom> arguments)
    {
        ScriptAtom native = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, 101, method, false, native);
        kept(native);
        return kept(native.asObject()->call(receiver, arguments.data(), int32_t(arguments.size()), false));
    }

    // Text is shown without quotes here, so the text "true" and the Boolean look alike. A value
    // that is not undefined, Boolean, text or integer shows as "?".
    std::string shown(ScriptAtom value)
    {
        value = value.seen();
        if (value.isUndefined())
            return "undefined";
        if (value.valueKind() == ScriptAtom::kBooleanKind)
            return value == ScriptAtom::fromBool(true) ? "true" : "false";
        if (value.isText()) {
            char* copy = value.toUtf8Copy();
            std::string out = copy ? copy : "";
            TVgc::systemFree(copy);
            return out;
        }
        return value.kind() == ScriptAtom::kInteger ? std::to_string(value.asInt()) : "?";
    }

private:
    std::optional<KeptValues> m_kept;
};

TEST_F(ObjectNativesTest, ValueAndTextOfAnObject)
{
    ScriptObject* plain = object();
    // A call handler is what turns the text from "[object Object]" into "[type Function]".
    ScriptObject* callable = function(recordCall);
    EXPECT_EQ(shown(call(ObjectNatives::kToString, plain->toAtom(), {})), "[object Object]");
    EXPECT_EQ(shown(call(ObjectNatives::kToString, callable->toAtom(), {})), "[type Function]");
    // Compared as atoms: valueOf must answer the very same object, not one that looks like it.
    EXPECT_EQ(call(ObjectNatives::kValueOf, plain->toAtom(), {}), plain->toAtom());
    EXPECT_EQ(shown(call(ObjectNatives::kToString, number(3), {})), "undefined") << "no object";
    EXPECT_EQ(shown(call(ObjectNatives::kValueOf, ScriptAtom::undefined(), {})), "undefined");
}

TEST_F(ObjectNativesTest, OwnAndEnumerableVariables)
{
    ScriptObject* prototype = object();
    prototype->setVariable(name("inherited"), number(1), 0);
    ScriptObject* self = object();
    self->setPrototype(prototype->toAtom(), 0);
    self->setVariable(name("plain"), number(1), 0);
    self->setVariable(name("hidden"), number(1), ScriptVariable::kDontEnum);
    // The mark a store clears, as the player's classes leave it on theirs.
    self->setVariable(name("classOwned"), number(1), 0)->setFlags(*self, ScriptVariable::kClearedOnStore);
    // Stored under the text "5" and asked for with the integer 5 below, so the argument has to be
    // turned into text before the lookup.
    self->setVariable(name("5"), number(1), 0);
    struct Case {
        std::vector<ScriptAtom> arguments;
        std::string own;
        std::string enumerable;
    };
    // The two answers are independent. "hidden" is own but not enumerable, "classOwned" is
    // enumerable but not own because of its mark, and "inherited" is neither, since the prototype
    // is not searched. No argument and an empty name both give false.
    const Case cases[] = {
        {{text("plain")}, "true", "true"},          {{text("hidden")}, "true", "false"},
        {{text("classOwned")}, "false", "true"},    {{text("missing")}, "false", "false"},
        {{text("inherited")}, "false", "false"},    {{number(5)}, "true", "true"},
        {{}, "false", "false"},                     {{text("")}, "false", "false"},
    };
    for (const Case& c : cases) {
        const std::string label = c.arguments.empty() ? "(none)" : shown(c.arguments[0]);
        EXPECT_EQ(shown(call(ObjectNatives::kHasOwnProperty, self->toAtom(), c.arguments)), c.own) << label;
        EXPECT_EQ(shown(call(ObjectNatives::kIsPropertyEnumerable, self->toAtom(), c.arguments)), c.enumerable) << label;
    }
    // A variable script stores again loses the class's mark.
    self->setVariable(name("classOwned"), number(2), 0);
    // Storing with flags 0 took kClearedOnStore away, so the answer for the same name turns from
    // false to true.
    EXPECT_EQ(shown(call(ObjectNatives::kHasOwnProperty, self->toAtom(), {text("classOwned")})), "true");
}

TEST_F(ObjectNativesTest, PrototypeTestFollowsTheChain)
{
    // The chain runs from bottom through middle to top.
    ScriptObject* top = object();
    ScriptObject* middle = object();
    middle->setPrototype(top->toAtom(), 0);
    ScriptObject* bottom = object();
    bottom->setPrototype(middle->toAtom(), 0);
    struct Case {
        ScriptObject* self;
        std::vector<ScriptAtom> arguments;
        std::string expected;
    };
    // The receiver is looked for above the argument, at any depth, so top is found from bottom.
    // The object itself does not count, the reverse direction is false, and an argument that is a
    // number or absent is false as well.
    const Case cases[] = {
        {top, {bottom->toAtom()}, "true"},  {middle, {bottom->toAtom()}, "true"}, {bottom, {bottom->toAtom()}, "false"},
        {bottom, {top->toAtom()}, "false"}, {top, {number(1)}, "false"},          {top, {}, "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(call(ObjectNatives::kIsPrototypeOf, c.self->toAtom(), c.arguments)), c.expected);
}

TEST_F(ObjectNativesTest, CallAndApplyPassTheirObjectAndArguments)
{
    ScriptObject* callee = function(recordCall);
    ScriptObject* target = object();
    ScriptObject* list = kept(ScriptAtom::newArray(*player)).asObject();
    list->push(number(1), 0);
    list->push(number(2), 0);
    // The receiver expected wherever a case gives undefined, null or nothing as the object.
    ScriptObject* global = LegacyGlobalObject::current(*player);
    ASSERT_NE(global, nullptr);
    struct Case {
        uint32_t method;
        std::vector<ScriptAtom> arguments;
        ScriptAtom expectedThis;
        std::vector<ScriptAtom> expectedArguments;
    };
    // kCall passes on what follows the first argument, so target, 1, 2, 3 arrives as 1, 2, 3.
    // kApply unpacks the array in its second argument instead. If that is a number or absent, the
    // function still runs, with no arguments.
    const Case cases[] = {
        {ObjectNatives::kCall, {target->toAtom(), number(1), number(2), number(3)}, target->toAtom(),
         {number(1), number(2), number(3)}},
        {ObjectNatives::kCall, {ScriptAtom::undefined(), number(4)}, global->toAtom(), {number(4)}},
        {ObjectNatives::kCall, {}, global->toAtom(), {}},
        {ObjectNatives::kApply, {target->toAtom(), list->toAtom()}, target->toAtom(), {number(1), number(2)}},
        {ObjectNatives::kApply, {ScriptAtom::null(), list->toAtom()}, global->toAtom(), {number(1), number(2)}},
        {ObjectNatives::kApply, {target->toAtom(), number(5)}, target->toAtom(), {}},
        {ObjectNatives::kApply, {target->toAtom()}, target->toAtom(), {}},
    };
    ScriptValueStack& stack = player->actionLists().contexts.values();
    for (const Case& c : cases) {
        // Reset for each case, or a call that never reached the callee would be judged by the
        // values of the case before.
        g_seen = Seen();
        // The depth is compared with its value before the call, so an entry left behind shows up
        // in the case that left it.
        const int32_t before = stack.used();
        EXPECT_EQ(shown(call(c.method, callee->toAtom(), c.arguments)), "99") << c.method;
        EXPECT_EQ(g_seen.thisValue, c.expectedThis) << c.method << " with " << c.arguments.size();
        EXPECT_EQ(g_seen.arguments, c.expectedArguments) << c.method << " with " << c.arguments.size();
        EXPECT_EQ(stack.used(), before) << "the call's value is taken off the stack";
    }
    g_seen = Seen();
    // The target has no call handler, so kCall answers undefined without running anything.
    EXPECT_EQ(shown(call(ObjectNatives::kCall, target->toAtom(), {target->toAtom()})), "undefined");
    EXPECT_TRUE(g_seen.calls.empty()) << "an object that is no function runs nothing";
}

TEST_F(ObjectNativesTest, ABroadcastFromSwf7HearsTheListenersItBeganWith)
{
    struct Case {
        int32_t version;
        std::vector<std::string> heard;
    };
    // Both rounds start with the list [a, b], and hearA cuts it to [a] during the broadcast. SWF 6
    // walks the live list and stops after "A"; SWF 7 walks a copy made at the start and still
    // reaches "B".
    for (const Case& c : {Case{6, {"A"}}, Case{7, {"A", "B"}}}) {
        movie.version = c.version;
        movie.undefinedAsText = c.version >= 7;
        g_seen = Seen();
        ScriptObject* a = object();
        a->setVariable(name("onPing"), function(hearA)->toAtom(), 0);
        ScriptObject* b = object();
        b->setVariable(name("onPing"), function(hearB)->toAtom(), 0);
        ScriptObject* listeners = kept(ScriptAtom::newArray(*player)).asObject();
        listeners->push(a->toAtom(), 0);
        listeners->push(b->toAtom(), 0);
        // Has to follow the reset of g_seen above, since hearA writes through this pointer.
        g_seen.listeners = listeners;
        ScriptObject* source = object();
        source->setVariable(name("_listeners"), listeners->toAtom(), 0);
        EXPECT_EQ(shown(call(ObjectNatives::kBroadcastMessage, source->toAtom(), {text("onPing"), number(8), number(9)})),
                  "true");
        EXPECT_EQ(g_seen.calls, c.heard) << "SWF " << c.version;
        // The event name is not passed on: listeners get 8 and 9. These are the arguments hearA
        // saw, in both versions.
        EXPECT_EQ(g_seen.arguments, (std::vector<ScriptAtom>{number(8), number(9)}));
        EXPECT_EQ(player->actionLists().contexts.values().used(), 0);
    }
}

TEST_F(ObjectNativesTest, ABroadcastWithoutListenersOrEventIsUndefined)
{
    ScriptObject* silent = object();
    // Has a method that would log "B", so a broadcast that wrongly reached it would show in
    // g_seen.calls.
    silent->setVariable(name("onPing"), function(hearB)->toAtom(), 0);
    ScriptObject* noListeners = object();
    ScriptObject* emptyList = object();
    emptyList->setVariable(name("_listeners"), kept(ScriptAtom::newArray(*player)), 0);
    ScriptObject* notAList = object();
    notAList->setVariable(name("_listeners"), number(3), 0);
    ScriptObject* deaf = object();
    ScriptObject* deafList = kept(ScriptAtom::newArray(*player)).asObject();
    // A list that is not empty but holds a number, so there is no object to call.
    deafList->push(number(1), 0);
    deaf->setVariable(name("_listeners"), deafList->toAtom(), 0);
    ScriptObject* withOne = object();
    ScriptObject* oneList = kept(ScriptAtom::newArray(*player)).asObject();
    oneList->push(silent->toAtom(), 0);
    withOne->setVariable(name("_listeners"), oneList->toAtom(), 0);
    struct Case {
        ScriptObject* source;
        std::vector<ScriptAtom> arguments;
    };
    // The first four sources fail by their listeners: no list, an empty one, a number in its
    // place, and a list without objects. The last two have a good listener but no event name, or
    // an empty one.
    const Case cases[] = {{noListeners, {text("onPing")}}, {emptyList, {text("onPing")}}, {notAList, {text("onPing")}},
                          {deaf, {text("onPing")}},        {withOne, {}},                {withOne, {text("")}}};
    for (const Case& c : cases)
        EXPECT_EQ(shown(call(ObjectNatives::kBroadcastMessage, c.source->toAtom(), c.arguments)), "undefined");
    EXPECT_TRUE(g_seen.calls.empty());
    // Here the answer depends on there being a listener object, not on a method having run.
    EXPECT_EQ(shown(call(ObjectNatives::kBroadcastMessage, withOne->toAtom(), {text("onMissing")})), "true")
        << "a listener without the method still counts as called";
}

// The player's own broadcasts ("onResize", "onSetFocus") go through the
// object's "broadcastMessage", whatever it is.
TEST_F(ObjectNativesTest, ThePlayersBroadcastCallsTheObjectsBroadcastMessage)
{
    movie.version = 7;
    ScriptObject* a = object();
    a->setVariable(name("onPing"), function(hearA)->toAtom(), 0);
    ScriptObject* listeners = kept(ScriptAtom::newArray(*player)).asObject();
    listeners->push(a->toAtom(), 0);
    g_seen.listeners = listeners;
    ScriptObject* source = object();
    source->setVariable(name("_listeners"), listeners->toAtom(), 0);
    ScriptAtom broadcast = ScriptAtom::undefined();
    // Gives the source the real native under its usual name, so the player's broadcast goes
    // through "broadcastMessage", then "_listeners", and ends in hearA.
    NativeClassIdTable::newNativeFunction(*player, 101, ObjectNatives::kBroadcastMessage, false, broadcast);
    source->setVariable(name("broadcastMessage"), kept(broadcast), 0);
    ScriptObject* payload = object();
    const ScriptAtom arguments[] = {number(8), payload->toAtom()};
    ScriptValueStack& stack = player->actionLists().contexts.values();

    // The answer is true because the object's own "broadcastMessage" returned true. hearA's cut to
    // length 1 changes nothing in a list of one.
    EXPECT_TRUE(player->broadcastMessage(source, "onPing", arguments, 2, false));
    EXPECT_EQ(g_seen.calls, std::vector<std::string>{"A"});
    EXPECT_EQ(g_seen.arguments, (std::vector<ScriptAtom>{number(8), payload->toAtom()})) << "in order, reachable";
    EXPECT_EQ(stack.used(), 0) << "the answer is taken off the stack";

    EXPECT_FALSE(player->broadcastMessage(object(), "onPing", arguments, 2, false)) << "no broadcastMessage to call";
    ScriptObject* replier = object();
    replier->setVariable(name("broadcastMessage"), function(recordCall)->toAtom(), 0);
    // The function did run, as the next check shows. The player reports true for a true answer,
    // not for just any value such as 99.
    EXPECT_FALSE(player->broadcastMessage(replier, "onPing", arguments, 2, true)) << "99 is not true";
    // A replacement for "broadcastMessage" sees the event name in front of the arguments; a
    // listener reached through the native does not.
    EXPECT_EQ(g_seen.arguments, (std::vector<ScriptAtom>{name("onPing"), number(8), payload->toAtom()}))
        << "the message first";
    EXPECT_EQ(stack.used(), 0);
}

TEST_F(ObjectNativesTest, MouseShowAndHideAnswerWhetherTheCursorWasVisible)
{
    // Method 1 hides and method 0 shows, and each answers the state before the call: the first
    // hide gives 1, the second 0, then the first show 0 and the second 1. An answer of -1 stands
    // for undefined, from method 7, which leaves the cursor as it was.
    struct Step {
        uint64_t method;
        int32_t answer;
        bool hiddenAfter;
    } steps[] = {{1, 1, true}, {1, 0, true}, {0, 0, false}, {0, 1, false}, {7, -1, false}};
    // Each step starts from the cursor state the last one left, so the order of the table matters.
    for (const Step& step : steps) {
        ScriptAtom native = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, 5, step.method, false, native);
        kept(native);
        const ScriptAtom answer = kept(native.asObject()->call(ScriptAtom::undefined(), nullptr, 0, false));
        EXPECT_EQ(shown(answer), step.answer < 0 ? "undefined" : std::to_string(step.answer)) << "method " << step.method;
        EXPECT_EQ(player->cursorHidden(), step.hiddenAfter) << "method " << step.method;
    }
}

TEST_F(ObjectNativesTest, RegisterClassTakesAFunctionRemovesWithAnEmptyValueAndRefusesTheRest)
{
    ScriptObject* ball = function(recordCall);
    const ScriptAtom objectClass = object()->toAtom();
    const struct {
        const char* what;
        std::vector<ScriptAtom> arguments;
        const char* result;
        // What the name holds after the call. A refused call leaves the former class in place, so
        // ball stays registered through the three refusals.
        ScriptObject* registered;
    } cases[] = {
        {"a function", {text("Ball"), ball->toAtom()}, "true", ball},
        {"a plain object", {text("Ball"), object()->toAtom()}, "false", ball},
        {"a number", {text("Ball"), number(3)}, "false", ball},
        {"one argument", {text("Ball")}, "false", ball},
        {"null removes", {text("Ball"), ScriptAtom::null()}, "true", nullptr},
        {"a function again", {text("Ball"), ball->toAtom()}, "true", ball},
        {"undefined removes", {text("Ball"), ScriptAtom::undefined()}, "true", nullptr},
    };
    // The cases run in order on one registration: ball is set, kept through the refusals, removed
    // by null, set again and removed by undefined. Moving a row changes what the rows after it
    // should find.
    for (const auto& c : cases) {
        EXPECT_EQ(shown(call(ObjectNatives::kRegisterClass, objectClass, c.arguments)), c.result) << c.what;
        EXPECT_EQ(player->registeredClass("Ball"), c.registered) << c.what;
    }
    // The integer 7 is accepted as a name and turned into the text "7".
    EXPECT_EQ(shown(call(ObjectNatives::kRegisterClass, objectClass, {number(7), ball->toAtom()})), "true");
    EXPECT_EQ(player->registeredClass("7"), ball) << "the name is the first argument's text";
}

} // namespace
} // namespace coreplayer
