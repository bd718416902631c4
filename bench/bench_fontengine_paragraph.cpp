// A whole paragraph laid out per 1,000 characters: appendText, analyzeText,
// analyzeBreaks, placeGlyphs, breakLine per 400-pixel line and recordLine,
// against hb_shape plus ICU's line break iterator over the same text, the
// least any layout does. Goal: within 3x. Peak bytes per character printed.

#include <unicode/ubrk.h>

#include "ShapingBenchSupport.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"

namespace {

using namespace fontengine;

// Lays out a paragraph from text to recorded lines in placeOnce, which serves both the memory
// measurement in main and the timed loop. Every call builds a new buffer and destroys it; only the
// justifier rules are kept between calls. The steps depend on their order: break analysis, glyph
// placement, then breaking and recording line by line. The other side shapes the text and lists
// its break opportunities, without fitting lines to a width.
constexpr int32_t kLineWidth = 400 * kLayoutUnit;

// The rules are created on the first call and shared by all later ones. They have a client of
// their own, so their memory is not charged to the client of a shaping case. The client is
// declared first because creating the rules needs it.
JustifierRules* englishRules()
{
    static bench::MeasuringClient client;
    int32_t error = 0;
    static JustifierRules* rules = createSpaceJustifierRules(&client, &error, parseLanguageTag("en", 2));
    return rules;
}

int32_t placeOnce(bench::ShapingCase* c)
{
    JustifierRules* rules = englishRules();
    LayoutBuffer* buffer = bench::analyzedParagraph(c);
    analyzeBreaks(buffer, 0, buffer->count(), rules);
    // From here on the returned end bounds the text, since placement can leave a different number
    // of elements than there were characters.
    int32_t end = placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
    const int32_t values[2] = {0, 0};
    int32_t lines = 0;
    // An error in the buffer ends the loop early. lines goes up in the loop header, so a line left
    // through the break below is not counted.
    for (int32_t start = 0; start < end && buffer->error() == 0; ++lines) {
        LineBreakResult line{};
        // end is taken anew from each call; the previous value may no longer match the buffer once
        // a line has been broken.
        end = breakLine(buffer, start, end, kLineWidth, true, 0, rules, nullptr, nullptr, nullptr, &line);
        // Without progress the loop would try the same line for ever.
        if (line.nextLineStart == start)
            break;
        // The line's content can end before the next line starts, so both positions are passed.
        // Each recording is freed at once, and the peak never includes more than one.
        freeRecording(&c->client, recordLine(buffer, start, line.contentEnd, line.nextLineStart, values));
        start = line.nextLineStart;
    }
    destroyLayoutBuffer(buffer);
    return lines;
}

void ours(benchmark::State& state, bench::ShapingCase* c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(placeOnce(c));
    state.SetItemsProcessed(int64_t(state.iterations() * c->text.size()));
}

void harfBuzzAndIcu(benchmark::State& state, bench::ShapingCase* c)
{
    for (auto _ : state) {
        bench::shapeWithHarfBuzz(c);
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* lines = ubrk_open(UBRK_LINE, "en", reinterpret_cast<const UChar*>(c->text.data()),
                                          int32_t(c->text.size()), &status);
        int32_t count = 0;
        // Counts boundaries, including the one at 0, so that the iteration has a result to use.
        for (int32_t at = ubrk_first(lines); at != UBRK_DONE; at = ubrk_next(lines))
            ++count;
        ubrk_close(lines);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * c->text.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // c must be a reference: its address is registered here and used after this loop, when
    // runWithRatios runs the benchmarks.
    for (bench::ShapingCase& c : bench::shapingCases()) {
        bench::openShapingCase(&c);
        // Measured once per case, ahead of the timed runs; result is the line count returned by
        // placeOnce.
        const bench::LayoutFootprint footprint = bench::measureLayout(&c, placeOnce);
        std::printf("%-12s %d lines, %.1f bytes per character at the peak; %.1f KB derived once from the font\n",
                    c.name, footprint.result, footprint.peakBytesPerCharacter, double(footprint.derivedBytes) / 1024);
        bench::registerPair(std::string(c.name) + "/ours", ours, std::string(c.name) + "/hb+icu", harfBuzzAndIcu, 0,
                            &c);
    }
    bench::runWithRatios({"/ours", "/hb+icu",
                          "HarfBuzz+ICU time / our time (whole paragraph against hb_shape + line breaks)", true, 20,
                          "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
