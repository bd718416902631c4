// Glyph runs painted from pre-rendered images: the list kept in row order
// with shared settings, the glyphs of a row gathered again only outside
// their window, grey and LCD images composited over spans (phases, skip
// words, gamma), the luminance classes and coverage curves, and bands
// painted on several threads giving the pixels of one.

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "player/render/raster/GlyphGammaTables.h"
#include "player/render/raster/GlyphRowPainter.h"
#include "player/render/raster/GlyphRunList.h"

namespace coreplayer {
namespace {

// A glyph image's pixels the test owns.
struct TestImage {
    uint16_t width;
    uint16_t height;
    std::vector<uint8_t> pixels;

    // The view borrows the pixel buffer and uses this object's address as its first member. The
    // image must therefore outlive the lists that refer to it, and its pixels must not be resized
    // after a view is taken.
    GlyphRunImage view() const { return {this, pixels.data(), width, height}; }
};

// Grey images hold one coverage byte per pixel without padding between rows, so the buffer is
// exactly width times height.
TestImage greyImage(uint16_t width, uint16_t height, uint8_t coverage)
{
    return {width, height, std::vector<uint8_t>(size_t(width) * height, coverage)};
}

// LCD words of one row, little-endian.
TestImage lcdImage(const std::vector<uint32_t>& words)
{
    // The width counts words, one per pixel, so a word that carries a skip count still takes up a
    // column. 0x00102030 is stored as the bytes 30, 20, 10, 00.
    TestImage image{uint16_t(words.size()), 1, {}};
    for (const uint32_t w : words)
        for (int32_t b = 0; b < 4; ++b)
            image.pixels.push_back(uint8_t(w >> (8 * b)));
    return image;
}

// The upper bounds are exclusive: a 4 pixel wide image at x 10 covers columns 10 to 13 and has
// xmax 14. Phase, gamma and noFetch keep their defaults unless the caller changes them before
// adding the entry.
GlyphEntry entryAt(int32_t x, int32_t y, const TestImage& image, uint32_t color = 0xff000000)
{
    GlyphEntry e;
    e.xmin = x;
    e.xmax = x + image.width;
    e.ymin = y;
    e.ymax = y + image.height;
    e.color = color;
    e.image = image.view();
    return e;
}

using Row = std::vector<WidePixel>;

Row row(int32_t width, WidePixel fill = {}) { return Row(size_t(width), fill); }

// The three colour channels get the same level, so the order of WidePixel's members does not
// matter here.
WidePixel opaque(uint16_t level) { return {level, level, level, 255}; }

// Fixes the class thresholds and the curves' values at sample points, then checks the order within
// and between the curves for all coverages.
TEST(GlyphRunTest, LuminanceClassesAndCoverageCurves)
{
    const struct {
        uint32_t rgb;
        // Neighbouring values mark where a class changes: blue 0xfe is still class 1 and 0xff is
        // 2, and with green and blue full, red 0x54 gives 6 and 0x55 gives 7. Full green alone
        // raises the class more than full red, and red more than blue.
        int32_t expected;
    } classes[] = {{0x000000, 1}, {0x0000fe, 1}, {0x0000ff, 2}, {0xff0000, 3}, {0x00ff00, 5},
                   {0x00ffff, 6}, {0x54ffff, 6}, {0x55ffff, 7}, {0xffffff, 7}};
    for (const auto& c : classes)
        EXPECT_EQ(textLuminanceClass(c.rgb), c.expected) << std::hex << c.rgb;

    const uint8_t samples[] = {1, 16, 32, 64, 128, 192, 224, 255};
    const uint8_t table[7][8] = {{1, 9, 18, 38, 82, 138, 176, 255},   {1, 10, 20, 42, 90, 149, 187, 255},
                                 {1, 15, 29, 59, 120, 183, 217, 255}, {2, 21, 39, 73, 136, 197, 227, 255},
                                 {3, 26, 47, 82, 145, 202, 229, 255}, {4, 33, 55, 92, 154, 207, 232, 255},
                                 {7, 42, 65, 103, 162, 212, 234, 255}};
    // Classes run from 1 to 7 while the table's rows start at 0, hence the c - 1.
    for (int32_t c = 1; c <= 7; ++c) {
        for (int32_t s = 0; s < 8; ++s)
            EXPECT_EQ(glyphCoverageCurve(c, samples[s]), table[c - 1][s]) << "class " << c << " at " << int(samples[s]);
        EXPECT_EQ(glyphCoverageCurve(c, 0), 0);
        // Coverage must never fall as the input rises, and a higher class must never give less
        // than the one below it. Class 1 is compared with itself, because class 0 is the encoding
        // table and outside this order: at 128 it gives 174, above even class 7 with 162.
        for (int32_t k = 1; k < 256; ++k) {
            ASSERT_GE(glyphCoverageCurve(c, uint8_t(k)), glyphCoverageCurve(c, uint8_t(k - 1))) << c << " at " << k;
            ASSERT_GE(glyphCoverageCurve(c, uint8_t(k)), glyphCoverageCurve(c - 1 > 0 ? c - 1 : 1, uint8_t(k)));
        }
    }
    // round(255 (128 / 255)^1.8) and round(255 (128 / 255)^(1 / 1.8)).
    EXPECT_EQ(glyphGammaDecode(128), 74);
    EXPECT_EQ(glyphGammaEncode(128), 174);
    EXPECT_EQ(glyphCoverageCurve(0, 128), 174) << "class 0 is the encoding table";
}

// The glyphs come in on rows 10, 4, 10, 4 with alternating settings. Comparing new settings only
// with the last ones added would store four sets, so a count of two shows that earlier ones are
// found again.
TEST(GlyphRunTest, EntriesKeepRowOrderAndShareSettings)
{
    const TestImage image = greyImage(2, 2, 255);
    GlyphRunList list;
    GlyphRunSettings thin;
    GlyphRunSettings bold;
    bold.words[2] = 0.75f;
    list.addGlyph(entryAt(0, 10, image), thin);
    list.addGlyph(entryAt(5, 4, image), bold);
    list.addGlyph(entryAt(9, 10, image), thin);
    list.addGlyph(entryAt(3, 4, image), bold);
    EXPECT_EQ(list.settingsCount(), 2);
    std::vector<int32_t> order;
    // The keys are what is sorted. Their indexes refer to the entries in the order they were
    // added, which is why entry(1) below is still the second glyph.
    for (const GlyphRunList::RowKey& key : list.keys())
        order.push_back(key.index);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 0, 2})) << "by first row, equal rows as they came";
    EXPECT_EQ(list.entry(1).settingsIndex, 1);
    EXPECT_EQ(list.entry(2).settingsIndex, 0);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.keys().empty());
}

