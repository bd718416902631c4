#pragma once

// The YUV 4:2:0 picture the conversion benchmarks share, with smooth
// gradients like a camera's picture (a few pixels saturate), and
// libswscale's conversion of it to BGRA (the same bytes in memory as the
// player's 32-bit ARGB words), the yardstick on one thread.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace bench {

struct YuvBenchPicture {
    YuvBenchPicture(int32_t width, int32_t height)
        : width(width), height(height), y(size_t(width) * height), u(size_t(width) * height / 4), v(u.size()),
          out(size_t(width) * height)
    {
        for (int32_t row = 0; row < height; ++row)
            for (int32_t x = 0; x < width; ++x)
                y[size_t(row) * width + x] = uint8_t(16 + (x + row) * 219 / (width + height));
        for (int32_t row = 0; row < height / 2; ++row) {
            for (int32_t x = 0; x < width / 2; ++x) {
                u[size_t(row) * width / 2 + x] = uint8_t(64 + x * 128 / (width / 2));
                v[size_t(row) * width / 2 + x] = uint8_t(64 + row * 128 / (height / 2));
            }
        }
    }

    int32_t width;
    int32_t height;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
    std::vector<uint32_t> out;
};

inline void swscaleToBgra(benchmark::State& state, YuvBenchPicture& p)
{
    SwsContext* context = sws_getContext(p.width, p.height, AV_PIX_FMT_YUV420P, p.width, p.height, AV_PIX_FMT_BGRA,
                                         SWS_POINT, nullptr, nullptr, nullptr);
    if (!context) {
        state.SkipWithError("libswscale made no context");
        return;
    }
    const uint8_t* source[3] = {p.y.data(), p.u.data(), p.v.data()};
    const int sourceStrides[3] = {p.width, p.width / 2, p.width / 2};
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(p.out.data())};
    const int targetStrides[1] = {p.width * 4};
    for (auto _ : state) {
        sws_scale(context, source, sourceStrides, 0, p.height, target, targetStrides);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
}

} // namespace bench
