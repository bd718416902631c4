// Graphics as script draws with it: each call's exact records on the
// owner's drawing list (read back as text), the errors it raises before
// anything is appended, and the calls that replace or empty a drawing. Each
// case draws on a sprite of its own that the movie's code made.

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "api/display/DisplayObjectObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/PathStorage.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "player/render/raster/shader/ShaderService.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"
#include "tests/api/EventTestSupport.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Formats into a fixed buffer of 160 bytes and cuts off whatever doesn't fit. The longer texts are
// therefore built by appending one short piece per call. The values go straight to snprintf, so
// their types must match the format's conversions exactly.
std::string drawingFormat(const char* format, auto... values)
{
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// Reads a field of type T at a byte offset from the record's start. The offsets written out in the
// functions below repeat the list's record layout, so a change to that layout must be carried over
// here by hand.
template <typename T>
T drawingField(const uint8_t* record, int32_t offset)
{
    return recordField<T>(record, offset);
}

// A gradient record holds its stops and its matrix by pointer, at offsets 16 and 8, so both are
// followed to print the values rather than the addresses. A fill and a line gradient share this
// layout, and byte 5 tells them apart.
std::string gradientText(const uint8_t* record)
{
    const auto* ramp = drawingField<const GradientRamp*>(record, 16);
    const auto* matrix = drawingField<const MATRIX*>(record, 8);
    std::string text = drawingFormat("%s%s flags=%#x", drawingField<uint16_t>(record, 6) ? "linear" : "radial",
                                     record[5] ? " line" : "", drawingField<uint32_t>(record, 24));
    // A stop prints as its ratio, then its colour with alpha in the top byte. White at alpha 0.5
    // reads 7fffffff: the alpha 127.5 is cut to 0x7f and the colour channels are not multiplied by
    // it.
    for (int32_t i = 0; i < ramp->count; ++i)
        text += drawingFormat(" %u:%08x", ramp->ratios[i], ramp->colors[i]);
    // Only the a and d terms and the translation are printed. A change in b or c would not show in
    // the expected text. The translation is printed as stored, in twips, 20 to a pixel.
    return text + drawingFormat(" matrix %g %g %d %d", MATRIX::getA(*matrix), MATRIX::getD(*matrix), matrix->tx,
                                matrix->ty);
}

// A path record carries no geometry of its own. It holds two half-open ranges into the list's
// shared store, commands from offset 4 up to 8 and coordinates from 12 up to 16. In the drawPath
// cases the leading number is 1 for evenOdd and 2 for nonZero, and " on" appears on the record
// that follows a path of the same winding without a new move.
std::string pathText(const uint8_t* record, const PathStorage& store)
{
    std::string text = drawingFormat("path %d%s :", drawingField<int32_t>(record, 20), record[24] ? " on" : "");
    for (int32_t i = drawingField<int32_t>(record, 4); i < drawingField<int32_t>(record, 8); ++i)
        text += drawingFormat(" %d", store.commands()[i]);
    // The colon separates commands from coordinates, so an empty range still shows up as an empty
    // place in the text.
    text += " :";
    for (int32_t i = drawingField<int32_t>(record, 12); i < drawingField<int32_t>(record, 16); ++i)
        text += drawingFormat(" %g", store.data()[i]);
    return text;
}

// Triangles use three ranges of the store: vertices lie in data, indices among the commands, and
// texture values in extra. The first number is the culling: 0 when none is given, 1 for "positive"
// and 255 for "negative". Missing indices or texture values leave their place between the colons
// empty.
std::string trianglesText(const uint8_t* record, const PathStorage& store)
{
    std::string text = drawingFormat("triangles %d :", drawingField<int32_t>(record, 28));
    for (int32_t i = drawingField<int32_t>(record, 4); i < drawingField<int32_t>(record, 8); ++i)
        text += drawingFormat(" %g", store.data()[i]);
    text += " :";
    for (int32_t i = drawingField<int32_t>(record, 12); i < drawingField<int32_t>(record, 16); ++i)
        text += drawingFormat(" %d", store.commands()[i]);
    text += " :";
    for (int32_t i = drawingField<int32_t>(record, 20); i < drawingField<int32_t>(record, 24); ++i)
        text += drawingFormat(" %g", store.extra()[i]);
    return text;
}

// Byte 0 of a record is its kind and decides how the remaining bytes are read. Paths and triangles
// also need the list, because their numbers lie in its geometry store.
std::string recordText(const uint8_t* record, const GraphicsCommandList& list)
{
    switch (record[0]) {
    case GraphicsCommandList::kSolidFill:
        // A fill that draws nothing is still a record. Byte 4 marks it, and the text then ends in
        // "none".
        return drawingFormat("fill %06x %u%s", drawingField<uint32_t>(record, 8), drawingField<uint16_t>(record, 6),
                             record[4] ? " none" : "");
    case GraphicsCommandList::kGradientFill:
        return gradientText(record);
    case GraphicsCommandList::kMoveTo:
        // A lower-case m is a move with byte 2 set, which drawPath and drawTriangles put in front
        // of their geometry. A capital M is a move made by moveTo or by one of the shape calls.
        return drawingFormat("%s %d %d", record[2] ? "m" : "M", drawingField<int32_t>(record, 4),
                             drawingField<int32_t>(record, 8));
    case GraphicsCommandList::kLineTo:
        return drawingFormat("L %d %d", drawingField<int32_t>(record, 4), drawingField<int32_t>(record, 8));
    case GraphicsCommandList::kCurveTo:
        return drawingFormat("Q %d %d %d %d", drawingField<int32_t>(record, 4), drawingField<int32_t>(record, 8),
                             drawingField<int32_t>(record, 12), drawingField<int32_t>(record, 16));
    case GraphicsCommandList::kCubicTo:
        return drawingFormat("C %d %d %d %d %d %d", drawingField<int32_t>(record, 4), drawingField<int32_t>(record, 8),
                             drawingField<int32_t>(record, 12), drawingField<int32_t>(record, 16),
                             drawingField<int32_t>(record, 20), drawingField<int32_t>(record, 24));
    case GraphicsCommandList::kLineStyle:
        // The order in the text is width in twips, flags, miter limit, alpha, colour, which is not
        // the order of the offsets. Alpha 1 is stored as 25500, and a miter limit is stored times
        // 256.
        return drawingFormat("line %u %#x %u %u %06x%s", drawingField<uint16_t>(record, 8),
                             drawingField<uint16_t>(record, 6), drawingField<uint16_t>(record, 4),
                             drawingField<uint16_t>(record, 10), drawingField<uint32_t>(record, 12),
                             record[2] ? " none" : "");
    case GraphicsCommandList::kEndFill:
        return "end";
    case GraphicsCommandList::kPath:
        return pathText(record, *list.geometryStore());
    case GraphicsCommandList::kTriangles:
        return trianglesText(record, *list.geometryStore());
    default:
        // Kinds without a text of their own print as their number. The shader fill test relies on
        // this and expects "record 9".
        return drawingFormat("record %u", record[0]);
    }
}

// The drawing as text, one record a line; "no drawing" while the node has
// no list.
std::vector<std::string> drawingOf(const SObject* node)
{
    // A missing list and an empty one must read differently: the first gives one line, "no
    // drawing", the second gives no lines at all. Many expectations below depend on that to tell
    // whether a call got as far as making the list.
    const GraphicsCommandList* list = node->graphics();
    if (!list)
        return {"no drawing"};
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list->recordCount(); ++i)
        lines.push_back(recordText(list->record(i), *list));
    return lines;
}

