// Shaping throughput: placeGlyphs over 1,000-character paragraphs against
// hb_shape on the same font and text. Each iteration sets its buffer up on
// both sides: ours is filled, analysed (levels, clusters, scripts) and
// placed; HarfBuzz's is filled, given its segment properties and shaped.

#include "ShapingBenchSupport.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"

namespace {

using namespace fontengine;

int32_t placeOnce(bench::ShapingCase* c)
{
    LayoutBuffer* buffer = bench::analyzedParagraph(c);
    const int32_t end = placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
    destroyLayoutBuffer(buffer);
    return end;
}

void ours(benchmark::State& state, bench::ShapingCase* c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(placeOnce(c));
    state.SetItemsProcessed(int64_t(state.iterations() * c->text.size()));
}

void harfBuzz(benchmark::State& state, bench::ShapingCase* c)
{
    for (auto _ : state)
        bench::shapeWithHarfBuzz(c);
    state.SetItemsProcessed(int64_t(state.iterations() * c->text.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (bench::ShapingCase& c : bench::shapingCases()) {
        bench::openShapingCase(&c);
        const bench::LayoutFootprint footprint = bench::measureLayout(&c, placeOnce);
        std::printf("%-12s %.1f bytes per character at the peak of a placement (HarfBuzz's buffer: %zu); "
                    "%.1f KB derived once from the font\n",
                    c.name, footprint.peakBytesPerCharacter, sizeof(hb_glyph_info_t) + sizeof(hb_glyph_position_t),
                    double(footprint.derivedBytes) / 1024);
        bench::registerPair(std::string(c.name) + "/ours", ours, std::string(c.name) + "/harfbuzz", harfBuzz, 0, &c);
    }
    bench::runWithRatios({"/ours", "/harfbuzz", "HarfBuzz time / our time (placeGlyphs against hb_shape)", true, 20,
                          "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
