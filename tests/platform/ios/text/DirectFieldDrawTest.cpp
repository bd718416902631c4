// A field in device fonts under masks and colour transforms: drawn by the
// platform straight into the pass's surface during the update (cut to a
// rectangle), or built and rasterised. The finished pictures are judged by
// cairo laying the unmasked field's picture through the mask's shape, or
// through the rectangle the direct drawing is cut to.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ios/text/DeviceFonts.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/text/device/DrawingContext.h"
#include "tests/player/text/field/FieldPaint.h"
#include "tests/player/text/field/FieldTestSupport.h"

namespace coreplayer::test {
namespace {

constexpr int32_t kStageWidth = 240;
constexpr int32_t kStageHeight = 80;
constexpr int32_t kFactorShift = 2;
// Fills the surface before a pass, so that a pixel the update left alone can be told from one it
// painted white or drew text into.
constexpr uint32_t kNotDrawn = 0x12345678;

// Pixels of the masks, in the stage's space.
constexpr SRECT kMaskRect{40, 150, 14, 34};
// The centre and the half axes: the diamond reaches from 20 to 160 across and from 4 to 56 down.
constexpr int32_t kDiamondX = 90, kDiamondY = 30, kDiamondRx = 70, kDiamondRy = 26;

// kDiamondBox only judges: the diamond's bounding box.
enum class FieldMask { kNone, kRectangle, kDiamond, kDiamondBox };

std::string pixelsText(int32_t v) { return std::to_string(v) + "px"; }

// Writes the mask as a closed, filled shape in the movie text the fixture parses. Whatever is not
// kRectangle becomes the diamond, kNone too, so callers ask for a shape only when there is a mask.
std::string maskShape(FieldMask mask)
{
    std::string path;
    if (mask == FieldMask::kRectangle) {
        const SRECT& r = kMaskRect;
        path = "  move " + pixelsText(r.xmin) + " " + pixelsText(r.ymin) + "\n  fill0 1\n  to " + pixelsText(r.xmax) + " " + pixelsText(r.ymin)
               + "\n  to " + pixelsText(r.xmax) + " " + pixelsText(r.ymax) + "\n  to " + pixelsText(r.xmin) + " " + pixelsText(r.ymax) + "\n  to "
               + pixelsText(r.xmin) + " " + pixelsText(r.ymin) + "\n";
    } else {
        path = "  move " + pixelsText(kDiamondX) + " " + pixelsText(kDiamondY - kDiamondRy) + "\n  fill0 1\n  to "
               + pixelsText(kDiamondX + kDiamondRx) + " " + pixelsText(kDiamondY) + "\n  to " + pixelsText(kDiamondX) + " "
               + pixelsText(kDiamondY + kDiamondRy) + "\n  to " + pixelsText(kDiamondX - kDiamondRx) + " " + pixelsText(kDiamondY) + "\n  to "
               + pixelsText(kDiamondX) + " " + pixelsText(kDiamondY - kDiamondRy) + "\n";
    }
    // The number 3 is the one the placements refer to with "place 3"; the two must stay the same.
    return "shape 3\n  fill solid #0000ff\n" + path + "end\n";
}

class DirectFieldDrawTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        vyr::installDeviceFonts();
        // The surface has to be CPU addressable, because the tests fill it and read it back pixel
        // by pixel through mappedAddress.
        surface = HeapBitmapSurface::makeDrawable(kStageWidth, kStageHeight, kPlatformPremultiplied32, kSurfaceCpuAddressable);
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override
    {
        player->setMainDisplayList(nullptr);
        FieldFixture::TearDown();
        EFont::installFactory(nullptr);
        EDevice::installFactory(nullptr);
        DrawingContext::installFactory(nullptr);
    }

    // A read-only field in the device's sans face at 10, 10 on a new stage
    // of a movie of the version, masked by the shape at depth 2 when asked.
    void placeField(int32_t version, FieldMask mask)
    {
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        // The bounds are in twips: 4000 by 1200 is 200 by 60 pixels, and the height of 480 is 24
        // pixels. Moved by 10 pixels each way, the field ends at 210, 70 and so lies wholly on the
        // stage of 240 by 80.
        const std::string definitions = "font 1 version 2 name \"_sans\"\nend\nedit_text 2 bounds 0 4000 0 1200 font 1 "
                                        "height 480 read_only\n"
                                        + (mask == FieldMask::kNone ? std::string() : maskShape(mask));
        const std::string placement = std::string("place 2 depth 1 matrix translate 10px 10px")
                                      + (mask == FieldMask::kNone ? "" : "\nplace 3 depth 2");
        RichEditField& field = placedField(definitions, version, false, placement);
        setText(field, u"Hamburgefonstiv");
        node = lastNode;
        // The mask is placed one depth above the field, which makes it the field's next sibling.
        if (mask != FieldMask::kNone) {
            ASSERT_NE(node->nextSibling(), nullptr);
            ASSERT_TRUE(node->setMask(node->nextSibling()));
        }
    }

