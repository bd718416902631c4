// Graphics' exchange with the graphics data objects: what readGraphicsData
// gives back for fills, strokes and curves (each object read as text),
// that replaying what was read and reading it again gives the same, how
// drawGraphicsData ends strokes, and which children a recursive read takes
// in: those of the owner's sandbox only.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/display/GraphicsCommandList.h"
#include "player/geom/Matrix.h"
#include "player/swf/ChildRemoval.h"
#include "tests/api/SandboxedTreeFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A red square outlined by a black line two pixels wide, placed in c.
constexpr const char* kMovieShapes = "shape 9\n  fill solid #ff0000\n  line 40 #000000\n  move 0 0\n  fill0 1\n"
                                     "  stroke 1\n  to 10px 0\n  to 10px 10px\n  to 0 10px\n  to 0 0\nend\n";

// Draws into sprites, reads the drawing back with readGraphicsData and compares it as text, one
// line for each element of the returned vector. Drawing goes through the script methods by way of
// invoke(), and described() with fillText() turns the result into lines. Vectors for
// drawGraphicsData come from an earlier read or from dataVector(), so a drawing can be replayed
// into another sprite and read again. Every test runs on a loaded movie that shows one filled and
// stroked shape and has its own sandbox, and newSprite() makes sprites under that movie's code.
// Where the text would not tell enough, a test looks at the command records themselves.
class GraphicsExchangeApiTest : public SandboxedTreeFixture {
protected:
    void SetUp() override
    {
        SandboxedTreeFixture::SetUp();
        loadTreeMovie("", kMovieShapes, "  place 9 depth 1 name \"drawn\"\n");
        // The sandbox is set before the loaded tree is shown. The recursive read later compares
        // the sandboxes of owner and child.
        movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
        showLoadedTree();
        // What no display list shows records on the main one, as in the runtime.
        player->setMainDisplayList(movie->displayList());
    }

    void TearDown() override
    {
        // The player was handed the movie's own display list, so it lets go of it before the base
        // fixture tears down.
        player->setMainDisplayList(nullptr);
        SandboxedTreeFixture::TearDown();
    }

    PlayerCodeContext* treeCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    // A Sprite that the tree's code made.
    Atom newSprite()
    {
        // The constructor runs inside the movie's code context. The recursive read test relies on
        // this: a sprite made here must count as one of the movie's own sandbox.
        CodeContextScope scope(core, treeCode());
        razuvez::VmObject* spriteClass = toplevel->apiClass(classes::zephyl_display_Sprite);
        Atom argv[1] = {spriteClass->toAtom()};
        return hold(razuvez::atomObject(spriteClass->construct(0, argv)))->toAtom();
    }
    Atom graphicsOf(Atom owner) { return get(owner, "graphics"); }
    // The cast is unchecked, so the owner has to be a display object.
    SObject* nodeOf(Atom owner) { return static_cast<DisplayObjectObject*>(razuvez::atomObject(owner))->displayNode(); }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom string(const char* text) { return core->internLatin1(text)->toAtom(); }

    // The method of the object called with the arguments; a raise fails the test.
    Atom invoke(Atom object, const char* method, std::initializer_list<Atom> arguments)
    {
        // Ten slots hold the receiver and up to nine arguments, and the loop does not check the
        // count. The longest call here, beginGradientFill, passes eight.
        Atom argv[10] = {object};
        int32_t argc = 0;
        // Incrementing before the write leaves slot 0 to the receiver and ends with argc as the
        // number of arguments without it.
        for (Atom argument : arguments)
            argv[++argc] = argument;
        Atom answer = razuvez::undefinedAtom;
        // The method lookup is inside the guarded call as well, so a property that raises is
        // reported like a method that does.
        const RaisedError error = raised([&] { answer = razuvez::atomObject(get(object, method))->call(argc, argv); });
        EXPECT_FALSE(error.raised) << method << ": " << error.text;
        return answer;
    }

    Atom readBack(Atom owner, bool recurse = true)
    {
        const Atom data = invoke(graphicsOf(owner), "readGraphicsData", {razuvez::booleanAtom(recurse)});
        // Held because tests go on using the vector after further script calls, for instance to
        // replay it into another sprite.
        hold(razuvez::atomObject(data));
        return data;
    }

    // Each data class prints as its own object.
    bool isA(Atom value, const char* className)
    {
        return razuvez::isObjectAtom(value) && text(value) == "[object " + std::string(className) + "]";
    }

