// The filter classes as script sees them: every property's conversion and
// clamping into the native filter, the gradient stops in the order the
// constructor applies them, the matrices' stores, the displacement map's
// map and modes, the shader filter's refusals, the base class that cannot
// be made, and clones.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/filters/BitmapFilterObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "gmock/gmock.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// NaN as a written value. The tables pair it with an expected "0", so a property that let NaN
// through to the native record would show up as a mismatch in the text read back.
constexpr double kUnsetNumber = std::numeric_limits<double>::quiet_NaN();

// Drives the filters through script-level construction, property writes and reads, and looks past
// them into the native record with recordOf. Expected values are mostly compared as text, so a
// raised error shows in a failure as its own message. Filters made in one test are not shared with
// another.
class FilterApiTest : public ApiCallFixture {
protected:
    // Upper bound on the arguments one construct call may pass. The copy into argv does not check
    // it, so a test that needs a longer list has to raise this first.
    static constexpr size_t kMaxArguments = 12;

    void SetUp() override
    {
        // The base set-up comes first because messageTexts is handed core.
        ApiCallFixture::SetUp();
        messageTexts.emplace(core);
    }

    void TearDown() override
    {
        // Reverse order of SetUp: messageTexts was built on core, so it goes before the base class
        // tears down.
        messageTexts.reset();
        ApiCallFixture::TearDown();
    }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom string(const char* value) { return core->internLatin1(value)->toAtom(); }

    // Makes an instance the way script's new does. Slot 0 of argv carries the class object and the
    // arguments start at slot 1, while the count handed to the class leaves slot 0 out: {map}
    // passes a count of 1 with two slots filled.
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        Atom argv[kMaxArguments + 1] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return classObject->construct(int32_t(arguments.size()), argv);
    }

    Atom array(std::initializer_list<Atom> values)
    {
        return razuvez::ArrayClass::of(toplevel)->newArrayFromValues(values.begin(), uint32_t(values.size()))->toAtom();
    }

    Atom numbers(std::initializer_list<double> values)
    {
        // Starts empty and writes each value at the current length, so the array grows by one per
        // step. An empty list yields an array of length 0, which differs from null: the gradient
        // setters accept the first and refuse the second.
        razuvez::ArrayObject* made = razuvez::ArrayClass::of(toplevel)->newArray(0);
        for (double value : values)
            made->setByIndex(made->getLengthProperty(), number(value));
        return made->toAtom();
    }

    void set(Atom object, const char* name, Atom value)
    {
        // Goes through the ordinary public property write, so the setter's conversions run and its
        // errors are raised just as they would be for script.
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    // The text the property reads after the write, or of the error the
    // write raised.
    std::string afterSet(Atom object, const char* name, Atom value)
    {
        // The read sits in the same callable as the write. If the write raises, the read is
        // skipped and the error's text is the result; otherwise the text is what the property now
        // holds, not what was written.
        return outcome([&] {
            set(object, name, value);
            return get(object, name);
        });
    }

    // For values that come back with rounding, such as angles, where an exact text comparison
    // would be too strict.
    double read(Atom object, const char* name) { return core->convertToNumber(get(object, name)); }

    // An object that converts to no number: its valueOf and toString are
    // not functions.
    Atom unconvertible()
    {
        // Conversion of an object to a primitive calls valueOf and toString. With the number 1
        // stored under both names neither can be called, so a TypeError is raised at the moment an
        // array element is converted.
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        const Atom made = objectClass->construct(0, argv);
        set(made, "valueOf", number(1));
        set(made, "toString", number(1));
        return made;
    }

    // Yields the filter's own record by reference, so later writes from script show in it and a
    // test can change it directly. The casts are unchecked: the atom must be a filter object.
    static FilterRecord& recordOf(Atom filter)
    {
        return static_cast<BitmapFilterObject*>(razuvez::atomObject(filter))->filterCore().parameters();
    }

    // Optional so that it can be built in SetUp, once there is a core to give it, and destroyed in
    // TearDown at a chosen moment.
    std::optional<MessageTexts> messageTexts;
};