// The window is the range of rows for which the gathered glyphs stay valid. It ends where the next
// glyph starts, not where a gathered one ends: from row 3 it reaches to 20 although both glyphs
// are over by row 6.
TEST(GlyphRunTest, RowsAreGatheredAgainOnlyOutsideTheirWindow)
{
    const TestImage tall = greyImage(2, 6, 255);
    const TestImage flat = greyImage(2, 1, 255);
    GlyphRunList list;
    list.addGlyph(entryAt(0, 0, tall), {});
    list.addGlyph(entryAt(4, 3, flat), {});
    list.addGlyph(entryAt(8, 20, flat), {});
    GlyphRowPainter painter(list);
    painter.selectRow(0);
    EXPECT_EQ(painter.visibleCount(), 1);
    EXPECT_EQ(painter.windowStart(), 0);
    EXPECT_EQ(painter.windowEnd(), 3);
    // Rows 1 and 2 lie inside the window from 0 to 3, so the count of gatherings stays at one.
    painter.selectRow(1);
    painter.selectRow(2);
    EXPECT_EQ(painter.rebuilds(), 1);
    painter.selectRow(3);
    EXPECT_EQ(painter.visibleCount(), 2);
    EXPECT_EQ(painter.windowEnd(), 20);
    EXPECT_EQ(painter.rebuilds(), 2);
    // The remaining glyph covers row 20 only, yet it counts at row 21. visibleCount() tells what
    // was gathered for the window, not what draws on the selected row.
    painter.selectRow(21);
    EXPECT_EQ(painter.visibleCount(), 1) << "the first two ended";
    EXPECT_EQ(painter.windowEnd(), GlyphRowPainter::kNoRow);
    // The window now starts beyond row 2, so the painter has to gather again from the beginning.
    // This is the fourth gathering, after those for rows 0, 3 and 21.
    painter.selectRow(2);
    EXPECT_EQ(painter.visibleCount(), 1) << "moving up starts over";
    EXPECT_EQ(painter.rebuilds(), 4);

    // The one-row glyph draws on its row only.
    for (int32_t y = 0; y < 8; ++y) {
        // On rows 4 to 7 the flat glyph can still be among the gathered ones, so compositing has
        // to check its rows itself. Column 4 is outside the tall glyph, and full coverage 255
        // gives alpha 254, one less.
        Row span = row(8);
        painter.compositeGrey(y, 0, 8, span.data());
        EXPECT_EQ(span[4].alpha, y == 3 ? 254 : 0) << "row " << y;
    }
}