    // A Vector.<IGraphicsData> of the values.
    Atom dataVector(std::initializer_list<Atom> values)
    {
        auto* dataClass =
            static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_display_IGraphicsData));
        // The vector is made at its full length and then filled by index, so a null among the
        // values still takes up an element.
        razuvez::VectorBaseObject* vector =
            razuvez::VectorClass::of(toplevel)->newVector(dataClass, uint32_t(values.size()));
        uint32_t i = 0;
        for (Atom value : values)
            vector->setByIndex(i++, value);
        return hold(vector)->toAtom();
    }

    Atom made(uint32_t classId, std::vector<Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        // The class goes in front as the receiver and is not counted in the arguments passed.
        arguments.insert(arguments.begin(), classObject->toAtom());
        return hold(razuvez::atomObject(classObject->construct(int32_t(arguments.size() - 1), arguments.data())))
            ->toAtom();
    }

    std::string fillText(Atom fill)
    {
        // Comes first because a stroke may have no fill; the empty stroke then prints as "stroke
        // NaN null".
        if (razuvez::isNull(fill))
            return "null";
        if (isA(fill, "GraphicsSolidFill"))
            return "solid " + hexText(get(fill, "color")) + " " + text(get(fill, "alpha"));
        if (isA(fill, "GraphicsGradientFill")) {
            const Atom m = get(fill, "matrix");
            // Prints four of the matrix values, while the bitmap branch prints six, so a change in
            // the other two would not show in a gradient's line.
            return "gradient " + text(get(fill, "type")) + " " + text(get(fill, "colors")) + " / "
                   + text(get(fill, "alphas")) + " / " + text(get(fill, "ratios")) + " " + text(get(fill, "spreadMethod"))
                   + " " + text(get(fill, "interpolationMethod")) + " " + text(get(fill, "focalPointRatio"))
                   + " matrix " + text(get(m, "a")) + "," + text(get(m, "d")) + "," + text(get(m, "tx")) + ","
                   + text(get(m, "ty"));
        }
        if (isA(fill, "GraphicsEndFill"))
            return "end";
        if (isA(fill, "GraphicsBitmapFill")) {
            const Atom bitmap = get(fill, "bitmapData");
            const Atom m = get(fill, "matrix");
            std::string pixels;
            // Only row 0 is read, which covers the whole of a bitmap one pixel high, like the one
            // the bitmap test uses.
            for (uint32_t x = 0; x < core->convertToUint32(get(bitmap, "width")); ++x)
                pixels += " " + hexText(invoke(bitmap, "getPixel32", {razuvez::intAtom(int32_t(x)), razuvez::intAtom(0)}));
            return "bitmap" + pixels + " matrix " + text(get(m, "a")) + "," + text(get(m, "b")) + ","
                   + text(get(m, "c")) + "," + text(get(m, "d")) + "," + text(get(m, "tx")) + "," + text(get(m, "ty"))
                   + " " + text(get(fill, "repeat")) + " " + text(get(fill, "smooth"));
        }
        // An object of some other class prints as itself, so it shows up by name in a failed
        // comparison.
        return text(fill);
    }

    std::string hexText(Atom value)
    {
        char hex[16];
        // Six digits is the least width, not a limit: 0xff prints as 0000ff, while a pixel with
        // its alpha prints all eight, as in ffff0000.
        std::snprintf(hex, sizeof hex, "%06x", unsigned(core->convertToUint32(value)));
        return hex;
    }

    // Each element of the read drawing as one line.
    std::vector<std::string> described(Atom data)
    {
        std::vector<std::string> lines;
        auto* vector = static_cast<razuvez::VectorBaseObject*>(razuvez::atomObject(data));
        for (uint32_t i = 0; i < vector->getLength(); ++i) {
            const Atom element = vector->getByIndex(i);
            // Paths and strokes are told apart here, and the rest is taken as a fill. A stroke's
            // line shows its thickness and fill but not its caps, joints or scale mode, so those
            // are not compared.
            if (isA(element, "GraphicsPath"))
                lines.push_back("path " + text(get(element, "winding")) + " " + text(get(element, "commands")) + " : "
                                + text(get(element, "data")));
            else if (isA(element, "GraphicsStroke"))
                lines.push_back("stroke " + text(get(element, "thickness")) + " " + fillText(get(element, "fill")));
            else
                lines.push_back(fillText(element));
        }
        return lines;
    }

    const GraphicsCommandList* drawingOf(Atom owner) { return nodeOf(owner)->graphics(); }
};

