// Planar YUV 4:2:0 to 32-bit ARGB at 1280 x 720 through the player's
// conversion tables, against libswscale converting the same planes to BGRA
// (the same bytes in memory) in the same binary.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "BenchSupport.h"
#include "player/media/video/yuv/YuvColorTable.h"
#include "player/media/video/yuv/YuvKernels.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct Picture {
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kWidth * kHeight));
    std::vector<uint8_t> u = std::vector<uint8_t>(size_t(kWidth * kHeight / 4));
    std::vector<uint8_t> v = std::vector<uint8_t>(size_t(kWidth * kHeight / 4));
    std::vector<uint32_t> out = std::vector<uint32_t>(size_t(kWidth * kHeight));
    // Smooth gradients like a camera's picture: a few pixels saturate.
    Picture() {
        for (int32_t row = 0; row < kHeight; ++row)
            for (int32_t x = 0; x < kWidth; ++x)
                y[size_t(row * kWidth + x)] = uint8_t(16 + (x + row) * 219 / (kWidth + kHeight));
        for (int32_t row = 0; row < kHeight / 2; ++row) {
            for (int32_t x = 0; x < kWidth / 2; ++x) {
                u[size_t(row * kWidth / 2 + x)] = uint8_t(64 + x * 128 / (kWidth / 2));
                v[size_t(row * kWidth / 2 + x)] = uint8_t(64 + row * 128 / (kHeight / 2));
            }
        }
    }
};

Picture& picture() {
    static Picture shared;
    return shared;
}

void tables(benchmark::State& state) {
    Picture& p = picture();
    coreplayer::YuvColorTable* table = coreplayer::YuvColorTable::create(coreplayer::kColorMatrixBt601, false);
    const coreplayer::YuvPlanes planes{p.y.data(), p.u.data(), p.v.data(), nullptr, kWidth, kWidth / 2, 0};
    const coreplayer::PixelDestination destination{coreplayer::kDestinationArgb32, kWidth, kHeight, 0, kWidth * 4,
                                                   reinterpret_cast<uint8_t*>(p.out.data())};
    for (auto _ : state) {
        coreplayer::convertPlanar(*table, kWidth, kHeight, planes, destination);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    coreplayer::YuvColorTable::destroy(table);
}

void swscale(benchmark::State& state) {
    Picture& p = picture();
    SwsContext* context = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGRA,
                                         SWS_POINT, nullptr, nullptr, nullptr);
    if (!context) {
        state.SkipWithError("libswscale made no context");
        return;
    }
    const uint8_t* source[3] = {p.y.data(), p.u.data(), p.v.data()};
    const int sourceStrides[3] = {kWidth, kWidth / 2, kWidth / 2};
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(p.out.data())};
    const int targetStrides[1] = {kWidth * 4};
    for (auto _ : state) {
        sws_scale(context, source, sourceStrides, 0, kHeight, target, targetStrides);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::registerPair("yuv420/tables", tables, "yuv420/swscale", swscale, 0);
    bench::runWithRatios({"tables", "swscale",
                          "libswscale's time over the tables' (the conversion's speed relative to it; goal: at least 0.5)",
                          true, 24, nullptr});
}
