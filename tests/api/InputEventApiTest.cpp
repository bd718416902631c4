// Pointer, key and text input and focus changes reaching script listeners:
// the player's pointer state decides which events go to which display
// object, and each event carries its point in the target's own pixels and
// on the stage, the touch point, the gesture's phase, the keys, the text
// typed, or where the focus went.

#include <algorithm>
#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/events/InputEventRaising.h"
#include "api/events/TextEventObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxedTreeFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/Sampler.h"
#include "vm/platform/VmTime.h"

namespace coreplayer::api {
namespace {

// Whatever the pointer is at, it hits one node of the tree.
class OneNodeList : public PointerDisplayList {
public:
    // Both nodes are borrowed, so they have to outlive the list. The tests pass the fixture's root
    // and c, and the list itself lives no longer than one test body.
    OneNodeList(DisplayNode* stage, DisplayNode* hit) : m_stage(stage), m_hit(hit) {}
    DisplayNode* stage() override { return m_stage; }
    // The coordinates are ignored, so a test's position decides nothing about the target. It
    // matters just for the points the event reports, and a sprite that draws nothing can still be
    // hit.
    DisplayNode* hitTest(int32_t, int32_t) override { return m_hit; }
    DisplayNode* hitTestExcluding(int32_t, int32_t, const DisplayNode*) override { return m_hit; }
    bool pointerRefreshable() const override { return false; }
    int32_t lastPointerState() const override { return kNoPointer; }
    bool underPointer() const override { return false; }
    void updatePointerPosition() override {}

private:
    DisplayNode* m_stage;
    DisplayNode* m_hit;
};

// Listeners made by recording write the property values to seen, while the inherited journal keeps
// the order of the calls, as label, phase and current target. A test compares whichever of the two
// it is about.
class InputEventApiTest : public SandboxedTreeFixture {
protected:
    // The journal line of a listener, then the event's named properties.
    razuvez::Atom recording(const std::string& label, std::vector<const char*> properties)
    {
        // The label and the property list are captured by value because the listener runs long
        // after this call has returned. The names inside the list are bare pointers, so they have
        // to be literals or otherwise outlive the listener.
        return listener(label, [this, label, properties](EventObject* e) {
            std::string line;
            for (const char* name : properties) {
                // The name toString is a marker for calling the method instead of reading a
                // property. The text is cut before " type=" and closed again with the phase, so
                // "[GestureEvent type=..." becomes "[GestureEvent phase=begin]". The result
                // replaces what the line held so far, so the marker belongs first in a list.
                if (std::string(name) == "toString") {
                    const std::string whole = text(call(e->toAtom(), "toString", {}));
                    line = whole.substr(0, whole.find(" type=")) + " phase=" + text(get(e->toAtom(), "phase")) + "]";
                    continue;
                }
                // The space goes in front of every pair but the first. The caller's label adds its
                // own space, which gives lines such as "C localX=5 localY=3".
                line += std::string(line.empty() ? "" : " ") + name + "=" + text(get(e->toAtom(), name));
            }
            seen.push_back(label + " " + line);
        });
    }

    // a at (100, 50) px, c at (10, 20) px within b.
    void placeTree()
    {
        showTree();
        // Translations are in twips, 20 to the pixel: 2000 and 1000 are 100 and 50 px, and 200 and
        // 400 below are 10 and 20 px. The stage point (2300, 1460) is therefore (115, 73) px, and
        // in c it is 115 - 100 - 10 = 5 and 73 - 50 - 20 = 3. Most expected strings below rest on
        // these numbers, so moving a or c changes them.
        a->setTranslation(2000, 1000);
        c->setTranslation(200, 400);
    }

    // The input code takes dispatchers where the fixture deals in display nodes, so this goes from
    // the node through its script object to the dispatcher.
    EventDispatcherObject* dispatcherOf(const SObject* node) { return EventDispatcherObject::fromObject(objectOf(node)); }
    razuvez::String* string(const char* text) { return core->internLatin1(text); }