// Each property of the shadow family and the blur as a table of what a
// write reads back: clamps, truncations, NaN, and the strength's 1/256
// steps.
TEST_F(FilterApiTest, ShadowFamilyPropertiesClampAndConvert)
{
    struct Case {
        uint32_t classId;
        const char* property;
        double written;
        const char* reads;
    };
    // Worked rows: strength 1.001 is 256.256 steps of 1/256, cut to 256, which reads 1. Alpha 0.5
    // is 127.5 of 255, cut to 127, which reads 127/255 = 0.498. The divisor is held as a float, so
    // 0.1 reads back with the float's error. Angle 360 leaves a remainder of 0. Component
    // 4294967295 survives because it is kept as an unsigned 32-bit value.
    const Case cases[] = {
        {classes::zephyl_filters_GlowFilter, "strength", 1.001, "1"},
        {classes::zephyl_filters_GlowFilter, "strength", 300, "255"},
        {classes::zephyl_filters_GlowFilter, "strength", -1, "0"},
        {classes::zephyl_filters_GlowFilter, "strength", 0.5, "0.5"},
        {classes::zephyl_filters_GlowFilter, "strength", kUnsetNumber, "0"},
        {classes::zephyl_filters_GlowFilter, "blurX", 300, "255"},
        {classes::zephyl_filters_GlowFilter, "blurX", -5, "0"},
        {classes::zephyl_filters_GlowFilter, "blurX", kUnsetNumber, "0"},
        {classes::zephyl_filters_BlurFilter, "blurY", 300, "255"},
        {classes::zephyl_filters_BlurFilter, "blurY", kUnsetNumber, "0"},
        {classes::zephyl_filters_BevelFilter, "blurY", 12.5, "12.5"},
        {classes::zephyl_filters_GlowFilter, "quality", 20, "15"},
        {classes::zephyl_filters_GlowFilter, "quality", -1, "0"},
        {classes::zephyl_filters_BlurFilter, "quality", 20, "15"},
        {classes::zephyl_filters_GlowFilter, "alpha", 0.5, "0.4980392156862745"},
        {classes::zephyl_filters_GlowFilter, "alpha", 2, "1"},
        {classes::zephyl_filters_GlowFilter, "alpha", -0.1, "0"},
        {classes::zephyl_filters_GlowFilter, "alpha", kUnsetNumber, "0"},
        {classes::zephyl_filters_BevelFilter, "shadowAlpha", 0.5, "0.4980392156862745"},
        {classes::zephyl_filters_DropShadowFilter, "distance", -7.25, "-7.25"},
        {classes::zephyl_filters_DropShadowFilter, "angle", 360, "0"},
        {classes::zephyl_filters_ConvolutionFilter, "matrixX", 20, "15"},
        {classes::zephyl_filters_ConvolutionFilter, "matrixX", 2.9, "2"},
        {classes::zephyl_filters_ConvolutionFilter, "matrixY", -3, "0"},
        {classes::zephyl_filters_ConvolutionFilter, "divisor", 0.1, "0.10000000149011612"},
        {classes::zephyl_filters_DisplacementMapFilter, "scaleX", 1e6, "65535"},
        {classes::zephyl_filters_DisplacementMapFilter, "scaleX", -1e6, "-65535"},
        {classes::zephyl_filters_DisplacementMapFilter, "scaleY", kUnsetNumber, "0"},
        {classes::zephyl_filters_DisplacementMapFilter, "componentX", 4294967295.0, "4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + std::to_string(c.written));
        // A new filter for each row, so no row depends on what an earlier one wrote. A write that
        // raised would fail here with the error's text in place of the number.
        EXPECT_EQ(afterSet(construct(c.classId), c.property, number(c.written)), c.reads);
    }
}

TEST_F(FilterApiTest, NewFiltersReadTheirConstructorsDefaults)
{
    const Atom glow = construct(classes::zephyl_filters_GlowFilter);
    EXPECT_EQ(text(get(glow, "strength")), "2");
    // 16711680 is 0xff0000: the colour reads without the alpha byte it is stored with.
    EXPECT_EQ(text(get(glow, "color")), "16711680");
    EXPECT_EQ(text(get(glow, "blurX")), "6");
    const Atom shadow = construct(classes::zephyl_filters_DropShadowFilter);
    // Compared with a tolerance because the record holds radians, and the trip to radians and back
    // to degrees can round.
    EXPECT_NEAR(read(shadow, "angle"), 45, 1e-12);
    EXPECT_EQ(text(get(shadow, "distance")), "4");
    EXPECT_EQ(text(get(shadow, "hideObject")), "false");
    const Atom bevel = construct(classes::zephyl_filters_BevelFilter);
    EXPECT_EQ(text(get(bevel, "type")), "inner");
    EXPECT_EQ(text(get(bevel, "highlightColor")), "16777215");
    // Set by the constructor alone, since no property was written before this check.
    EXPECT_TRUE(recordOf(bevel).twoSided);
    const Atom convolution = construct(classes::zephyl_filters_ConvolutionFilter);
    EXPECT_EQ(text(get(convolution, "matrix")), "");
    EXPECT_EQ(text(get(convolution, "preserveAlpha")), "true");
    const Atom displacement = construct(classes::zephyl_filters_DisplacementMapFilter);
    EXPECT_EQ(text(get(displacement, "mode")), "wrap");
    EXPECT_EQ(get(displacement, "mapBitmap"), razuvez::nullObjectAtom);
}

TEST_F(FilterApiTest, ColourAndAlphaShareOneWordWithoutDisturbingEachOther)
{
    // Alpha 0.5 becomes 127, or 0x7f, and takes the top byte of the stored word. The 0xff given in
    // the colour's own top byte must not reach it.
    const Atom glow = construct(classes::zephyl_filters_GlowFilter, {razuvez::VmCore::atomFromUint32(0xff123456),
                                                                     number(0.5)});
    EXPECT_EQ(recordOf(glow).color, 0x7f123456u) << "the colour's top byte is dropped";
    set(glow, "color", razuvez::VmCore::atomFromUint32(0x00abcdef));
    // Only the low 24 bits change; the 0x7f from the constructor stays, although the new colour's
    // top byte is 0.
    EXPECT_EQ(recordOf(glow).color, 0x7fabcdefu);
    EXPECT_EQ(text(get(glow, "alpha")), "0.4980392156862745");

    const Atom bevel = construct(classes::zephyl_filters_BevelFilter);
    set(bevel, "shadowColor", razuvez::VmCore::atomFromUint32(0x112233));
    set(bevel, "highlightAlpha", number(0));
    // A bevel has two such words, the shadow's in color and the highlight's in highlightColor. The
    // shadow's colour was written and its default alpha byte 0xff remains; the highlight's alpha
    // was cleared and its default white remains.
    EXPECT_EQ(recordOf(bevel).color, 0xff112233u);
    EXPECT_EQ(recordOf(bevel).highlightColor, 0x00ffffffu);
}

TEST_F(FilterApiTest, AngleReadsBackItsRemainderInDegrees)
{
    const Atom shadow = construct(classes::zephyl_filters_DropShadowFilter);
    // The remainder keeps the sign of the written angle: -390 gives -30, not 330. Only the first
    // element spells out std::pair; the others take their type from it.
    for (const auto& [written, reads] : {std::pair{405.0, 45.0}, {370.0, 10.0}, {-390.0, -30.0}}) {
        set(shadow, "angle", number(written));
        EXPECT_NEAR(read(shadow, "angle"), reads, 1e-12) << written;
    }
    set(shadow, "angle", number(90));
    // The record holds radians: 90 degrees is pi/2, which acos(0) supplies.
    EXPECT_NEAR(recordOf(shadow).angle, std::acos(0.0), 1e-15);
}

TEST_F(FilterApiTest, HideObjectAndTypeSetTheFlagsTheKernelsRead)
{
    const Atom shadow = construct(classes::zephyl_filters_DropShadowFilter);
    set(shadow, "hideObject", razuvez::trueAtom);
    // hideObject is stored inverted, as compositeSource: hiding the object means its source is not
    // composited.
    EXPECT_FALSE(recordOf(shadow).compositeSource);
    EXPECT_EQ(text(get(shadow, "hideObject")), "true");

    const Atom bevel = construct(classes::zephyl_filters_BevelFilter);
    struct Case {
        const char* written;
        const char* reads;
        bool inner;
        bool onTop;
    };
    // The type is held as two flags, and "full" is read back from onTop. An unknown name is not
    // refused but becomes "full", and matching is case-sensitive, so "INNER" lands there too. One
    // bevel runs through the rows in order and ends on "full", which the check after the null
    // write relies on.
    for (const Case& c : {Case{"outer", "outer", false, false}, Case{"inner", "inner", true, false},
                          Case{"full", "full", false, true}, Case{"sideways", "full", false, true},
                          Case{"INNER", "full", false, true}}) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(afterSet(bevel, "type", string(c.written)), c.reads);
        EXPECT_EQ(recordOf(bevel).inner, c.inner);
        EXPECT_EQ(recordOf(bevel).onTop, c.onTop);
    }
    // Null is the one refused type here; it raises before either flag is touched.
    EXPECT_THAT(afterSet(bevel, "type", razuvez::nullStringAtom), testing::HasSubstr("Error #2007: Parameter type must be non-null."));
    EXPECT_EQ(text(get(bevel, "type")), "full") << "a refused type keeps the last";
}

