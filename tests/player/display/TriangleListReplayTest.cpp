// Triangle lists for the GPU renderer: the outlines replayed into a
// recording path sink, the textured triangles' fills and their numbers, and
// what the triangle-mesh builder is handed.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/display/PathStorage.h"
#include "player/display/TriangleList.h"
#include "player/display/TriangleListReplay.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/TriangleMeshBuilder.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

// Runs small triangle lists through two exits to the GPU renderer and compares what comes out.
// Vertices, indices and texture values are packed into one PathStorage, and the resulting
// TriangleRange goes either to replayTriangles, which talks to a sink that writes its calls down
// as text, or to buildTriangleMesh, which talks to a builder that does the same. Both recorders
// keep adding to their lists, and a later store within a test lands behind the earlier one. The
// matrix of a single textured triangle is checked apart, by multiplying its corners through it.
class TriangleCallSink : public GpuPathSink {
public:
    void beginPath(bool, bool) override { calls.push_back("begin"); }
    std::unique_ptr<GpuMeshHolder> finishPath() override { return nullptr; }
    void setFill(int32_t index, bool evenOdd) override
    {
        calls.push_back("fill " + std::to_string(index) + (evenOdd ? " even-odd" : ""));
    }
    void setStroke(int32_t index) override { calls.push_back("stroke " + std::to_string(index)); }
    void moveTo(int32_t x, int32_t y) override { calls.push_back("move " + xy(x, y)); }
    void lineTo(int32_t x, int32_t y) override { calls.push_back("line " + xy(x, y)); }
    void curveTo(int32_t, int32_t, int32_t, int32_t) override { calls.push_back("curve"); }

    static std::string xy(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
    std::vector<std::string> calls;
};

class TriangleReplayTest : public ::testing::Test {
protected:
    TriangleRange store(const std::vector<float>& vertices, const std::vector<int32_t>& indices = {},
                        const std::vector<float>& uvt = {}, int32_t culling = 0)
    {
        TriangleRange range;
        range.culling = culling;
        std::memcpy(storage.appendData(uint32_t(vertices.size()), range.vertexFirst, range.vertexEnd),
                    vertices.data(), vertices.size() * sizeof(float));
        // Without indices the range keeps its initial index fields, which the replay reads as
        // taking the vertices three by three.
        if (!indices.empty()) {
            std::memcpy(storage.appendCommands(uint32_t(indices.size()), range.indexFirst, range.indexEnd),
                        indices.data(), indices.size() * sizeof(int32_t));
        }
        // The number of values per vertex is not stored; it follows from this length, so 8 values
        // for 4 vertices mean pairs and 9 for 3 mean triples.
        if (!uvt.empty()) {
            std::memcpy(storage.appendExtra(uint32_t(uvt.size()), range.uvtFirst, range.uvtEnd), uvt.data(),
                        uvt.size() * sizeof(float));
        }
        return range;
    }

