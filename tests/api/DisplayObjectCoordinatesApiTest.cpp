// A display object's points and bounds in other spaces, and its hit tests,
// as script asks for them of a movie's sprites on a shown display list.

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/display/GraphicsCommandList.h"
#include "tests/api/EventTestSupport.h"

namespace coreplayer::api {
namespace {

// A 10 px square; a 100 px ring whose hole is 25 to 75 px; a 10 px square
// drawn with a 2 px line; each in a sprite. "other" shows the square too,
// "empty" nothing.
constexpr const char* kCoordinateShapes
    = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 10px 0\n  to 10px 10px\n  to 0 10px\n  to 0 0\nend\n"
      "shape 2\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 100px 0\n  to 100px 100px\n  to 0 100px\n  to 0 0\n"
      "  move 25px 25px\n  fill0 0\n  fill1 1\n  to 75px 25px\n  to 75px 75px\n  to 25px 75px\n  to 25px 25px\nend\n"
      "shape 6 version 4 bounds -20 220 -20 220 edge_bounds 0 200 0 200\n  fill solid #ff0000\n  line 40 #000000\n"
      "  move 0 0\n  fill0 1\n  stroke 1\n  to 10px 0\n  to 10px 10px\n  to 0 10px\n  to 0 0\nend\n"
      "sprite 3\n  place 1 depth 1\n  frame\nend\n"
      "sprite 4\n  place 2 depth 1\n  frame\nend\n"
      "sprite 5\n  frame\nend\n"
      "sprite 7\n  place 6 depth 1\n  frame\nend\n";

class DisplayObjectCoordinatesApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        const std::string tags = std::string(kCoordinateShapes) + "abc data " + hexOperand(block.stub())
                                 + "\nframe\nplace 3 depth 1 name \"square\"\nplace 4 depth 2 name \"ring\"\n"
                                   "place 5 depth 3 name \"empty\"\nplace 7 depth 4 name \"stroked\"\n"
                                   "place 3 depth 5 name \"other\"\nframe\n";
        loadMovie(tags);
        ASSERT_NO_FATAL_FAILURE(showSecondFrame());
        for (const char* name : {"square", "ring", "empty", "stroked", "other"}) {
            SObject* node = childNamed(root, name);
            ASSERT_NE(node, nullptr) << name;
            ASSERT_NE(node->getScriptObject(), nullptr) << name;
            nodes[name] = node;
        }
    }

    razuvez::Atom object(const char* name) { return atomOf(nodes.at(name)); }
    void moveTo(const char* name, int32_t xTwips, int32_t yTwips) { nodes.at(name)->setTranslation(xTwips, yTwips); }

    razuvez::Atom vector3D(double x, double y, double z)
    {
        razuvez::VmObject* vectorClass = toplevel->apiClass(classes::zephyl_geom_Vector3D);
        razuvez::Atom argv[4] = {vectorClass->toAtom(), core->atomFromDouble(x), core->atomFromDouble(y),
                                 core->atomFromDouble(z)};
        return vectorClass->construct(3, argv);
    }
    razuvez::Atom point(double x, double y)
    {
        razuvez::VmObject* pointClass = toplevel->apiClass(classes::zephyl_geom_Point);
        razuvez::Atom argv[3] = {pointClass->toAtom(), core->atomFromDouble(x), core->atomFromDouble(y)};
        return pointClass->construct(2, argv);
    }

    // The answer as text, or the error's.
    std::string answer(const std::function<razuvez::Atom()>& body)
    {
        razuvez::Atom result = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { result = body(); });
        return error.raised ? error.text : text(result);
    }
    std::string pointText(razuvez::Atom p) { return text(get(p, "x")) + "," + text(get(p, "y")); }
    std::string rectText(razuvez::Atom r)
    {
        return text(get(r, "x")) + "," + text(get(r, "y")) + "," + text(get(r, "width")) + "," + text(get(r, "height"));
    }
    bool hits(const char* name, double x, double y, bool shapeFlag)
    {
        razuvez::Atom argv[4] = {object(name), core->atomFromDouble(x), core->atomFromDouble(y), razuvez::booleanAtom(shapeFlag)};
        return razuvez::atomObject(get(object(name), "hitTestPoint"))->call(3, argv) == razuvez::trueAtom;
    }

    std::map<std::string, SObject*> nodes;
};

