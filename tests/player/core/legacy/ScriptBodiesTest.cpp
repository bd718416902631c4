// Calls of functions a movie's own actions define: the body is queued on a
// context of its own, whose registers, argument slots, activation object
// and scope the header decides. The movies are built from descriptions
// holding the definition records in a DoAction.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "../KeptValues.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScopeLink.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptFunction.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/display/DisplayList.h"
#include "player/swf/ActionContext.h"
#include "player/swf/ActionList.h"
#include "player/swf/TagTestSupport.h"

namespace coreplayer::test {
namespace {

// Builds function definition records byte by byte, places them in a movie, makes functions from
// their positions in its image and calls them. A call of such a function pushes a context and
// queues the body without running it, so the tests inspect that context while it waits: its
// registers, argument slots, scope and the value stack. Loading must come before defining, and the
// helpers that read registers or the activation object need a called function's context on top of
// the chain. A parameter pairs its name with a register number, where 0 means a variable on the
// activation object.
struct Parameter {
    uint8_t reg;
    std::string name;
};

// Writes the low byte first, as the record format has it: 300 (0x012c) becomes 2c 01. Bits above
// 16 are dropped.
void putU16(Bytes& out, uint32_t n)
{
    out.push_back(uint8_t(n));
    out.push_back(uint8_t(n >> 8));
}

// Names end with a zero byte and carry no length.
void putText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// A definition record and its body; the plain form when registers is
// empty (its parameters' registers are ignored).
Bytes definition(const std::string& name, std::optional<uint8_t> registers, uint16_t flags,
                 const std::vector<Parameter>& parameters, const Bytes& body)
{
    // The fields are collected first because the record states their length in front of them.
    Bytes fields;
    putText(fields, name);
    putU16(fields, uint32_t(parameters.size()));
    // The extended form differs in two places: the register count and flags follow the parameter
    // count, and each parameter name has a register byte before it.
    if (registers) {
        fields.push_back(*registers);
        putU16(fields, flags);
    }
    for (const Parameter& parameter : parameters) {
        if (registers)
            fields.push_back(parameter.reg);
        putText(fields, parameter.name);
    }
    // The body size is the last field, but the body itself follows the record and is not counted
    // in the record length. A function "f" with registers, no parameters and a two-byte body has 9
    // bytes of fields, so the record length is 9 and the whole comes to 3 + 9 + 2 = 14 bytes.
    putU16(fields, uint32_t(body.size()));
    Bytes record{registers ? ScriptFunction::kDefineFunctionExtended : ScriptFunction::kDefineFunction};
    putU16(record, uint32_t(fields.size()));
    record.insert(record.end(), fields.begin(), fields.end());
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

// Two lowercase digits for each byte, the form the hex part of a movie description takes. The
// buffer has room for the pair and its closing zero.
std::string hexOf(const Bytes& bytes)
{
    std::string out;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

// A body of two bytes the executor would run: Play, End.
const Bytes kBody{0x06, 0x00};

// What a native under test saw.
struct Seen {
    ScriptAtom thisValue = ScriptAtom::undefined();
    int32_t calls = 0;
    uint64_t method = 0;
};
// A global, since the call handler is a plain function with no place for test state. It is reset
// in the set-up and before each case that counts calls.
Seen g_seen;

// Only reads the call and sets no result, so what a test later finds on the stack comes from the
// calling code.
void recordThis(NativeCallInfo* call)
{
    ++g_seen.calls;
    g_seen.thisValue = call->thisValue;
    g_seen.method = call->methodIndex;
}

// Keeps the state shared by the helpers: loading fills root, positions and blockEnd, and defining
// reads them. The two steps are separate so that a test can push a context with a scope in
// between, which the function then captures.
class ScriptBodiesTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        g_seen = Seen();
        kept.emplace(gc);
        player->security().currentContext = player->defaultSecurityContext();
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        nextLevel = 0;
    }
    void TearDown() override
    {
        // Bodies are queued and not run here, so their contexts are still on the chain when a test
        // ends. They are popped while the kept values and the security context are still in place.
        while (chain().depth() > 0)
            chain().pop(false);
        kept.reset();
        player->security().currentContext = nullptr;
        TagFixture::TearDown();
    }

    ActionContextChain& chain() { return player->actionLists().contexts; }
    ScriptValueStack& stack() { return chain().values(); }
    ScriptAtom name(const char* text) { return player->internAtom(text); }
    ScriptObject* newObject() { return kept->keep(ScriptAtom::newObject(*player)).asObject(); }

    // A movie of the version whose first DoAction holds the records, one
    // after the other.
    void load(int32_t version, const std::vector<Bytes>& records)
    {
        Bytes all;
        for (const Bytes& record : records)
            all.insert(all.end(), record.begin(), record.end());
        // A zero action closes the block after the last record.
        all.push_back(0);
        root = startOn(list, "movie version " + std::to_string(version) + "\ndo_action hex:" + hexOf(all) + "\nframe\n",
                       false);
        root->setSecurityContext(player->defaultSecurityContext());
        const uint8_t* image = root->image();
        const uint8_t* end = image + root->dataBlock()->length;
        // Where the records land in the image depends on the movie built around them, so their
        // bytes are searched for. All of them, with the closing zero, are matched as one run,
        // which makes a chance match on a short piece unlikely.
        const uint8_t* at = std::search(image, end, all.begin(), all.end());
        EXPECT_NE(at, end) << "the records lie in the movie";
        // A test may load more than one movie, and positions of an earlier image mean nothing in
        // the new one.
        positions.clear();
        // Each record starts where the one before it ends, its body included: with the first at
        // 100 and 14 bytes long, the second is at 114.
        int32_t position = int32_t(at - image);
        for (const Bytes& record : records) {
            positions.push_back(position);
            position += int32_t(record.size());
        }
        // One past the closing zero, so the end is exclusive.
        blockEnd = int32_t(at - image) + int32_t(all.size());
    }
    // The function of each loaded record, in order.
    std::vector<ScriptFunction*> defineLoaded()
    {
        std::vector<ScriptFunction*> made;
        for (int32_t position : positions) {
            ScriptFunction* function = ScriptFunction::define(*player, *root, position, blockEnd);
            // A failed definition is stored as null, so that the index of a function still matches
            // that of its record.
            made.push_back(function);
            if (function)
                kept->keep(function->toAtom());
        }
        return made;
    }
    std::vector<ScriptFunction*> defineAll(int32_t version, const std::vector<Bytes>& records)
    {
        load(version, records);
        return defineLoaded();
    }
    ScriptFunction* defineOne(int32_t version, const Bytes& record) { return defineAll(version, {record})[0]; }

    // The arguments pushed last first, so that the first lies on top.
    void pushArguments(const std::vector<ScriptAtom>& arguments)
    {
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
            stack().push(*it);
    }
    // Register numbers in a header count from the context's own first register, while the
    // registers of all contexts lie in one shared store; the context's index is added to get from
    // one to the other.
    ScriptAtom registerOf(int32_t reg)
    {
        return chain().registers().at(chain().current()->registerIndex() + reg);
    }
    // The activation object is held by the first link of the called context's scope.
    ScriptObject* activation() { return chain().current()->scope()->holder(); }
    // Gives undefined both for a missing variable and for one that holds undefined; holds() tells
    // the two apart.
    ScriptAtom variable(ScriptObject* holder, const char* text)
    {
        ScriptVariable* record = holder->findVariableByMovie(name(text));
        return record ? record->value.seen() : ScriptAtom::undefined();
    }
    bool holds(ScriptObject* holder, const char* text) { return holder->findVariableByMovie(name(text)) != nullptr; }
    ScriptAtom rootClip() { return ScriptAtom::fromScriptThread(*player, *root); }

    std::optional<KeptValues> kept;
    std::vector<int32_t> positions;
    int32_t blockEnd = 0;
    DisplayList* list = nullptr;
    ScriptPlayer* root = nullptr;
};

TEST_F(ScriptBodiesTest, PreloadedThisArgumentsAndRootTakeRegistersOneToThree)
{
    using F = ScriptFunction;
    ScriptFunction* function =
        defineOne(7, definition("f", 4, F::kPreloadThis | F::kPreloadArguments | F::kPreloadRoot, {}, kBody));
    ASSERT_NE(function, nullptr);
    ScriptObject* self = newObject();
    self->setVariable(name("f"), function->toAtom(), 0);
    // A value below the arguments, which shows whether the call takes more from the stack than its
    // two arguments.
    stack().push(ScriptAtom::fromInt(5));
    pushArguments({ScriptAtom::fromInt(1), ScriptAtom::fromInt(2)});
    const int32_t before = stack().used();

    // The function is found by its name on self, so self is also the this value. The stack goes
    // from 3 values to 1.
    EXPECT_TRUE(LegacyCalls::callFunction(*player, self, name("f"), 2, false, nullptr, root)) << "a body was queued";
    EXPECT_EQ(stack().used(), before - 2) << "the arguments went and the result comes when the body returns";
    ActionContext* context = chain().current();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(chain().depth(), 1);
    EXPECT_EQ(context->calledMark(), ActionContext::kCalled);
    EXPECT_EQ(context->registerCount(), 4);
    // Preloads start at register 1 and follow a fixed order: this, arguments, then the root clip.
    // Register 0 is counted in the four but not filled by a preload.
    EXPECT_EQ(registerOf(1), self->toAtom());
    ScriptObject* arguments = registerOf(2).asObject();
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(arguments->getLength(), 2);
    EXPECT_EQ(arguments->getAt(0), ScriptAtom::fromInt(1));
    EXPECT_EQ(arguments->getAt(1), ScriptAtom::fromInt(2));
    EXPECT_EQ(variable(arguments, "callee"), function->toAtom());
    EXPECT_EQ(registerOf(3).scriptThread(), root);
    EXPECT_FALSE(holds(activation(), "this")) << "preloaded, not a variable";
    EXPECT_FALSE(holds(activation(), "arguments"));
    EXPECT_TRUE(holds(activation(), "super")) << "neither preloaded nor suppressed";

    // The body is queued on the context's own list, from after the header.
    const ActionBlock* block = context->actionList()->head();
    ASSERT_NE(block, nullptr);
    // The header position lies after the name. From there come the parameter count (2 bytes),
    // register count (1), flags (2) and body size (2), together 7, and no parameters in between.
    EXPECT_EQ(block->actions, function->data()->data + function->headerPosition() + 7);
    EXPECT_EQ(block->length, 2);
    EXPECT_EQ(stack().pop(), ScriptAtom::fromInt(5)) << "what lay below the arguments stays";
}

// With a count of 2 only register 1 is free for a preload. The this value takes it, and the
// arguments and the global object must not be written past the context's registers.
TEST_F(ScriptBodiesTest, PreloadsStopWhenTheRegistersRunOut)
{
    using F = ScriptFunction;
    ScriptFunction* function = defineOne(
        7, definition("f", 2, F::kPreloadThis | F::kPreloadArguments | F::kPreloadGlobal, {}, kBody));
    ScriptObject* self = newObject();
    // Here the function itself is passed, so no name is needed for the lookup.
    EXPECT_TRUE(LegacyCalls::callFunction(*player, self, ScriptAtom::undefined(), 0, false, function));
    EXPECT_EQ(registerOf(1), self->toAtom());
    EXPECT_EQ(chain().current()->registerCount(), 2) << "register 0 and one preload";
}

TEST_F(ScriptBodiesTest, ParametersGoToTheirRegistersOrTheActivationObject)
{
    // One parameter for each case: register 1 is valid, 0 asks for a variable, 9 lies past the
    // count of 3, and register 2 is valid but d gets no argument.
    const Bytes record = definition("f", 3, 0, {{1, "a"}, {0, "b"}, {9, "c"}, {2, "d"}}, kBody);
    ScriptFunction* function = defineOne(7, record);
    ASSERT_NE(function, nullptr);
    pushArguments({ScriptAtom::fromInt(10), ScriptAtom::fromInt(20), ScriptAtom::fromInt(30)});
    EXPECT_TRUE(LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 3, false, function));
    EXPECT_EQ(stack().used(), 0);
    EXPECT_EQ(registerOf(1), ScriptAtom::fromInt(10));
    EXPECT_EQ(variable(activation(), "b"), ScriptAtom::fromInt(20));
    EXPECT_EQ(variable(activation(), "c"), ScriptAtom::fromInt(30)) << "a register past the count is a variable";
    EXPECT_TRUE(registerOf(2).isUndefined()) << "a declared parameter without an argument";
    ActionContext* context = chain().current();
    // The argument slots hold the arguments in call order, 10, 20, 30, wherever the parameters
    // themselves went.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(chain().arguments().at(context->argumentIndex() + i), ScriptAtom::fromInt(10 * (i + 1)));
    EXPECT_TRUE(holds(activation(), "this"));
    EXPECT_TRUE(holds(activation(), "arguments"));
    EXPECT_FALSE(holds(activation(), "super")) << "no this object";
}

// The plain form has no register count, so the context has no registers and everything becomes a
// variable. The parameter y has no argument but is still declared, which keeps a lookup of y from
// going on to an outer scope.
TEST_F(ScriptBodiesTest, ThePlainFormKeepsThisArgumentsAndParametersOnTheActivation)
{
    ScriptFunction* function = defineOne(7, definition("g", std::nullopt, 0, {{0, "x"}, {0, "y"}}, kBody));
    ASSERT_NE(function, nullptr);
    EXPECT_FALSE(function->extended());
    ScriptObject* self = newObject();
    pushArguments({ScriptAtom::fromInt(4)});
    EXPECT_TRUE(LegacyCalls::callFunction(*player, self, ScriptAtom::undefined(), 1, false, function));
    EXPECT_EQ(chain().current()->registerCount(), 0);
    EXPECT_EQ(variable(activation(), "this"), self->toAtom());
    EXPECT_EQ(variable(activation(), "x"), ScriptAtom::fromInt(4));
    EXPECT_TRUE(holds(activation(), "y"));
    EXPECT_TRUE(holds(activation(), "arguments"));
}

TEST_F(ScriptBodiesTest, SuppressedNamesAreLeftOut)
{
    using F = ScriptFunction;
    ScriptFunction* function =
        defineOne(7, definition("f", 1, F::kSuppressThis | F::kSuppressArguments | F::kSuppressSuper, {}, kBody));
    // A this object is given, so super would be there but for its flag.
    EXPECT_TRUE(LegacyCalls::callFunction(*player, newObject(), ScriptAtom::undefined(), 0, false, function));
    for (const char* left : {"this", "arguments", "super"})
        EXPECT_FALSE(holds(activation(), left)) << left;
}

// o -> p1 -> p2 -> p3, the method on the object or a prototype above it.
TEST_F(ScriptBodiesTest, SuperStartsAboveTheObjectTheMethodWasFoundOn)
{
    ScriptFunction* function = defineOne(7, definition("m", 1, 0, {}, kBody));
    ScriptObject* chainOf[4];
    for (ScriptObject*& object : chainOf)
        object = newObject();
    // Linked from o upwards, so chainOf[3] has no prototype set here and is the last to carry a
    // mark.
    for (int i = 0; i < 3; ++i)
        chainOf[i]->setPrototype(chainOf[i + 1]->toAtom(), 0);
    chainOf[3]->setVariable(name("mark"), ScriptAtom::fromInt(3), 0);
    chainOf[2]->setVariable(name("mark"), ScriptAtom::fromInt(2), 0);
    // With m on o, super starts at p1 and the first mark above is the 2 on p2. With m on p2, it
    // starts at p3 and finds 3. A lookup that always started above o would give 2 both times.
    for (int level : {0, 2}) {
        chainOf[level]->setVariable(name("m"), function->toAtom(), 0);
        EXPECT_TRUE(LegacyCalls::callMethodByName(*player, chainOf[0], "m", 0));
        ScriptObject* super = variable(activation(), "super").asObject();
        ASSERT_NE(super, nullptr) << level;
        EXPECT_EQ(super->superLookupStart(), chainOf[level + 1]) << level;
        // However high the lookup starts, the object under the reference is still o, the one the
        // method was called on.
        EXPECT_EQ(super->innermostSuperTarget(), chainOf[0]) << level;
        ScriptAtom mark = ScriptAtom::undefined();
        ScriptObject* foundIn = nullptr;
        EXPECT_TRUE(LegacyCalls::getVariable(*player, super, name("mark"), mark, 0, &foundIn)) << level;
        EXPECT_EQ(mark, ScriptAtom::fromInt(level == 0 ? 2 : 3)) << level;
        chain().pop(false);
        // Removed again so that the next level's m is the only one on the chain; one left on o
        // would be found first.
        chainOf[level]->deleteVariable(name("m"));
    }
}

// The prototypes run self, base, above. A reference made from self calls the constructor stored on
// base, and a reference made from that reference goes one step further to the one on above.
TEST_F(ScriptBodiesTest, ASuperCallRunsTheConstructorAboveOnTheObjectUnderIt)
{
    ScriptObject* self = newObject();
    ScriptObject* base = newObject();
    ScriptObject* above = newObject();
    self->setPrototype(base->toAtom(), 0);
    base->setPrototype(above->toAtom(), 0);
    ScriptObject* baseConstructor = newObject();
    baseConstructor->setCallHandler(recordThis);
    base->setVariable(name("__constructor__"), baseConstructor->toAtom(), 0);
    ScriptObject* aboveConstructor = newObject();
    aboveConstructor->setCallHandler(recordThis);
    // The native data arrives as the method index, so 1 marks this constructor and the default 0
    // the one on base.
    aboveConstructor->setNativeData(reinterpret_cast<void*>(uintptr_t(1)));
    above->setVariable(name("__constructor__"), aboveConstructor->toAtom(), 0);
    ScriptObject* super = ScriptObject::makeSuperReference(*player, self);
    kept->keep(super->toAtom());
    ScriptObject* twice = ScriptObject::makeSuperReference(*player, super);
    kept->keep(twice->toAtom());

    struct Case {
        ScriptObject* reference;
        uint64_t method;
    };
    for (const Case& c : {Case{super, 0}, Case{twice, 1}}) {
        g_seen = Seen();
        const int32_t before = stack().used();
        // False, because a native handler finishes within the call and no body is queued.
        EXPECT_FALSE(LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 0, false, c.reference));
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.method, c.method) << "the constructor above the reference's start";
        EXPECT_EQ(g_seen.thisValue, self->toAtom()) << "this is the object under the chain";
        // The handler set no result, so the this value must have been put there by the call
        // itself.
        EXPECT_EQ(stack().pop(), self->toAtom()) << "a super call leaves the this value";
        EXPECT_EQ(stack().used(), before);
    }
}

