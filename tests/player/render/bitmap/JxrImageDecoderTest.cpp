/*
 * Decodes JPEG XR files into bitmap cores and checks sizes, pixel words and refusals. Most tests
 * write a file with writeJxr() and pass it to decodeJxr(), which runs the header step and then the
 * decode and records how far it came; wordAt() then reads single premultiplied words. Expected
 * values are worked out by hand or come from jxrlib's own conversion and tools. The last tests
 * cover the child process in which the library runs; they change process-wide settings of JxrCodec
 * and must put them back.
 */
#include "player/render/bitmap/decode/JxrImageDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BitmapTagFixture.h"
#include "JxrFaultingStream.h"
#include "JxrTestImages.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/JxrCodec.h"

namespace coreplayer {
namespace {

using Bytes = std::vector<uint8_t>;
using testimages::JxrWriteOptions;
using testimages::writeJxr;

// The two flags tell a refusal at the header from one at the coded image. The core lives on the
// heap with them, so it keeps the address that the decoder was given.
struct DecodedCore {
    SBitmapCore core;
    bool header = false;
    bool decoded = false;
    bool alphaPlane = false;

    uint32_t wordAt(int32_t x, int32_t y)
    {
        core.lockBits();
        uint32_t word = 0;
        // Rows are found through rowBytes(), since storage can be wider than the image. The pixels
        // are touched only under the lock, which may itself trigger a pending decode.
        std::memcpy(&word, core.pixels() + int64_t(y) * core.rowBytes() + 4 * x, 4);
        core.unlockBits();
        return word;
    }
};

std::unique_ptr<DecodedCore> decodeJxr(const Bytes& file)
{
    // Static, so that the host outlives the cores returned to the tests.
    static bitmaptest::TestBitmapHost host;
    auto result = std::make_unique<DecodedCore>();
    JxrImageDecoder decoder(file.data(), int32_t(file.size()), &result->core, &host);
    result->header = decoder.readHeader(result->alphaPlane);
    // A refused header skips the decode, so decoded being true implies that header is true as
    // well.
    result->decoded = result->header && decoder.decode();
    return result;
}

Bytes filled(int32_t pixels, std::initializer_list<uint8_t> pixel)
{
    Bytes out;
    for (int32_t i = 0; i < pixels; ++i)
        out.insert(out.end(), pixel);
    return out;
}

Bytes halves(int32_t pixels, std::initializer_list<float> values)
{
    Bytes out;
    for (int32_t i = 0; i < pixels; ++i)
        for (float v : values) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            // Zero is written directly because its exponent field of 0 would go negative in the
            // rebias. For 0.5 the field is 126, and 126 - 112 = 14 gives 0x3800. The inputs must
            // have exponents that a normal half can hold.
            if (v == 0) {
                out.insert(out.end(), {0, 0});
                continue;
            }
            // Exact halves: sign, exponent rebiased from 127 to 15, mantissa cut.
            const uint16_t half = uint16_t((bits >> 16 & 0x8000) | ((((bits >> 23) & 0xff) - 112) << 10) |
                                           ((bits >> 13) & 0x3ff));
            // Low byte first, as the samples lie in the file's pixel buffer.
            out.push_back(uint8_t(half));
            out.push_back(uint8_t(half >> 8));
        }
    return out;
}

TEST(JxrImageDecoderTest, StorageIsWholeMacroblocksAndTheVisibleSizeTheImages)
{
    // One pixel past a macroblock in both directions: 17 rounds up to 32 stored pixels, hence at
    // least 128 bytes in a row, while width and height still report 17.
    const Bytes pixels = filled(17 * 17, {10, 20, 30});
    const auto d = decodeJxr(writeJxr(kJxr24bppBGR, 17, 17, pixels.data(), 17 * 3));
    ASSERT_TRUE(d->decoded);
    EXPECT_EQ(d->core.width(), 17);
    EXPECT_EQ(d->core.height(), 17);
    EXPECT_GE(d->core.rowBytes(), 32 * 4);
    EXPECT_FALSE(d->core.hasAlpha());
    // The last visible pixel lies in the second macroblock each way. Bytes 10, 20, 30 are blue,
    // green, red, so the word reads 1e, 14, 0a.
    EXPECT_EQ(d->wordAt(16, 16), 0xff1e140au);
}

TEST(JxrImageDecoderTest, PixelModelsConvertToPremultipliedWords)
{
    // Black is subtracted along with the ink: 255 - 10 - 40 = 205, or 0xcd, then 195 and 185.
    auto cmyk = filled(16 * 16, {10, 20, 30, 40});
    // At exponent 128 the mantissas count as 256ths: 0.5, 0.25 and 0.125, which the sRGB curve
    // lifts to 0xbc, 0x89 and 0x63.
    auto rgbe = filled(16 * 16, {128, 64, 32, 128});
    auto gray = filled(16 * 16, {77});
    // Red 2, green 16, blue 23.
    auto packed565 = filled(16 * 16, {0x17, 0x12});
    // The same 2, 16 and 23, but green now has five bits. It widens to 16 << 3 | 16 >> 2 = 132
    // (0x84), where six bits give 16 << 2 | 16 >> 4 = 65 (0x41).
    auto packed555 = filled(16 * 16, {0x17, 0x0a});
    // Red 255 at alpha 128 separates the two roundings: interleaved alpha gives 32640 >> 8 = 127,
    // a separate plane gives (32640 + 127 + 1) >> 8 = 128.
    auto straight = filled(16 * 16, {0, 0, 255, 128});
    auto half = halves(16 * 16, {1.0f, 0.5f, 0.0f});
    Bytes floats;
    // The fourth float is 0, yet the expected word is opaque: this format has no alpha and the
    // value must be ignored.
    for (int32_t i = 0; i < 16 * 16; ++i)
        for (float v : {0.5f, 1.0f, 0.0f, 0.0f}) {
            const auto* b = reinterpret_cast<const uint8_t*>(&v);
            floats.insert(floats.end(), b, b + 4);
        }
    JxrWriteOptions interleaved;
    interleaved.alphaMode = 3;
    struct Case {
        const char* name;
        uint8_t format;
        // A reference, so the buffers have to be named locals that outlive the table.
        const Bytes& pixels;
        int32_t bytesPerPixel;
        JxrWriteOptions options;
        uint32_t word;
        bool alpha;
    };
    const Case cases[] = {
        {"8bppGray is opaque grey", kJxr8bppGray, gray, 1, {}, 0xff4d4d4du, false},
        {"BGRA alpha 128 interleaved: (255 x 128) >> 8", kJxr32bppBGRA, straight, 4, interleaved, 0x807f0000u, true},
        {"BGRA alpha 128 as a plane: rounded premultiplication", kJxr32bppBGRA, straight, 4, {}, 0x80800000u, true},
        {"48bppRGBHalf 1.0 and 0.5 through the sRGB curve", 0x3b, half, 6, {}, 0xffffbc00u, false},
        {"128bppRGBFloat", 0x1b, floats, 16, {}, 0xffbcff00u, false},
        {"32bppCMYK", 0x1c, cmyk, 4, {}, 0xffcdc3b9u, false},
        {"16bppBGR565 widened by replication", kJxr16bppBGR565, packed565, 2, {}, 0xff1041bdu, false},
        {"16bppBGR555 widened by replication", kJxr16bppBGR555, packed555, 2, {}, 0xff1084bdu, false},
        {"32bppRGBE at exponent 128", kJxr32bppRGBE, rgbe, 4, {}, 0xffbc8963u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = writeJxr(c.format, 16, 16, c.pixels.data(), size_t(16 * c.bytesPerPixel), c.options);
        ASSERT_FALSE(file.empty());
        const auto d = decodeJxr(file);
        ASSERT_TRUE(d->decoded);
        EXPECT_EQ(d->core.hasAlpha(), c.alpha);
        EXPECT_EQ(d->wordAt(5, 9), c.word) << std::hex << d->wordAt(5, 9);
    }
}

// jxrlib's own conversion to plain 24 or 32-bit pixels judges every 8-bit
// format on random pixels, lossless. (Its 5-6-5 conversion scales green its
// own way; those formats widen by bit replication, in the table above.)
TEST(JxrImageDecoderTest, EightBitFormatsAgreeWithTheLibrarysConversion)
{
    struct Case {
        uint8_t format;
        int32_t bytesPerPixel;
        // The format jxrlib converts it to, its size and whether red comes first.
        PKPixelFormatGUID judge;
        int32_t unit;
        bool redFirst;
    };
    const Case cases[] = {
        {kJxr24bppBGR, 3, GUID_PKPixelFormat24bppBGR, 3, false},
        {kJxr24bppRGB, 3, GUID_PKPixelFormat24bppBGR, 3, false},
        {0x0e, 4, GUID_PKPixelFormat32bppBGR, 4, false},
        {kJxr32bppBGRA, 4, GUID_PKPixelFormat32bppBGRA, 4, false},
        {kJxr8bppGray, 1, GUID_PKPixelFormat24bppBGR, 3, false},
    };
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        // Neither side is a multiple of 16, which brings partly filled macroblocks at the right
        // and bottom edges into the comparison.
        const int32_t w = 37, h = 21;
        Bytes pixels(size_t(w * h * c.bytesPerPixel));
        for (uint8_t& v : pixels)
            v = uint8_t(random());
        const Bytes file = writeJxr(c.format, w, h, pixels.data(), size_t(w * c.bytesPerPixel));
        int32_t jw = 0, jh = 0;
        const Bytes judge = testimages::jxrlibConverted(file, c.judge, c.unit, jw, jh);
        // The size is checked before the loop indexes the buffer, whose rows follow each other
        // without padding.
        ASSERT_EQ(judge.size(), size_t(w * h * c.unit));
        const auto d = decodeJxr(file);
        ASSERT_TRUE(d->decoded);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* j = judge.data() + c.unit * (y * w + x);
                const uint32_t red = c.redFirst ? j[0] : j[2], blue = c.redFirst ? j[2] : j[0];
                const uint32_t a = c.format == kJxr32bppBGRA ? j[3] : 255;
                // Alpha written as a plane of its own: the plane's rounding.
                auto times = [a](uint32_t v) { return (v * a + (v * a >> 8) + 1) >> 8; };
                // With alpha 255 the lambda changes nothing: 200 becomes (51000 + 199 + 1) >> 8 =
                // 200. One formula therefore serves the opaque formats too.
                const uint32_t expected = a << 24 | times(red) << 16 | times(j[1]) << 8 | times(blue);
                ASSERT_EQ(d->wordAt(x, y), expected) << x << ", " << y;
            }
    }
}

