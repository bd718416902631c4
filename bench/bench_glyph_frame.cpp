// A warm frame of 5,000 glyphs of DejaVu Sans at 12 px into a 1024 × 768
// ARGB surface. Ours records each glyph (pen snapping, the request), takes
// its image from the renderer's image cache and composites the run row by
// row; cairo shows the same glyphs at the same pens with its FreeType face
// and glyph cache into a surface of the same size. The renderer-lock hold
// time per frame is reported beside ours.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <cairo-ft.h>
#include <cairo.h>

#include "BenchSupport.h"
#include "GlyphBenchSupport.h"
#include "player/render/raster/GlyphRowPainter.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/text/glyph/CSMEntry.h"
#include "player/text/glyph/GlyphRecordRules.h"
#include "player/text/glyph/Glyphfield.h"
#include "vm/gc/TMutex.h"

namespace {

using namespace coreplayer;

// Draws one prepared text with two renderers and compares the frame times. layOutText fills the
// shared gText with glyph indices and pens, which both sides read. On our side recordRun turns
// each entry into a cached image in a GlyphRunList and compositeRun blends that list into the
// surface; the cairo side hands the same glyphs over in one call. Each side draws the text once
// before its loop, so glyph images exist when timing starts. The images of a run are reference
// counted and go back to the renderer when the list is cleared.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kGlyphs = 5000;
// At 20 twips to the pixel this is 12 px.
constexpr int32_t kSizeTwips = 240;
constexpr float kLineHeight = 15.0f;

// The renderer lock, summing how long it is held from outermost lock to
// unlock.
class TimedLock final : public TVgc::TMutex {
public:
    // The depth is changed only while the mutex is held, so it needs no protection of its own.
    // With two nested locks, the first lock starts the clock and the second unlock stops it; the
    // inner pair leaves it alone.
    void lock() override
    {
        TMutex::lock();
        if (m_depth++ == 0)
            m_since = std::chrono::steady_clock::now();
    }
    void unlock() override
    {
        // The time is added before the mutex is released, since another thread could overwrite
        // m_since afterwards.
        if (--m_depth == 0)
            held += std::chrono::steady_clock::now() - m_since;
        TMutex::unlock();
    }

    std::chrono::steady_clock::duration held{};

private:
    int32_t m_depth = 0;
    std::chrono::steady_clock::time_point m_since;
};

struct PlacedGlyph {
    FT_UInt index;
    float x;
    float y;
};

FT_Library gLibrary = nullptr;
FT_Face gFace = nullptr;
std::vector<PlacedGlyph> gText;

void layOutText()
{
    if (FT_Init_FreeType(&gLibrary) != 0 || FT_New_Face(gLibrary, VYR_BENCH_DEJAVU_SANS, 0, &gFace) != 0) {
        std::fprintf(stderr, "cannot open %s (fonts-dejavu-core)\n", VYR_BENCH_DEJAVU_SANS);
        std::exit(1);
    }
    // FreeType takes the size in 1/64 point: 240 / 20 * 64 = 768, or 12 points, which at 72 dpi is
    // 12 pixels. A width of 0 means the same as the height.
    FT_Set_Char_Size(gFace, 0, kSizeTwips / 20 * 64, 72, 72);
    const char* prose = "Sphinx of black quartz, judge my vow. The five boxing wizards jump quickly! 0123456789 ";
    float x = 2.0f, y = 14.0f;
    // i counts characters and runs on through repeats of the prose, while the end is decided by
    // the glyphs stored. Spaces move the pen but are not stored, so there are exactly 5,000
    // entries.
    for (size_t i = 0; int32_t(gText.size()) < kGlyphs; ++i) {
        const char code = prose[i % std::strlen(prose)];
        const FT_UInt index = FT_Get_Char_Index(gFace, FT_ULong(code));
        FT_Load_Glyph(gFace, index, FT_LOAD_NO_HINTING);
        // linearHoriAdvance is the unhinted advance in 16.16 fixed point, so pens fall on
        // fractions of a pixel.
        const float advance = float(gFace->glyph->linearHoriAdvance) / 65536.0f;
        if (x + advance > kWidth - 2) {
            x = 2.0f;
            y += kLineHeight;
        }
        if (code != ' ')
            gText.push_back({index, x, y});
        x += advance;
    }
}

// Holds just a glyph index, so making one per glyph costs little; FreeType is asked for the
// outline only if buildOutline is called.
class FreeTypeSource final : public GlyphOutlineSource {
public:
    explicit FreeTypeSource(FT_UInt index) : m_index(index) {}
    std::unique_ptr<GlyphOutline> buildOutline() override
    {
        auto outline = std::make_unique<GlyphOutline>(bench::freeTypeGlyphOutline(gFace, m_index));
        // The renderer's outlines have y up, as its pens do.
        for (GlyphPoint& p : outline->points) {
            p.y = -p.y;
            p.cy = -p.cy;
        }
        // Negating y swaps the roles of the bounds, and the old ymin is saved because it is
        // overwritten first. Bounds of -9 and 3 become -3 and 9.
        const float top = outline->ymin;
        outline->ymin = -outline->ymax;
        outline->ymax = -top;
        return outline;
    }
    bool keepsOutline() const override { return true; }

private:
    FT_UInt m_index;
};

// Entries hold one reference to their images, given back when the run is cleared.
class RendererImages final : public GlyphImageFetcher {
public:
    explicit RendererImages(Glyphfield& renderer) : m_renderer(renderer) {}
    // The image was already stored in the entry by recordRun, so nothing is looked up during
    // compositing.
    GlyphRunImage imageFor(GlyphEntry& entry) override { return entry.image; }
    void releaseImages(GlyphEntry* entries, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i) {
            m_renderer.releaseGlyphImage(static_cast<GlyphImage*>(const_cast<void*>(entries[i].image.handle)));
            // Cleared after the release so that the entry no longer names an image whose reference
            // has been given back.
            entries[i].image = {};
        }
    }

private:
    Glyphfield& m_renderer;
};