// The kinds of the drawing's records in order: M, L, Q.
std::string outlineOf(const SObject* node)
{
    // Takes the first letter of each record's text, so a test can check the shape of an outline
    // without spelling out its coordinates.
    std::string kinds;
    for (const std::string& line : drawingOf(node))
        kinds += line.substr(0, 1);
    return kinds;
}

// The helpers are public because the table's lambdas reach them through a plain GraphicsApiTest
// reference, and the class that TEST_F derives may not use protected members through its base
// type. SetUp stays protected.
class GraphicsApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        showTree();
    }

public:
    // A Sprite that the tree's code made, and its Graphics.
    Atom newSprite()
    {
        // The Sprite must be constructed inside the movie's own code context, so that it counts as
        // made by the movie's code. The scope ends with this function.
        CodeContextScope scope(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
        razuvez::VmObject* spriteClass = toplevel->apiClass(classes::zephyl_display_Sprite);
        // For construct and call alike, argv[0] is the receiver and the count leaves it out. Here
        // there are no arguments, so the count is 0 while the array has one entry.
        Atom argv[1] = {spriteClass->toAtom()};
        return hold(razuvez::atomObject(spriteClass->construct(0, argv)))->toAtom();
    }
    // Goes through the script property, as the movie's code would, and not straight to the node.
    // nodeOf does the opposite and casts without a check, so it may only be given the atom of a
    // display object.
    Atom graphicsOf(Atom owner) { return get(owner, "graphics"); }
    SObject* nodeOf(Atom owner) { return static_cast<DisplayObjectObject*>(razuvez::atomObject(owner))->displayNode(); }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom string(const char* text) { return core->internLatin1(text)->toAtom(); }
    Atom numbers(std::initializer_list<double> values)
    {
        // Starts from an empty Array and appends at the current length, so the values end up dense
        // and in the order given.
        razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArray(0);
        for (double value : values)
            array->setByIndex(array->getLength(), number(value));
        return array->toAtom();
    }
    Atom vectorOf(int32_t elementClassId, std::initializer_list<double> values)
    {
        // The element class decides the Vector's type, and the id must be that of a built-in
        // class. The Vector gets its full length at once, so each setByIndex below writes to an
        // element that already exists.
        auto* elementClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(elementClassId));
        razuvez::VectorBaseObject* vector =
            razuvez::VectorClass::of(toplevel)->newVector(elementClass, uint32_t(values.size()));
        uint32_t i = 0;
        for (double value : values)
            vector->setByIndex(i++, number(value));
        return vector->toAtom();
    }
    // The translation is in pixels, as script gives it. The drawing calls turn it into twips, so
    // 1.5 comes back as 30 in a record.
    Atom matrix(double a, double b, double c, double d, double tx, double ty)
    {
        razuvez::VmObject* matrixClass = toplevel->apiClass(classes::zephyl_geom_Matrix);
        Atom argv[7] = {matrixClass->toAtom(), number(a), number(b), number(c), number(d), number(tx), number(ty)};
        return matrixClass->construct(6, argv);
    }
    Atom ints(std::initializer_list<double> values) { return vectorOf(razuvez::Toplevel::kIntClassId, values); }
    Atom doubles(std::initializer_list<double> values)
    {
        return vectorOf(razuvez::Toplevel::kNumberClassId, values);
    }

    // The method of the Graphics called with the arguments, kept on the
    // stack: a raise leaves through this frame.
    void draw(Atom graphics, const char* method, std::initializer_list<Atom> arguments)
    {
        // There is room for the receiver and eight arguments, which is what the longest calls here
        // use, such as lineStyle and drawRoundRectComplex. A call with more arguments needs a
        // larger array.
        Atom argv[9] = {graphics};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        // The method is looked up by name on the Graphics for each call, just as script would find
        // it, and then called with that Graphics as its receiver.
        razuvez::atomObject(get(graphics, method))->call(argc, argv);
    }

    // What a fresh sprite's drawing holds after the calls, or the error
    // they raised.
    std::vector<std::string> drawn(const std::function<void(Atom)>& calls)
    {
        // Each run gets a new sprite, so no pen position, line style or record can leak from one
        // case into the next.
        const Atom sprite = newSprite();
        // The error is caught here and the drawing is read afterwards, so records appended before
        // a raise would still be seen. The error's text goes in front of them: {invalid, "no
        // drawing"} means the call raised before the list was made, {invalid} alone that the list
        // exists but is empty.
        const RaisedError error = raised([&] { calls(graphicsOf(sprite)); });
        std::vector<std::string> lines = drawingOf(nodeOf(sprite));
        if (error.raised)
            lines.insert(lines.begin(), error.text);
        return lines;
    }
};

