// The focus of a display list moving between display objects: the object
// that loses it hears "focusOut" naming the one that gains it, which then
// hears "focusIn" naming the other; the gaining object takes the text
// focus and the highlight, whose rectangle is its stage bounds; removing the
// focused object or an ancestor takes the focus away with it.

#include <string>
#include <vector>

#include "api/events/EventObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/QueuedActions.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/DisplayScriptSide.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

// A 20-pixel square in c.
const char* const kFocusSquare = "shape 9\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                            "  to 0 0\nend\n";
const char* const kFocusSquareInC = "  place 9 depth 1\n";

class FocusChangeApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        showTree(kFocusSquare, kFocusSquareInC);
        list = movie->displayList();
        player->setMainDisplayList(list);
        names[objectOf(b)] = "b";
        for (const char* type : {"focusIn", "focusOut"}) {
            add(atomOf(root), type, listener("R", [this](EventObject* e) {
                const razuvez::Atom related = get(e->toAtom(), "relatedObject");
                const auto named = razuvez::isObjectAtom(related) ? names.find(razuvez::atomObject(related))
                                                                  : names.end();
                seen.push_back(text(get(e->toAtom(), "type")) + " at " + names[e->target()] + " from "
                               + (named == names.end() ? text(related) : named->second) + " key "
                               + text(get(e->toAtom(), "keyCode")));
            }));
        }
    }

    void TearDown() override
    {
        player->setMainDisplayList(nullptr);
        EventApiFixture::TearDown();
    }

    void focus(SObject* node, uint32_t keyCode = 0)
    {
        const RaisedError error = raised([&] {
            if (keyCode)
                list->changeFocus(node, keyCode);
            else
                list->applyFocus(node, true);
        });
        EXPECT_FALSE(error.raised) << error.text;
    }

    DisplayList* list = nullptr;
    std::vector<std::string> seen;
};

TEST_F(FocusChangeApiTest, TheLosingObjectHearsFirstAndEachNamesTheOther)
{
    struct Step {
        SObject* to;
        uint32_t keyCode;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {b, 0, {"focusIn at b from null key 0"}},
        {c, 0, {"focusOut at b from c key 0", "focusIn at c from b key 0"}},
        {c, 0, {}},
        {b, 9, {"focusOut at c from b key 0", "focusIn at b from c key 9"}},
        {nullptr, 0, {"focusOut at b from null key 0"}},
    };
    for (const Step& step : steps) {
        seen.clear();
        focus(step.to, step.keyCode);
        EXPECT_EQ(seen, step.heard);
        EXPECT_EQ(list->focusNode(), step.to);
    }
}

// The highlight's rectangle is the gaining object's stage bounds, drawn
// only when the object asks for it (or inherits the list's wish).
TEST_F(FocusChangeApiTest, TheFocusedObjectTakesTheTextFocusAndTheHighlight)
{
    a->setTranslation(2000, 1000);
    focus(c);
    SRECT expected;
    c->computeStageBounds(expected, false);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(list->textFocusNode(), c);
    EXPECT_EQ(list->focusRectNode(), c);
    EXPECT_EQ(list->focusRect().xmin, expected.xmin);
    EXPECT_EQ(list->focusRect().ymax, expected.ymax);
    // A new list wishes for the rectangle.
    const std::pair<int32_t, bool> settings[] = {{-1, true}, {1, true}, {0, false}};
    for (const auto& [setting, asks] : settings) {
        c->setFocusRectSetting(setting);
        EXPECT_EQ(list->asksForFocusRect(c), asks) << setting;
    }
    list->setShowsFocusRect(false);
    c->setFocusRectSetting(-1);
    EXPECT_FALSE(list->asksForFocusRect(c)) << "inherits the list's wish";
    focus(nullptr);
    EXPECT_EQ(list->textFocusNode(), nullptr);
    EXPECT_EQ(list->focusRectNode(), nullptr);
    EXPECT_TRUE(list->focusRect().isEmpty());
}

