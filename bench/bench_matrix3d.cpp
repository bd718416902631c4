// The 4 × 4 float matrix against Eigen's Matrix4f in the same program:
// products, inversion, decomposition, and 100,000 vertices transformed and
// projected. The ratio printed is Eigen's time over ours: at least 0.8 is
// the goal.

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "player/geom/Matrix4x4.h"

namespace {

using coreplayer::Matrix4x4;
using coreplayer::Scale3;
using coreplayer::Vector4;

// Runs each matrix operation twice, once with Matrix4x4 and once with Eigen, on inputs made from
// the same fixed seeds. sampleMatrix and sampleVertices make the data, and eigenOf and
// eigenVertices carry it over to Eigen's column form, so both sides compute the same thing. Inputs
// are built before the timed loops, and results go through DoNotOptimize so that the work is kept.
// main registers the cases in pairs and prints a ratio for each.
constexpr int kVertices = 100000;

Matrix4x4 sampleMatrix(uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    Matrix4x4 m;
    // Indices 0, 5, 10 and 15 are the diagonal. With 4 added it lies between 3 and 5, while the
    // two other entries in a row of the upper 3 × 3 sum to at most 2 in size, so the matrix can
    // always be inverted.
    for (int i = 0; i < 16; ++i)
        m.m[i] = value(engine) + (i % 5 == 0 ? 4.0f : 0.0f);
    // The last column becomes 0, 0, 0, 1, which makes the matrix affine in the row-vector form.
    // eigenDecompose relies on this when it stores the matrix in an Affine3f.
    m.m[3] = m.m[7] = m.m[11] = 0;
    m.m[15] = 1;
    return m;
}

// Column vectors for Eigen: the transpose of the row-vector form.
Eigen::Matrix4f eigenOf(const Matrix4x4& m) { return Eigen::Map<const Eigen::Matrix4f>(m.m.data()); }

std::vector<Vector4> sampleVertices()
{
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> value(-100, 100);
    std::vector<Vector4> vertices(kVertices);
    for (Vector4& v : vertices)
        v = {value(engine), value(engine), value(engine) + 500, 1};
    return vertices;
}

void ourMultiply(benchmark::State& state)
{
    Matrix4x4 a = sampleMatrix(1);
    const Matrix4x4 b = sampleMatrix(2);
    for (auto _ : state) {
        // The destination is also the left operand, so each round depends on the one before and
        // cannot be moved out of the loop.
        Matrix4x4::multiply(a, a, b);
        a.m[0] = 1;
        benchmark::DoNotOptimize(a);
    }
}

void eigenMultiply(benchmark::State& state)
{
    Eigen::Matrix4f a = eigenOf(sampleMatrix(1));
    const Eigen::Matrix4f b = eigenOf(sampleMatrix(2));
    for (auto _ : state) {
        // The operands are swapped because eigenOf transposes: the transpose of a * b is the
        // transpose of b times that of a. Eigen evaluates this product into a temporary, since a
        // stands on both sides.
        a = b * a;
        a(0, 0) = 1;
        benchmark::DoNotOptimize(a);
    }
}

void ourInvert(benchmark::State& state)
{
    const Matrix4x4 m = sampleMatrix(3);
    for (auto _ : state) {
        // invert works in place, so each round starts from a fresh copy; without it, every second
        // round would invert the inverse.
        Matrix4x4 inverse = m;
        benchmark::DoNotOptimize(Matrix4x4::invert(inverse));
        benchmark::DoNotOptimize(inverse);
    }
}

void eigenInvert(benchmark::State& state)
{
    const Eigen::Matrix4f m = eigenOf(sampleMatrix(3));
    for (auto _ : state) {
        Eigen::Matrix4f inverse = m.inverse();
        benchmark::DoNotOptimize(inverse);
    }
}

// Translation, rotation and scale: ours by Gram-Schmidt, Eigen's by its
// affine transform's rotation-scaling split.
void ourDecompose(benchmark::State& state)
{
    const Matrix4x4 m = sampleMatrix(4);
    for (auto _ : state) {
        Vector4 translation;
        Matrix4x4 rotation;
        Scale3 scale;
        benchmark::DoNotOptimize(Matrix4x4::decompose(m, translation, rotation, scale));
        benchmark::DoNotOptimize(rotation);
    }
}

void eigenDecompose(benchmark::State& state)
{
    Eigen::Affine3f m;
    m.matrix() = eigenOf(sampleMatrix(4));
    for (auto _ : state) {
        Eigen::Matrix3f rotation, scaling;
        m.computeRotationScaling(&rotation, &scaling);
        benchmark::DoNotOptimize(rotation);
        benchmark::DoNotOptimize(scaling);
    }
}

void ourTransformVectors(benchmark::State& state)
{
    const Matrix4x4 m = sampleMatrix(5);
    const std::vector<Vector4> in = sampleVertices();
    std::vector<Vector4> out(in.size());
    for (auto _ : state) {
        Matrix4x4::transformVectors(m, out.data(), in.data(), kVertices);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// One vertex to a column. Eigen stores columns one after another, so x, y, z and w lie together as
// they do in the Vector4 list.
Eigen::Matrix<float, 4, Eigen::Dynamic> eigenVertices()
{
    const std::vector<Vector4> in = sampleVertices();
    Eigen::Matrix<float, 4, Eigen::Dynamic> points(4, kVertices);
    for (int i = 0; i < kVertices; ++i)
        points.col(i) << in[i].x, in[i].y, in[i].z, in[i].w;
    return points;
}

void eigenTransformVectors(benchmark::State& state)
{
    const Eigen::Matrix4f m = eigenOf(sampleMatrix(5));
    const Eigen::Matrix<float, 4, Eigen::Dynamic> in = eigenVertices();
    Eigen::Matrix<float, 4, Eigen::Dynamic> out(4, kVertices);
    for (auto _ : state) {
        // noalias drops the temporary that Eigen would otherwise use for a product; this is right
        // only because out and in are separate matrices.
        out.noalias() = m * in;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// Transformed, then x and y over w: the projection of a vertex list.
void ourProjectVectors(benchmark::State& state)
{
    const Matrix4x4 m = sampleMatrix(6);
    const std::vector<Vector4> in = sampleVertices();
    std::vector<Vector4> out(in.size());
    std::vector<float> projected(2 * in.size());
    // The division is a second pass over the transformed list, as in Eigen's case. The last column
    // of sampleMatrix keeps w at 1, so no divisor is zero.
    for (auto _ : state) {
        Matrix4x4::transformVectors(m, out.data(), in.data(), kVertices);
        for (int i = 0; i < kVertices; ++i) {
            projected[2 * i] = out[i].x / out[i].w;
            projected[2 * i + 1] = out[i].y / out[i].w;
        }
        benchmark::DoNotOptimize(projected.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void eigenProjectVectors(benchmark::State& state)
{
    const Eigen::Matrix4f m = eigenOf(sampleMatrix(6));
    const Eigen::Matrix<float, 4, Eigen::Dynamic> in = eigenVertices();
    Eigen::Matrix<float, 4, Eigen::Dynamic> out(4, kVertices);
    Eigen::Matrix<float, 2, Eigen::Dynamic> projected(2, kVertices);
    for (auto _ : state) {
        out.noalias() = m * in;
        // Divides the x row and the y row by the w row, element by element. The result is stored
        // as x, y pairs, the same layout as in ourProjectVectors.
        projected = out.topRows<2>().array().rowwise() / out.row(3).array();
        benchmark::DoNotOptimize(projected.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first, so that the library takes its own flags from the command line before the cases
    // are registered and run.
    benchmark::Initialize(&argc, argv);
    bench::registerPair("Matrix4x4/multiply", ourMultiply, "Eigen/multiply", eigenMultiply, 0);
    bench::registerPair("Matrix4x4/invert", ourInvert, "Eigen/invert", eigenInvert, 0);
    bench::registerPair("Matrix4x4/decompose", ourDecompose, "Eigen/decompose", eigenDecompose, 0);
    bench::registerPair("Matrix4x4/transformVectors", ourTransformVectors, "Eigen/transformVectors",
                        eigenTransformVectors, 0);
    bench::registerPair("Matrix4x4/projectVectors", ourProjectVectors, "Eigen/projectVectors", eigenProjectVectors, 0);
    // The pairs share the part of the name after these two prefixes. Eigen at 8 ms against ours at
    // 10 ms gives 0.8, just at the goal; above 1, ours is the faster.
    bench::runWithRatios({"Matrix4x4/", "Eigen/", "Eigen's time over ours (goal at least 0.8):", true, 30,
                          "Matrix4x4 against Eigen"});
    return 0;
}