    // One pass into the surface over white at factor 4: updated is the
    // surface as the update left it, pixels as the paint did.
    void paintSurface()
    {
        StageMatrixRequest request;
        // The frame in twips and the view in pixels cover the same stage, so a pixel of the movie
        // is a pixel of the surface. The shift has to agree with the factor given to beginPaint
        // below: 1 << 2 is 4.
        request.frame = SRECT{0, kStageWidth * 20, 0, kStageHeight * 20};
        request.view = SRECT{0, kStageWidth, 0, kStageHeight};
        request.shift = kFactorShift;
        list->computeStageMatrix(request);
        SObject* root = list->rootNode();
        // Needs the stage matrix computed above, which the update takes as its starting transform
        // too.
        root->collectDirtyRegions(list->stageMatrix(), 0);
        // The surface stays locked until both pictures have been read, since read() goes through
        // its mapped memory.
        ASSERT_TRUE(surface->lock(nullptr));
        for (int32_t y = 0; y < kStageHeight; ++y)
            for (int32_t x = 0; x < kStageWidth; ++x)
                *reinterpret_cast<uint32_t*>(surface->mappedAddress(x, y)) = kNotDrawn;
        context.beginPaint(surface.get(), nullptr, 1 << kFactorShift);
        context.resetEdges();
        const SRECT whole{0, kStageWidth, 0, kStageHeight};
        context.setClipRects(&whole, 1);
        context.addBackground(0xffffff, false, nullptr, 0);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = list->stageMatrix();
        root->update(context, transform, nullptr, nullptr, false);
        // Read between the update and the paint: text the platform drew directly is already in the
        // surface, while a field that was built waits as edges for paintDirtyBits. This is what
        // lets a test tell the two routes apart.
        updated = read();
        // Edges on the node mean the field was built for the scan converter; the direct route
        // leaves none.
        keptEdges = node->edges() != nullptr;
        context.paintDirtyBits();
        context.resetEdges();
        context.releaseBackground();
        pixels = read();
        // The context is a member and outlives the pass, so it is taken off the surface before the
        // unlock.
        context.beginPaint(nullptr, nullptr, 0);
        surface->unlock(false);
    }
    // Copies the surface into rows packed without gaps, so pixel x, y is at y * 240 + x: 20, 23 is
    // at 5540.
    std::vector<uint32_t> read() const
    {
        std::vector<uint32_t> out(size_t(kStageWidth) * kStageHeight);
        for (int32_t y = 0; y < kStageHeight; ++y)
            for (int32_t x = 0; x < kStageWidth; ++x)
                out[size_t(y) * kStageWidth + x] = *reinterpret_cast<uint32_t*>(surface->mappedAddress(x, y));
        return out;
    }
    // Pixels the update drew text into (neither untouched nor white).
    int32_t inkedDuringUpdate() const
    {
        int32_t count = 0;
        // Alpha is left out of the test for white, so only colour counts as ink. The fill value is
        // not white either and has to be excluded by itself.
        for (uint32_t p : updated)
            count += p != kNotDrawn && (p & 0xffffff) != 0xffffff;
        return count;
    }

