// A text-engine line of device-font glyphs drawn by the platform's device
// on a software stage: straight into the target, where FreeType puts the
// same glyphs of the Liberation file the device's face stands for, and
// through the line's cached surface under a colour transform that changes
// nothing, which must leave the same pixels.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ios/text/DeviceFaceCache.h"
#include "platform/ios/text/DeviceFonts.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/text/FontEngineHost.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/EFont.h"
#include "player/text/engine/TextLineDisplayObject.h"
#include "player/text/engine/TextLineDrawingState.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "tests/player/display/RenderScene.h"
#include "tests/player/text/InkMeasure.h"
#include "tests/player/text/engine/EngineLineFixture.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer::test {
namespace {

constexpr int32_t kLinePixels = 14;
// The pen's start and the baseline in pixels. The line is placed here and FreeType's glyphs are
// measured here, so both sides share one origin.
constexpr int32_t kPenX = 4;
constexpr int32_t kPenY = 24;

class TextLineDeviceGlyphsTest : public RenderScene {
protected:
    void SetUp() override
    {
        RenderScene::SetUp();
        vyr::installDeviceFonts();
        // Taken from the player here and given back in TearDown, before the base class tears down.
        faces = vyr::DeviceFaceCache::acquire(player);
        const std::u16string family = u"Liberation Sans";
        // The request points into the family's characters, so the string has to live until the
        // font is resolved. The length counts UTF-16 units, here 15.
        const fontengine::FontStyleRequest request{reinterpret_cast<const uint16_t*>(family.data()),
                                                   int32_t(family.size()), 0, 0};
        int32_t error = 0;
        // A font that can't be found shows as null, which the test asserts before it places the
        // line.
        font = fontengine::resolveDeviceFont(&error, faces->engine()->libraryContext(), request);
    }
    void TearDown() override
    {
        vyr::DeviceFaceCache::release(faces);
        RenderScene::TearDown();
        EFont::installFactory(nullptr);
        EDevice::installFactory(nullptr);
        DrawingContext::installFactory(nullptr);
    }

    // "Hag" on whole-pixel pens FreeType's advances apart; the ink FreeType
    // gives the same glyphs there.
    InkMeasure placeLine(FreeTypeFace& judge)
    {
        std::vector<EngineGlyph> glyphs;
        InkMeasure judged;
        int32_t pen = 0;
        for (const char32_t code : std::u32string(U"Hag")) {
            const uint32_t glyph = judge.glyphOf(code);
            // The advance is rounded to whole pixels and used for both the line and the judge.
            // Fractions would let the two drift apart by the last glyph.
            const int32_t advance = int32_t(std::lround(judge.advance(glyph, kLinePixels)));
            // Size and advance are given at 2048 to the pixel, so 14 pixels are 28672. The glyphs
            // are opaque black, as inkOf measures darkness.
            glyphs.push_back({font, glyph, kLinePixels * 2048, advance * 2048, 0xFF000000});
            judge.paintGlyph(glyph, kLinePixels, float(kPenX + pen), float(kPenY),
                             [&judged](int32_t x, int32_t y, int32_t v) { judged.add(x, y, v); });
            pen += advance;
        }
        fixture.record(glyphs);
        // The state is a member and not a local because the display object is attached to its
        // address and uses it in later paints.
        state.engineLine = fixture.recording;
        state.deviceGlyphCount = int32_t(glyphs.size());
        // In twips around the pen's start on the baseline: 16 pixels up, which is -320, 6 pixels
        // down, which is 120, and 2 pixels beyond the last advance.
        state.inkBounds = SRECT{0, (pen + 2) * 20, -(kLinePixels + 2) * 20, 6 * 20};
        node = add(root(), record(SCharacter::kTextObject, 255, SRECT{}, {}), 1, kPenX * 20, kPenY * 20);
        drawing = TextLineDisplayObject::attach(*node, &state);
        MATRIX at;
        MATRIX::setTranslation(kPenX * 20, kPenY * 20, at, player);
        node->setMatrixField(at);
        return judged;
    }

