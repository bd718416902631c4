// A node drawn in 3-D reaches the stage's frame through its cache surface
// projected by its perspective: the painted frame must be the flat picture
// of the node mapped through the quad its corners project to, by a plane
// map solved here in double from the corners alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "player/display/PerspectiveProjection.h"
#include "player/display/Surface3D.h"
#include "player/display/Transform3D.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "tests/player/display/RenderScene.h"

namespace coreplayer::test {
namespace {

// Paints a small bitmap card, turned in depth, on a white stage and checks the frame pixel by
// pixel inside a one-pixel border. SetUp prepares the stage, the surface, the root's perspective
// and a card bitmap filled from texel(); placeCard adds a turned card and paintFrame returns the
// painted words. The expected colour goes the other way: PlaneMap takes a stage point back to the
// card, and flatCard blends the same texel() values there. The cache is examined only after
// paintFrame, which prepares it, and each card is unlinked before the next is placed.
constexpr int32_t kStage = 120;
constexpr int32_t kCardWidth = 48;
constexpr int32_t kCardHeight = 32;
constexpr uint32_t kStageWhite = 0xffffffff;

// Gentle ramps: a sampling convention half a texel apart stays within two
// levels, a card a pixel out of place does not.
uint32_t texel(int32_t x, int32_t y)
{
    // The ramps stay below 256 over the whole card, so no channel carries into its neighbour: at
    // (47, 31) red is 218, green 175 and blue 216. A larger card or steeper ramp has to keep to
    // that.
    return 0xff000000u | uint32_t(30 + x * 4) << 16 | uint32_t(20 + y * 5) << 8 | uint32_t(60 + x * 2 + y * 2);
}

// Channels count from the low byte: 0 is blue, 1 green, 2 red and 3 alpha.
int32_t channel(uint32_t word, int32_t ch)
{
    return int32_t(word >> (8 * ch) & 0xff);
}

// (u, v) node pixels to (X, Y) stage pixels through four correspondences.
struct PlaneMap {
    // Row by row, with h[8] fixed at 1: X = (h0 u + h1 v + h2) / (h6 u + h7 v + 1), and Y likewise
    // from h3 to h5.
    double h[9];

    static PlaneMap through(const std::array<std::array<double, 4>, 4>& pairs)
    {
        // Eight equations for the eight unknowns, with the right-hand side in the ninth column.
        // Each pair gives two, by multiplying the formulas for X and Y by their denominator.
        double a[8][9] = {};
        for (int32_t i = 0; i < 4; ++i) {
            const auto [u, v, X, Y] = pairs[i];
            const double r0[9] = {u, v, 1, 0, 0, 0, -u * X, -v * X, X};
            const double r1[9] = {0, 0, 0, u, v, 1, -u * Y, -v * Y, Y};
            std::copy(r0, r0 + 9, a[2 * i]);
            std::copy(r1, r1 + 9, a[2 * i + 1]);
        }
        for (int32_t col = 0; col < 8; ++col) {
            // The row swap is required, not just more accurate: a corner at (0, 0) puts a zero in
            // the first column of the first row, which would otherwise be divided by.
            int32_t pivot = col;
            for (int32_t r = col + 1; r < 8; ++r)
                if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                    pivot = r;
            std::swap(a[col], a[pivot]);
            // Clears the column above the pivot as well as below it, so the matrix ends up
            // diagonal and each unknown is a single division.
            for (int32_t r = 0; r < 8; ++r) {
                if (r == col)
                    continue;
                const double f = a[r][col] / a[col][col];
                for (int32_t k = col; k < 9; ++k)
                    a[r][k] -= f * a[col][k];
            }
        }
        PlaneMap map{};
        for (int32_t i = 0; i < 8; ++i)
            map.h[i] = a[i][8] / a[i][i];
        map.h[8] = 1;
        return map;
    }

