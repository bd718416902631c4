// A node's flat surface projected as a quad: its bounds, the clipping at
// the near plane and at the rasterizer's reach, the planes that map device
// points back onto the surface, the drawing in perspective, and stage
// points taken back onto the node's plane.
//
// The drawing is judged against the flat surface mapped through the
// projected quad by an exact homography computed here in double from the
// four corners, sampled bilinearly at each pixel's top-left corner (where
// the fill evaluates its planes): pixels whose neighbourhood lies inside
// the quad within 2 levels; pixels along its sides between the lowest and
// highest of the reference over their 3 × 3 neighbourhood, the background
// counted where it lies outside.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "player/display/PerspectiveProjection.h"
#include "player/display/Surface3D.h"
#include "player/geom/Matrix.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {
namespace {

MATRIX floatIdentity()
{
    MATRIX m;
    MATRIX::setScaleFloat(m, 1, 1);
    return m;
}

// A stage of side × side pixels at factor 4, the centre in its middle.
PerspectiveProjection stageProjection(int32_t side)
{
    PerspectiveProjection projection(floatIdentity(), 4, SRECT{0, side * 20, 0, side * 20}, 55);
    projection.compute(side * 20, side * 20, 4, floatIdentity());
    return projection;
}

// Node twips to the projection's space: centred on the node's middle,
// device units, turned by the angles (degrees) about y and then x, and set
// depth units in front of the eye (the focal length puts it on the screen).
Matrix4x4 placeInSpace(const SRECT& bounds, double aboutY, double aboutX, float depth, float factor = 4)
{
    Matrix4x4 m;
    Matrix4x4::translate(m, true, -float(bounds.xmin + bounds.xmax) / 2, -float(bounds.ymin + bounds.ymax) / 2, 0);
    Matrix4x4::scale(m, false, factor / 20, factor / 20, factor / 20);
    Matrix4x4::rotateAboutAxis(m, 1, false, aboutY * M_PI / 180);
    Matrix4x4::rotateAboutAxis(m, 0, false, aboutX * M_PI / 180);
    Matrix4x4::translate(m, false, 0, 0, depth);
    return m;
}

TEST(Surface3DProjection, BoundsWithoutAreaOrProjectionProjectNothing)
{
    PerspectiveProjection projection = stageProjection(500);
    EXPECT_EQ(projection.halfWidth(), 1000);
    EXPECT_NEAR(projection.focalLength(), 1920.982, 0.01);
    Surface3D surface;
    surface.projectionSpaceMatrix() = placeInSpace(SRECT{0, 2000, 0, 2000}, 0, 0, projection.focalLength());
    const SRECT cases[] = {{100, 100, 0, 2000}, {0, 2000, 50, 50}, SRECT{}};
    for (const SRECT& bounds : cases) {
        SRECT out{1, 2, 3, 4};
        EXPECT_FALSE(surface.projectBounds(&projection, bounds, out, false));
        EXPECT_TRUE(out.isEmpty());
    }
    SRECT out{1, 2, 3, 4};
    EXPECT_FALSE(surface.projectBounds(nullptr, SRECT{0, 2000, 0, 2000}, out, false));
    EXPECT_TRUE(out.isEmpty());
}

// A projection made at one factor and computed at another keeps its centre
// where it was on the stage.
TEST(Surface3DProjection, TheCentreStaysOnTheStageAtAnotherFactor)
{
    PerspectiveProjection projection(floatIdentity(), 4, SRECT{0, 6400, 0, 4800}, 90);
    projection.setCenter(90, 170);
    projection.compute(6400, 4800, 2, floatIdentity());
    EXPECT_FLOAT_EQ(projection.deviceCenterX(), 180);
    EXPECT_FLOAT_EQ(projection.deviceCenterY(), 340);
    EXPECT_EQ(projection.halfWidth(), 320);
}

TEST(Surface3DProjection, FlatQuadOnTheScreenLandsWhereItLies)
{
    PerspectiveProjection projection = stageProjection(500);
    Surface3D surface;
    // 100 × 100 pixels about the stage's centre, on the screen plane:
    // device units 800 .. 1200 on both axes.
    const SRECT bounds{0, 2000, 0, 2000};
    surface.projectionSpaceMatrix() = placeInSpace(bounds, 0, 0, projection.focalLength());
    SRECT out;
    ASSERT_TRUE(surface.projectBounds(&projection, bounds, out, true));
    EXPECT_EQ(out.xmin, 800);
    EXPECT_EQ(out.xmax, 1200);
    EXPECT_EQ(out.ymin, 800);
    EXPECT_EQ(out.ymax, 1200);
    EXPECT_EQ(surface.vertexCount(), 4);
    EXPECT_FLOAT_EQ(projection.minimumZ(), 0);
    EXPECT_NEAR(projection.maximumZ(), projection.focalLength(), 0.01);
}

TEST(Surface3DProjection, DeviceBoundsGrowOutwardToFactorMultiples)
{
    PerspectiveProjection projection = stageProjection(500);
    const Vector4 vertices[] = {{1.4f, -5.2f, 1, 1}, {9.6f, -5.2f, 1, 1}, {9.6f, 3.0f, 1, 1}, {1.4f, 3.0f, 1, 1}};
    const Surface3D::Limits limits{-16382, 16382, -16382, 16382};
    SRECT out;
    EXPECT_EQ(Surface3D::polygonBounds(vertices, 4, out, projection, limits), 0u);
    EXPECT_EQ(out.xmin, 0);
    EXPECT_EQ(out.xmax, 12);
    EXPECT_EQ(out.ymin, -8);
    EXPECT_EQ(out.ymax, 4);
    const Surface3D::Limits tight{2, 9, -5, 2};
    EXPECT_EQ(Surface3D::polygonBounds(vertices, 4, out, projection, tight),
              uint32_t(Surface3D::kBelowX | Surface3D::kAboveX | Surface3D::kBelowY | Surface3D::kAboveY));
}

TEST(Surface3DProjection, ClippingKeepsVerticesOnTheLimit)
{
    struct Case {
        const char* name;
        std::array<float, 4> depths;
        int32_t below;
    };
    // Depths of a unit square's corners against a limit of 1.
    const Case cases[] = {
        {"all beyond", {2, 2, 2, 2}, 4},
        {"one on the limit", {1, 2, 2, 2}, 4},
        {"two on the limit", {1, 1, 2, 2}, 4},
        {"one short", {0, 2, 2, 2}, 5},
        {"two short", {0, 0, 2, 2}, 4},
        {"all short", {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector4 square[] = {{0, 0, c.depths[0], 1}, {1, 0, c.depths[1], 1}, {1, 1, c.depths[2], 1},
                                  {0, 1, c.depths[3], 1}};
        Vector4 out[Surface3D::kMaxVertices];
        const int32_t kept = Surface3D::clipBelow(2, square, 4, out, 1);
        EXPECT_EQ(kept, c.below);
        for (int32_t i = 0; i < kept; ++i)
            EXPECT_GE(out[i].z, 1);
        // The mirror keeps the other side alike.
        const Vector4 mirrored[] = {{0, 0, 2 - c.depths[0], 1}, {1, 0, 2 - c.depths[1], 1},
                                    {1, 1, 2 - c.depths[2], 1}, {0, 1, 2 - c.depths[3], 1}};
        EXPECT_EQ(Surface3D::clipAbove(2, mirrored, 4, out, 1), c.below);
    }
    // The crossing lies on the line between the two vertices.
    const Vector4 edge[] = {{0, 0, 0, 1}, {4, 8, 2, 1}, {0, 8, 2, 1}};
    Vector4 out[Surface3D::kMaxVertices];
    ASSERT_EQ(Surface3D::clipBelow(2, edge, 3, out, 1), 4);
    EXPECT_FLOAT_EQ(out[0].x, 2);
    EXPECT_FLOAT_EQ(out[0].y, 4);
    EXPECT_FLOAT_EQ(out[0].z, 1);
    EXPECT_FLOAT_EQ(out[3].x, 0);
    EXPECT_FLOAT_EQ(out[3].y, 4);
}

TEST(Surface3DProjection, QuadsAreCutAtTheNearPlaneAndTheRasterizersReach)
{
    PerspectiveProjection projection = stageProjection(500);
    Surface3D surface;
    SRECT out;
    // Wholly behind the near plane: nothing to draw, and that is an answer.
    const SRECT bounds{0, 2000, 0, 2000};
    surface.projectionSpaceMatrix() = placeInSpace(bounds, 0, 0, -100);
    EXPECT_TRUE(surface.projectBounds(&projection, bounds, out, true));
    EXPECT_EQ(out.xmin, 0);
    EXPECT_EQ(out.xmax, 0);
    EXPECT_EQ(out.ymin, 0);
    EXPECT_EQ(out.ymax, 0);
    EXPECT_EQ(surface.vertexCount(), 0);

    // Far wider than the rasterizer reaches: cut to ±16382 first, then
    // out to multiples of 4.
    const SRECT huge{0, 2000000, 0, 2000000};
    surface.projectionSpaceMatrix() = placeInSpace(huge, 0, 0, projection.focalLength());
    ASSERT_TRUE(surface.projectBounds(&projection, huge, out, true));
    EXPECT_EQ(out.xmin, -16384);
    EXPECT_EQ(out.xmax, 16384);
    EXPECT_EQ(out.ymin, -16384);
    EXPECT_EQ(out.ymax, 16384);
    ASSERT_EQ(surface.vertexCount(), 4);
    for (int32_t i = 0; i < surface.vertexCount(); ++i) {
        EXPECT_LE(std::fabs(surface.vertices()[i].x), 16382);
        EXPECT_LE(std::fabs(surface.vertices()[i].y), 16382);
    }

    // Tilted back through the near plane: the near side is cut, the rest
    // is kept, and a measure alone leaves the kept polygon alone.
    surface.projectionSpaceMatrix() = placeInSpace(bounds, 0, 80, 150);
    ASSERT_TRUE(surface.projectBounds(&projection, bounds, out, true));
    EXPECT_EQ(surface.vertexCount(), 4);
    for (int32_t i = 0; i < surface.vertexCount(); ++i)
        EXPECT_GE(surface.vertices()[i].z, projection.focalLength() / 20 - 0.001f);
    const Vector4 kept = surface.vertices()[0];
    surface.projectionSpaceMatrix() = placeInSpace(bounds, 0, 0, projection.focalLength());
    ASSERT_TRUE(surface.projectBounds(&projection, bounds, out, false));
    EXPECT_EQ(surface.vertices()[0].x, kept.x);
}

// The mapping evaluated at the projected corners gives the surface's
// corners: in software at pixels, in 16.16 surface pixels; for the GPU at
// device units, as fractions.
TEST(Surface3DProjection, MappingSendsTheProjectedCornersToTheSurfacesCorners)
{
    struct Case {
        bool gpu;
        float unitsPerPosition;
        float uScale;
        float vScale;
    };
    const Case cases[] = {{false, 4, 63 * 65536.0f, 47 * 65536.0f}, {true, 1, 1, 1}};
    PerspectiveProjection projection = stageProjection(200);
    const SRECT bounds{0, 64 * 20, 0, 48 * 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gpu ? "gpu" : "software");
        Surface3D surface;
        surface.setTexture({64, 48, c.gpu});
        surface.projectionSpaceMatrix() = placeInSpace(bounds, 35, 20, projection.focalLength());
        SRECT out;
        ASSERT_TRUE(surface.projectBounds(&projection, bounds, out, true));
        const Surface3D::TextureMapping& m = surface.mapping();
        EXPECT_EQ(m.umax, int32_t(c.uScale) - 1);
        const struct {
            float x, y, u, v;
        } corners[] = {{float(bounds.xmin), float(bounds.ymin), 0, 0},
                       {float(bounds.xmax), float(bounds.ymin), 1, 0},
                       {float(bounds.xmax), float(bounds.ymax), 1, 1},
                       {float(bounds.xmin), float(bounds.ymax), 0, 1}};
        for (const auto& corner : corners) {
            const Vector4 inSpace = Matrix4x4::transformPoint(surface.projectionSpaceMatrix(), corner.x, corner.y, 0);
            const Vector4 device =
                Matrix4x4::transformPointDivideXY(projection.deviceMatrix(), inSpace.x, inSpace.y, inSpace.z);
            const double X = device.x / c.unitsPerPosition;
            const double Y = device.y / c.unitsPerPosition;
            const double w = m.ghi[0] * X + m.ghi[1] * Y + m.ghi[2];
            EXPECT_NEAR((m.abc[0] * X + m.abc[1] * Y + m.abc[2]) / w, corner.u * c.uScale, 2e-4 * c.uScale + 1e-4);
            EXPECT_NEAR((m.def[0] * X + m.def[1] * Y + m.def[2]) / w, corner.v * c.vScale, 2e-4 * c.vScale + 1e-4);
        }
    }
}

TEST(Surface3DProjection, StagePointsGoBackOntoTheNodesPlane)
{
    PerspectiveProjection projection = stageProjection(500);
    const SRECT bounds{0, 2000, 0, 2000};
    const Matrix4x4 toSpace = placeInSpace(bounds, 30, -25, projection.focalLength() * 1.5f);
    for (const auto [px, py] : {std::pair{10.0f, 20.0f}, {90.0f, 5.0f}, {50.0f, 50.0f}}) {
        const Vector4 inSpace = Matrix4x4::transformPoint(toSpace, px * 20, py * 20, 0);
        const Vector4 device =
            Matrix4x4::transformPointDivideXY(projection.deviceMatrix(), inSpace.x, inSpace.y, inSpace.z);
        const Vector4 back = Surface3D::unprojectStagePoint(&projection, toSpace, device.x / 4, device.y / 4);
        EXPECT_NEAR(back.x, px, 0.01);
        EXPECT_NEAR(back.y, py, 0.01);
        EXPECT_NEAR(back.z, 0, 0.01);
    }

    // A matrix that flattens the node to a line cannot be inverted, and a
    // plane seen edge on meets no ray: no point, rather than any value.
    Matrix4x4 singular = toSpace;
    for (int32_t i = 4; i < 8; ++i)
        singular.m[i] = 0;
    // The node's x along the depth: its plane holds the ray along z.
    const Matrix4x4 edgeOn{{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1000, 1}};
    for (const Matrix4x4& m : {singular, edgeOn}) {
        const Vector4 back = Surface3D::unprojectStagePoint(nullptr, m, 250, 250);
        EXPECT_TRUE(std::isnan(back.x));
        EXPECT_TRUE(std::isnan(back.y));
        EXPECT_TRUE(std::isnan(back.z));
    }
}

// ---- Drawing against the homography ----------------------------------------------

constexpr int32_t kSide = 200;
constexpr int32_t kTextureWidth = 64;
constexpr int32_t kTextureHeight = 48;
constexpr uint32_t kBackground = 0xff204060;

// Steep ramps that wrap: a sample a quarter of a surface pixel away from
// where it belongs is several levels off.
uint32_t texel(int32_t x, int32_t y)
{
    return 0xff000000u | uint32_t(x * 16 & 0xff) << 16 | uint32_t(y * 12 & 0xff) << 8 | uint32_t((x * 5 + y * 7) & 0xff);
}

struct Homography {
    // (u, v, 1) × h ~ (X, Y, W).
    double h[9];

    // The plane map through four correspondences (surface point to stage
    // point), solved by Gaussian elimination with partial pivoting.
    static Homography through(const std::array<std::array<double, 4>, 4>& pairs)
    {
        double a[8][9] = {};
        for (int32_t i = 0; i < 4; ++i) {
            const auto [u, v, X, Y] = pairs[i];
            const double r0[9] = {u, v, 1, 0, 0, 0, -u * X, -v * X, X};
            const double r1[9] = {0, 0, 0, u, v, 1, -u * Y, -v * Y, Y};
            std::copy(r0, r0 + 9, a[2 * i]);
            std::copy(r1, r1 + 9, a[2 * i + 1]);
        }
        for (int32_t col = 0; col < 8; ++col) {
            int32_t pivot = col;
            for (int32_t r = col + 1; r < 8; ++r)
                if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                    pivot = r;
            std::swap(a[col], a[pivot]);
            for (int32_t r = 0; r < 8; ++r) {
                if (r == col)
                    continue;
                const double f = a[r][col] / a[col][col];
                for (int32_t k = col; k < 9; ++k)
                    a[r][k] -= f * a[col][k];
            }
        }
        // X = (h0 u + h1 v + h2) / (h6 u + h7 v + 1), Y likewise with h3..h5.
        double g[8];
        for (int32_t i = 0; i < 8; ++i)
            g[i] = a[i][8] / a[i][i];
        return {{g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], 1}};
    }

    // The inverse map: a stage point to the surface.
    void back(double X, double Y, double& u, double& v) const
    {
        // Rows of the 3 × 3 forward matrix: X' = [h0 h1 h2], Y' = [h3 h4 h5],
        // W = [h6 h7 h8] applied to (u, v, 1); inverted by cofactors.
        const double m[3][3] = {{h[0], h[1], h[2]}, {h[3], h[4], h[5]}, {h[6], h[7], h[8]}};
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

// The flat surface at (u, v) surface pixels, bilinear, clamped.
std::array<double, 4> sampleFlat(double u, double v)
{
    u = std::clamp(u, 0.0, double(kTextureWidth - 1));
    v = std::clamp(v, 0.0, double(kTextureHeight - 1));
    const int32_t x0 = std::min(int32_t(u), kTextureWidth - 2);
    const int32_t y0 = std::min(int32_t(v), kTextureHeight - 2);
    const double fx = u - x0;
    const double fy = v - y0;
    std::array<double, 4> out{};
    for (int32_t ch = 0; ch < 4; ++ch) {
        const auto at = [ch](int32_t x, int32_t y) { return double(texel(x, y) >> (8 * ch) & 0xff); };
        const double top = at(x0, y0) + fx * (at(x0 + 1, y0) - at(x0, y0));
        const double bottom = at(x0, y0 + 1) + fx * (at(x0 + 1, y0 + 1) - at(x0, y0 + 1));
        out[ch] = top + fy * (bottom - top);
    }
    return out;
}

struct Drawn {
    std::vector<uint32_t> pixels;
    // Stage pixels of the surface's corners (0, 0), (w-1, 0), (w-1, h-1),
    // (0, h-1), each with its surface point.
    std::array<std::array<double, 4>, 4> corners;
};

Drawn drawTurned(double aboutY, double aboutX, float depthScale)
{
    PerspectiveProjection projection = stageProjection(kSide);
    const SRECT bounds{0, kTextureWidth * 20, 0, kTextureHeight * 20};
    Surface3D surface;
    surface.setTexture({kTextureWidth, kTextureHeight, false});
    // Twice the surface's size on the stage, so that each of its pixels
    // covers several of the stage's.
    surface.projectionSpaceMatrix() = placeInSpace(bounds, aboutY, aboutX, projection.focalLength() * depthScale, 8);
    SRECT out;
    EXPECT_TRUE(surface.projectBounds(&projection, bounds, out, true));

    SBitmapCore core;
    EXPECT_TRUE(core.createBits(bmArgb32, kTextureWidth, kTextureHeight, nullptr, false, true));
    core.lockBits();
    for (int32_t y = 0; y < kTextureHeight; ++y)
        for (int32_t x = 0; x < kTextureWidth; ++x) {
            const uint32_t word = texel(x, y);
            std::memcpy(core.pixels() + int64_t(y) * core.rowBytes() + 4 * x, &word, 4);
        }
    core.unlockBits();

    Drawn drawn;
    drawn.pixels.assign(size_t(kSide) * kSide, kBackground);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, 4);
    context.attachDestination(reinterpret_cast<uint8_t*>(drawn.pixels.data()), kSide * 4, kSide, kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kSide, 0, kSide});
    context.setSwfVersion(10);
    context.setRenderFlags(RasterContext::kSmoothBitmaps);
    context.resetEdges();
    context.addBackground(kBackground & 0xffffff, false, nullptr, 0);
    EXPECT_TRUE(surface.drawSoftware(context, &core, nullptr, nullptr));
    context.renderRuns(0, kSide * 4);

    const double w1 = kTextureWidth - 1;
    const double h1 = kTextureHeight - 1;
    const std::array<std::array<double, 2>, 4> at = {{{0, 0}, {w1, 0}, {w1, h1}, {0, h1}}};
    const std::array<std::array<float, 2>, 4> twips = {
        {{float(bounds.xmin), float(bounds.ymin)}, {float(bounds.xmax), float(bounds.ymin)},
         {float(bounds.xmax), float(bounds.ymax)}, {float(bounds.xmin), float(bounds.ymax)}}};
    for (int32_t i = 0; i < 4; ++i) {
        const Vector4 p = Matrix4x4::transformPoint(surface.projectionSpaceMatrix(), twips[i][0], twips[i][1], 0);
        const Vector4 d = Matrix4x4::transformPointDivideXY(projection.deviceMatrix(), p.x, p.y, p.z);
        drawn.corners[i] = {at[i][0], at[i][1], d.x / 4.0, d.y / 4.0};
    }
    return drawn;
}

int32_t channel(uint32_t word, int32_t ch)
{
    return int32_t(word >> (8 * ch) & 0xff);
}

TEST(Surface3DDrawing, TurnedSurfaceMatchesTheFlatOneMappedThroughItsQuad)
{
    struct Case {
        const char* name;
        double aboutY, aboutX;
        float depth;
    };
    const Case cases[] = {{"turned about y", 40, 0, 1}, {"turned about x", 0, -35, 1.2f},
                          {"both, near", 25, 30, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn = drawTurned(c.aboutY, c.aboutX, c.depth);
        const Homography h = Homography::through(drawn.corners);
        // The reference at a pixel's corner; out of the quad, the background.
        const auto reference = [&](int32_t x, int32_t y, bool& inside) {
            double u, v;
            h.back(x, y, u, v);
            inside = u >= 0 && v >= 0 && u <= kTextureWidth - 1 && v <= kTextureHeight - 1;
            std::array<double, 4> out;
            if (inside)
                return sampleFlat(u, v);
            for (int32_t ch = 0; ch < 4; ++ch)
                out[ch] = channel(kBackground, ch);
            return out;
        };
        int32_t inner = 0, edge = 0, failures = 0;
        for (int32_t y = 1; y + 1 < kSide; ++y) {
            for (int32_t x = 1; x + 1 < kSide; ++x) {
                std::array<double, 4> lo{1e9, 1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9, -1e9};
                bool allInside = true, anyInside = false;
                // The pixel's own area lies between its corner and the next
                // ones: its 3 × 3 neighbourhood of corners covers it and a
                // margin for the coverage of the sides.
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
                const uint32_t painted = drawn.pixels[size_t(y) * kSide + x];
                bool ok = true;
                if (allInside) {
                    ++inner;
                    bool inside;
                    const auto r = reference(x, y, inside);
                    for (int32_t ch = 0; ch < 4; ++ch)
                        ok = ok && std::fabs(channel(painted, ch) - r[ch]) <= 2;
                } else if (anyInside) {
                    ++edge;
                    for (int32_t ch = 0; ch < 4; ++ch)
                        ok = ok && channel(painted, ch) >= lo[ch] - 2 && channel(painted, ch) <= hi[ch] + 2;
                } else {
                    ok = painted == kBackground;
                }
                if (!ok && ++failures <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") painted " << std::hex << painted;
            }
        }
        EXPECT_EQ(failures, 0);
        // The quad covers a good part of the stage, and has sides.
        EXPECT_GT(inner, 4000);
        EXPECT_GT(edge, 200);
    }
}

} // namespace
} // namespace coreplayer
