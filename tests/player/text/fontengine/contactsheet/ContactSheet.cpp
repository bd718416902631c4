// Writes the hinted glyph sheet of the checksum tests as a PGM image, one
// row per face, mode and size, for a person to look at when a checksum
// changes. LCD glyphs show their subpixels as grey columns; mono pixels are
// black or white.

#include <cstdio>
#include <vector>

#include "player/text/fontengine/HintedGlyphSheet.h"

namespace {

constexpr int kSheetGap = 4;

int pixelWidth(const fontengine::test::SheetRow& row, const fontengine::GlyphBitmap& b)
{
    return row.mode == fontengine::GlyphScaler::kLcd ? 3 * b.width : b.width;
}

// Glyphs of a row share their baseline: rows of the image run down from
// the highest glyph top to the lowest glyph bottom.
int highestTop(const fontengine::test::SheetRow& row)
{
    int highest = 0;
    for (const auto& g : row.glyphs)
        if (g.bitmap.height && g.bitmap.top < highest)
            highest = g.bitmap.top;
    return highest;
}

int rowHeight(const fontengine::test::SheetRow& row)
{
    int lowest = 0;
    for (const auto& g : row.glyphs)
        if (g.bitmap.top + g.bitmap.height > lowest)
            lowest = g.bitmap.top + g.bitmap.height;
    return lowest - highestTop(row);
}

uint8_t coverageAt(const fontengine::test::SheetRow& row, const fontengine::test::SheetGlyph& g, int x, int y)
{
    const uint8_t* line = g.pixels.data() + int64_t(y) * g.bitmap.rowBytes;
    if (row.mode == fontengine::GlyphScaler::kMono)
        return (line[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return line[x];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s out.pgm\n", argv[0]);
        return 2;
    }
    std::vector<fontengine::test::SheetRow> rows;
    for (const auto& face : fontengine::test::hintedSheetFaces())
        for (auto& row : fontengine::test::renderSheetRows(face))
            rows.push_back(std::move(row));
    int width = 0, height = 0;
    for (const auto& row : rows) {
        int w = kSheetGap;
        for (const auto& g : row.glyphs)
            w += pixelWidth(row, g.bitmap) + kSheetGap;
        const int h = rowHeight(row);
        width = w > width ? w : width;
        height += h + kSheetGap;
    }
    std::vector<uint8_t> image(size_t(width) * size_t(height + kSheetGap), 255);
    int top = kSheetGap;
    for (const auto& row : rows) {
        int left = kSheetGap;
        const int highest = highestTop(row);
        for (const auto& g : row.glyphs) {
            const int down = g.bitmap.top - highest;
            for (int y = 0; y < g.bitmap.height; ++y)
                for (int x = 0; x < pixelWidth(row, g.bitmap); ++x)
                    image[size_t(top + down + y) * size_t(width) + size_t(left + x)] =
                        uint8_t(255 - coverageAt(row, g, x, y));
            left += pixelWidth(row, g.bitmap) + kSheetGap;
        }
        top += rowHeight(row) + kSheetGap;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P5\n%d %d\n255\n", width, height + kSheetGap);
    const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
