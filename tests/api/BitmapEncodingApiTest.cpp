// BitmapData.encode past the bitmap's own check, and the options classes
// that choose its format: the arguments it refuses and with which error,
// the array it writes into and from where, and that each format's bytes are
// those of the writer it chose with the options' values.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <optional>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display/graphics/BitmapEncoding.h"
#include "api/geom/RectangleObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/JpegEncoder.h"
#include "player/render/bitmap/JpegXrEncoder.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A transparent 8 by 6 bitmap whose pixels are all opaque but for the
// corner ones, inside rows of 11 pixels.
struct EncodingBitmap {
    // Wider than the 8 pixels of a row, so an encoder that walked the rows as packed would pick up
    // the three spare pixels and give other bytes.
    static constexpr int32_t kStride = 11;
    std::vector<uint32_t> pixels;
    // Points into the vector above, so it is usable just as long as this object lives; a copy of
    // the struct would still point at the first one's pixels.
    PixelRows rows;

    explicit EncodingBitmap(bool translucentCorner) : pixels(kStride * 6)
    {
        // The spare pixels get colours too. The largest product, 65 * 0x030507 = 0xC446C7, stays
        // below bit 24, so the alpha byte remains 0xFF and each pixel has its own colour.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000 | uint32_t(i * 0x030507);
        // The one pixel that makes the content translucent. Its colour channels are all below the
        // alpha 0x80, as premultiplied storage requires.
        if (translucentCorner)
            pixels[0] = 0x80402010;
        // The alpha flag is true whether or not a pixel is translucent, so tests can tell the flag
        // apart from the content.
        rows = {pixels.data(), 8, 6, kStride, true};
    }
};

// Calls BitmapEncoding::encode directly, so that a test can pass hand-made pixel rows, a null
// rectangle or its own target array. The last test goes through the script method of a BitmapData
// instead.
class BitmapEncodingApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the message texts are built on its core; TearDown
        // drops them in the reverse order.
        ApiCallFixture::SetUp();
        messageTexts.emplace(core);
    }

    void TearDown() override
    {
        messageTexts.reset();
        ApiCallFixture::TearDown();
    }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom string(const char* value) { return core->internLatin1(value)->toAtom(); }

    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        // Slot 0 carries the class itself and the arguments start at slot 1, so argc leaves it
        // out. A rectangle gives argc 4 and fills all five slots, so four arguments are the most a
        // caller may pass.
        Atom argv[5] = {classObject->toAtom()};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return hold(razuvez::atomObject(classObject->construct(argc, argv)))->toAtom();
    }

    RectangleObject* rectangle(double x, double y, double width, double height)
    {
        return static_cast<RectangleObject*>(razuvez::atomObject(
            construct(classes::zephyl_geom_Rectangle, {number(x), number(y), number(width), number(height)})));
    }

    // Not null, so it gets past the null check on the compressor, yet it is none of the options
    // classes and matches no format.
    Atom plainObject()
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        return hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
    }

    razuvez::ByteArrayObject* newBytes(uint32_t length)
    {
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        Atom argv[1] = {bytesClass->toAtom()};
        auto* bytes = static_cast<razuvez::ByteArrayObject*>(hold(razuvez::atomObject(bytesClass->construct(0, argv))));
        // The length is set before the position, which is then put at the end, so an encode into
        // this array appends after the existing bytes.
        bytes->byteArray().setLength(length);
        bytes->byteArray().setPosition(length);
        return bytes;
    }

    razuvez::MethodEnv* env()
    {
        // The direct call has no calling script method, so the environment of this class's
        // constructor is lent to it, for the JPEG and JPEG XR cases as well.
        auto* classObject =
            static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_display_PNGEncoderOptions));
        return classObject->instanceTable()->initEnv();
    }

    // The bytes written, from the array's start; or the error raised.
    std::string encode(const PixelRows& bitmap, RectangleObject* rect, Atom compressor,
                       razuvez::ByteArrayObject* target, std::vector<uint8_t>& written)
    {
        // Stays null when the call raises, which is why the error text is returned before the
        // array is touched; written is then left as the caller passed it.
        razuvez::ByteArrayObject* answer = nullptr;
        const RaisedError error = raised([&] { answer = BitmapEncoding::encode(bitmap, rect, compressor, target, env()); });
        if (error.raised)
            return error.text;
        razuvez::ByteArray& bytes = answer->byteArray();
        // Copies the whole array and not just the new part, so bytes that stood before the
        // target's position are in the result too.
        written.assign(bytes.dataPointer(), bytes.dataPointer() + bytes.length());
        // After a successful encode the position must stand behind the last byte written.
        EXPECT_EQ(bytes.position(), bytes.length());
        // A given target has to be the very array answered. With a null target there is nothing to
        // compare, and whichever array comes back is accepted.
        return target && answer != target ? "another array" : "written";
    }

    // The rectangle is larger than the test bitmaps, so its overlap is the whole bitmap. A failure
    // is recorded here and gives an empty vector; the caller goes on, so two failed encodes would
    // compare equal but the test still fails.
    std::vector<uint8_t> encoded(const PixelRows& bitmap, Atom compressor)
    {
        std::vector<uint8_t> written;
        EXPECT_EQ(encode(bitmap, rectangle(0, 0, 100, 100), compressor, nullptr, written), "written");
        return written;
    }

    std::optional<MessageTexts> messageTexts;
};

