// BitmapData as script sees it: sizes, colours converted between straight
// ARGB and premultiplied storage, transfers through byte arrays and
// vectors with their errors, fills and noise, the areas each change
// reports (held back between lock and unlock), and disposal and copies.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Calls BitmapData's script methods by name and checks what they did from the pixels read back,
// the error text, and the changed area kept by the native core. The helpers pack arguments into an
// argv whose slot 0 holds the receiver or the class, so script values go in and atoms come out.
// That changed area stays in the bitmap until reported() reads and clears it, so a test calls
// reported() before the step it measures as well as after it. Script errors unwind through the
// helpers, and outcome or raised must wrap a call that is expected to fail.
class BitmapDataApiTest : public ApiCallFixture {
protected:
    // Slot 0 is taken by the class or receiver, which leaves room for nine arguments, exactly what
    // perlinNoise is given below. The copies into argv do not check the length, so a longer call
    // needs a larger value here.
    static constexpr size_t kMaxArguments = 10;

    void SetUp() override
    {
        ApiCallFixture::SetUp();
        messageTexts.emplace(core);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the texts were built from core, so they go before the base
        // fixture is torn down.
        messageTexts.reset();
        ApiCallFixture::TearDown();
    }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom uintValue(uint32_t value) { return razuvez::VmCore::atomFromUint32(value); }

    // Arguments on the stack: a script error leaves through these frames.
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        Atom argv[kMaxArguments] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        // The count covers the script arguments only and leaves out the class in slot 0.
        return classObject->construct(int32_t(arguments.size()), argv);
    }

    Atom bitmapData(int32_t width, int32_t height, bool transparent = true, uint32_t fill = 0xffffffff)
    {
        return construct(classes::zephyl_display_BitmapData,
                         {razuvez::intAtom(width), razuvez::intAtom(height), razuvez::booleanAtom(transparent),
                          uintValue(fill)});
    }

    Atom rect(double x, double y, double w, double h)
    {
        return construct(classes::zephyl_geom_Rectangle, {number(x), number(y), number(w), number(h)});
    }

    Atom point(double x, double y) { return construct(classes::zephyl_geom_Point, {number(x), number(y)}); }

    Atom callWith(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        Atom argv[kMaxArguments] = {object};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        // The method is fetched as a property of the object on each call, so an error in the
        // lookup surfaces in the same way as one raised by the method.
        return razuvez::atomObject(get(object, name))->call(int32_t(arguments.size()), argv);
    }

    // The text of the error the call raises, or of what it answers.
    std::string outcomeOf(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        return outcome([&] { return callWith(object, name, arguments); });
    }

    uint32_t pixel32(Atom bitmap, int32_t x, int32_t y)
    {
        // The conversion to unsigned keeps colours with an alpha of 0x80 or more, such as
        // 0xff00ff00, from being compared as negative numbers.
        return core->convertToUint32(callWith(bitmap, "getPixel32", {razuvez::intAtom(x), razuvez::intAtom(y)}));
    }

    void setPixel32(Atom bitmap, int32_t x, int32_t y, uint32_t colour)
    {
        callWith(bitmap, "setPixel32", {razuvez::intAtom(x), razuvez::intAtom(y), uintValue(colour)});
    }

    static BitmapDataCore* coreOf(Atom bitmap)
    {
        return static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core();
    }

    // The area the bitmap reported since the last look, then forgotten.
    static SRECT reported(Atom bitmap)
    {
        // The area is held by value before the clear, so the answer survives it. The core is asked
        // directly rather than through script, which lets the disposal test call this on a
        // disposed bitmap.
        const SRECT area = coreOf(bitmap)->changedPixels();
        coreOf(bitmap)->clearChangedPixels();
        return area;
    }

    razuvez::ByteArrayObject* byteArray(const std::vector<uint8_t>& bytes)
    {
        auto* made = static_cast<razuvez::ByteArrayObject*>(
            static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray))
                ->constructObject());
        made->stream().write(bytes.data(), uint32_t(bytes.size()));
        // Writing leaves the position after the last byte; without the rewind, setPixels would
        // start reading at the end and find no data.
        made->byteArray().setPosition(0);
        return made;
    }

    static std::vector<uint8_t> bytesOf(razuvez::ByteArrayObject* array)
    {
        const uint8_t* data = array->byteArray().dataPointer();
        // Copies the full length wherever the position stands, so checking the contents does not
        // disturb a later check of the position.
        return {data, data + array->byteArray().length()};
    }

    std::optional<MessageTexts> messageTexts;
};

