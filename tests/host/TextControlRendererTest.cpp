// What a native text control shows, drawn into a bitmap: a secure field
// shows a bullet for each unit, never its text; the alignment places the
// line in the control's width.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/coregraphics/BitmapDrawingContext.h"
#include "host/uikit/TextControlRenderer.h"
#include "host/uikit/UIFont.h"
#include "host/uikit/UITextControl.h"

namespace host {
namespace {

// Control and bitmap have the same size, so a bitmap column is also a position in the control.
constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 32;

// The pixels of the control drawn over a clear bitmap.
std::vector<uint32_t> drawn(const std::u16string& text, bool secure, int32_t alignment, bool* rendered = nullptr)
{
    UITextControl control{UITextControl::kField, ViewRect{0, 0, kWidth, kHeight}};
    control.setFont(UIFont::fontWithName("DejaVuSans", 20));
    control.setText(text);
    control.setSecureTextEntry(secure);
    control.setTextAlignment(alignment);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
    // The context draws straight into the vector's memory, with rows of 160 * 4 = 640 bytes, so
    // the vector must stay in place while the context is in use.
    std::unique_ptr<BitmapDrawingContext> context =
        BitmapDrawingContext::create(reinterpret_cast<uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4,
                                     BitmapDrawingContext::PixelKind::kPremultiplied32);
    // A fatal assertion can't be used in a function that returns a value, so the next line guards
    // against null itself.
    EXPECT_NE(context, nullptr);
    const bool done = context && TextControlRenderer::render(control, *context);
    if (rendered)
        *rendered = done;
    return pixels;
}

// Both ends are inclusive.
struct Columns {
    int32_t first;
    int32_t last;
};

// The first and last columns with ink, or -1 for none.
Columns inkedColumns(const std::vector<uint32_t>& pixels)
{
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < kWidth; ++x) {
        for (int32_t y = 0; y < kHeight; ++y) {
            if (pixels[size_t(y) * kWidth + size_t(x)] != 0) {
                // Set once, by the leftmost inked column, while last moves on with each further
                // one: ink in columns 3, 4 and 9 gives 3 and 9.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(TextControlRendererTest, ASecureFieldShowsBulletsNotItsText)
{
    // Without the font the control would draw no text at all, and the comparisons below would say
    // nothing about bullets.
    ASSERT_NE(UIFont::fontWithName("DejaVuSans", 20), nullptr) << "Debian's DejaVu fonts";
    bool rendered = false;
    const std::vector<uint32_t> secret = drawn(u"secret", true, 0, &rendered);
    EXPECT_TRUE(rendered);
    EXPECT_EQ(secret, drawn(u"abcdef", true, 0)) << "six units show the same six bullets";
    EXPECT_NE(secret, drawn(u"secret", false, 0));
    // Two blank bitmaps would be equal too, so some ink has to be there.
    EXPECT_NE(inkedColumns(secret).first, -1);
}

TEST(TextControlRendererTest, TheAlignmentPlacesTheLineInTheWidth)
{
    // The alignment values 0, 1 and 2 stand for left, centre and right.
    const auto left = inkedColumns(drawn(u"Hi", false, 0));
    const auto centre = inkedColumns(drawn(u"Hi", false, 1));
    const auto right = inkedColumns(drawn(u"Hi", false, 2));
    ASSERT_NE(left.first, -1);
    // Small margins leave room for the blank space beside the glyphs: left ink starts before
    // column 5, centred ink stays between 50 and 110, right ink ends past 155.
    EXPECT_LT(left.first, 5);
    EXPECT_GT(centre.first, kWidth / 2 - 30);
    EXPECT_LT(centre.last, kWidth / 2 + 30);
    EXPECT_GT(right.last, kWidth - 5);
    EXPECT_GT(right.first, centre.first);
}

TEST(TextControlRendererTest, AControlWithoutAFontDrawsOnlyItsBackground)
{
    // Never given a font, and small enough to check whole: 4 by 2 pixels with rows of 16 bytes.
    UITextControl control{UITextControl::kField, ViewRect{0, 0, 4, 2}};
    control.setText(u"x");
    control.setBackgroundColor({1, 0, 0, 1});
    std::vector<uint32_t> pixels(8, 0);
    std::unique_ptr<BitmapDrawingContext> context = BitmapDrawingContext::create(
        reinterpret_cast<uint8_t*>(pixels.data()), 4, 2, 16, BitmapDrawingContext::PixelKind::kPremultiplied32);
    ASSERT_NE(context, nullptr);
    // The false return reports the text that wasn't drawn; the background is painted all the same.
    EXPECT_FALSE(TextControlRenderer::render(control, *context));
    // Opaque red in each of the 8 pixels: alpha in the top byte, then red, green and blue.
    EXPECT_EQ(pixels, std::vector<uint32_t>(8, 0xffff0000u));
}

} // namespace
} // namespace host
