// TextLine as script reads it: lines made from a FreeSans paragraph, their
// metrics, bounds by rotation, atoms, baselines and validity, and the
// members a line refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "player/core/player/PlatformGlobals.h"
#include "player/text/engine/EngineUnitAttributes.h"
#include "tests/api/text/engine/TextLineFixture.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Builds lines from short texts and graphics, then reads their properties and calls their methods
// by name, the way a script would. Results and errors both come back as text, so one comparison
// covers a value, a refusal and its message. Geometry is checked against the font's own numbers or
// against an upright line, in pixels for script properties and in twips, 20 to the pixel, for the
// native bounds. The helpers at the top make the calls and the content; the inherited makeLine
// breaks the paragraph and sets up the line.
class TextLineApiTest : public TextLineFixture {
protected:
    // Calls a method by name and gives its result or its error as text. The receiver sits in
    // argv[0] and is not counted in argc, so the four slots leave room for three arguments at
    // most.
    std::string call(Atom target, const char* method, std::initializer_list<Atom> arguments)
    {
        return outcomeOf([&] {
            // Looked up inside the lambda, so that a failing lookup also ends as text and doesn't
            // escape into the test.
            const Atom function = get(target, method);
            Atom argv[4] = {target};
            int32_t argc = 0;
            for (Atom argument : arguments)
                argv[++argc] = argument;
            return razuvez::atomObject(function)->call(argc, argv);
        });
    }
    // A text element with a format, for formatted blocks. Declaring this overload hides the
    // inherited text, which turns an atom into a string, so the using line below brings that one
    // back.
    Atom text(const char* value, Atom format)
    {
        return make(classes::zephyl_text_engine_TextElement, {str(value), format});
    }
    using TextLineFixture::text;
    // Wraps the elements in a GroupElement, which takes them as a vector typed to ContentElement.
    Atom group(std::initializer_list<Atom> elements)
    {
        auto* elementClass = static_cast<razuvez::ClassClosure*>(
            PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_engine_ContentElement));
        razuvez::VectorBaseObject* list = razuvez::VectorClass::of(toplevel)->newVector(elementClass, 0);
        // The vector starts with length 0 and grows by one with each write at its end, so the
        // indices must run up from zero without a gap.
        uint32_t index = 0;
        for (Atom element : elements)
            list->setByIndex(index++, element);
        return make(classes::zephyl_text_engine_GroupElement, {hold(list)->toAtom()});
    }
    std::string read(Atom target, const char* name)
    {
        return outcomeOf([&] { return get(target, name); });
    }
    // Rectangle fields of an atom's bounds, in pixels.
    struct Box {
        double x, y, width, height;
    };
    // Reads the four fields from the Rectangle that getAtomBounds returns. The index must be one
    // the line has: an error in the call is swallowed here and leaves bounds null, and the field
    // reads then have no Rectangle to work on.
    Box atomBox(Atom line, int32_t index)
    {
        Atom bounds = razuvez::nullObjectAtom;
        outcomeOf([&] {
            Atom argv[2] = {line, razuvez::intAtom(index)};
            return bounds = razuvez::atomObject(get(line, "getAtomBounds"))->call(1, argv);
        });
        return {number(get(bounds, "x")), number(get(bounds, "y")), number(get(bounds, "width")),
                number(get(bounds, "height"))};
    }
};

TEST_F(TextLineApiTest, ScriptsMakeNeitherLinesNorRegions)
{
    EXPECT_EQ(outcomeOf([&] { return construct(classes::zephyl_text_engine_TextLine); }),
              "ArgumentError: Error #2012: TextLine class cannot be instantiated.");
    EXPECT_EQ(outcomeOf([&] { return construct(classes::zephyl_text_engine_TextLineMirrorRegion); }),
              "ArgumentError: Error #2012: TextLineMirrorRegion class cannot be instantiated.");
    // Although no script can construct a TextLine, its class object still answers for static
    // constants.
    EXPECT_EQ(text(get(classAtom(classes::zephyl_text_engine_TextLine), "MAX_LINE_WIDTH")), "1000000");
}