// The order is xmin, xmax, ymin, ymax, with the maxima exclusive: the single pixel (5, 5) reads
// "5,6,5,6".
std::string rectText(const SRECT& r)
{
    if (r.isEmpty())
        return "empty";
    return std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + ","
           + std::to_string(r.ymax);
}

TEST_F(BitmapDataApiTest, SizesAndValidity)
{
    EXPECT_NE(outcome([&] { return bitmapData(0, 5); }).find("Error #2015"), std::string::npos);
    EXPECT_NE(outcome([&] { return bitmapData(-1, 5); }).find("Error #2015"), std::string::npos);
    Atom bitmap = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { bitmap = bitmapData(7, 3, false); }).raised);
    EXPECT_EQ(text(get(bitmap, "width")), "7");
    EXPECT_EQ(text(get(bitmap, "height")), "3");
    EXPECT_EQ(text(get(bitmap, "transparent")), "false");
    EXPECT_EQ(text(get(bitmap, "rect")), "(x=0, y=0, w=7, h=3)");
}

TEST_F(BitmapDataApiTest, PixelsReadBackThroughTheStoredForm)
{
    struct Case {
        const char* what;
        bool transparent;
        uint32_t fill;
        uint32_t expected;
        // The difference allowed in each channel, since scaling a colour by its alpha and back may
        // round it off by one.
        uint32_t tolerance;
    };
    // The last case has alpha 0, so its colour is multiplied away in storage and 0x123456 cannot
    // be recovered.
    const Case cases[] = {
        {"opaque fill forced opaque", false, 0x00ff0000, 0xffff0000, 0},
        {"half-transparent red, premultiplied", true, 0x80ff0000, 0x80ff0000, 1},
        {"transparent black", true, 0x00123456, 0x00000000, 0},
    };
    for (const Case& c : cases) {
        Atom bitmap = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] { bitmap = bitmapData(2, 2, c.transparent, c.fill); }).raised) << c.what;
        const uint32_t got = pixel32(bitmap, 1, 1);
        // Channels are compared one at a time, because a difference of one in the whole word would
        // cover only the lowest channel.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int32_t((got >> shift) & 0xff), int32_t((c.expected >> shift) & 0xff), c.tolerance)
                << c.what << std::hex << " got " << got;
    }

    const Atom bitmap = bitmapData(3, 2, true, 0);
    // Reading outside answers 0 instead of raising; x = 3 is the first column past a width of 3.
    EXPECT_EQ(pixel32(bitmap, -1, 0), 0u);
    EXPECT_EQ(pixel32(bitmap, 3, 0), 0u);
    reported(bitmap);
    setPixel32(bitmap, 3, 0, 0xffffffff);
    setPixel32(bitmap, 0, -1, 0xffffffff);
    EXPECT_EQ(rectText(reported(bitmap)), "empty") << "writes outside change nothing";
    // setPixel keeps the pixel's alpha: a transparent pixel stays transparent.
    callWith(bitmap, "setPixel", {razuvez::intAtom(0), razuvez::intAtom(0), uintValue(0xff00ff)});
    // The magenta is scaled by alpha 0 when stored, so even getPixel32 finds no trace of it.
    EXPECT_EQ(pixel32(bitmap, 0, 0), 0u);
    setPixel32(bitmap, 1, 0, 0x40ffffff);
    callWith(bitmap, "setPixel", {razuvez::intAtom(1), razuvez::intAtom(0), uintValue(0x0000ff)});
    // Blue 255 at alpha 0x40 is stored as 64 and scales back to exactly 255, so no tolerance is
    // needed here.
    EXPECT_EQ(pixel32(bitmap, 1, 0), 0x400000ffu);
    EXPECT_EQ(core->convertToUint32(callWith(bitmap, "getPixel", {razuvez::intAtom(1), razuvez::intAtom(0)})),
              0x0000ffu);
}

TEST_F(BitmapDataApiTest, LockHoldsBackSinglePixelReportsUntilUnlock)
{
    const Atom bitmap = bitmapData(10, 8);
    reported(bitmap);
    setPixel32(bitmap, 5, 5, 0xff00ff00);
    EXPECT_EQ(rectText(reported(bitmap)), "5,6,5,6");

    callWith(bitmap, "lock", {});
    setPixel32(bitmap, 2, 3, 0xff00ff00);
    EXPECT_EQ(pixel32(bitmap, 2, 3), 0xff00ff00u) << "the pixel changes at once";
    EXPECT_EQ(rectText(reported(bitmap)), "empty");
    callWith(bitmap, "unlock", {});
    // An unlock without a rectangle reports the whole 10 by 8 bitmap, not just the pixel set under
    // the lock.
    EXPECT_EQ(rectText(reported(bitmap)), "0,10,0,8");

    callWith(bitmap, "lock", {});
    // No pixel changed under this lock, yet the given rectangle is reported: x runs from -5 to -5
    // + 30 = 25, y from 2 to 3.
    callWith(bitmap, "unlock", {rect(-5, 2, 30, 1)});
    EXPECT_EQ(rectText(reported(bitmap)), "-5,25,2,3") << "the change rectangle is not clipped";
}