using Lines = std::vector<std::string>;

TEST_F(GraphicsExchangeApiTest, AnEmptyDrawingReadsBackAsNothing)
{
    // An empty drawing gives a vector of length 0, not null, since described() asks the vector for
    // its length.
    EXPECT_EQ(described(readBack(newSprite())), Lines{});
}

TEST_F(GraphicsExchangeApiTest, AFilledRectangleIsItsFillAPathAndTheEndOfTheFill)
{
    const Atom sprite = newSprite();
    const Atom g = graphicsOf(sprite);
    invoke(g, "beginFill", {number(0xff8000)});
    invoke(g, "drawRect", {number(1), number(2), number(10), number(20)});
    invoke(g, "endFill", {});
    // The right edge is 1 + 10 = 11 and the bottom 2 + 20 = 22. One move and four lines give five
    // points, the last one back at 1,2. The alpha was not passed and reads as 1.
    EXPECT_EQ(described(readBack(sprite)),
              (Lines{"solid ff8000 1", "path evenOdd 1,2,2,2,2 : 1,2,11,2,11,22,1,22,1,2", "end"}));
}

TEST_F(GraphicsExchangeApiTest, AStrokedLineIsAStrokeOfItsThicknessAndColourAPathAndAnEmptyStroke)
{
    const Atom sprite = newSprite();
    const Atom g = graphicsOf(sprite);
    invoke(g, "lineStyle", {number(3), number(0x0000ff)});
    invoke(g, "moveTo", {number(0), number(0)});
    invoke(g, "lineTo", {number(10), number(5)});
    invoke(g, "lineTo", {number(20), number(0)});
    // Nothing in the drawing ended the line, yet the read closes it with an empty stroke, much as
    // "end" closes a fill. The stroke's path winds nonZero where a fill's path is evenOdd.
    EXPECT_EQ(described(readBack(sprite)),
              (Lines{"stroke 3 solid 0000ff 1", "path nonZero 1,2,2 : 0,0,10,5,20,0", "stroke NaN null"}));
}

TEST_F(GraphicsExchangeApiTest, ACubicComesBackAsQuadratics)
{
    const Atom sprite = newSprite();
    const Atom g = graphicsOf(sprite);
    invoke(g, "beginFill", {number(0)});
    invoke(g, "moveTo", {number(0), number(0)});
    invoke(g, "cubicCurveTo", {number(0), number(50), number(100), number(50), number(100), number(0)});
    invoke(g, "endFill", {});
    const Lines lines = described(readBack(sprite));
    // Stops the test on another count, as lines[1] is taken as the path between the fill and its
    // end.
    ASSERT_EQ(lines.size(), 3u);
    // Cut off before the coordinates, so that a 3 or a 6 among them cannot be mistaken for a
    // command.
    const std::string commands = lines[1].substr(0, lines[1].find(" : "));
    EXPECT_EQ(commands.substr(0, 15), "path evenOdd 1,") << lines[1];
    // How many quadratics replace the cubic is left open: there must be at least one command 3 and
    // no command 6.
    EXPECT_NE(commands.find('3'), std::string::npos) << lines[1];
    EXPECT_EQ(commands.find('6'), std::string::npos) << lines[1];
}

TEST_F(GraphicsExchangeApiTest, WhatIsReadReplaysIntoADrawingThatReadsTheSame)
{
    const Atom sprite = newSprite();
    const Atom g = graphicsOf(sprite);
    invoke(g, "lineStyle", {number(2), number(0x336699)});
    invoke(g, "beginFill", {number(0x00ff00)});
    invoke(g, "moveTo", {number(0), number(0)});
    invoke(g, "curveTo", {number(50), number(-20), number(100), number(0)});
    invoke(g, "lineTo", {number(100), number(40)});
    invoke(g, "endFill", {});
    const Atom first = readBack(sprite);
    const Lines read = described(first);
    // Six is a fill, its path and its end, plus a stroke, its path and the empty stroke. This
    // keeps the comparison below from passing on two nearly empty reads.
    ASSERT_GE(read.size(), 6u);

    const Atom copy = newSprite();
    invoke(graphicsOf(copy), "drawGraphicsData", {first});
    EXPECT_EQ(described(readBack(copy)), read);
}