// JPEG XR data in an image tag builds through the bits builder: the header
// sizes the core, the first lock decodes it.
TEST(JxrImageDecoderTest, ImageTagsOfJpegXrDataBuildTheirCores)
{
    const Bytes pixels = filled(18 * 5, {40, 50, 60, 255});
    bitmaptest::TestBitmapHost host;
    bitmaptest::CharacterCore character(
        bitmaptest::makeTag(kTagImage, writeJxr(kJxr32bppBGRA, 18, 5, pixels.data(), 18 * 4)));
    SBitmapCore& core = *character.core;
    // The last argument, true, puts the decode off: the core knows its size and alpha flag but has
    // no bits yet. Alpha is reported from the format, although the pixels here are opaque.
    buildCharacterBits(core, host, nullptr, true);
    EXPECT_FALSE(core.hasBits());
    EXPECT_EQ(core.width(), 18);
    EXPECT_EQ(core.height(), 5);
    EXPECT_TRUE(core.hasAlpha());
    // This read is the first to need the pixels and so brings on the decode.
    EXPECT_EQ(character.wordAt(17, 4), 0xff3c3228u);
}

TEST(JxrImageDecoderTest, RefusalsAtTheHeader)
{
    const Bytes wide = filled(9000, {1, 2, 3});
    EXPECT_FALSE(decodeJxr(writeJxr(kJxr24bppBGR, 9000, 1, wide.data(), 9000 * 3))->header)
        << "a size the player refuses";
    EXPECT_FALSE(decodeJxr(Bytes{'I', 'I', 0xbc, 1})->header);
    Bytes truncated = writeJxr(kJxr24bppBGR, 16, 16, filled(256, {1, 2, 3}).data(), 48);
    // Half a file may still hold a sound header, so the final result alone is tested.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(decodeJxr(truncated)->decoded);
    SBitmapCore core;
    // The null host and missing readHeader() call must end in a refusal, since decode() has no
    // size or format to work from.
    JxrImageDecoder noHeader(truncated.data(), int32_t(truncated.size()), &core, nullptr);
    EXPECT_FALSE(noHeader.decode()) << "a decode without a header step";
}