TEST_F(BitmapDataApiTest, GetPixelsWritesWordsInTheArraysByteOrder)
{
    const Atom bitmap = bitmapData(2, 1, false, 0xffff0000);
    auto* bigEndian = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(
        callWith(bitmap, "getPixels", {rect(0, 0, 2, 1)})));
    // The new array is big-endian, so each opaque red word 0xffff0000 comes out as alpha, red,
    // green, blue.
    EXPECT_EQ(bytesOf(bigEndian), (std::vector<uint8_t>{0xff, 0xff, 0, 0, 0xff, 0xff, 0, 0}));
    EXPECT_EQ(bigEndian->byteArray().position(), 8u);

    razuvez::ByteArrayObject* little = byteArray({1, 2, 3});
    little->stream().setEndian(razuvez::DataIOBase::Endian::Little);
    // Starting at 1 shows that writing begins at the position: the first byte is kept, the other
    // two are overwritten and the array grows.
    little->byteArray().setPosition(1);
    // Columns -3 to 1 and rows 0 to 9 clip to the single pixel (0, 0). Its four bytes, lowest
    // first, fill places 1 to 4 and leave the position at 5.
    callWith(bitmap, "copyPixelsToByteArray", {rect(-3, 0, 4, 9), little->toAtom()});
    EXPECT_EQ(bytesOf(little), (std::vector<uint8_t>{1, 0, 0, 0xff, 0xff})) << "one pixel left after clipping";
    EXPECT_EQ(little->byteArray().position(), 5u);

    // Two pixels need 8 bytes, and 0xfffffffc + 8 no longer fits in 32 bits, so the call has to
    // fail instead of wrapping round to the start.
    little->byteArray().setPosition(0xfffffffc);
    EXPECT_NE(outcomeOf(bitmap, "copyPixelsToByteArray", {rect(0, 0, 2, 1), little->toAtom()}).find("Error #1000"),
              std::string::npos);
    EXPECT_NE(outcomeOf(bitmap, "getPixels", {razuvez::nullObjectAtom}).find("Error #2007"), std::string::npos);
}

TEST_F(BitmapDataApiTest, AShortSetPixelsWritesAndReportsWholeRowsBeforeItsError)
{
    const Atom bitmap = bitmapData(2, 3, false, 0xff000000);
    reported(bitmap);
    // One row and a half of big-endian words: alpha, red, green, blue.
    razuvez::ByteArrayObject* input = byteArray({0xff, 0x11, 0x22, 0x33, 0x00, 0x44, 0x55, 0x66, 0xff, 0x77, 0x88, 0x99});
    // The rectangle needs six words and the input holds three: two fill row 0, the third fills the
    // first pixel of row 1, and the next read raises the error.
    const std::string error = outcomeOf(bitmap, "setPixels", {rect(0, 0, 2, 3), input->toAtom()});
    EXPECT_NE(error.find("Error #2030"), std::string::npos) << error;
    EXPECT_EQ(pixel32(bitmap, 0, 0), 0xff112233u);
    EXPECT_EQ(pixel32(bitmap, 1, 0), 0xff445566u) << "alpha forced on an opaque bitmap";
    EXPECT_EQ(pixel32(bitmap, 0, 1), 0xff778899u);
    EXPECT_EQ(pixel32(bitmap, 0, 2), 0xff000000u);
    // Row 1 is reported at full width although only its first pixel was written; row 2 was never
    // reached and stays out.
    EXPECT_EQ(rectText(reported(bitmap)), "0,2,0,2") << "the rows written are redrawn";
}