    // A stage point back to the node, by the cofactor inverse.
    void back(double X, double Y, double& u, double& v) const
    {
        const double m[3][3] = {{h[0], h[1], h[2]}, {h[3], h[4], h[5]}, {h[6], h[7], h[8]}};
        // The cofactors are not divided by the determinant, because that common factor cancels
        // when u and v are divided by w. The cyclic indices give each cofactor its sign, and
        // storing at [c][r] transposes.
        double inv[3][3];
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                inv[c][r] = m[(r + 1) % 3][(c + 1) % 3] * m[(r + 2) % 3][(c + 2) % 3]
                            - m[(r + 1) % 3][(c + 2) % 3] * m[(r + 2) % 3][(c + 1) % 3];
        const double w = inv[2][0] * X + inv[2][1] * Y + inv[2][2];
        u = (inv[0][0] * X + inv[0][1] * Y + inv[0][2]) / w;
        v = (inv[1][0] * X + inv[1][1] * Y + inv[1][2]) / w;
    }
};

// The flat card at (u, v) texels of it, bilinear, clamped at its border.
std::array<double, 4> flatCard(double u, double v)
{
    u = std::clamp(u, 0.0, double(kCardWidth - 1));
    v = std::clamp(v, 0.0, double(kCardHeight - 1));
    // Stops one short of the last texel so that x0 + 1 exists. At u = 47 this gives x0 = 46 and fx
    // = 1, which is exactly texel 47.
    const int32_t x0 = std::min(int32_t(u), kCardWidth - 2);
    const int32_t y0 = std::min(int32_t(v), kCardHeight - 2);
    const double fx = u - x0;
    const double fy = v - y0;
    std::array<double, 4> out{};
    for (int32_t ch = 0; ch < 4; ++ch) {
        const auto at = [ch](int32_t x, int32_t y) { return double(channel(texel(x, y), ch)); };
        const double top = at(x0, y0) + fx * (at(x0 + 1, y0) - at(x0, y0));
        const double bottom = at(x0, y0 + 1) + fx * (at(x0 + 1, y0 + 1) - at(x0, y0 + 1));
        out[ch] = top + fy * (bottom - top);
    }
    return out;
}

class Frame3DTest : public RenderScene {
protected:
    void SetUp() override
    {
        RenderScene::SetUp();
        StageMatrixRequest request;
        // The frame is in twentieths of a pixel and the view in pixels, so 2400 units map onto 120
        // pixels.
        request.frame = SRECT{0, kStage * 20, 0, kStage * 20};
        request.view = SRECT{0, kStage, 0, kStage};
        request.shift = 2;
        list->computeStageMatrix(request);
        list->stageTarget()->setAntialiasFactor(factor);
        surface = HeapBitmapSurface::makeDrawable(kStage, kStage, 2, 0x100);
        ASSERT_NE(surface, nullptr);
        // The stage target gets a bare pointer; the fixture keeps ownership, and TearDown takes
        // the pointer back.
        list->stageTarget()->setSurface(surface.get());
        player->gpu().cachesInUse = true;
        MATRIX pixels;
        root()->getPixelMatrix(pixels);
        // The perspective sits on the root, the parent placeCard gives each card, so one vanishing
        // point serves every case.
        root()->setPerspective(new PerspectiveProjection(pixels, factor, request.frame,
                                                         PerspectiveProjection::kDefaultFieldOfView));

        ASSERT_TRUE(core.createBits(bmArgb32, kCardWidth, kCardHeight, nullptr, false, true));
        core.lockBits();
        for (int32_t y = 0; y < kCardHeight; ++y)
            for (int32_t x = 0; x < kCardWidth; ++x) {
                const uint32_t word = texel(x, y);
                // Rows are stepped by rowBytes, which need not be width times four, and only
                // between lockBits and unlockBits.
                std::memcpy(core.pixels() + int64_t(y) * core.rowBytes() + 4 * x, &word, 4);
            }
        core.unlockBits();
        // The bounds are the bitmap's size in twentieths of a pixel, so one texel covers one pixel
        // before any turn.
        bitmap = record(SCharacter::kBitmap, 20, SRECT{0, kCardWidth * 20, 0, kCardHeight * 20}, {});
        bitmap->bitmapCore = &core;
    }
    void TearDown() override
    {
        // The character points at a core that is a member of this fixture, and the stage target at
        // its surface. Both pointers are cleared before the base class takes the scene apart.
        bitmap->bitmapCore = nullptr;
        list->stageTarget()->setSurface(nullptr);
        RenderScene::TearDown();
    }

