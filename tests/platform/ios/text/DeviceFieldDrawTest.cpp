// Fields in device fonts drawn by the render update of their display list:
// the device draws them into the field's cached surface, which fills the
// field's area; judged against FreeType's rendering of the font file the
// device's face stands for.

#include <gtest/gtest.h>

#include <string>

#include "platform/ios/text/DeviceFonts.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/surface/CGBitmapSurface.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/field/TextBitmapSource.h"
#include "tests/player/text/field/FieldPaint.h"
#include "tests/player/text/field/FieldTestSupport.h"

namespace coreplayer::test {
namespace {

// The stage's size in pixels. Field records measure in twips, 20 to a pixel.
constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 120;

// Installs the device fonts for each test and builds fields on a stage of their own. The tests
// paint that stage and look at its pixels, or at the field's cached surface.
class DeviceFieldDrawTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        vyr::installDeviceFonts();
    }
    void TearDown() override
    {
        // The player lets go of the display list before the base class takes the rest down.
        player->setMainDisplayList(nullptr);
        FieldFixture::TearDown();
        // The factories are static, so they are taken out again and later tests do not draw
        // through the device fonts.
        EFont::installFactory(nullptr);
        EDevice::installFactory(nullptr);
        DrawingContext::installFactory(nullptr);
    }

    // A read-only field in the device's face for the name, alone on a new
    // stage 10 pixels in, holding the text.
    RichEditField& fieldOf(const std::string& font, int32_t heightTwips, const std::u16string& text,
                           const std::string& options = "")
    {
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        // The bounds are 480 * 20 - 400 = 9200 by 120 * 20 - 400 = 2000 twips, or 460 by 100
        // pixels. Placed 10 pixels in, the field ends at 470 and 110 and leaves a margin on all
        // sides.
        RichEditField& field = placedField("font 1 version 2 name \"" + font + "\"\nend\nedit_text 2 bounds 0 "
                                               + std::to_string(kWidth * 20 - 400) + " 0 "
                                               + std::to_string(kHeight * 20 - 400) + " font 1 height "
                                               + std::to_string(heightTwips) + " read_only " + options,
                                           10, false, "place 2 depth 1 matrix translate 10px 10px");
        setText(field, text);
        return field;
    }

    // FreeType's ink of the line at the field's own pens and baseline.
    InkMeasure judged(RichEditField& field, const char* file, const std::u32string& text, int32_t heightTwips)
    {
        FreeTypeLine judge(file);
        EXPECT_TRUE(judge.ready()) << file;
        field.getLineMetrics(0);
        std::vector<float> pens;
        // The pens come from the field's own layout, so the comparison judges how the glyphs are
        // drawn, not how they are spaced. One index serves both texts, which holds for the plain
        // letters used here.
        for (size_t i = 0; i < text.size(); ++i)
            pens.push_back(float(field.charX(0, int32_t(i), nullptr, false)));
        // The baseline lies the first line's ascent below the top of the box.
        const float baseline = float(field.layoutRect().ymin + field.line(0).ascent);
        return judge.render(text, float(heightTwips) / 20, pens, baseline, kWidth, kHeight);
    }
};