    PathStorage storage{nullptr};
    TriangleCallSink sink;
    std::vector<std::unique_ptr<GpuFill>> fills;
};

TEST_F(TriangleReplayTest, UntexturedTrianglesAreClosedRoundedOutlines)
{
    // Seven vertices make two triangles; the second is culled on the
    // drawing's own points: (0,0), (0,1), (1,1) turns the kept way.
    replayTriangles(storage, store({0.4f, 0, 0, 20.6f, 20, 20, 0, 0, 20, 0, 20, 20, 99, 99}, {}, {}, 1), sink, nullptr,
                    fills, false);
    // The corner 0.4 becomes 0 and 20.6 becomes 21, and the last line returns to the first corner.
    // The second triangle has a cross product of 20 * 20 - 0 * 20 = 400, the sign that culling 1
    // drops, and the seventh vertex starts no triangle.
    EXPECT_THAT(sink.calls, ElementsAre("move 0,0", "line 0,21", "line 20,20", "line 0,0"));
    EXPECT_TRUE(fills.empty());
}

TEST_F(TriangleReplayTest, AnIndexNamingNoVertexEndsTheReplay)
{
    replayTriangles(storage, store({0, 0, 20, 0, 0, 20}, {0, 1, 2, 2, 1, 3, 0, 1, 2}), sink, nullptr, fills, false);
    // The four calls are the move and three lines of the first triangle. Index 3 of 3 vertices
    // stops the second before its move, and the valid third is not reached.
    EXPECT_EQ(sink.calls.size(), 4u);
}

TEST_F(TriangleReplayTest, TexturedTrianglesTakeFillsNumberedAfterTheBatchsOwn)
{
    GpuFill bitmap;
    bitmap.kind = GpuFill::kBitmap;
    bitmap.repeat = true;
    bitmap.smooth = true;
    // Two fills already in the batch put the new ones at positions 2 and 3, which the sink is told
    // as 3 and 4, since fill numbers start at 1.
    fills.push_back(std::make_unique<GpuFill>());
    fills.push_back(std::make_unique<GpuFill>());
    replayTriangles(storage, store({0, 0, 20, 0, 0, 20, 20, 20}, {0, 1, 2, 1, 3, 2}, {0, 0, 1, 0, 0, 1, 1, 1}), sink,
                    &bitmap, fills, true);
    EXPECT_THAT(sink.calls, ElementsAre("fill 3 even-odd", "move 0,0", "line 20,0", "line 0,20", "line 0,0", "fill 4 even-odd", "move 20,0",
                                        "line 20,20", "line 0,20", "line 20,0"));
    ASSERT_EQ(fills.size(), 4u);
    for (size_t i : {2u, 3u}) {
        EXPECT_EQ(fills[i]->kind, GpuFill::kBitmap);
        EXPECT_TRUE(fills[i]->perspective);
        EXPECT_TRUE(fills[i]->repeat);
        EXPECT_TRUE(fills[i]->smooth);
    }
}

TEST_F(TriangleReplayTest, TexturedListWithoutABitmapFillReplaysNothing)
{
    GpuFill solid;
    for (const GpuFill* fill : {static_cast<const GpuFill*>(nullptr), static_cast<const GpuFill*>(&solid)}) {
        replayTriangles(storage, store({0, 0, 20, 0, 0, 20}, {}, {0, 0, 1, 0, 0, 1}), sink, fill, fills, false);
        // Pairs for three vertices make the list textured, and then an unusable fill drops the
        // whole triangle, outline included, rather than drawing it untextured.
        EXPECT_TRUE(sink.calls.empty());
        EXPECT_TRUE(fills.empty());
    }
}

// The matrix takes each vertex to its (u * t, v * t, 0, t).
TEST(GpuTriangleFillTest, MatrixCarriesEachVertexToItsTextureValues)
{
    GpuFill bitmap;
    bitmap.kind = GpuFill::kBitmap;
    const FloatPoint points[3] = {{10, 20}, {210, 40}, {30, 180}};
    // u and v are already multiplied by t here: the second corner's 1.6 with t 2 stands for 0.8
    // across the bitmap.
    const TriangleTexel texels[3] = {{0.1, 0.2, 1}, {1.6, -0.4, 2}, {0.25, 0.5, 0.5}};
    const std::unique_ptr<GpuFill> fill = makeGpuTriangleFill(bitmap, points, texels);
    ASSERT_TRUE(fill->perspective);
    for (int32_t i = 0; i < 3; ++i) {
        const float in[4] = {points[i].x, points[i].y, 0, 1};
        float out[4];
        for (int32_t row = 0; row < 4; ++row) {
            out[row] = 0;
            // The matrix is stored row by row; with z at 0, the third entry of a row has no
            // effect.
            for (int32_t k = 0; k < 4; ++k)
                out[row] += fill->uvtMatrix[4 * row + k] * in[k];
        }
        EXPECT_NEAR(out[0], texels[i].u, 1e-4) << i;
        EXPECT_NEAR(out[1], texels[i].v, 1e-4) << i;
        EXPECT_EQ(out[2], 0) << i;
        EXPECT_NEAR(out[3], texels[i].t, 1e-4) << i;
    }
}

class TriangleTestMesh : public GpuMesh {
public:
    uint64_t byteSize() const override { return 1; }
};

class RecordingMeshBuilder : public TriangleMeshBuilder {
public:
    void setVertices(const float* xy, int32_t count) override
    {
        calls.push_back("vertices " + std::to_string(count) + " from " + std::to_string(xy[0]));
    }
    void setIndices(const int32_t*, int32_t count) override { calls.push_back("indices " + std::to_string(count)); }
    void setTextureCoordinates(const float*, int32_t components) override
    {
        calls.push_back("uvt " + std::to_string(components));
    }
    void setCulling(int32_t culling) override { calls.push_back("culling " + std::to_string(culling)); }
    void setFill(const GpuFill& fill) override { calls.push_back("fill " + std::to_string(fill.argb)); }
    std::unique_ptr<GpuMesh> build() override
    {
        calls.push_back("build");
        return std::make_unique<TriangleTestMesh>();
    }
    std::vector<std::string> calls;
};

TEST_F(TriangleReplayTest, MeshBuilderGetsTheListWithMatchingTextureValuesOnly)
{
    GpuFill fill;
    fill.argb = 7;
    // Pushes the next vertices off the start of the storage, so a builder handed the storage's
    // first value would record 5 and not 1.
    store({5, 5});
    RecordingMeshBuilder builder;
    const TriangleRange range = store({1, 2, 3, 4, 5, 6}, {0, 1, 2}, {0, 0, 1, 0, 0, 1, 1, 1, 1}, -1);
    EXPECT_NE(buildTriangleMesh(storage, range, fill, builder), nullptr);
    EXPECT_THAT(builder.calls, ElementsAre("vertices 3 from 1.000000", "indices 3", "uvt 3", "culling -1", "fill 7", "build"));
    builder.calls.clear();
    // Five values for two vertices are neither pairs nor triples, so the texture call is left out,
    // while the indices are still announced with a count of 0.
    buildTriangleMesh(storage, store({1, 2, 3, 4}, {}, {0, 0, 1, 0, 0}), fill, builder);
    EXPECT_THAT(builder.calls, ElementsAre("vertices 2 from 1.000000", "indices 0", "culling 0", "fill 7", "build"));
}

} // namespace
} // namespace coreplayer