TEST_F(ScriptBodiesTest, ConstructingLeavesTheNewObjectAtOnce)
{
    ScriptFunction* function = defineOne(7, definition("C", 1, 0, {}, kBody));
    ScriptObject* prototype = variable(function, "prototype").asObject();
    ASSERT_NE(prototype, nullptr) << "a defined function has a prototype of its own";
    EXPECT_EQ(variable(prototype, "constructor"), function->toAtom());

    ScriptObject* holder = newObject();
    holder->setVariable(name("C"), function->toAtom(), 0);
    // The fifth argument asks for construction instead of a plain call.
    EXPECT_TRUE(LegacyCalls::callFunction(*player, holder, name("C"), 0, true, nullptr));
    // A plain call leaves its result when the body returns; the new object is on the stack while
    // the body is still waiting.
    ASSERT_EQ(stack().used(), 1);
    ScriptObject* made = kept->keep(stack().pop()).asObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->proto(), prototype);
    // The context is marked as constructing, which sets it apart from the kCalled mark of an
    // ordinary call.
    EXPECT_EQ(chain().current()->calledMark(), ActionContext::kConstructed);
    EXPECT_EQ(variable(activation(), "this"), made->toAtom());
}

TEST_F(ScriptBodiesTest, ScopesFollowTheVersionOfTheDefiningMovie)
{
    // SWF 6 on: the activation object in front of the defining code's scope.
    ScriptObject* outer = newObject();
    // Only loads; the function is made further down, once a context with a scope is current,
    // because the scope is captured at definition.
    load(6, {definition("f", 1, 0, {}, kBody)});
    ScriptClipObject* clip = ScriptClipObject::forThread(*player, *root);
    kept->keep(clip->toAtom());
    // Defined while code with a scope of [outer, the movie's clip] runs.
    ActionContext* defining = new (gc, ActionContext::kAllocFlags) ActionContext(chain(), 0);
    chain().push(defining);
    // The list is built from its end: first the clip's link, then outer's in front of it.
    ScopeLink* scope = ScopeLink::prepend(outer, ScopeLink::prepend(clip, nullptr, nullptr, 0), nullptr, 0);
    defining->setScope(scope);
    ScriptFunction* inner = defineLoaded()[0];
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->capturedScope(), scope);
    EXPECT_TRUE(LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 0, false, inner));
    ScopeLink* link = chain().current()->scope();
    EXPECT_TRUE(link->holder()->isActivation());
    // The captured links are shared and not copied: the call puts one new link for the activation
    // object in front of them.
    EXPECT_EQ(link->next(), scope);
    // No movie is passed to this call, so the target can only come from the scope.
    EXPECT_EQ(chain().current()->target(), root) << "the clip of the captured scope";
    EXPECT_EQ(chain().current()->swfVersion(), 6);
    // Two contexts are on the chain, the called function's on top of the defining one.
    chain().pop(false);
    chain().pop(false);

    // SWF 5: the activation object, the target clip's object, the global.
    nextLevel = 1;
    ScriptFunction* old = defineOne(5, definition("f", 1, 0, {}, kBody));
    ScriptObject* self = newObject();
    // A this object is passed, so the missing super below is due to the version and not to a call
    // without one. By now root is the SWF 5 movie.
    EXPECT_TRUE(LegacyCalls::callFunction(*player, self, ScriptAtom::undefined(), 0, false, old, root));
    link = chain().current()->scope();
    ASSERT_EQ(link->chainLength(), 3);
    EXPECT_EQ(link->next()->holder(), ScriptClipObject::forThread(*player, *root)) << "the given movie";
    EXPECT_EQ(link->next()->next()->holder(), LegacyGlobalObject::current(*player));
    EXPECT_FALSE(holds(activation(), "super")) << "SWF 5 has none";
}