TEST_F(DeviceFieldDrawTest, DeviceTextIsDrawnWhereFreeTypeDrawsIt)
{
    const struct {
        const char* font;
        const char* file;
    } cases[] = {
        {"_sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
        {"_serif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"},
        {"_typewriter", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"},
    };
    for (const auto& c : cases) {
        // Heights in twips: 12, 18 and 24 pixels.
        for (const int32_t heightTwips : {240, 360, 480}) {
            SCOPED_TRACE(testing::Message() << c.font << " at " << heightTwips / 20 << " px");
            RichEditField& field = fieldOf(c.font, heightTwips, u"Hamburgefonstiv");
            StagePainter painter(*list, kWidth, kHeight);
            painter.paint(player);
            // Compares the ink of the whole stage, so stray drawing outside the line would count
            // too.
            expectInkLike(painter.ink(SRECT{0, kWidth, 0, kHeight}),
                          judged(field, c.file, U"Hamburgefonstiv", heightTwips), 1.0);
        }
    }
}

// From version 8 a space ends a run in a justified paragraph, so that each
// word is drawn where the justified line measured it: the first line's ink
// ends where its last glyph was measured to end, at the field's right side.
TEST_F(DeviceFieldDrawTest, JustifiedWordsAreDrawnWhereTheLineMeasuredThem)
{
    list = hold(DisplayList::create(player));
    player->setMainDisplayList(list);
    // The box is 6000 twips, or 300 pixels, wide, narrow enough for the text to wrap.
    RichEditField& field = placedField("font 1 version 2 name \"_sans\"\nend\nedit_text 2 bounds 0 6000 0 2000 font 1 "
                                       "height 280 read_only multiline word_wrap",
                                       10, false, "place 2 depth 1 matrix translate 10px 10px");
    field.paraFormat.align = EParaFormat::kJustify;
    setText(field, u"Words of a paragraph that is justified spread over the width of its box");
    // The last line of a justified paragraph is not spread, so the first line only serves if
    // another follows it.
    ASSERT_GT(field.lineCount(), 1);
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    field.getLineMetrics(0);
    const ELine& line = field.line(0);
    // Steps back over spaces and paragraph ends, which leave no ink to compare with.
    int32_t last = line.charCount() - 1;
    while (last > 0 && (line.chars()[last].code == u' ' || isParagraphEnd(line.chars()[last].code)))
        --last;
    // The rows of the first line alone; without this limit the ink of the lower lines would be
    // measured as well.
    const int32_t top = field.layoutRect().ymin, bottom = top + line.ascent + line.descent;
    const InkMeasure ink = painter.ink(SRECT{0, kWidth, top, bottom});
    ASSERT_TRUE(ink.inked);
    // The position after the last visible glyph, which is its right edge.
    const double measuredEnd = field.charX(0, last + 1, nullptr, false);
    // ink.right is the last column with ink, so one is added to compare it with an edge.
    EXPECT_NEAR(double(ink.right + 1), measuredEnd, 2.0);
    // Drawing and measuring could also agree on a line that was never spread, so the end must lie
    // within 4 pixels of the box's right side.
    EXPECT_GT(measuredEnd, double(field.layoutRect().xmax) - 4) << "the line is spread to the box";
}

TEST_F(DeviceFieldDrawTest, ABorderedEmptyFieldDrawsOnlyItsFrame)
{
    RichEditField& field = fieldOf("_sans", 240, u"", "border");
    // The alpha byte is on top; the checks below mask it off and compare the colour alone.
    field.borderColor = 0xFF0000FF;
    field.backgroundColor = 0xFFFFFF00;
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    // The record's bounds start 10 pixels in and end 20 short of the stage.
    const int32_t right = kWidth - 20 + 10, bottom = kHeight - 20 + 10;
    // The frame lies on columns 10 and 470 and on rows 10 and 110, so column 471 is already
    // outside.
    EXPECT_EQ(painter.at(50, 10) & 0xFFFFFF, 0x0000FFu) << "top";
    EXPECT_EQ(painter.at(50, bottom) & 0xFFFFFF, 0x0000FFu) << "bottom";
    EXPECT_EQ(painter.at(10, 50) & 0xFFFFFF, 0x0000FFu) << "left";
    EXPECT_EQ(painter.at(right, 50) & 0xFFFFFF, 0x0000FFu) << "right";
    EXPECT_EQ(painter.at(50, 50) & 0xFFFFFF, 0xFFFF00u) << "background";
    EXPECT_EQ(painter.at(5, 5) & 0xFFFFFF, 0xFFFFFFu) << "outside";
    EXPECT_EQ(painter.at(right + 1, 50) & 0xFFFFFF, 0xFFFFFFu) << "outside";
}

TEST_F(DeviceFieldDrawTest, MovingAFieldKeepsItsSurfaceAndResizingMakesANewOne)
{
    RichEditField& field = fieldOf("_sans", 240, u"Hello");
    StagePainter painter(*list, kWidth, kHeight);
    // Laid out before the box is copied, so the comparison after painting has a settled one to go
    // by.
    field.requestLayout();
    const SRECT laidOut = field.layoutRect();
    painter.paint(player);
    // Drawn into the surface from its corner, the box is given back after.
    EXPECT_EQ(field.layoutRect().xmin, laidOut.xmin);
    EXPECT_EQ(field.layoutRect().ymin, laidOut.ymin);
    EXPECT_EQ(field.layoutRect().xmax, laidOut.xmax);
    EXPECT_EQ(field.layoutRect().ymax, laidOut.ymax);
    const PlatformBitmap* first = field.bitmapCache();
    ASSERT_NE(first, nullptr);
    // Copied now, because the surface behind the pointer may be gone once the field is resized.
    const int32_t width = first->width();
    // Puts the field at a position in twips with an equal scale in both directions, marks its node
    // changed and paints again.
    auto place = [&](int32_t x, int32_t y, double scale) {
        MATRIX m;
        m.a = m.d = int32_t(scale * MATRIX::kOne);
        m.tx = x;
        m.ty = y;
        lastNode->setMatrix(m);
        lastNode->setDirty(SObject::kChanged);
        painter.paint(player);
    };
    // 400 and 300 twips are 20 and 15 pixels; the field was at 10 and 10 before.
    place(400, 300, 1);
    EXPECT_EQ(field.bitmapCache(), first) << "moved, the same surface";
    // Drawn again where it moved to.
    EXPECT_EQ(painter.ink(SRECT{0, 20, 0, kHeight}).sum, 0);
    // The text is found from the new corner on, while the check above shows that the old place was
    // cleared.
    EXPECT_GT(painter.ink(SRECT{20, kWidth, 15, kHeight}).sum, 0);
    // The same position with half the scale, so only the size can be the reason for a new surface.
    place(400, 300, 0.5);
    ASSERT_NE(field.bitmapCache(), nullptr);
    EXPECT_EQ(field.bitmapCache()->width(), width / 2) << "a surface of half the size";
}

TEST_F(DeviceFieldDrawTest, TheCachedSurfaceIsAccountedAndPurgedUnlessLocked)
{
    RichEditField& field = fieldOf("_sans", 240, u"Hello");
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    ASSERT_NE(field.bitmapCache(), nullptr);
    BitmapCache& cache = player->bitmapCache();
    // Taken while the surface exists; the cache has to count exactly this amount, and the same
    // again after the redraw.
    const uint32_t bytes = uint32_t(field.bitmapCache()->byteSize());
    EXPECT_EQ(cache.count(TextBitmapSource::kCategory), 1u);
    EXPECT_EQ(cache.bytes(TextBitmapSource::kCategory), bytes);
    // Kept to compare with the picture drawn after the purge.
    const std::vector<uint32_t> drawn = painter.pixels;

    TextBitmapSource::setPurgeLock(cache, true);
    cache.purgeBytes(BitmapCache::kPurgeAll);
    EXPECT_NE(field.bitmapCache(), nullptr) << "locked, the surface stays";
    TextBitmapSource::setPurgeLock(cache, false);
    // The same call as before, so it is the lock alone that made the difference.
    cache.purgeBytes(BitmapCache::kPurgeAll);
    EXPECT_EQ(field.bitmapCache(), nullptr);
    // The node's fills go together with the surface, so a later paint cannot reach a surface that
    // was given up.
    EXPECT_EQ(lastNode->fills(), nullptr) << "nothing fills from the purged surface";
    EXPECT_EQ(cache.bytes(TextBitmapSource::kCategory), 0u);

    // Painting alone brings the surface back, with the same pixels and the same size in the cache.
    painter.paint(player);
    ASSERT_NE(field.bitmapCache(), nullptr) << "drawn again";
    EXPECT_EQ(cache.bytes(TextBitmapSource::kCategory), bytes);
    EXPECT_EQ(painter.pixels, drawn);
}

TEST_F(DeviceFieldDrawTest, AnUnderlineRunsBelowTheBaselineAcrossTheRun)
{
    // Password fields are tested too, as the underline has to span their run in the same way.
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password ? "password" : "plain");
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField("font 1 version 2 name \"_sans\"\nend\nedit_text 2 bounds 0 9200 0 2000 font 1 "
                                           "height 240 read_only" + std::string(password ? " password" : ""),
                                           10, false, "place 2 depth 1 matrix translate 10px 10px");
        field.charFormat.styleFlags |= ECharFormat::kUnderline;
        setText(field, u"Hello world");
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        field.getLineMetrics(0);
        const ELine& line = field.line(0);
        // Device fonts lay out in the stage's pixels.
        const int32_t y = field.layoutRect().ymin + line.ascent + line.descent / 2;
        const int32_t from = int32_t(field.charX(0, 0, nullptr, false));
        // Index 11 is the position after the last character of "Hello world".
        const int32_t to = int32_t(field.charX(0, 11, nullptr, false));
        // Samples the line near both ends and in the middle. The shift takes the green byte, and
        // below 0x80 counts as dark on the white stage.
        for (const int32_t x : {from + 1, (from + to) / 2, to - 2})
            EXPECT_LT(painter.at(x, y) >> 8 & 0xff, 0x80u) << "x " << x;
        // Three pixels past the end the stage must still be white.
        EXPECT_EQ(painter.at(to + 3, y) & 0xffffff, 0xffffffu) << "the line ends with the run";
    }
}

