// The native parts of the keyboard and text events: a keyboard event's
// character and keys, and the key-press record a text event carries to its
// copies.

#include <cmath>
#include <string>
#include <utility>

#include "api/ApiIndices.h"
#include "api/events/TextEventObject.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/builtins/MethodClosure.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The events are built by calling the script classes' constructors, then cast to their native
// types to reach what script cannot see.
class InputEventNativesApiTest : public ApiCallFixture {
protected:
    TextEventObject* newTextEvent(const char* text)
    {
        razuvez::VmObject* textClass = toplevel->apiClass(classes::zephyl_events_TextEvent);
        // The slots after the receiver are the type, bubbles, cancelable and the text. The count
        // passed to construct is 4, as the receiver is left out of it.
        Atom argv[5] = {textClass->toAtom(), core->internCString("textInput")->toAtom(), razuvez::trueAtom,
                        razuvez::trueAtom, core->internCString(text)->toAtom()};
        return static_cast<TextEventObject*>(hold(razuvez::atomObject(textClass->construct(4, argv))));
    }

    TextEventObject* cloneOf(TextEventObject* event)
    {
        // The copy is made through the script method clone, so the tests cover the way a script
        // would copy an event.
        return static_cast<TextEventObject*>(hold(razuvez::atomObject(call(event->toAtom(), "clone", {}))));
    }

    // The environment a native of the event's class runs in.
    razuvez::MethodEnv* envOf(razuvez::VmObject* event, const char* method)
    {
        // Reading a method as a property gives a closure bound to the event, and the closure holds
        // the environment. The cast is unchecked, so the name has to be that of a method.
        return static_cast<razuvez::MethodClosure*>(razuvez::atomObject(get(event->toAtom(), method)))
            ->callEnvironment();
    }
};

TEST_F(InputEventNativesApiTest, ATextEventsCopyCarriesAnEqualButSeparateKeyPressRecord)
{
    // The source is longer than the part that is kept. Since no byte in it is 0, the cleared
    // remainder can be told from copied bytes.
    uint8_t keyPress[40];
    for (uint8_t i = 0; i < 40; ++i)
        keyPress[i] = uint8_t(i + 1);
    const RaisedError error = raised([&] {
        TextEventObject* typed = newTextEvent("a");
        typed->setNativeData(keyPress);
        TextEventObject* copy = cloneOf(typed);
        ASSERT_NE(copy->nativeData(), nullptr);
        // The addresses must differ while the contents match: the copy has a record of its own and
        // does not share the original's.
        EXPECT_NE(copy->nativeData(), typed->nativeData());
        EXPECT_EQ(*copy->nativeData(), *typed->nativeData());
        TextEventObject::NativeRecord expected{};
        for (size_t i = 0; i < TextEventObject::kCopiedRecordSize; ++i)
            expected[i] = keyPress[i];
        EXPECT_EQ(*copy->nativeData(), expected) << "24 bytes of the record, the rest cleared";
        EXPECT_EQ(text(get(copy->toAtom(), "text")), "a");

        TextEventObject* scripted = newTextEvent("b");
        // An event made by script has no key press behind it, and cloning does not invent an empty
        // record: the pointer stays null.
        EXPECT_EQ(cloneOf(scripted)->nativeData(), nullptr);
        // A source without a record leaves the receiver's own.
        TextEventObject::copyNativeData(copy, scripted, envOf(copy, "toString"));
        ASSERT_NE(copy->nativeData(), nullptr);
        EXPECT_EQ(*copy->nativeData(), expected);
    });
    EXPECT_FALSE(error.raised) << error.text;
}

