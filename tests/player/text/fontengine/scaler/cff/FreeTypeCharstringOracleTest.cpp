// FreeType's CFF loader, the outside judge, against the charstring
// interpreter: every glyph's unhinted, unscaled outline (font units) and
// advance, for two name-keyed fonts and a CID-keyed one with FDSelect 3.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/scaler/cff/CharstringTestSupport.h"

namespace fontengine {
namespace freetype_charstring_oracle_test {

// Whole font units on both sides. Points with onCurve false are cubic control points, two for each
// curve.
struct Point {
    long x, y;
    bool onCurve;
};
using Contours = std::vector<std::vector<Point>>;

// FreeType stores the index of each contour's last point, inclusive, so the next contour starts
// one past it: ends of 3 and 7 give points 0 to 3 and 4 to 7.
Contours freeTypeContours(const FT_Outline& outline)
{
    Contours contours;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        std::vector<Point> contour;
        for (int i = first; i <= outline.contours[c]; ++i)
            contour.push_back({outline.points[i].x, outline.points[i].y,
                               FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON});
        contours.push_back(contour);
        first = outline.contours[c] + 1;
    }
    return contours;
}

// Rounds 16.16 to the nearest whole unit, halves upward: 1.5 gives 2 and -1.5 gives -1. The sum is
// taken in 64 bits because adding 0x8000 near the top of int32_t would overflow.
long units(int32_t v) { return (int64_t(v) + 0x8000) >> 16; }

// Our path as FreeType lays out an outline: a lone move makes no contour, and
// a closing point on the start is not repeated.
Contours ourContours(const test::RecordedPath& path)
{
    Contours contours;
    // Tidies the contour opened last, so it has to run before each new move and once more after
    // the last element.
    auto finish = [&] {
        if (contours.empty())
            return;
        auto& c = contours.back();
        // A square drawn with an explicit line back to its start arrives as five points and leaves
        // as four. The size test leaves a lone move for the next step to drop.
        if (c.size() > 1 && c.back().onCurve && c.back().x == c.front().x && c.back().y == c.front().y)
            c.pop_back();
        if (c.size() <= 1)
            contours.pop_back();
    };
    // RecordedPath puts moves, lines and curves into raw but not closings, so whatever is neither
    // M nor L is a curve with six values. Lines and curves extend the contour of the last move, so
    // a path has to begin with one.
    for (const auto& [op, v] : path.raw) {
        if (op == 'M') {
            finish();
            contours.push_back({{units(v[0]), units(v[1]), true}});
        } else if (op == 'L') {
            contours.back().push_back({units(v[0]), units(v[1]), true});
        } else {
            contours.back().push_back({units(v[0]), units(v[1]), false});
            contours.back().push_back({units(v[2]), units(v[3]), false});
            contours.back().push_back({units(v[4]), units(v[5]), true});
        }
    }
    finish();
    return contours;
}

std::string describe(const Contours& contours)
{
    std::string s;
    for (const auto& c : contours) {
        s += "[";
        for (const Point& p : c)
            s += (p.onCurve ? " " : " ~") + std::to_string(p.x) + "," + std::to_string(p.y);
        s += " ]";
    }
    return s;
}

// Contours and points must match in number and order, starting points included. One unit of slack
// per coordinate covers a fractional position that the two sides round differently.
bool sameOutline(const Contours& a, const Contours& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size())
            return false;
        for (size_t i = 0; i < a[c].size(); ++i)
            if (a[c][i].onCurve != b[c][i].onCurve || std::labs(a[c][i].x - b[c][i].x) > 1 ||
                std::labs(a[c][i].y - b[c][i].y) > 1)
                return false;
    }
    return true;
}