    // A Shape made by script: a display object, but not an interactive one.
    EventDispatcherObject* newShape()
    {
        razuvez::VmObject* shapeClass = toplevel->apiClass(classes::zephyl_display_Shape);
        // Slot 0 holds the class as receiver and is not part of the argument count, hence a count
        // of 0 with an array of one.
        razuvez::Atom argv[1] = {shapeClass->toAtom()};
        razuvez::VmObject* shape = hold(razuvez::atomObject(shapeClass->construct(0, argv)));
        names[shape] = "shape";
        return EventDispatcherObject::fromObject(shape);
    }

    // The pseudo frames on the call stack, innermost first.
    std::string pseudoFrames() const
    {
        std::string frames;
        // The walk follows the callers outwards and skips entries without a pseudo name, which are
        // ordinary calls. Names are joined with nothing between them, so a result of exactly
        // "[textEvent]" also proves that no second pseudo frame was there. It has to be called
        // from inside a listener, while the dispatch is still on the stack.
        for (const razuvez::CallStackEntry* entry = core->callStackTop(); entry; entry = entry->caller()) {
            if (entry->pseudoName())
                frames += razuvez::StringUtf8View(entry->pseudoName()).c_str();
        }
        return frames;
    }

    // Lines are added in the order the listeners run. Tests that dispatch in a loop clear it
    // before each pass, so that a pass is compared with its own lines alone.
    std::vector<std::string> seen;
};

// A view whose pointer is locked.
class PointerLockedView : public PlatformView {
public:
    // There is no bitmap to give, as the view is attached just to answer that the pointer is
    // locked.
    PlatformBitmap* platformBitmap() override { return nullptr; }
    bool mouseLocked() override { return true; }
};

// The press is heard by c alone. The release at the same place produces the click, which reaches c
// in phase 2 and then root in phase 3.
TEST_F(InputEventApiTest, AClickOnANestedSpriteBubblesWithItsLocalAndStagePoints)
{
    placeTree();
    const std::vector<const char*> point{"type", "localX", "localY", "stageX", "stageY", "clickCount", "buttonDown"};
    add(atomOf(c), "click", recording("C", point));
    // Root asks for localX to show that the bubbling event keeps the point of its target: it reads
    // 5, the place within c, although the listener is on root.
    add(atomOf(root), "click", recording("R", {"eventPhase", "localX", "stageX"}));
    add(atomOf(c), "mouseDown", recording("C", point));
    OneNodeList list(root, c);
    PointerInput& input = player->pointerInput();
    // The pointer's positions are the stage's twips: the list has no view.
    bool handled = false;
    // The press carries a click count of 1, which the event reports unchanged, and buttonDown is
    // true while the button is held.
    input.dispatchMouseEvent(list, PointerInput::kLeftDown, 2300, 1460, 1, &handled);
    EXPECT_TRUE(handled);
    // The release passes -1 for the click count and the click reports 0. The result flag is
    // optional, so nullptr will do here.
    input.dispatchMouseEvent(list, PointerInput::kLeftUp, 2300, 1460, -1, nullptr);
    // The journal has three entries though c was given two listeners: mouseDown at c, click at c,
    // then the same click at root.
    EXPECT_EQ(journal, (std::vector<std::string>{"C:2@c", "C:2@c", "R:3@root"}));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "C type=mouseDown localX=5 localY=3 stageX=115 stageY=73 clickCount=1 buttonDown=true",
                        "C type=click localX=5 localY=3 stageX=115 stageY=73 clickCount=0 buttonDown=false",
                        "R eventPhase=3 localX=5 stageX=115",
                    }));
}

