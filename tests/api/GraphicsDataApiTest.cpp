// The graphics data objects as script makes and edits them: their
// defaults, the enumerated properties that refuse anything but their
// constants and keep their value, the steps a GraphicsPath records, and the
// constants of the drawing, bitmap and filter enumerations.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Makes graphics data objects through their script classes, then compares what constructors,
// property reads, property writes and method calls give, mostly as text. A constructor call or a
// property write runs inside outcome(), so a raised error becomes a string that a test can match
// in full. Tests that need the instance itself go through made(), which builds on make() and
// reports a constructor's error as a test failure. The message texts are built from the core after
// the base fixture is set up and dropped before it is torn down. Most tests walk a table of cases
// or read a fresh object's properties.
class GraphicsDataApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the next line builds the message texts from core.
        EventApiFixture::SetUp();
        messageTexts.emplace(core);
    }

    void TearDown() override
    {
        // Reverse order of SetUp: what was built from core goes before the base fixture is torn
        // down.
        messageTexts.reset();
        EventApiFixture::TearDown();
    }

    Atom classAtom(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    // A new instance held for the test, or the error its constructor raised.
    std::string make(uint32_t classId, std::vector<Atom> arguments, Atom* made = nullptr)
    {
        return outcome([&] {
            // Slot 0 of the argument list is the receiver, here the class itself, and the count
            // passed leaves it out. With {str("conic")} the vector becomes class, "conic" and the
            // count is 1.
            arguments.insert(arguments.begin(), classAtom(classId));
            Atom instance = razuvez::atomObject(arguments[0])->construct(int32_t(arguments.size() - 1),
                                                                         arguments.data());
            hold(razuvez::atomObject(instance));
            // Reached only when the constructor returned. After a raise the caller's atom keeps
            // the value it had before the call.
            if (made)
                *made = instance;
            return instance;
        });
    }

    Atom made(uint32_t classId, std::vector<Atom> arguments = {})
    {
        // Starts as undefined so that a raise, which leaves it untouched, shows up in the object
        // check below. That check does not stop the test, so a failed construction hands undefined
        // to the caller.
        Atom instance = razuvez::undefinedAtom;
        const std::string error = make(classId, std::move(arguments), &instance);
        EXPECT_TRUE(razuvez::isObjectAtom(instance)) << error;
        return instance;
    }

    Atom str(const char* text) { return core->internLatin1(text)->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }

    // An accepted write gives "undefined", the value the lambda returns; a refused one gives the
    // text of the error.
    std::string setOutcome(Atom object, const char* property, Atom value)
    {
        return outcome([&] {
            toplevel->setPublicProperty(object, core->internCString(property), value);
            return razuvez::undefinedAtom;
        });
    }

    // The elements of a vector, joined by commas; "null" for none.
    std::string elements(Atom vector) { return razuvez::isNull(vector) ? "null" : text(vector); }

    // Optional because it takes core, so it is built in SetUp and not together with the fixture.
    std::optional<MessageTexts> messageTexts;
};

TEST_F(GraphicsDataApiTest, AStrokeMadeWithoutArgumentsHasItsOwnDefaults)
{
    const Atom stroke = made(classes::zephyl_display_GraphicsStroke);
    EXPECT_EQ(text(get(stroke, "thickness")), "NaN");
    EXPECT_EQ(text(get(stroke, "pixelHinting")), "false");
    EXPECT_EQ(text(get(stroke, "scaleMode")), "normal");
    EXPECT_EQ(text(get(stroke, "caps")), "none");
    EXPECT_EQ(text(get(stroke, "joints")), "round");
    EXPECT_EQ(text(get(stroke, "miterLimit")), "3");
    // No fill reads as null, not as an empty fill object.
    EXPECT_EQ(text(get(stroke, "fill")), "null");

    const Atom solid = made(classes::zephyl_display_GraphicsSolidFill);
    EXPECT_EQ(text(get(solid, "color")), "0");
    EXPECT_EQ(text(get(solid, "alpha")), "1");
    const Atom gradient = made(classes::zephyl_display_GraphicsGradientFill);
    // Four properties are joined into one string, so a single failure shows them all side by side.
    EXPECT_EQ(text(get(gradient, "type")) + " " + text(get(gradient, "spreadMethod")) + " "
                  + text(get(gradient, "interpolationMethod")) + " " + text(get(gradient, "focalPointRatio")),
              "linear pad rgb 0");
    const Atom bitmapFill = made(classes::zephyl_display_GraphicsBitmapFill);
    EXPECT_EQ(text(get(bitmapFill, "bitmapData")) + " " + text(get(bitmapFill, "matrix")) + " "
                  + text(get(bitmapFill, "repeat")) + " " + text(get(bitmapFill, "smooth")),
              "null null true false");
    const Atom triangles = made(classes::zephyl_display_GraphicsTrianglePath);
    EXPECT_EQ(text(get(triangles, "culling")), "none");
    // A path made without arguments has no vertices vector at all, which elements() prints as
    // "null".
    EXPECT_EQ(elements(get(triangles, "vertices")), "null");
}