// Each faulty record is the same good one with one thing changed. It has 12 bytes of fields, so it
// is 3 + 12 + 2 = 17 bytes long with its body.
TEST_F(ScriptBodiesTest, OnlyWholeDefinitionsMakeFunctions)
{
    const Bytes good = definition("f", 2, 0, {{1, "a"}}, kBody);
    struct Case {
        const char* what;
        Bytes record;
        int32_t cut;  // bytes of the record before the end given
    };
    Bytes notDefinition = good;
    notDefinition[0] = 0x96;
    Bytes longRecord = good;
    // 12 + 40 = 52 still fits the low length byte, so the high byte stays right. The block holds
    // only 14 bytes after the record's head.
    longRecord[1] = uint8_t(longRecord[1] + 40);
    Bytes shortRecord = good;
    // A length of 9 ends right after the letter of the parameter name, so the zero that closes the
    // name lies outside the record.
    shortRecord[1] = uint8_t(shortRecord[1] - 3);
    const Case cases[] = {
        {"another action", notDefinition, 0},
        {"a record longer than the block", longRecord, 0},
        {"parameters running past the record", shortRecord, 0},
        {"a block ending inside the record", good, 6},
    };
    for (const Case& c : cases) {
        Bytes all = c.record;
        root = startOn(list, "movie version 7\ndo_action hex:" + hexOf(all) + "\nframe\n", false);
        const uint8_t* image = root->image();
        const uint8_t* end = image + root->dataBlock()->length;
        const int32_t at = int32_t(std::search(image, end, all.begin(), all.end()) - image);
        // A cut of 0 stands for the whole record. With 6 the block ends among the fields, before
        // the flags are complete.
        const int32_t blockEnd = c.cut ? at + c.cut : at + int32_t(all.size());
        EXPECT_EQ(ScriptFunction::define(*player, *root, at, blockEnd), nullptr) << c.what;
    }
    root = startOn(list, "movie version 7\ndo_action hex:" + hexOf(good) + "\nframe\n", false);
    root->setSecurityContext(player->defaultSecurityContext());
    const uint8_t* image = root->image();
    const int32_t at = int32_t(std::search(image, image + root->dataBlock()->length, good.begin(), good.end()) - image);
    // Only the second body byte is missing here. Unlike a cut in the fields this still makes a
    // function, whose stored length drops from 2 to 1, and the queued block must have that length
    // too.
    ScriptFunction* function = ScriptFunction::define(*player, *root, at, at + int32_t(good.size()) - 1);
    ASSERT_NE(function, nullptr);
    kept->keep(function->toAtom());
    EXPECT_EQ(function->storedLength(), 1) << "the body takes only what the block holds";
    EXPECT_TRUE(LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 0, false, function));
    EXPECT_EQ(chain().current()->actionList()->head()->length, 1);
}

} // namespace
} // namespace coreplayer::test