// jxrlib's own tools: JxrEncApp writes a tiled image from a BMP the test
// writes, JxrDecApp's reading of it judges ours.
void writeBmp(const std::string& path, int32_t w, int32_t h, const Bytes& bgra)
{
    Bytes file = {'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            file.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint32_t v) {
        file.push_back(uint8_t(v));
        file.push_back(uint8_t(v >> 8));
    };
    // BMP rows are padded to a multiple of four bytes: 50 pixels take 150 bytes and are stored as
    // 152.
    const int32_t rowBytes = (w * 3 + 3) / 4 * 4;
    // The pixels begin at 54, after a 14-byte file header and a 40-byte info header.
    put32(uint32_t(54 + rowBytes * h));
    put32(0);
    put32(54);
    put32(40);
    put32(uint32_t(w));
    put32(uint32_t(h));
    put16(1);
    put16(24);
    for (int32_t i = 0; i < 6; ++i)
        put32(0);
    // A positive height means that the bottom row comes first. The fourth byte of a source pixel
    // is left out.
    for (int32_t y = h - 1; y >= 0; --y) {
        for (int32_t x = 0; x < w; ++x)
            file.insert(file.end(), bgra.begin() + long((y * w + x) * 4), bgra.begin() + long((y * w + x) * 4 + 3));
        file.resize(file.size() + size_t(rowBytes - w * 3), 0);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // tool opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), long(file.size()));
}

// A file that can't be opened gives an empty result, which the caller's size checks catch.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(JxrImageDecoderTest, TiledFilesOfTheLibrarysEncoderAgreeWithItsDecoder)
{
    if (std::system("command -v JxrEncApp > /dev/null && command -v JxrDecApp > /dev/null") != 0)
        GTEST_SKIP() << "jxrlib's tools (Debian libjxr-tools) are not installed";
    // mkdtemp() writes the final name into this array, so it can't be a string literal.
    char folder[] = "/tmp/jxr-tools-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const int32_t w = 50, h = 40;
    Bytes bgr;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bgr.insert(bgr.end(), {uint8_t(x * 5), uint8_t(y * 6), uint8_t(x * y), 255});
    writeBmp(dir + "/in.bmp", w, h, bgr);
    const std::string encode =
        "JxrEncApp -i " + dir + "/in.bmp -o " + dir + "/out.jxr -c 0 -H 1 1 1 -V 2 2 > /dev/null 2>&1";
    const std::string decode = "JxrDecApp -i " + dir + "/out.jxr -o " + dir + "/back.bmp -c 0 > /dev/null 2>&1";
    ASSERT_EQ(std::system(encode.c_str()), 0);
    ASSERT_EQ(std::system(decode.c_str()), 0);
    // Both results are read into memory before the folder is removed. Any loss in the encoder is
    // harmless here, because two decodes of the same file are compared, not the source pixels.
    const Bytes file = readFile(dir + "/out.jxr");
    const Bytes back = readFile(dir + "/back.bmp");
    std::system(("rm -rf " + dir).c_str());
    const auto d = decodeJxr(file);
    ASSERT_TRUE(d->decoded);
    ASSERT_GT(back.size(), 54u);
    // The start of the pixels is taken from the BMP header instead of being assumed to be 54.
    const uint32_t offset = uint32_t(back[10]) | uint32_t(back[11]) << 8;
    const int32_t rowBytes = (w * 3 + 3) / 4 * 4;
    ASSERT_GE(back.size(), offset + size_t(rowBytes * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Rows are counted from the bottom: y = 0 lies 39 rows of 152 bytes, or 5928 bytes,
            // past the offset.
            const uint8_t* j = back.data() + offset + (h - 1 - y) * rowBytes + 3 * x;
            ASSERT_EQ(d->wordAt(x, y), 0xff000000u | uint32_t(j[2]) << 16 | uint32_t(j[1]) << 8 | j[0])
                << x << ", " << y;
        }
}

// The container's directory is checked before jxrlib reads it (the library
// asserts on what it dislikes there); damage to the coded image itself is
// the library's to report, and its fuzz target finds what it does not.
TEST(JxrImageDecoderTest, DamagedDirectoriesAreRefused)
{
    const Bytes good = writeJxr(kJxr32bppBGRA, 20, 20, filled(400, {1, 2, 3, 200}).data(), 80);
    // Bytes 4 and on hold the directory's position, low byte first; two of them suffice for a file
    // this small. The directory opens with a 16-bit entry count.
    const uint32_t directory = uint32_t(good[4]) | uint32_t(good[5]) << 8;
    const uint32_t entries = uint32_t(good[directory]) | uint32_t(good[directory + 1]) << 8;
    for (uint32_t i = 0; i < entries; ++i) {
        // An entry takes 12 bytes: tag at 0, type at 2, element count at 4 and value or offset at
        // 8. The loop below spoils the count and the value, one at a time on a fresh copy.
        const size_t entry = directory + 2 + 12 * i;
        for (size_t field : {entry + 4, entry + 8}) {
            Bytes damaged = good;
            std::memset(damaged.data() + field, 0xff, 4);
            EXPECT_FALSE(decodeJxr(damaged)->header) << "entry " << i << " field " << field - entry;
        }
        if ((good[entry] | good[entry + 1] << 8) == 0xbc02) {
            Bytes turned = good;
            turned[entry + 8] = 8;
            EXPECT_FALSE(decodeJxr(turned)->header) << "orientation 8";
        }
    }
    // The cuts fall inside the signature, just after the directory position and in the middle of
    // the file. The last may pass the header step, so the decode result is tested.
    for (size_t cut : {size_t(3), size_t(9), good.size() / 2}) {
        Bytes truncated(good.begin(), good.begin() + long(cut));
        EXPECT_FALSE(decodeJxr(truncated)->decoded) << cut;
    }
}

// Damage to the coded image makes jxrlib assert or fault; the library runs
// in a child process, so such a file is refused and this process goes on.
TEST(JxrImageDecoderTest, StreamsThatFaultTheLibraryAreRefused)
{
    const Bytes faulting(std::begin(bitmaptest::kJxrFaultingStream), std::end(bitmaptest::kJxrFaultingStream));
    const auto d = decodeJxr(faulting);
    EXPECT_TRUE(d->header) << "the container itself is sound";
    EXPECT_FALSE(d->decoded);
    const Bytes pixels = filled(16 * 16, {1, 2, 3});
    EXPECT_TRUE(decodeJxr(writeJxr(kJxr24bppBGR, 16, 16, pixels.data(), 48))->decoded) << "and the next one decodes";
}

// pause() returns after a handled signal, hence the loop; the process ends only when it is killed.
[[noreturn]] void neverEnd()
{
    for (;;)
        pause();
}

// A child the library never lets go of is killed at the time limit; the
// image is refused, the child reaped and the next image decodes.
TEST(JxrImageDecoderTest, ChildThatNeverEndsIsKilledAtTheTimeLimit)
{
    const Bytes pixels = filled(16 * 16, {1, 2, 3});
    const Bytes file = writeJxr(kJxr24bppBGR, 16, 16, pixels.data(), 48);
    // The limit of 200 ms keeps the test short. The hook runs in the child in place of a library
    // that hangs.
    JxrCodec::setTimeLimitForTesting(200, neverEnd);
    const bool refused = !decodeJxr(file)->header;
    // Put back before the checks, because the setting outlives this test and would stop later
    // decodes.
    JxrCodec::setTimeLimitForTesting(JxrCodec::kDefaultTimeLimitMs, nullptr);
    EXPECT_TRUE(refused);
    // With no child at all waitpid() returns -1 and sets ECHILD. One still running would give 0,
    // and a dead one not yet reaped would give its process id.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind";
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(decodeJxr(file)->decoded);
    EXPECT_EQ(JxrCodec::isolationFailures(), 0) << "a killed child is the stream's failure, not the process's";
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The conditions are nested because a compiler without __has_feature can't parse its use, even
// behind a defined() test on the same line.
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif
#else
constexpr bool kUnderAsan = false;
#endif

// A stream that faults the library leaves no core file behind, and one that
// makes it allocate without end meets a bound (but under the address
// sanitizer, whose reservations no bound allows).
void endUnlessWithinLimits()
{
    // Returning lets the child go on to decode. The address space must be bounded in a plain build
    // and unbounded under the sanitizer, so a mismatch either way fails. _exit() skips the exit
    // handlers and buffered output inherited from the parent.
    rlimit core{}, space{};
    if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || getrlimit(RLIMIT_AS, &space) != 0 ||
        (space.rlim_cur == RLIM_INFINITY) != kUnderAsan)
        _exit(1);
}

TEST(JxrImageDecoderTest, ChildRunsWithinItsLimits)
{
    const Bytes pixels = filled(16 * 16, {1, 2, 3});
    JxrCodec::setTimeLimitForTesting(JxrCodec::kDefaultTimeLimitMs, endUnlessWithinLimits);
    // The hook can't report to the test from the child, so a broken limit shows up here as a
    // failed decode.
    const bool decoded = decodeJxr(writeJxr(kJxr24bppBGR, 16, 16, pixels.data(), 48))->decoded;
    JxrCodec::setTimeLimitForTesting(JxrCodec::kDefaultTimeLimitMs, nullptr);
    EXPECT_TRUE(decoded);
}

} // namespace
} // namespace coreplayer