    // The card placed at (x, y) pixels, then turned in depth.
    SObject* placeCard(int32_t x, int32_t y, double aboutX, double aboutY, double z)
    {
        SCharacter* wrapper = record(SCharacter::kBitmapWrapper, 255, bitmap->bounds, {});
        wrapper->wrappedBitmap = bitmap;
        SObject* card = add(root(), wrapper, 1, x * 20, y * 20);
        // The transform is edited in place through this reference, so transform3DChanged() has to
        // follow the last setter for the node to learn of the new values.
        Transform3D& depth = card->ensure3DTransform();
        depth.setRotation(Transform3D::kX, aboutX);
        depth.setRotation(Transform3D::kY, aboutY);
        depth.setTranslation(Transform3D::kZ, z);
        card->transform3DChanged();
        return card;
    }

    // The dirty walk, the caches' validation and one paint of the stage
    // over white; the surface's words after it.
    std::vector<uint32_t> paintFrame()
    {
        // Order matters: dirty regions are collected and caches brought up to date before the
        // surface is locked and the node tree draws from them.
        root()->collectDirtyRegions(deviceMatrix(), 0);
        list->prepareCaches();
        EXPECT_TRUE(surface->lock(nullptr));
        context.beginPaint(surface.get(), nullptr, factor);
        context.setRenderFlags(RasterContext::kSmoothBitmaps);
        context.resetEdges();
        const SRECT whole{0, kStage, 0, kStage};
        context.setClipRects(&whole, 1);
        context.addBackground(0xffffff, false, nullptr, 0);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = deviceMatrix();
        root()->update(context, transform, nullptr, nullptr, false);
        context.paintDirtyBits();
        context.resetEdges();
        context.releaseBackground();
        std::vector<uint32_t> out(size_t(kStage) * kStage);
        // Pixels are copied while the surface is still locked, as the mapped addresses count only
        // until unlock. The context is then detached from the surface before it is unlocked.
        for (int32_t y = 0; y < kStage; ++y)
            for (int32_t x = 0; x < kStage; ++x)
                out[size_t(y) * kStage + x] = *reinterpret_cast<uint32_t*>(surface->mappedAddress(x, y));
        context.beginPaint(nullptr, nullptr, 0);
        surface->unlock(false);
        return out;
    }

    // The stage pixels of the card's corners, each with its node point,
    // through the node's own projection to the stage.
    static std::array<std::array<double, 4>, 4> projectedCorners(const SObject& card)
    {
        // The corners are in pixels, not twentieths, to match the texel units of flatCard, and run
        // around the card in order.
        const std::array<std::array<double, 2>, 4> local = {
            {{0, 0}, {kCardWidth, 0}, {kCardWidth, kCardHeight}, {0, kCardHeight}}};
        std::array<std::array<double, 4>, 4> out{};
        for (int32_t i = 0; i < 4; ++i) {
            FloatPoint stage;
            EXPECT_TRUE(card.projectToStage(Vector4{float(local[i][0]), float(local[i][1]), 0, 1}, stage));
            // Laid out as u, v, X, Y, the order in which PlaneMap::through unpacks each pair.
            out[i] = {local[i][0], local[i][1], stage.x, stage.y};
        }
        return out;
    }

