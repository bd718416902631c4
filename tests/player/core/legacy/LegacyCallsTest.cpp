/*
 * Drives LegacyCalls from outside: a test pushes arguments on the player's value stack, calls a
 * function or reads a variable, and then checks the stack, the abort flag and what the native saw.
 * The natives are free functions that report through the global g_seen, and the debugger hook
 * keeps the warnings. Objects made by the fixture stay in its held slots until TearDown, which
 * clears them and collects before it takes the hook away. The last tests put a scripted debugger
 * gate in front of the calls, so that they are queued as deferred actions and made or dropped
 * later.
 */
#include "../PlayerFixture.h"

#include <vector>

#include "ScriptedGate.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyDeferredCall.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/PlayerRegistries.h"
#include "player/core/player/PlayerSeams.h"
#include "player/swf/ActionContext.h"

namespace coreplayer {
namespace {

// Keeps the debugger warnings the guards send.
class WarningHook : public LegacyDebuggerHook {
public:
    void objectCreated(ScriptObject*) override {}
    void objectRemoved(const void*) override {}
    void variableSet(const void*, ScriptAtom, ScriptAtom, uint32_t) override {}
    void variableDeleted(const void*, ScriptAtom) override {}
    // The types are kept in order of arrival, so a comparison with a one-element list also shows
    // that no second warning came.
    void warning(int32_t type) override { warnings.push_back(type); }
    void trace(const char*) override {}
    void globalCreated(ScriptObject*) override {}
    std::vector<int32_t> warnings;
};

// What the natives under test saw.
struct Seen {
    int32_t calls = 0;
    int32_t deepest = 0;
    std::vector<ScriptAtom> arguments;
    ScriptAtom thisValue = ScriptAtom::undefined();
};
// The handlers are free functions without state of their own, so they report here. SetUp resets
// it, and a test that loops over cases resets what it needs itself.
Seen g_seen;

void recordCall(NativeCallInfo* call)
{
    ++g_seen.calls;
    // Only the last call's arguments and this are kept, while calls goes on counting.
    g_seen.arguments.assign(call->args, call->args + call->argc);
    g_seen.thisValue = call->thisValue;
    // 99 is a value no test passes in, so finding it on the stack or in a variable means that this
    // handler ran.
    call->result = ScriptAtom::fromInt(99);
}

// Reads the "mark" of its first argument, an object.
void readMark(NativeCallInfo* call)
{
    ++g_seen.calls;
    ScriptObject* object = call->argc > 0 ? call->args[0].asObject() : nullptr;
    ScriptVariable* mark = object ? object->getVariableByName("mark") : nullptr;
    // The value is read during the call and stored in place of the object, so the test can check
    // it without touching the object afterwards.
    g_seen.arguments.assign(1, mark ? mark->value.seen() : ScriptAtom::undefined());
}

// Calls itself until the player refuses.
void recurse(NativeCallInfo* call)
{
    ++g_seen.calls;
    // The depth already includes the running call, so the outermost one sees 1.
    g_seen.deepest = std::max(g_seen.deepest, call->player->legacy().callDepth());
    LegacyCalls::callFunction(*call->player, nullptr, ScriptAtom::undefined(), 0, false, call->function);
    // A nested call that ran leaves its result on the stack; taking it off keeps the levels from
    // piling up values.
    call->player->actionLists().contexts.values().pop();
}

class LegacyCallsTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_seen = Seen();
        player->legacy().setDebuggerHook(&hook);
    }
    void TearDown() override
    {
        // The gate is a local of the test body and is gone by now, so the pointer must be dropped
        // before anything below asks it.
        player->seams().debuggerGate = nullptr;
        // Queued calls hold on to their arguments, so the queue is emptied before the collection
        // below.
        player->runDeferredActions(false);
        for (ScriptAtom& slot : held)
            slot.clear();
        held.clear();
        // Only a test that used runCode() has pushed a context to take off.
        if (context)
            player->actionLists().contexts.pop(false);
        // Announced objects tell the hook when they go: all go while it is set.
        collectNow();
        player->legacy().setDebuggerHook(nullptr);
        PlayerFixture::TearDown();
    }

