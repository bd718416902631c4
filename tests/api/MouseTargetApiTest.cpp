// The script's mouse switches as the pointer's target search reads them,
// on a movie's sprite shown on a display list.

#include <string>
#include <vector>

#include "api/display/DisplayObjectObject.h"
#include "player/display/DisplayList.h"
#include "player/display/GraphicsCommandList.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

class MouseTargetApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        // "square", a sprite of a 10 px square, and "pad", an empty sprite,
        // on the movie's root.
        const std::string tags
            = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 10px 0\n  to 10px 10px\n  to 0 10px\n  to 0 0\nend\n"
              "sprite 3\n  place 1 depth 1\n  frame\nend\nsprite 4\n  frame\nend\nabc data "
              + hexOperand(block.stub())
              + "\nframe\nplace 3 depth 1 name \"square\"\nplace 4 depth 2 name \"pad\"\nframe\n";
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

// A hidden object is out of the search, while one shown fully transparent
// is still hit where it is drawn.
TEST_F(MouseTargetApiTest, AnInvisibleObjectIsNoTargetAndATransparentOneIs)
{
    const struct {
        const char* name;
        bool visible;
        double alpha;
        const SObject* target;
    } cases[] = {
        {"shown", true, 1, square},
        {"hidden", false, 1, nullptr},
        {"transparent", true, 0, square},
        {"hidden and transparent", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        const RaisedError written = raised([&] {
            toplevel->setPublicProperty(atomOf(square), core->internCString("visible"), razuvez::booleanAtom(c.visible));
            toplevel->setPublicProperty(atomOf(square), core->internCString("alpha"), core->atomFromDouble(c.alpha));
        });
        ASSERT_FALSE(written.raised) << written.text;
        EXPECT_EQ(list->hitTest(100, 100), static_cast<const DisplayNode*>(c.target)) << c.name;
    }
}

// What script draws into a sprite makes it a target where the drawing
// covers the point.
TEST_F(MouseTargetApiTest, ASpriteDrawnByScriptIsATargetWhereItsDrawingIs)
{
    SObject* pad = childNamed(root, "pad");
    ASSERT_NE(pad, nullptr);
    GraphicsCommandList* drawing = pad->ensureGraphics();
    drawing->appendFill(pad, 0x0000ff, false, 100);
    drawing->appendMoveTo(pad, 20, 20);
    drawing->appendLineTo(pad, 30, 20);
    drawing->appendLineTo(pad, 20, 30);
    EXPECT_EQ(list->hitTest(450, 450), static_cast<const DisplayNode*>(pad));
    EXPECT_EQ(list->hitTest(550, 550), nullptr) << "beside the triangle, inside its bounds";
    EXPECT_EQ(list->hitTest(100, 100), static_cast<const DisplayNode*>(square));
}

} // namespace
} // namespace coreplayer::api