TEST_F(TextLineApiTest, BlockLineKnowsItsPlaceAndMetrics)
{
    // At 20 pixels the text is too long for a width of 100, which is what leaves something for the
    // second line. With a wider line makeLine would return null there and the assertion would stop
    // the test.
    ParagraphBlock* block = blockOver(textElement("Hello wide world"));
    TextLineObject* first = makeLine(block, 100);
    TextLineObject* second = makeLine(block, 100, first);
    ASSERT_TRUE(first && second);
    const Atom line = lineAtom(first);
    EXPECT_EQ(read(line, "userData"), "null");
    EXPECT_EQ(read(line, "validity"), "valid");
    EXPECT_EQ(get(line, "nextLine"), lineAtom(second));
    EXPECT_EQ(get(lineAtom(second), "previousLine"), line);
    EXPECT_EQ(get(line, "textBlock"), block->toAtom());
    EXPECT_EQ(read(line, "textBlockBeginIndex"), "0");
    // The first line begins at 0, so its raw length is also the index where the second must begin;
    // no character falls between the two.
    EXPECT_EQ(read(lineAtom(second), "textBlockBeginIndex"), read(line, "rawTextLength"));
    EXPECT_EQ(read(line, "specifiedWidth"), "100");
    EXPECT_EQ(read(line, "hasGraphicElement"), "false");
    EXPECT_LE(number(get(line, "textWidth")), 100);
    const double ascent = number(get(line, "ascent"));
    const double descent = number(get(line, "descent"));
    // Metrics are kept in steps of 1/2048 pixel, hence the tolerance of one step. An ascender of
    // 900 in an em of 1000 units would give 20 * 900 / 1000 = 18 pixels.
    EXPECT_NEAR(ascent, 20.0 * font->ascender / font->unitsPerEm, 1.0 / 2048);
    // The font counts its descender downwards as a negative number, while script reads descent as
    // a positive distance, so the sign is turned.
    EXPECT_NEAR(descent, -20.0 * font->descender / font->unitsPerEm, 1.0 / 2048);
    // With text alone on the line nothing reaches beyond the font's own extent, so the text height
    // and the total height agree.
    EXPECT_DOUBLE_EQ(number(get(line, "textHeight")), ascent + descent);
    EXPECT_DOUBLE_EQ(number(get(line, "totalHeight")), ascent + descent);
    EXPECT_EQ(read(line, "mirrorRegions"), "null");
    EXPECT_EQ(call(line, "getMirrorRegion", {line}),
              "TypeError: Error #1009: Cannot access a property or method of a null object reference.");
    EXPECT_EQ(call(line, "flushAtomData", {}), "undefined");
}

