// Triangle meshes drawn by the GL renderer on Mesa's OpenGL ES: a bitmap
// painted through the fill's matrix, through the vertices' u and v, and in
// perspective through their t, over indexed, expanded and culled lists,
// each pixel compared with the texel a reference written here picks.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/display/TriangleList.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/GpuMeshBuilder.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"

namespace coreplayer {
namespace {

constexpr int32_t kMeshScreen = 32;
constexpr int32_t kTexels = 4;

// Opaque and different at every texel, 0xRRGGBBAA as read back.
uint32_t texelPixel(int32_t tx, int32_t ty)
{
    const uint32_t r = uint32_t(40 + 60 * tx);
    const uint32_t g = uint32_t(40 + 60 * ty);
    const uint32_t b = uint32_t(20 + 30 * (tx + ty));
    return r << 24 | g << 16 | b << 8 | 0xff;
}

struct MeshCase {
    const char* name;
    // Pixels, rows from the top.
    std::vector<float> xy;
    std::vector<int32_t> indices;
    // u, v, t of every vertex: the place in the bitmap each vertex shows.
    std::vector<float> uvt;
    // Handed to the builder: 0 for none (the fill's matrix places the
    // bitmap), 2 without t, 3 with it.
    int32_t components;
    int32_t culling;
};

// The square's corners: top left, top right, bottom left, bottom right.
const std::vector<float> kSquare = {0, 0, 32, 0, 0, 32, 32, 32};
const std::vector<float> kFlat = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
// The right edge four times as far as the left.
const std::vector<float> kReceding = {0, 0, 1, 1, 0, 0.25f, 0, 1, 1, 1, 1, 0.25f};

// 70,000 vertices whose last four are the square's corners.
std::vector<float> farSquare()
{
    std::vector<float> xy(2 * 70000, 0.0f);
    std::copy(kSquare.begin(), kSquare.end(), xy.end() - 8);
    return xy;
}

std::vector<float> farValues()
{
    std::vector<float> uvt(3 * 70000, 1.0f);
    std::copy(kReceding.begin(), kReceding.end(), uvt.end() - 12);
    return uvt;
}

class GpuTriangleMeshTest : public GlslContextFixture {
protected:
    void SetUp() override
    {
        GlslContextFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen.emplace(context->gl(), kMeshScreen, kMeshScreen);
        display.layer = &*screen;
        renderer = std::make_unique<GLRenderer>(display);
        ASSERT_TRUE(renderer->initialize());
        renderer->setSuperSampling(1);
        makeBitmap();
    }
    void TearDown() override
    {
        bitmap.reset();
        renderer.reset();
        screen.reset();
        GlslContextFixture::TearDown();
    }

    void makeBitmap()
    {
        bitmap = std::make_unique<SBitmapCore>();
        ASSERT_TRUE(bitmap->createBits(bmArgb32, kTexels, kTexels, nullptr, false, true));
        bitmap->lockBits(true);
        for (int32_t y = 0; y < kTexels; ++y) {
            for (int32_t x = 0; x < kTexels; ++x) {
                const uint32_t rgba = texelPixel(x, y);
                const uint32_t argb = 0xff000000 | rgba >> 8;
                std::memcpy(bitmap->pixels() + y * bitmap->rowBytes() + 4 * x, &argb, 4);
            }
        }
        bitmap->unlockBits();
    }