// One finger going down and up over c gives three events in a fixed order: begin, end, then the
// tap. The tap bubbles, so b hears it in phase 3 after c.
TEST_F(InputEventApiTest, ATouchBeginsEndsAndTapsTheObjectItBeganOn)
{
    placeTree();
    const std::vector<const char*> touch{"type", "touchPointID", "isPrimaryTouchPoint", "localX", "stageY",
                                         "pressure", "touchIntent"};
    for (const char* type : {"touchBegin", "touchEnd", "touchTap"})
        add(atomOf(c), type, recording("C", touch));
    add(atomOf(b), "touchTap", recording("B", {"type", "eventPhase"}));
    OneNodeList list(root, c);
    // One record serves both calls and just its stage changes in between. The id and the position
    // stay the same, so the end belongs to the touch that began, and all three events show the
    // same values.
    TouchEventData data;
    data.id = 7;
    data.primaryPoint = true;
    data.x = 2300;
    data.y = 1460;
    data.pressure = 0.5f;
    data.stage = TouchEventData::kBegan;
    bool handled = false;
    EXPECT_TRUE(player->pointerInput().dispatchTouchEvent(list, data, &handled));
    EXPECT_TRUE(handled);
    data.stage = TouchEventData::kEnded;
    player->pointerInput().dispatchTouchEvent(list, data, nullptr);
    // The tool flags are left at their defaults, which reads back as a touchIntent of unknown. The
    // stage y is 1460 / 20 = 73.
    const std::string point = " touchPointID=7 isPrimaryTouchPoint=true localX=5 stageY=73 pressure=0.5 touchIntent=unknown";
    EXPECT_EQ(seen, (std::vector<std::string>{"C type=touchBegin" + point, "C type=touchEnd" + point,
                                              "C type=touchTap" + point, "B type=touchTap eventPhase=3"}));
}

// A finger where the display list shows nothing has the stage for its
// target: the stage's own listeners hear the touch, its end and its tap,
// as they hear a press there.
TEST_F(InputEventApiTest, ATouchWhereNothingIsShownReachesTheStagesListeners)
{
    placeTree();
    // The list shows the movie as the player's loading of a root movie leaves it.
    DisplayList* list = movie->displayList();
    // The root movie has to be set before the stage object is made, because the object is attached
    // to the list's root node. The assertion further down checks that link, on which the whole
    // test depends.
    list->setRootMovie(movie);
    razuvez::VmObject* stage = nullptr;
    const RaisedError made = raised([&] { stage = core->createStageObject(toplevel->codeContext(), list); });
    ASSERT_FALSE(made.raised) << made.text;
    ASSERT_EQ(list->rootNode()->getScriptObject(), stage) << "the stage object stands for the list's root";
    names[stage] = "stage";
    // The mouse press is recorded along with the touches, so that both kinds of input can be seen
    // to fall back to the same target.
    for (const char* type : {"touchBegin", "touchEnd", "touchTap", "mouseDown"})
        add(stage->toAtom(), type, recording("S", {"type", "eventPhase", "stageX", "stageY"}));
    TouchEventData data;
    data.id = 4;
    data.primaryPoint = true;
    data.x = 600;
    data.y = 400;
    bool handled = false;
    PointerInput& input = player->pointerInput();
    const RaisedError touched = raised([&] {
        // This is the precondition of the test: a real hit test at this place finds no node. A
        // failing assertion inside the lambda leaves just the lambda, so the checks after it still
        // run and fail on the missing lines.
        ASSERT_EQ(list->hitTest(600, 400), nullptr) << "the tree's sprites draw nothing";
        data.stage = TouchEventData::kBegan;
        EXPECT_TRUE(input.dispatchTouchEvent(*list, data, &handled));
        data.stage = TouchEventData::kEnded;
        EXPECT_TRUE(input.dispatchTouchEvent(*list, data, nullptr));
        input.dispatchMouseEvent(*list, PointerInput::kLeftDown, 600, 400, 1, nullptr);
    });
    ASSERT_FALSE(touched.raised) << touched.text;
    EXPECT_TRUE(handled);
    // Phase 2 says that the stage is the target itself and not an ancestor being passed. The point
    // is 600 / 20 = 30 and 400 / 20 = 20.
    EXPECT_EQ(seen, (std::vector<std::string>{"S type=touchBegin eventPhase=2 stageX=30 stageY=20",
                                              "S type=touchEnd eventPhase=2 stageX=30 stageY=20",
                                              "S type=touchTap eventPhase=2 stageX=30 stageY=20",
                                              "S type=mouseDown eventPhase=2 stageX=30 stageY=20"}));
}

