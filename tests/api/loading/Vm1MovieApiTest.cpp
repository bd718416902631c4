// VM1Movie: the display object of an older-engine movie's root, which
// refuses calls between the engines and lets go of its node once nothing
// reaches it.

#include <string>

#include "api/loading/Vm1MovieObject.h"
#include <optional>

#include "tests/api/EventTestSupport.h"
#include "tests/api/MessageTexts.h"
#include "tests/vm/gc/CollectorStress.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The message texts need the core that the base SetUp makes, so they are created after it and
// released before the base TearDown.
class Vm1MovieApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        texts.emplace(core);
    }

    void TearDown() override
    {
        texts.reset();
        EventApiFixture::TearDown();
    }

    // The tree's node a as the root of an older-engine movie.
    Vm1MovieObject* rootOfOlderMovie()
    {
        showTree();
        // Showing the tree may leave the node with a display object of its own. It is unbound
        // first so that the node can take the VM1Movie as its script object.
        static_cast<DisplayObjectObject*>(objectOf(a))->unbindDisplayNode();
        Vm1MovieObject* made = nullptr;
        // A script error here becomes a test failure with its text, and made stays null, which is
        // why callers check the result for null.
        const RaisedError error = raised([&] { made = Vm1MovieObject::createForNode(toplevel, a); });
        EXPECT_FALSE(error.raised) << error.text;
        return made;
    }

    std::string outcomeOf(Atom object, const char* method, std::initializer_list<Atom> arguments)
    {
        return outcome([&] { return call(object, method, arguments); });
    }

    razuvez::ByteArrayObject* newBytes()
    {
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        // The first entry is the receiver and is not counted, hence a count of 0 with an array of
        // one. The calls on the entry closure below count the same way: three entries, count 2.
        Atom argv[1] = {bytesClass->toAtom()};
        return static_cast<razuvez::ByteArrayObject*>(hold(razuvez::atomObject(bytesClass->construct(0, argv))));
    }

    std::optional<MessageTexts> texts;
};

TEST_F(Vm1MovieApiTest, CallsBetweenTheEnginesAreRefusedBeforeTheirArgumentsAreRead)
{
    Vm1MovieObject* movie = hold(rootOfOlderMovie());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->displayNode(), a);
    EXPECT_EQ(a->getScriptObject(), movie);
    const std::string refused = "Error: Error #2014: Feature is not available at this time.";
    const Atom name = core->internCString("f")->toAtom();
    struct Case {
        const char* method;
        std::initializer_list<Atom> arguments;
    };
    // Good and null arguments, and different counts, have to give the same refusal. An argument
    // check that ran first would show up as another error for the null names.
    const Case cases[] = {
        {"addCallback", {name, razuvez::nullObjectAtom}},
        {"addCallback", {razuvez::nullObjectAtom, razuvez::nullObjectAtom}},
        {"call", {name}},
        {"call", {razuvez::nullObjectAtom, razuvez::intAtom(1), razuvez::intAtom(2)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcomeOf(movie->toAtom(), c.method, c.arguments), refused) << c.method;
}

TEST_F(Vm1MovieApiTest, TheEntryForTheOtherEngineCallsARegisteredCallbackWithAmfValues)
{
    Vm1MovieObject* movie = hold(rootOfOlderMovie());
    ASSERT_NE(movie, nullptr);
    // The closure the constructor handed to the other engine's side.
    const Atom entry = hold(boundMethod(toplevel, classes::zephyl_display_VM1Movie,
                                        methods::zephyl_display_VM1Movie_private__callAS3, movie->toAtom()))
                           ->toAtom();
    const Atom name = core->internCString("max")->toAtom();
    razuvez::ByteArrayObject* data = newBytes();

    Atom argv[3] = {movie->toAtom(), name, data->toAtom()};
    // The callback table is still empty, so the name is looked up and reported as missing before
    // the data matters.
    EXPECT_EQ(outcome([&] { return razuvez::atomObject(entry)->call(2, argv); }),
              "Error: Error #2133: Callback max is not registered.");

    const Atom table = movie->callbackTable()->toAtom();
    const Atom math = toplevel->builtinClass(razuvez::builtin::classes::Math)->toAtom();
    // Any callable property of the table serves as a callback, here Math.max under the name "max".
    toplevel->setPublicProperty(table, core->internCString("max"), get(math, "max"));
    const Atom values = razuvez::ArrayClass::of(toplevel)->newArray(0)->toAtom();
    call(values, "push", {razuvez::intAtom(3), razuvez::intAtom(7)});
    call(data->toAtom(), "writeObject", {values});
    // Writing leaves the position at the end, so it is rewound for the entry to read the arguments
    // [3, 7] from the start.
    data->byteArray().setPosition(0);
    // The closure itself returns undefined. The callback's answer travels back in the same byte
    // array that brought the arguments.
    EXPECT_EQ(outcome([&] { return razuvez::atomObject(entry)->call(2, argv); }), "undefined");
    // The position is left at the end after the answer is written, so the test rewinds again
    // before it reads max(3, 7) = 7.
    EXPECT_EQ(data->byteArray().position(), data->byteArray().length());
    data->byteArray().setPosition(0);
    EXPECT_EQ(text(call(data->toAtom(), "readObject", {})), "7");

    // With the callback registered, the null data is now reached and raises the null reference
    // error.
    Atom noData[3] = {movie->toAtom(), name, razuvez::nullObjectAtom};
    EXPECT_NE(outcome([&] { return razuvez::atomObject(entry)->call(2, noData); }).find("Error #1009"), std::string::npos);
}

// Only the object's own reference keeps it: the sweep's walk finds it
// unmarked while its node is still on the stage.
TEST_F(Vm1MovieApiTest, AnUnreachableRootLosesItsNodeAtTheNextSweep)
{
    SKIP_UNDER_COLLECTOR_STRESS("the node must still be placed when the test collects");
    // The result is deliberately not passed to hold, unlike in the tests above, since a held
    // object would survive the collection.
    ASSERT_NE(rootOfOlderMovie(), nullptr);
    ASSERT_EQ(a->parent(), root);
    gc->collect(false);
    EXPECT_EQ(a->parent(), nullptr);
    // The node must forget the object too, or it would point to memory the sweep has freed.
    EXPECT_EQ(a->getScriptObject(), nullptr);
    EXPECT_EQ(childNamed(root, "a"), nullptr);
}

} // namespace
} // namespace coreplayer::api
