// The samples of a touch's path and the tool buttons a touch event keeps:
// samples go in and out of a ByteArray as floats, the player's own mapped
// to the stage root's pixels on the first read, and a copy of an event
// carries a copy of its samples.

#include <cmath>
#include <string>

#include "api/ApiIndices.h"
#include "api/events/TouchEventObject.h"
#include "player/display/DisplayList.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Builds touch events from ByteArrays of floats, reads their samples back as text and checks the
// tool button mask. Floats are written into a buffer, handed to the event by its constructor or by
// setSamples, and copied out by getSamples into another buffer. Three floats make one sample.
// Reading starts at a buffer's current position, so the helpers rewind a buffer after filling it
// and before turning it into text.
class TouchEventSamplesApiTest : public ApiCallFixture {
protected:
    Atom number(double value) { return core->atomFromDouble(value); }

    razuvez::ByteArrayObject* newBytes(std::initializer_list<double> floats = {})
    {
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        Atom argv[1] = {bytesClass->toAtom()};
        // Held because the calls that follow may allocate, and nothing else refers to the new
        // buffer yet.
        auto* bytes = static_cast<razuvez::ByteArrayObject*>(hold(razuvez::atomObject(bytesClass->construct(0, argv))));
        for (double value : floats)
            call(bytes->toAtom(), "writeFloat", {number(value)});
        // Writing leaves the position at the end; without the rewind an event would find nothing
        // left to read.
        bytes->byteArray().setPosition(0);
        return bytes;
    }

    // A touch event of the given samples (null for none).
    TouchEventObject* newTouch(razuvez::ByteArrayObject* samples)
    {
        razuvez::VmObject* touchClass = toplevel->apiClass(classes::zephyl_events_TouchEvent);
        const Atom no = razuvez::falseAtom;
        // The class sits in slot 0 and the samples come last. The 20 slots therefore make 19
        // arguments, the number given to construct.
        Atom argv[20] = {touchClass->toAtom(), core->internCString("touchMove")->toAtom(), razuvez::trueAtom, no,
                         razuvez::intAtom(1), no, number(0), number(0), number(0), number(0), number(0),
                         razuvez::nullObjectAtom, no, no, no, no, no, number(0),
                         core->internCString("unknown")->toAtom(),
                         samples ? samples->toAtom() : razuvez::nullObjectAtom};
        return static_cast<TouchEventObject*>(hold(razuvez::atomObject(touchClass->construct(19, argv))));
    }

    // What getSamples answered, then the floats it left in the buffer.
    std::string samplesOf(TouchEventObject* event)
    {
        // A fresh buffer for each read, so the text holds this call's floats only: one sample
        // gives "1: 1.5 -2.25 0.5", none gives "0:".
        razuvez::ByteArrayObject* out = newBytes();
        const std::string count = text(call(event->toAtom(), "getSamples", {out->toAtom()}));
        return count + ":" + floatsOf(out);
    }

    std::string floatsOf(razuvez::ByteArrayObject* bytes)
    {
        std::string floats;
        bytes->byteArray().setPosition(0);
        // Four bytes are one float, and readFloat moves the position on. A rest shorter than that
        // ends the loop instead of raising an error: 6 bytes give one float.
        while (bytes->byteArray().position() + 4 <= bytes->byteArray().length())
            floats += " " + text(call(bytes->toAtom(), "readFloat", {}));
        return floats;
    }

    // The private setSamples, called as the constructor calls it.
    void setSamples(TouchEventObject* event, razuvez::ByteArrayObject* bytes)
    {
        // The native function needs a method environment, so it borrows the one of the public
        // getSamples, taken from its closure.
        razuvez::MethodEnv* env =
            static_cast<razuvez::MethodClosure*>(razuvez::atomObject(get(event->toAtom(), "getSamples")))
                ->callEnvironment();
        TouchEventObject::setSamples(event, bytes, env);
    }
};

TEST_F(TouchEventSamplesApiTest, ANullBufferIsRefusedBothWays)
{
    // The constructor accepts null as no samples, while a direct call of getSamples or setSamples
    // with null raises an error.
    TouchEventObject* event = newTouch(nullptr);
    const RaisedError read = raised([&] { call(event->toAtom(), "getSamples", {razuvez::nullObjectAtom}); });
    EXPECT_EQ(read.text, "TypeError: Error #2007");
    const RaisedError write = raised([&] { setSamples(event, nullptr); });
    EXPECT_EQ(write.text, "TypeError: Error #2007");
}