// NaN and infinity stand for the numbers script can pass that have no twip value. Depending on the
// call, NaN becomes 0 or raises an error, while infinity is held to the integer range or kept.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One row of the table: a name printed on failure, the calls to make on a fresh Graphics, and the
// lines that drawn must return, the error first if one is raised.
struct DrawingCase {
    const char* what;
    std::function<void(GraphicsApiTest&, Atom)> calls;
    std::vector<std::string> drawing;
};

using Lines = std::vector<std::string>;

TEST_F(GraphicsApiTest, EachCallAppendsItsExactRecords)
{
    using T = GraphicsApiTest;
    // In this table #2004 answers numbers and counts that don't fit, such as a NaN width or an odd
    // number of path values. #2008 answers a word outside the accepted set, such as the winding
    // "EVENODD".
    const std::string invalid = "ArgumentError: Error #2004";
    const std::string notAccepted = "ArgumentError: Error #2008";
    // Coordinates are pixels on the way in and twips on the way out. The drawRect row shows why
    // the order of steps matters: x 0.125 is 2.5 twips and so is the width, so the right edge is
    // 5, while rounding each first would give 2 + 2 = 4.
    const DrawingCase cases[] = {
        {"pen moves and segments, ties to even, saturated",
         [](T& t, Atom g) {
             // 0.125 pixels is 2.5 twips, and the tie goes to the even 2. NaN becomes 0.
             t.draw(g, "moveTo", {t.number(0.125), t.number(kNaN)});
             // Two more ties: 0.225 is 4.5 twips and gives 4, and -0.125 is -2.5 and gives -2.
             t.draw(g, "lineTo", {t.number(0.225), t.number(-0.125)});
             // Values beyond 32 bits are held to the largest or smallest integer and do not wrap.
             t.draw(g, "curveTo", {t.number(1), t.number(2), t.number(kInfinity), t.number(-1e12)});
             t.draw(g, "cubicCurveTo", {t.number(1), t.number(2), t.number(3), t.number(4), t.number(5), t.number(6)});
         },
         {"M 2 0", "L 4 -2", "Q 20 40 2147483647 -2147483648", "C 20 40 60 80 100 120"}},
        {"drawRect sums in twips before rounding",
         [](T& t, Atom g) { t.draw(g, "drawRect", {t.number(0.125), t.number(0), t.number(0.125), t.number(1)}); },
         {"M 2 0", "L 5 0", "L 5 20", "L 2 20", "L 2 0"}},
        {"drawRect at a NaN x starts at 0",
         [](T& t, Atom g) { t.draw(g, "drawRect", {t.number(kNaN), t.number(1), t.number(-1), t.number(1)}); },
         {"M 0 20", "L -20 20", "L -20 40", "L 0 40", "L 0 20"}},
        {"drawRect of a NaN width",
         [](T& t, Atom g) { t.draw(g, "drawRect", {t.number(0), t.number(0), t.number(kNaN), t.number(1)}); },
         {invalid, "no drawing"}},
        {"drawRoundRect takes the ellipse width for its height",
         [](T& t, Atom g) {
             // The radius is half of 20 pixels, so 200 twips, and the outline starts on the right
             // side at 1000 - 200 = 800. Each corner is two curves that meet at 45 degrees: 1800 +
             // 200 * 0.7071 gives 1941, and the first control point lies at 800 + 200 *
             // tan(22.5°), which gives 883.
             t.draw(g, "drawRoundRect", {t.number(0), t.number(0), t.number(100), t.number(50), t.number(20)});
         },
         {"M 2000 800", "Q 2000 883 1941 941", "Q 1883 1000 1800 1000", "L 200 1000", "Q 117 1000 59 941",
          "Q 0 883 0 800", "L 0 200", "Q 0 117 59 59", "Q 117 0 200 0", "L 1800 0", "Q 1883 0 1941 59",
          "Q 2000 117 2000 200", "L 2000 800"}},
        {"drawRoundRect with a zero ellipse width has square corners",
         [](T& t, Atom g) {
             // One ellipse size of zero is enough to drop the curves. The height of 30 has no
             // effect, and the outline starts at the bottom right corner itself.
             t.draw(g, "drawRoundRect",
                    {t.number(0), t.number(0), t.number(100), t.number(50), t.number(0), t.number(30)});
         },
         {"M 2000 1000", "L 0 1000", "L 0 0", "L 2000 0", "L 2000 1000"}},
        {"drawRoundRect of a NaN ellipse width",
         [](T& t, Atom g) {
             // Unlike an omitted ellipse height, a NaN ellipse width is an error. It is raised
             // before the list is made, so the sprite stays without a drawing.
             t.draw(g, "drawRoundRect", {t.number(0), t.number(0), t.number(1), t.number(1), t.number(kNaN)});
         },
         {invalid, "no drawing"}},
        {"drawCircle: four arcs of two curves, sides of no length",
         [](T& t, Atom g) { t.draw(g, "drawCircle", {t.number(0), t.number(0), t.number(5)}); },
         {"M 100 0", "Q 100 41 71 71", "Q 41 100 0 100", "L 0 100", "Q -41 100 -71 71", "Q -100 41 -100 0",
          "L -100 0", "Q -100 -41 -71 -71", "Q -41 -100 0 -100", "L 0 -100", "Q 41 -100 71 -71",
          "Q 100 -41 100 0", "L 100 0"}},
        {"drawCircle of radius 0: four lines to one point",
         [](T& t, Atom g) { t.draw(g, "drawCircle", {t.number(1), t.number(2), t.number(0)}); },
         {"M 20 40", "L 20 40", "L 20 40", "L 20 40", "L 20 40"}},
        {"drawEllipse is the round rectangle of its own size",
         [](T& t, Atom g) { t.draw(g, "drawEllipse", {t.number(0), t.number(0), t.number(10), t.number(4)}); },
         {"M 200 40", "Q 200 57 171 68", "Q 141 80 100 80", "L 100 80", "Q 59 80 29 68", "Q 0 57 0 40",
          "L 0 40", "Q 0 23 29 12", "Q 59 0 100 0", "L 100 0", "Q 141 0 171 12", "Q 200 23 200 40", "L 200 40"}},
        {"drawRoundRectComplex without radii is a plain rectangle",
         [](T& t, Atom g) {
             // After the rectangle come four radii, one for each corner. With all of them 0, no
             // curves of zero size are appended, and the result is the same four lines that
             // drawRect makes.
             t.draw(g, "drawRoundRectComplex", {t.number(0), t.number(0), t.number(10), t.number(10), t.number(0),
                                                t.number(0), t.number(0), t.number(0)});
         },
         {"M 200 200", "L 0 200", "L 0 0", "L 200 0", "L 200 200"}},
        {"drawRoundRectComplex shares a side between corners too large for it",
         [](T& t, Atom g) {
             // The two top radii of 10 pixels need 20 on a side that is only 10 wide, so each is
             // cut to 5 pixels, or 100 twips. The left curve therefore runs from 0 100 to 100 0,
             // where the right one begins. The bottom corners have radius 0 and stay square.
             t.draw(g, "drawRoundRectComplex", {t.number(0), t.number(0), t.number(10), t.number(10), t.number(10),
                                                t.number(10), t.number(0), t.number(0)});
         },
         {"M 200 200", "L 0 200", "L 0 100", "Q 0 59 29 29", "Q 59 0 100 0", "Q 141 0 171 29", "Q 200 59 200 100",
          "L 200 200"}},
        {"lineStyle without arguments switches the line off",
         [](T& t, Atom g) { t.draw(g, "lineStyle", {}); },
         {"line 0 0 0 25500 000000 none"}},
        {"lineStyle rounds thickness to whole pixels, ties to even, held to 0..255",
         [](T& t, Atom g) {
             // 0.5 and 2.5 are ties and go to 0 and 2 pixels, so to widths 0 and 40. 300 is held
             // to 255, which is 5100 twips, and -4 to 0. A width of 0 is still a line here,
             // without the "none" that a call with no arguments records.
             for (double thickness : {0.5, 2.5, 300.0, -4.0})
                 t.draw(g, "lineStyle", {t.number(thickness), t.number(0x102030), t.number(0.5)});
         },
         {"line 0 0 0 12750 102030", "line 40 0 0 12750 102030", "line 5100 0 0 12750 102030",
          "line 0 0 0 12750 102030"}},
        {"lineStyle with square caps and miter joints",
         [](T& t, Atom g) {
             // The miter limit is stored in 256ths and is at least 1: 1.5 gives 384, while 0.5 is
             // raised to 1 and gives 256.
             for (double limit : {1.5, 0.5})
                 t.draw(g, "lineStyle", {t.number(2), t.number(0), t.number(1), razuvez::falseAtom, t.string("none"),
                                         t.string("square"), t.string("miter"), t.number(limit)});
             // With bevel joints the miter limit has no meaning, so the 9 given here is recorded
             // as 0.
             t.draw(g, "lineStyle", {t.number(1), t.number(0), t.number(1), razuvez::trueAtom, t.string("vertical"),
                                     t.string("none"), t.string("bevel"), t.number(9)});
         },
         {"line 40 0x2a6 384 25500 000000", "line 40 0x2a6 256 25500 000000", "line 20 0x153 0 25500 000000"}},
        {"beginFill: the no-fill colour, alpha clamped, NaN alpha",
         [](T& t, Atom g) {
             // 0xffffffff is the value that means no fill. It still appends a record, marked
             // "none", so it ends any fill before it in the order of the drawing.
             t.draw(g, "beginFill", {t.number(0xffffffff)});
             t.draw(g, "beginFill", {t.number(0x123456), t.number(2)});
             // Alpha 2 in the call above is held to 1, giving 25500. NaN alpha is no error and
             // counts as fully transparent.
             t.draw(g, "beginFill", {t.number(0x123456), t.number(kNaN)});
             t.draw(g, "endFill", {});
         },
         {"fill ffffff 25500 none", "fill 123456 25500", "fill 123456 0", "end"}},
        {"a gradient's stops: even ratios without any, at most 16 colours",
         [](T& t, Atom g) {
             // Null alphas make each stop opaque. Null ratios spread the stops evenly over 0 to
             // 255, so the middle one of three is at 127.5, cut to 127.
             t.draw(g, "beginGradientFill", {t.string("linear"), t.numbers({0xff0000, 0x00ff00, 0x0000ff}),
                                             razuvez::nullObjectAtom, razuvez::nullObjectAtom});
             // Seventeen stops are given and the last is dropped before it is checked. Its ratio
             // of 300 therefore does no harm here, though the same value within the first 16 makes
             // the call append nothing.
             t.draw(g, "lineGradientStyle",
                    {t.string("linear"), t.numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
                     t.numbers({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5}),
                     t.numbers({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 300})});
         },
         {"linear flags=0 0:ffff0000 127:ff00ff00 255:ff0000ff matrix 0.12207 0.12207 0 0",
          "linear line flags=0 0:ff000001 0:ff000002 0:ff000003 0:ff000004 0:ff000005 0:ff000006 0:ff000007 "
          "0:ff000008 0:ff000009 0:ff00000a 0:ff00000b 0:ff00000c 0:ff00000d 0:ff00000e 0:ff00000f 255:ff000010 "
          "matrix 0.12207 0.12207 0 0"}},
        {"a radial gradient's focal ratio, spread and interpolation",
         [](T& t, Atom g) {
             // The focal ratio is held to -1..1 and scaled by 255 into the low nine bits of the
             // flags as a signed number: 2 becomes 0x0ff, -2 becomes 0x101, which is -255, and 0.5
             // becomes 0x080. Above them, reflect sets 0x800, repeat sets 0x1000, and pad sets
             // neither.
             const double focals[] = {2, -2, 0.5};
             const char* spreads[] = {"reflect", "repeat", "pad"};
             for (int32_t i = 0; i < 3; ++i)
                 t.draw(g, "beginGradientFill",
                        {t.string("radial"), t.numbers({0, 0xffffff}), t.numbers({0, 0.5}), t.numbers({0, 255}),
                         razuvez::nullObjectAtom, t.string(spreads[i]), t.string("linearRGB"), t.number(focals[i])});
         },
         {"radial flags=0xaff 0:00000000 255:7fffffff matrix 0.12207 0.12207 0 0",
          "radial flags=0x1301 0:00000000 255:7fffffff matrix 0.12207 0.12207 0 0",
          "radial flags=0x280 0:00000000 255:7fffffff matrix 0.12207 0.12207 0 0"}},
        {"a gradient's own matrix, its translation in twips truncated",
         [](T& t, Atom g) {
             // The scale terms are taken over unchanged and only the translation is converted: 1.5
             // gives 30, and -1.56 gives -31.2, cut towards zero to -31.
             t.draw(g, "beginGradientFill", {t.string("linear"), t.numbers({0, 1}), razuvez::nullObjectAtom,
                                             razuvez::nullObjectAtom, t.matrix(2, 0, 0, 0.5, 1.5, -1.56)});
         },
         {"linear flags=0 0:ff000000 255:ff000001 matrix 2 0.5 30 -31"}},
        {"a gradient with a ratio above 255 or unequal arrays appends nothing",
         [](T& t, Atom g) {
             // One alpha for two colours, and in the next call one ratio for two colours, are
             // passed over without an error. The moveTo in between proves that the Graphics still
             // records, and that the last call adds nothing to a list that already exists.
             t.draw(g, "beginGradientFill", {t.string("linear"), t.numbers({0, 1}), t.numbers({1}), t.numbers({0, 1})});
             t.draw(g, "beginGradientFill", {t.string("linear"), t.numbers({0, 1}), t.numbers({1, 1}), t.numbers({0})});
             t.draw(g, "moveTo", {t.number(0), t.number(0)});
             t.draw(g, "beginGradientFill",
                    {t.string("linear"), t.numbers({0, 1}), t.numbers({1, 1}), t.numbers({0, 300})});
         },
         {"M 0 0"}},
        {"a gradient of an unknown type",
         [](T& t, Atom g) {
             // The type is checked before the list is made, so a wrong word leaves the sprite
             // without a drawing.
             t.draw(g, "beginGradientFill",
                    {t.string("conic"), t.numbers({0}), razuvez::nullObjectAtom, razuvez::nullObjectAtom});
         },
         {notAccepted, "no drawing"}},
        {"a gradient without colours",
         [](T& t, Atom g) {
             // Colours are the one array a gradient can't do without. Null there raises a
             // TypeError, while null alphas and ratios have defaults.
             t.draw(g, "beginGradientFill",
                    {t.string("linear"), razuvez::nullObjectAtom, razuvez::nullObjectAtom, razuvez::nullObjectAtom});
         },
         {"TypeError: Error #2007", "no drawing"}},
        {"drawPath stores its data in twips after an internal move",
         [](T& t, Atom g) {
             // Path data is kept as floating point, so infinity stays infinity and is not held to
             // the integer range as it is in curveTo. Each stored path also ends in an extra move
             // command, 1, with the point 0 0 behind the caller's own values.
             t.draw(g, "drawPath", {t.ints({1, 2}), t.doubles({0.5, 1, 2, kInfinity})});
             // The winding matches the path before it, so this one carries on from it: no new
             // internal move, and its record is marked " on".
             t.draw(g, "drawPath", {t.ints({2}), t.doubles({3, 4}), t.string("evenOdd")});
             // A different winding can't share the path, so a new internal move and a path of its
             // own follow.
             t.draw(g, "drawPath", {t.ints({2}), t.doubles({3, 4}), t.string("nonZero")});
         },
         {"m 0 0", "path 1 : 1 2 1 : 10 20 40 inf 0 0", "path 1 on : 2 1 : 60 80 0 0", "m 0 0",
          "path 2 : 2 1 : 60 80 0 0"}},
        {"drawPath of an odd data count", [](T& t, Atom g) { t.draw(g, "drawPath", {t.ints({1}), t.doubles({1, 2, 3})}); },
         {invalid}},
        {"drawPath of an unknown winding",
         [](T& t, Atom g) { t.draw(g, "drawPath", {t.ints({1}), t.doubles({1, 2}), t.string("EVENODD")}); },
         {notAccepted}},
        {"drawPath without data makes the drawing and appends nothing",
         [](T& t, Atom g) { t.draw(g, "drawPath", {t.ints({1}), razuvez::nullObjectAtom}); },
         {}},
        {"drawTriangles with and without indices and texture values",
         [](T& t, Atom g) {
             // Without indices, each three vertices in a row form a triangle. That is why six
             // values pass here, while eight, being four vertices, raise an error in a later case.
             t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1})});
             // Eight texture values for four vertices are two a vertex. They are stored as given,
             // and only the vertices are scaled to twips.
             t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1, 1, 1}), t.ints({3, 2, 1}),
                                         t.doubles({0, 0, 1, 0, 0, 1, 1, 1}), t.string("negative")});
             // Twelve texture values for four vertices are three a vertex, the only other count
             // accepted.
             t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1, 1, 1}), t.ints({0, 1, 2}),
                                         t.doubles({0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}), t.string("positive")});
         },
         {"m 0 0", "triangles 0 : 0 0 20 0 0 20 : :", "m 0 0",
          "triangles 255 : 0 0 20 0 0 20 20 20 : 3 2 1 : 0 0 1 0 0 1 1 1", "m 0 0",
          "triangles 1 : 0 0 20 0 0 20 20 20 : 0 1 2 : 0 0 1 1 0 1 0 1 1 1 1 1"}},
        {"drawTriangles of 8 values without indices",
         [](T& t, Atom g) { t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1, 1, 1})}); }, {invalid}},
        {"drawTriangles with an index count not a multiple of 3",
         [](T& t, Atom g) { t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1}), t.ints({0, 1})}); },
         {invalid}},
        {"drawTriangles with an index past the vertices",
         [](T& t, Atom g) { t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1, 1, 1}), t.ints({1, 2, 4})}); },
         {invalid}},
        {"drawTriangles with a negative index",
         [](T& t, Atom g) { t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1}), t.ints({0, -1, 2})}); },
         {invalid}},
        {"drawTriangles with texture values for neither two nor three a vertex",
         [](T& t, Atom g) {
             // Three vertices need six or nine texture values, so three are refused. As with the
             // other drawTriangles errors, the list already exists by then, but the internal move
             // has not been appended.
             t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1}), razuvez::nullObjectAtom, t.doubles({0, 0, 1})});
         },
         {invalid}},
        {"drawTriangles with an unknown culling",
         [](T& t, Atom g) {
             // The culling word is checked even when there are no indices or texture values.
             t.draw(g, "drawTriangles", {t.doubles({0, 0, 1, 0, 0, 1}), razuvez::nullObjectAtom,
                                         razuvez::nullObjectAtom, t.string("both")});
         },
         {notAccepted}},
        {"shader fills change nothing",
         [](T& t, Atom g) {
             // Neither call raises an error or makes the list, although one is given null and the
             // other a number in place of a shader.
             t.draw(g, "beginShaderFill", {razuvez::nullObjectAtom});
             t.draw(g, "lineShaderStyle", {t.number(1), t.matrix(1, 0, 0, 1, 0, 0)});
         },
         {"no drawing"}},
        {"a bitmap fill without a bitmap",
         [](T& t, Atom g) { t.draw(g, "beginBitmapFill", {razuvez::nullObjectAtom}); },
         {"TypeError: Error #2007", "no drawing"}},
        {"clear empties the drawing",
         [](T& t, Atom g) {
             // The line comes first so that there is something to remove. After clear the list is
             // still there but empty, hence no lines and not "no drawing".
             t.draw(g, "lineTo", {t.number(1), t.number(1)});
             t.draw(g, "clear", {});
         },
         {}},
    };
    // EXPECT and not ASSERT, so one failing case does not hide the ones after it. Its name is
    // printed with the difference.
    for (const DrawingCase& c : cases)
        EXPECT_EQ(drawn([&](Atom g) { c.calls(*this, g); }), c.drawing) << c.what;
}

