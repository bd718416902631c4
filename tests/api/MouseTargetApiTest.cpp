// The script's mouse switches as the pointer's target search reads them,
// on a movie's sprite shown on a display list.

#include <string>
#include <vector>

#include "player/display/DisplayList.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

class MouseTargetApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        // "square", a sprite of a 10 px square, on the movie's root.
        const std::string tags
            = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 10px 0\n  to 10px 10px\n  to 0 10px\n  to 0 0\nend\n"
              "sprite 3\n  place 1 depth 1\n  frame\nend\nabc data "
              + hexOperand(block.stub()) + "\nframe\nplace 3 depth 1 name \"square\"\nframe\n";
        loadMovie(tags);
        list = movie->displayList();
        ASSERT_NO_FATAL_FAILURE(showSecondFrame());
        square = childNamed(root, "square");
        ASSERT_NE(square, nullptr);
        ASSERT_NE(square->getScriptObject(), nullptr);
        ASSERT_NE(root->getScriptObject(), nullptr);
    }

    DisplayObjectObject* scriptOf(SObject* node)
    {
        return static_cast<DisplayObjectObject*>(static_cast<razuvez::VmObject*>(node->getScriptObject()));
    }

    DisplayList* list = nullptr;
    SObject* square = nullptr;
};

// Under the list's identity stage matrix the view's pixels are twips.
TEST_F(MouseTargetApiTest, TheScriptsSwitchesDecideTheTarget)
{
    struct Case {
        const char* name;
        bool squareEnabled, rootChildren;
        const SObject* target;
    };
    const Case cases[] = {
        {"both on", true, true, square},
        {"the square's mouseEnabled off: the root's drawing", false, true, root},
        {"the root's mouseChildren off: the root as a whole", true, false, root},
    };
    for (const Case& c : cases) {
        const RaisedError written = raised([&] {
            toplevel->setPublicProperty(atomOf(square), core->internCString("mouseEnabled"),
                                        razuvez::booleanAtom(c.squareEnabled));
        });
        ASSERT_FALSE(written.raised) << written.text;
        scriptOf(root)->setDisplayFlag(DisplayObjectObject::kMouseChildren, c.rootChildren);
        EXPECT_EQ(list->hitTest(100, 100), static_cast<const DisplayNode*>(c.target)) << c.name;
    }
}

} // namespace
} // namespace coreplayer::api