    // The object stays in a slot of held until TearDown, so a collection in the middle of a test
    // cannot take it.
    ScriptObject* newObject()
    {
        ScriptObject* object = ScriptObject::create(*player, 0);
        held.emplace_back(ScriptAtom::undefined());
        held.back().setObject(object);
        return object;
    }
    ScriptObject* newFunction(NativeDispatcher handler)
    {
        ScriptObject* function = newObject();
        // A function here is an ordinary object with a call handler; without one, the same object
        // cannot be called.
        function->setCallHandler(handler);
        return function;
    }
    void runCode(int32_t version)
    {
        // The context is pushed once; later calls only change its version, so TearDown has a
        // single one to pop.
        if (!context) {
            context = new (gc, ActionContext::kAllocFlags) ActionContext(player->actionLists().contexts, 0);
            player->actionLists().contexts.push(context);
        }
        context->setSwfVersion(uint8_t(version));
    }
    ScriptValueStack& stack() { return player->actionLists().contexts.values(); }
    ScriptAtom name(const char* text) { return player->internAtom(text); }

    WarningHook hook;
    // Stays null until runCode() is first used.
    ActionContext* context = nullptr;
    std::vector<ScriptAtom> held;
};

TEST_F(LegacyCallsTest, ANativeTakesItsArgumentsFromTheStackAndLeavesOneResult)
{
    ScriptObject* self = newObject();
    self->setVariable(name("go"), newFunction(recordCall)->toAtom(), 0);
    stack().push(ScriptAtom::fromInt(7));
    // Arguments go on last first, so the first one ends up on top: pushing 3, 2, 1 makes the
    // native see 1, 2, 3.
    for (int32_t n : {3, 2, 1})
        stack().push(ScriptAtom::fromInt(n));
    const int32_t before = stack().used();
    // The return value is false although the native ran, so it does not tell whether a call was
    // made.
    EXPECT_FALSE(LegacyCalls::callMethodByName(*player, self, "go", 3));
    // Four values were on the stack; three are taken and one result is put back, which leaves two.
    EXPECT_EQ(stack().used(), before - 3 + 1);
    EXPECT_EQ(stack().pop(), ScriptAtom::fromInt(99));
    EXPECT_EQ(g_seen.arguments, (std::vector<ScriptAtom>{ScriptAtom::fromInt(1), ScriptAtom::fromInt(2), ScriptAtom::fromInt(3)}));
    EXPECT_EQ(g_seen.thisValue, self->toAtom());
    EXPECT_EQ(stack().pop(), ScriptAtom::fromInt(7)) << "what lay below the arguments stays";

    // Asking for more arguments than the stack holds takes what is there.
    stack().push(ScriptAtom::fromInt(5));
    // Four are asked for and one is there, so the native gets just the 5. The one value left
    // afterwards is the result.
    LegacyCalls::callMethodByName(*player, self, "go", 4);
    EXPECT_EQ(g_seen.arguments, std::vector<ScriptAtom>{ScriptAtom::fromInt(5)});
    EXPECT_EQ(stack().used(), 1);
    stack().pop();
}