TEST_F(BitmapDataApiTest, VectorsTransferStraightColoursAndCheckTheirLengthFirst)
{
    const Atom bitmap = bitmapData(3, 2, true, 0x80ff0000);
    auto* vector = static_cast<razuvez::UIntVectorObject*>(razuvez::atomObject(
        callWith(bitmap, "getVector", {rect(1, 0, 5, 5)})));
    // Columns 1 to 6 and rows 0 to 5 clip to two columns by two rows, hence four elements.
    ASSERT_EQ(vector->getLength(), 4u);
    EXPECT_NEAR(double(razuvez::UIntVectorObject::getAtUint(vector, 3) >> 24), 0x80, 1);

    // Six pixels are asked for and the vector has four. The length is checked before the first
    // write, so the bitmap keeps its old pixels.
    const std::string shortError = outcomeOf(bitmap, "setVector", {rect(0, 0, 3, 2), vector->toAtom()});
    EXPECT_NE(shortError.find("Error #2006"), std::string::npos) << shortError;
    EXPECT_NEAR(double(pixel32(bitmap, 0, 0) >> 24), 0x80, 1) << "nothing written";
    const std::string nullError = outcomeOf(bitmap, "setVector", {rect(0, 0, 3, 2), razuvez::nullObjectAtom});
    // The error is recognised by the parameter name in its text, so the spelling here must match
    // the message letter for letter.
    EXPECT_NE(nullError.find("imputVector"), std::string::npos) << nullError;

    razuvez::UIntVectorObject::setAt(vector, 0, 0x00ffffff);
    razuvez::UIntVectorObject::setAt(vector, 1, 0xff0000ff);
    reported(bitmap);
    // Only row 1 of the rectangle lies inside, so the first two elements land on (1, 1) and (2, 1)
    // and the other two are not used.
    callWith(bitmap, "setVector", {rect(1, 1, 2, 2), vector->toAtom()});
    EXPECT_EQ(pixel32(bitmap, 1, 1), 0u);
    EXPECT_EQ(pixel32(bitmap, 2, 1), 0xff0000ffu);
    EXPECT_EQ(rectText(reported(bitmap)), "1,3,1,2");
}

TEST_F(BitmapDataApiTest, FillsNoiseAndScrollReportWhatTheyChange)
{
    const Atom bitmap = bitmapData(6, 4, false, 0xff000000);
    reported(bitmap);
    // The rectangle clips to columns 4 to 6 and rows 2 to 4, and the fill's zero alpha becomes
    // 0xff because the bitmap is opaque.
    callWith(bitmap, "fillRect", {rect(4, 2, 10, 10), uintValue(0x0000ff00)});
    EXPECT_EQ(pixel32(bitmap, 5, 3), 0xff00ff00u);
    EXPECT_EQ(rectText(reported(bitmap)), "4,6,2,4");

    EXPECT_EQ(outcomeOf(bitmap, "floodFill", {razuvez::intAtom(5), razuvez::intAtom(3), uintValue(0xff00ff00)}),
              "undefined");
    EXPECT_EQ(rectText(reported(bitmap)), "empty") << "already of the fill colour";
    // The black area surrounds the green corner on two sides, so the fill reaches (5, 0) but not
    // (5, 3), while its bounding box is the whole bitmap.
    callWith(bitmap, "floodFill", {razuvez::intAtom(0), razuvez::intAtom(0), uintValue(0xff0000ff)});
    EXPECT_EQ(pixel32(bitmap, 5, 0), 0xff0000ffu);
    EXPECT_EQ(pixel32(bitmap, 5, 3), 0xff00ff00u);
    EXPECT_EQ(rectText(reported(bitmap)), "0,6,0,4");

    // low 200 with high 100 draws from 200..200 alone.
    callWith(bitmap, "noise",
             {razuvez::intAtom(3), uintValue(200), uintValue(100), uintValue(7), razuvez::falseAtom});
    // With one value to draw from, each colour channel is 200, or 0xc8, whatever the seed.
    EXPECT_EQ(pixel32(bitmap, 2, 2), 0xffc8c8c8u);
    EXPECT_EQ(rectText(reported(bitmap)), "0,6,0,4");

    // Marks one pixel in the otherwise even grey, so that the scroll by (1, 1) can be followed to
    // its new place.
    setPixel32(bitmap, 0, 0, 0xff123456);
    reported(bitmap);
    callWith(bitmap, "scroll", {razuvez::intAtom(1), razuvez::intAtom(1)});
    EXPECT_EQ(pixel32(bitmap, 1, 1), 0xff123456u);
    EXPECT_EQ(rectText(reported(bitmap)), "0,6,0,4");
}

