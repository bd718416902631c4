// Images PIL cannot write, made here with libpng and giflib or assembled by
// hand, with their expected pixels taken from the source: Adam7, 16-bit
// samples, gamma, files cut short, a GIF image partly off its screen, GIF
// data cut before its end code, JPEG edge cases, JPEG tables shared through
// the movie, and the alpha plane of image tags.

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "BitmapTagFixture.h"
#include "OracleImages.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/decode/GifDecoder.h"
#include "player/render/bitmap/decode/JpegDecoder.h"
#include "player/render/bitmap/decode/PngDecoder.h"

namespace coreplayer {
namespace {

using namespace bitmaptest;

// libpng's write callback: the io pointer is the Bytes buffer given to png_set_write_fn, and each
// piece is appended in the order libpng produces it.
void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output in memory needs no flushing, but libpng still has to be given a function. With a null one
// it may fall back to a default that treats the io pointer as a FILE.
void flushPngBytes(png_structp) {}

// The cases initialise this by position, so the order of the fields matters to them.
struct WrittenPng {
    int32_t width = 7;
    int32_t height = 5;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Must be 8 or 16, because writePng works in whole bytes per sample.
    int depth = 16;
    bool adam7 = false;
    // The gAMA value in libpng's fixed point, scaled by 100000, so 45455 means 0.45455. 0 writes
    // no gAMA chunk.
    uint32_t gamma = 0;
    // One of libpng's PNG_FILTER_ flags forces that filter on every row;
    // 0 leaves the choice to libpng.
    int filter = 0;
};

// Sample s of pixel (x, y) of every written PNG, 16 bits wide.
uint32_t writtenSample(int32_t x, int32_t y, int32_t s)
{
    // The mask lets values wrap at 65536, which gives varied samples without a table. Sample 1 of
    // pixel (1, 1) is 9001 + 3001 + 17011 = 29013, or 0x7155, with 0x71 as its high byte.
    return uint32_t((x * 9001 + y * 3001 + s * 17011) & 0xffff);
}

// Sets the header and the optional gamma and filter before any output, then builds the whole image
// in memory and returns the finished file. The gamma must be set before png_write_info, which is
// what writes its chunk.
Bytes writePng(const WrittenPng& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendPngBytes, flushPngBytes);
    png_set_IHDR(png, info, uint32_t(spec.width), uint32_t(spec.height), spec.depth, spec.colorType,
                 spec.adam7 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (spec.gamma)
        png_set_gAMA_fixed(png, info, png_fixed_point(spec.gamma));
    if (spec.filter)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filter);
    png_write_info(png, info);
    const int32_t channels = png_get_channels(png, info);
    const int32_t bytes = spec.depth / 8;
    // All rows exist at once because png_write_image takes the full set of row pointers and runs
    // over them again for each Adam7 pass. The outer vector is sized up front, so the pointers
    // collected below stay valid.
    std::vector<Bytes> rows(size_t(spec.height), Bytes(size_t(spec.width * channels * bytes)));
    std::vector<png_bytep> pointers;
    for (int32_t y = 0; y < spec.height; ++y) {
        for (int32_t x = 0; x < spec.width; ++x) {
            for (int32_t s = 0; s < channels; ++s) {
                const uint32_t sample = writtenSample(x, y, s);
                uint8_t* at = rows[size_t(y)].data() + (x * channels + s) * bytes;
                // PNG stores 16-bit samples with the high byte first. At depth 8 only that high
                // byte is written, so writtenStraight can give the expected colour for both
                // depths.
                at[0] = uint8_t(sample >> 8);
                if (bytes == 2)
                    at[1] = uint8_t(sample);
            }
        }
        pointers.push_back(rows[size_t(y)].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The straight colour of a written pixel as the decoder sees it: the high
// byte of each sample.
uint32_t writtenStraight(const WrittenPng& spec, int32_t x, int32_t y)
{
    const auto high = [&](int32_t s) { return writtenSample(x, y, s) >> 8; };
    switch (spec.colorType) {
    case PNG_COLOR_TYPE_GRAY:
        // Multiplying by 0x010101 copies the grey byte into red, green and blue: 0x46 becomes
        // 0x464646.
        return 0xff000000u | high(0) * 0x010101u;
    case PNG_COLOR_TYPE_RGB:
        return 0xff000000u | high(0) << 16 | high(1) << 8 | high(2);
    default:
        return high(3) << 24 | high(0) << 16 | high(1) << 8 | high(2);
    }
}

// Scales each colour by alpha / 256, rounding down: 200 at alpha 128 gives 100. Full alpha needs
// its own branch, since 255 * 255 >> 8 would give 254 and darken opaque pixels.
uint32_t premultiply(uint32_t straight)
{
    const uint32_t a = straight >> 24;
    if (a == 0)
        return 0;
    if (a == 255)
        return straight;
    return a << 24 | ((straight >> 16 & 0xff) * a >> 8) << 16 | ((straight >> 8 & 0xff) * a >> 8) << 8
           | ((straight & 0xff) * a >> 8);
}

uint32_t writtenWord(SBitmapCore& core, int32_t x, int32_t y)
{
    // The lock is taken and dropped for each read, so callers can pass a core that is not locked.
    core.lockBits();
    WidePixel p;
    core.readPixel(x, y, p);
    core.unlockBits();
    return uint32_t(p.alpha) << 24 | uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
}

// Each row filter forced on every row, at every pixel size from one byte
// to eight, the first row (nothing above it) included.
TEST(WrittenImageDecodeTest, PngEachFilterAtEachPixelSize)
{
    // The pixel sizes are 1, 2, 3, 6, 4 and 8 bytes. Sub, Average and Paeth look back by exactly
    // that distance, so a wrong distance shows up as wrong colours.
    const struct {
        int colorType;
        int depth;
    } formats[] = {{PNG_COLOR_TYPE_GRAY, 8},  {PNG_COLOR_TYPE_GRAY, 16},      {PNG_COLOR_TYPE_RGB, 8},
                   {PNG_COLOR_TYPE_RGB, 16},  {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 16}};
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
    for (const auto& format : formats) {
        for (const int filter : filters) {
            const WrittenPng spec{11, 6, format.colorType, format.depth, false, 0, filter};
            SCOPED_TRACE(testing::Message() << "type " << spec.colorType << " depth " << spec.depth << " filter "
                                            << filter);
            TestBitmapHost host;
            CharacterCore character(makeTag(kTagImage, writePng(spec)));
            // With false as the last argument the pixels are decoded; other tests here pass true
            // to read only the header.
            buildCharacterBits(*character.core, host, nullptr, false);
            ASSERT_TRUE(character.core->hasBits());
            for (int32_t y = 0; y < spec.height; ++y) {
                for (int32_t x = 0; x < spec.width; ++x)
                    ASSERT_EQ(writtenWord(*character.core, x, y), premultiply(writtenStraight(spec, x, y)))
                        << x << "," << y;
            }
        }
    }
}

TEST(WrittenImageDecodeTest, PngSixteenBitSamplesAndAdam7)
{
    // The sizes are not multiples of 8, so Adam7 passes end in partial blocks. At 1x1 only the
    // first pass holds a pixel and the other six are empty.
    const WrittenPng cases[] = {
        {7, 5, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 0},
        {9, 6, PNG_COLOR_TYPE_RGB, 16, true, 0},
        {13, 11, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 0},
        {5, 9, PNG_COLOR_TYPE_GRAY, 16, true, 0},
        {1, 1, PNG_COLOR_TYPE_RGB, 8, true, 0},
    };
    for (const WrittenPng& spec : cases) {
        SCOPED_TRACE(testing::Message() << spec.width << "x" << spec.height << " type " << spec.colorType << " depth "
                                        << spec.depth << (spec.adam7 ? " Adam7" : ""));
        TestBitmapHost host;
        CharacterCore character(makeTag(kTagImage, writePng(spec)));
        buildCharacterBits(*character.core, host, nullptr, false);
        ASSERT_TRUE(character.core->hasBits());
        for (int32_t y = 0; y < spec.height; ++y) {
            for (int32_t x = 0; x < spec.width; ++x)
                ASSERT_EQ(writtenWord(*character.core, x, y), premultiply(writtenStraight(spec, x, y))) << x << "," << y;
        }
    }
}

// The file's gamma times 2.2 is nearly 1, so the two versions differ little and the comparison
// must be exact. Version 13 leaves samples alone; version 12 goes through a table.
TEST(WrittenImageDecodeTest, PngGammaFollowsTheSwfVersion)
{
    const WrittenPng spec{4, 4, PNG_COLOR_TYPE_RGB, 8, false, 45455};
    const Bytes file = writePng(spec);
    struct Case {
        int32_t version;
        bool identity;
    } const cases[] = {{13, true}, {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TestBitmapHost host;
        host.swfVersion = c.version;
        SBitmapCore core;
        PngDecoder decoder(file.data(), int32_t(file.size()), &core, &host);
        ASSERT_TRUE(decoder.readHeader());
        ASSERT_TRUE(decoder.decode());
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t straight = writtenStraight(spec, x, 1);
            const uint32_t got = writtenWord(core, x, 1);
            for (int32_t shift : {0, 8, 16}) {
                const uint32_t in = straight >> shift & 0xff;
                const double power = 1.0 / (0.45455 * 2.2);
                // The table divides by 256, multiplies by 255 and cuts off the fraction. An input
                // of 128 gives about 127.5 and so 127, where the identity case keeps 128.
                const uint32_t want = c.identity ? in : uint32_t(std::pow(in / 256.0, power) * 255.0);
                EXPECT_EQ(got >> shift & 0xff, want);
            }
        }
    }
    // Entry 255 of the older table is 254.
    const WrittenPng white{1, 1, PNG_COLOR_TYPE_GRAY, 16, false, 45455};
    Bytes whiteFile = writePng(white);
    TestBitmapHost older;
    older.swfVersion = 9;
    SBitmapCore core;
    PngDecoder decoder(whiteFile.data(), int32_t(whiteFile.size()), &core, &older);
    ASSERT_TRUE(decoder.readHeader());
    ASSERT_TRUE(decoder.decode());
    const uint32_t high = writtenSample(0, 0, 0) >> 8;
    EXPECT_EQ(writtenWord(core, 0, 0) & 0xff, uint32_t(std::pow(high / 256.0, 1.0 / (0.45455 * 2.2)) * 255.0));
}

TEST(WrittenImageDecodeTest, PngCutShortOrWithoutImageData)
{
    const WrittenPng spec{6, 4, PNG_COLOR_TYPE_RGB, 8, false, 0};
    // IEND carries no data, so it takes 12 bytes: four each for length, type and CRC. Removing
    // that many leaves a file that stops right after the previous chunk.
    const Bytes whole = writePng(spec);
    // Without IEND the last chunk's CRC ends at the end of the data, and that
    // chunk (the only IDAT) is refused: nothing is left to show.
    const Bytes cut(whole.begin(), whole.end() - 12);
    struct Case {
        const char* what;
        Bytes data;
        bool decodes;
    } const cases[] = {
        {"whole", whole, true},
        {"cut after its last IDAT", cut, false},
        {"CRC broken in IHDR", [&] {
             Bytes broken = whole;
             // Offset 20 is the top byte of the height, after 8 signature bytes, 8 bytes of chunk
             // length and type, and 4 of width. The stored CRC is left as it was and no longer
             // matches.
             broken[20] ^= 1;
             return broken;
         }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBitmapHost host;
        SBitmapCore core;
        PngDecoder decoder(c.data.data(), int32_t(c.data.size()), &core, &host);
        // decode runs only after an accepted header, and a refusal at either stage counts as not
        // decoding.
        EXPECT_EQ(decoder.readHeader() && decoder.decode(), c.decodes);
    }
}

void appendGifBytes(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// giflib takes any count other than the requested length as a failed write, so the full length is
// returned.
int writeGifBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

TEST(WrittenImageDecodeTest, GifImagePartlyOffItsScreen)
{
    Bytes file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, writeGifBytes, &error);
    ASSERT_NE(gif, nullptr);
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifPutScreenDesc(gif, 5, 4, 2, 0, map);
    // The 4x3 image starts at (3, 2) on a 5x4 screen. Only its first two columns and first two
    // rows land on the screen; the rest must be clipped without being written.
    EGifPutImageDesc(gif, 3, 2, 4, 3, false, nullptr);
    for (int32_t y = 0; y < 3; ++y) {
        GifPixelType line[4] = {1, 2, 3, 1};
        EGifPutLine(gif, line, 4);
    }
    // Closing writes the end of the file, so the bytes are complete only after this call. The
    // colour map was copied by giflib and is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);

    TestBitmapHost host;
    CharacterCore character(makeTag(kTagImage, file));
    buildCharacterBits(*character.core, host, nullptr, false);
    SBitmapCore& core = *character.core;
    ASSERT_TRUE(core.hasBits());
    EXPECT_EQ(core.width(), 5);
    EXPECT_EQ(core.height(), 4);
    // Screen pixel (3, 2) is the image's first column, index 1, red. Pixel (4, 3) is its second
    // column one row down, index 2, green.
    EXPECT_EQ(writtenWord(core, 3, 2), 0xffff0000u);
    EXPECT_EQ(writtenWord(core, 4, 3), 0xff00ff00u);
    EXPECT_EQ(writtenWord(core, 0, 0), 0xff000000u) << "the background";
    EXPECT_EQ(writtenWord(core, 2, 3), 0xff000000u);
}

TEST(WrittenImageDecodeTest, GifDataCutBeforeTheEndCode)
{
    // A 4x1 image of two colours: clear, 1, 1, 0 in 3-bit codes, then the
    // sub-blocks end without the end code.
    Bytes file{'G', 'I', 'F', '8', '9', 'a', 4, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    // A minimum code size of 2 makes 4 the clear code and 5 the end code. Codes are read from the
    // low bits up: 0x4c gives 4, then 1, then two bits of the next 1, which 0x00 completes before
    // supplying the 0.
    appendGifBytes(file, {0x2c, 0, 0, 0, 0, 4, 0, 1, 0, 0, 2, 2, 0x4c, 0x00, 0});
    SBitmapCore core;
    GifDecoder decoder(file.data(), uint32_t(file.size()), &core, nullptr);
    ASSERT_TRUE(decoder.readHeader());
    EXPECT_TRUE(decoder.readFirstImage());
    EXPECT_EQ(writtenWord(core, 0, 0), 0xffffffffu);
    EXPECT_EQ(writtenWord(core, 1, 0), 0xffffffffu);
    EXPECT_EQ(writtenWord(core, 2, 0), 0xff000000u);

    Bytes truncated = file;
    // Dropping three bytes leaves the sub-block's length byte last. It is then set to 5, promising
    // five bytes where none follow.
    truncated.resize(truncated.size() - 3);
    truncated.back() = 5;
    SBitmapCore cutCore;
    GifDecoder cutDecoder(truncated.data(), uint32_t(truncated.size()), &cutCore, nullptr);
    ASSERT_TRUE(cutDecoder.readHeader());
    EXPECT_FALSE(cutDecoder.readFirstImage()) << "a sub-block running past the data fails";
}

TEST(WrittenImageDecodeTest, GifScreensOutsideTheSizeRuleAreRefused)
{
    // The screen width is stored low byte first, so 0x00, 0x20 is 8192. Changing the high byte to
    // 0x1f gives 7936, which is accepted. A null core is enough, as only the header is read.
    Bytes file{'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 1, 0, 0, 0, 0};
    TestBitmapHost host;
    GifDecoder decoder(file.data(), uint32_t(file.size()), nullptr, &host);
    EXPECT_FALSE(decoder.readHeader()) << "8192 wide";
    file[7] = 0x1f;
    GifDecoder allowed(file.data(), uint32_t(file.size()), nullptr, &host);
    EXPECT_TRUE(allowed.readHeader());
}

// Opens a fresh stream and decoder for each call and returns false if either step fails, so decode
// does not run on a stream that open refused.
bool decodeJpeg(const Bytes& data, SBitmapCore& core, uint16_t deblock = 0)
{
    SwfStream stream;
    stream.attachRaw(data.data(), 0, int32_t(data.size()));
    JpegDecoder decoder;
    bool notJpeg = false;
    return decoder.open(stream, notJpeg) && decoder.decode(core, notJpeg, deblock, 1);
}

TEST(WrittenImageDecodeTest, JpegWithoutEndMarkerOrTooWide)
{
    const Bytes whole = oracleFile("jpeg_420.jpg");
    SBitmapCore plain;
    ASSERT_TRUE(decodeJpeg(whole, plain));
    // Removes the two bytes of the end marker; the picture must still decode to the same pixels in
    // the rows sampled.
    const Bytes unended(whole.begin(), whole.end() - 2);
    SBitmapCore core;
    ASSERT_TRUE(decodeJpeg(unended, core));
    for (int32_t y = 0; y < plain.height(); y += 7)
        EXPECT_EQ(writtenWord(core, 5, y), writtenWord(plain, 5, y));

    // The frame header's width field set to 65501.
    Bytes wide = whole;
    // Finds the first baseline frame marker, 0xff 0xc0. After it come two length bytes, one
    // precision byte and two height bytes, which puts the width at i + 7, high byte first. The
    // loop bound keeps i + 8 inside the data.
    for (size_t i = 0; i + 8 < wide.size(); ++i) {
        if (wide[i] == 0xff && wide[i + 1] == 0xc0) {
            wide[i + 7] = 65501 >> 8;
            wide[i + 8] = 65501 & 0xff;
            break;
        }
    }
    SBitmapCore tooWide;
    SwfStream stream;
    stream.attachRaw(wide.data(), 0, int32_t(wide.size()));
    // Opened by hand instead of through decodeJpeg because the notJpeg flag is checked too. It
    // tells a JPEG that is refused, here for its width, from data that is no JPEG at all.
    JpegDecoder decoder;
    bool notJpeg = false;
    EXPECT_FALSE(decoder.open(stream, notJpeg) && decoder.decode(tooWide, notJpeg, 0, 1));
    EXPECT_FALSE(notJpeg);
    EXPECT_FALSE(tooWide.hasBits());

    const Bytes notAJpeg{'n', 'o', 'p', 'e'};
    SwfStream other;
    other.attachRaw(notAJpeg.data(), 0, 4);
    JpegDecoder refusing;
    EXPECT_FALSE(refusing.open(other, notJpeg));
    EXPECT_TRUE(notJpeg);
}

// The mean step between neighbours across the 8-pixel block edges, against
// the same inside the blocks.
double edgeSteps(SBitmapCore& core)
{
    double sum = 0;
    int count = 0;
    for (int32_t y = 0; y < core.height(); ++y) {
        // Each pair straddles a block edge: columns 7 and 8, 15 and 16, and so on. The core must
        // be wider than 8 pixels, or there is no pair to average.
        for (int32_t x = 8; x < core.width(); x += 8) {
            // The casts to int keep the difference signed; unsigned values would wrap whenever the
            // left pixel is the brighter one.
            sum += std::abs(int(writtenWord(core, x, y) & 0xff) - int(writtenWord(core, x - 1, y) & 0xff));
            ++count;
        }
    }
    return sum / count;
}

TEST(WrittenImageDecodeTest, DeblockingSmoothsBlockEdges)
{
    const Bytes blocky = oracleFile("jpeg_blocky.jpg");
    SBitmapCore plain;
    SBitmapCore none;
    SBitmapCore strong;
    ASSERT_TRUE(decodeJpeg(blocky, plain));
    ASSERT_TRUE(decodeJpeg(blocky, none, 0));
    ASSERT_TRUE(decodeJpeg(blocky, strong, 0x400));
    // An explicit strength of 0 must leave every pixel as the default argument does, so the
    // smoothing measured below comes from the 0x400 alone.
    for (int32_t y = 0; y < plain.height(); ++y) {
        for (int32_t x = 0; x < plain.width(); ++x)
            ASSERT_EQ(writtenWord(none, x, y), writtenWord(plain, x, y));
    }
    EXPECT_LT(edgeSteps(strong), edgeSteps(plain));
}

// The movie's tables decoder for tag 6.
class TablesMovie : public BitmapCharacterMovie {
public:
    // Hands out the decoder the test has set. The pointer is borrowed, so that decoder must
    // outlive its use through the movie, and it is null until set.
    JpegDecoder* jpegTablesDecoder() override { return tables; }
    JpegDecoder* tables = nullptr;
};

TEST(WrittenImageDecodeTest, Tag6DecodesThroughTheMoviesTables)
{
    const Bytes jpeg = oracleFile("jpeg_444.jpg");
    Bytes tablesOnly, abbreviated;
    // Splits one ordinary JPEG into its tables and an image without them, so the untouched file
    // can serve as the reference at the end.
    splitJpegTables(jpeg, tablesOnly, abbreviated);
    SwfStream tablesStream;
    tablesStream.attachRaw(tablesOnly.data(), 0, int32_t(tablesOnly.size()));
    JpegDecoder tables;
    bool notJpeg = false;
    // A stream holding only tables opens successfully, and the decoder keeps them for the images
    // that follow.
    ASSERT_TRUE(tables.open(tablesStream, notJpeg));
    TablesMovie movie;
    movie.tables = &tables;

    TestBitmapHost host;
    CharacterCore character(makeTag(kTagJpegWithTables, abbreviated));
    // The header read at definition leaves the shared decoder ready for the
    // next image.
    buildCharacterBits(*character.core, host, &movie, true);
    // The width is already known from the header pass, before any pixels are built.
    EXPECT_EQ(character.core->width(), 50);
    buildCharacterBits(*character.core, host, &movie, false);
    SBitmapCore& core = *character.core;
    ASSERT_TRUE(core.hasBits());
    EXPECT_TRUE(core.purgeOnlyWhenIdle());
    SBitmapCore whole;
    ASSERT_TRUE(decodeJpeg(jpeg, whole));
    for (int32_t y = 0; y < whole.height(); y += 3) {
        for (int32_t x = 0; x < whole.width(); x += 3)
            ASSERT_EQ(writtenWord(core, x, y), writtenWord(whole, x, y)) << x << "," << y;
    }
}

TEST(WrittenImageDecodeTest, ImageTagsWithAlphaPlanes)
{
    const Bytes jpeg = oracleFile("jpeg_gray.jpg");
    SBitmapCore plain;
    ASSERT_TRUE(decodeJpeg(jpeg, plain));
    const int32_t pixels = plain.width() * plain.height();
    Bytes alphas(static_cast<size_t>(pixels));
    // Alpha climbs by 5 per pixel and wraps at 256: pixel 51 has 255 and pixel 52 has 4. This
    // covers the range from clear to opaque many times.
    for (int32_t i = 0; i < pixels; ++i)
        alphas[size_t(i)] = uint8_t(i * 5);
    const Bytes plane = zlibCompress(alphas);

    struct Case {
        const char* what;
        uint32_t code;
        bool withPlane;
        bool hasAlpha;
    } const cases[] = {
        {"tag 35", kTagImageWithAlpha, true, true},
        {"tag 90 with a plane", kTagImageWithDeblocking, true, true},
        {"tag 90 whose offset reaches the tag end", kTagImageWithDeblocking, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes body;
        // The leading offset is the JPEG's length, counted from where the JPEG begins. The two
        // extra bytes of tag 90 come after it and do not change it. Without a plane, the offset
        // therefore points at the end of the tag.
        appendU32(body, uint32_t(jpeg.size()));
        if (c.code == kTagImageWithDeblocking)
            appendU16(body, 0);
        appendBytes(body, jpeg);
        if (c.withPlane)
            appendBytes(body, plane);
        TestBitmapHost host;
        CharacterCore header(makeTag(c.code, body));
        // The header pass must settle alpha and row size while leaving the core without pixels.
        buildCharacterBits(*header.core, host, nullptr, true);
        EXPECT_EQ(header.core->hasAlpha(), c.hasAlpha);
        EXPECT_EQ(header.core->rowBytes(), 4 * plain.width());
        EXPECT_FALSE(header.core->hasBits());

        CharacterCore character(makeTag(c.code, body));
        buildCharacterBits(*character.core, host, nullptr, false);
        ASSERT_TRUE(character.core->hasBits());
        EXPECT_EQ(character.core->hasAlpha(), c.hasAlpha);
        // Every 37th pixel is checked, and because 37 * 5 = 185 the alpha differs from one check
        // to the next.
        for (int32_t i = 0; i < pixels; i += 37) {
            const int32_t x = i % plain.width(), y = i / plain.width();
            const uint32_t decoded = writtenWord(plain, x, y);
            const uint32_t a = c.withPlane ? alphas[size_t(i)] : 255;
            // The JPEG colours are taken as already premultiplied, so they are limited to alpha,
            // not multiplied by it. At pixel 37 alpha is 185, and a decoded grey of 200 would
            // become 185. With alpha 255 the limit changes nothing.
            const uint32_t gray = std::min(decoded & 0xff, a);
            EXPECT_EQ(writtenWord(*character.core, x, y), a << 24 | gray * 0x010101u) << x << "," << y;
        }
    }
}

} // namespace
} // namespace coreplayer