TEST_F(LegacyCallsTest, CallsThatFindNoFunctionDropTheirArgumentsAndLeaveUndefined)
{
    ScriptObject* self = newObject();
    self->setVariable(name("plain"), newObject()->toAtom(), 0);
    self->setVariable(name("number"), ScriptAtom::fromInt(3), 0);
    // These are the three ways to fail: no such variable, an object without a call handler, and a
    // value that is not an object.
    for (const char* method : {"missing", "plain", "number"}) {
        stack().push(ScriptAtom::fromInt(1));
        stack().push(ScriptAtom::fromInt(2));
        EXPECT_FALSE(LegacyCalls::callMethodByName(*player, self, method, 2));
        // An ASSERT, because the pop that follows relies on a value being there.
        ASSERT_EQ(stack().used(), 1) << method;
        EXPECT_EQ(stack().pop(), ScriptAtom::undefined()) << method;
    }
    EXPECT_EQ(g_seen.calls, 0);
    // A missing function is an ordinary outcome for a script and must not stop the player, unlike
    // a bad count or too deep a nesting.
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(LegacyCallsTest, ANegativeArgumentCountAbortsBeforeTouchingTheStack)
{
    ScriptObject* function = newFunction(recordCall);
    stack().push(ScriptAtom::fromInt(1));
    // The count is checked before the stack is used. The 1 pushed above must survive, and not even
    // an undefined result may be added.
    EXPECT_FALSE(LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), -1, false, function));
    EXPECT_TRUE(player->life().aborting);
    EXPECT_EQ(g_seen.calls, 0);
    ASSERT_EQ(stack().used(), 1) << "nothing taken, nothing written";
    EXPECT_EQ(stack().pop(), ScriptAtom::fromInt(1));
}

TEST_F(LegacyCallsTest, NestingStopsAtTheDepthLimitAndTheAbortSticks)
{
    ScriptObject* function = newFunction(recurse);
    LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 0, false, function);
    // The call at depth 257 is the one refused, so the number of calls and the deepest level
    // agree.
    EXPECT_EQ(g_seen.calls, 256) << "the main player runs 256 nested calls";
    EXPECT_EQ(g_seen.deepest, 256);
    EXPECT_TRUE(player->life().aborting);
    // One warning only, although 256 levels unwind after the refusal.
    EXPECT_EQ(hook.warnings, std::vector<int32_t>{LegacyCalls::kRecursionWarning});
    // Each level has to give its depth back on the way out, even when the player is aborting.
    EXPECT_EQ(player->legacy().callDepth(), 0);

    // The level is compared with itself and not with a fixed number. A call refused for this
    // reason adds no undefined, whereas a call that finds no function does.
    const int32_t before = stack().used();
    g_seen.calls = 0;
    EXPECT_FALSE(LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 0, false, newFunction(recordCall)));
    EXPECT_EQ(g_seen.calls, 0) << "an aborting player calls nothing";
    EXPECT_EQ(stack().used(), before);
}

TEST_F(LegacyCallsTest, ASecondaryPlayerAbortsOnTheHundredSeventySixthNestedCall)
{
    // Passing the main player as the third argument makes this a secondary one, which has a lower
    // limit.
    auto* worker = new CorePlayer(globals.get(), gc, player);
    worker->setRootMovie(&movie);
    ASSERT_EQ(LegacyCalls::depthLimit(*worker), LegacyCalls::kSecondaryDepthLimit);
    // newObject() would create the function on the main player, so it is made on the worker by
    // hand, with a slot of its own.
    ScriptObject* function = ScriptObject::create(*worker, 0);
    ScriptAtom slot = ScriptAtom::undefined();
    slot.setObject(function);
    function->setCallHandler(recurse);
    LegacyCalls::callFunction(*worker, nullptr, ScriptAtom::undefined(), 0, false, function);
    // 175 calls run and the next is refused.
    EXPECT_EQ(g_seen.calls, 175);
    EXPECT_TRUE(worker->life().aborting);
    // The abort flag belongs to one player: the worker's recursion leaves the main one running.
    EXPECT_FALSE(player->life().aborting);
    // The slot refers to an object of the worker, so it is cleared before the worker is deleted.
    slot.clear();
    delete worker;
}

