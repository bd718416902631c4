// The older engine's bitmap filter classes: what a new filter holds, how
// every accessor converts and clamps what it is given, the gradient
// entries' count rules, the convolution matrix that never shrinks, the
// colour matrix the renderer runs in fixed point only while its rows stay
// small, the displacement modes, clones that stand alone, and argument
// snapshots that run once whether or not the call does anything.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OlderDisplayFixture.h"
#include "player/core/legacy/display/OlderFilterObjects.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/core/legacy/filters/OlderFilterNatives.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/ColorMatrixFilter.h"

namespace coreplayer {
namespace {

using Natives = OlderFilterNatives;

// The counter is a global because countedValueOf is a plain function that captures nothing. SetUp
// clears it, so expected counts start from zero in each test.
int32_t g_valueOfCalls = 0;

// The answer of 5 lets a test check two things at once: how often a conversion ran, and that its
// result is what the filter stored.
void countedValueOf(NativeCallInfo* call)
{
    ++g_valueOfCalls;
    call->result = ScriptAtom::fromInt(5);
}

class OlderFilterNativesTest : public OlderDisplayFixture {
protected:
    void SetUp() override
    {
        OlderDisplayFixture::SetUp();
        g_valueOfCalls = 0;
    }
    // A plain object made by the class, then constructed.
    ScriptAtom make(NativeDispatcher dispatcher, std::vector<ScriptAtom> arguments = {},
                    uint64_t method = Natives::kConstruct)
    {
        // The object is handed to the constructor bare, so whatever native data it has afterwards
        // was put there by the dispatcher under test.
        ScriptObject* object = newObject();
        // Each filter gets a prototype of its own, so the clone test can tell the source's
        // prototype from a shared one.
        object->setPrototype(ScriptAtom::fromObject(newObject()), 0);
        // The final true marks a construct call. Without it the constructor leaves the object
        // untouched, as the last test shows.
        call(dispatcher, object->toAtom(), method, std::move(arguments), true);
        return object->toAtom();
    }
    // Reaches the stored parameters directly, for state that the script accessors convert on the
    // way out or do not show. The reference is live, so it follows later writes to the same
    // filter.
    FilterRecord& record(ScriptAtom object)
    {
        BitmapFilter* filter = OlderFilterObjects::filterOf(object);
        EXPECT_NE(filter, nullptr);
        // A missing filter has already failed the expectation above. Handing back an empty record
        // lets the test run on to its end instead of dereferencing null.
        static FilterRecord none;
        return filter ? filter->parameters() : none;
    }
    // Getters sit at odd indices and the matching setter at the next even one, so property 1 is
    // read with 1 and written with 2.
    double read(NativeDispatcher dispatcher, ScriptAtom object, uint64_t index)
    {
        return call(dispatcher, object, index).toNumber(*player);
    }
    std::string readText(NativeDispatcher dispatcher, ScriptAtom object, uint64_t index)
    {
        return shown(call(dispatcher, object, index));
    }
    // Passes exactly one argument and drops the result. A setter called with no argument has to go
    // through call directly.
    void write(NativeDispatcher dispatcher, ScriptAtom object, uint64_t index, ScriptAtom value)
    {
        call(dispatcher, object, index, {value});
    }
    // An object whose valueOf counts its calls and answers 5.
    ScriptAtom countingObject()
    {
        ScriptObject* object = newObject();
        // The valueOf member is an object too, and its call handler makes it callable. Number
        // conversion finds it by name on the object, so the same path runs as for a script's own
        // valueOf.
        ScriptObject* valueOf = newObject();
        valueOf->setCallHandler(countedValueOf);
        object->setVariable(player->internAtom("valueOf"), valueOf->toAtom(), 0);
        return object->toAtom();
    }
};

TEST_F(OlderFilterNativesTest, NewFiltersHoldTheirDefaults)
{
    const ScriptAtom shadow = make(Natives::dispatchDropShadow);
    EXPECT_EQ(record(shadow).kind, FilterRecord::kDropShadow);
    EXPECT_EQ(shadow.asObject()->kind(), 28);
    // The comparison tolerates only a few units in the last place, so an exact 45 would fail here:
    // it is about 2.3e-8 away.
    EXPECT_DOUBLE_EQ(read(Natives::dispatchDropShadow, shadow, 3), 44.99999997722789) << "the literal angle";
    EXPECT_EQ(read(Natives::dispatchDropShadow, shadow, 1), 4);
    EXPECT_EQ(read(Natives::dispatchDropShadow, shadow, 7), 1) << "opaque";
    EXPECT_EQ(read(Natives::dispatchDropShadow, shadow, 19), 1);
    EXPECT_EQ(readText(Natives::dispatchDropShadow, shadow, 21), "false");

    const ScriptAtom glow = make(Natives::dispatchGlow);
    EXPECT_EQ(read(Natives::dispatchGlow, glow, 1), 0xFF0000);
    EXPECT_EQ(read(Natives::dispatchGlow, glow, 11), 6);
    EXPECT_EQ(read(Natives::dispatchGlow, glow, 15), 2);

    const ScriptAtom bevel = make(Natives::dispatchBevel);
    EXPECT_EQ(readText(Natives::dispatchBevel, bevel, 23), "inner");
    EXPECT_EQ(read(Natives::dispatchBevel, bevel, 5), 0xFFFFFF);
    EXPECT_EQ(read(Natives::dispatchBevel, bevel, 9), 0);

    // One dispatcher serves both gradient classes, and the constructor method chosen decides the
    // object kind: 33 for the bevel, 32 for the default constructor below.
    const ScriptAtom gradientBevel = make(Natives::dispatchGradient, {}, Natives::kConstructGradientBevel);
    EXPECT_EQ(gradientBevel.asObject()->kind(), 33);
    EXPECT_EQ(make(Natives::dispatchGradient).asObject()->kind(), 32);

    // Five entries are given for a 2 x 2 matrix, so the fifth is dropped. No divisor is given
    // either, so it becomes 1 + 2 + 3 + 4 = 10; counting the dropped entry would give 15.
    const ScriptAtom convolution = make(Natives::dispatchConvolution, {numberAtom(2), numberAtom(2),
                                                                       numbers({1, 2, 3, 4, 5})});
    EXPECT_EQ(record(convolution).elementCount(), 4) << "the matrix argument fills the size given";
    EXPECT_EQ(read(Natives::dispatchConvolution, convolution, 7), 10) << "the divisor is the sum of the entries";
    EXPECT_EQ(readText(Natives::dispatchConvolution, convolution, 11), "true");
    // The colour is the eighth argument, so seven others have to come before it. Size 0 x 0 with
    // an empty array keeps the matrix out of the picture.
    const ScriptAtom coloured =
        make(Natives::dispatchConvolution, {numberAtom(0), numberAtom(0), numbers({}), numberAtom(1), numberAtom(0),
                                            ScriptAtom::fromBool(true), ScriptAtom::fromBool(true), numberAtom(0x123456)});
    EXPECT_EQ(record(coloured).defaultColor, 0xFF123456u) << "a colour without an alpha is opaque";

    const ScriptAtom matrix = make(Natives::dispatchColorMatrix);
    // Four rows of five: the ones at 0, 6, 12 and 18 pass each channel through unchanged, and the
    // fifth entry of each row is the offset.
    EXPECT_EQ(elements(call(Natives::dispatchColorMatrix, matrix, 1)),
              (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));

    const ScriptAtom displacement = make(Natives::dispatchDisplacementMap);
    EXPECT_EQ(readText(Natives::dispatchDisplacementMap, displacement, 13), "wrap");
    EXPECT_EQ(read(Natives::dispatchDisplacementMap, displacement, 17), 0);
}

TEST_F(OlderFilterNativesTest, AccessorsConvertAndClampWhatTheyAreGiven)
{
    // Each case names only the setter's index; the getter is found as write - 1.
    struct Case {
        const char* what;
        NativeDispatcher dispatcher;
        uint64_t write;
        double given;
        double read;
    };
    // Some values traced: 405 - 360 = 45; 0.5 x 255 = 127.5, cut to 127 and read back as 127/255;
    // 1.5 is 384/256, so it survives exactly; 0x12345678 loses its top byte and reads 0x345678.
    const Case cases[] = {
        {"angle wraps at a full turn", Natives::dispatchDropShadow, 4, 405, 45},
        {"a negative angle keeps its sign", Natives::dispatchDropShadow, 4, -30, -30},
        {"alpha 0.5 stores 127", Natives::dispatchDropShadow, 8, 0.5, 127.0 / 255.0},
        {"alpha above 1", Natives::dispatchGlow, 4, 3, 1},
        {"alpha below 0", Natives::dispatchGlow, 4, -1, 0},
        {"strength past the top", Natives::dispatchDropShadow, 20, 300, 255},
        {"strength below 0", Natives::dispatchDropShadow, 20, -1, 0},
        {"strength in 1/256 units", Natives::dispatchGlow, 16, 1.5, 1.5},
        {"quality past 15", Natives::dispatchBlur, 6, 20, 15},
        {"quality truncates", Natives::dispatchBlur, 6, 2.9, 2},
        {"blur past 255", Natives::dispatchBlur, 2, 300, 255},
        {"blur keeps fractions", Natives::dispatchBlur, 4, 2.5, 2.5},
        {"blur below 0", Natives::dispatchBevel, 20, -4, 0},
        {"NaN blurs nothing", Natives::dispatchBlur, 2, NAN, 0},
        {"colour keeps 24 bits", Natives::dispatchGlow, 2, double(0x12345678), 0x345678},
        {"bevel shadow colour", Natives::dispatchBevel, 10, double(0xABCDEF), 0xABCDEF},
        {"convolution divisor as a float", Natives::dispatchConvolution, 8, 0.1, double(0.1f)},
        {"matrix side past 15", Natives::dispatchConvolution, 2, 40, 15},
        {"displacement scale past the limit", Natives::dispatchDisplacementMap, 10, 1e6, 65535},
        {"displacement scale below the limit", Natives::dispatchDisplacementMap, 12, -1e6, -65535},
        {"displacement component", Natives::dispatchDisplacementMap, 6, 4.7, 4},
    };
    for (const Case& c : cases) {
        // A new filter for each case keeps one clamped value from hiding a later write that did
        // nothing.
        const ScriptAtom filter = make(c.dispatcher);
        write(c.dispatcher, filter, c.write, numberAtom(c.given));
        // The tolerance leaves room for rounding yet still tells 0.1f from 0.1, which differ by
        // about 1.5e-9. A divisor kept as a double would therefore fail its case.
        EXPECT_NEAR(read(c.dispatcher, filter, c.write - 1), c.read, 1e-9) << c.what;
    }
    const ScriptAtom shadow = make(Natives::dispatchDropShadow);
    write(Natives::dispatchDropShadow, shadow, 8, numberAtom(0.5));
    // The alpha lives in the top byte of the same word as the colour. The next write of 0xFF must
    // replace the low 24 bits only, giving 0x7F0000FF.
    EXPECT_EQ(record(shadow).color >> 24, 127u);
    write(Natives::dispatchDropShadow, shadow, 6, numberAtom(0xFF));
    EXPECT_EQ(record(shadow).color, 0x7F0000FFu) << "a colour keeps the alpha";
    // The script property and the stored flag have opposite senses: hideObject true is stored as
    // compositeSource false.
    write(Natives::dispatchDropShadow, shadow, 22, ScriptAtom::fromBool(true));
    EXPECT_FALSE(record(shadow).compositeSource) << "hideObject clears the draw-object flag";
    // Index 2 is a setter called with an empty argument list. The distance stays at its default of
    // 4 instead of becoming a converted undefined.
    call(Natives::dispatchDropShadow, shadow, 2);
    EXPECT_EQ(read(Natives::dispatchDropShadow, shadow, 1), 4) << "a write without an argument does nothing";
}

TEST_F(OlderFilterNativesTest, TypeAndModeTextsCompareWithCase)
{
    // Each text goes to all three classes, so a word that is valid for one also tests the fallback
    // of another: "clamp" is a mode but an unknown bevel type.
    struct Case {
        const char* given;
        const char* bevel;
        const char* mode;
    };
    const Case cases[] = {
        {"inner", "inner", "wrap"},   {"outer", "outer", "wrap"}, {"full", "full", "wrap"},
        {"Inner", "full", "wrap"},    {"clamp", "full", "clamp"}, {"CLAMP", "full", "wrap"},
        {"ignore", "full", "ignore"}, {"color", "full", "color"},
    };
    for (const Case& c : cases) {
        const ScriptAtom bevel = make(Natives::dispatchBevel);
        // A new bevel reads "inner", so reading "full" after an unknown text proves the write took
        // effect and fell back, rather than being ignored.
        write(Natives::dispatchBevel, bevel, 24, text(c.given));
        EXPECT_EQ(readText(Natives::dispatchBevel, bevel, 23), c.bevel) << c.given;
        const ScriptAtom gradient = make(Natives::dispatchGradient);
        write(Natives::dispatchGradient, gradient, 22, text(c.given));
        EXPECT_EQ(readText(Natives::dispatchGradient, gradient, 21), c.bevel) << c.given;
        const ScriptAtom displacement = make(Natives::dispatchDisplacementMap);
        write(Natives::dispatchDisplacementMap, displacement, 14, text(c.given));
        EXPECT_EQ(readText(Natives::dispatchDisplacementMap, displacement, 13), c.mode) << c.given;
    }
}

TEST_F(OlderFilterNativesTest, GradientEntriesFollowTheColoursAndTheRatiosOnlyLowerTheirCount)
{
    const ScriptAtom glow = make(Natives::dispatchGradient);
    // Twenty colours are more than the 16 entries a gradient holds, so the write below must be cut
    // short.
    std::vector<double> twenty;
    for (int32_t i = 0; i < 20; ++i)
        twenty.push_back(0x010101 * i);
    write(Natives::dispatchGradient, glow, 6, numbers(twenty));
    EXPECT_EQ(record(glow).gradientCount, 16);
    EXPECT_EQ(elements(call(Natives::dispatchGradient, glow, 5)).size(), 16u);
    // Three ratios bring the count down from 16 to 3, and the values clamp to a byte: 300 becomes
    // 255 and -4 becomes 0.
    write(Natives::dispatchGradient, glow, 10, numbers({0, 300, -4}));
    EXPECT_EQ(record(glow).gradientCount, 3);
    EXPECT_EQ(elements(call(Natives::dispatchGradient, glow, 9)), (std::vector<double>{0, 255, 0}));
    // Writing colours sets the count outright, so it can rise again from 3 to 10. A ratio array
    // could not do that.
    write(Natives::dispatchGradient, glow, 6, numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(record(glow).gradientCount, 10);
    // Two alphas for ten entries leave the count alone. 0.5 x 255 = 127.5 rounds up to 128 here,
    // whereas the drop shadow's alpha cuts the same value to 127. The 2 clamps to 255.
    write(Natives::dispatchGradient, glow, 8, numbers({0.5, 2}));
    EXPECT_EQ(record(glow).gradientColors[0] >> 24, 128u) << "alphas round";
    EXPECT_EQ(record(glow).gradientColors[1] >> 24, 255u);
    EXPECT_EQ(record(glow).gradientColors[2] >> 24, 255u) << "past the array, full alpha";
    EXPECT_EQ(record(glow).gradientColors[0] & 0xFFFFFF, 1u) << "the colour stays";
    write(Natives::dispatchGradient, glow, 6, numberAtom(3));
    EXPECT_EQ(record(glow).gradientCount, 10) << "no array, no change";

    // The constructor reads colours, then alphas, then ratios.
    const ScriptAtom made = make(Natives::dispatchGradient, {numberAtom(4), numberAtom(45), numbers({0xFF0000, 0xFF}),
                                                             numbers({0.25}), numbers({0, 255})});
    // The colours fix the count at 2 before the alphas are applied to them. 0.25 x 255 = 63.75
    // rounds to 64, which is 0x40, and the second colour has no alpha given, so it gets 0xFF.
    EXPECT_EQ(record(made).gradientCount, 2);
    EXPECT_EQ(record(made).gradientColors[0], 0x40FF0000u);
    EXPECT_EQ(record(made).gradientColors[1], 0xFF0000FFu);
    EXPECT_EQ(record(made).gradientRatios[1], 255);
}

TEST_F(OlderFilterNativesTest, TheConvolutionMatrixNeverShrinks)
{
    const ScriptAtom filter = make(Natives::dispatchConvolution);
    // Both sides are set before the matrix, so the four entries written next land in nine places
    // and the remaining five read as zero.
    write(Natives::dispatchConvolution, filter, 2, numberAtom(3));
    write(Natives::dispatchConvolution, filter, 4, numberAtom(3));
    write(Natives::dispatchConvolution, filter, 6, numbers({1, 2, 3, 4}));
    EXPECT_EQ(elements(call(Natives::dispatchConvolution, filter, 5)),
              (std::vector<double>{1, 2, 3, 4, 0, 0, 0, 0, 0}));
    // The size is now 2 x 3 and needs only 6 entries, but changing a side keeps the 9 already
    // there.
    write(Natives::dispatchConvolution, filter, 2, numberAtom(2));
    EXPECT_EQ(record(filter).elementCount(), 9);
    // Twelve entries are more than the 6 the size calls for. Setting the matrix after construction
    // does not cut it to the size, unlike the matrix argument of the constructor.
    write(Natives::dispatchConvolution, filter, 6, numbers(std::vector<double>(12, 1.0)));
    EXPECT_EQ(elements(call(Natives::dispatchConvolution, filter, 5)).size(), 12u) << "a longer matrix is kept whole";
    // Null is not ignored as a non-array is for the gradient and colour matrix setters. It brings
    // the count down from 12 to 2 x 3 = 6.
    write(Natives::dispatchConvolution, filter, 6, ScriptAtom::null());
    EXPECT_EQ(record(filter).elementCount(), 6) << "no matrix: the size's zeros";
}

TEST_F(OlderFilterNativesTest, TheColourMatrixRunsInFixedPointOnlyWhileItsRowsStaySmall)
{
    // A short array is padded with zeros, not with the identity a new filter starts from, so the
    // ones at 6, 12 and 18 are gone.
    const ScriptAtom filter = make(Natives::dispatchColorMatrix, {numbers({2, 0, 0, 0, 10})});
    EXPECT_EQ(elements(call(Natives::dispatchColorMatrix, filter, 1)),
              (std::vector<double>{2, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(ColorMatrixFilter(record(filter)).fixedReady());
    // The 20 at index 6 is the second row's scale for its own channel. Scaled by 2048 it is 40960,
    // past the limit, while the 2 in the first matrix gives only 4096.
    std::vector<double> large = {1, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    write(Natives::dispatchColorMatrix, filter, 2, numbers(large));
    EXPECT_EQ(record(filter).colorMatrix[6], 20.0f);
    EXPECT_FALSE(ColorMatrixFilter(record(filter)).fixedReady()) << "2048 x 20 is past 32000";
    // A number is not an array, so the large matrix must still be in place afterwards.
    write(Natives::dispatchColorMatrix, filter, 2, numberAtom(1));
    EXPECT_EQ(record(filter).colorMatrix[6], 20.0f) << "no array, no change";
}

TEST_F(OlderFilterNativesTest, DisplacementMapsShareTheirBitmapAndPoint)
{
    // The map and point getters answer with new objects made from the movie's own classes, so the
    // classes have to exist before anything is read back.
    installClass("display", "BitmapData");
    installGeometry();
    auto* core = new BitmapDataCore(*player, 2, 2, true, 0xff808080, false);
    ScriptObject* bitmap = newObject();
    OlderObjectFactories::attachBitmapData(*player, *bitmap, core);
    ScriptObject* point = newObject();
    // The fraction shows that map coordinates are cut to integers: 3.9 is stored as 3, not 4.
    point->setNumberVariable("x", 3.9);
    point->setNumberVariable("y", -2);
    const ScriptAtom filter = make(Natives::dispatchDisplacementMap, {bitmap->toAtom(), point->toAtom()});
    EXPECT_EQ(record(filter).map, core);
    // The bitmap object and the filter each hold a count on the core. Reading the map makes
    // another object, which raises it to 3, so the core outlives any single holder.
    EXPECT_EQ(core->refCount(), 2);
    EXPECT_EQ(record(filter).mapPointX, 3);
    EXPECT_EQ(record(filter).mapPointY, -2);
    const ScriptAtom read = call(Natives::dispatchDisplacementMap, filter, 1);
    EXPECT_EQ(OlderObjectFactories::bitmapDataOf(read), core) << "a new object sharing the core";
    EXPECT_EQ(core->refCount(), 3);
    EXPECT_EQ(arguments(call(Natives::dispatchDisplacementMap, filter, 3)), "3 -2");

    // With y missing the x of 7 is not used either: both coordinates go to 0, replacing the
    // earlier 3 and -2.
    ScriptObject* half = newObject();
    half->setNumberVariable("x", 7);
    write(Natives::dispatchDisplacementMap, filter, 4, half->toAtom());
    EXPECT_EQ(record(filter).mapPointX, 0) << "a point without y is the origin";
    // A value that carries no bitmap leaves the old map attached, so the setter cannot be used
    // this way to detach it.
    write(Natives::dispatchDisplacementMap, filter, 2, numberAtom(1));
    EXPECT_EQ(record(filter).map, core) << "no bitmap, no change";
}

TEST_F(OlderFilterNativesTest, ClonesStandAloneUnderTheSourcesPrototypeAndKind)
{
    const ScriptAtom blur = make(Natives::dispatchBlur, {numberAtom(7)});
    // Clone is reached through the base class dispatcher, which must work out from the object
    // itself that this is a blur, kind 29.
    const ScriptAtom copy = call(Natives::dispatchBitmapFilter, blur, Natives::kClone);
    ASSERT_NE(copy.asObject(), nullptr);
    EXPECT_EQ(copy.asObject()->kind(), 29);
    EXPECT_EQ(copy.asObject()->proto(), blur.asObject()->proto());
    EXPECT_EQ(read(Natives::dispatchBlur, copy, 1), 7);
    // The two writes cross over: blurX changes on the copy and blurY on the source. Shared
    // parameters would show up in one of the reads below, where the source keeps 7 and the copy
    // keeps the default 4.
    write(Natives::dispatchBlur, copy, 2, numberAtom(1));
    write(Natives::dispatchBlur, blur, 4, numberAtom(2));
    EXPECT_EQ(read(Natives::dispatchBlur, blur, 1), 7);
    EXPECT_EQ(read(Natives::dispatchBlur, copy, 3), 4);

    // An object without a filter has nothing to clone and gives undefined.
    EXPECT_TRUE(call(Natives::dispatchBitmapFilter, newObject()->toAtom(), Natives::kClone).isUndefined());
}

TEST_F(OlderFilterNativesTest, WrongObjectsDoNothingButSnapshotsRunOnce)
{
    ScriptAtom plain = newObject()->toAtom();
    EXPECT_TRUE(call(Natives::dispatchBlur, plain, 1).isUndefined());
    // The argument is converted even though the target holds no filter, so a script sees its
    // valueOf run. The write itself must not attach native data to the plain object.
    write(Natives::dispatchBlur, plain, 2, countingObject());
    EXPECT_EQ(g_valueOfCalls, 1) << "the snapshot runs before the this check";
    EXPECT_EQ(plain.asObject()->nativeData(), nullptr);

    // Another class's object, and a second construction, change nothing.
    const ScriptAtom blur = make(Natives::dispatchBlur, {countingObject(), countingObject()});
    EXPECT_EQ(g_valueOfCalls, 3);
    EXPECT_EQ(read(Natives::dispatchBlur, blur, 1), 5);
    // Index 11 is a valid getter on a glow, where it reads 6 by default, so undefined here comes
    // from the object being of the wrong class.
    EXPECT_TRUE(call(Natives::dispatchGlow, blur, 11).isUndefined());
    // The object already has its filter, so constructing it again with 1 leaves the 5 from the
    // first construction.
    call(Natives::dispatchBlur, blur, Natives::kConstruct, {numberAtom(1)}, true);
    EXPECT_EQ(read(Natives::dispatchBlur, blur, 1), 5);
    // Without isConstruct the constructor makes nothing.
    ScriptObject* unmade = newObject();
    // The construct flag is left off, so no filter is attached to the object.
    call(Natives::dispatchBlur, unmade->toAtom(), Natives::kConstruct);
    EXPECT_EQ(unmade->nativeData(), nullptr);

    // An array snapshot converts each element once.
    const ScriptAtom matrix = make(Natives::dispatchColorMatrix);
    // Two elements add two conversions, 3 + 2 = 5. Reading an element twice, once to check and
    // once to store, would push the count higher.
    write(Natives::dispatchColorMatrix, matrix, 2, array({countingObject(), countingObject()}));
    EXPECT_EQ(g_valueOfCalls, 5);
    EXPECT_EQ(record(matrix).colorMatrix[1], 5.0f);
}

} // namespace
} // namespace coreplayer