// The phases field is a set of bits. A value of 7 has three bits set and gives begin, update and
// end, in that order; 2 alone gives begin, 8 gives all, and 0 still gives one event, with a null
// phase.
TEST_F(InputEventApiTest, AGestureRecordGivesOneEventPerPhaseItNames)
{
    placeTree();
    struct GestureCase {
        const char* type;
        int32_t phases;
        std::vector<std::string> expected;
        // Rows that leave out the fourth member get this list. The tap row replaces it to look at
        // the event's text, and the swipe row to look at the velocity.
        std::vector<const char*> properties{"phase", "scaleX", "localX"};
    };
    const GestureCase cases[] = {
        {"gestureZoom", 7,
         {"G phase=begin scaleX=2 localX=5", "G phase=update scaleX=2 localX=5", "G phase=end scaleX=2 localX=5"}},
        {"gestureZoom", 8, {"G phase=all scaleX=2 localX=5"}},
        {"gestureZoom", 0, {"G phase=null scaleX=2 localX=5"}},
        {"gestureTwoFingerTap", 2, {"G [GestureEvent phase=begin]"}, {"toString"}},
        {"gestureSwipe", 8, {"G phase=all velocity=350.5"}, {"phase", "velocity"}},
    };
    for (const GestureCase& gestureCase : cases) {
        const razuvez::Atom function = recording("G", gestureCase.properties);
        add(atomOf(c), gestureCase.type, function);
        GestureEventData data;
        data.x = 2300;
        data.y = 1460;
        data.scaleX = 2;
        data.velocity = 350.5;
        data.phase = gestureCase.phases;
        seen.clear();
        bool dispatched = false;
        // The dispatch is made directly on c's dispatcher, without a display list, so no hit test
        // takes part. The record's twips are still turned into c's own pixels, as localX=5 shows.
        const RaisedError error = raised([&] {
            InputEventRaising::dispatchGestureEvent(EventDispatcherObject::fromObject(objectOf(c)),
                                                    core->internCString(gestureCase.type), true, false, data,
                                                    &dispatched);
        });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_TRUE(dispatched);
        EXPECT_EQ(seen, gestureCase.expected) << gestureCase.type << " " << gestureCase.phases;
        // Three rows use gestureZoom on the same object. A listener left behind would record the
        // next row's events a second time and break its comparison.
        remove(atomOf(c), gestureCase.type, function);
    }
}

// The listener sits on root while the focus leaves c, so the event has to bubble to be seen. The
// first call names b as the related object; the second is the variant that conceals it.
TEST_F(InputEventApiTest, AFocusChangeNamesWhereTheFocusWentUnlessThatIsNative)
{
    placeTree();
    const std::vector<const char*> focus{"type", "relatedObject", "isRelatedObjectInaccessible", "keyCode", "direction"};
    add(atomOf(root), "focusOut", recording("R", focus));
    names[objectOf(b)] = "b";
    auto* dispatcher = EventDispatcherObject::fromObject(objectOf(c));
    const RaisedError error = raised([&] {
        // The key code 9 is passed through as it is, and a null direction reads back as "none".
        InputEventRaising::dispatchFocusEvent(dispatcher, core->internCString("focusOut"), true, false,
                                              EventDispatcherObject::fromObject(objectOf(b)), 9, nullptr);
        // This variant takes no related object and no key code. The event shows null and 0 for
        // them, sets isRelatedObjectInaccessible, and keeps the direction it was given.
        InputEventRaising::dispatchFocusEventHidingRelated(dispatcher, core->internCString("focusOut"), true, false,
                                                           core->internCString("top"));
    });
    EXPECT_FALSE(error.raised) << error.text;
    const std::string bText = text(atomOf(b));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "R type=focusOut relatedObject=" + bText
                            + " isRelatedObjectInaccessible=false keyCode=9 direction=none",
                        "R type=focusOut relatedObject=null isRelatedObjectInaccessible=true keyCode=0 direction=top",
                    }));
}