void recordRun(Glyphfield& renderer, GlyphRunList& list)
{
    // Gives back the references of the previous run before new ones are taken.
    list.clear();
    for (const PlacedGlyph& glyph : gText) {
        GlyphRecordInputs inputs;
        inputs.penX = glyph.x;
        inputs.penY = glyph.y;
        inputs.gridFit = 1;
        inputs.sizeTwips = kSizeTwips;
        inputs.currentSwfVersion = inputs.movieSwfVersion = 10;
        inputs.outsideCutoff = CSMEntry::kFallback.outsideCutoff;
        inputs.insideCutoff = CSMEntry::kFallback.insideCutoff;
        // Adjusts the pen in the inputs, so it has to come before glyphRenderRequest reads them.
        snapPen(inputs.penX, inputs.penY, inputs.angle, inputs.gridFit, false);
        GlyphImageOrder order;
        order.request = glyphRenderRequest(inputs);
        // One constant identity is enough because there is a single face; the glyph code tells the
        // images apart.
        order.fontIdentity = 1;
        order.glyphCode = glyph.index;
        order.currentSwfVersion = order.movieSwfVersion = 10;
        order.useImageCache = true;
        FreeTypeSource source(glyph.index);
        const GlyphImageResult result = renderer.renderGlyphImage(order, source);
        // A glyph without an image adds no entry, so there is nothing to release for it later.
        if (!result.image)
            continue;
        GlyphEntry entry;
        entry.xmin = result.left;
        entry.xmax = result.right;
        entry.ymin = result.top;
        entry.ymax = result.bottom;
        entry.color = 0xff000000;
        // The handle carries the reference that RendererImages::releaseImages returns; the
        // remaining fields describe the pixels for the painter.
        entry.image = {result.image, result.image->pixels, result.image->width, result.image->height};
        list.appendEntry(entry, 0);
    }
}

// Each of the 768 rows is widened, blended and packed again, whether or not a glyph touches it, so
// that conversion is part of the frame time.
void compositeRun(GlyphRunList& list, std::vector<uint32_t>& surface)
{
    GlyphRowPainter painter(list);
    std::vector<WidePixel> row(kWidth);
    for (int32_t y = 0; y < kHeight; ++y) {
        uint32_t* pixels = &surface[size_t(y) * kWidth];
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = WidePixel::fromWord(pixels[x]);
        painter.compositeGrey(y, 0, kWidth, row.data());
        for (int32_t x = 0; x < kWidth; ++x) {
            const WidePixel& p = row[size_t(x)];
            // Channels must not exceed 255 here, or their high bits would run into the
            // neighbouring channel. Opaque black packs to 0xff000000.
            pixels[x] = uint32_t(p.alpha) << 24 | uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
        }
    }
}

void glyphfieldFrame(benchmark::State& state)
{
    // Declared first so that it is destroyed last: the renderer uses the lock, and the list
    // returns its images through the renderer.
    TimedLock lock;
    const auto renderer = Glyphfield::create(lock, 10);
    RendererImages images(*renderer);
    GlyphRunList list(&images);
    std::vector<uint32_t> surface(size_t(kWidth) * kHeight, 0xffffffff);
    recordRun(*renderer, list);
    // Drops the time the first run spent holding the lock, so the counter describes frames with a
    // filled cache.
    lock.held = {};
    int64_t frames = 0;
    for (auto _ : state) {
        recordRun(*renderer, list);
        compositeRun(list, surface);
        ++frames;
    }
    // Returns the last run's images while the renderer still exists.
    list.clear();
    state.counters["lock us/frame"] =
        double(std::chrono::duration_cast<std::chrono::microseconds>(lock.held).count()) / double(frames);
}

void cairoFrame(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(gFace, FT_LOAD_NO_HINTING);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, kSizeTwips / 20.0);
    std::vector<cairo_glyph_t> glyphs;
    for (const PlacedGlyph& glyph : gText)
        glyphs.push_back({glyph.index, glyph.x, glyph.y});
    cairo_set_source_rgb(cr, 0, 0, 0);
    // An unmeasured first drawing fills cairo's glyph cache, as the extra recordRun does on our
    // side.
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    for (auto _ : state) {
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        // Makes cairo complete any pending drawing to the surface within the measured time.
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_font_face_destroy(face);
    cairo_surface_destroy(surface);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::BenchCollector collector;
    // Has to precede the benchmarks, since both read gText and gFace; it ends the program if the
    // font cannot be opened.
    layOutText();
    bench::registerPair("glyphfield/frame", glyphfieldFrame, "cairo/frame", cairoFrame, 0);
    bench::runWithRatios({"glyphfield", "cairo", "Warm frame time over cairo's (goal: at most 1.5)", false, 20, nullptr});
    return 0;
}