TEST_F(GraphicsExchangeApiTest, AGradientReadsBackWithItsStopsMatrixAndModes)
{
    const Atom sprite = newSprite();
    const Atom g = graphicsOf(sprite);
    razuvez::VmObject* matrixClass = toplevel->apiClass(classes::zephyl_geom_Matrix);
    // The class is the receiver in slot 0, followed by the six matrix values that construct() is
    // told to count.
    Atom matrixArgs[7] = {matrixClass->toAtom(), number(0.5), number(0), number(0), number(0.25), number(10.5),
                          number(-3)};
    const Atom matrix = hold(razuvez::atomObject(matrixClass->construct(6, matrixArgs)))->toAtom();
    razuvez::ArrayObject* colors = razuvez::ArrayClass::of(toplevel)->newArray(0);
    colors->setByIndex(0, number(0xff0000));
    colors->setByIndex(1, number(0x0000ff));
    razuvez::ArrayObject* alphas = razuvez::ArrayClass::of(toplevel)->newArray(0);
    alphas->setByIndex(0, number(1));
    alphas->setByIndex(1, number(1));
    razuvez::ArrayObject* ratios = razuvez::ArrayClass::of(toplevel)->newArray(0);
    ratios->setByIndex(0, number(0));
    ratios->setByIndex(1, number(255));
    invoke(g, "beginGradientFill", {string("linear"), colors->toAtom(), alphas->toAtom(), ratios->toAtom(), matrix,
                                    string("reflect"), string("linearRGB"), number(0)});
    invoke(g, "drawRect", {number(0), number(0), number(10), number(10)});
    const Lines lines = described(readBack(sprite));
    ASSERT_EQ(lines.size(), 3u);
    // The colours come back with full alpha in the top byte: 0xff0000 reads as 0xffff0000, which
    // is 4294901760. The offset given as 10.5 reads back as the whole pixel 10.
    EXPECT_EQ(lines[0], "gradient linear 4294901760,4278190335 / 1,1 / 0,255 reflect linearRGB 0 matrix 0.5,0.25,10,-3");
}

TEST_F(GraphicsExchangeApiTest, ABitmapFillReadsBackAsACopyOfItsPixelsUnderItsMatrixInPixels)
{
    // Two pixels wide and one high, without transparency, so the 0xff0000 fill reads as ffff0000.
    const Atom bitmap = made(classes::zephyl_display_BitmapData,
                             {razuvez::intAtom(2), razuvez::intAtom(1), razuvez::falseAtom, number(0xff0000)});
    invoke(bitmap, "setPixel32", {razuvez::intAtom(1), razuvez::intAtom(0), number(0xff0000ff)});
    const Atom sprite = newSprite();
    SObject* node = nodeOf(sprite);
    // Twice the bitmap's size, moved by (10.5, -3) pixels.
    MATRIX pixelsToTwips;
    // The values are in twips, 20 to a pixel, with the offset first: 210 is 10.5 pixels, -60 is
    // -3, and 40 twips for each bitmap pixel is a scale of 2. The read gives 2, 2, 10 and -3.
    MATRIX::setFromDoubles(pixelsToTwips, 210, -60, 40, 0, 0, 40);
    auto* bitmapData = static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap));
    // The fill is appended to the node's command list directly, not through script. The list has
    // to be ensured first because nothing has been drawn in this sprite yet.
    node->ensureGraphics()->appendBitmapFill(node, *bitmapData->core(), pixelsToTwips, false, false, false);
    invoke(graphicsOf(sprite), "drawRect", {number(0), number(0), number(4), number(2)});

    const Atom data = readBack(sprite);
    const Lines lines = described(data);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "bitmap ffff0000 ff0000ff matrix 2,0,0,2,10,-3 true false");
    auto* read = static_cast<razuvez::VectorBaseObject*>(razuvez::atomObject(data));
    const Atom copy = get(read->getByIndex(0), "bitmapData");
    EXPECT_NE(copy, bitmap);
    // The source is changed after the read. The copy still giving red shows that the pixels
    // themselves were copied, not just wrapped in a new object.
    invoke(bitmap, "setPixel32", {razuvez::intAtom(0), razuvez::intAtom(0), number(0xff00ff00)});
    EXPECT_EQ(hexText(invoke(copy, "getPixel32", {razuvez::intAtom(0), razuvez::intAtom(0)})), "ffff0000");

    const Atom replayed = newSprite();
    invoke(graphicsOf(replayed), "drawGraphicsData", {data});
    // The replay draws from the copy, so the green pixel just written to the source does not
    // appear and the lines match the first read. The offset is already whole by now and does not
    // change again.
    EXPECT_EQ(described(readBack(replayed)), lines);
}