// Half of 400 pixels is a radius of 200, far more than half the rectangle, so the corners are held
// to 50 by 25 pixels. The outline then starts halfway up the right side, at 1000 - 500 = 500, and
// its sides have no length, as in drawEllipse.
TEST_F(GraphicsApiTest, AnEllipseLargerThanItsRectangleIsHeldToIt)
{
    const Atom sprite = newSprite();
    ASSERT_FALSE(raised([&] {
                     draw(graphicsOf(sprite), "drawRoundRect",
                          {number(0), number(0), number(100), number(50), number(400), number(400)});
                 }).raised);
    EXPECT_EQ(outlineOf(nodeOf(sprite)), "MQQLQQLQQLQQL");
    EXPECT_EQ(drawingOf(nodeOf(sprite)).front(), "M 2000 500");
    // Curves that were not held to the rectangle would push these bounds past 2000 by 1000 twips,
    // even if the kinds of the records were right.
    const SRECT& bounds = nodeOf(sprite)->graphics()->fillBounds();
    EXPECT_EQ((std::vector<int32_t>{bounds.xmin, bounds.xmax, bounds.ymin, bounds.ymax}),
              (std::vector<int32_t>{0, 2000, 0, 1000}));
}

TEST_F(GraphicsApiTest, ClearForgetsBoundsAndPen)
{
    const Atom sprite = newSprite();
    const Atom graphics = graphicsOf(sprite);
    ASSERT_FALSE(raised([&] {
                     // The line style is set first because the stroke bounds depend on the width
                     // in force when a line is added.
                     draw(graphics, "lineStyle", {number(4)});
                     draw(graphics, "lineTo", {number(10), number(10)});
                 }).raised);
    const GraphicsCommandList* list = nodeOf(sprite)->graphics();
    // The line ends at 10 pixels, or 200 twips, and half of its 80 twip width lies beyond that:
    // 200 + 40 = 240.
    EXPECT_EQ(list->strokeBounds().xmax, 240);
    ASSERT_FALSE(raised([&] { draw(graphics, "clear", {}); }).raised);
    // The pointer taken before clear stays good because clear empties the list in place. The
    // checks below read through it for the same reason.
    EXPECT_EQ(nodeOf(sprite)->graphics(), list) << "the same list, emptied";
    EXPECT_TRUE(list->strokeBounds().isEmpty());
    EXPECT_EQ(list->penX(), 0);
    EXPECT_EQ(list->lineWidth(), 0);
}

