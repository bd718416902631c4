// Blend modes on premultiplied pixels: every mode cairo also has, over a
// grid of (source, destination) pairs, against cairo's operators; subtract,
// invert and the modes' edge cases by their own formulas.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/render/raster/BlendModes.h"
#include "tests/player/render/raster/CairoOperators.h"

namespace coreplayer {
namespace {

// Premultiplied pixels over a range of alphas and colour shares.
std::vector<uint32_t> blendGridPixels()
{
    // Seven alphas times four shares give 28 words. No channel may exceed alpha, or the word would
    // not be a premultiplied colour.
    std::vector<uint32_t> pixels;
    for (uint32_t alpha : {0u, 1u, 64u, 128u, 200u, 254u, 255u}) {
        for (uint32_t share : {0u, 1u, 2u, 3u}) {
            // Blue rises with the share while green falls, so one word mixes high and low
            // channels: alpha 64 with share 2 gives blue 42, green 21 and red 32 + 14 = 46.
            const uint32_t blue = alpha * share / 3;
            const uint32_t green = alpha * (3 - share) / 3;
            // The product is taken before the remainder, which is at most alpha / 2, so red lies
            // between half of alpha and alpha. The + 1 keeps the divisor above 0 at alphas 0 and
            // 1.
            const uint32_t red = alpha / 2 + share * 7 % (alpha / 2 + 1);
            pixels.push_back(alpha << 24 | std::min(red, alpha) << 16 | green << 8 | blue);
        }
    }
    return pixels;
}

TEST(BlendModesTest, ModesAgreeWithCairosOperators)
{
    const std::vector<uint32_t> grid = blendGridPixels();
    // Parallel arrays: one index names one pair in both. Crossing 28 words with themselves gives
    // 784 pairs, the source changing slowest.
    std::vector<uint32_t> sources, destinations;
    for (uint32_t s : grid) {
        for (uint32_t d : grid) {
            sources.push_back(s);
            destinations.push_back(d);
        }
    }
    struct Case {
        const char* name;
        int32_t mode;
        cairo_operator_t op;
    } const cases[] = {
        {"multiply", kBlendMultiply, CAIRO_OPERATOR_MULTIPLY},
        {"screen", kBlendScreen, CAIRO_OPERATOR_SCREEN},
        {"overlay", kBlendOverlay, CAIRO_OPERATOR_OVERLAY},
        {"darken", kBlendDarken, CAIRO_OPERATOR_DARKEN},
        {"lighten", kBlendLighten, CAIRO_OPERATOR_LIGHTEN},
        {"difference", kBlendDifference, CAIRO_OPERATOR_DIFFERENCE},
        {"hardlight", kBlendHardlight, CAIRO_OPERATOR_HARD_LIGHT},
        {"add", kBlendAdd, CAIRO_OPERATOR_ADD},
        {"alpha", kBlendAlpha, CAIRO_OPERATOR_DEST_IN},
        {"erase", kBlendErase, CAIRO_OPERATOR_DEST_OUT},
        {"normal", kBlendNormal, CAIRO_OPERATOR_OVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> judged = cairoBlend(sources, destinations, c.op);
        // The blend works in place, so this run starts as the destinations and ends as the result;
        // the sources need a run of their own.
        std::vector<WidePixel> ours(sources.size()), source(sources.size());
        widePixelsFromArgb(ours.data(), destinations.data(), int32_t(ours.size()));
        widePixelsFromArgb(source.data(), sources.data(), int32_t(source.size()));
        // With false as the last argument the source run advances along with the destination, one
        // source pixel for each result.
        blendSpanWithMode(source.data(), ours.data(), int32_t(ours.size()), c.mode, false);
        std::vector<uint32_t> words(ours.size());
        argbFromWidePixels(words.data(), ours.data(), int32_t(ours.size()));
        int worst = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int difference = std::abs(int(words[i] >> shift & 0xff) - int(judged[i] >> shift & 0xff));
                if (difference > worst) {
                    worst = difference;
                    worstAt = i;
                }
            }
        }
        // The bound of 2 holds for each 8-bit channel, alpha included, and leaves room for
        // different rounding. Only the worst pair is printed, in hex.
        EXPECT_LE(worst, 2) << std::hex << "source " << sources[worstAt] << " over " << destinations[worstAt]
                            << ": " << words[worstAt] << " against " << judged[worstAt];

        // The single-pixel form agrees with the span form.
        for (size_t i = 0; i < sources.size(); i += 7) {
            // A step of 7 through rows of 28 pairs takes each source with four destinations, of
            // alphas 0, 1, 128 and 254. The wide values must be equal, with no tolerance, so both
            // forms have to round alike.
            WidePixel one = WidePixel::fromWord(destinations[i]);
            blendPixelWithMode(WidePixel::fromWord(sources[i]), one, c.mode);
            EXPECT_EQ(one.red, ours[i].red);
            EXPECT_EQ(one.alpha, ours[i].alpha);
        }
    }
}

uint32_t blendWords(uint32_t source, uint32_t destination, int32_t mode)
{
    // The destination pixel is also the output, so it is loaded first and packed back into a word
    // after the blend.
    WidePixel out = WidePixel::fromWord(destination);
    blendPixelWithMode(WidePixel::fromWord(source), out, mode);
    uint32_t word;
    argbFromWidePixels(&word, &out, 1);
    return word;
}

TEST(BlendModesTest, TheModesEdgeCases)
{
    struct Case {
        const char* what;
        uint32_t source, destination;
        int32_t mode;
        // Exact words, with no tolerance. Subtract lowers the colours but adds the alphas: 0x30 -
        // 0x10 is 0x20 while 0x40 + 0x10 is 0x50. Multiply keeps the uncovered share of the
        // destination: (128 * 191 + 32 * 128) / 255 is 111, or 0x6f.
        uint32_t expected;
    } const cases[] = {
        {"normal, opaque source", 0xff102030, 0x80808080, kBlendNormal, 0xff102030},
        {"normal, transparent source adds", 0x00050505, 0x80404040, kBlendNormal, 0x80454545},
        {"add saturates", 0x80c8c8c8, 0x80646464, kBlendAdd, 0xffffffff},
        {"subtract stops at 0", 0x80646464, 0x80323232, kBlendSubtract, 0xff000000},
        {"subtract", 0x10101010, 0x40303030, kBlendSubtract, 0x50202020},
        {"invert of opaque white over grey", 0xffffffff, 0xff404040, kBlendInvert, 0xffbfbfbf},
        {"invert, transparent source", 0x00000000, 0xff404040, kBlendInvert, 0xff404040},
        {"alpha, source alpha 0", 0x00000000, 0xff804020, kBlendAlpha, 0x00000000},
        {"erase, source alpha 255", 0xff000000, 0xff804020, kBlendErase, 0x00000000},
        {"erase, source alpha 0", 0x00000000, 0xc0804020, kBlendErase, 0xc0804020},
        {"opaque destination stays opaque", 0x40202020, 0xff808080, kBlendMultiply, 0xff6f6f6f},
        {"shader without a program is normal", 0x80404040, 0xff000000, kBlendShader, 0xff404040},
        {"layer is normal", 0x80404040, 0xff000000, kBlendLayer, 0xff404040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(blendWords(c.source, c.destination, c.mode), c.expected);
    }
    // Overlay tests the destination against half its alpha, hardlight the
    // source against half its own.
    EXPECT_EQ(blendWords(0x80100000, 0x80700000, kBlendOverlay) >> 16 & 0xff, 113u);
    // Red is 16 in the source and 112 in the destination, both at alpha 128. Twice 112 exceeds
    // 128, so overlay takes its screen-like branch and gives 113; twice 16 does not, so hardlight
    // takes the multiplying one: (2 * 16 * 112 + 16 * 127 + 112 * 127) / 255 is 77.
    EXPECT_EQ(blendWords(0x80100000, 0x80700000, kBlendHardlight) >> 16 & 0xff, 77u);
}

TEST(BlendModesTest, ConstantSourceSpans)
{
    std::vector<WidePixel> run(5, WidePixel{10, 20, 30, 255});
    const WidePixel half{0, 0, 64, 128};
    // The true makes the single pixel serve all five destinations; with false the span would need
    // five source pixels behind this address. Red becomes 64 + 15 = 79.
    blendSpanWithMode(&half, run.data(), 5, kBlendNormal, true);
    for (const WidePixel& p : run) {
        EXPECT_EQ(p.red, 64 + ((30 * 128) >> 8));
        EXPECT_EQ(p.alpha, 255);
    }
    std::vector<WidePixel> screened(3, WidePixel{0, 0, 100, 255});
    blendSpanWithMode(&half, screened.data(), 3, kBlendScreen, true);
    // Adding the sum's own high byte and 1 before the shift divides by 255, rounding down: 35420
    // becomes 35559 >> 8, which is 138. Looking at the last pixel shows that the constant source
    // lasts to the end of the run.
    EXPECT_EQ(screened[2].red, (255 * 64 + 100 * (255 - 64) + ((255 * 64 + 100 * 191) >> 8) + 1) >> 8);
}

} // namespace
} // namespace coreplayer
