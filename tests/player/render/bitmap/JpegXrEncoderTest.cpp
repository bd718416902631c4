/*
 * Encodes generated pixel surfaces as JPEG XR and reads them back with jxrlib, the reference for
 * what the file holds. RampSurface supplies the rows, JpegXrEncoder turns them into a file,
 * decodeWithJxrlib() returns size, alpha, chroma and pixels, and expectDecodesNear() compares
 * these with the surface. Other tests compare encoded files with one another or check the
 * quantization table and the empty result.
 */
#include "player/render/bitmap/JpegXrEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/render/bitmap/StraightColour.h"

// jxrlib's headers define min and max as macros; they come last, and go.
#include <JXRGlue.h>
#undef min
#undef max

namespace coreplayer {
namespace {

struct DecodedJpegXr {
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;
    // Stays at -1 when jxrlib refuses the file.
    int chroma = -1;
    // 0xAARRGGBB, straight colour; alpha 0xFF without an alpha channel.
    std::vector<uint32_t> pixels;
};

// jxrlib's own decoder reads the file back in the pixel format it was written
// from; its header tells the internal colour format.
DecodedJpegXr decodeWithJxrlib(std::vector<uint8_t> file) {
    // The file comes in by value because the memory stream takes a writable pointer; it must stay
    // alive until the stream is closed.
    DecodedJpegXr decoded;
    WMPStream* stream = nullptr;
    PKImageDecode* decoder = nullptr;
    PKPixelFormatGUID format;
    // The steps depend on one another and the chain stops at the first failure. Stream and decoder
    // may then still be null, which is why the release below tests them.
    if (CreateWS_Memory(&stream, file.data(), file.size()) != WMP_errSuccess ||
        PKImageDecode_Create_WMP(&decoder) != WMP_errSuccess || decoder->Initialize(decoder, stream) != WMP_errSuccess ||
        decoder->GetPixelFormat(decoder, &format) != WMP_errSuccess ||
        decoder->GetSize(decoder, &decoded.width, &decoded.height) != WMP_errSuccess) {
        ADD_FAILURE() << "jxrlib refuses the file";
    } else {
        decoded.hasAlpha = IsEqualGUID(format, GUID_PKPixelFormat32bppBGRA) != 0;
        decoded.chroma = decoder->WMP.wmiSCP.cfColorFormat;
        decoded.pixels.resize(static_cast<size_t>(decoded.width) * decoded.height);
        // Must be set before Copy(): mode 2 decodes the image together with its alpha plane, mode
        // 0 leaves alpha out.
        decoder->WMP.wmiSCP.uAlphaMode = decoded.hasAlpha ? 2 : 0;
        PKRect all{0, 0, decoded.width, decoded.height};
        EXPECT_EQ(decoder->Copy(decoder, &all, reinterpret_cast<U8*>(decoded.pixels.data()), decoded.width * 4),
                  WMP_errSuccess);
        for (uint32_t& pixel : decoded.pixels) {
            // Without an alpha channel the fourth byte carries nothing, so it is forced to opaque
            // to make whole words comparable.
            pixel |= decoded.hasAlpha ? 0 : 0xFF000000;
        }
    }
    if (decoder != nullptr) {
        decoder->Release(&decoder);
    }
    if (stream != nullptr) {
        CloseWS_Memory(&stream);
    }
    return decoded;
}

// Smooth premultiplied ramps inside a wider surface: the first band of rows
// is opaque, the later ones translucent, and the last band is short.
struct RampSurface {
    // Rows lie 53 pixels apart, so a surface may be at most that wide. The gap keeps the filler
    // 0xDEADBEEF, which would show up in the decoded image if the encoder took the width for the
    // stride.
    static constexpr int32_t kStride = 53;
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;

    RampSurface(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(kStride) * h, 0xDEADBEEF) {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                // Translucent alpha runs from 64 to 255 and never reaches 0, where the straight
                // colour would be lost. At x = 10, y = 20 it is 64 + 50 = 114.
                uint32_t alpha = y < 16 ? 255 : 64 + (x * 3 + y) % 192;
                uint32_t red = x * 255 / w * alpha / 255;
                uint32_t green = y * 255 / h * alpha / 255;
                uint32_t blue = (x + y) * 127 / (w + h) * alpha / 255;
                pixels[static_cast<size_t>(y) * kStride + x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
            }
        }
    }