// colors fixes the count and keeps each stop's alpha and ratio; alphas
// fills every counted stop; ratios may only lower the count.
TEST_F(FilterApiTest, GradientStopsFollowTheOrderOfTheirArrays)
{
    const uint32_t glowClass = classes::zephyl_filters_GradientGlowFilter;
    const Atom twenty = construct(glowClass);
    razuvez::ArrayObject* colours = razuvez::ArrayClass::of(toplevel)->newArray(0);
    // Twenty colours against a limit of 16 stops: the surplus is dropped without an error. The top
    // byte of each colour is set to show that it does not become the stop's alpha.
    for (uint32_t i = 0; i < 20; ++i)
        colours->setByIndex(i, razuvez::VmCore::atomFromUint32(0xff000000 | i));
    set(twenty, "colors", colours->toAtom());
    EXPECT_EQ(core->convertToNumber(get(get(twenty, "colors"), "length")), 16);
    EXPECT_EQ(text(get(twenty, "alphas")), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0") << "colours alone keep alpha 0";

    // One construction with three arrays, and the text each array property then reads. The read
    // arrays have the length of the final stop count, not that of the arrays given.
    struct Case {
        const char* name;
        Atom colors, alphas, ratios;
        const char* readColors;
        const char* readAlphas;
        const char* readRatios;
    };
    // Alphas missing from a short array are filled with 1, so two alphas for three stops read
    // 0.498, 0, 1, and an empty array gives 1, 1, 1. A surplus ratio is ignored, while two ratios
    // for three colours cut the count to 2 and shorten all three arrays. Ratios clamp to 0..255:
    // 300 gives 255, and 4294967295, taken as a signed integer, is -1 and gives 0. A NaN alpha
    // gives 0.
    const Case cases[] = {
        {"three colours, two alphas, three ratios", numbers({1, 2, 3}), numbers({0.5, 0}), numbers({0, 128, 255}),
         "1,2,3", "0.4980392156862745,0,1", "0,128,255"},
        {"more ratios than stops", numbers({1, 2}), numbers({1, 1}), numbers({10, 20, 30}), "1,2", "1,1", "10,20"},
        {"fewer ratios lower the count", numbers({1, 2, 3}), numbers({1, 1, 1}), numbers({0, 255}), "1,2", "1,1",
         "0,255"},
        {"ratios clamp, and a uint of 2^32 - 1 is -1", numbers({1, 2, 3}), numbers({}),
         numbers({300, -1, 4294967295.0}), "1,2,3", "1,1,1", "255,0,0"},
        {"alphas clamp", numbers({1, 2, 3}), numbers({2, -1, kUnsetNumber}), numbers({0, 1, 2}), "1,2,3", "1,0,0", "0,1,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Colours have to be applied before alphas and ratios, because they set the stop count the
        // other two work against.
        const Atom filter = construct(glowClass, {number(4), number(45), c.colors, c.alphas, c.ratios});
        EXPECT_EQ(text(get(filter, "colors")), c.readColors);
        EXPECT_EQ(text(get(filter, "alphas")), c.readAlphas);
        EXPECT_EQ(text(get(filter, "ratios")), c.readRatios);
    }
    const Atom bevel = construct(classes::zephyl_filters_GradientBevelFilter);
    EXPECT_TRUE(recordOf(bevel).twoSided);
    // The parameter name in the message is not simply the property's: colors and alphas carry the
    // word Array, ratios does not.
    for (const auto& [property, message] : {std::pair{"colors", "colors Array"}, {"alphas", "alphas Array"},
                                            {"ratios", "ratios"}}) {
        EXPECT_THAT(afterSet(bevel, property, razuvez::nullObjectAtom), testing::HasSubstr(std::string("Error #2007: Parameter ") + message + " must be non-null."))
            << property;
    }
}

// A conversion that raises leaves what it wrote before it; the kernels
// derive their ramp and prepared matrix from the stored stops and
// coefficients at each use, so nothing stale is left behind.
TEST_F(FilterApiTest, AnElementThatRaisesLeavesTheStopsWrittenBeforeIt)
{
    const Atom filter = construct(classes::zephyl_filters_GradientGlowFilter,
                                  {number(4), number(45), numbers({1, 2}), numbers({1, 1})});
    // The count goes to 3 before any element is converted. Stop 0 then takes 7, and the second
    // element raises, so stop 1 keeps its old 2, stop 2 still holds 0, and the 9 is never reached.
    const std::string raised =
        afterSet(filter, "colors", array({number(7), unconvertible(), number(9)}));
    EXPECT_THAT(raised, testing::HasSubstr("TypeError")) << raised;
    EXPECT_EQ(text(get(filter, "colors")), "7,2,0") << "the count is the array's; the stop before the error written";
    // The third stop came into the count with its alpha untouched, so it reads 0 beside the two
    // constructed ones.
    EXPECT_EQ(text(get(filter, "alphas")), "1,1,0");

    const Atom matrix = construct(classes::zephyl_filters_ColorMatrixFilter);
    EXPECT_THAT(afterSet(matrix, "matrix", array({number(2), unconvertible()})), testing::HasSubstr("TypeError"));
    // Cell 0 was written before the error and the others still hold the identity. Zeros for the
    // missing cells are not filled in when the conversion stops early.
    EXPECT_EQ(text(get(matrix, "matrix")), "2,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0");
    // A second write to the same filter has to work after the failed one. This one completes, so
    // the 19 cells the array does not cover become 0 and the identity is gone.
    EXPECT_EQ(afterSet(matrix, "matrix", numbers({3})), "3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0")
        << "the fill's guard is down again after the error";
}

TEST_F(FilterApiTest, ColourMatrixHoldsTwentyFloats)
{
    const Atom filter = construct(classes::zephyl_filters_ColorMatrixFilter);
    // The default is the identity as 4 rows of 5: ones at cells 0, 6, 12 and 18, and the fifth
    // cell of each row 0.
    EXPECT_EQ(text(get(filter, "matrix")), "1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0");
    // Cells are floats, which is why 0.1 reads back inexactly. A five-element array fills the
    // first row and zeroes the remaining 15 cells.
    EXPECT_EQ(afterSet(filter, "matrix", numbers({0.1, 2, 3, 4, 5})),
              "0.10000000149011612,2,3,4,5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_THAT(afterSet(filter, "matrix", razuvez::nullObjectAtom), testing::HasSubstr("Parameter matrix must be non-null."));
    const Atom given = construct(classes::zephyl_filters_ColorMatrixFilter, {numbers({0, 0, 1, 0, 0})});
    EXPECT_EQ(recordOf(given).colorMatrix[2], 1.0f);
}

// The store of cells only grows: a smaller side keeps every cell, a larger
// one adds zeros behind them.
TEST_F(FilterApiTest, ConvolutionStoreOnlyGrows)
{
    const Atom filter = construct(classes::zephyl_filters_ConvolutionFilter,
                                  {number(3), number(3), numbers({1, 2, 3, 4, 5, 6, 7, 8, 9})});
    EXPECT_EQ(text(get(filter, "matrix")), "1,2,3,4,5,6,7,8,9");
    set(filter, "matrixX", number(2));
    // 2 by 3 needs only 6 cells, yet all 9 stay and the property still reads all of them. The
    // length of matrix is thus the store's size, not matrixX times matrixY.
    EXPECT_EQ(text(get(filter, "matrix")), "1,2,3,4,5,6,7,8,9");
    set(filter, "matrixX", number(4));
    // 4 by 3 needs 12 cells, so three zeros are appended. Existing cells keep their index; they
    // are not moved to fit the new row width.
    EXPECT_EQ(text(get(filter, "matrix")), "1,2,3,4,5,6,7,8,9,0,0,0");
    EXPECT_EQ(afterSet(filter, "matrix", numbers({5, 5})), "5,5,0,0,0,0,0,0,0,0,0,0")
        << "a fill writes every cell of the store";
    EXPECT_EQ(recordOf(filter).matrixX, 4);
}

TEST_F(FilterApiTest, DisplacementMapHoldsItsMapAndNamesItsModes)
{
    const Atom map = construct(classes::zephyl_display_BitmapData, {razuvez::intAtom(4), razuvez::intAtom(2)});
    const Atom filter = construct(classes::zephyl_filters_DisplacementMapFilter, {map});
    // Each read of mapBitmap makes a new script object over the same core, so the atoms differ
    // from each other and from the one given, while the pixels are shared.
    const Atom first = get(filter, "mapBitmap");
    const Atom second = get(filter, "mapBitmap");
    EXPECT_NE(first, second);
    EXPECT_NE(first, map);
    auto coreOf = [](Atom bitmap) { return static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core(); };
    EXPECT_EQ(coreOf(first), coreOf(map));
    EXPECT_EQ(coreOf(second), coreOf(map));
    // Writes through one wrapper and reads through the original object, which proves the pixels
    // are shared and not copied.
    call(first, "setPixel32", {razuvez::intAtom(1), razuvez::intAtom(1), razuvez::VmCore::atomFromUint32(0xff00ff00)});
    EXPECT_EQ(core->convertToUint32(call(map, "getPixel32", {razuvez::intAtom(1), razuvez::intAtom(1)})), 0xff00ff00);

    // The loop ends on "wrap", the value the check after the refused mode expects to find
    // unchanged.
    for (const auto& [written, reads] : {std::pair{"clamp", "clamp"}, {"color", "color"}, {"ignore", "ignore"},
                                         {"wrap", "wrap"}}) {
        EXPECT_EQ(afterSet(filter, "mode", string(written)), reads);
    }
    // Mode names are case-sensitive and an unknown one raises, unlike the bevel's type, which
    // falls back to "full".
    EXPECT_THAT(afterSet(filter, "mode", string("CLAMP")), testing::HasSubstr("Error #2008: Parameter mode must be one of the accepted values."));
    EXPECT_EQ(text(get(filter, "mode")), "wrap") << "a refused mode changes nothing";

    // The coordinates are cut toward zero when stored: -2.7 becomes -2, where rounding down would
    // give -3, and 3.9 becomes 3.
    const Atom point = construct(classes::zephyl_geom_Point, {number(-2.7), number(3.9)});
    set(filter, "mapPoint", point);
    EXPECT_EQ(text(get(filter, "mapPoint")), "(x=-2, y=3)");
    EXPECT_THAT(afterSet(filter, "mapPoint", razuvez::nullObjectAtom), testing::HasSubstr("mapPoint must be non-null"));

    // Raised by hand, since nothing in this test renders with the filter. The write to componentY
    // has to clear it.
    recordOf(filter).scanned = true;
    set(filter, "componentY", razuvez::intAtom(2));
    EXPECT_FALSE(recordOf(filter).scanned) << "a new component has the map measured again";

    // Kept for last: it ends the use of the bitmap that the checks above share. Assigning a
    // disposed bitmap raises.
    call(map, "dispose", {});
    EXPECT_THAT(afterSet(filter, "mapBitmap", map), testing::HasSubstr("Error #2015"));
}

// The filter keeps its map alive after every script object over it is gone.
TEST_F(FilterApiTest, AFilterHoldsItsMapCounted)
{
    const Atom map = construct(classes::zephyl_display_BitmapData, {razuvez::intAtom(2), razuvez::intAtom(2)});
    BitmapDataCore* mapCore = static_cast<BitmapDataObject*>(razuvez::atomObject(map))->core();
    // The script object already holds the core, so the test compares against this starting count
    // instead of assuming a number.
    const int32_t before = mapCore->refCount();
    const Atom filter = construct(classes::zephyl_filters_DisplacementMapFilter, {map});
    EXPECT_EQ(mapCore->refCount(), before + 1);
    // A native clone, owned by the unique_ptr and outside script. It shares the map and adds one
    // count of its own, which is released as soon as the pointer is reset, with no collection
    // needed.
    std::unique_ptr<BitmapFilter> copy = static_cast<BitmapFilterObject*>(razuvez::atomObject(filter))->filterCore().clone();
    EXPECT_EQ(mapCore->refCount(), before + 2);
    copy.reset();
    EXPECT_EQ(mapCore->refCount(), before + 1);
}

TEST_F(FilterApiTest, ShaderFilterRefusesShadersWithoutByteCodeAndGrowsByWholeEdges)
{
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    const Atom empty = objectClass->construct(0, argv);
    // A plain object serves as a shader here. What lets it pass is the data property, for which
    // the number 1 is enough; the object without it is refused.
    const Atom withData = objectClass->construct(0, argv);
    set(withData, "data", number(1));

    EXPECT_THAT(outcome([&] { return construct(classes::zephyl_filters_ShaderFilter, {empty}); }), testing::HasSubstr("Error #2171: The Shader object contains no byte code to execute."));
    const Atom filter = construct(classes::zephyl_filters_ShaderFilter, {withData});
    // The same atom comes back, so the filter holds the shader object itself, in contrast to the
    // displacement map's new wrapper at each read.
    EXPECT_EQ(get(filter, "shader"), withData);
    EXPECT_THAT(afterSet(filter, "shader", razuvez::nullObjectAtom), testing::HasSubstr("Parameter shader must be non-null."));

    set(filter, "leftExtension", razuvez::intAtom(5));
    EXPECT_EQ(text(get(filter, "leftExtension")), "5");
    EXPECT_EQ(text(get(filter, "rightExtension")), "0");
    set(filter, "bottomExtension", razuvez::intAtom(3));
    // The four edges read as a rectangle: x is the left edge, y the top, w is right minus left and
    // h is bottom minus top. With left 5 and bottom 3 that is w = 0 - 5 = -5 and h = 3 - 0 = 3, so
    // a negative width is a normal reading.
    EXPECT_EQ(text(get(filter, "_extendBy")), "(x=5, y=0, w=-5, h=3)");
    // The renderer's filter grows by the same edges: a bitmap's whole area
    // 5 further left and 3 further down.
    const Atom bitmap = construct(classes::zephyl_display_BitmapData, {razuvez::intAtom(10), razuvez::intAtom(10)});
    const Atom area = construct(classes::zephyl_geom_Rectangle, {number(2), number(2), number(4), number(4)});
    // The 10 by 10 bitmap grows to x = -5, w = 10 + 5 = 15 and h = 10 + 3 = 13. The 4 by 4 area
    // passed in does not show in the result.
    EXPECT_EQ(text(call(bitmap, "generateFilterRect", {area, filter})), "(x=-5, y=0, w=15, h=13)");
    // Its x stands for a left edge of -1, and a negative edge is refused.
    const Atom negative = construct(classes::zephyl_geom_Rectangle, {number(-1), number(0), number(4), number(4)});
    EXPECT_THAT(afterSet(filter, "_extendBy", negative), testing::HasSubstr("Error #2006"));
    EXPECT_EQ(text(get(filter, "leftExtension")), "5") << "a refused rectangle stores nothing";
    set(filter, "_extendBy", razuvez::nullObjectAtom);
    // Null is accepted for _extendBy, unlike for shader, and resets all four edges to 0.
    EXPECT_EQ(text(get(filter, "_extendBy")), "(x=0, y=0, w=0, h=0)");
}

TEST_F(FilterApiTest, TheBaseClassCannotBeMadeAndClonesAreEqualAndDistinct)
{
    // The construct call sits inside the callable so that outcome can turn the raised error into
    // text.
    EXPECT_THAT(outcome([&] { return construct(classes::zephyl_filters_BitmapFilter); }), testing::HasSubstr("Error #2012: zephyl.filters::BitmapFilter$ class cannot be instantiated."));

    const Atom blur = construct(classes::zephyl_filters_BlurFilter, {number(2), number(3), razuvez::intAtom(2)});
    const Atom copy = call(blur, "clone", {});
    EXPECT_NE(copy, blur);
    EXPECT_EQ(text(get(copy, "blurX")), "2");
    EXPECT_EQ(text(get(copy, "blurY")), "3");
    EXPECT_EQ(text(get(copy, "quality")), "2");

    // One instance of eight filter classes, built with arguments such as glow colour 0x00ff00 in
    // place of the default 0xff0000. A clone that fell back to its constructor's defaults would
    // then compare unequal.
    const Atom each[] = {
        construct(classes::zephyl_filters_DropShadowFilter, {number(3), number(30), razuvez::intAtom(0x123456)}),
        construct(classes::zephyl_filters_GlowFilter, {razuvez::intAtom(0x00ff00), number(0.25)}),
        construct(classes::zephyl_filters_BevelFilter, {number(1), number(10), razuvez::intAtom(1), number(0.5)}),
        construct(classes::zephyl_filters_GradientGlowFilter, {number(1), number(2), numbers({1, 2}), numbers({1, 0}),
                                                               numbers({0, 200})}),
        construct(classes::zephyl_filters_GradientBevelFilter, {number(1), number(2), numbers({3}), numbers({1}),
                                                                numbers({9})}),
        construct(classes::zephyl_filters_ColorMatrixFilter, {numbers({2, 0, 0, 0, 10})}),
        construct(classes::zephyl_filters_ConvolutionFilter, {number(2), number(1), numbers({1, -1}), number(2)}),
        construct(classes::zephyl_filters_DisplacementMapFilter,
                  {construct(classes::zephyl_display_BitmapData, {razuvez::intAtom(2), razuvez::intAtom(2)}),
                   construct(classes::zephyl_geom_Point, {number(1), number(2)}), razuvez::intAtom(1),
                   razuvez::intAtom(4), number(10), number(-10), string("clamp")}),
    };
    for (const Atom filter : each) {
        SCOPED_TRACE(text(filter));
        const Atom clone = call(filter, "clone", {});
        // Stops the test if clone hands back the same object, since comparing a filter with itself
        // would prove nothing.
        ASSERT_NE(clone, filter);
        BitmapFilter& original = static_cast<BitmapFilterObject*>(razuvez::atomObject(filter))->filterCore();
        BitmapFilter& made = static_cast<BitmapFilterObject*>(razuvez::atomObject(clone))->filterCore();
        // Compares the native filters, which also covers state that the text of the script objects
        // need not show.
        EXPECT_TRUE(made.equals(original));
        EXPECT_EQ(text(clone), text(filter));
    }
}

} // namespace
} // namespace coreplayer::api