// The tree's code comes from 127.0.0.1. A related object that code of
// another domain made, which the tree's code may not reach nor it the
// tree's, is withheld from the pointer and focus events, and they say so.
TEST_F(InputEventApiTest, ARelatedObjectOfAMutuallyInaccessibleSandboxIsWithheld)
{
    placeTree();
    // The tree gets its own security context first, since the outcome depends on comparing it with
    // that of the related object.
    movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
    const std::vector<const char*> related{"type", "relatedObject", "isRelatedObjectInaccessible"};
    add(atomOf(c), "focusIn", recording("C", related));
    add(atomOf(c), "mouseOut", recording("C", related));
    const char* urls[] = {"http://127.0.0.1/other.swf", "http://127.0.0.2/other.swf"};
    for (const char* url : urls) {
        // A fresh movie is made for every address and stays alive until the end of the pass, so x
        // exists both during the dispatches and when its text is read for the comparison.
        SandboxedMovie other(sandbox(url));
        razuvez::VmObject* x = spriteUnderC(other, "x");
        auto* related = EventDispatcherObject::fromObject(x);
        seen.clear();
        const RaisedError error = raised([&] {
            InputEventRaising::dispatchFocusEvent(dispatcherOf(c), string("focusIn"), true, false, related, 0,
                                                  nullptr);
            // The mouse event goes through the same check as the focus event. It differs in its
            // route, so both are compared with the same expected ending.
            InputEventRaising::dispatchMouseEvent(dispatcherOf(c), string("mouseOut"), true, false, related, 0, 0,
                                                  0, 0, false, nullptr);
        });
        EXPECT_FALSE(error.raised) << error.text;
        const bool withheld = std::string(url).find("127.0.0.2") != std::string::npos;
        const std::string shown = withheld ? "relatedObject=null isRelatedObjectInaccessible=true"
                                           : "relatedObject=" + text(x->toAtom()) + " isRelatedObjectInaccessible=false";
        EXPECT_EQ(seen, (std::vector<std::string>{"C type=focusIn " + shown, "C type=mouseOut " + shown})) << url;
    }
}

// A locked pointer has no place: the event's local point is the origin and
// its movement is what the input gave.
TEST_F(InputEventApiTest, ALockedPointerReportsMovementAtTheOrigin)
{
    placeTree();
    add(atomOf(c), "mouseMove", recording("C", {"localX", "localY", "movementX", "movementY"}));
    PointerLockedView locked;
    struct Case {
        PlatformView* view;
        bool relative;
        const char* expected;
    };
    // Without a view the values are a stage position, so c reads 5 and 3 and the movement is 0.
    // With the locked view and relative input they are the movement itself and arrive undivided,
    // 2300 and -1460, not 115 and -73.
    const Case cases[] = {
        {nullptr, false, "C localX=5 localY=3 movementX=0 movementY=0"},
        {&locked, true, "C localX=0 localY=0 movementX=2300 movementY=-1460"},
    };
    for (const Case& each : cases) {
        movie->displayList()->attachView(each.view);
        seen.clear();
        // The sign is changed for relative input because a movement can be negative, and the event
        // has to keep that.
        const double stageY = each.relative ? -1460 : 1460;
        const RaisedError error = raised([&] {
            InputEventRaising::dispatchMouseEvent(dispatcherOf(c), string("mouseMove"), true, false, nullptr, 0, 0,
                                                  2300, stageY, false, nullptr, each.relative);
        });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_EQ(seen, (std::vector<std::string>{each.expected}));
    }
    // The view is a local of this test while the list belongs to the movie, so it is detached
    // before the view goes out of scope.
    movie->displayList()->attachView(nullptr);
}