    std::unique_ptr<PlatformBitmap> surface;
    RasterContext context;
    SObject* node = nullptr;
    std::vector<uint32_t> updated;
    std::vector<uint32_t> pixels;
    bool keptEdges = false;
};

// cairo's picture: white, then the unmasked picture painted through the
// clip path the case names.
std::vector<uint32_t> judgedPicture(const std::vector<uint32_t>& unmasked, FieldMask clip)
{
    // cairo does not copy the pixels it is given and wants them writable. This copy keeps the
    // caller's picture untouched and lives until the image over it is destroyed.
    std::vector<uint32_t> source = unmasked;
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(source.data()),
                                                                 CAIRO_FORMAT_ARGB32, kStageWidth, kStageHeight, kStageWidth * 4);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kStageWidth, kStageHeight);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // White is painted before a clip is set, so whatever the clip cuts away later stays white.
    // With kNone no clip is set and the whole picture goes through.
    cairo_paint(cr);
    if (clip == FieldMask::kRectangle) {
        const SRECT& r = kMaskRect;
        // cairo takes a width and a height where the mask has edges: 40 to 150 and 14 to 34 become
        // 110 by 20.
        cairo_rectangle(cr, r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin);
        cairo_clip(cr);
    } else if (clip == FieldMask::kDiamondBox) {
        // The box around the diamond, 140 by 52 pixels from 20, 4.
        cairo_rectangle(cr, kDiamondX - kDiamondRx, kDiamondY - kDiamondRy, 2 * kDiamondRx, 2 * kDiamondRy);
        cairo_clip(cr);
    } else if (clip == FieldMask::kDiamond) {
        cairo_move_to(cr, kDiamondX, kDiamondY - kDiamondRy);
        cairo_line_to(cr, kDiamondX + kDiamondRx, kDiamondY);
        cairo_line_to(cr, kDiamondX, kDiamondY + kDiamondRy);
        cairo_line_to(cr, kDiamondX - kDiamondRx, kDiamondY);
        cairo_close_path(cr);
        cairo_clip(cr);
    }
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    // cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(out);
    std::vector<uint32_t> result(size_t(kStageWidth) * kStageHeight);
    const unsigned char* data = cairo_image_surface_get_data(out);
    // The row length is cairo's own choice, so it is asked for and not taken to be the width times
    // 4.
    const int stride = cairo_image_surface_get_stride(out);
    for (int32_t y = 0; y < kStageHeight; ++y)
        for (int32_t x = 0; x < kStageWidth; ++x)
            result[size_t(y) * kStageWidth + x] = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    cairo_destroy(cr);
    cairo_surface_destroy(out);
    cairo_surface_destroy(image);
    return result;
}

// Compares the three colour bytes and ignores alpha, as the shift stops before 24. Each byte is
// made signed before the subtraction, so a negative difference does not wrap: 0xff102030 against
// 0xff122030 gives 2.
int32_t largestChannelGap(uint32_t a, uint32_t b)
{
    int32_t most = 0;
    for (int32_t shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int32_t(a >> shift & 0xff) - int32_t(b >> shift & 0xff)));
    return most;
}

// Within a pixel and a half of the diamond's outline cairo's smoothing and
// the scan converter's differ.
bool nearDiamondOutline(int32_t x, int32_t y)
{
    // The sum v is 1 on the outline, less inside and more outside, taken at the pixel's centre.
    // Scaling its distance from 1 by the smaller half axis gives roughly pixels. For 90, 3, just
    // above the top corner, v is about 1.026, which gives 0.7 and counts as near; for 90, 30 in
    // the middle it gives about 25.
    const double v = std::abs(x + 0.5 - kDiamondX) / kDiamondRx + std::abs(y + 0.5 - kDiamondY) / kDiamondRy;
    return std::abs(v - 1) * std::min(kDiamondRx, kDiamondRy) < 1.5;
}