    PixelRows rows(bool hasAlpha) const { return {pixels.data(), width, height, kStride, hasAlpha}; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * kStride + x]; }
};

void expectDecodesNear(const DecodedJpegXr& decoded, const RampSurface& surface, bool hasAlpha, int tolerance) {
    ASSERT_EQ(decoded.width, surface.width);
    ASSERT_EQ(decoded.height, surface.height);
    ASSERT_EQ(decoded.hasAlpha, hasAlpha);
    for (int32_t y = 0; y < surface.height; ++y) {
        for (int32_t x = 0; x < surface.width; ++x) {
            // Without alpha the stored colours are expected as they are, with no division by alpha
            // even in the translucent rows. With alpha the encoder must have turned them straight.
            uint32_t want = hasAlpha ? straightPixel(surface.at(x, y)) : surface.at(x, y) | 0xFF000000;
            uint32_t got = decoded.pixels[static_cast<size_t>(y) * surface.width + x];
            for (int shift = 0; shift < 32; shift += 8) {
                ASSERT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), tolerance)
                    << "pixel (" << x << ", " << y << ") bits " << shift;
            }
        }
    }
}

TEST(JpegXrEncoder, DecodesToTheStraightColours) {
    struct Case {
        bool hasAlpha;
        uint32_t quantization;
        int tolerance;
    };
    // Quantization 0 is the library's lossless default.
    for (Case c : {Case{false, 0, 0}, Case{true, 0, 0}, Case{false, 10, 8}, Case{true, 10, 8}}) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.hasAlpha << " quantization " << c.quantization);
        RampSurface surface(37, 41);
        JpegXrSettings settings;
        settings.quantization = c.quantization;
        expectDecodesNear(decodeWithJxrlib(JpegXrEncoder::encode(surface.rows(c.hasAlpha), settings)), surface, c.hasAlpha,
                          c.tolerance);
    }
}

TEST(JpegXrEncoder, WritesTheChromaFormatItIsGiven) {
    RampSurface surface(20, 20);
    for (JpegXrChroma chroma : {JpegXrChroma::Yuv420, JpegXrChroma::Yuv422, JpegXrChroma::Yuv444}) {
        JpegXrSettings settings;
        settings.chroma = chroma;
        // The enumerator is compared as a number, so JpegXrChroma has to keep the numbering of
        // jxrlib's colour formats.
        EXPECT_EQ(decodeWithJxrlib(JpegXrEncoder::encode(surface.rows(false), settings)).chroma, int(chroma));
    }
}

TEST(JpegXrEncoder, TrimsFlexBitsOnlyWithoutAlpha) {
    RampSurface surface(48, 32);
    JpegXrSettings untrimmed;
    untrimmed.quantization = 0;
    JpegXrSettings trimmed = untrimmed;
    trimmed.trimFlexBits = 5;
    // Trimming drops low-order coefficient bits, so the file shrinks. With alpha the two files
    // must be identical byte for byte, which shows that the setting is ignored there.
    EXPECT_LT(JpegXrEncoder::encode(surface.rows(false), trimmed).size(),
              JpegXrEncoder::encode(surface.rows(false), untrimmed).size());
    EXPECT_EQ(JpegXrEncoder::encode(surface.rows(true), trimmed), JpegXrEncoder::encode(surface.rows(true), untrimmed));
}

TEST(JpegXrEncoder, QuantizationParameterSteps) {
    // The rows sit on both sides of each step: 15 is doubled to 30, 16 to 48 gain 18, and from 49
    // on the rows gain 20.
    const std::pair<uint32_t, uint8_t> table[] = {{1, 2}, {15, 30}, {16, 34}, {48, 66}, {49, 69}, {100, 120}};
    for (auto [quantization, parameter] : table) {
        EXPECT_EQ(JpegXrEncoder::quantizationParameter(quantization), parameter) << quantization;
    }
}

TEST(JpegXrEncoder, EmptyRowsAnswerNothing) {
    uint32_t pixel = 0xFF000000;
    EXPECT_TRUE(JpegXrEncoder::encode({&pixel, 0, 1, 1, true}, {}).empty());
    EXPECT_FALSE(JpegXrEncoder::encode({&pixel, 1, 1, 1, true}, {}).empty());
}

} // namespace
} // namespace coreplayer