TEST_F(GraphicsApiTest, CopyFromReplacesTheWholeDrawing)
{
    const Atom source = newSprite();
    const Atom target = newSprite();
    const Atom idle = newSprite();
    ASSERT_FALSE(raised([&] {
                     draw(graphicsOf(source), "beginFill", {number(0xff)});
                     draw(graphicsOf(source), "drawRect", {number(1), number(2), number(3), number(4)});
                     // The target gets a line of its own first, so the comparison below fails if
                     // copyFrom appends to the old drawing.
                     draw(graphicsOf(target), "lineTo", {number(9), number(9)});
                     draw(graphicsOf(target), "copyFrom", {graphicsOf(source)});
                 }).raised);
    const Lines sourceDrawing = drawingOf(nodeOf(source));
    EXPECT_EQ(drawingOf(nodeOf(target)), sourceDrawing);
    // Equal text alone would also hold for a shared list, so the two pointers are compared as
    // well.
    EXPECT_NE(nodeOf(target)->graphics(), nodeOf(source)->graphics()) << "a copy of its own";
    // The bounds must come along with the records: x 1 plus width 3 is 4 pixels, or 80 twips.
    EXPECT_EQ(nodeOf(target)->graphics()->fillBounds().xmax, 80);

    // Source and target are the same list here. Emptying the target before reading the source
    // would lose the drawing.
    ASSERT_FALSE(raised([&] { draw(graphicsOf(source), "copyFrom", {graphicsOf(source)}); }).raised);
    EXPECT_EQ(drawingOf(nodeOf(source)), sourceDrawing) << "copied into itself, a drawing stays";

    // A source without a drawing and a null source both take the target's list away, so the result
    // is "no drawing" and not an empty list. The null comes second and so meets a target that no
    // longer has one.
    for (Atom from : {graphicsOf(idle), razuvez::nullObjectAtom}) {
        ASSERT_FALSE(raised([&] { draw(graphicsOf(target), "copyFrom", {from}); }).raised);
        EXPECT_EQ(drawingOf(nodeOf(target)), Lines{"no drawing"});
    }
}