TEST_F(GraphicsExchangeApiTest, AStrokeWithoutAFillToDrawWithChangesNothingAndOneWithoutAFillEndsStroking)
{
    const Atom sprite = newSprite();
    const Atom g = graphicsOf(sprite);
    // Leaves one record in the list, the base for the counts below.
    invoke(g, "lineStyle", {number(4), number(0x123456)});
    const Atom endFill = made(classes::zephyl_display_GraphicsEndFill);
    const Atom strokeOfEndFill = made(classes::zephyl_display_GraphicsStroke,
                                      {number(2), razuvez::falseAtom, string("normal"), string("none"),
                                       string("round"), number(3), endFill});
    // Neither the stroke whose fill is an end fill nor the null element may add a record, so the
    // count stays at 1.
    invoke(g, "drawGraphicsData", {dataVector({strokeOfEndFill, razuvez::nullObjectAtom})});
    ASSERT_EQ(drawingOf(sprite)->recordCount(), 1);

    // A stroke made without arguments has a null fill. Unlike the one above, it is recorded, as a
    // line style that ends stroking.
    invoke(g, "drawGraphicsData", {dataVector({made(classes::zephyl_display_GraphicsStroke)})});
    ASSERT_EQ(drawingOf(sprite)->recordCount(), 2);
    // Record 1 is the second one, just added. Its first byte is the kind of command.
    const uint8_t* ended = drawingOf(sprite)->record(1);
    EXPECT_EQ(ended[0], GraphicsCommandList::kLineStyle);
    EXPECT_NE(ended[2], 0) << "the no-line byte";
}

// The closed outline's line path starts where the joiner's walk back
// around it ended.
TEST_F(GraphicsExchangeApiTest, AMovieShapeReadsBackAsItsFillAndItsLine)
{
    // One outline in the movie carries both fill and line, and the read splits it into two paths
    // over the same corners. The fill's starts at 0,0 and the line's at 10,0. The line's width of
    // 40 twips reads as a thickness of 2 pixels.
    EXPECT_EQ(described(readBack(objectOf(c)->toAtom())),
              (Lines{"solid ff0000 1", "path evenOdd 1,2,2,2,2 : 0,0,10,0,10,10,0,10,0,0", "end",
                     "stroke 2 solid 000000 1", "path nonZero 1,2,2,2,2 : 10,0,10,10,0,10,0,0,10,0", "stroke NaN null"}));
}

TEST_F(GraphicsExchangeApiTest, ARecursiveReadTakesInTheChildrenOfTheOwnersSandboxOnly)
{
    const Atom cObject = objectOf(c)->toAtom();
    // Read before any child is added, so it can serve as the start of the expected lines.
    const Lines shapeOnly = described(readBack(cObject, true));
    // A movie from another address, which gives its sprite a different sandbox from the owner's.
    SandboxedMovie other(sandbox("http://other.example/x.swf"));
    razuvez::VmObject* foreign = spriteUnderC(other, "x");
    const Atom own = newSprite();
    ChildRemoval::addChildAt(nodeOf(own), c, 2, true);
    for (Atom sprite : {foreign->toAtom(), own}) {
        const Atom g = graphicsOf(sprite);
        // Green for the sprite of the owner's sandbox and blue for the foreign one, so a drawing
        // wrongly taken in would be seen by its colour.
        invoke(g, "beginFill", {number(sprite == own ? 0x00ff00 : 0x0000ff)});
        invoke(g, "drawRect", {number(0), number(0), number(1), number(1)});
    }
    // The own sprite's fill, path and end come after the shape's lines, and nothing of the foreign
    // sprite appears.
    Lines expected = shapeOnly;
    for (const char* line : {"solid 00ff00 1", "path evenOdd 1,2,2,2,2 : 0,0,1,0,1,1,0,1,0,0", "end"})
        expected.push_back(line);
    EXPECT_EQ(described(readBack(cObject, true)), expected);
    // The shape is itself a child, so without recursion the owner has no drawing to give.
    EXPECT_EQ(described(readBack(cObject, false)), Lines{});
}

} // namespace
} // namespace coreplayer::api