namespace coreplayer::test {
namespace {

TEST_F(ScriptBodiesTest, CodeWithAScopeListResolvesAlongIt)
{
    load(7, {definition("f", 1, 0, {}, kBody)});
    ScriptPlayer* own = root;
    ScriptClipObject* ownClip = ScriptClipObject::forThread(*player, *own);
    kept->keep(ownClip->toAtom());
    ScriptObject* outer = newObject();
    ScriptObject* global = LegacyGlobalObject::current(*player);
    ASSERT_NE(global, nullptr);
    ActionContext* defining = new (gc, ActionContext::kAllocFlags) ActionContext(chain(), 0);
    chain().push(defining);
    // Built from the end again, giving outer, the movie's clip and the global object. The call
    // later puts the activation object in front, so a full chain has four entries.
    defining->setScope(ScopeLink::prepend(
        outer, ScopeLink::prepend(ownClip, ScopeLink::prepend(global, nullptr, nullptr, 0), nullptr, 0), nullptr, 0));
    ScriptFunction* function = defineLoaded()[0];
    nextLevel = 3;
    ScriptPlayer* other = startOn(list, "movie version 7\nframe\n", false);
    // A movie on the level reserved for the global object's holder, to be treated differently from
    // one on an ordinary level.
    nextLevel = LegacyGlobalObject::kHolderLevel;
    ScriptPlayer* reserved = startOn(list, "movie version 7\nframe\n", false);
    ASSERT_TRUE(LegacyCalls::callFunction(*player, nullptr, ScriptAtom::undefined(), 0, false, function));
    ScriptObject* activationObject = activation();

    ScriptObject* scope[CorePlayer::kScopeChainSize];
    struct Case {
        ScriptThread* clip;
        // The third of four entries, the only one that may change with the clip asked for.
        ScriptObject* beforeLast;
    };
    // Asking for another ordinary clip puts that clip's object in place of the captured one. For
    // the clip on the holder level the captured clip stays.
    const Case cases[] = {
        {own, ownClip},
        {other, ScriptClipObject::forThread(*player, *other)},
        {reserved, ownClip},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(player->scopeChain(c.clip, scope), 4) << c.clip->level();
        EXPECT_EQ(scope[0], activationObject);
        EXPECT_EQ(scope[1], outer);
        EXPECT_EQ(scope[2], c.beforeLast) << c.clip->level();
        EXPECT_EQ(scope[3], global);
        // A null follows the last entry, so the array needs room for one more than the count.
        EXPECT_EQ(scope[4], nullptr);
    }

    // An entry whose object went stands as the placeholder, which lookups
    // pass over.
    outer->setVariable(name("v"), ScriptAtom::fromInt(1), 0);
    // The same name on two entries with different values shows which was reached: 1 from outer,
    // and 2 once outer is gone.
    ownClip->setVariable(name("v"), ScriptAtom::fromInt(2), 0);
    ScriptAtom value = ScriptAtom::undefined();
    EXPECT_TRUE(player->getPathVariable(own, name("v"), value));
    EXPECT_EQ(value, ScriptAtom::fromInt(1));
    // The captured link stays in the list after this, so the entries keep their places and the
    // count stays the same.
    outer->teardown();
    player->scopeChain(own, scope);
    EXPECT_EQ(scope[1], player->legacy().existingScopePlaceholder());
    EXPECT_TRUE(player->getPathVariable(own, name("v"), value));
    EXPECT_EQ(value, ScriptAtom::fromInt(2));
    // No entry has a w yet, so the write has to choose where to create it.
    EXPECT_TRUE(player->setPathVariable(own, name("w"), ScriptAtom::fromInt(3)));
    EXPECT_EQ(variable(activationObject, "w"), ScriptAtom::fromInt(3)) << "set on the first live entry";
}

} // namespace
} // namespace coreplayer::test