TEST_F(DisplayObjectCoordinatesApiTest, PointsGoToTheStageAndBackInWholeTwips)
{
    moveTo("other", 2000, 1000);
    struct Case {
        const char* object;
        const char* method;
        double x, y;
        const char* expected;
    };
    const Case cases[] = {
        {"square", "localToGlobal", 10.07, 0, "10.05,0"},
        {"square", "localToGlobal", -0.04, 0, "0,0"},
        {"square", "localToGlobal", NAN, 3, "0,3"},
        {"other", "localToGlobal", 1.5, 2, "101.5,52"},
        {"other", "globalToLocal", 110, 50, "10,0"},
        {"other", "globalToLocal", 100.07, 50.99, "0.05,0.95"},
    };
    for (const Case& c : cases) {
        razuvez::Atom p = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { p = call(object(c.object), c.method, {point(c.x, c.y)}); });
        ASSERT_FALSE(error.raised) << error.text;
        EXPECT_EQ(pointText(p), c.expected) << c.object << "." << c.method << "(" << c.x << ", " << c.y << ")";
    }
}

TEST_F(DisplayObjectCoordinatesApiTest, BoundsInOwnAndOtherSpaces)
{
    moveTo("other", 2000, 1000);
    moveTo("stroked", 400, 0);
    const razuvez::Atom none = razuvez::nullObjectAtom;
    struct Case {
        const char* object;
        const char* method;
        razuvez::Atom target;
        const char* expected;
    };
    const Case cases[] = {
        {"other", "getBounds", none, "0,0,10,10"},
        {"other", "getBounds", object("other"), "0,0,10,10"},
        {"other", "getBounds", atomOf(root), "100,50,10,10"},
        {"square", "getBounds", object("other"), "-100,-50,10,10"},
        {"empty", "getBounds", atomOf(root), "0,0,0,0"},
        {"stroked", "getBounds", none, "-1,-1,12,12"},
        {"stroked", "getRect", none, "0,0,10,10"},
        {"stroked", "getRect", atomOf(root), "20,0,10,10"},
    };
    for (const Case& c : cases) {
        razuvez::Atom r = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { r = call(object(c.object), c.method, {c.target}); });
        ASSERT_FALSE(error.raised) << error.text;
        EXPECT_EQ(rectText(r), c.expected) << c.object << "." << c.method;
    }
}

// "square" covers 0 to 10 px of the stage, the ring 200 to 300 px.
TEST_F(DisplayObjectCoordinatesApiTest, APointHitsTheStageBoundsOrWithTheShapeFlagTheDrawing)
{
    moveTo("ring", 4000, 0);
    ASSERT_EQ(core->stage(), nullptr);
    EXPECT_FALSE(hits("square", 5, 5, true)) << "no drawing is tested before the player has a stage";
    razuvez::VmObject* stage = hold(core->createStageObject(
        core->movieScriptEnv(&movie->scriptSide())->codeContext(), movie->displayList()));
    ASSERT_NE(stage, nullptr);
    struct Case {
        const char* object;
        double x, y;
        bool shapeFlag;
        bool hit;
    };
    const Case cases[] = {
        {"square", 10, 10, false, true},   {"square", 10.05, 5, false, false}, {"square", 0, 0, false, true},
        {"square", 5, 5, true, true},      {"square", 15, 5, true, false},     {"ring", 250, 50, false, true},
        {"ring", 250, 50, true, false},    {"ring", 210, 50, true, true},      {"ring", 320, 50, true, false},
    };
    for (const Case& c : cases) {
        bool hit = false;
        const RaisedError error = raised([&] { hit = hits(c.object, c.x, c.y, c.shapeFlag); });
        ASSERT_FALSE(error.raised) << error.text;
        EXPECT_EQ(hit, c.hit) << c.object << " at (" << c.x << ", " << c.y << ")" << (c.shapeFlag ? " shapes" : "");
    }
}

