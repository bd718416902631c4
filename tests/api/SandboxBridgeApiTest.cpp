// The sandbox bridge between two toplevels of their own: what code of one
// side does through the proxy of a bridge object of the other, and the
// Security natives the proxy functions copy through. Nothing of the far
// side reaches the near one: values arrive as copies made for it.

#include <csetjmp>
#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/SandboxBridgeProxy.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/Multiname.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Puts a second toplevel, far, beside the fixture's own toplevel on one core and checks what
// crosses between them. A test builds a bridge object on the far side, wraps it with proxyOf for
// the near side, then reads, calls, enumerates or writes through the proxy. Where a value came
// from is judged by sideOf, which compares toplevel pointers, not contents. The later tests repeat
// this with a loaded block on either side, whose methods are the plain functions below, bound by
// name in SetUp. Those tests share doorEchoArgumentSide, which has to be cleared before a call
// whose effect on it is checked.
class SandboxBridgeApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        // The base SetUp has to run first, since the sandbox is created through its player. The
        // movie is built in place because the far toplevel is given its address.
        farMovie.emplace(sandbox("http://b.example/far.swf", 0));
        const RaisedError error = raised([&] { far = hold(core->makePlayerToplevel(&*farMovie, 29)); });
        ASSERT_FALSE(error.raised) << error.text;
        // The premise of the sideOf checks: with one shared toplevel, a value handed over uncopied
        // would pass them too.
        ASSERT_NE(far, toplevel);
    }

    // A plain object of the toplevel with the properties.
    Atom objectOf(razuvez::Toplevel* side, std::initializer_list<std::pair<const char*, Atom>> properties)
    {
        // Constructing through the side's own Object class is what makes the result belong to that
        // side.
        razuvez::VmObject* objectClass = side->builtinClass(razuvez::Toplevel::kObjectClassId);
        // Slot 0 of argv is the receiver, here the class itself, and argc leaves it out. A
        // construct without arguments therefore passes a count of 0 with an array of one.
        Atom argv[1] = {objectClass->toAtom()};
        const Atom made = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
        for (const auto& [name, value] : properties)
            side->setPublicProperty(made, core->internCString(name), value);
        return made;
    }

    // JSON's parse and stringify serve as ready functions of the far side, so these tests need no
    // block loaded there.
    Atom farJson(const char* member)
    {
        return far->getPublicProperty(far->builtinClass(razuvez::builtin::classes::JSON)->toAtom(),
                                      core->internCString(member));
    }

    // The proxy is made for the near toplevel whatever side the bridge is of. The bridge must be
    // an object atom, because it is unwrapped without a check.
    Atom proxyOf(Atom bridge)
    {
        return hold(SandboxBridgeProxy::make(toplevel, razuvez::atomObject(bridge)))->toAtom();
    }

    // Valid for object atoms only; tests assert isObjectAtom first where a failure could leave
    // undefined or a primitive.
    razuvez::Toplevel* sideOf(Atom value) { return razuvez::atomObject(value)->toplevel(); }

    std::optional<CallerMovie> farMovie;
    PlayerToplevel* far = nullptr;
};

TEST_F(SandboxBridgeApiTest, AProxyIgnoresWritesAndRefusesDeletes)
{
    const Atom bridge = objectOf(far, {{"n", razuvez::intAtom(3)}});
    const Atom proxy = proxyOf(bridge);
    // One write goes to a name the bridge has and one to a name it lacks, as changing and adding
    // are separate ways to alter an object.
    toplevel->setPublicProperty(proxy, core->internCString("n"), razuvez::intAtom(9));
    toplevel->setPublicProperty(proxy, core->internCString("added"), razuvez::intAtom(1));
    // Read from the bridge itself, to show that the writes did not reach the far object. The last
    // line of the test reads through the proxy, to show that it did not keep the 9 for itself
    // either.
    EXPECT_EQ(text(get(bridge, "n")), "3");
    EXPECT_EQ(get(bridge, "added"), razuvez::undefinedAtom);
    razuvez::VmObject* seen = razuvez::atomObject(proxy);
    const razuvez::Multiname n(core->publicNamespaceForCurrentApi(), core->internCString("n"));
    // A refused delete answers false and raises nothing, and the name must still be found
    // afterwards.
    EXPECT_FALSE(seen->deleteByName(&n));
    EXPECT_TRUE(seen->hasByName(&n));
    EXPECT_EQ(text(get(proxy, "n")), "3");
}