TEST_F(GraphicsDataApiTest, AnEnumeratedPropertyTakesOnlyItsConstantsAndKeepsItsValueOtherwise)
{
    // A null refused pointer does not skip the check: it means that the null string is the value
    // to refuse.
    struct Case {
        uint32_t classId;
        const char* property;
        const char* accepted;
        const char* refused;
    };
    // Several refused values differ from a constant only in letter case, such as "Radial" and
    // "linearrgb", so a comparison that ignored case would fail here. Winding is listed twice to
    // try both of its constants and the null string.
    const Case cases[] = {
        {classes::zephyl_display_GraphicsPath, "winding", "nonZero", "EVENODD"},
        {classes::zephyl_display_GraphicsPath, "winding", "evenOdd", nullptr},
        {classes::zephyl_display_GraphicsGradientFill, "type", "radial", "Radial"},
        {classes::zephyl_display_GraphicsGradientFill, "spreadMethod", "reflect", "mirror"},
        {classes::zephyl_display_GraphicsGradientFill, "interpolationMethod", "linearRGB", "linearrgb"},
        {classes::zephyl_display_GraphicsTrianglePath, "culling", "negative", "back"},
        {classes::zephyl_display_GraphicsStroke, "scaleMode", "horizontal", "both"},
        {classes::zephyl_display_GraphicsStroke, "caps", "square", "butt"},
        {classes::zephyl_display_GraphicsStroke, "joints", "miter", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // A new object for each case, so no value is left over from the case before.
        const Atom object = made(c.classId);
        // The accepted value is set first so that the last read has something to keep. For
        // spreadMethod, "reflect" is stored, "mirror" is refused, and the property must still read
        // "reflect".
        EXPECT_EQ(setOutcome(object, c.property, str(c.accepted)), "undefined");
        const Atom refused = c.refused ? str(c.refused) : razuvez::nullStringAtom;
        // The null string gets the same error 2008 as a wrong word, with the property's name as
        // the parameter.
        EXPECT_EQ(setOutcome(object, c.property, refused),
                  "ArgumentError: Error #2008: Parameter " + std::string(c.property)
                      + " must be one of the accepted values.");
        EXPECT_EQ(text(get(object, c.property)), c.accepted);
    }
}

TEST_F(GraphicsDataApiTest, AConstructorChecksWhatItsSetterChecks)
{
    const Atom null = razuvez::nullObjectAtom;
    // The four nulls stand for the colours, alphas, ratios and matrix, which may be absent. Only
    // the three enumerated arguments carry values.
    EXPECT_EQ(make(classes::zephyl_display_GraphicsGradientFill,
                   {str("radial"), null, null, null, null, str("repeat"), str("linearRGB")}),
              "[object GraphicsGradientFill]");
    EXPECT_EQ(make(classes::zephyl_display_GraphicsGradientFill, {str("conic")}),
              "ArgumentError: Error #2008: Parameter type must be one of the accepted values.");
    // An explicit null for caps is refused, although leaving the argument out gives the default
    // "none".
    EXPECT_EQ(make(classes::zephyl_display_GraphicsStroke, {number(1), razuvez::falseAtom, str("normal"), null}),
              "ArgumentError: Error #2008: Parameter caps must be one of the accepted values.");
    EXPECT_EQ(make(classes::zephyl_display_GraphicsPath, {null, null, str("nonzero")}),
              "ArgumentError: Error #2008: Parameter winding must be one of the accepted values.");
    // The matrix is coerced first, before the type is looked at.
    const Atom notMatrix = made(classes::zephyl_display_GraphicsEndFill);
    // Both the type and the matrix are wrong here, so the error that comes back shows which one is
    // checked first: 1034 for the matrix and not 2008 for "conic".
    const std::string coercion = make(classes::zephyl_display_GraphicsGradientFill, {str("conic"), null, null,
                                                                                      null, notMatrix});
    // The first 27 characters hold the error class, its number and the start of the message; the
    // rest is not compared.
    EXPECT_EQ(coercion.substr(0, 27), "TypeError: Error #1034: Typ");
}

TEST_F(GraphicsDataApiTest, APathRecordsEachStepMakingTheVectorsItLacks)
{
    struct Case {
        const char* method;
        std::vector<double> arguments;
        const char* commands;
        const char* data;
    };
    // The wide steps record two zeros before their point, so wideLineTo(5, 6) stores four numbers
    // where lineTo(3, 4) stores two.
    const Case cases[] = {
        {"wideLineTo", {5, 6}, "5", "0,0,5,6"},
        {"wideMoveTo", {5, 6}, "4", "0,0,5,6"},
        {"moveTo", {1.5, -2}, "1", "1.5,-2"},
        {"lineTo", {3, 4}, "2", "3,4"},
        {"curveTo", {1, 2, 3, 4}, "3", "1,2,3,4"},
        {"cubicCurveTo", {1, 2, 3, 4, 5, 6}, "6", "1,2,3,4,5,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // A new path for each case, so the vectors hold that one step and nothing else.
        const Atom path = made(classes::zephyl_display_GraphicsPath);
        std::vector<Atom> arguments;
        for (double value : c.arguments)
            arguments.push_back(number(value));
        // Seven slots are the receiver and the six numbers of cubicCurveTo, the longest case. A
        // case with more arguments needs a larger array, as the copy below has no bound of its
        // own.
        Atom argv[7] = {path};
        for (size_t i = 0; i < arguments.size(); ++i)
            argv[i + 1] = arguments[i];
        EXPECT_EQ(outcome([&] {
                      return razuvez::atomObject(get(path, c.method))->call(int32_t(arguments.size()), argv);
                  }),
                  "undefined");
        EXPECT_EQ(elements(get(path, "commands")), c.commands);
        EXPECT_EQ(elements(get(path, "data")), c.data);
    }
}

TEST_F(GraphicsDataApiTest, APathAppendsToTheVectorsItWasGiven)
{
    const Atom path = made(classes::zephyl_display_GraphicsPath);
    // Both calls share these arguments, so moveTo(1, 2) and lineTo(1, 2) leave the data as
    // 1,2,1,2.
    Atom argv[3] = {path, number(1), number(2)};
    ASSERT_EQ(outcome([&] { return razuvez::atomObject(get(path, "moveTo"))->call(2, argv); }), "undefined");
    // Read after the first step, because that step makes the vector.
    const Atom commands = get(path, "commands");
    ASSERT_EQ(outcome([&] { return razuvez::atomObject(get(path, "lineTo"))->call(2, argv); }), "undefined");
    // Compares the atoms and not the text: the second step must append to the same vector object,
    // so a reference taken earlier sees the new command.
    EXPECT_EQ(get(path, "commands"), commands);
    EXPECT_EQ(elements(commands), "1,2");
    EXPECT_EQ(elements(get(path, "data")), "1,2,1,2");
}

TEST_F(GraphicsDataApiTest, TheEnumerationsHoldTheirExactValues)
{
    // Values are kept as text so that numeric and string constants fit one table.
    struct Case {
        uint32_t classId;
        const char* constant;
        const char* value;
    };
    const Case cases[] = {
        {classes::zephyl_filters_BitmapFilterQuality, "LOW", "1"},
        {classes::zephyl_filters_BitmapFilterQuality, "HIGH", "3"},
        {classes::zephyl_display_BitmapDataChannel, "BLUE", "4"},
        {classes::zephyl_display_BitmapDataChannel, "ALPHA", "8"},
        {classes::zephyl_display_GraphicsPathCommand, "NO_OP", "0"},
        {classes::zephyl_display_GraphicsPathCommand, "CUBIC_CURVE_TO", "6"},
        {classes::zephyl_display_GraphicsPathWinding, "NON_ZERO", "nonZero"},
        {classes::zephyl_display_InterpolationMethod, "LINEAR_RGB", "linearRGB"},
        {classes::zephyl_display_LineScaleMode, "NONE", "none"},
        {classes::zephyl_display_CapsStyle, "SQUARE", "square"},
        {classes::zephyl_display_JointStyle, "MITER", "miter"},
        {classes::zephyl_display_GradientType, "RADIAL", "radial"},
        {classes::zephyl_display_SpreadMethod, "REPEAT", "repeat"},
        {classes::zephyl_display_TriangleCulling, "POSITIVE", "positive"},
        {classes::zephyl_display_PixelSnapping, "AUTO", "auto"},
        {classes::zephyl_display_BitmapEncodingColorSpace, "COLORSPACE_4_2_0", "4:2:0"},
        {classes::zephyl_filters_BitmapFilterType, "FULL", "full"},
    };
    // The constants are read from the class object, with no instance made.
    for (const Case& c : cases)
        EXPECT_EQ(text(get(classAtom(c.classId), c.constant)), c.value) << c.constant;
}

} // namespace
} // namespace coreplayer::api