// The rotation numbers count quarter turns counterclockwise, so 1 is rotate270 and 3 is rotate90.
TEST_F(TextLineApiTest, LogicalBoundsTurnWithTheBlock)
{
    struct Case {
        int32_t rotation;
        const char* name;
    };
    for (const Case c : {Case{0, "rotate0"}, Case{1, "rotate270"}, Case{2, "rotate180"}, Case{3, "rotate90"}}) {
        ParagraphBlock* block = blockOver(textElement("Hello"), c.rotation);
        TextLineObject* line = makeLine(block, 300);
        ASSERT_TRUE(line) << c.name;
        // Both edges round outwards to whole twips, so the box never cuts into the line. An ascent
        // of 18.03 pixels is -360.6 twips and becomes -361; a descent of 4.01 is 80.2 and becomes
        // 81.
        const int32_t a = int32_t(std::floor(-number(get(lineAtom(line), "ascent")) * 20));
        const int32_t d = int32_t(std::ceil(number(get(lineAtom(line), "descent")) * 20));
        const int32_t w = int32_t(std::ceil(number(get(lineAtom(line), "textWidth")) * 20));
        // Each entry is xmin, xmax, ymin, ymax, indexed by rotation. With w = 900, a = -361 and d
        // = 81 the upright box is x 0 to 900, y -361 to 81; under rotate90 it is x -81 to 361, y 0
        // to 900, the text running down from the origin.
        const SRECT expected[4] = {{0, w, a, d}, {a, d, -w, 0}, {-w, 0, -d, -a}, {-d, -a, 0, w}};
        const SRECT& bounds = line->logicalBounds();
        const SRECT& want = expected[c.rotation];
        EXPECT_EQ(bounds.xmin, want.xmin) << c.name;
        EXPECT_EQ(bounds.xmax, want.xmax) << c.name;
        EXPECT_EQ(bounds.ymin, want.ymin) << c.name;
        EXPECT_EQ(bounds.ymax, want.ymax) << c.name;
    }

    // A line 100 pixels long, turned down the page: y from 0 to 2000 twips.
    const Atom format = make(classes::zephyl_text_engine_ElementFormat);
    ParagraphBlock* block = formattedBlockOver(make(classes::zephyl_text_engine_GraphicElement,
                                                    {make(classes::zephyl_display_Shape), num(100), num(10), format}));
    // formattedBlockOver takes no rotation, so it is set on the block here, before the line is
    // made.
    block->rotation = 3;
    TextLineObject* down = makeLine(block, 300);
    ASSERT_TRUE(down);
    EXPECT_EQ(number(get(lineAtom(down), "textWidth")), 100);
    EXPECT_EQ(down->logicalBounds().ymin, 0);
    EXPECT_EQ(down->logicalBounds().ymax, 2000);
}

// Atom boxes of one word, unrotated, against the same atoms' boxes under
// each quarter turn of the block: every box turns about the line's origin.
TEST_F(TextLineApiTest, AtomsTurnWithTheLine)
{
    ParagraphBlock* flat = blockOver(textElement("Wave"));
    TextLineObject* upright = makeLine(flat, 300);
    ASSERT_TRUE(upright);
    const Atom line = lineAtom(upright);
    ASSERT_EQ(read(line, "atomCount"), "4");
    std::vector<Box> boxes;
    for (int32_t i = 0; i < 4; ++i)
        boxes.push_back(atomBox(line, i));
    EXPECT_EQ(boxes[0].x, 0);
    // The boxes join without a gap: each starts where the one before it ends, give or take one
    // step of 1/2048.
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_NEAR(boxes[i].x, boxes[i - 1].x + boxes[i - 1].width, 1.0 / 2048) << i;
    // The baseline lies at y = 0, so a box starts at minus the ascent and reaches down over the
    // whole text height.
    EXPECT_DOUBLE_EQ(boxes[0].y, -number(get(line, "ascent")));
    EXPECT_DOUBLE_EQ(boxes[0].height, number(get(line, "textHeight")));

    struct Turn {
        int32_t rotation;
        const char* name;
        // The turned box's x, y, width and height from the upright one.
        Box (*from)(const Box&);
    };
    // An upright box at x 10, y -18, 5 wide and 22 high becomes (-18, -15, 22, 5) under rotate270,
    // (-15, -4, 5, 22) under rotate180 and (-4, 10, 22, 5) under rotate90. The quarter turns swap
    // width and height.
    const Turn turns[] = {
        {1, "rotate270", [](const Box& b) { return Box{b.y, -(b.x + b.width), b.height, b.width}; }},
        {2, "rotate180", [](const Box& b) { return Box{-(b.x + b.width), -(b.y + b.height), b.width, b.height}; }},
        {3, "rotate90", [](const Box& b) { return Box{-(b.y + b.height), b.x, b.height, b.width}; }},
    };
    for (const Turn& turn : turns) {
        // A new block and line for each turn, so the upright line and its boxes stay as they were
        // measured.
        TextLineObject* turned = makeLine(blockOver(textElement("Wave"), turn.rotation), 300);
        ASSERT_TRUE(turned) << turn.name;
        for (int32_t i = 0; i < 4; ++i) {
            const Box want = turn.from(boxes[i]);
            const Box got = atomBox(lineAtom(turned), i);
            EXPECT_NEAR(got.x, want.x, 1.0 / 2048) << turn.name << " atom " << i;
            EXPECT_NEAR(got.y, want.y, 1.0 / 2048) << turn.name << " atom " << i;
            EXPECT_NEAR(got.width, want.width, 1.0 / 2048) << turn.name << " atom " << i;
            EXPECT_NEAR(got.height, want.height, 1.0 / 2048) << turn.name << " atom " << i;
        }
        // The name is more than a label for messages: it is also the text the line must give for
        // the atom's rotation.
        EXPECT_EQ(call(lineAtom(turned), "getAtomTextRotation", {razuvez::intAtom(0)}), turn.name);
    }
}