TEST_F(BitmapEncodingApiTest, OptionsKeepWhatTheyAreGivenUnchecked)
{
    const Atom png = construct(classes::zephyl_display_PNGEncoderOptions, {});
    const Atom jpeg = construct(classes::zephyl_display_JPEGEncoderOptions, {});
    const Atom jpegXr = construct(classes::zephyl_display_JPEGXREncoderOptions, {});
    EXPECT_EQ(text(get(png, "fastCompression")) + " " + text(get(jpeg, "quality")) + " " +
                  text(get(jpegXr, "quantization")) + " " + text(get(jpegXr, "colorSpace")) + " " +
                  text(get(jpegXr, "trimFlexBits")),
              "false 80 20 auto 0");
    // Values that encode refuses, such as quality 101 or a null colour space, are stored and read
    // back as given. The check comes at encode, as the next test shows.
    const Atom fast = construct(classes::zephyl_display_PNGEncoderOptions, {razuvez::trueAtom});
    const Atom best = construct(classes::zephyl_display_JPEGEncoderOptions, {razuvez::intAtom(101)});
    const Atom odd = construct(classes::zephyl_display_JPEGXREncoderOptions,
                               {razuvez::intAtom(300), razuvez::nullStringAtom, razuvez::intAtom(5)});
    EXPECT_EQ(text(get(fast, "fastCompression")) + " " + text(get(best, "quality")) + " " +
                  text(get(odd, "quantization")) + " " + text(get(odd, "colorSpace")) + " " +
                  text(get(odd, "trimFlexBits")),
              "true 101 300 null 5");
}

TEST_F(BitmapEncodingApiTest, RefusedArguments)
{
    EncodingBitmap bitmap(false);
    const Atom png = construct(classes::zephyl_display_PNGEncoderOptions, {});
    auto jpegXr = [&](uint32_t quantization, Atom colorSpace, uint32_t trim) {
        return construct(classes::zephyl_display_JPEGXREncoderOptions,
                         {razuvez::intAtom(quantization), colorSpace, razuvez::intAtom(trim)});
    };
    struct Case {
        const char* label;
        RectangleObject* rect;
        Atom compressor;
        const char* expected;
    };
    RectangleObject* whole = rectangle(0, 0, 8, 6);
    // Each case spoils one argument and leaves the others valid. A rectangle at x 8 starts just
    // past the 8 columns; one from y 2 to 2.4 has both edges rounded to 2 and so no rows. Error
    // 2006 is an ArgumentError for the rectangle but a RangeError for an option's number, so the
    // class is part of the expected text.
    const Case cases[] = {
        {"null rect", nullptr, png, "TypeError: Error #2007: Parameter rectangle must be non-null."},
        {"null compressor", whole, razuvez::nullObjectAtom,
         "TypeError: Error #2007: Parameter compressor must be non-null."},
        {"undefined compressor", whole, razuvez::undefinedAtom,
         "TypeError: Error #2007: Parameter compressor must be non-null."},
        {"rect outside", rectangle(8, 0, 4, 4), png, "ArgumentError: Error #2006: The supplied index is out of bounds."},
        {"rect of no height", rectangle(0, 2, 4, 0.4), png,
         "ArgumentError: Error #2006: The supplied index is out of bounds."},
        {"quality 101", whole, construct(classes::zephyl_display_JPEGEncoderOptions, {razuvez::intAtom(101)}),
         "RangeError: Error #2006: The supplied index is out of bounds."},
        {"quantization 101", whole, jpegXr(101, string("auto"), 0),
         "RangeError: Error #2006: The supplied index is out of bounds."},
        {"null colour space", whole, jpegXr(20, razuvez::nullStringAtom, 0),
         "TypeError: Error #2007: Parameter colorspace must be non-null."},
        {"unknown colour space", whole, jpegXr(20, string("4:4:0"), 0),
         "ArgumentError: Error #2004: One of the parameters is invalid."},
        {"trimFlexBits 256", whole, jpegXr(20, string("auto"), 256),
         "RangeError: Error #2006: The supplied index is out of bounds."},
        {"plain Object", whole, plainObject(),
         "ArgumentError: Error #2004: One of the parameters is invalid."},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> written;
        EXPECT_EQ(encode(bitmap.rows, c.rect, c.compressor, nullptr, written), c.expected) << c.label;
    }
}

