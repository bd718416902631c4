// Glyphs of a TrueType font read through FreeType, judged by fontTools: the
// metrics, advances and kerning scaled to the 20480-unit EM square of
// DefineFont3, and outlines that close on themselves.

#include <sstream>

#include "tools/swf/GlyphOutliner.h"
#include "tools/swf/SwfTestSupport.h"

namespace swfbuild::test {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// "ascent descent advance... ; kerning triples..." as fontTools reads them,
// scaled to the EM square.
std::string fontToolsMetrics(const std::string& chars, int em)
{
    // The script takes the font, the characters and the EM size as arguments. The characters form
    // one shell word, so callers pass plain letters. The descent is negative in the font's hhea
    // table and negated here to match the layout's positive one.
    const Bytes out = runCommand(
        "/usr/bin/python3 -c \"import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1]); em = int(sys.argv[3]); s = em / f['head'].unitsPerEm; cm = f.getBestCmap()\n"
        "k = f['kern'].kernTables[0].kernTable\n"
        "g = [cm[ord(c)] for c in sys.argv[2]]\n"
        "print(round(f['hhea'].ascent * s), round(-f['hhea'].descent * s), *[round(f['hmtx'][n][0] * s) for n in g], ';', "
        "*[' '.join(map(str, (ord(a), ord(b), round(k[(cm[ord(a)], cm[ord(b)])] * s)))) for a in sys.argv[2] for b in sys.argv[2] "
        "if (cm[ord(a)], cm[ord(b)]) in k])\" " + std::string(kDejaVuSans) + " " + chars + " " + std::to_string(em));
    std::string text(out.begin(), out.end());
    // Python's print ends with a newline that ourMetrics does not write, and the two are compared
    // as whole strings.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string ourMetrics(const OutlinedFont& font)
{
    std::ostringstream out;
    out << font.layout.ascent << " " << font.layout.descent;
    for (int16_t advance : font.layout.advances)
        out << " " << advance;
    out << " ;";
    // The order counts, since the result is compared as text: pairs must come by first and then
    // second character in the order of the given string, not by character code.
    for (const auto& [pair, adjustment] : font.layout.kerning)
        out << " " << pair.first << " " << pair.second << " " << adjustment;
    return out.str();
}

TEST(GlyphOutlinerTest, MetricsAndKerningMatchFontTools)
{
    const std::string chars = "AVTo";
    const std::vector<uint16_t> codes(chars.begin(), chars.end());
    // The EM size is the same 20480 given to fontTools, so both sides round the same scaled
    // values.
    const OutlinedFont font = GlyphOutliner::outline(kDejaVuSans, codes, 20480);
    EXPECT_EQ(font.family, "DejaVu Sans");
    EXPECT_EQ(font.codes, codes);
    EXPECT_EQ(ourMetrics(font), fontToolsMetrics(chars, 20480));
}

TEST(GlyphOutlinerTest, EveryContourClosesWhereItStarted)
{
    const std::vector<uint16_t> codes{'O', 'g', '8'};
    const OutlinedFont font = GlyphOutliner::outline(kDejaVuSans, codes, 1024);
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const std::vector<ShapeRecord>& records = font.glyphs[i].records;
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().fill1, 1u);
        int contours = 0;
        int32_t startX = 0, startY = 0, x = 0, y = 0;
        // The loop goes one step past the last record, because a contour is checked when the next
        // one begins and the last has none after it. The end is tested before records[r] is read.
        for (size_t r = 0; r <= records.size(); ++r) {
            if (r == records.size() || records[r].moveTo) {
                if (r > 0) {
                    EXPECT_EQ(x, startX) << "glyph " << i << " contour " << contours;
                    EXPECT_EQ(y, startY) << "glyph " << i << " contour " << contours;
                }
                if (r == records.size())
                    break;
                ++contours;
                // A move gives an absolute position, where the new contour starts and must end.
                x = startX = records[r].moveTo->first;
                y = startY = records[r].moveTo->second;
                continue;
            }
            // The other records are relative: the control part and the end part add up to the
            // pen's movement. These are integers, so a contour closes exactly or not at all.
            x += records[r].cx + records[r].dx;
            y += records[r].cy + records[r].dy;
        }
        // O and g have an outer and an inner contour and 8 has two inner ones, so fewer than two
        // means a hole was lost.
        EXPECT_GE(contours, 2) << "glyph " << i;
    }
}

}
}
