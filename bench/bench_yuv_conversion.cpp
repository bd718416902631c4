// Planar YUV 4:2:0 to 32-bit ARGB at 1280 x 720 through the player's
// conversion tables, against libswscale converting the same planes to BGRA
// (the same bytes in memory) in the same binary.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchSupport.h"
#include "YuvBenchPicture.h"
#include "player/media/video/yuv/YuvColorTable.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace {

// Both sizes are even, so the 4:2:0 chroma planes come out whole: 1280 x 720 luma samples go with
// 640 x 360 samples in each of U and V.
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// Built on the first call and then shared, so both benchmarks are given the same source planes.
bench::YuvBenchPicture& picture() {
    static bench::YuvBenchPicture shared(kWidth, kHeight);
    return shared;
}

void tables(benchmark::State& state) {
    bench::YuvBenchPicture& p = picture();
    coreplayer::YuvColorTable* table = coreplayer::YuvColorTable::create(coreplayer::kColorMatrixBt601, false);
    // Luma rows are 1280 bytes apart and chroma rows 640, because one chroma sample serves two
    // pixels across.
    const coreplayer::YuvPlanes planes{p.y.data(), p.u.data(), p.v.data(), nullptr, kWidth, kWidth / 2, 0};
    const coreplayer::PixelDestination destination{coreplayer::kDestinationArgb32, kWidth, kHeight, 0, kWidth * 4,
                                                   reinterpret_cast<uint8_t*>(p.out.data())};
    // The table is made before this loop and destroyed after it, so only the conversion is timed.
    for (auto _ : state) {
        coreplayer::convertPlanar(*table, kWidth, kHeight, planes, destination);
        // Nothing reads the pixels afterwards; these two calls keep the compiler from dropping the
        // writes.
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    coreplayer::YuvColorTable::destroy(table);
}

void swscale(benchmark::State& state) {
    bench::swscaleToBgra(state, picture());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::registerPair("yuv420/tables", tables, "yuv420/swscale", swscale, 0);
    bench::runWithRatios({"tables", "swscale",
                          "libswscale's time over the tables' (the conversion's speed relative to it; goal: at least 0.5)",
                          true, 24, nullptr});
}
