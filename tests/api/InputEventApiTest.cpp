// Pointer input and focus changes reaching script listeners: the player's
// pointer state decides which events go to which display object, and each
// event carries its point in the target's own pixels and on the stage, the
// touch point, the gesture's phase, or where the focus went.

#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/events/InputEventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PointerInput.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

// Whatever the pointer is at, it hits one node of the tree.
class OneNodeList : public PointerDisplayList {
public:
    OneNodeList(DisplayNode* stage, DisplayNode* hit) : m_stage(stage), m_hit(hit) {}
    DisplayNode* stage() override { return m_stage; }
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

class InputEventApiTest : public EventApiFixture {
protected:
    // The journal line of a listener, then the event's named properties.
    razuvez::Atom recording(const std::string& label, std::vector<const char*> properties)
    {
        return listener(label, [this, label, properties](EventObject* e) {
            std::string line;
            for (const char* name : properties) {
                if (std::string(name) == "toString") {
                    const std::string whole = text(call(e->toAtom(), "toString", {}));
                    line = whole.substr(0, whole.find(" type=")) + " phase=" + text(get(e->toAtom(), "phase")) + "]";
                    continue;
                }
                line += std::string(line.empty() ? "" : " ") + name + "=" + text(get(e->toAtom(), name));
            }
            seen.push_back(label + " " + line);
        });
    }

    // a at (100, 50) px, c at (10, 20) px within b.
    void placeTree()
    {
        showTree();
        a->setTranslation(2000, 1000);
        c->setTranslation(200, 400);
    }

    std::vector<std::string> seen;
};

TEST_F(InputEventApiTest, AClickOnANestedSpriteBubblesWithItsLocalAndStagePoints)
{
    placeTree();
    const std::vector<const char*> point{"type", "localX", "localY", "stageX", "stageY", "clickCount", "buttonDown"};
    add(atomOf(c), "click", recording("C", point));
    add(atomOf(root), "click", recording("R", {"eventPhase", "localX", "stageX"}));
    add(atomOf(c), "mouseDown", recording("C", point));
    OneNodeList list(root, c);
    PointerInput& input = player->pointerInput();
    // The pointer's positions are the stage's twips: the list has no view.
    bool handled = false;
    input.dispatchMouseEvent(list, PointerInput::kLeftDown, 2300, 1460, 1, &handled);
    EXPECT_TRUE(handled);
    input.dispatchMouseEvent(list, PointerInput::kLeftUp, 2300, 1460, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"C:2@c", "C:2@c", "R:3@root"}));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "C type=mouseDown localX=5 localY=3 stageX=115 stageY=73 clickCount=1 buttonDown=true",
                        "C type=click localX=5 localY=3 stageX=115 stageY=73 clickCount=0 buttonDown=false",
                        "R eventPhase=3 localX=5 stageX=115",
                    }));
}

TEST_F(InputEventApiTest, ATouchBeginsEndsAndTapsTheObjectItBeganOn)
{
    placeTree();
    const std::vector<const char*> touch{"type", "touchPointID", "isPrimaryTouchPoint", "localX", "stageY",
                                         "pressure", "touchIntent"};
    for (const char* type : {"touchBegin", "touchEnd", "touchTap"})
        add(atomOf(c), type, recording("C", touch));
    add(atomOf(b), "touchTap", recording("B", {"type", "eventPhase"}));
    OneNodeList list(root, c);
    TouchEventData data;
    data.id = 7;
    data.primaryPoint = true;
    data.x = 2300;
    data.y = 1460;
    data.pressure = 0.5f;
    data.stageFlags = TouchEventData::kBegan;
    bool handled = false;
    EXPECT_TRUE(player->pointerInput().dispatchTouchEvent(list, data, &handled));
    EXPECT_TRUE(handled);
    data.stageFlags = TouchEventData::kEnded;
    player->pointerInput().dispatchTouchEvent(list, data, nullptr);
    const std::string point = " touchPointID=7 isPrimaryTouchPoint=true localX=5 stageY=73 pressure=0.5 touchIntent=unknown";
    EXPECT_EQ(seen, (std::vector<std::string>{"C type=touchBegin" + point, "C type=touchEnd" + point,
                                              "C type=touchTap" + point, "B type=touchTap eventPhase=3"}));
}

TEST_F(InputEventApiTest, AGestureRecordGivesOneEventPerPhaseItNames)
{
    placeTree();
    struct GestureCase {
        const char* type;
        int32_t phases;
        std::vector<std::string> expected;
        std::vector<const char*> properties{"phase", "scaleX", "localX"};
    };
    const GestureCase cases[] = {
        {"gestureZoom", 7,
         {"G phase=begin scaleX=2 localX=5", "G phase=update scaleX=2 localX=5", "G phase=end scaleX=2 localX=5"}},
        {"gestureZoom", 8, {"G phase=all scaleX=2 localX=5"}},
        {"gestureZoom", 0, {"G phase=null scaleX=2 localX=5"}},
        {"gestureTwoFingerTap", 2, {"G [GestureEvent phase=begin]"}, {"toString"}},
    };
    for (const GestureCase& gestureCase : cases) {
        const razuvez::Atom function = recording("G", gestureCase.properties);
        add(atomOf(c), gestureCase.type, function);
        GestureEventData data;
        data.x = 2300;
        data.y = 1460;
        data.scaleX = 2;
        data.phase = gestureCase.phases;
        seen.clear();
        bool dispatched = false;
        const RaisedError error = raised([&] {
            InputEventRaising::dispatchGestureEvent(EventDispatcherObject::fromObject(objectOf(c)),
                                                    core->internCString(gestureCase.type), true, false, data,
                                                    &dispatched);
        });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_TRUE(dispatched);
        EXPECT_EQ(seen, gestureCase.expected) << gestureCase.type << " " << gestureCase.phases;
        remove(atomOf(c), gestureCase.type, function);
    }
}

TEST_F(InputEventApiTest, AFocusChangeNamesWhereTheFocusWentUnlessThatIsNative)
{
    placeTree();
    const std::vector<const char*> focus{"type", "relatedObject", "isRelatedObjectInaccessible", "keyCode", "direction"};
    add(atomOf(root), "focusOut", recording("R", focus));
    names[objectOf(b)] = "b";
    auto* dispatcher = EventDispatcherObject::fromObject(objectOf(c));
    const RaisedError error = raised([&] {
        InputEventRaising::dispatchFocusEvent(dispatcher, core->internCString("focusOut"), true, false,
                                              EventDispatcherObject::fromObject(objectOf(b)), 9, nullptr);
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

// Without a listener on the flow nothing is made, and the caller hears
// that no event went out.
TEST_F(InputEventApiTest, AnUnheardMoveMakesNoEvent)
{
    placeTree();
    OneNodeList list(root, c);
    EXPECT_FALSE(player->pointerInput().dispatchMouseEvent(list, PointerInput::kMove, 2300, 1460, 0, nullptr));
    add(atomOf(b), "mouseMove", recording("B", {"localX", "stageX"}));
    EXPECT_TRUE(player->pointerInput().dispatchMouseEvent(list, PointerInput::kMove, 2300, 1460, 0, nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"B localX=5 stageX=115"})) << "the target's point, seen by its ancestor";
}

} // namespace
} // namespace coreplayer::api