// The record's tool flags name the tool (the pen bit winning), the
// cancelled bit tells a touch the system took back, and the samples move
// into the first event made from the record.
TEST_F(InputEventApiTest, ATouchRecordsToolContactAndSamplesReachItsEvent)
{
    placeTree();
    const std::vector<const char*> properties{"touchIntent", "isTouchPointCanceled", "sizeX", "sizeY"};
    razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
    std::string samples;
    // Two listeners hear the same event: the first records its properties, the second takes the
    // samples out of it into a new ByteArray and keeps the returned count as text.
    add(atomOf(c), "touchMove", recording("C", properties));
    add(atomOf(c), "touchMove", listener("count", [&](EventObject* e) {
        razuvez::Atom argv[1] = {bytesClass->toAtom()};
        const razuvez::Atom bytes = bytesClass->construct(0, argv);
        samples = text(call(e->toAtom(), "getSamples", {bytes}));
    }));
    struct Case {
        uint8_t flags;
        const char* expected;
    };
    const Case cases[] = {
        {0, "C touchIntent=unknown isTouchPointCanceled=false sizeX=3 sizeY=4"},
        {TouchEventData::kPen | TouchEventData::kEraser, "C touchIntent=pen isTouchPointCanceled=false sizeX=3 sizeY=4"},
        {TouchEventData::kEraser, "C touchIntent=eraser isTouchPointCanceled=false sizeX=3 sizeY=4"},
        {TouchEventData::kCanceled, "C touchIntent=unknown isTouchPointCanceled=true sizeX=3 sizeY=4"},
    };
    for (const Case& each : cases) {
        TouchEventData data;
        data.x = 2300;
        data.y = 1460;
        data.contactX = 3;
        data.contactY = 4;
        data.auxFlags = each.flags;
        // Six values make two samples of three, which is why the first event answers "2".
        data.samples = {2300, 1460, 0.5f, 2320, 1480, 0.25f};
        seen.clear();
        const RaisedError error = raised([&] {
            InputEventRaising::dispatchTouchEvent(dispatcherOf(c), string("touchMove"), true, false, data, nullptr,
                                                  nullptr);
            EXPECT_EQ(samples, "2");
            // The same record is sent again. Its flags and contact size are still there, so the
            // recorded line is identical, but the samples have gone to the first event and the
            // count is 0.
            InputEventRaising::dispatchTouchEvent(dispatcherOf(c), string("touchMove"), true, false, data, nullptr,
                                                  nullptr);
            EXPECT_EQ(samples, "0") << "the first event took the samples";
        });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_TRUE(data.samples.empty());
        EXPECT_EQ(seen, (std::vector<std::string>{each.expected, each.expected}));
    }
}

// Key events reach interactive objects only; with the key state every key
// is up, and the work is charged to the sampler's key frame.
TEST_F(InputEventApiTest, AKeyEventGoesToInteractiveObjectsWithTheKeysHeld)
{
    placeTree();
    EventDispatcherObject* shape = newShape();
    const std::vector<const char*> key{"type", "charCode", "keyCode", "keyLocation", "ctrlKey", "altKey", "shiftKey",
                                       "controlKey", "commandKey"};
    std::string frames;
    // The shape gets the same listeners as c. That it records nothing is then due to the dispatch
    // refusing it and not to a lack of listeners.
    for (const razuvez::Atom target : {atomOf(c), shape->eventTarget()->toAtom()}) {
        add(target, "keyDown", recording("K", key));
        add(target, "keyDown", listener("frames", [&](EventObject*) { frames = pseudoFrames(); }));
    }
    razuvez::Sampler sampler(core);
    razuvez::Sampler* previous = core->sampler();
    // The sampler is installed just around the dispatches and the previous one is put back
    // afterwards, because this one is a local and the core would otherwise keep a pointer to it.
    core->setSampler(&sampler);
    bool toSprite = false;
    bool toShape = false;
    const RaisedError error = raised([&] {
        // The values 97, 65 and 0 are the character code, the key code and the key location, in
        // that order. No modifier is passed, and the event reads all five as false.
        InputEventRaising::dispatchKeyboardEvent(dispatcherOf(c), string("keyDown"), true, false, 97, 65, 0,
                                                 &toSprite);
        InputEventRaising::dispatchKeyboardEvent(shape, string("keyDown"), true, false, 97, 65, 0, &toShape);
    });
    core->setSampler(previous);
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_TRUE(toSprite);
    // The flag tells the caller that no event went to the shape, in line with the single recorded
    // line below.
    EXPECT_FALSE(toShape);
    EXPECT_EQ(seen, (std::vector<std::string>{"K type=keyDown charCode=97 keyCode=65 keyLocation=0 ctrlKey=false "
                                              "altKey=false shiftKey=false controlKey=false commandKey=false"}));
    EXPECT_EQ(frames, "[keyboardEvent]");
}

