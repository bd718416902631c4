// Runs, frames and colours drawn in embedded fonts for the software
// renderer: glyph edges placed at the pen, snapped for small text, clipped
// to the record's box inside its gutter; colour records shared by equal
// colours, translucent ones premultiplied; the background as edges and the
// border stroked.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/render/raster/RColor.h"
#include "player/swf/TagTestSupport.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/EChar.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/EEdgeList.h"

namespace coreplayer::test {
namespace {

// A field drawn in outline fonts whose device units are its twips, moved by
// the translation asked for.
class DrawField final : public DeviceField {
public:
    DrawField(ScriptPlayer* movie, int32_t version, const SRECT& bounds, bool clipLayer = false)
        : m_movie(movie), m_version(version), m_bounds(bounds), m_clipLayer(clipLayer)
    {
    }
    bool usesOutlines() const override { return true; }
    int32_t contentSwfVersion() override { return m_version; }
    // Device units equal twips here, so the expected rectangles can be written in twips.
    int32_t twipsToDevice(int32_t value, bool) override { return value; }
    ScriptPlayer* ownerMovie() const override { return m_movie; }
    CorePlayer* corePlayer() const override { return m_movie->player(); }
    const MATRIX& deviceMatrix() const override { return m_matrix; }
    SRECT recordBounds() const override { return m_bounds; }
    DisplayList* displayList() const override { return nullptr; }
    bool ownerIsClipLayer() const override { return m_clipLayer; }

    // Public so that a test can set the translation after the device is open.
    MATRIX m_matrix;

private:
    ScriptPlayer* m_movie;
    int32_t m_version;
    SRECT m_bounds;
    bool m_clipLayer;
};

// A DefineFont3 "B" whose 'A' is a bar 24 twips wide and 240 high standing
// on the baseline at the default height, advancing 41 twips; no 'z'.
std::string barFont(bool smallText)
{
    // The numbers are in units of 1/20480 of the font height. At a height of 240, the bar's 2048
    // becomes 24, its 20480 becomes 240, and the advance of 3499 becomes 41.
    return std::string("font 1 version 3 name \"B\"") + (smallText ? " small_text" : "")
        + " layout ascent 16384 descent 4096\n"
          "  glyph 65 advance 3499\n"
          "  move 0 -20480\n  fill1 1\n  to 2048 -20480\n  to 2048 0\n  to 0 0\n  to 0 -20480\n"
          "end\n";
}

// A null list leaves the default rectangle, which counts as empty. An edge's x ends may come in
// either order, but y1 is taken to be the upper one.
SRECT edgeBounds(const REdge* edges)
{
    SRECT out;
    for (const REdge* e = edges; e; e = e->next) {
        const SRECT piece{std::min(e->x1, e->x2), std::max(e->x1, e->x2), e->y1, e->y2};
        SRECT::unionWith(out, out, piece);
    }
    return out;
}

int32_t countOf(const RColor* colors)
{
    int32_t n = 0;
    for (; colors; colors = colors->nextInList())
        ++n;
    return n;
}

class DrawRunTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
    }

    // The lists are cleared while the player they need still exists. The device goes before the
    // field it was created over, and the fixture with the player goes last.
    void TearDown() override
    {
        objects.clear(*player);
        border.clear(*player);
        device.reset();
        field.reset();
        TagFixture::TearDown();
    }

    // A bracket of a device over the font's movie, drawing into the lists.
    EDevice& open(bool smallText, int32_t version, const SRECT& bounds, bool clipLayer = false)
    {
        return openWith(barFont(smallText), "B", version, bounds, clipLayer);
    }

    EDevice& openWith(const std::string& fonts, const char* name, int32_t version, const SRECT& bounds, bool clipLayer = false)
    {
        ScriptPlayer* movie = startOn(list, "movie version " + std::to_string(version) + "\n" + fonts + "frame\n", false);
        field = std::make_unique<DrawField>(movie, version, bounds, clipLayer);
        device.reset(EDevice::create(field.get()));
        // Glyph edges are collected in one list and frame edges in the other, which lets the tests
        // check them separately.
        device->setDrawTarget(&objects, &border, nullptr);
        ECharFormat format;
        // 240 is the height for which the bar font's sizes are worked out.
        format.set(name, -240, 0, 0xff000000, version);
        device->begin();
        device->selectFont(format, version);
        return *device;
    }