// Paints the unmasked field once at version 10 and uses that picture as cairo's source for the
// masked cases of both versions. Each case then checks the route through the node's edges and
// through the ink found after the update, and, where no colour transform is set, the finished
// picture as well.
TEST_F(DirectFieldDrawTest, MasksAndColourTransformsChooseBetweenDrawingDirectlyAndBuilding)
{
    placeField(10, FieldMask::kNone);
    paintSurface();
    ASSERT_FALSE(keptEdges);
    ASSERT_GT(inkedDuringUpdate(), 50) << "drawn during the update";
    const std::vector<uint32_t> unmasked = pixels;

    struct Case {
        const char* name;
        int32_t version;
        FieldMask mask;
        ColorTransform colors;
        bool direct;
        // The shape cairo clips the unmasked picture to.
        FieldMask judgedThrough;
    };
    // A multiplier of 128 is half. The flags have to be set as well: the loop below reads them to
    // tell the coloured cases from the others.
    ColorTransform halfAlpha;
    halfAlpha.flags = 1;
    halfAlpha.alpha.multiplier = 128;
    ColorTransform redOnly;
    redOnly.flags = 1;
    redOnly.red.multiplier = 128;
    // The rules the table holds: a rectangular mask or a change of red alone keeps the direct
    // drawing. A diamond mask or a halved alpha makes a version 10 field be built, while at
    // version 9 both are still drawn directly, the diamond then cutting only to its box.
    const Case cases[] = {
        {"version 10, rectangular mask", 10, FieldMask::kRectangle, {}, true, FieldMask::kRectangle},
        {"version 10, diamond mask", 10, FieldMask::kDiamond, {}, false, FieldMask::kDiamond},
        {"version 9, rectangular mask", 9, FieldMask::kRectangle, {}, true, FieldMask::kRectangle},
        {"version 9, diamond mask: cut to its box", 9, FieldMask::kDiamond, {}, true, FieldMask::kDiamondBox},
        {"version 10, alpha halved", 10, FieldMask::kNone, halfAlpha, false, FieldMask::kNone},
        {"version 10, red halved", 10, FieldMask::kNone, redOnly, true, FieldMask::kNone},
        {"version 9, alpha halved", 9, FieldMask::kNone, halfAlpha, true, FieldMask::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeField(c.version, c.mask);
        // Set after placeField, which makes a new node for each case.
        node->setColorTransform(c.colors);
        paintSurface();
        EXPECT_EQ(keptEdges, !c.direct) << "built only when not drawn directly";
        if (c.direct)
            EXPECT_GT(inkedDuringUpdate(), 0) << "drawn during the update";
        else
            EXPECT_EQ(inkedDuringUpdate(), 0) << "left to the scan converter";
        // cairo's picture knows nothing of colour transforms, so these cases are judged by the
        // route alone.
        if (c.colors.flags)
            continue;
        const std::vector<uint32_t> expected = judgedPicture(unmasked, c.judgedThrough);
        int32_t differing = 0;
        for (int32_t y = 0; y < kStageHeight; ++y)
            for (int32_t x = 0; x < kStageWidth; ++x) {
                // Only the true diamond has slanted, smoothed edges. The rectangle and the box lie
                // on whole pixels, so there every pixel is compared.
                if (c.judgedThrough == FieldMask::kDiamond && nearDiamondOutline(x, y))
                    continue;
                // A pixel counts as different when a colour channel is off by more than 2 of 255,
                // which leaves room for rounding.
                differing += largestChannelGap(pixels[size_t(y) * kStageWidth + x], expected[size_t(y) * kStageWidth + x]) > 2;
            }
        EXPECT_EQ(differing, 0) << "the picture is cairo's";
    }
}

// The context is flushed for the direct drawing, which drops the mask's
// clip edges queued so far: they are queued again, so that the bar drawn
// after the field inside the same masked sprite is still cut by the mask.
TEST_F(DirectFieldDrawTest, WhatFollowsTheFieldUnderItsMaskStaysClipped)
{
    // The bar crosses the whole stage from 20 to 26 down, inside the mask's height of 14 to 34.
    // Cut properly, it keeps just the columns from 40 to 150.
    const std::string bar = "shape 4\n  fill solid #00c000\n  move 0 20px\n  fill0 1\n  to 240px 20px\n  to 240px 26px\n"
                            "  to 0 26px\n  to 0 20px\nend\n";
    std::vector<uint32_t> unmasked;
    // The unmasked round has to come first, as its picture is what cairo clips to judge the masked
    // one.
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "unmasked");
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        ScriptPlayer* movie = startOn(list,
                                      "movie version 10\nfont 1 version 2 name \"_sans\"\nend\nedit_text 2 bounds 0 4000 "
                                      "0 1200 font 1 height 480 read_only\n"
                                          + maskShape(FieldMask::kRectangle) + bar
                                          + "sprite 5\n  place 2 depth 1 matrix translate 10px 10px\n  place 4 depth 2\n"
                                            "  frame\nend\nplace 5 depth 1\n"
                                          + (masked ? "place 3 depth 2\n" : "") + "frame\n",
                                      false);
        // The sprite is at depth 1 of the movie and the mask, when placed, at depth 2, so the mask
        // is the sprite's next sibling. Inside the sprite the field is at depth 1 and the bar at
        // depth 2, so the bar is drawn after the field.
        SObject* sprite = movie->displayNode() ? movie->displayNode()->firstChild() : nullptr;
        ASSERT_NE(sprite, nullptr);
        node = sprite->firstChild();
        ASSERT_NE(node, nullptr);
        auto* field = static_cast<RichEditField*>(node->aux().textField);
        ASSERT_NE(field, nullptr);
        setText(*field, u"Hamburgefonstiv");
        // The mask is set on the sprite, not on the field, so that one clip covers both the text
        // and the bar.
        if (masked)
            ASSERT_TRUE(sprite->setMask(sprite->nextSibling()));
        paintSurface();
        EXPECT_FALSE(keptEdges) << "drawn directly";
        if (!masked) {
            unmasked = pixels;
            continue;
        }
        const std::vector<uint32_t> expected = judgedPicture(unmasked, FieldMask::kRectangle);
        int32_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            differing += largestChannelGap(pixels[i], expected[i]) > 2;
        EXPECT_EQ(differing, 0) << "the picture is cairo's";
        // The pixel at 20, 23 lies within the bar's height but left of the mask, which starts at
        // 40. It would be the bar's green if the clip were lost after the field.
        EXPECT_EQ(pixels[size_t(23) * kStageWidth + 20] & 0xffffff, 0xffffffu) << "the bar outside the mask";
    }
}

} // namespace
} // namespace coreplayer::test