TEST_F(LegacyCallsTest, ConstructionLinksTheNewObjectToItsClass)
{
    for (bool caseSensitive : {false, true}) {
        movie.undefinedAsText = caseSensitive;
        ScriptObject* constructor = newFunction(recordCall);
        ScriptObject* prototype = newObject();
        constructor->setVariable(name("prototype"), prototype->toAtom(), 0);
        ScriptObject* holder = newObject();
        holder->setVariable(name("Thing"), constructor->toAtom(), 0);
        // The function argument is null, so the constructor has to be found by its name in holder;
        // true asks for a construction.
        EXPECT_FALSE(LegacyCalls::callFunction(*player, holder, name("Thing"), 0, true, nullptr));
        const ScriptAtom made = stack().pop();
        ScriptObject* object = made.asObject();
        ASSERT_NE(object, nullptr);
        // The handler's own result, 99, is dropped: what a construction leaves on the stack is the
        // new object.
        EXPECT_EQ(g_seen.thisValue, made) << "the native builds on the new object";
        EXPECT_EQ(object->proto(), prototype);
        ScriptVariable* hidden = object->getVariableByName("__constructor__");
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(hidden->value.asObject(), constructor);
        // Only the low 16 bits are compared, so higher bits may take other values.
        EXPECT_EQ(hidden->flags() & 0xffffu, 129u);
        ScriptVariable* visible = object->getVariableByName("constructor");
        // __constructor__ is written in both rounds; only the plain constructor variable depends
        // on the movie setting.
        if (caseSensitive) {
            EXPECT_EQ(visible, nullptr) << "case-sensitive movies get no constructor";
        } else {
            ASSERT_NE(visible, nullptr);
            EXPECT_EQ(visible->value.asObject(), constructor);
            EXPECT_TRUE(visible->flags() & ScriptVariable::kDontEnum);
        }
    }
}

TEST_F(LegacyCallsTest, VersionBitsHideVariablesFromOlderCode)
{
    ScriptObject* object = newObject();
    object->setVariable(name("seven"), ScriptAtom::fromInt(7), ScriptVariable::kVisibleFrom7);
    object->setVariable(name("six"), ScriptAtom::fromInt(6), ScriptVariable::kVisibleFrom6);
    struct Case {
        int32_t version;
        bool six;
        bool seven;
    };
    // Each bit hides its variable from versions below its own: 5 sees neither, 6 sees one and 7
    // sees both. Version 0 sees both as well, so it counts as unrestricted and not as the oldest.
    const Case cases[] = {{5, false, false}, {6, true, false}, {7, true, true}, {0, true, true}};
    for (const Case& c : cases) {
        if (c.version)
            runCode(c.version);
        else if (context)
            context->setSwfVersion(0);
        ScriptAtom out = ScriptAtom::undefined();
        EXPECT_EQ(LegacyCalls::getVariable(*player, object, name("six"), out, 0), c.six) << c.version;
        EXPECT_EQ(LegacyCalls::getVariable(*player, object, name("seven"), out, 0), c.seven) << c.version;
    }
}

// A getter that reads its own property again.
void readsItself(NativeCallInfo* call)
{
    ++g_seen.calls;
    ScriptAtom out = ScriptAtom::undefined();
    // The inner answer is ignored; what matters is whether this read enters the getter again,
    // which g_seen.calls shows.
    LegacyCalls::getVariable(*call->player, call->thisValue.asObject(), call->player->internAtom("loop"), out, 0);
    call->result = ScriptAtom::fromInt(g_seen.calls);
}

TEST_F(LegacyCallsTest, ASelfReadingGetterNestsSixtyFourDeepInSwf7AndNotAtAllBefore)
{
    ScriptObject* object = newObject();
    // The setter counts in g_seen.calls too, so a read that reached it by mistake would upset the
    // expected number.
    object->addProperty(name("loop"), newFunction(readsItself)->toAtom(), newFunction(recordCall)->toAtom(), 0);
    // In version 7 the getter is entered 64 times before a read stops calling it. In version 6 the
    // first nested read already finds it closed, so it is entered once. The outer read succeeds
    // either way.
    for (const auto& [version, entries] : {std::pair{7, 64}, std::pair{6, 1}}) {
        runCode(version);
        g_seen.calls = 0;
        ScriptAtom out = ScriptAtom::undefined();
        EXPECT_TRUE(LegacyCalls::getVariable(*player, object, name("loop"), out, 0));
        EXPECT_EQ(g_seen.calls, entries) << "SWF " << version;
    }
}