// Atoms run from 0 to 4: a, b, the space, c and d. Methods that take an atom index raise a
// RangeError outside that range, while the search by character index answers -1.
TEST_F(TextLineApiTest, AtomQueriesAndTheirLimits)
{
    ParagraphBlock* block = blockOver(textElement("ab cd"));
    TextLineObject* made = makeLine(block, 300);
    ASSERT_TRUE(made);
    const Atom line = lineAtom(made);
    const Atom five = razuvez::intAtom(5);
    struct Case {
        const char* method;
        // An initializer_list only refers to its values. They live as long as the cases array, so
        // a Case copied out to be kept longer would not carry them along.
        std::initializer_list<Atom> arguments;
        const char* result;
    };
    // Must be declared before the table and outlive it, since the rows keep plain pointers into
    // this string.
    const std::string outOfBounds = "RangeError: Error #2006: The supplied index is out of bounds.";
    // Atom 3 is the c after the space, so it has a word boundary on its left and atom 4, the d,
    // has none. The point (1, -1) lies one pixel above the baseline within the first box; (1,
    // -100) lies above the line and finds nothing, while a NaN point gives atom 0.
    const Case cases[] = {
        {"getAtomBounds", {five}, outOfBounds.c_str()},
        {"getAtomBidiLevel", {razuvez::intAtom(-1)}, outOfBounds.c_str()},
        {"getAtomIndexAtCharIndex", {razuvez::intAtom(3)}, "3"},
        {"getAtomIndexAtCharIndex", {razuvez::intAtom(5)}, "-1"},
        {"getAtomIndexAtCharIndex", {razuvez::intAtom(-1)}, "-1"},
        {"getAtomTextBlockBeginIndex", {razuvez::intAtom(4)}, "4"},
        {"getAtomTextBlockEndIndex", {razuvez::intAtom(4)}, "5"},
        {"getAtomBidiLevel", {razuvez::intAtom(1)}, "0"},
        {"getAtomWordBoundaryOnLeft", {razuvez::intAtom(3)}, "true"},
        {"getAtomWordBoundaryOnLeft", {razuvez::intAtom(4)}, "false"},
        {"getAtomGraphic", {razuvez::intAtom(0)}, "null"},
        {"getAtomIndexAtPoint", {num(NAN), num(NAN)}, "0"},
        {"getAtomIndexAtPoint", {num(1), num(-1)}, "0"},
        {"getAtomIndexAtPoint", {num(1), num(-100)}, "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(line, c.method, c.arguments), c.result) << c.method;
    const Box second = atomBox(line, 1);
    // The result arrives as text, and std::stod throws on an error message, so a refused call
    // fails the test here as well.
    EXPECT_NEAR(std::stod(call(line, "getAtomCenter", {razuvez::intAtom(1)})), second.x + second.width / 2, 1.0 / 1024);
}

// The steps run on one line and build on each other, so their order matters. Script may not set
// possiblyInvalid itself, may go from valid to invalid and on to static, and finds no way back
// from either.
TEST_F(TextLineApiTest, ValidityMovesOnlyTowardsLess)
{
    ParagraphBlock* block = blockOver(textElement("Hello"));
    TextLineObject* made = makeLine(block, 300);
    ASSERT_TRUE(made);
    const Atom line = lineAtom(made);
    const std::string refused = "ArgumentError: Error #2008: Parameter validity must be one of the accepted values.";
    struct Step {
        Atom value;
        std::string outcome;
        // The running total after the step, not what the step adds. Setting valid on a valid line
        // adds nothing, invalid adds one, and the refused steps and static leave the total at 1.
        int32_t staleMarks;
    };
    const Step steps[] = {
        {str("possiblyInvalid"), refused, 0},
        {str("sideways"), refused, 0},
        {razuvez::nullStringAtom, "TypeError: Error #2007: Parameter validity must be non-null.", 0},
        {str("valid"), "valid", 0},
        {str("invalid"), "invalid", 1},
        {str("valid"), refused, 1},
        {str("possiblyInvalid"), refused, 1},
        {str("static"), "static", 1},
        {str("invalid"), refused, 1},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(assigned(line, "validity", step.value), step.outcome) << text(step.value);
        EXPECT_EQ(block->staleMarks, step.staleMarks) << text(step.value);
    }
    // Once static, the line has let go of its block.
    EXPECT_EQ(read(line, "textBlock"), "null");
}

TEST_F(TextLineApiTest, BaselinePositionsReadTheStoredBaselines)
{
    TextLineObject* made = makeLine(blockOver(textElement("Hello")), 300);
    ASSERT_TRUE(made);
    const Atom line = lineAtom(made);
    // Stored baselines count in 1/2048 pixel and with the opposite sign, so a stored -36864 would
    // read as 18. Dividing by 2048 is exact in a double, which is why the texts can be compared
    // for equality.
    const std::string ascent = text(num(-made->baselines()[4] / 2048.0));
    // The names are case sensitive, so "Roman" is refused. "useDominantBaseline" is a TextBaseline
    // constant, yet it names no position of its own and is refused too.
    const std::map<std::string, std::string> cases = {
        {"roman", "0"},
        {"ascent", ascent},
        {"useDominantBaseline",
         "ArgumentError: Error #2008: Parameter baseline must be one of the accepted values."},
        {"Roman", "ArgumentError: Error #2008: Parameter baseline must be one of the accepted values."},
    };
    for (const auto& [name, result] : cases)
        EXPECT_EQ(call(line, "getBaselinePosition", {str(name.c_str())}), result) << name;
    EXPECT_EQ(call(line, "getBaselinePosition", {razuvez::nullStringAtom}),
              "TypeError: Error #2007: Parameter baseline must be non-null.");
}

TEST_F(TextLineApiTest, ContainerMembersALineDoesNotHave)
{
    TextLineObject* made = makeLine(blockOver(textElement("Hello")), 300);
    ASSERT_TRUE(made);
    const std::string refused =
        "IllegalOperationError: Error #2181: The TextLine class does not implement this property or method.";
    // The values are of a kind these properties ordinarily take, so the error can only come from
    // the line refusing the member.
    const std::pair<const char*, Atom> setters[] = {{"focusRect", razuvez::nullObjectAtom},
                                                     {"tabChildren", razuvez::falseAtom},
                                                     {"tabEnabled", razuvez::trueAtom},
                                                     {"tabIndex", razuvez::intAtom(3)},
                                                     {"contextMenu", razuvez::nullObjectAtom}};
    for (const auto& [name, value] : setters)
        EXPECT_EQ(assigned(lineAtom(made), name, value), refused) << name;
}

TEST_F(TextLineApiTest, LineShowsOnlyItsGlyphsInk)
{
    TextLineObject* made = makeLine(blockOver(textElement("Hello world")), 300);
    ASSERT_TRUE(made);
    // The space counts as a glyph too: 5 + 1 + 5.
    EXPECT_EQ(made->outlineGlyphCount(), 11);
    // The qualified call skips virtual dispatch and gives the container's share alone; the line
    // must report more, for what it holds itself.
    EXPECT_GT(made->approximateSize(), made->DisplayObjectContainerObject::approximateSize());
    EXPECT_EQ(made->deviceGlyphCount(), 0);
    const SRECT& ink = made->inkBounds();
    ASSERT_FALSE(ink.isEmpty());
    // The font's box over the run of glyph origins, one pixel more on the
    // right and below.
    const double scale = 20.0 / font->unitsPerEm;
    EXPECT_NEAR(ink.xmin, std::floor(font->xMin * scale * 20), 1);
    EXPECT_NEAR(ink.ymin, std::floor(-font->yMax * scale * 20), 1);
    // Font units grow upwards and twips downwards, hence the minus. With a scale of 0.02 a yMin of
    // -200 gives (1 + 4) * 20 = 100 twips, the 1 being the extra pixel below.
    EXPECT_NEAR(ink.ymax, std::ceil((1 - font->yMin * scale) * 20), 1);
    EXPECT_GT(ink.xmax, int32_t(number(get(lineAtom(made), "textWidth")) * 20));
}

TEST_F(TextLineApiTest, TallGraphicWidensTheLineAndShowsInItsHolder)
{
    const Atom format = make(classes::zephyl_text_engine_ElementFormat);
    const Atom shape = make(classes::zephyl_display_Shape);
    // At 60 pixels the graphic stands well above 20 pixel text, so it must enlarge the total
    // extent while the text ascent stays smaller.
    const Atom graphic = make(classes::zephyl_text_engine_GraphicElement, {shape, num(12), num(60), format});
    ParagraphBlock* block = formattedBlockOver(group({text("ab", format), graphic, text("cd", format)}));
    TextLineObject* made = makeLine(block, 300);
    ASSERT_TRUE(made);
    const Atom line = lineAtom(made);
    EXPECT_EQ(read(line, "hasGraphicElement"), "true");
    EXPECT_GT(number(get(line, "totalAscent")), number(get(line, "ascent")));
    EXPECT_GE(number(get(line, "totalAscent")) + number(get(line, "totalDescent")), 60);
    EXPECT_EQ(read(line, "numChildren"), "1");
    // Filled in by the lambda below; the assertion after it stops the test if that didn't yield a
    // sprite, since the later reads need one.
    Atom holder = razuvez::nullObjectAtom;
    // Read natively: a call from the test has no sandbox to reach children from.
    EXPECT_EQ(outcomeOf([&] { return holder = DisplayObjectContainerObject::childAtIndex(made, 0, g_lineTestEnv)->toAtom(); }),
              "[object Sprite]");
    ASSERT_EQ(text(holder), "[object Sprite]");
    EXPECT_EQ(read(holder, "numChildren"), "1");
    // The graphic is a single atom after a and b, so it has index 2.
    EXPECT_EQ(call(line, "getAtomGraphic", {razuvez::intAtom(2)}), text(shape));
    EXPECT_EQ(call(line, "getAtomGraphic", {razuvez::intAtom(1)}), "null");
    const Box atom = atomBox(line, 2);
    // Display positions are held in whole twips, so they may differ from the atom's box by up to
    // 1/20 pixel.
    EXPECT_NEAR(number(get(holder, "x")), atom.x, 0.05);
    EXPECT_NEAR(atom.width, 12, 0.05);
    // A STATIC line keeps showing its graphic.
    EXPECT_EQ(assigned(line, "validity", str("static")), "static");
    EXPECT_EQ(read(line, "numChildren"), "1");
}

// A line made again over other content starts as a fresh one: its display
// properties back to their defaults, the old graphic's holder gone, the new
// one shown.
TEST_F(TextLineApiTest, ReusedLineStartsOverAsAFreshLine)
{
    const Atom format = make(classes::zephyl_text_engine_ElementFormat);
    const Atom firstGraphic = make(classes::zephyl_text_engine_GraphicElement,
                                   {make(classes::zephyl_display_Shape), num(10), num(10), format});
    TextLineObject* made = makeLine(formattedBlockOver(group({text("ab", format), firstGraphic})), 300);
    ASSERT_TRUE(made);
    const Atom line = lineAtom(made);
    // Each property is moved away from its default, so one that the reuse failed to reset would
    // show. Making the line invalid comes last.
    const std::pair<const char*, Atom> changes[] = {{"x", num(5)},        {"y", num(7)},       {"alpha", num(0.5)},
                                                    {"rotation", num(30)}, {"scaleX", num(2)}, {"visible", razuvez::falseAtom},
                                                    {"validity", str("invalid")}};
    for (const auto& [name, value] : changes)
        set(line, name, value);
    const Atom secondGraphic = make(classes::zephyl_text_engine_GraphicElement,
                                    {make(classes::zephyl_display_Shape), num(20), num(20), format});
    // The line is passed as the one to reuse, with no previous line, and must come back as the
    // same object.
    ASSERT_EQ(makeLine(formattedBlockOver(group({secondGraphic, text("cd", format)})), 300, nullptr, made), made);
    const std::pair<const char*, const char*> fresh[] = {{"x", "0"},        {"y", "0"},       {"alpha", "1"},
                                                         {"rotation", "0"}, {"scaleX", "1"}, {"visible", "true"},
                                                         {"validity", "valid"}};
    for (const auto& [name, value] : fresh)
        EXPECT_EQ(read(line, name), value) << name;
    const Atom holder = get(secondGraphic, "graphic");
    // Atom 0 was the letter a in the first content, so finding a graphic there shows that the new
    // paragraph is read. The width of 20 below tells the new graphic from the old one of 10.
    EXPECT_EQ(call(line, "getAtomGraphic", {razuvez::intAtom(0)}), text(holder));
    EXPECT_NEAR(atomBox(line, 0).width, 20, 0.05);
}

TEST_F(TextLineApiTest, FallbackGlyphsTakeTheSettingsColour)
{
    SettingsRecord& settings = player->globals()->settings;
    // Set before the block is built, because building the formatted paragraph is what gives the
    // units their colours.
    settings.fontFallbackShown = true;
    settings.fontFallbackColor = 0x00FF00;
    const Atom format = make(classes::zephyl_text_engine_ElementFormat);
    set(format, "color", num(0x123456));
    // Written as UTF-16 and turned into a string with its length, as the second character is
    // outside ASCII.
    const char16_t mixed[] = u"a\u65E5";
    const Atom content = make(classes::zephyl_text_engine_TextElement,
                              {core->newStringFromUtf16(mixed, 2)->toAtom(), format});
    ParagraphBlock* block = formattedBlockOver(content);
    TextLineObject* made = makeLine(block, 300);
    // Switched off before the first assertion, since a failing ASSERT leaves the test at once and
    // would skip it.
    settings.fontFallbackShown = false;
    ASSERT_TRUE(made);
    ASSERT_EQ(block->units, 2);
    // The format's 0x123456 gains an opaque alpha byte and becomes 0xFF123456. The second
    // character comes from a fallback font and takes the settings colour in its place.
    EXPECT_EQ(EngineUnitAttributes::read(block->buffer->element(0).clientArea).color, 0xFF123456u);
    EXPECT_EQ(EngineUnitAttributes::read(block->buffer->element(1).clientArea).color, 0xFF00FF00u);
}

} // namespace
} // namespace coreplayer::api