TEST_F(BitmapEncodingApiTest, EncoderFailureRaises3699AndLeavesTheArrayFree)
{
    // One pixel more than the encoder takes on a side, in a single row to keep the buffer small.
    // The arguments themselves are valid, so the failure comes from the encoder.
    std::vector<uint32_t> wide(JpegEncoder::kMaxSide + 1, 0xFF336699);
    const PixelRows row{wide.data(), JpegEncoder::kMaxSide + 1, 1, JpegEncoder::kMaxSide + 1, false};
    razuvez::ByteArrayObject* target = newBytes(3);
    std::vector<uint8_t> written;
    EXPECT_EQ(encode(row, rectangle(0, 0, 1e6, 1), construct(classes::zephyl_display_JPEGEncoderOptions, {}), target,
                     written),
              "Error: Error #3699: Requested Operation failed to complete");
    // The target must be released and keep its three bytes even though the encode failed, or later
    // use of the array would be blocked or see a partial file.
    EXPECT_FALSE(target->byteArray().isInUse());
    EXPECT_EQ(target->byteArray().length(), 3u);
}

TEST_F(BitmapEncodingApiTest, ASharedTargetIsRefused)
{
    EncodingBitmap bitmap(false);
    razuvez::ByteArrayObject* target = newBytes(0);
    target->byteArray().setShareable(true);
    std::vector<uint8_t> written;
    EXPECT_EQ(encode(bitmap.rows, rectangle(0, 0, 8, 6), construct(classes::zephyl_display_PNGEncoderOptions, {}),
                     target, written),
              "ArgumentError: Error #3735: This API cannot accept shared ByteArrays.");
    // The refusal comes before anything is written.
    EXPECT_EQ(target->byteArray().length(), 0u);
}

TEST_F(BitmapEncodingApiTest, WritesFromTheTargetsPositionAndAnswersIt)
{
    EncodingBitmap bitmap(false);
    razuvez::ByteArrayObject* target = newBytes(10);
    std::vector<uint8_t> written;
    const Atom png = construct(classes::zephyl_display_PNGEncoderOptions, {});
    ASSERT_EQ(encode(bitmap.rows, rectangle(0, 0, 8, 6), png, target, written), "written");
    std::vector<uint8_t> file = PngEncoder::encode(bitmap.rows, false);
    // The target had ten zero bytes and its position at 10, so the file starts at index 10 and the
    // zeros stay in front of it.
    file.insert(file.begin(), 10, 0);
    EXPECT_EQ(written, file);
}

// The overlap of a rectangle partly outside: rows of the bitmap's stride
// from the overlap's corner, corners rounded.
TEST_F(BitmapEncodingApiTest, EncodesOnlyTheOverlap)
{
    EncodingBitmap bitmap(false);
    std::vector<uint8_t> written;
    // Left 2.6 rounds to 3 and right 22.6 to 23, cut to 8, which gives 5 columns. Top -3 is cut to
    // 0 and bottom 3.4 rounds to 3, which gives 3 rows.
    ASSERT_EQ(encode(bitmap.rows, rectangle(2.6, -3, 20, 6.4),
                     construct(classes::zephyl_display_PNGEncoderOptions, {}), nullptr, written),
              "written");
    const PixelRows overlap{bitmap.pixels.data() + 3, 5, 3, EncodingBitmap::kStride, true};
    EXPECT_EQ(written, PngEncoder::encode(overlap, false));
}

TEST_F(BitmapEncodingApiTest, OpaquePixelsOfATransparentBitmapAreRgbUnlessFast)
{
    // In a PNG the 8 byte signature, the header chunk's length and type (4 each), width and height
    // (4 each) and the bit depth (1) come first: 8 + 8 + 8 + 1 = 25.
    constexpr size_t kColourTypeAt = 25;
    struct Case {
        bool translucentCorner;
        bool fast;
        uint8_t colourType;
    };
    // Type 2 is RGB and 6 is RGB with alpha. All three bitmaps carry the alpha flag, so the first
    // case gets its 2 from the pixels' content, while the second keeps alpha for the same pixels
    // because fast is set.
    for (Case c : {Case{false, false, 2}, Case{false, true, 6}, Case{true, false, 6}}) {
        EncodingBitmap bitmap(c.translucentCorner);
        const std::vector<uint8_t> file =
            encoded(bitmap.rows, construct(classes::zephyl_display_PNGEncoderOptions, {razuvez::booleanAtom(c.fast)}));
        // Stops the test before the index below if the encode failed and gave an empty vector.
        ASSERT_GT(file.size(), kColourTypeAt);
        EXPECT_EQ(file[kColourTypeAt], c.colourType) << c.translucentCorner << " " << c.fast;
    }
}