    void drawText(const std::u16string& text, int32_t x, int32_t y)
    {
        std::vector<EChar> cells;
        for (const char16_t unit : text)
            cells.push_back({uint16_t(unit), 0, 0});
        // Drawing is ended after each run, so a test that wants another run with the same device
        // has to set up the drawing again.
        device->drawRun(cells.data(), nullptr, int32_t(cells.size()), 0xff000000, x, y);
        device->endDraw();
    }

    DisplayList* list = nullptr;
    std::unique_ptr<DrawField> field;
    std::unique_ptr<EDevice> device;
    EEdgeList objects;
    EEdgeList border;
};

TEST_F(DrawRunTest, GlyphsLieAtThePenSnappedAndClipped)
{
    const SRECT wide{0, 4000, 0, 4000};
    struct Case {
        const char* name;
        bool smallText;
        int32_t version;
        std::u16string text;
        int32_t x, y;
        int32_t deviceTx;
        SRECT bounds;
        SRECT drawn;
    };
    // From a pen at 100,300 the bar covers x 100 to 124 and y 60 to 300; a second bar ends at 100
    // + 41 + 24 = 165. Snapping moves 109,311 to 100,320 and starts the second bar at 160, so it
    // ends at 184. A translation of 3 puts the bar at 104, not 103. The gutter is 40 twips: a box
    // ending at 140 cuts the bar at 100, and one ending at 400 cuts it at 360.
    const Case cases[] = {
        {"one bar on the baseline", false, 8, u"A", 100, 300, 0, wide, SRECT{100, 124, 60, 300}},
        {"the second bar 41 twips on", false, 8, u"AA", 100, 300, 0, wide, SRECT{100, 165, 60, 300}},
        {"a missing glyph adds nothing", false, 8, u"AzA", 100, 300, 0, wide, SRECT{100, 165, 60, 300}},
        {"small text snaps the pen and the advance to 20", true, 7, u"AA", 109, 311, 0, wide, SRECT{100, 184, 80, 320}},
        {"no snapping before 7", true, 6, u"AA", 109, 311, 0, wide, SRECT{109, 174, 71, 311}},
        {"the device translation snaps to the factor", true, 8, u"A", 100, 300, 3, wide, SRECT{104, 128, 60, 300}},
        {"clipped at the gutter on the right", false, 8, u"A", 80, 300, 0, SRECT{0, 140, 0, 400}, SRECT{80, 100, 60, 300}},
        {"clipped at the gutter below", false, 8, u"A", 80, 380, 0, SRECT{0, 400, 0, 400}, SRECT{80, 104, 140, 360}},
    };
    for (const Case& c : cases) {
        open(c.smallText, c.version, c.bounds);
        // Set after the device has been opened and its font selected, so drawing has to pick up
        // the translation at the time of the run.
        field->m_matrix.tx = c.deviceTx;
        drawText(c.text, c.x, c.y);
        const SRECT drawn = edgeBounds(objects.edges);
        EXPECT_EQ(drawn.xmin, c.drawn.xmin) << c.name;
        EXPECT_EQ(drawn.xmax, c.drawn.xmax) << c.name;
        EXPECT_EQ(drawn.ymin, c.drawn.ymin) << c.name;
        EXPECT_EQ(drawn.ymax, c.drawn.ymax) << c.name;
        // All glyphs of a run share one colour record, even when the run has two bars.
        EXPECT_EQ(countOf(objects.colors), 1) << c.name;
        EXPECT_FALSE(player->life().aborting) << c.name;
        // The same list serves the next case, whose bounds and colour count must start from
        // nothing.
        objects.clear(*player);
    }
}

TEST_F(DrawRunTest, ARunOutsideTheClipDrawsNoEdges)
{
    open(false, 8, SRECT{0, 400, 0, 400});
    // The bar would cover y 760 to 1000, wholly below the box, which ends at 400.
    drawText(u"A", 100, 1000);
    EXPECT_EQ(objects.edges, nullptr);
}

// A DefineFont3 "F" whose one glyph, 'A', has its outline at offset 0xff00
// of a data block a few bytes long.
const char* kGlyphPastTheData = "tag 75 hex:0100" "80" "01" "0146" "0100" "00ff" "0400" "41" "000000000000" "0010" "00" "0000";