TEST_F(LegacyCallsTest, AChainLongerThan256StepsAbortsTheLookup)
{
    ScriptObject* top = newObject();
    ScriptObject* object = top;
    // Each object becomes the prototype of the one before, so the last is 300 steps from top.
    for (int i = 0; i < 300; ++i) {
        ScriptObject* next = newObject();
        object->setPrototype(next->toAtom(), 0);
        object = next;
    }
    // The variable does exist at the far end, so a false answer comes from the step limit and not
    // from a missing name.
    object->setVariable(name("deep"), ScriptAtom::fromInt(1), 0);
    ScriptAtom out = ScriptAtom::undefined();
    EXPECT_FALSE(LegacyCalls::getVariable(*player, top, name("deep"), out, 0));
    EXPECT_TRUE(player->life().aborting);
    EXPECT_EQ(hook.warnings, std::vector<int32_t>{LegacyCalls::kPrototypeChainWarning});
}

TEST_F(LegacyCallsTest, AMissingNameAsksResolveWhenTheFlagsSaySo)
{
    ScriptObject* object = newObject();
    object->setVariable(name("__resolve"), newFunction(recordCall)->toAtom(), 0);
    ScriptAtom out = ScriptAtom::undefined();
    // Without the flag the name is simply missing, and __resolve is not called.
    EXPECT_FALSE(LegacyCalls::getVariable(*player, object, name("nothing"), out, 0));
    EXPECT_TRUE(LegacyCalls::getVariable(*player, object, name("nothing"), out, LegacyCalls::kUseResolve));
    EXPECT_EQ(out, ScriptAtom::fromInt(99));
    // The handler is given the missing name as its only argument.
    EXPECT_EQ(g_seen.arguments, std::vector<ScriptAtom>{name("nothing")});
}

TEST_F(LegacyCallsTest, AccessIsGrantedFirstForTheOwnContextThenByFlags)
{
    ScriptObject* object = newObject();
    EXPECT_TRUE(LegacyCalls::canAccessObject(*player, nullptr, 0));
    // With no current context there is nobody to refuse, so flags of 0 are enough.
    EXPECT_TRUE(LegacyCalls::canAccessObject(*player, object, 0)) << "no current context";
    player->security().currentContext = player->defaultSecurityContext();
    ScriptObject* own = newObject();
    EXPECT_TRUE(LegacyCalls::canAccessObject(*player, own, 0));
    EXPECT_TRUE(LegacyCalls::canAccessObject(*player, own, 2));
    // The context is reset so that TearDown does not run under it.
    player->security().currentContext = nullptr;
}

// While the debugger holds the player, a call from another thread leaves
// undefined at once and is made with its own this and arguments when the
// debugger lets the player go on, or dropped when the session ended.
TEST_F(LegacyCallsTest, ACallWhileTheDebuggerHoldsThePlayerWaitsForItToGoOn)
{
    struct Case {
        const char* what;
        int32_t reply;
        int32_t calls;
    };
    const Case cases[] = {
        {"the debugger lets go", DebuggerGate::kContinue, 1},
        {"the session quit", DebuggerGate::kQuit, 0},
    };
    ScriptObject* self = newObject();
    self->setVariable(name("go"), newFunction(recordCall)->toAtom(), 0);
    for (const Case& c : cases) {
        // Reset for each row, since the second one expects no call at all.
        g_seen = Seen();
        ScriptedGate gate;
        gate.holdsCalls = true;
        player->seams().debuggerGate = &gate;
        // The 7 lies below the arguments and has to survive both the queued call and the late one.
        stack().push(ScriptAtom::fromInt(7));
        for (int32_t n : {3, 2, 1})
            stack().push(ScriptAtom::fromInt(n));
        EXPECT_FALSE(LegacyCalls::callMethodByName(*player, self, "go", 3)) << c.what;
        // Four values were on the stack; the three arguments moved into the queued call and an
        // undefined took their place, so two remain.
        ASSERT_EQ(stack().used(), 2) << c.what;
        EXPECT_EQ(stack().pop(), ScriptAtom::undefined()) << c.what;
        EXPECT_EQ(g_seen.calls, 0) << c.what;
        EXPECT_EQ(player->registries().deferredActions.count(), 1) << c.what;

        // The player thread's next safe point waits; the debugger's answer
        // decides what happens to the call.
        gate.holdsCalls = false;
        // holdsCalls makes calls wait in the queue, while connected and reply serve the safe point
        // below, so the gate changes role here.
        gate.connected = true;
        gate.reply = c.reply;
        EXPECT_EQ(player->debuggerSafePoint(0), c.reply) << c.what;
        EXPECT_EQ(g_seen.calls, c.calls) << c.what;
        if (c.calls) {
            // The stack no longer holds these values, so the late call must have kept copies of
            // its this and arguments.
            EXPECT_EQ(g_seen.arguments,
                      (std::vector<ScriptAtom>{ScriptAtom::fromInt(1), ScriptAtom::fromInt(2), ScriptAtom::fromInt(3)}));
            EXPECT_EQ(g_seen.thisValue, self->toAtom());
        }
        EXPECT_EQ(player->registries().deferredActions.count(), 0) << c.what;
        // A late call has no caller waiting for a result, so its 99 must not stay on the stack.
        ASSERT_EQ(stack().used(), 1) << c.what << ": the late call leaves nothing";
        EXPECT_EQ(stack().pop(), ScriptAtom::fromInt(7));
        // The gate ends with this round of the loop, so the player must let go of it first.
        player->seams().debuggerGate = nullptr;
    }
}

