// A font engine outline read as edges: 16.16 pixels become twips, a line's
// control point is its midpoint, a move starts the next edge, and anything
// else ends the outline.

#include "player/text/glyph/OutlineEdgeReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/text/fontengine/scaler/GlyphOutline.h"

namespace coreplayer {
namespace {

// Feeds hand-written lists of outline command words to OutlineEdgeReader and compares what comes
// back as text. The words hold 16.16 coordinates, with kPixel as one pixel, while the edges read
// out are in twips, twenty to the pixel. The reader keeps its place between calls of next, so
// readAll makes one reader per list and calls it until it reports the end.
constexpr int32_t kPixel = 0x10000;

std::string pointText(const SPOINT& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Each result as "move", "end", "line a-c-b" or "curve a-c-b".
std::vector<std::string> readAll(std::vector<int32_t> words, const MATRIX* matrix = nullptr)
{
    fontengine::GlyphOutline outline;
    outline.words = words.data();
    outline.wordCount = int32_t(words.size());
    OutlineEdgeReader reader(outline);
    std::vector<std::string> out;
    // The bound stops a reader that never reports the end from hanging the test; the longest list
    // here gives five results.
    for (int guard = 0; guard < 16; ++guard) {
        CURVE edge;
        const int32_t result = reader.next(matrix, edge);
        if (result == OutlineEdgeReader::kEnd) {
            out.push_back("end");
            break;
        }
        if (result == OutlineEdgeReader::kMove) {
            out.push_back("move");
            continue;
        }
        out.push_back(std::string(edge.isLine ? "line " : "curve ") + pointText(edge.anchor1) + "-"
                      + pointText(edge.control) + "-" + pointText(edge.anchor2));
    }
    return out;
}

TEST(OutlineEdgeReader, PixelsBecomeRoundedTwips)
{
    // The value one twentieth of a pixel shows the rounding: 65536 / 20 is cut to 3276, and 3276 *
    // 20 / 65536 is just under 1, which must still give 1. One fortieth is cut to 1638, comes to
    // just under a half and gives 0.
    const struct {
        int32_t v;
        int32_t twips;
    } cases[] = {
        {kPixel, 20}, {-kPixel, -20}, {kPixel / 2, 10}, {0, 0}, {kPixel / 20, 1}, {kPixel / 40, 0}, {1024 * kPixel, 20480},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutlineEdgeReader::toTwips(c.v), c.twips) << c.v;
}

TEST(OutlineEdgeReader, CommandsBecomeEdges)
{
    // Command 1 is a move and 2 a line, with two words each; 3 is a quadratic with four words,
    // control point first. The command cut short is a 3 followed by three words.
    const struct {
        const char* name;
        std::vector<int32_t> words;
        std::vector<std::string> read;
    } cases[] = {
        {"a line's control point is its midpoint",
         {1, 0, 0, 2, 2 * kPixel, kPixel},
         {"move", "line 0,0-20,10-40,20", "end"}},
        {"a quadratic keeps its control point",
         {1, kPixel, 0, 3, 2 * kPixel, 0, 2 * kPixel, kPixel},
         {"move", "curve 20,0-40,0-40,20", "end"}},
        {"each edge starts where the last ended",
         {1, 0, 0, 2, kPixel, 0, 2, kPixel, kPixel},
         {"move", "line 0,0-10,0-20,0", "line 20,0-20,10-20,20", "end"}},
        {"a move starts a new contour",
         {1, 0, 0, 2, kPixel, 0, 1, 5 * kPixel, 5 * kPixel, 2, 5 * kPixel, 6 * kPixel},
         {"move", "line 0,0-10,0-20,0", "move", "line 100,100-100,110-100,120", "end"}},
        {"a cubic ends the outline", {1, 0, 0, 4, 0, 0, 0, 0, kPixel, kPixel}, {"move", "end"}},
        {"a command cut short ends the outline", {1, 0, 0, 3, kPixel, 0, kPixel}, {"move", "end"}},
        {"no commands", {}, {"end"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAll(c.words), c.read) << c.name;
}

TEST(OutlineEdgeReader, PointsGoThroughTheMatrixBeforeTheMidpoint)
{
    MATRIX m;
    // Traced: the line's end of 20,40 twips is doubled in x and shifted to 140,-10, its start goes
    // to 100,-50, and the midpoint of these two is 120,-30.
    MATRIX::setScaleFixed(2 * MATRIX::kOne, MATRIX::kOne, m);
    m.tx = 100;
    m.ty = -50;
    EXPECT_EQ(readAll({1, 0, 0, 2, kPixel, 2 * kPixel}, &m),
              (std::vector<std::string>{"move", "line 100,-50-120,-30-140,-10", "end"}));
}

} // namespace
} // namespace coreplayer