// The 'CFF ' table of one face, opened through a source as the scaler opens it.
class CffFace {
public:
    // m_bytes is filled before the body runs because the source is handed a pointer into it; the
    // vector is not changed afterwards.
    CffFace(const std::string& path, int faceIndex) : m_bytes(test::readFile(path))
    {
        m_source = createMemoryFontSource(&client, &error, m_bytes.data(), int64_t(m_bytes.size()), FontSource::kMemory);
        m_reader = constructInClientMemory<FontTableReader>(&client, &client, m_source, faceIndex,
                                                            makeTag('C', 'F', 'F', ' '));
        font = openCffFont(&client, &error, CffStream(m_reader, &error));
    }
    ~CffFace()
    {
        // Reverse order of construction: the font was opened over the reader, and the reader over
        // the source.
        freeCffFont(font);
        m_reader->destroy();
        destroyFontSource(m_source);
    }

    // Fills only the path and the width; the stem counts stay zero. The Font DICT is selected
    // first, as a CID-keyed font has separate Private data for each one. A charstring that fails
    // to open leaves an empty path.
    test::CffRunner::Result run(uint32_t glyph)
    {
        test::CffRunner::Result result;
        selectFontDict(font, glyph);
        CharstringBuffer buffer;
        if (openGlyphCharstring(font, glyph, buffer) == 0) {
            runCharstring(font, buffer, result.path, &result.width);
            buffer.release();
        }
        return result;
    }

    test::TestClient client;
    int32_t error = 0;
    CffFont* font = nullptr;

private:
    std::vector<uint8_t> m_bytes;
    FontSource* m_source = nullptr;
    FontTableReader* m_reader = nullptr;
};

void compareWithFreeType(const std::string& path, int faceIndex, uint32_t glyphStep, int32_t isCID)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), faceIndex, &face), 0) << path;
    CffFace ours(path, faceIndex);
    ASSERT_NE(ours.font, nullptr) << path << " error " << std::hex << ours.error;
    ASSERT_EQ(ours.font->glyphCount(), uint32_t(face->num_glyphs));
    EXPECT_EQ(ours.font->isCID, isCID);
    int mismatches = 0;
    size_t points = 0;
    for (uint32_t glyph = 0; glyph < uint32_t(face->num_glyphs) && mismatches < 5; glyph += glyphStep) {
        ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        const auto result = ours.run(glyph);
        ASSERT_EQ(ours.error, 0) << path << " glyph " << glyph;
        const Contours expected = freeTypeContours(face->glyph->outline);
        const Contours actual = ourContours(result.path);
        for (const auto& contour : expected)
            points += contour.size();
        if (!sameOutline(expected, actual)) {
            ++mismatches;
            ADD_FAILURE() << path << " glyph " << glyph << "\n FreeType " << describe(expected) << "\n ours     "
                          << describe(actual);
        }
        EXPECT_EQ(units(result.width), face->glyph->metrics.horiAdvance) << path << " glyph " << glyph;
    }
    // Keeps the test from passing on empty outlines. With 65535 glyphs at a step of 17 it asks for
    // more than 3855 × 10 = 38550 points.
    EXPECT_GT(points, size_t(face->num_glyphs / glyphStep) * 10) << path;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

std::string besideFreeSans(const char* file)
{
    // Without a slash in the path, rfind gives npos, npos + 1 wraps to zero and the result is the
    // bare file name.
    std::string path = FONTENGINE_FREESANS;
    return path.substr(0, path.rfind('/') + 1) + file;
}

TEST(FreeTypeCharstringOracle, EveryGlyphOfFreeSansAndFreeSerif)
{
    compareWithFreeType(FONTENGINE_FREESANS, 0, 1, 0);
    compareWithFreeType(besideFreeSans("FreeSerif.otf"), 0, 1, 0);
}

TEST(FreeTypeCharstringOracle, GlyphsOfACidKeyedFont)
{
    // Face 2 of the collection is the Simplified Chinese one; every 17th of
    // its 65535 glyphs walks all of its Font DICTs.
    compareWithFreeType(FONTENGINE_NOTO_CJK, 2, 17, 1);
}

} // namespace freetype_charstring_oracle_test
} // namespace fontengine