// Before the pointer moves the focus, the focused object hears
// "mouseFocusChange" naming the object pressed, and a listener that
// prevents it keeps the focus where it is.
TEST_F(FocusChangeApiTest, ThePointerAsksTheFocusedObjectWhichMayRefuseTheMove)
{
    bool refuse = false;
    std::vector<std::string> asked;
    add(atomOf(root), "mouseFocusChange", listener("M", [&](EventObject* e) {
        const razuvez::Atom related = get(e->toAtom(), "relatedObject");
        const auto named = razuvez::isObjectAtom(related) ? names.find(razuvez::atomObject(related)) : names.end();
        const auto at = names.find(e->target());
        asked.push_back((at == names.end() ? std::string("?") : at->second) + " to "
                        + (named == names.end() ? text(related) : named->second) + " "
                        + text(get(e->toAtom(), "cancelable")));
        if (refuse)
            EventObject::preventDefault(e, nullptr);
    }));
    const struct {
        SObject* from;
        SObject* to;
        bool refused;
        std::vector<std::string> heard;
        SObject* focusAfter;
    } cases[] = {
        // The stage would be asked: this one has no script object.
        {nullptr, c, false, {}, c},
        {b, c, false, {"b to c true"}, c},
        {b, b, false, {}, b},
        {b, c, true, {"b to c true"}, b},
    };
    for (const auto& step : cases) {
        focus(step.from);
        asked.clear();
        refuse = step.refused;
        bool refused = false;
        const RaisedError error = raised([&] {
            refused = list->dispatchMouseFocusChange(step.to);
            if (!refused)
                list->setFocus(step.to, DisplayList::kFocusByPointer, 0);
        });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_EQ(refused, step.refused);
        EXPECT_EQ(asked, step.heard);
        EXPECT_EQ(list->focusNode(), step.focusAfter);
        EXPECT_EQ(list->focusRectNode(), step.focusAfter) << "the pressed object is highlighted";
        focus(nullptr);
    }
}

// Removing an ancestor of the focused object takes the text focus and
// the highlight without a focus event; removing the focused object itself
// takes the focus too.
TEST_F(FocusChangeApiTest, RemovingTheFocusedObjectOrAnAncestorTakesTheFocus)
{
    focus(c);
    seen.clear();
    const RaisedError error = raised([&] { ChildRemoval::removeDisplayObject(b, false); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(list->textFocusNode(), nullptr);
    EXPECT_TRUE(list->focusRect().isEmpty());
    ChildRemoval::addChildAt(b, a, 0, false);
    focus(b);
    const RaisedError again = raised([&] { ChildRemoval::removeDisplayObject(b, false); });
    EXPECT_FALSE(again.raised) << again.text;
    EXPECT_EQ(list->focusNode(), nullptr);
}

// Hiding the focused object or an ancestor takes the focus with its
// event; while it is shown, the highlight follows the object's moves.
TEST_F(FocusChangeApiTest, HidingTakesTheFocusAndMovingCarriesTheHighlight)
{
    for (SObject* hidden : {c, b}) {
        focus(c);
        c->setFocusRectSetting(1);
        player->setPropertyByIndex(c, CorePlayer::kPropertyX, 50);
        SRECT moved;
        c->computeStageBounds(moved, false);
        EXPECT_EQ(list->focusRect().xmin, moved.xmin);
        seen.clear();
        const RaisedError error = raised([&] { player->setPropertyByIndex(hidden, CorePlayer::kPropertyVisible, 0); });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_EQ(seen, (std::vector<std::string>{"focusOut at c from null key 0"}));
        EXPECT_EQ(list->focusNode(), nullptr);
        EXPECT_EQ(list->textFocusNode(), nullptr);
        EXPECT_TRUE(list->focusRect().isEmpty());
        player->setPropertyByIndex(hidden, CorePlayer::kPropertyVisible, 1);
        player->setPropertyByIndex(c, CorePlayer::kPropertyX, 0);
    }
}

// A node the player's queues name for script work stays alive when it is
// removed; the side drops a removed subtree from them.
TEST_F(FocusChangeApiTest, TheQueuesOfScriptWorkAreTheSidesListsOfDisplayObjects)
{
    DisplayScriptSide* side = host->displayScriptSide();
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->displayObjectListsEmpty());
    player->queuedActions().queueFrameScript(c);
    EXPECT_FALSE(side->displayObjectListsEmpty());
    side->removeSubtreeFromLists(a);
    EXPECT_TRUE(side->displayObjectListsEmpty()) << "c lies under a";
}

} // namespace
} // namespace coreplayer::api
