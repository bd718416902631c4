// The focus keys on script content: before a move the focused object hears
// "keyFocusChange" naming the object the focus goes to (null when a move
// with the wrap signal leaves the content), and a listener that prevents
// it keeps the focus and the highlight where they are; Enter clicks the
// highlighted button.

#include <optional>
#include <string>
#include <vector>

#include "api/events/EventObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/view/DisplayFocusMoves.h"
#include "tests/api/EventTestSupport.h"
#include "tests/player/display/NodeLookup.h"

namespace coreplayer::api {
namespace {

// Button 5 is a 20-pixel square; "left" and "right" stand side by side.
const char* const kButtons = "shape 1\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                             "  to 0 20px\n  to 0 0\nend\n"
                             "button 5 version 2\n  record 1 depth 1 up over down hit\nend\n";

// The player's root movie, of the version the focus rules read.
class Swf10Root : public RootMovieInfo {
public:
    int32_t swfVersion() const override { return 10; }
    bool namesUndefinedAsText() const override { return true; }
};

class FocusKeysApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        loadMovie(std::string(kButtons) + "abc data " + hexOperand(block.stub())
                  + "\nframe\nplace 5 depth 1 name \"left\"\nplace 5 depth 2 name \"right\" matrix translate 100px 0\n"
                    "frame\n");
        ASSERT_NO_FATAL_FAILURE(showSecondFrame());
        list = movie->displayList();
        player->setMainDisplayList(list);
        player->setRootMovie(&rootMovie);
        moves.emplace(*list);
        left = childNamed(root, "left");
        right = childNamed(root, "right");
        ASSERT_TRUE(left && left->getScriptObject() && right && right->getScriptObject());
        names[objectOf(left)] = "left";
        names[objectOf(right)] = "right";
        add(atomOf(root), "keyFocusChange", listener("K", [this](EventObject* e) {
            const razuvez::Atom related = get(e->toAtom(), "relatedObject");
            const auto named = razuvez::isObjectAtom(related) ? names.find(razuvez::atomObject(related)) : names.end();
            heard.push_back(names[e->target()] + " to " + (named == names.end() ? text(related) : named->second) + " "
                            + text(get(e->toAtom(), "cancelable")));
            if (refuse)
                EventObject::preventDefault(e, nullptr);
        }));
    }

    void TearDown() override
    {
        player->setRootMovie(nullptr);
        player->setMainDisplayList(nullptr);
        EventApiFixture::TearDown();
    }

    std::string highlighted() const
    {
        const SObject* node = list->focusRectNode();
        return node == left ? "left" : node == right ? "right" : "none";
    }

    Swf10Root rootMovie;
    DisplayList* list = nullptr;
    std::optional<DisplayFocusMoves> moves;
    SObject* left = nullptr;
    SObject* right = nullptr;
    std::vector<std::string> heard;
    bool refuse = false;
};

TEST_F(FocusKeysApiTest, TheFocusedObjectHearsEachMoveAndMayRefuseIt)
{
    enum Move { kTab, kTabWithSignal, kArrowLeft, kArrowRight };
    const struct {
        const char* step;
        Move move;
        bool refused;
        std::vector<std::string> heard;
        const char* after;
        int32_t wrap;
    } steps[] = {
        // Nothing holds the focus yet, and this stage has no script object.
        {"first tab", kTab, false, {}, "left", 0},
        {"tab", kTab, false, {"left to right true"}, "right", 0},
        {"refused tab", kTab, true, {"right to left true"}, "right", 0},
        {"tab past the end", kTabWithSignal, false, {"right to null true"}, "right", 1},
        {"refused tab past the end", kTabWithSignal, true, {"right to null true"}, "right", 0},
        {"arrow", kArrowLeft, false, {"right to left true"}, "left", 0},
        {"refused arrow", kArrowRight, true, {"left to right true"}, "left", 0},
    };
    for (const auto& s : steps) {
        heard.clear();
        refuse = s.refused;
        int32_t wrap = -7;
        const RaisedError error = raised([&] {
            switch (s.move) {
            case kTab:
                moves->tabToNext(false, nullptr);
                break;
            case kTabWithSignal:
                moves->tabToNext(false, &wrap);
                break;
            case kArrowLeft:
                moves->arrowToNext(FocusMoves::kLeft);
                break;
            case kArrowRight:
                moves->arrowToNext(FocusMoves::kRight);
                break;
            }
        });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_EQ(heard, s.heard) << s.step;
        EXPECT_EQ(highlighted(), s.after) << s.step;
        EXPECT_EQ(list->focusNode(), s.after == std::string("left") ? left : right) << s.step;
        if (s.move == kTabWithSignal)
            EXPECT_EQ(wrap, s.wrap) << s.step;
    }
}

// Enter on the highlighted button presses and releases it, and its script
// object hears "click", which bubbles.
TEST_F(FocusKeysApiTest, ActivatingTheHighlightedButtonClicksIt)
{
    std::vector<std::string> clicks;
    add(atomOf(root), "click", listener("C", [&](EventObject* e) {
        clicks.push_back(names[e->target()] + " " + text(get(e->toAtom(), "bubbles")));
    }));
    const RaisedError error = raised([&] {
        moves->activateTabFocus();
        moves->tabToNext(false, nullptr);
        moves->activateTabFocus();
    });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(clicks, (std::vector<std::string>{"left true"})) << "nothing is clicked before a Tab highlights";
}

// A click that moves the highlighted button away leaves nothing at the
// focus rectangle: the tab order starts again, from the button now first.
TEST_F(FocusKeysApiTest, AClickThatMovesTheButtonAwayStartsTheTabOrderAgain)
{
    add(atomOf(root), "click", listener("C", [&](EventObject*) {
        MATRIX below;
        MATRIX::setTranslation(0, 200 * 20, below, player);
        left->setMatrix(below);
    }));
    const RaisedError error = raised([&] {
        moves->tabToNext(false, nullptr);
        heard.clear();
        moves->activateTabFocus();
    });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(highlighted(), "right");
    EXPECT_EQ(heard, (std::vector<std::string>{"left to right true"}));
}

} // namespace
} // namespace coreplayer::api