// Typed text carries the key press it came from; a soft keyboard's event
// names the object it serves and what made it appear.
TEST_F(InputEventApiTest, TextAndSoftKeyboardEventsCarryWhatThePlatformGave)
{
    placeTree();
    names[objectOf(b)] = "b";
    TextEventObject::NativeRecord keyPress{};
    // The bytes count up from 1, so a record that was cleared, shifted or cut short would not
    // compare equal.
    for (size_t i = 0; i < keyPress.size(); ++i)
        keyPress[i] = uint8_t(i + 1);
    bool recordKept = false;
    std::string frames;
    add(atomOf(c), "textInput", recording("T", {"type", "text", "bubbles", "cancelable"}));
    add(atomOf(c), "textInput", listener("record", [&](EventObject* e) {
        // The cast relies on textInput being dispatched here by dispatchTextEvent alone. The
        // comparison covers just the part of the record that the event copies, and a missing
        // record leaves recordKept false.
        const TextEventObject::NativeRecord* kept = static_cast<TextEventObject*>(e)->nativeData();
        recordKept = kept && std::equal(kept->begin(), kept->begin() + TextEventObject::kCopiedRecordSize,
                                        keyPress.begin());
        frames = pseudoFrames();
    }));
    add(atomOf(c), "softKeyboardActivate", recording("S", {"type", "relatedObject", "triggerType"}));
    razuvez::Sampler sampler(core);
    razuvez::Sampler* previous = core->sampler();
    core->setSampler(&sampler);
    // It starts as true so that the false expected below has to come from the dispatch. The event
    // is cancelable, but neither listener prevents its default.
    bool prevented = true;
    const RaisedError error = raised([&] {
        prevented = InputEventRaising::dispatchTextEvent(dispatcherOf(c), string("textInput"), true, true,
                                                         string("a"), &keyPress);
        InputEventRaising::dispatchSoftKeyboardEvent(dispatcherOf(c), string("softKeyboardActivate"), true, false,
                                                     dispatcherOf(b), string("userTriggered"));
    });
    core->setSampler(previous);
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_FALSE(prevented);
    EXPECT_TRUE(recordKept);
    // The frames are noted by the textInput listener, so the soft keyboard event sent after it
    // does not overwrite them.
    EXPECT_EQ(frames, "[textEvent]");
    EXPECT_EQ(seen, (std::vector<std::string>{"T type=textInput text=a bubbles=true cancelable=true",
                                              "S type=softKeyboardActivate relatedObject=" + text(atomOf(b))
                                                  + " triggerType=userTriggered"}));
}

// The application learns when the user last gave input, heard or not.
TEST_F(InputEventApiTest, InputTellsTheApplicationWhenItCame)
{
    placeTree();
    // No listener is added anywhere in this test: the time has to be noted even when the move
    // itself makes no event.
    auto mouse = [&] {
        InputEventRaising::dispatchMouseEvent(dispatcherOf(c), string("mouseMove"), true, false, nullptr, 0, 0, 0, 0,
                                              false, nullptr);
    };
    mouse();
    EXPECT_EQ(core->lastUserInputTime(), 0) << "no application object to tell";
    core->setApplicationObject(objectOf(root));
    // The division comes before the cast, so a whole number of milliseconds loses its fraction:
    // 12345 gives 12, while the later reading would give 12.345. The range therefore admits a time
    // kept in whole seconds as well as one with fractions.
    const double before = double(razuvez::currentTimeMillis() / 1000);
    mouse();
    const double after = double(razuvez::currentTimeMillis()) / 1000;
    core->setApplicationObject(nullptr);
    EXPECT_GE(core->lastUserInputTime(), before);
    EXPECT_LE(core->lastUserInputTime(), after);
}

// Without a listener on the flow nothing is made, and the caller hears
// that no event went out.
TEST_F(InputEventApiTest, AnUnheardMoveMakesNoEvent)
{
    placeTree();
    OneNodeList list(root, c);
    // Neither c nor an ancestor listens yet, so the call returns false. The same call returns true
    // once b has a listener, although c, the target, still has none.
    EXPECT_FALSE(player->pointerInput().dispatchMouseEvent(list, PointerInput::kMove, 2300, 1460, 0, nullptr));
    add(atomOf(b), "mouseMove", recording("B", {"localX", "stageX"}));
    EXPECT_TRUE(player->pointerInput().dispatchMouseEvent(list, PointerInput::kMove, 2300, 1460, 0, nullptr));
    // In b's own pixels the x would be 115 - 100 = 15. The 5 is the place within c, the target.
    EXPECT_EQ(seen, (std::vector<std::string>{"B localX=5 stageX=115"})) << "the target's point, seen by its ancestor";
}

} // namespace
} // namespace coreplayer::api