TEST_F(BitmapDataApiTest, PerlinNoiseCapsOctavesAndReadsOnlyPointOffsets)
{
    const Atom bitmap = bitmapData(8, 8, false);
    const Atom twin = bitmapData(8, 8, false);
    // The seed and the remaining settings are fixed, so two results can differ only through the
    // octave count or the offsets.
    auto perlin = [&](Atom target, uint32_t octaves, Atom offsets) {
        callWith(target, "perlinNoise",
                 {number(4), number(4), uintValue(octaves), razuvez::intAtom(9), razuvez::falseAtom,
                  razuvez::trueAtom, uintValue(7), razuvez::falseAtom, offsets});
    };
    auto pixels = [&](Atom target) {
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                all.push_back(pixel32(target, x, y));
        return all;
    };
    ASSERT_FALSE(raised([&] {
                     perlin(bitmap, 1000, razuvez::nullObjectAtom);
                     perlin(twin, 255, razuvez::nullObjectAtom);
                 }).raised);
    EXPECT_EQ(pixels(bitmap), pixels(twin)) << "more than 255 octaves are 255";

    // A non-Point element leaves its octave's offsets at 0, as an absent
    // array does; a Point moves the octave's noise.
    razuvez::VmObject* arrayClass = toplevel->builtinClass(razuvez::builtin::classes::Array);
    // Slot 0 is the class again. With two arguments Array takes them as elements; a lone number
    // would have been taken as a length.
    Atom zeroAndDummy[3] = {arrayClass->toAtom(), point(0, 0), number(5)};
    perlin(bitmap, 2, arrayClass->construct(2, zeroAndDummy));
    perlin(twin, 2, razuvez::nullObjectAtom);
    EXPECT_EQ(pixels(bitmap), pixels(twin));
    Atom moved[2] = {arrayClass->toAtom(), point(3, 1)};
    perlin(bitmap, 2, arrayClass->construct(1, moved));
    // The twin still holds the noise made without offsets, which makes it the reference for the
    // moved octave.
    EXPECT_NE(pixels(bitmap), pixels(twin));
}

TEST_F(BitmapDataApiTest, ColorTransformScalesInFixedPoint)
{
    const Atom bitmap = bitmapData(2, 2, false, 0xff808080);
    const Atom transform = construct(classes::zephyl_geom_ColorTransform,
                                     {number(0.5), number(1), number(2), number(1), number(0), number(10.9),
                                      number(0), number(0)});
    reported(bitmap);
    callWith(bitmap, "colorTransform", {rect(0, 0, 1, 1), transform});
    // Red is 128 * 0.5 = 64, or 0x40. Green is 128 + 10 = 138, or 0x8a, as the offset 10.9 loses
    // its fraction. Blue is 128 * 2 = 256, held at 0xff.
    EXPECT_EQ(pixel32(bitmap, 0, 0), 0xff408aff);
    EXPECT_EQ(pixel32(bitmap, 1, 0), 0xff808080u);
    EXPECT_EQ(rectText(reported(bitmap)), "0,1,0,1");
    EXPECT_NE(outcomeOf(bitmap, "colorTransform", {rect(0, 0, 1, 1), razuvez::nullObjectAtom}).find("colorTransform"),
              std::string::npos);
}

TEST_F(BitmapDataApiTest, DisposeEmptiesAndCloneCopies)
{
    const Atom bitmap = bitmapData(4, 4, true, 0xff00ff00);
    const Atom copy = callWith(bitmap, "clone", {});
    EXPECT_NE(coreOf(copy), coreOf(bitmap));
    setPixel32(copy, 0, 0, 0xffff0000);
    EXPECT_EQ(pixel32(bitmap, 0, 0), 0xff00ff00u) << "the copy has pixels of its own";
    EXPECT_EQ(pixel32(copy, 1, 1), 0xff00ff00u);

    // Taken after the clone was made, so the copy's memory is in the figure and only the disposal
    // can lower it.
    const uint64_t held = gc->policy().dependentMemory();
    reported(bitmap);
    EXPECT_EQ(outcomeOf(bitmap, "dispose", {}), "undefined");
    EXPECT_EQ(rectText(reported(bitmap)), "0,4,0,4");
    // 4 by 4 pixels at 4 bytes each make the 64 bytes.
    EXPECT_EQ(gc->policy().dependentMemory(), held - 64) << "its memory is withdrawn";
    EXPECT_EQ(outcomeOf(bitmap, "dispose", {}), "undefined") << "twice is fine";
    // After disposal even reading a plain property such as width raises the error; dispose itself
    // is the exception and may be repeated.
    EXPECT_NE(outcome([&] { return get(bitmap, "width"); }).find("Error #2015"), std::string::npos);
    EXPECT_NE(outcomeOf(bitmap, "getPixel32", {razuvez::intAtom(0), razuvez::intAtom(0)}).find("Error #2015"),
              std::string::npos);
    EXPECT_NE(outcomeOf(bitmap, "clone", {}).find("Error #2015"), std::string::npos);
}

} // namespace
} // namespace coreplayer::api