TEST_F(DrawRunTest, AGlyphOutlinePastTheDataSetsTheAbortingFlagAndDrawsNothing)
{
    openWith(std::string(kGlyphPastTheData) + "\n", "F", 10, SRECT{0, 4000, 0, 4000});
    // Lowers the flag after loading, so that finding it raised below can only be due to the
    // drawing.
    player->setAborting(false);
    drawText(u"A", 100, 300);
    EXPECT_TRUE(player->life().aborting);
    EXPECT_EQ(objects.edges, nullptr);
}

TEST_F(DrawRunTest, EqualColoursShareARecordAndTranslucentOnesArePremultiplied)
{
    EDevice& d = open(false, 8, SRECT{0, 400, 0, 400});
    RColor* red = d.colorRecord(0xffff0000, objects);
    ASSERT_NE(red, nullptr);
    // Asking again for a colour in the same list returns the same record, not an equal copy.
    EXPECT_EQ(d.colorRecord(0xffff0000, objects), red);
    RColor* faint = d.colorRecord(0x80ff0000, objects);
    ASSERT_NE(faint, nullptr);
    EXPECT_NE(faint, red);
    // Premultiplied red is 129 * 255 >> 8 = 128, while alpha stays 0x80.
    EXPECT_EQ(faint->color().red, (0x80 + 1) * 0xff >> 8);
    EXPECT_EQ(faint->color().alpha, 0x80);
    EXPECT_EQ(faint->blend(), RColor::kTransparent);
    // The lookup is given the colour as it was before premultiplying and still finds the stored
    // record.
    EXPECT_EQ(d.colorRecord(0x80ff0000, objects), faint);
    EXPECT_EQ(red->depthKey(), 1);
    EXPECT_EQ(faint->depthKey(), 2) << "one more than the largest order of the list";
    EXPECT_EQ(countOf(objects.colors), 2);

    ColorTransform whiter;
    whiter.flags = 1;
    whiter.red.offset = 255;
    // The transform is set on the device and applies to colours asked for from then on: black with
    // 255 added to red comes out with red at 255.
    d.setDrawColorTransform(whiter);
    EXPECT_EQ(d.colorRecord(0xff000000, objects)->color().red, 255) << "the drawing transform applies";
    d.endDraw();
}

TEST_F(DrawRunTest, AClipLayerPaintsNoColour)
{
    EDevice& d = open(false, 8, SRECT{0, 400, 0, 400}, true);
    // A clip layer gets no colour record, and a run drawn without one leaves no edges either,
    // though this bar lies inside the box.
    EXPECT_EQ(d.colorRecord(0xff000000, objects), nullptr);
    drawText(u"A", 100, 300);
    EXPECT_EQ(objects.edges, nullptr);
}

TEST_F(DrawRunTest, FramesDrawTheirBackgroundAsEdgesAndStrokeTheirBorder)
{
    struct Case {
        const char* name;
        bool border, background;
        int32_t colors;
    };
    const Case cases[] = {
        {"neither", false, false, 0},
        {"background", false, true, 1},
        {"border", true, false, 1},
        {"both", true, true, 2},
    };
    for (const Case& c : cases) {
        EDevice& d = open(false, 8, SRECT{0, 400, 0, 400});
        // The frame covers the full 400 by 200. Background and border each add one colour record,
        // and both go to the border list, so the objects list stays empty.
        d.drawFrame(0, 0, 400, 200, 0xff000000, 0xffffffff, c.border, c.background);
        d.endDraw();
        EXPECT_EQ(countOf(border.colors), c.colors) << c.name;
        EXPECT_EQ(objects.edges, nullptr) << c.name;
        const SRECT drawn = edgeBounds(border.edges);
        if (!c.border && !c.background) {
            EXPECT_TRUE(drawn.isEmpty()) << c.name;
        } else if (!c.border) {
            // The background reaches the full width of 400, whereas glyphs in the same box are cut
            // at 360 by the gutter.
            EXPECT_EQ(drawn.xmin, 0) << c.name;
            EXPECT_EQ(drawn.xmax, 400) << c.name;
            EXPECT_EQ(drawn.ymax, 200) << c.name;
        } else {
            // The stroke reaches out past the rectangle on every side.
            EXPECT_LT(drawn.xmin, 0) << c.name;
            EXPECT_GT(drawn.xmax, 400) << c.name;
            EXPECT_LT(drawn.ymin, 0) << c.name;
            EXPECT_GT(drawn.ymax, 200) << c.name;
        }
        // Empties the shared list, so that the next case counts only its own colours.
        border.clear(*player);
    }
}

} // namespace
} // namespace coreplayer::test