TEST_F(DeviceFieldDrawTest, LinesAboveTheStageDrawOnlyTheirUnderlinesIntoTheSurface)
{
    // The plain pass is the control: it shows that no glyphs of the lines above the stage get into
    // the surface, so any ink in the underlined pass belongs to the underlines.
    for (const bool underlined : {false, true}) {
        SCOPED_TRACE(underlined ? "underlined" : "plain");
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        // Lines of 24 pixels from 58 pixels above the stage.
        RichEditField& field = placedField("font 1 version 2 name \"_sans\"\nend\nedit_text 2 bounds 0 9200 0 2000 font 1 "
                                           "height 480 read_only multiline",
                                           10, false, "place 2 depth 1 matrix translate 10px -60px");
        if (underlined)
            field.charFormat.styleFlags |= ECharFormat::kUnderline;
        // Each \r starts a new line. The first two, "Ham" and "bur", lie above the stage, and
        // "ger" crosses its top.
        setText(field, u"Ham\rbur\rger\rs");
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        CGBitmapSurface* surface = const_cast<CGBitmapSurface*>(field.bitmapCache());
        ASSERT_NE(surface, nullptr);
        // The pixels may be read only between this lock and the unlock below.
        ASSERT_TRUE(surface->lock(nullptr));
        // The surface's first row is the box's top; the stage's top lies
        // -ymin rows down, and the third line's ink starts below it.
        const int32_t aboveTheStage = -field.layoutRect().ymin - 4;
        // With the box's top at -58 this gives 54 rows, enough to hold the underlines of the first
        // two lines.
        ASSERT_GT(aboveTheStage, 40);
        int32_t inked = 0;
        for (int32_t y = 0; y < aboveTheStage; ++y) {
            // Rows are stepped by the surface's own row size, which need not be four times the
            // width.
            const uint8_t* row = surface->getBits() + size_t(y) * size_t(surface->getRowBytes());
            for (int32_t x = 0; x < surface->width(); ++x)
                inked += (row[x * 4] | row[x * 4 + 1] | row[x * 4 + 2] | row[x * 4 + 3]) != 0;
        }
        surface->unlock();
        EXPECT_EQ(inked > 0, underlined);
        // Shows that the field does draw, so the plain pass cannot succeed with an empty surface.
        EXPECT_GT(painter.ink(SRECT{10, kWidth, 0, 30}).sum, 0) << "the line across the stage's top draws";
    }
}

} // namespace
} // namespace coreplayer::test