TEST_F(InputEventNativesApiTest, AKeyboardEventKeepsItsCharacterAndKeysInItsNativePart)
{
    razuvez::VmObject* keyClass = toplevel->apiClass(classes::zephyl_events_KeyboardEvent);
    const RaisedError error = raised([&] {
        Atom argv[2] = {keyClass->toAtom(), core->internCString("keyUp")->toAtom()};
        const Atom plain = hold(razuvez::atomObject(keyClass->construct(1, argv)))->toAtom();
        // With just a type given, the event bubbles, cannot be cancelled and has zero codes. The
        // phase reads 2 although it was never dispatched.
        EXPECT_EQ(text(call(plain, "toString", {})),
                  "[KeyboardEvent type=\"keyUp\" bubbles=true cancelable=false eventPhase=2 charCode=0 keyCode=0 "
                  "keyLocation=0 ctrlKey=false altKey=false shiftKey=false controlKey=false commandKey=false]");
        for (const char* name : {"ctrlKey", "altKey", "shiftKey", "commandKey"}) {
            toplevel->setPublicProperty(plain, core->internCString(name), razuvez::trueAtom);
            EXPECT_EQ(text(get(plain, name)), "true") << name;
        }
        toplevel->setPublicProperty(plain, core->internCString("charCode"), razuvez::intAtom(97));
        EXPECT_EQ(text(get(plain, "charCode")), "97");
        // The clone is made after the character code was changed, so it has to carry the current
        // value and not the one from construction.
        EXPECT_EQ(text(get(call(plain, "clone", {}), "charCode")), "97");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

TEST_F(InputEventNativesApiTest, ACursorsHotSpotIsCopiedBothWaysAndItsFrameRateIsNeverNegative)
{
    razuvez::VmObject* cursorClass = toplevel->apiClass(classes::zephyl_ui_MouseCursorData);
    razuvez::VmObject* pointClass = toplevel->apiClass(classes::zephyl_geom_Point);
    const RaisedError error = raised([&] {
        // The array has room for the two coordinates because it is reused for the Point below. The
        // cursor itself takes no arguments, so just slot 0 is read.
        Atom argv[3] = {cursorClass->toAtom()};
        const Atom cursor = hold(razuvez::atomObject(cursorClass->construct(0, argv)))->toAtom();
        razuvez::String* frameRate = core->internCString("frameRate");
        // A negative rate and NaN both read back as 0, while a fraction such as 0.5 is kept and
        // not rounded.
        const std::pair<double, const char*> rates[] = {{-5, "0"}, {0.5, "0.5"}, {0, "0"}, {NAN, "0"}, {30, "30"}};
        for (const auto& [rate, readBack] : rates) {
            toplevel->setPublicProperty(cursor, frameRate, core->atomFromDouble(rate));
            EXPECT_EQ(text(get(cursor, "frameRate")), readBack) << rate;
        }

        EXPECT_EQ(text(get(get(cursor, "hotSpot"), "x")), "0");
        argv[0] = pointClass->toAtom();
        argv[1] = razuvez::intAtom(3);
        argv[2] = razuvez::intAtom(4);
        const Atom point = hold(razuvez::atomObject(pointClass->construct(2, argv)))->toAtom();
        razuvez::String* hotSpot = core->internCString("hotSpot");
        toplevel->setPublicProperty(cursor, hotSpot, point);
        // The source point is changed after it was assigned. The cursor must still answer 3 at the
        // end, which shows that the setter took the coordinates and not the object.
        toplevel->setPublicProperty(point, core->internCString("x"), razuvez::intAtom(8));
        const Atom read = get(cursor, "hotSpot");
        EXPECT_NE(read, point);
        EXPECT_NE(get(cursor, "hotSpot"), read) << "a new Point each read";
        // This is the other direction: writing 9 to a point that was read out must not reach the
        // cursor, whose y stays 4.
        toplevel->setPublicProperty(read, core->internCString("y"), razuvez::intAtom(9));
        EXPECT_EQ(text(get(get(cursor, "hotSpot"), "x")) + "," + text(get(get(cursor, "hotSpot"), "y")), "3,4");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

TEST_F(InputEventNativesApiTest, ANullHotSpotIsRefusedAndChangesNothing)
{
    razuvez::VmObject* cursorClass = toplevel->apiClass(classes::zephyl_ui_MouseCursorData);
    razuvez::VmObject* pointClass = toplevel->apiClass(classes::zephyl_geom_Point);
    razuvez::String* hotSpot = core->internCString("hotSpot");
    // It is declared outside the lambdas because the setup and the refused assignment run in
    // separate ones. That way an error raised by the setup is not taken for the expected one.
    Atom cursor = razuvez::undefinedAtom;
    const RaisedError made = raised([&] {
        Atom argv[3] = {cursorClass->toAtom()};
        cursor = hold(razuvez::atomObject(cursorClass->construct(0, argv)))->toAtom();
        argv[0] = pointClass->toAtom();
        argv[1] = razuvez::intAtom(3);
        argv[2] = razuvez::intAtom(4);
        // A known value is stored first, so that an unchanged hot spot can be told from one reset
        // to its initial 0.
        toplevel->setPublicProperty(cursor, hotSpot, pointClass->construct(2, argv));
    });
    ASSERT_FALSE(made.raised) << made.text;
    const RaisedError refused = raised([&] { toplevel->setPublicProperty(cursor, hotSpot, razuvez::nullObjectAtom); });
    EXPECT_EQ(refused.text, "TypeError: Error #2007");
    // The refusal has to come before anything is written, so both coordinates still read 3 and 4.
    EXPECT_EQ(text(get(get(cursor, "hotSpot"), "x")) + "," + text(get(get(cursor, "hotSpot"), "y")), "3,4");
}

} // namespace
} // namespace coreplayer::api
