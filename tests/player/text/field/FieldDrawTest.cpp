// Fields in embedded outline fonts drawn by the render update of their
// display list, judged against FreeType's rendering of the same text.

#include <gtest/gtest.h>

#include <string>

#include "FieldPaint.h"
#include "FieldTestSupport.h"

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