TEST_F(BitmapEncodingApiTest, JpegTakesItsQualityEightyByDefault)
{
    EncodingBitmap bitmap(true);
    EXPECT_EQ(encoded(bitmap.rows, construct(classes::zephyl_display_JPEGEncoderOptions, {})),
              JpegEncoder::encode(bitmap.rows, 80));
    // The highest quality accepted, as 101 is refused; a second value shows that the option
    // reaches the encoder and 80 is not fixed.
    EXPECT_EQ(encoded(bitmap.rows, construct(classes::zephyl_display_JPEGEncoderOptions, {razuvez::intAtom(100)})),
              JpegEncoder::encode(bitmap.rows, 100));
}

TEST_F(BitmapEncodingApiTest, JpegXrAutoIsFourFourFourAndTrimsOnlyOpaqueBitmaps)
{
    EncodingBitmap bitmap(true);
    // Shares the same pixels, translucent corner included; just the flag differs. Whether trimming
    // applies thus follows from the flag and not from the content.
    PixelRows opaque = bitmap.rows;
    opaque.hasAlpha = false;
    auto options = [&](const char* colorSpace, uint32_t trim) {
        return construct(classes::zephyl_display_JPEGXREncoderOptions,
                         {razuvez::intAtom(0), string(colorSpace), razuvez::intAtom(trim)});
    };
    JpegXrSettings settings;
    // Matches the 0 that the options below pass; chroma and trimming keep the settings' own
    // defaults for the first comparison with the encoder.
    settings.quantization = 0;
    EXPECT_EQ(encoded(bitmap.rows, options("auto", 0)), encoded(bitmap.rows, options("4:4:4", 0)));
    EXPECT_EQ(encoded(bitmap.rows, options("auto", 0)), JpegXrEncoder::encode(bitmap.rows, settings));
    settings.chroma = JpegXrChroma::Yuv420;
    settings.trimFlexBits = 5;
    EXPECT_EQ(encoded(opaque, options("4:2:0", 5)), JpegXrEncoder::encode(opaque, settings));
    // Shows that trimming by 5 does change the bytes here. Without it, the equality on the next
    // line could hold merely because trimming had no effect on this picture.
    EXPECT_NE(encoded(opaque, options("4:2:0", 5)), encoded(opaque, options("4:2:0", 0)));
    EXPECT_EQ(encoded(bitmap.rows, options("4:2:0", 5)), encoded(bitmap.rows, options("4:2:0", 0)));
}

// The bitmap's own rows, translucent colour stored premultiplied; a
// disposed bitmap refuses before any argument is looked at.
TEST_F(BitmapEncodingApiTest, BitmapDataEncodesItsOwnRows)
{
    // The fill colour is above the signed 32 bit range, hence the unsigned conversion. It is given
    // unmultiplied: at alpha 0x80, red 0xFF is stored as about 0x80 and green 0x80 as about 0x40.
    const Atom bitmap = construct(classes::zephyl_display_BitmapData,
                                  {razuvez::intAtom(5), razuvez::intAtom(3), razuvez::trueAtom,
                                   razuvez::VmCore::atomFromUint32(0x80FF8000)});
    const Atom png = construct(classes::zephyl_display_PNGEncoderOptions, {});
    Atom answer = razuvez::nullObjectAtom;
    // The array argument is left out, so the method answers an array of its own, which holds the
    // file from its first byte.
    const RaisedError error = raised([&] { answer = call(bitmap, "encode", {get(bitmap, "rect"), png}); });
    ASSERT_FALSE(error.raised) << error.text;
    BitmapDataCore* bits = static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core();
    // The expected file is made from the words and stride the bitmap really stores, so the test
    // does not depend on how premultiplying rounds.
    const std::vector<uint8_t> file = PngEncoder::encode({bits->pixelWords(), 5, 3, bits->stride(), true}, false);
    razuvez::ByteArray& bytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(answer))->byteArray();
    EXPECT_EQ(std::vector<uint8_t>(bytes.dataPointer(), bytes.dataPointer() + bytes.length()), file);
    call(bitmap, "dispose", {});
    // Both arguments are null and would raise error 2007 if they were checked first; getting 2015
    // proves that the disposed state is tested before them.
    EXPECT_EQ(outcome([&] { return call(bitmap, "encode", {razuvez::nullObjectAtom, razuvez::nullObjectAtom}); }),
              "ArgumentError: Error #2015: Invalid BitmapData.");
}

} // namespace
} // namespace coreplayer::api