TEST_F(SandboxBridgeApiTest, AFunctionReadAcrossIsCalledWithCopiesAndAnswersACopy)
{
    const Atom bridge = objectOf(far, {{"parse", farJson("parse")}, {"stringify", farJson("stringify")}});
    const Atom proxy = proxyOf(bridge);
    const Atom parse = get(proxy, "parse");
    ASSERT_TRUE(razuvez::isObjectAtom(parse));
    EXPECT_EQ(sideOf(parse), toplevel) << "a function of the reading side";
    // The function is called with no receiver, so slot 0 is null and the count of 1 covers just
    // the JSON text.
    Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("{\"a\":{\"b\":2}}")->toAtom()};
    Atom parsed = razuvez::undefinedAtom;
    const RaisedError error = raised([&] { parsed = razuvez::atomObject(parse)->call(1, argv); });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(sideOf(parsed), toplevel);
    // The nested object is checked as well as the outer one: a shallow copy would pass the line
    // above and still leave a far object under "a".
    EXPECT_EQ(sideOf(get(parsed, "a")), toplevel);
    EXPECT_EQ(text(get(get(parsed, "a"), "b")), "2");

    // An object handed across arrives as an equal object of the far side.
    const Atom local = objectOf(toplevel, {{"k", core->internCString("v")->toAtom()}});
    // The far stringify can print k and v only if the properties came across with the object.
    EXPECT_EQ(outcome([&] { return call(proxy, "stringify", {local}); }), "{\"k\":\"v\"}");
}

TEST_F(SandboxBridgeApiTest, AFarSideErrorArrivesAsANewErrorOfTheCallingSide)
{
    const Atom bridge = objectOf(far, {{"parse", farJson("parse")}});
    const Atom proxy = proxyOf(bridge);
    razuvez::TryFrame frame;
    // The frame is entered before setjmp, and a raise in the call below comes back through its
    // jump buffer into the else branch.
    frame.enter(core);
    // Assigned only after the jump has landed, so its value does not depend on what setjmp
    // preserves of locals.
    Atom thrown = razuvez::undefinedAtom;
    if (setjmp(frame.jmpbuf()) == 0) {
        // A call of the proxy's property, as a call expression makes it.
        Atom argv[2] = {proxy, core->internCString("{")->toAtom()};
        const razuvez::Multiname parse(core->publicNamespaceForCurrentApi(), core->internCString("parse"));
        // The lone brace is incomplete JSON, which makes the far parse raise.
        razuvez::atomObject(proxy)->callByName(&parse, 1, argv);
        // FAIL returns from the test body, so the frame must be left before it.
        frame.leave();
        FAIL() << "the far side's parse should fail";
    } else {
        // The record is fetched while the frame is still entered; resuming and leaving follow in
        // that order.
        razuvez::ExceptionRecord* record = core->currentException();
        frame.resumeInCatch();
        frame.leave();
        thrown = record->value();
    }
    ASSERT_TRUE(razuvez::isObjectAtom(thrown));
    EXPECT_EQ(sideOf(thrown), toplevel);
    EXPECT_TRUE(isBuiltinInstance(thrown, razuvez::builtin::classes::Error, toplevel));
}

// A function read off the proxy first, then called, throws no far-side
// object either: the caller's own error, whose constructor is its own.
TEST_F(SandboxBridgeApiTest, AFunctionReadAcrossThenCalledThrowsACopyOfTheFarSideError)
{
    const Atom bridge = objectOf(far, {{"parse", farJson("parse")}});
    const Atom parse = get(proxyOf(bridge), "parse");
    ASSERT_TRUE(razuvez::isObjectAtom(parse));
    Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("{")->toAtom()};
    Atom thrown = razuvez::undefinedAtom;
    // runCatching answers false when the body raised and puts the raised value in thrown. This
    // covers the path where the proxy is no longer the receiver of the call.
    const bool ok = runCatching(core, [&] { razuvez::atomObject(parse)->call(1, argv); }, thrown);
    ASSERT_FALSE(ok) << "the far side's parse should fail";
    ASSERT_TRUE(razuvez::isObjectAtom(thrown));
    EXPECT_EQ(sideOf(thrown), toplevel);
    EXPECT_TRUE(isBuiltinInstance(thrown, razuvez::builtin::classes::Error, toplevel));
    // Code holding the error can get from it to its class, so an error of the near side with a far
    // constructor would still hand out a far object.
    const Atom constructor = get(thrown, "constructor");
    ASSERT_TRUE(razuvez::isObjectAtom(constructor));
    EXPECT_EQ(sideOf(constructor), toplevel);
}