    std::vector<uint32_t> paintIntoSurface()
    {
        HeapBitmapSurface surface(lock, kSide, kSide, kPlatformPremultiplied32, kSurfaceCpuAddressable);
        std::vector<uint32_t> out;
        // A surface that can't be made or locked gives an empty picture, which the test checks
        // for.
        if (!surface.createContext() || !surface.lock(nullptr))
            return out;
        // The test paints the same node twice, so it is marked as changed for each pass to be
        // drawn again.
        node->setDirty(SObject::kChanged);
        root()->collectDirtyRegions(deviceMatrix(), 0);
        context.beginPaint(&surface, nullptr, factor);
        context.resetEdges();
        const SRECT all{0, kSide, 0, kSide};
        context.setClipRects(&all, 1);
        context.addBackground(0xffffff, false, nullptr, 0);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = deviceMatrix();
        root()->update(context, transform, nullptr, nullptr, false);
        context.paintDirtyBits();
        context.resetEdges();
        context.releaseBackground();
        context.beginPaint(nullptr, nullptr, factor);
        for (int32_t y = 0; y < kSide; ++y) {
            // Rows are found by the surface's own row length, which need not be kSide * 4, and are
            // copied while the surface is still locked.
            const auto* row = reinterpret_cast<const uint32_t*>(surface.getBits() + int64_t(y) * surface.getRowBytes());
            out.insert(out.end(), row, row + kSide);
        }
        surface.unlock();
        return out;
    }

    static InkMeasure inkOf(const std::vector<uint32_t>& pixels)
    {
        InkMeasure ink;
        // Ink is how far green is below white: black text on the white ground gives 255, bare
        // ground gives 0.
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                ink.add(x, y, 255 - int32_t(pixels[size_t(y * kSide + x)] >> 8 & 0xff));
        return ink;
    }

    vyr::DeviceFaceCache* faces = nullptr;
    fontengine::FontObject* font = nullptr;
    TVgc::SpinLock lock;
    EngineLineFixture fixture;
    TextLineDrawingState state;
    SObject* node = nullptr;
    TextLineDisplayObject* drawing = nullptr;
};

// FreeType judges the direct drawing, and the direct drawing then judges the one through the
// cached surface.
TEST_F(TextLineDeviceGlyphsTest, BothRoutesDrawTheGlyphsWhereFreeTypePutsThem)
{
    ASSERT_NE(font, nullptr) << "needs fonts-liberation2";
    FreeTypeFace judge(TEXT_LIBERATION_SANS);
    ASSERT_TRUE(judge.ready());
    const InkMeasure judged = placeLine(judge);
    const std::vector<uint32_t> direct = paintIntoSurface();
    ASSERT_FALSE(direct.empty());
    // Asked before the second paint, which is expected to make the surface: a width of 0 means
    // none has been used yet.
    EXPECT_EQ(drawing->surfaceWidth(), 0) << "drawn straight into the target";
    const InkMeasure ink = inkOf(direct);
    ASSERT_TRUE(ink.inked);
    EXPECT_NEAR(ink.left, judged.left, 1);
    EXPECT_NEAR(ink.right, judged.right, 1);
    EXPECT_NEAR(ink.top, judged.top, 1);
    EXPECT_NEAR(ink.bottom, judged.bottom, 1);
    // Position may be off by a pixel and the total ink by 15 percent, as the two rasterisers need
    // not smooth edges alike.
    EXPECT_NEAR(double(ink.sum), double(judged.sum), 0.15 * double(judged.sum));

    // Only the flags are set, the multipliers stay as they are. The colours don't change, but the
    // transform is enough to send the line through its cached surface.
    ColorTransform unchanged;
    unchanged.flags = 1;
    node->setColorTransform(unchanged);
    const std::vector<uint32_t> cached = paintIntoSurface();
    ASSERT_EQ(cached.size(), direct.size());
    EXPECT_GT(drawing->surfaceWidth(), 0) << "drawn through the cached surface";
    int32_t worst = 0;
    // All four bytes are compared, alpha included, since both pictures come from the same
    // renderer.
    for (size_t i = 0; i < direct.size(); ++i)
        for (int32_t shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int32_t(direct[i] >> shift & 0xff) - int32_t(cached[i] >> shift & 0xff)));
    EXPECT_LE(worst, 2);
}

} // namespace
} // namespace coreplayer::test