// The one program the shader fill tests' supplier gives, for fills only.
std::shared_ptr<const ShaderProgram> g_fillProgram;

// Never looks at the byte code, so the Shader in the test can be built on any bytes. For a use
// other than a fill it gives back an empty build.
ShaderBuild fillProgramOnly(std::span<const uint8_t>, ShaderUse use)
{
    return use == ShaderUse::kFill ? ShaderBuild{g_fillProgram, 4} : ShaderBuild{};
}

// Without a fill program (the player reads no byte code) beginShaderFill
// records nothing, whatever it is given; with one a shader fill record owns
// instances of it, under the bitmap fill's matrix in twips. A copy of the
// drawing runs the same program through instances of its own.
TEST_F(GraphicsApiTest, AShaderFillIsRecordedOnlyWithAFillProgram)
{
    // The program only stores four constants. The test never looks at pixels, only at which
    // program the records refer to.
    shaderasm::Assembler assembler(4);
    assembler.loadConstant(0, 1.0f).loadConstant(1, 0.0f).loadConstant(2, 0.0f).loadConstant(3, 1.0f);
    assembler.store(0).advance();
    g_fillProgram = ShaderProgram::make(assembler.bytes());
    // Takes the supplier off the shared service when the test ends, also when a failed ASSERT
    // returns early. Otherwise later tests would get this program for their shaders.
    struct SupplierReset {
        CorePlayer* player;
        ~SupplierReset() { player->shaderService().testProgramSupplier = nullptr; }
    } reset{core->player()};
    // The Shader is built here and not through newSprite, so it needs the movie's code context
    // opened in the same way.
    CodeContextScope scope(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
    razuvez::ByteArrayObject* byteCode = newByteArray(toplevel);
    byteCode->byteArray().setLength(4);
    razuvez::VmObject* shaderClass = toplevel->apiClass(classes::zephyl_display_Shader);
    Atom argv[2] = {shaderClass->toAtom(), byteCode->toAtom()};
    const Atom shader = hold(razuvez::atomObject(shaderClass->construct(1, argv)))->toAtom();

    // The first two rows each lack one of the two things a record needs, the program or the
    // Shader. Only the last row has both.
    const struct {
        const char* what;
        ShaderService::ProgramSupplier supplier;
        Atom given;
        bool recorded;
    } cases[] = {
        {"no program for the shader", nullptr, shader, false},
        {"a program, but not a Shader", &fillProgramOnly, number(1), false},
        {"a program for the Shader", &fillProgramOnly, shader, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be set before the drawing call, which is when the program is asked for.
        core->player()->shaderService().testProgramSupplier = c.supplier;
        const Atom sprite = newSprite();
        ASSERT_FALSE(raised([&] {
                         draw(graphicsOf(sprite), "beginShaderFill", {c.given, matrix(2, 0, 0, 3, 4, 5)});
                     }).raised);
        // A fill that isn't recorded raises no error and does not even make the list.
        if (!c.recorded) {
            EXPECT_EQ(drawingOf(nodeOf(sprite)), Lines{"no drawing"});
            continue;
        }
        ASSERT_EQ(drawingOf(nodeOf(sprite)), Lines{"record 9"});
        const uint8_t* record = nodeOf(sprite)->graphics()->record(0);
        // The translation 4, 5 becomes 80, 100 twips.
        const MATRIX placed = *drawingField<const MATRIX*>(record, 8);
        EXPECT_EQ(placed.tx, 80);
        EXPECT_EQ(placed.ty, 100);
        // The context belongs to the record, so this pointer is only good while the record is in
        // the list. It must not be used after the clear further down.
        const ShaderRunContext* held = GraphicsCommandList::recordShader(record);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->program(), g_fillProgram);
        EXPECT_EQ(held->instanceCount(), size_t(ShaderInterpreter::kInstances)) << "one instance a band";

        const Atom copy = newSprite();
        ASSERT_FALSE(raised([&] { draw(graphicsOf(copy), "copyFrom", {graphicsOf(sprite)}); }).raised);
        ASSERT_EQ(drawingOf(nodeOf(copy)), Lines{"record 9"});
        const ShaderRunContext* copied = GraphicsCommandList::recordShader(nodeOf(copy)->graphics()->record(0));
        ASSERT_NE(copied, nullptr);
        // The program may be shared, since both records refer to it as const, but the instances
        // may not. Two drawings with one context would depend on each other's lifetime.
        EXPECT_NE(copied, held);
        EXPECT_EQ(copied->program(), g_fillProgram);
        ASSERT_FALSE(raised([&] { draw(graphicsOf(sprite), "clear", {}); }).raised);
        EXPECT_EQ(nodeOf(sprite)->graphics()->recordCount(), 0);
    }
    // Drops the test's own reference, so the program does not live on in the global after the
    // records that use it.
    g_fillProgram.reset();
}

// Every call goes to the node's one list, made by the first of them, and
// marks the node changed.
TEST_F(GraphicsApiTest, DrawingMarksTheOwnerChanged)
{
    const Atom sprite = newSprite();
    SObject* node = nodeOf(sprite);
    // Making the sprite may already have set the flag. With it cleared here, only the moveTo can
    // have set it again.
    node->clearFlags(SObject::kChanged);
    ASSERT_FALSE(raised([&] { draw(graphicsOf(sprite), "moveTo", {number(1), number(1)}); }).raised);
    EXPECT_TRUE(node->hasFlags(SObject::kChanged));
    // Read only after the first call, because a new sprite has no list until something is drawn.
    const GraphicsCommandList* list = node->graphics();
    ASSERT_FALSE(raised([&] { draw(graphicsOf(sprite), "lineTo", {number(2), number(1)}); }).raised);
    EXPECT_EQ(node->graphics(), list);
    // Two records in the one list: the lineTo was added behind the moveTo and did not start a new
    // drawing.
    EXPECT_EQ(list->recordCount(), 2);
}

} // namespace
} // namespace coreplayer::api