    // The case's list drawn over a screen painted green.
    bool drawCase(const MeshCase& c)
    {
        GpuFill fill;
        fill.kind = GpuFill::kBitmap;
        fill.bitmap = bitmap.get();
        // A texel of the bitmap spans 8 pixels.
        MATRIX::setScaleFixed(8 << 16, 8 << 16, fill.matrix);
        std::vector<float> values;
        for (size_t i = 0; c.components && i < c.uvt.size(); i += 3)
            values.insert(values.end(), c.uvt.begin() + long(i), c.uvt.begin() + long(i) + c.components);
        GpuMeshBuilder builder;
        builder.setVertices(c.xy.data(), int32_t(c.xy.size() / 2));
        builder.setIndices(c.indices.data(), int32_t(c.indices.size()));
        if (c.components)
            builder.setTextureCoordinates(values.data(), c.components);
        builder.setCulling(c.culling);
        builder.setFill(fill);
        const std::unique_ptr<GpuTriangleMesh> mesh = builder.buildMesh();
        if (!mesh)
            return false;
        paintStale();
        GLRenderer& r = *renderer;
        if (!r.beginFrame(SRECT{0, kMeshScreen, 0, kMeshScreen}, false))
            return false;
        const bool drawn = mesh->draw(r, GpuDrawState{}, nullptr);
        r.endFrame();
        return drawn;
    }
    void paintStale()
    {
        const host::GlApi& api = gl();
        screen->bind();
        api.glDisable(GL_SCISSOR_TEST);
        api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        api.glClearColor(0, 1, 0, 1);
        api.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Column x, row y from the top, 0xRRGGBBAA.
    uint32_t at(int32_t x, int32_t y) const
    {
        return screen->pixel(x, renderer->flipY() ? kMeshScreen - 1 - y : y);
    }

    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    std::optional<ScreenLayer> screen;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<SBitmapCore> bitmap;
};

// What the pixel centre at (x + 0.5, y + 0.5) shows: the texel that (u t,
// v t, t), straight across the triangle in screen space, divided by t
// picks; the stale green outside every triangle that survives culling;
// nothing (no answer) on an edge or within a twentieth of a texel of a
// texel's border, where rounding decides.
std::optional<uint32_t> expectedPixel(const MeshCase& c, int32_t x, int32_t y)
{
    const double px = x + 0.5, py = y + 0.5;
    std::vector<int32_t> order = c.indices;
    if (order.empty()) {
        for (int32_t i = 0; i < int32_t(c.xy.size() / 2); ++i)
            order.push_back(i);
    }
    const int32_t vertexCount = int32_t(c.xy.size() / 2);
    for (size_t k = 0; k + 3 <= order.size(); k += 3) {
        const int32_t* ids = &order[k];
        if (ids[0] < 0 || ids[0] >= vertexCount || ids[1] < 0 || ids[1] >= vertexCount || ids[2] < 0 ||
            ids[2] >= vertexCount)
            break;
        FloatPoint p[3];
        for (int32_t i = 0; i < 3; ++i)
            p[i] = {c.xy[size_t(2 * ids[i])], c.xy[size_t(2 * ids[i] + 1)]};
        if (!TriangleWalk::survivesCulling(c.culling, p[0], p[1], p[2]))
            continue;
        const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        double weight[3];
        for (int32_t i = 0; i < 3; ++i) {
            const FloatPoint& a = p[(i + 1) % 3];
            const FloatPoint& b = p[(i + 2) % 3];
            weight[i] = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
        }
        constexpr double kOnEdge = 1e-6;
        if (weight[0] < -kOnEdge || weight[1] < -kOnEdge || weight[2] < -kOnEdge)
            continue;
        if (weight[0] < kOnEdge || weight[1] < kOnEdge || weight[2] < kOnEdge)
            return std::nullopt;
        double q[3] = {0, 0, 0};
        for (int32_t i = 0; i < 3; ++i) {
            const float* uvt = &c.uvt[size_t(3 * ids[i])];
            q[0] += weight[i] * uvt[0] * uvt[2];
            q[1] += weight[i] * uvt[1] * uvt[2];
            q[2] += weight[i] * uvt[2];
        }
        const double tu = q[0] / q[2] * kTexels, tv = q[1] / q[2] * kTexels;
        for (double place : {tu, tv}) {
            const double within = place - std::floor(place);
            if (within < 0.05 || within > 0.95)
                return std::nullopt;
        }
        return texelPixel(int32_t(tu), int32_t(tv));
    }
    return kStalePixel;
}

TEST_F(GpuTriangleMeshTest, TexturedAndPerspectiveTrianglesShowTheTexelsTheirValuesPick)
{
    const std::vector<int32_t> square = {0, 1, 2, 1, 3, 2};
    // The second triangle turns the other way.
    const std::vector<int32_t> turned = {0, 1, 2, 1, 2, 3};
    const std::vector<float> quad = {0, 0, 32, 0, 0, 32, 32, 0, 32, 32, 0, 32};
    const std::vector<float> quadValues = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    const MeshCase cases[] = {
        {"the fill's matrix", kSquare, square, kFlat, 0, 0},
        {"u and v", kSquare, square, kFlat, 2, 0},
        {"u and v with a t", kSquare, square, kReceding, 3, 0},
        {"a list without indices", quad, {}, quadValues, 2, 0},
        {"70,000 vertices, six indices", farSquare(), {69996, 69997, 69998, 69997, 69999, 69998}, farValues(), 3, 0},
        {"culling 1", kSquare, turned, kReceding, 3, 1},
        {"culling -1", kSquare, turned, kReceding, 3, -1},
        {"no index names a vertex", kSquare, {4, 0, 1}, kFlat, 2, 0},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(drawCase(c));
        int32_t compared = 0;
        for (int32_t y = 0; y < kMeshScreen; ++y) {
            for (int32_t x = 0; x < kMeshScreen; ++x) {
                const std::optional<uint32_t> expected = expectedPixel(c, x, y);
                if (!expected)
                    continue;
                ++compared;
                ASSERT_EQ(at(x, y), *expected) << x << ", " << y << std::hex << ": " << at(x, y);
            }
        }
        EXPECT_GT(compared, kMeshScreen * kMeshScreen / 2);
    }
}

} // namespace
} // namespace coreplayer
