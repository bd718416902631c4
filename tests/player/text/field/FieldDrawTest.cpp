// Fields in embedded outline fonts drawn by the render update of their
// display list, as outlines or, with advanced anti-aliasing, as glyph
// images of the distance-field renderer, judged against FreeType's
// rendering of the same text.

#include <gtest/gtest.h>

#include <string>

#include "FieldPaint.h"
#include "FieldTestSupport.h"
#include "player/render/raster/RColor.h"

namespace coreplayer::test {
namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 120;
// The font's code table must ascend.
constexpr const char* kChars = " *Habefgimnorstuv";

class FieldDrawTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        player->setMainDisplayList(list);
    }
    void TearDown() override
    {
        player->setMainDisplayList(nullptr);
        FieldFixture::TearDown();
    }

    // A read-only outline field of DejaVu Sans at the height, alone on a
    // new stage, holding the text.
    RichEditField& fieldOf(int32_t version, int32_t heightTwips, const std::u16string& text,
                           const std::string& options = "")
    {
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField(dejaVuFont(3, kChars) + "edit_text 2 bounds 0 " + std::to_string(kWidth * 20 - 400)
                                               + " 0 " + std::to_string(kHeight * 20 - 400) + " font 1 height "
                                               + std::to_string(heightTwips) + " outlines read_only " + options,
                                           version, false, "place 2 depth 1 matrix translate 10px 10px");
        setText(field, text);
        return field;
    }

    // FreeType's ink of the line at the field's own pens and baseline (the
    // node stands 200 twips in).
    InkMeasure judged(RichEditField& field, const std::u32string& text, int32_t heightTwips)
    {
        FreeTypeLine judge(TEXT_DEJAVU_SANS);
        EXPECT_TRUE(judge.ready()) << "needs fonts-dejavu-core";
        field.getLineMetrics(0);
        std::vector<float> pens;
        for (size_t i = 0; i < text.size(); ++i)
            pens.push_back(float(field.charX(0, int32_t(i), nullptr, false) + 200) / 20);
        const float baseline = float(field.layoutRect().ymin + field.line(0).ascent + 200) / 20;
        return judge.render(text, float(heightTwips) / 20, pens, baseline, kWidth, kHeight);
    }
};

TEST_F(FieldDrawTest, OutlineTextIsDrawnWhereFreeTypeDrawsIt)
{
    for (const int32_t heightTwips : {360, 480, 960}) {
        SCOPED_TRACE(testing::Message() << heightTwips / 20 << " px");
        RichEditField& field = fieldOf(7, heightTwips, u"Hamburgefonstiv");
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        // The drawn pen advances by whole twips, up to one behind the
        // measured positions per glyph: the centre may lag by half a pixel.
        expectInkLike(painter.ink(SRECT{0, kWidth, 0, kHeight}), judged(field, U"Hamburgefonstiv", heightTwips), 0.5);
    }
}

bool drawsGlyphRun(const SObject& node)
{
    for (const RColor* fill = node.fills(); fill; fill = fill->nextInList())
        if (fill->kind() == RColor::kGlyphsGrey)
            return true;
    return false;
}

TEST_F(FieldDrawTest, AdvancedTextIsDrawnAsGlyphImagesWhereFreeTypeDrawsIt)
{
    struct Case {
        const char* name;
        std::string settings;
        // Pixel grid fitting snaps the pens of SWF fonts to round(8x + 4) / 8
        // pixels, half a pixel right of where they stood.
        double shiftX;
    };
    const Case cases[] = {
        {"without grid fitting", "\ntext_settings 2 flags 64", 0},
        {"with the default pixel grid fitting", "", 0.5},
    };
    for (const Case& c : cases) {
        for (const int32_t heightTwips : {360, 480, 960}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << heightTwips / 20 << " px");
            RichEditField& field = fieldOf(10, heightTwips, u"Hamburgefonstiv", c.settings);
            StagePainter painter(*list, kWidth, kHeight);
            painter.paint(player);
            ASSERT_TRUE(drawsGlyphRun(*lastNode));
            InkMeasure ours = painter.ink(SRECT{0, kWidth, 0, kHeight});
            ours.momentX -= c.shiftX * double(ours.sum);
            expectInkLike(ours, judged(field, U"Hamburgefonstiv", heightTwips), 0.5);
        }
    }
}

TEST_F(FieldDrawTest, AdvancedAntiAliasingByVersionSettingsAndFactor)
{
    struct Case {
        const char* name;
        int32_t version;
        std::string settings;
        int32_t shift;
        bool advanced;
    };
    const Case cases[] = {
        {"version 7 without settings", 7, "", 2, false},
        {"version 8 without settings", 8, "", 2, true},
        {"version 10 asking for normal", 10, "text_settings 2 flags 0\n", 2, false},
        {"version 10 asking for advanced", 10, "text_settings 2 flags 64\n", 2, true},
        {"version 10 under factor 8", 10, "", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField(dejaVuFont(3, kChars) + "edit_text 2 bounds 0 4000 0 1000 font 1 height 480 "
                                               "outlines read_only\n" + c.settings,
                                           c.version);
        setText(field, u"Hamburg");
        StagePainter painter(*list, kWidth, kHeight, c.shift);
        painter.paint(player);
        EXPECT_EQ(drawsGlyphRun(*lastNode), c.advanced);
        EXPECT_TRUE(painter.ink(SRECT{0, kWidth, 0, kHeight}).inked);
    }
}

TEST_F(FieldDrawTest, APasswordFieldShowsAStarForEveryCharacter)
{
    RichEditField& field = fieldOf(7, 480, u"ab cd", "password");
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    expectInkLike(painter.ink(SRECT{0, kWidth, 0, kHeight}), judged(field, U"*****", 480), 0.25);
}

TEST_F(FieldDrawTest, ABorderedFieldDrawsItsFrameUnderItsText)
{
    fieldOf(7, 480, u"", "border");
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    // The box runs from (10, 10) to (460, 100) pixels.
    EXPECT_EQ(painter.at(10, 50) & 0xffffff, 0u) << "the border's left side";
    EXPECT_EQ(painter.at(150, 10) & 0xffffff, 0u) << "its top";
    EXPECT_EQ(painter.at(150, 50), 0xffffffffu) << "the background inside";
    EXPECT_EQ(painter.at(5, 5), 0xffffffffu) << "the stage outside";
}

} // namespace
} // namespace coreplayer::test
