// The triangle-mesh builder: which vertices and indices a list keeps, the
// texture values each vertex carries, the fill object the mesh paints with,
// and what builds no mesh.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuMeshBuilder.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {
namespace {

// Vertex i at (i, 2i + 1): every position tells which vertex it was.
std::vector<float> numberedVertices(int32_t count)
{
    // The result is a flat list of x, y pairs, twice as long as the count.
    std::vector<float> xy;
    for (int32_t i = 0; i < count; ++i) {
        xy.push_back(float(i));
        xy.push_back(float(2 * i + 1));
    }
    return xy;
}

GpuFill solidFill()
{
    GpuFill fill;
    fill.argb = 0xff336699;
    return fill;
}

// The print hook for the death test, whose pattern is matched against the child's standard error.
void printMeshFailure(const char* text)
{
    std::fputs(text, stderr);
}

TEST(GpuMeshBuilder, TheIndicesEndAtTheLastWholeTriangleBeforeOneNamingNoVertex)
{
    // When indexed is false, the vertices are copied out in index order and the mesh holds no
    // indices. When it is true, the input vertices stay as they are and 16-bit indices name them.
    struct Case {
        const char* name;
        int32_t vertexCount;
        std::vector<int32_t> indices;
        // The vertices the mesh holds, by the input vertex each copies.
        std::vector<int32_t> vertices;
        std::vector<uint16_t> keptIndices;
        bool indexed;
    };
    const std::vector<int32_t> firstFour = {0, 1, 2, 3};
    // 70000 vertices are more than 16-bit indices can name, which forces the copying form. 65534
    // is the largest count tried here that keeps its indices.
    std::vector<int32_t> all70000(70000);
    for (int32_t i = 0; i < 70000; ++i)
        all70000[size_t(i)] = i;
    std::vector<int32_t> all65534(all70000.begin(), all70000.begin() + 65534);
    // Reading stops at the first index that names no vertex, then drops back to a multiple of
    // three. {9, 8, 7, 6, 70000, 5} has four good indices, so one triangle, 9, 8, 7, remains. If
    // the very first index is bad, a mesh is still built, with its vertices and no index.
    const Case cases[] = {
        {"three vertices without indices", 3, {}, {0, 1, 2}, {}, false},
        {"index 7 of 4 vertices", 4, {0, 1, 2, 0, 2, 7}, firstFour, {0, 1, 2}, true},
        {"a negative index", 4, {0, 1, 2, 3, -1, 0}, firstFour, {0, 1, 2}, true},
        {"an unfinished triangle", 4, {0, 1, 2, 3}, firstFour, {0, 1, 2}, true},
        {"out of range from the first", 4, {4, 0, 1}, firstFour, {}, true},
        {"65534 vertices keep their indices", 65534, {65533, 0, 1}, all65534, {65533, 0, 1}, true},
        {"70000 vertices with 6 indices", 70000, {0, 1, 2, 69999, 5, 6}, {0, 1, 2, 69999, 5, 6}, {}, false},
        {"70000 vertices stopped at index 70000", 70000, {9, 8, 7, 6, 70000, 5}, {9, 8, 7}, {}, false},
        {"70000 vertices without indices", 70000, {}, all70000, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> xy = numberedVertices(c.vertexCount);
        const GpuFill fill = solidFill();
        GpuMeshBuilder builder;
        builder.setVertices(xy.data(), c.vertexCount);
        builder.setIndices(c.indices.data(), int32_t(c.indices.size()));
        builder.setFill(fill);
        const std::unique_ptr<GpuTriangleMesh> mesh = builder.buildMesh();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->indexed(), c.indexed);
        ASSERT_EQ(mesh->vertices().count(), uint32_t(c.vertices.size()));
        for (uint32_t i = 0; i < mesh->vertices().count(); ++i) {
            const GpuMeshVertex& v = mesh->vertices()[i];
            const int32_t from = c.vertices[size_t(i)];
            // ASSERT rather than EXPECT, so a wrong mesh of 70000 vertices stops at its first
            // mismatch instead of printing thousands. The positions are whole numbers small enough
            // for a float to hold exactly.
            ASSERT_EQ(v.x, float(from)) << i;
            ASSERT_EQ(v.y, float(2 * from + 1)) << i;
            // Without texture values u and v are 0, and t is 1.
            ASSERT_EQ(v.u, 0.0f);
            ASSERT_EQ(v.v, 0.0f);
            ASSERT_EQ(v.t, 1.0f);
        }
        const std::vector<uint16_t> kept(mesh->indices().data(), mesh->indices().data() + mesh->indices().count());
        EXPECT_EQ(kept, c.keptIndices);
        // Five floats make a vertex 20 bytes, and an index takes 2. Four vertices with three
        // indices come to 80 + 6 = 86.
        EXPECT_EQ(mesh->byteSize(), 20 * c.vertices.size() + 2 * c.keptIndices.size());
    }
}

TEST(GpuMeshBuilder, TextureValuesGiveEachVertexItsUAndVAndTOrTOfOne)
{
    const float xy[6] = {0, 0, 10, 0, 0, 10};
    const float uv[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    const float uvt[9] = {0.1f, 0.2f, 2, 0.3f, 0.4f, 0.5f, 0.5f, 0.6f, 1};
    struct Case {
        const char* name;
        const float* values;
        int32_t components;
        float expected[3][3];
    };
    // Two components give u and v with t filled in as 1, and three give t as well. A component
    // count of 1 or a null array counts as no texture values, not as a failure.
    const Case cases[] = {
        {"u, v", uv, 2, {{0.1f, 0.2f, 1}, {0.3f, 0.4f, 1}, {0.5f, 0.6f, 1}}},
        {"u, v, t", uvt, 3, {{0.1f, 0.2f, 2}, {0.3f, 0.4f, 0.5f}, {0.5f, 0.6f, 1}}},
        {"one value a vertex", uv, 1, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"no values", nullptr, 2, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GpuFill fill = solidFill();
        GpuMeshBuilder builder;
        builder.setVertices(xy, 3);
        builder.setTextureCoordinates(c.values, c.components);
        builder.setFill(fill);
        const std::unique_ptr<GpuTriangleMesh> mesh = builder.buildMesh();
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->vertices().count(), 3u);
        for (int32_t i = 0; i < 3; ++i) {
            const GpuMeshVertex& v = mesh->vertices()[i];
            // Compared exactly, because the values are carried over and not computed with.
            EXPECT_EQ(v.u, c.expected[i][0]) << i;
            EXPECT_EQ(v.v, c.expected[i][1]) << i;
            EXPECT_EQ(v.t, c.expected[i][2]) << i;
        }
    }
}

TEST(GpuMeshBuilder, ABitmapIsPlacedByItsMatrixOrByTheVerticesTextureValues)
{
    // Declared before the fill and the meshes, which hold only its address, so it outlives them.
    SBitmapCore bitmap;
    ASSERT_TRUE(bitmap.createBits(bmArgb32, 4, 4, nullptr, false, false));
    GpuFill fill;
    fill.kind = GpuFill::kBitmap;
    fill.bitmap = &bitmap;
    fill.repeat = true;
    // The scale is 16.16 fixed point: 8 << 16 is 8.0 across and 4 << 16 is 4.0 down. The
    // untextured round finds them again as matrix[0] and matrix[3].
    MATRIX::setScaleFixed(8 << 16, 4 << 16, fill.matrix);
    const float xy[6] = {0, 0, 10, 0, 0, 10};
    // Zeros are enough here: giving texture values at all is what switches the placement, whatever
    // they are.
    const float uv[6] = {};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const bool textured : {false, true}) {
        SCOPED_TRACE(textured ? "texture values" : "the fill's matrix");
        GpuMeshBuilder builder;
        builder.setVertices(xy, 3);
        if (textured)
            builder.setTextureCoordinates(uv, 2);
        builder.setFill(fill);
        builder.setCulling(-1);
        const std::unique_ptr<GpuTriangleMesh> mesh = builder.buildMesh();
        ASSERT_TRUE(mesh && mesh->hasFill());
        EXPECT_EQ(mesh->culling(), -1);
        // Must stop the test on a mismatch, because the cast below relies on the kind being a
        // bitmap.
        ASSERT_EQ(mesh->fill()->kind, GpuFillStyle::kBitmap);
        const auto& style = static_cast<const GpuBitmapFill&>(*mesh->fill());
        EXPECT_EQ(style.bitmap, &bitmap);
        EXPECT_EQ(style.repeat, 1);
        // With texture values the vertices place the bitmap themselves: the style turns projective
        // and its 4 x 4 matrix is the identity, so the fill's own 8 by 4 scale plays no part.
        EXPECT_EQ(style.perVertexUvt, textured ? 1 : 0);
        EXPECT_EQ(style.projective, textured ? 1 : 0);
        if (textured) {
            EXPECT_EQ(std::vector<float>(style.matrix4, style.matrix4 + 16), std::vector<float>(identity, identity + 16));
        } else {
            EXPECT_EQ(style.matrix[0], 8.0f);
            EXPECT_EQ(style.matrix[3], 4.0f);
        }
    }
}

TEST(GpuMeshBuilder, NoVerticesOrNoFillBuildNothingAndEveryBuildForgetsTheList)
{
    const float xy[6] = {0, 0, 10, 0, 0, 10};
    const GpuFill fill = solidFill();
    struct Case {
        const char* name;
        const float* vertices;
        int32_t count;
        const GpuFill* fill;
    };
    const Case cases[] = {
        {"no vertex", xy, 0, &fill},
        {"a negative count", xy, -3, &fill},
        {"no vertex array", nullptr, 3, &fill},
        {"no fill", xy, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuMeshBuilder builder;
        builder.setVertices(c.vertices, c.count);
        // The last case leaves setFill out altogether, so the builder has vertices but nothing to
        // paint them with.
        if (c.fill)
            builder.setFill(*c.fill);
        EXPECT_FALSE(builder.buildMesh());
    }
    GpuMeshBuilder builder;
    builder.setVertices(xy, 3);
    builder.setFill(fill);
    const std::unique_ptr<GpuMesh> mesh = builder.build();
    ASSERT_TRUE(mesh);
    // Three vertices of 20 bytes and no indices.
    EXPECT_EQ(mesh->byteSize(), 60u);
    // The second build gets neither new vertices nor a new fill. It must return null rather than
    // repeat the first mesh.
    EXPECT_FALSE(builder.build());
}

TEST(GpuMeshBuilder, ASolidFillStaysSolidUnderTextureValues)
{
    const float xy[6] = {0, 0, 10, 0, 0, 10};
    const float uv[6] = {};
    const GpuFill fill = solidFill();
    GpuMeshBuilder builder;
    builder.setVertices(xy, 3);
    builder.setTextureCoordinates(uv, 2);
    builder.setFill(fill);
    const std::unique_ptr<GpuTriangleMesh> mesh = builder.buildMesh();
    ASSERT_TRUE(mesh);
    // Texture values were given, yet the kind stays solid and the colour is unchanged. The
    // assertion guards the cast that follows.
    ASSERT_EQ(mesh->fill()->kind, GpuFillStyle::kSolid);
    EXPECT_EQ(static_cast<const GpuSolidFill&>(*mesh->fill()).argb, 0xff336699u);
}

TEST(GpuMeshBuilderDeathTest, AListTooLargeForTheMeshsArraysStopsTheProcess)
{
    // 300 million vertices of 20 bytes pass 4 GiB; the array is refused
    // before a vertex is read.
    const float xy[2] = {};
    const GpuFill fill = solidFill();
    // The hook is set inside the statement, which runs in the child process, so the other tests
    // keep theirs.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printMeshFailure);
            GpuMeshBuilder builder;
            builder.setVertices(xy, 300000000);
            builder.setFill(fill);
            builder.buildMesh();
        },
        "Implementation limit exceeded: attempting to allocate too-large object");
}

} // namespace
} // namespace coreplayer