// A for-each loop over the proxy gets what reads would: copies.
TEST_F(SandboxBridgeApiTest, EnumeratingAProxyHandsOutCopies)
{
    const Atom inner = objectOf(far, {{"a", razuvez::intAtom(1)}});
    const Atom bridge = objectOf(far, {{"o", inner}});
    razuvez::VmObject* proxy = razuvez::atomObject(proxyOf(bridge));
    int32_t seen = 0;
    // Index 0 both starts the walk and ends it: nextIndex(0) gives the first property, and a
    // result of 0 means there are no more.
    for (int32_t index = proxy->nextIndex(0); index != 0; index = proxy->nextIndex(index)) {
        EXPECT_EQ(text(proxy->nameAtIndex(index)), "o");
        const Atom value = proxy->valueAtIndex(index);
        ASSERT_TRUE(razuvez::isObjectAtom(value));
        // Compared with the far object itself, since equal contents alone would not tell a copy
        // from the original.
        EXPECT_NE(value, inner);
        EXPECT_EQ(sideOf(value), toplevel);
        EXPECT_EQ(text(get(value, "a")), "1");
        ++seen;
    }
    // Without the count, a proxy that enumerated nothing would skip the loop and pass.
    EXPECT_EQ(seen, 1);
}

TEST_F(SandboxBridgeApiTest, TheSecurityNativesCopyIntoTheSideTheirObjectNames)
{
    const Atom security = apiClassAtom(classes::zephyl_system_Security);
    // Left empty on purpose of its use: the first argument tells the natives which side to copy
    // for, and its properties play no part in the checks.
    const Atom farSide = objectOf(far, {});
    const Atom local = objectOf(toplevel, {{"x", razuvez::intAtom(4)}});
    // The array and its object element both have to become far objects, while the 5 keeps its
    // value.
    const Atom copied = call(security, "duplicateSandboxBridgeInputArguments", {farSide, array({local, razuvez::intAtom(5)})});
    ASSERT_TRUE(razuvez::isObjectAtom(copied));
    EXPECT_EQ(sideOf(copied), far);
    const Atom first = razuvez::atomObject(copied)->getByIndex(0);
    EXPECT_EQ(sideOf(first), far);
    EXPECT_EQ(text(get(first, "x")), "4");
    EXPECT_EQ(text(razuvez::atomObject(copied)->getByIndex(1)), "5");

    // The far copy is sent home with a near object naming the side. The result is a third object:
    // x is still 4 after two copies, but the identity of local is not restored.
    const Atom back = call(security, "duplicateSandboxBridgeOutputArgument", {local, first});
    EXPECT_EQ(sideOf(back), toplevel);
    EXPECT_NE(back, local);
    EXPECT_EQ(text(get(back, "x")), "4");

    const Atom huge = array({});
    // Only the length is raised and no element is stored, so the refusal below comes from the
    // length alone.
    razuvez::atomObject(huge)->asArrayObject()->setLengthProperty(536870912u);
    EXPECT_EQ(text(call(security, "duplicateSandboxBridgeInputArguments", {farSide, huge})), "null");
    // A number belongs to no toplevel and so names no side to copy for; both natives answer null
    // to that.
    EXPECT_EQ(text(call(security, "duplicateSandboxBridgeInputArguments", {razuvez::intAtom(1), array({})})), "null");
    EXPECT_EQ(text(call(security, "duplicateSandboxBridgeOutputArgument", {razuvez::intAtom(1), local})), "null");
}

// Each side's code comes from a block of its own, loaded into a domain of
// its own under its own toplevel: the far side's Door, whose instance is
// the bridge, and the near side's Near, whose methods use the proxy as a
// movie's code would.
constexpr const char* kFarDoorBlock = R"(
package {
    public class Door {
        public function Door();
        public function echo(value:*):*;
        public function fail():*;
    }
}
)";