    std::unique_ptr<PlatformBitmap> surface;
    SBitmapCore core;
    SCharacter* bitmap = nullptr;
};

TEST_F(Frame3DTest, ATurnedCardIsTheFlatCardMappedThroughItsProjectedQuad)
{
    struct Case {
        const char* name;
        double aboutX, aboutY, z;
        // Pixels the card must cover, and ones it must leave, at least.
        int32_t inner, edge;
    };
    const Case cases[] = {
        {"in the screen plane", 0, 0, 0, 1300, 100},
        {"turned about y", 0, 40, 0, 900, 80},
        {"turned about x, pushed back", -35, 0, 60, 700, 80},
        {"both ways, brought near", 25, -30, -40, 1000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SObject* card = placeCard(30, 40, c.aboutX, c.aboutY, c.z);
        const std::vector<uint32_t> painted = paintFrame();
        BitmapCacheTarget* cache = card->ownBitmapCache();
        ASSERT_NE(cache, nullptr);
        // Without a projection on the cache the card would have reached the stage some other way,
        // and the mapping below would not describe it.
        ASSERT_NE(cache->projection(), nullptr) << "drawn through its projection";

        // The surface holds the card inside a margin; the projected quad's
        // corners are the centres of the surface's corner texels.
        const int32_t margin = -cache->cacheBounds().xmin / factor;
        ASSERT_EQ(-cache->cacheBounds().ymin / factor, margin);
        // Shrinks a distance across the surface from its width W to W - 1, so the left edge falls
        // on texel 0 and the right edge on texel W - 1. For a width of 50 the factor is 0.98.
        const double toTexelsX = double(cache->surfaceWidth() - 1) / cache->surfaceWidth();
        const double toTexelsY = double(cache->surfaceHeight() - 1) / cache->surfaceHeight();
        const PlaneMap map = PlaneMap::through(projectedCorners(*card));
        // Gives the colour expected at a stage point and reports whether the point lies on the
        // card. Off the card it is the white background, which lets the ranges below take in
        // pixels that straddle a side.
        const auto reference = [&](double X, double Y, bool& inside) {
            double u, v;
            map.back(X, Y, u, v);
            inside = u >= 0 && v >= 0 && u <= kCardWidth && v <= kCardHeight;
            if (inside)
                return flatCard((u + margin) * toTexelsX - margin, (v + margin) * toTexelsY - margin);
            std::array<double, 4> white;
            for (int32_t ch = 0; ch < 4; ++ch)
                white[ch] = channel(kStageWhite, ch);
            return white;
        };
        int32_t inner = 0, edge = 0, failures = 0;
        // The outermost pixels are skipped and so go unchecked.
        for (int32_t y = 1; y + 1 < kStage; ++y) {
            for (int32_t x = 1; x + 1 < kStage; ++x) {
                // The reference over the pixel's 3 × 3 neighbourhood of
                // corners bounds what coverage at a side may paint.
                std::array<double, 4> lo{1e9, 1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9, -1e9};
                // The offsets run from -1 to 2 because nine pixels in a 3 by 3 block have sixteen
                // corners. They sort the pixel into three classes: all corners on the card, some,
                // or none.
                bool allInside = true, anyInside = false;
                for (int32_t dy = -1; dy <= 2; ++dy)
                    for (int32_t dx = -1; dx <= 2; ++dx) {
                        bool inside;
                        const auto r = reference(x + dx, y + dy, inside);
                        allInside = allInside && inside;
                        anyInside = anyInside || inside;
                        for (int32_t ch = 0; ch < 4; ++ch) {
                            lo[ch] = std::min(lo[ch], r[ch]);
                            hi[ch] = std::max(hi[ch], r[ch]);
                        }
                    }
                const uint32_t word = painted[size_t(y) * kStage + x];
                bool ok = true;
                // Well inside the card no coverage is involved, so the colour must match the
                // reference within two levels in each channel, alpha included.
                if (allInside) {
                    ++inner;
                    bool inside;
                    const auto r = reference(x, y, inside);
                    for (int32_t ch = 0; ch < 4; ++ch)
                        ok = ok && std::fabs(channel(word, ch) - r[ch]) <= 2;
                } else if (anyInside) {
                    // Near a side the exact blend of card and white is not predicted; the pixel
                    // only has to lie between the extremes found around it, give or take two
                    // levels.
                    ++edge;
                    for (int32_t ch = 0; ch < 4; ++ch)
                        ok = ok && channel(word, ch) >= lo[ch] - 2 && channel(word, ch) <= hi[ch] + 2;
                } else {
                    // With no corner on the card the background must be untouched, to the bit.
                    ok = word == kStageWhite;
                }
                // Each bad pixel is counted but only the first five are printed. The message shows
                // the red reference, and allInside merely serves as its output argument, being no
                // longer needed for this pixel.
                if (!ok && ++failures <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") painted " << std::hex << word << std::dec << " ref " << reference(x, y, allInside)[2];
            }
        }
        EXPECT_EQ(failures, 0);
        EXPECT_GT(inner, c.inner);
        EXPECT_GT(edge, c.edge);
        // The next case's card alone on the stage.
        root()->setFirstChild(nullptr);
        // The link is cut at both ends, so the card does not keep pointing at a root that no
        // longer lists it.
        card->setParent(nullptr);
    }
}

} // namespace
} // namespace coreplayer::test