TEST_F(TouchEventSamplesApiTest, SamplesSetByScriptComeBackUnchanged)
{
    RaisedError error = raised([&] {
        // These values are exact in 32-bit floats, so the text comes back without rounding digits.
        TouchEventObject* event = newTouch(newBytes({1.5, -2.25, 0.5}));
        EXPECT_EQ(samplesOf(event), "1: 1.5 -2.25 0.5");
        EXPECT_EQ(samplesOf(event), "1: 1.5 -2.25 0.5") << "script's samples are never mapped";
        // A trailing part of a float is no sample.
        setSamples(event, newBytes({1, 2, 3, 4, 5, 6}));
        // The new samples replace the old one: the count is 2, not 3.
        EXPECT_EQ(samplesOf(event), "2: 1 2 3 4 5 6");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

TEST_F(TouchEventSamplesApiTest, ReadingEmptiesTheBufferUnlessAppending)
{
    RaisedError error = raised([&] {
        // The buffer starts with 8 bytes, to show that it is emptied even when the event has no
        // samples to write.
        razuvez::ByteArrayObject* out = newBytes({7, 8});
        EXPECT_EQ(text(call(newTouch(nullptr)->toAtom(), "getSamples", {out->toAtom(), razuvez::falseAtom})), "0");
        EXPECT_EQ(out->byteArray().length(), 0u);
        EXPECT_EQ(out->byteArray().position(), 0u);

        out = newBytes({7});
        // Position 4 is the end of the single float, so the appended sample lands after the 7. The
        // answer counts only the sample written, not what the buffer already held.
        out->byteArray().setPosition(4);
        TouchEventObject* event = newTouch(newBytes({1, 2, 3}));
        EXPECT_EQ(text(call(event->toAtom(), "getSamples", {out->toAtom(), razuvez::trueAtom})), "1");
        EXPECT_EQ(floatsOf(out), " 7 1 2 3");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

TEST_F(TouchEventSamplesApiTest, ABufferReadPastItsEndRaisesItsEndOfFileError)
{
    razuvez::ByteArrayObject* bytes = newBytes({1, 2, 3});
    // Three floats are 12 bytes. Read from position 4, the first two come from 4 and 8, and the
    // third would need bytes 12 to 15, past the end. The position is not rewound for the caller,
    // so the constructor raises.
    bytes->byteArray().setPosition(4);
    const RaisedError error = raised([&] { newTouch(bytes); });
    EXPECT_EQ(error.text, "Error: Error #2030");
}

TEST_F(TouchEventSamplesApiTest, ACloneCarriesACopyOfTheSamples)
{
    RaisedError error = raised([&] {
        TouchEventObject* event = newTouch(newBytes({1, 2, 3, 4, 5, 6}));
        auto* copy = static_cast<TouchEventObject*>(hold(razuvez::atomObject(call(event->toAtom(), "clone", {}))));
        // Changes the original after cloning: the copy must still give its two samples while the
        // original gives the new one.
        setSamples(event, newBytes({9, 9, 9}));
        EXPECT_EQ(samplesOf(copy), "2: 1 2 3 4 5 6");
        EXPECT_EQ(samplesOf(event), "1: 9 9 9");
        // An event without samples must clone as well, and its copy answers 0.
        auto* empty = static_cast<TouchEventObject*>(
            hold(razuvez::atomObject(call(newTouch(nullptr)->toAtom(), "clone", {}))));
        EXPECT_EQ(samplesOf(empty), "0:");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

// The player's samples are in its pointer twips; the stage root of a list
// without a view sits at the pointer's origin.
TEST_F(TouchEventSamplesApiTest, ThePlayersSamplesAreMappedToTheStageRootOnce)
{
    // The mapping needs a main display list, so the test installs one and holds it while the
    // player uses it.
    DisplayList* list = hold(DisplayList::create(player));
    player->setMainDisplayList(list);
    RaisedError error = raised([&] {
        TouchEventObject* event = newTouch(nullptr);
        // The first two values of each sample are divided by 20 and the third is left alone: 2000
        // and 1010 become 100 and 50.5, -40 becomes -2, while 0.5 and 1 stay.
        event->takePlayerSamples({2000, 1010, 0.5f, -40, 0, 1});
        EXPECT_EQ(samplesOf(event), "2: 100 50.5 0.5 -2 0 1");
        // The second read must match the first. Mapping again would turn 100 into 5.
        EXPECT_EQ(samplesOf(event), "2: 100 50.5 0.5 -2 0 1");
    });
    // Placed outside the wrapped block so that the player lets go of the list even if a call
    // raised.
    player->setMainDisplayList(nullptr);
    EXPECT_FALSE(error.raised) << error.text;
}

TEST_F(TouchEventSamplesApiTest, AToolButtonIndexWrapsAt32OverAnEightBitMask)
{
    struct ButtonCase {
        uint8_t mask;
        int32_t index;
        bool down;
    };
    // The low five bits of the index choose the bit: 33 and -31 both become 1, 39 becomes 7, and
    // -32 becomes 0. Indices that wrap to 8 through 31, such as -1, which becomes 31, lie above
    // the 8-bit mask and read as up even when it is 0xFF.
    const ButtonCase cases[] = {
        {0x02, 1, true},   {0x02, 33, true},  {0x02, 0, false},  {0x02, -31, true},
        {0x80, 7, true},   {0x80, 39, true},  {0x80, -1, false}, {0xFF, 8, false},
        {0xFF, 31, false}, {0xFF, -32, true},
    };
    TouchEventObject* event = newTouch(nullptr);
    for (const ButtonCase& buttonCase : cases) {
        // The mask is written straight into the native field, so one event can serve all cases.
        event->toolButtons = buttonCase.mask;
        const Atom down = call(event->toAtom(), "isToolButtonDown", {razuvez::intAtom(buttonCase.index)});
        // The cast to int prints the mask as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(down, razuvez::booleanAtom(buttonCase.down)) << int(buttonCase.mask) << " " << buttonCase.index;
    }
}

} // namespace
} // namespace coreplayer::api