TEST_F(LegacyCallsTest, TheHeldPlayerKeepsAtMost2048CallsAndAnswersTheRestUndefined)
{
    ScriptedGate gate;
    gate.holdsCalls = true;
    player->seams().debuggerGate = &gate;
    ScriptObject* function = newFunction(recordCall);
    for (int32_t i = 0; i < LegacyDeferredCall::kMaxDeferredActions; ++i) {
        LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 0, false, function);
        // Each queued call answers undefined at once; taking it off keeps the stack empty for the
        // count below.
        stack().pop();
    }
    stack().push(ScriptAtom::fromInt(1));
    stack().push(ScriptAtom::fromInt(2));
    // The queue is full, so this call is lost for good. It still takes its two arguments and
    // leaves one undefined, which keeps the stack balanced for the caller.
    EXPECT_FALSE(LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 2, false, function));
    ASSERT_EQ(stack().used(), 1) << "the arguments dropped";
    EXPECT_EQ(stack().pop(), ScriptAtom::undefined());
    EXPECT_EQ(player->registries().deferredActions.count(), LegacyDeferredCall::kMaxDeferredActions);

    // The gate has to let go first, because calls made while it holds the player are queued and
    // not run.
    gate.holdsCalls = false;
    player->runDeferredActions(true);
    // The call beyond the limit is not among them.
    EXPECT_EQ(g_seen.calls, LegacyDeferredCall::kMaxDeferredActions);
    EXPECT_EQ(player->registries().deferredActions.count(), 0);
}

// The kept call is what holds its argument: the object survives a
// collection with its variables.
TEST_F(LegacyCallsTest, AHeldCallKeepsItsArgumentsThroughACollection)
{
    ScriptedGate gate;
    gate.holdsCalls = true;
    player->seams().debuggerGate = &gate;
    ScriptObject* function = newFunction(readMark);
    {
        // Made without newObject() on purpose: a slot in held would keep the object alive and the
        // test would prove nothing.
        ScriptObject* argument = ScriptObject::create(*player, 0);
        stack().push(argument->toAtom());
        argument->setVariable(name("mark"), ScriptAtom::fromInt(41), 0);
    }
    LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 1, false, function);
    // This takes off the undefined answer; the argument already left the stack when the call was
    // queued.
    stack().pop();
    collectNow();
    gate.holdsCalls = false;
    player->runDeferredActions(true);
    ASSERT_EQ(g_seen.calls, 1);
    // readMark looks the variable up when the late call runs, after the collection, so 41 shows
    // that both the object and its variable were still there.
    EXPECT_EQ(g_seen.arguments, std::vector<ScriptAtom>{ScriptAtom::fromInt(41)});
}

} // namespace
} // namespace coreplayer