// The first pixel of a span stands for column x0, so a span that starts inside the glyph must
// start reading inside the image row. From x0 12 the first coverage is 30, giving alpha 29.
TEST(GlyphRunTest, GreySpansCompositeFromTheirColumn)
{
    // Coverage rising by column, rows bottom first: the top row is 10x.
    TestImage image{4, 2, {1, 2, 3, 4, 10, 20, 30, 40}};
    GlyphRunList list;
    list.addGlyph(entryAt(10, 0, image, 0xff000000), {});
    GlyphRowPainter painter(list);
    struct Case {
        const char* name;
        int32_t row;
        int32_t x0;
        int32_t x1;
        // One alpha per pixel of the buffer, each the coverage less one, so the bottom row's
        // coverage of 1 leaves 0.
        std::vector<int32_t> alphas;
    };
    const Case cases[] = {
        {"whole top row", 0, 8, 16, {0, 0, 9, 19, 29, 39, 0, 0}},
        {"bottom row", 1, 10, 14, {0, 1, 2, 3}},
        {"starting inside", 0, 12, 16, {29, 39, 0, 0}},
        {"ending inside", 0, 9, 12, {0, 9, 19}},
        {"right of the last span", 0, 32767, 32800, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row span = row(int32_t(c.alphas.size()));
        // In the last case the run is 33 columns long but the buffer holds two pixels. The case
        // relies on the painter writing nothing to the right of the glyph, which ends at column
        // 14.
        painter.compositeGrey(c.row, c.x0, c.x1, span.data());
        std::vector<int32_t> alphas;
        for (const WidePixel& p : span)
            alphas.push_back(p.alpha);
        EXPECT_EQ(alphas, c.alphas);
    }
}

// Without gamma the coverage is used as it is. With it, the way depends on what lies below: over
// opaque black, half coverage gives 173, one below the encoded 174, while over a transparent pixel
// the class curve applies. There 0x0701 gives 162 - 1 = 161 and 0x0101 gives 82 - 1 = 81.
TEST(GlyphRunTest, GreyBlendsLinearlyOrThroughGamma)
{
    const TestImage half = greyImage(1, 1, 128);
    const TestImage full = greyImage(1, 1, 255);
    struct Case {
        const char* name;
        const TestImage& image;
        uint32_t color;
        // The high byte carries the luminance class. Black text given class 7 takes curve 7, so
        // the class comes from this field and not from the entry's colour.
        uint16_t gamma;
        WidePixel below;
        WidePixel expected;
    };
    const Case cases[] = {
        {"black on nothing", half, 0xff000000, 0, {}, {0, 0, 0, 127}},
        {"white on opaque black", full, 0xffffffff, 0, opaque(0), {254, 254, 254, 255}},
        {"white at half through gamma", half, 0xffffffff, 0x0701, opaque(0), {173, 173, 173, 255}},
        {"translucent below takes the class curve", half, 0xff000000, 0x0701, {0, 0, 0, 0}, {0, 0, 0, 161}},
        {"dark class on translucent", half, 0xff000000, 0x0101, {0, 0, 0, 0}, {0, 0, 0, 81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphRunList list;
        GlyphEntry entry = entryAt(0, 0, c.image, c.color);
        entry.gamma = c.gamma;
        list.addGlyph(entry, {});
        GlyphRowPainter painter(list);
        WidePixel pixel = c.below;
        painter.compositeGrey(0, 0, 1, &pixel);
        EXPECT_EQ(pixel.red, c.expected.red);
        EXPECT_EQ(pixel.green, c.expected.green);
        EXPECT_EQ(pixel.blue, c.expected.blue);
        EXPECT_EQ(pixel.alpha, c.expected.alpha);
    }
}

// A phase moves the coverages right by that many sub-pixels. With phase 1 the sequence 10 20 30 40
// 50 60 becomes 00 10 20, 30 40 50, 60 00 00, so a two pixel image reaches into a third pixel. A
// skip word leaves its own pixel and the counted ones after it untouched, whatever coverage their
// words hold.
TEST(GlyphRunTest, LcdPhasesAndSkipWords)
{
    // White text on opaque black, so each channel shows its coverage less one.
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        uint8_t phase;
        int32_t x0;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"phase 0", {0x00102030, 0x00405060}, 0, 0, {0x0f1f2f, 0x3f4f5f, 0}},
        {"phase 1 shifts a third", {0x00102030, 0x00405060}, 1, 0, {0x000f1f, 0x2f3f4f, 0x5f0000}},
        {"phase 2 shifts two thirds", {0x00102030, 0x00405060}, 2, 0, {0x00000f, 0x1f2f3f, 0x4f5f00}},
        {"starting inside, phase 1 takes red from the pixel before", {0x00102030, 0x00405060}, 1, 1, {0x2f3f4f, 0x5f0000}},
        {"a skip word of 3 passes 4 pixels", {0x03ffffff, 0x00ffffff, 0x00ffffff, 0x00ffffff, 0x00808080}, 0, 0,
         {0, 0, 0, 0, 0x7f7f7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestImage image = lcdImage(c.words);
        GlyphRunList list;
        GlyphEntry entry = entryAt(0, 0, image, 0xffffffff);
        entry.phase = c.phase;
        list.addGlyph(entry, {});
        GlyphRowPainter painter(list);
        // The span is as long as the expected list and not as the image, to leave room for the
        // pixel a phase spills into.
        Row span = row(int32_t(c.expected.size()), opaque(0));
        painter.compositeLcd(0, c.x0, c.x0 + int32_t(span.size()), span.data());
        std::vector<uint32_t> got;
        for (const WidePixel& p : span) {
            EXPECT_EQ(p.alpha, 255);
            got.push_back(uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue);
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Hands out the images by entry, counting, under its own lock.
class CountingFetcher final : public GlyphImageFetcher {
public:
    explicit CountingFetcher(const TestImage& image) : m_image(image) {}

    // Painters on different threads can ask for the same entry. The emptiness check and the store
    // happen under one lock, so the first caller stores the image in the shared entry and later
    // ones find it there.
    GlyphRunImage imageFor(GlyphEntry& entry) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (entry.image.empty()) {
            entry.image = m_image.view();
            ++fetches;
        }
        return entry.image;
    }
    void releaseImages(GlyphEntry* entries, int32_t count) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (int32_t i = 0; i < count; ++i) {
            // Counted before the image is cleared. Entries that were never given an image add
            // nothing, so the total can be compared with the number of fetches.
            released += entries[i].image.empty() ? 0 : 1;
            entries[i].image = {};
            entries[i].noFetch = 0;
        }
    }

    // The test reads the counters without the lock, which works because it does so after the
    // threads are joined, and reads the released count after the list is gone.
    int32_t fetches = 0;
    int32_t released = 0;

private:
    std::mutex m_lock;
    const TestImage& m_image;
};

// Paints the same 150 glyphs with one, two and four threads, each taking a band of rows, and
// expects identical pixels. Glyphs are seven rows high and can cross a band's border, so two
// painters may need the same image.
TEST(GlyphRunTest, BandsOnSeveralThreadsPaintThePixelsOfOne)
{
    constexpr int32_t kSide = 96;
    TestImage image{5, 7, {}};
    for (int32_t i = 0; i < 35; ++i)
        image.pixels.push_back(uint8_t(i * 7));
    std::vector<uint32_t> first;
    for (const int32_t workers : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        CountingFetcher fetcher(image);
        {
            // The inner scope ends the list's life before the released count is checked. The
            // fetcher is declared outside it because the list still calls it while being
            // destroyed.
            GlyphRunList list(&fetcher);
            for (int32_t i = 0; i < 150; ++i) {
                // The moduli keep the 5 by 7 glyphs wholly inside the surface, so each one is
                // reached by some band. The largest colour term, 149 * 0x010203, stays below 2^24
                // and leaves the alpha byte at 0xff.
                GlyphEntry entry = entryAt((i * 37) % (kSide - 5), (i * 53) % (kSide - 7), image,
                                           0xff000000 | uint32_t(i * 0x010203));
                // entryAt() has already filled in an image. It is removed so that the painters
                // must ask the fetcher.
                entry.image = {};
                entry.noFetch = i % 11 == 0 ? 1 : 0;
                entry.gamma = i % 3 == 0 ? uint16_t(0x0401) : 0;
                list.addGlyph(entry, {});
            }
            std::vector<WidePixel> surface(kSide * kSide, WidePixel{20, 40, 60, 255});
            std::vector<std::thread> threads;
            for (int32_t w = 0; w < workers; ++w) {
                // The band number is captured by value because the loop changes it while threads
                // run. The painter is local to the thread, since it keeps the window of its
                // current row. The list is shared, and the bands share no row of the surface.
                threads.emplace_back([&, w] {
                    GlyphRowPainter painter(list);
                    for (int32_t y = w * kSide / workers; y < (w + 1) * kSide / workers; ++y) {
                        painter.compositeGrey(y, 0, kSide / 2, &surface[size_t(y) * kSide]);
                        // Splitting the row at column 48 makes a glyph that crosses it continue
                        // from the middle of its image in the second call.
                        painter.compositeGrey(y, kSide / 2, kSide, &surface[size_t(y) * kSide + kSide / 2]);
                    }
                });
            }
            for (std::thread& t : threads)
                t.join();
            std::vector<uint32_t> pixels;
            for (const WidePixel& p : surface)
                pixels.push_back(uint32_t(p.alpha) << 24 | uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue);
            // The pass with one worker comes first and becomes the reference for the other two.
            if (first.empty())
                first = pixels;
            EXPECT_EQ(pixels, first);
            // The entries that may not be fetched are those with i = 0, 11, up to 143, which makes
            // 14 and leaves 136 fetches.
            EXPECT_EQ(fetcher.fetches, 150 - 14) << "each entry fetched once, none of those that may not";
        }
        EXPECT_EQ(fetcher.released, 150 - 14) << "the list gives its images back";
    }
}

} // namespace
} // namespace coreplayer
