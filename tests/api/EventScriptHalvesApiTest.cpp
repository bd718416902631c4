// The script halves of the pointer, sensor, invocation, media and device
// events as script sees them: what a constructor stores, what toString
// prints, and what a clone carries, one table per family.

#include <string>
#include <utility>
#include <vector>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A constructor argument as script would write it.
struct Value {
    enum Kind { kText, kBoolean, kNumber, kNull } kind;
    const char* text = nullptr;
    double number = 0;
};

Value s(const char* text) { return {Value::kText, text}; }
Value b(bool on) { return {Value::kBoolean, nullptr, on ? 1.0 : 0.0}; }
Value n(double number) { return {Value::kNumber, nullptr, number}; }
const Value null{Value::kNull};

struct HalfCase {
    const char* label;
    uint32_t classId;
    std::vector<Value> arguments;
    // toString of the event, then of its clone ("" when it prints the same).
    std::string printed;
    std::string clonePrinted;
    // Properties read by name, as "name=value".
    std::vector<std::string> properties = {};
};

class EventScriptHalvesApiTest : public ApiCallFixture {
protected:
    Atom atomOf(const Value& value)
    {
        switch (value.kind) {
        case Value::kText:
            return core->internCString(value.text)->toAtom();
        case Value::kBoolean:
            return razuvez::booleanAtom(value.number != 0);
        case Value::kNumber:
            return core->atomFromDouble(value.number);
        case Value::kNull:
            break;
        }
        return razuvez::nullObjectAtom;
    }

    Atom construct(uint32_t classId, const std::vector<Value>& arguments)
    {
        razuvez::VmObject* eventClass = toplevel->apiClass(classId);
        Atom argv[24] = {eventClass->toAtom()};
        int32_t argc = 0;
        for (const Value& value : arguments)
            argv[++argc] = atomOf(value);
        return hold(razuvez::atomObject(eventClass->construct(argc, argv)))->toAtom();
    }

    std::string printedOf(Atom event) { return text(call(event, "toString", {})); }

    void check(const HalfCase& halfCase)
    {
        const RaisedError error = raised([&] {
            const Atom event = construct(halfCase.classId, halfCase.arguments);
            EXPECT_EQ(printedOf(event), halfCase.printed) << halfCase.label;
            for (const std::string& property : halfCase.properties) {
                const std::string name = property.substr(0, property.find('='));
                EXPECT_EQ(name + "=" + text(get(event, name.c_str())), property) << halfCase.label;
            }
            const Atom copy = hold(razuvez::atomObject(call(event, "clone", {})))->toAtom();
            EXPECT_EQ(printedOf(copy), halfCase.clonePrinted.empty() ? halfCase.printed : halfCase.clonePrinted)
                << halfCase.label << " (clone)";
        });
        EXPECT_FALSE(error.raised) << halfCase.label << ": " << error.text;
    }
};

TEST_F(EventScriptHalvesApiTest, MouseEvents)
{
    const HalfCase cases[] = {
        {"a mouse event of its type alone", classes::zephyl_events_MouseEvent, {s("click")},
         "[MouseEvent type=\"click\" bubbles=true cancelable=false eventPhase=2 localX=NaN localY=NaN stageX=NaN "
         "stageY=NaN relatedObject=null ctrlKey=false altKey=false shiftKey=false buttonDown=false delta=0 "
         "commandKey=false controlKey=false clickCount=0]",
         ""},
        {"one NaN coordinate leaves both stage coordinates NaN", classes::zephyl_events_MouseEvent,
         {s("mouseDown"), b(false), b(true), n(3)},
         "[MouseEvent type=\"mouseDown\" bubbles=false cancelable=true eventPhase=2 localX=3 localY=NaN stageX=NaN "
         "stageY=NaN relatedObject=null ctrlKey=false altKey=false shiftKey=false buttonDown=false delta=0 "
         "commandKey=false controlKey=false clickCount=0]",
         ""},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

TEST_F(EventScriptHalvesApiTest, AMouseEventsCloneDoesNotCarryAWithheldRelatedObject)
{
    const RaisedError error = raised([&] {
        const Atom event = construct(classes::zephyl_events_MouseEvent, {s("rollOver")});
        toplevel->setPublicProperty(event, core->internCString("isRelatedObjectInaccessible"), razuvez::trueAtom);
        const Atom copy = call(event, "clone", {});
        EXPECT_EQ(text(get(copy, "isRelatedObjectInaccessible")), "false");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

TEST_F(EventScriptHalvesApiTest, TouchAndGestureEvents)
{
    const HalfCase cases[] = {
        {"a touch of its type alone", classes::zephyl_events_TouchEvent, {s("touchTap")},
         "[TouchEvent type=\"touchTap\" bubbles=true cancelable=false eventPhase=2 touchPointID=0 "
         "isPrimaryTouchPoint=false localX=NaN localY=NaN stageX=NaN stageY=NaN sizeX=NaN sizeY=NaN pressure=NaN "
         "relatedObject=null ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false "
         "timestamp=NaN touchIntent=\"unknown\" isTouchPointCanceled=false]",
         ""},
        {"a touch's sizes in their own places", classes::zephyl_events_TouchEvent,
         {s("touchMove"), b(false), b(true), n(3), b(true), n(1), n(2), n(4), n(5), n(0.5)},
         "[TouchEvent type=\"touchMove\" bubbles=false cancelable=true eventPhase=2 touchPointID=3 "
         "isPrimaryTouchPoint=true localX=1 localY=2 stageX=0 stageY=0 sizeX=4 sizeY=5 pressure=0.5 "
         "relatedObject=null ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false "
         "timestamp=NaN touchIntent=\"unknown\" isTouchPointCanceled=false]",
         ""},
        {"a gesture's local point is 0, not NaN", classes::zephyl_events_GestureEvent, {s("gestureTwoFingerTap")},
         "[GestureEvent type=\"gestureTwoFingerTap\" bubbles=true cancelable=false phase=null localX=0 localY=0 "
         "stageX=0 stageY=0 ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false]",
         ""},
        {"a transform's scales default to 1", classes::zephyl_events_TransformGestureEvent,
         {s("gestureZoom"), b(true), b(false), s("begin")},
         "[TransformGestureEvent type=\"gestureZoom\" bubbles=true cancelable=false phase=\"begin\" localX=0 "
         "localY=0 stageX=0 stageY=0 scaleX=1 scaleY=1 rotation=0 offsetX=0 offsetY=0 ctrlKey=false altKey=false "
         "shiftKey=false commandKey=false controlKey=false velocity=0]",
         ""},
        {"a NaN tap has no tap stage point", classes::zephyl_events_PressAndTapGestureEvent,
         {s("gesturePressAndTap"), b(true), b(false), null, n(1), n(2), n(NAN), n(4)},
         "[PressAndTapGestureEvent type=\"gesturePressAndTap\" bubbles=true cancelable=false phase=null localX=1 "
         "localY=2 tapLocalX=NaN tapLocalY=4 ctrlKey=false altKey=false shiftKey=false commandKey=false "
         "controlKey=false]",
         "",
         {"tapStageX=NaN", "tapStageY=NaN", "stageX=0"}},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

} // namespace
} // namespace coreplayer::api