// "empty" drawn by script: a 40 px square around a 20 px hole, at 400 px.
TEST_F(DisplayObjectCoordinatesApiTest, ASpriteDrawnByScriptIsHitByItsDrawing)
{
    SObject* drawn = nodes.at("empty");
    GraphicsCommandList* list = drawn->ensureGraphics();
    list->appendFill(drawn, 0x00ff00, false, 100);
    for (auto [low, high] : {std::pair{0.0, 40.0}, {10.0, 30.0}}) {
        list->appendMoveTo(drawn, low, low);
        list->appendLineTo(drawn, high, low);
        list->appendLineTo(drawn, high, high);
        list->appendLineTo(drawn, low, high);
    }
    list->appendEndFill(drawn);
    moveTo("empty", 8000, 0);
    ASSERT_NE(hold(core->createStageObject(core->movieScriptEnv(&movie->scriptSide())->codeContext(), movie->displayList())),
              nullptr);
    struct Case {
        double x, y;
        bool shapeFlag;
        bool hit;
    };
    const Case cases[] = {
        {405, 5, true, true}, {420, 20, true, false}, {420, 20, false, true}, {445, 5, false, false}, {435, 35, true, true},
    };
    for (const Case& c : cases) {
        bool hit = false;
        const RaisedError error = raised([&] { hit = hits("empty", c.x, c.y, c.shapeFlag); });
        ASSERT_FALSE(error.raised) << error.text;
        EXPECT_EQ(hit, c.hit) << "(" << c.x << ", " << c.y << ")" << (c.shapeFlag ? " shapes" : "");
    }
}

// With the movie shown as the player's main one, its root 100 px to the
// right: "square" covers 100 to 110 px of the stage, which the root's
// (5, 5) reaches.
TEST_F(DisplayObjectCoordinatesApiTest, APointIsGivenInTheMainMoviesRootSpace)
{
    player->setMainDisplayList(movie->displayList());
    movie->displayList()->setRootMovie(movie);
    root->setTranslation(2000, 0);
    EXPECT_TRUE(hits("square", 5, 5, false));
    EXPECT_FALSE(hits("square", 105, 5, false));
    player->setMainDisplayList(nullptr);
    EXPECT_TRUE(hits("square", 105, 5, false)) << "without a main movie the point is the stage's";
}

TEST_F(DisplayObjectCoordinatesApiTest, ObjectsHitWhenTheirStageBoundsMeetEdgesIncluded)
{
    struct Case {
        const char* what;
        int32_t otherX;
        const char* expected;
    };
    const Case cases[] = {
        {"overlapping", 100, "true"},
        {"edges touching", 200, "true"},
        {"apart", 220, "false"},
    };
    for (const Case& c : cases) {
        moveTo("other", c.otherX, 0);
        EXPECT_EQ(answer([&] { return call(object("square"), "hitTestObject", {object("other")}); }), c.expected)
            << c.what;
    }
    EXPECT_EQ(answer([&] { return call(object("empty"), "hitTestObject", {object("square")}); }), "false")
        << "nothing drawn";
}

// The player's texts of errors (naming the parameter) need debugger mode;
// the kinds and ids are what every player raises.
TEST_F(DisplayObjectCoordinatesApiTest, NullArgumentsAndThreeDimensionalQuestionsOfAFlatObjectAreRefused)
{
    const razuvez::Atom none = razuvez::nullObjectAtom;
    struct Case {
        const char* method;
        razuvez::Atom argument;
        const char* error;
    };
    const Case cases[] = {
        {"localToGlobal", none, "TypeError: Error #2007"},   {"globalToLocal", none, "TypeError: Error #2007"},
        {"globalToLocal3D", none, "TypeError: Error #2007"}, {"globalToLocal3D", point(1, 1), "ArgumentError: Error #2004"},
        {"local3DToGlobal", none, "TypeError: Error #2007"}, {"hitTestObject", none, "TypeError: Error #2007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answer([&] { return call(object("square"), c.method, {c.argument}); }), c.error) << c.method;
    EXPECT_EQ(answer([&] { return call(object("square"), "local3DToGlobal", {vector3D(3, 4, 5)}); }), "(x=0, y=0)")
        << "no projection to follow";
}

} // namespace
} // namespace coreplayer::api