// The door parameters are untyped, so a proxy can be passed where this block knows no Door class.
// The bodies are supplied in SetUp under names such as Near_cross.
constexpr const char* kNearCallerBlock = R"(
package {
    public class Near {
        public function Near();
        public function cross(door:*, value:*):*;
        public function readThenCall(door:*, value:*):*;
        public function failAcross(door:*):*;
    }
}
)";

// The toplevel of the value the far side's echo was last handed.
razuvez::Toplevel* doorEchoArgumentSide = nullptr;

// Script initializer shared by both blocks. It defines class 0, which works for both because
// either block declares a single class. The global goes on the scope stack first, and the class is
// then defined on it, where instanceOf looks it up.
razuvez::Atom defineBlockClasses(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

// Answers a new object of its own side holding what it was given.
razuvez::Atom doorEcho(razuvez::VmObject*, razuvez::Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Recorded on entry, so it tells what the far code itself received. A value that is no object,
    // such as 4, leaves null here.
    doorEchoArgumentSide = razuvez::isObjectAtom(value) ? razuvez::atomObject(value)->toplevel() : nullptr;
    return frame.newObject({{"got", value}});
}

// Throws an Error of its own side with an enumerable property.
razuvez::Atom doorFail(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom message = frame.toAtom(frame.toString(razuvez::intAtom(7)));
    // Error is looked up through this method's own environment, which is what makes the thrown
    // object one of the far side.
    const razuvez::Atom error = frame.construct(frame.getLex(frame.publicName("Error")), message);
    // Set as a dynamic property after construction, so it can arrive with the near error only if
    // the error's enumerable properties are copied too.
    frame.setProperty(frame.publicName("code"), error, razuvez::intAtom(7));
    // Control does not come back from the throw, hence no return value.
    frame.throwValue(error);
}

razuvez::Atom nearCross(razuvez::VmObject*, razuvez::Atom door, razuvez::Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Lookup and call are one step here, with the proxy as receiver.
    return frame.callProperty(frame.publicName("echo"), door, value);
}

razuvez::Atom nearReadThenCall(razuvez::VmObject*, razuvez::Atom door, razuvez::Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The lookup yields a function that is then called with a null receiver, so the copying has to
    // be done by that function and cannot rely on the proxy being the receiver.
    const razuvez::Atom echo = frame.getProperty(frame.publicName("echo"), door);
    return frame.call(echo, razuvez::nullObjectAtom, value);
}

razuvez::Atom nearFailAcross(razuvez::VmObject*, razuvez::Atom door, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Nothing is caught here, so the error passes through this method to callNear.
    return frame.callProperty(frame.publicName("fail"), door);
}

class SandboxBridgeBlocksTest : public SandboxBridgeApiTest {
protected:
    void SetUp() override
    {
        SandboxBridgeApiTest::SetUp();
        doorEchoArgumentSide = nullptr;
        // Keys are the class name and the method name joined by an underscore. The casts erase the
        // signatures, so a function must match its declaration by hand: receiver, the declared
        // parameters, then the environment. For echo(value:*) that gives doorEcho(receiver, value,
        // env).
        const std::map<std::string, const void*> farCode = {
            {"Far_init", reinterpret_cast<const void*>(&defineBlockClasses)},
            {"Door_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Door_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"Door_echo", reinterpret_cast<const void*>(&doorEcho)},
            {"Door_fail", reinterpret_cast<const void*>(&doorFail)},
        };
        const std::map<std::string, const void*> nearCode = {
            {"Near_init", reinterpret_cast<const void*>(&defineBlockClasses)},
            {"Near_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Near_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"Near_cross", reinterpret_cast<const void*>(&nearCross)},
            {"Near_readThenCall", reinterpret_cast<const void*>(&nearReadThenCall)},
            {"Near_failAcross", reinterpret_cast<const void*>(&nearFailAcross)},
        };
        razuvez::VmObject* farGlobal = nullptr;
        razuvez::VmObject* nearGlobal = nullptr;
        // Loading runs inside raised, so a script error becomes the text of the assertion below.
        // The globals start as null to show a load that did not answer.
        const RaisedError error = raised([&] {
            farGlobal = farBlock.load(far, "Far.decl", kFarDoorBlock, farCode, 0, core->apiDomainEnv());
            nearGlobal = nearBlock.load(toplevel, "Near.decl", kNearCallerBlock, nearCode, 0, core->apiDomainEnv());
        });
        ASSERT_FALSE(error.raised) << error.text;
        ASSERT_NE(farGlobal, nullptr);
        ASSERT_NE(nearGlobal, nullptr);
        // The classes are found on the global of their own block, so this has to follow the loads
        // and their checks.
        door = instanceOf(hold(farGlobal)->toAtom(), "Door");
        nearCaller = instanceOf(hold(nearGlobal)->toAtom(), "Near");
        ASSERT_EQ(sideOf(door), far);
        ASSERT_EQ(sideOf(nearCaller), toplevel);
    }

    Atom instanceOf(Atom global, const char* className)
    {
        const Atom classValue = get(global, className);
        Atom argv[1] = {classValue};
        return hold(razuvez::atomObject(razuvez::atomObject(classValue)->construct(0, argv)))->toAtom();
    }

    // The near side's method called with the arguments; its answer or the
    // value it threw.
    bool callNear(const char* method, std::initializer_list<Atom> arguments, Atom& answer)
    {
        Atom thrown = razuvez::undefinedAtom;
        // On a raise, answer is overwritten with the thrown value, so a test can print the error
        // with text(answer) when the call was meant to succeed.
        if (runCatching(core, [&] { answer = call(nearCaller, method, arguments); }, thrown))
            return true;
        answer = thrown;
        return false;
    }

    razuvez::CompiledBlock farBlock;
    razuvez::CompiledBlock nearBlock;
    Atom door = razuvez::undefinedAtom;
    Atom nearCaller = razuvez::undefinedAtom;
};

TEST_F(SandboxBridgeBlocksTest, TheNearBlocksCallsReachTheFarBlocksBridgeWithCopiesBothWays)
{
    const Atom proxy = proxyOf(door);
    const Atom local = objectOf(toplevel, {{"k", core->internCString("v")->toAtom()}});
    for (const char* method : {"cross", "readThenCall"}) {
        SCOPED_TRACE(method);
        // Cleared again for the second method, which could otherwise pass on the value the first
        // one left.
        doorEchoArgumentSide = nullptr;
        Atom answer = razuvez::undefinedAtom;
        ASSERT_TRUE(callNear(method, {proxy, local}, answer)) << text(answer);
        EXPECT_EQ(doorEchoArgumentSide, far) << "the far side is handed a copy of its own";
        ASSERT_TRUE(razuvez::isObjectAtom(answer));
        EXPECT_EQ(sideOf(answer), toplevel) << "the answer is a copy of the calling side";
        // This object was copied twice: into the far side as the argument, then back as part of
        // the answer that holds it.
        const Atom got = get(answer, "got");
        ASSERT_TRUE(razuvez::isObjectAtom(got));
        EXPECT_NE(got, local) << "equal, not identical";
        EXPECT_EQ(sideOf(got), toplevel);
        EXPECT_EQ(text(get(got, "k")), "v");
    }
}

TEST_F(SandboxBridgeBlocksTest, AFarBlocksErrorArrivesAsANewErrorWithItsEnumerableProperties)
{
    const Atom proxy = proxyOf(door);
    Atom thrown = razuvez::undefinedAtom;
    ASSERT_FALSE(callNear("failAcross", {proxy}, thrown)) << "the far side's fail should raise";
    ASSERT_TRUE(razuvez::isObjectAtom(thrown));
    EXPECT_EQ(sideOf(thrown), toplevel);
    EXPECT_TRUE(isBuiltinInstance(thrown, razuvez::builtin::classes::Error, toplevel));
    // doorFail set the number 7, read here as text from the near copy.
    EXPECT_EQ(text(get(thrown, "code")), "7");
}

TEST_F(SandboxBridgeBlocksTest, TheNearBlockCannotWriteThroughTheProxy)
{
    const Atom proxy = proxyOf(door);
    // Had the write landed, echo would be the number 1 and the call below would raise.
    toplevel->setPublicProperty(proxy, core->internCString("echo"), razuvez::intAtom(1));
    Atom answer = razuvez::undefinedAtom;
    ASSERT_TRUE(callNear("cross", {proxy, razuvez::intAtom(4)}, answer)) << text(answer);
    EXPECT_EQ(text(get(answer, "got")), "4") << "the far side's echo is still there";
}

} // namespace
} // namespace coreplayer::api
