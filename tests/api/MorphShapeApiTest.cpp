// MorphShape: the player makes one for each shape tween a timeline places.

#include <string>

#include "api/display/MorphShapeObject.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

// Places a shape tween on a timeline and checks that the node made for it carries a MorphShape
// script object that points back to the same node. The start and end outlines pair up edge by
// edge, three lines each.
constexpr const char* kTween = "morph 2\n"
                               "  fill solid #ff0000 to solid #0000ff\n"
                               "  start_edges\n  move 0 0\n  fill0 1\n  to 100 0\n  to 100 100\n  to 0 0\n"
                               "  end_edges\n  move 0 0\n  to 200 0\n  to 200 200\n  to 0 0\n"
                               "end\n";

class MorphShapeApiTest : public EventApiFixture {};

TEST_F(MorphShapeApiTest, ATimelinesShapeTweenGetsAMorphShape)
{
    // The place tag stands after the first frame tag, so the tween first appears in the second
    // frame, which showSecondFrame then shows.
    loadMovie(std::string(kTween) + "abc data " + hexOperand(block.stub()) + "\nframe\nplace 2 depth 1 ratio 0\nframe\n");
    ASSERT_NO_FATAL_FAILURE(showSecondFrame());
    const SObject* node = root->firstChild();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind(), SCharacter::kMorphShape);
    ASSERT_NE(node->getScriptObject(), nullptr);
    EXPECT_EQ(text(atomOf(node)), "[object MorphShape]");
    EXPECT_EQ(static_cast<MorphShapeObject*>(node->getScriptObject())->displayNode(), node);
}

} // namespace
} // namespace coreplayer::api
