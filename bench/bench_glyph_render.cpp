// The distance-field rasterizer against FreeType: every glyph of DejaVu Sans
// rendered at 12, 24, 48 and 96 pixels, ours from outlines normalised once
// (GlyphfieldContext::renderGlyph into a new glyph image), FreeType's
// loading and rendering the same glyphs unhinted in grey. FreeType's own
// distance-field renderer ("sdf") is timed beside them, and each side's
// peak work memory per glyph is reported: FreeType's from its memory
// callbacks, ours from the sizes of its distance and sign buffers.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include "BenchSupport.h"
#include "GlyphBenchSupport.h"
#include "player/text/glyph/CSMEntry.h"
#include "player/text/glyph/GlyphImage.h"
#include "player/text/glyph/GlyphfieldContext.h"

namespace {

using namespace coreplayer;

// FreeType's allocations, with the peak of what is live.
struct CountedMemory {
    // Bytes live as FreeType asked for them; the size header in front of each block is not
    // counted.
    size_t live = 0;
    // Only ever raised here; freeTypeCase lowers it back to live before each render.
    size_t peak = 0;

    static void* allocate(FT_Memory memory, long size)
    {
        auto* self = static_cast<CountedMemory*>(memory->user);
        // FreeType's free callback gets a pointer but no size, so each block starts with a size_t
        // holding its length. A request of 100 bytes takes 108 from malloc where size_t has 8
        // bytes, and 100 are counted.
        auto* block = static_cast<size_t*>(std::malloc(size_t(size) + sizeof(size_t)));
        if (!block)
            return nullptr;
        *block = size_t(size);
        self->live += size_t(size);
        self->peak = std::max(self->peak, self->live);
        // The caller gets the address just past the header; release and resize step back by one
        // size_t to find it.
        return block + 1;
    }
    static void release(FT_Memory memory, void* at)
    {
        if (!at)
            return;
        auto* self = static_cast<CountedMemory*>(memory->user);
        size_t* block = static_cast<size_t*>(at) - 1;
        self->live -= *block;
        std::free(block);
    }
    // The old block stays live until its bytes are copied, so both count towards the peak: growing
    // 100 bytes to 300 takes live from 100 to 400 and then down to 300. On failure the old block
    // is left as it was, as with realloc.
    static void* resize(FT_Memory memory, long, long size, void* at)
    {
        void* fresh = allocate(memory, size);
        if (fresh && at) {
            const size_t old = *(static_cast<size_t*>(at) - 1);
            std::memcpy(fresh, at, std::min(old, size_t(size)));
            release(memory, at);
        }
        return fresh;
    }
};

CountedMemory gCounted;
// FreeType keeps this pointer for the library's whole life, hence the static storage.
FT_MemoryRec_ gMemory{&gCounted, CountedMemory::allocate, CountedMemory::release, CountedMemory::resize};
FT_Library gLibrary = nullptr;
FT_Face gFace = nullptr;
GlyphfieldContext* gContext = nullptr;
std::vector<std::unique_ptr<GlyphfieldOutline>> gOutlines;

// Fills the globals both cases read, so it has to run before any benchmark does.
void openFont()
{
    if (FT_New_Library(&gMemory, &gLibrary) != 0)
        std::exit(1);
    // FT_New_Library registers no modules, unlike FT_Init_FreeType; without this call there would
    // be no font driver to open the face and no renderer.
    FT_Add_Default_Modules(gLibrary);
    if (FT_New_Face(gLibrary, VYR_BENCH_DEJAVU_SANS, 0, &gFace) != 0) {
        std::fprintf(stderr, "cannot open %s (fonts-dejavu-core)\n", VYR_BENCH_DEJAVU_SANS);
        std::exit(1);
    }
    gContext = GlyphfieldContext::create(nullptr);
    for (FT_Long index = 0; index < gFace->num_glyphs; ++index) {
        const GlyphOutline outline = bench::freeTypeGlyphOutline(gFace, FT_UInt(index));
        // A blank glyph such as the space has no contour to draw. freeTypeCase leaves glyphs out
        // by the same limit of two points.
        if (outline.points.size() < 2)
            continue;
        if (auto normalised = gContext->normalizeOutline(&outline))
            gOutlines.push_back(std::move(normalised));
    }
}

// The pen lies at a fraction of a pixel and coincides with the centre; only the font size differs
// between cases.
GlyphRenderRequest requestAt(float size)
{
    GlyphRenderRequest request;
    request.penX = request.centreX = 10.25f;
    request.penY = request.centreY = -20.5f;
    request.fontSize = size;
    request.outsideCutoff = CSMEntry::kFallback.outsideCutoff;
    request.insideCutoff = CSMEntry::kFallback.insideCutoff;
    request.filterFlag = 1;
    request.fringeStrength = 0.5f;
    return request;
}

void glyphfieldCase(benchmark::State& state, float size)
{
    const GlyphRenderRequest request = requestAt(size);
    size_t peakWork = 0;
    size_t glyphs = 0;
    for (auto _ : state) {
        for (const auto& outline : gOutlines) {
            GlyphRenderTransform transform;
            GlyphPlacement placement;
            GlyphSnapRecord snap;
            float advance[4];
            // Placement comes first: it yields the transform renderGlyph needs and the width and
            // height the image is created with. The advance and the snap record are not read
            // afterwards.
            gContext->placeOutline(*outline, request, transform, placement, advance, snap, true);
            // Creating and releasing the image both fall inside the measured loop.
            GlyphImage* image = createGlyphImage(GlyphImage::kCoverage, placement.width, placement.height, 12);
            gContext->renderGlyph(outline.get(), transform, image);
            benchmark::DoNotOptimize(image->pixels[0]);
            // A float and a sign byte per sample.
            peakWork = std::max(peakWork, size_t(placement.width) * placement.height * 5);
            releaseGlyphImage(image);
            ++glyphs;
        }
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
    state.counters["peak work bytes"] = double(peakWork);
}

void freeTypeCase(benchmark::State& state, float size, FT_Render_Mode mode)
{
    // The size is in 26.6 fixed point, so 12 pixels become 768; at 72 dpi one point is one pixel,
    // and a width of 0 means the same as the height.
    FT_Set_Char_Size(gFace, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
    size_t glyphs = 0;
    size_t peakWork = 0;
    for (auto _ : state) {
        for (FT_Long index = 0; index < gFace->num_glyphs; ++index) {
            if (FT_Load_Glyph(gFace, FT_UInt(index), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
                || gFace->glyph->outline.n_points < 2)
                continue;
            const size_t before = gCounted.live;
            // Restarting the peak after the load keeps the outline's own memory out of the figure.
            // As the peak starts at before and can only rise, the subtraction below cannot wrap.
            gCounted.peak = before;
            FT_Render_Glyph(gFace->glyph, mode);
            benchmark::DoNotOptimize(gFace->glyph->bitmap.buffer);
            peakWork = std::max(peakWork, gCounted.peak - before);
            ++glyphs;
        }
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
    state.counters["peak work bytes"] = double(peakWork);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    openFont();
    for (const float size : {12.0f, 24.0f, 48.0f, 96.0f}) {
        const std::string at = std::to_string(int(size)) + "px";
        using Case = std::function<void(benchmark::State&)>;
        // The size is captured by value, since the cases run after this loop has ended.
        bench::registerPair("glyphfield/" + at, Case([size](benchmark::State& s) { glyphfieldCase(s, size); }),
                            "freetype_grey/" + at,
                            Case([size](benchmark::State& s) { freeTypeCase(s, size, FT_RENDER_MODE_NORMAL); }), 0);
        benchmark::RegisterBenchmark(("freetype_sdf/" + at).c_str(), [size](benchmark::State& s) {
            freeTypeCase(s, size, FT_RENDER_MODE_SDF);
        })->Repetitions(3)->DisplayAggregatesOnly(true);
    }
    // The names given here are the parts before the slash in the names registered above.
    bench::runWithRatios({{"glyphfield", "freetype_grey", "Glyphfield time over FreeType grey (goal: at most 1.5)",
                           false, 24, nullptr},
                          {"glyphfield", "freetype_sdf", "Glyphfield time over FreeType sdf", false, 24, nullptr}});
    return 0;
}
