// Bulk pixel work on platform surfaces: a 2048x2048 rectangle fill against
// pixman_fill on the same size (goal 0.5x or better), colour transforms,
// and pixel copies between every pair of surface formats, masked or not,
// beside pixman's SRC and OVER composites and memcpy of as many bytes.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/render/surface/HeapBitmapSurface.h"

namespace {

using namespace coreplayer;

constexpr int32_t kSide = 2048;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 4;
TVgc::SpinLock g_benchSurfaceLock;

void BM_SurfaceFillRect(benchmark::State& state)
{
    HeapBitmapSurface surface(g_benchSurfaceLock, kSide, kSide, kPlatformPremultiplied32, 0);
    if (!surface.createContext()) {
        state.SkipWithError("no surface");
        return;
    }
    uint32_t colour = 0xff204060;
    for (auto _ : state) {
        PlatformBitmap::fillRect(&surface, {0, kSide, 0, kSide}, colour++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_SurfaceFillRect)->Unit(benchmark::kMicrosecond);

void BM_PixmanFill(benchmark::State& state)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    uint32_t colour = 0xff204060;
    for (auto _ : state) {
        pixman_fill(pixels.data(), kSide, 32, 0, 0, kSide, kSide, colour++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PixmanFill)->Unit(benchmark::kMicrosecond);

ColorTransform benchTransform(int16_t alphaMultiplier, int16_t redOffset)
{
    ColorTransform t;
    t.flags = 3;
    t.alpha.multiplier = alphaMultiplier;
    t.red.offset = redOffset;
    return t;
}

// 0: alpha scale only; 1: full channel tables.
void BM_SurfaceColorTransform(benchmark::State& state)
{
    HeapBitmapSurface surface(g_benchSurfaceLock, kSide, kSide, kPlatformPremultiplied32, 0);
    if (!surface.createContext()) {
        state.SkipWithError("no surface");
        return;
    }
    PlatformBitmap::fillRect(&surface, {0, kSide, 0, kSide}, 0xc0806040);
    const ColorTransform t = state.range(0) == 0 ? benchTransform(255, 0) : benchTransform(256, 10);
    for (auto _ : state) {
        PlatformBitmap::colorTransform(&surface, {0, kSide, 0, kSide}, t);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
// Wall time: the work runs in bands on the background workers.
BENCHMARK(BM_SurfaceColorTransform)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Arguments: destination format, source format, masked (a mask of alpha
// 0x80). Premultiplied sources blend over the destination.
void BM_SurfaceCopyPixels(benchmark::State& state)
{
    const auto destinationFormat = uint32_t(state.range(0));
    const auto sourceFormat = uint32_t(state.range(1));
    HeapBitmapSurface from(g_benchSurfaceLock, kSide, kSide, sourceFormat, 0);
    HeapBitmapSurface to(g_benchSurfaceLock, kSide, kSide, destinationFormat, 0);
    HeapBitmapSurface mask(g_benchSurfaceLock, kSide, kSide, kPlatformPremultiplied32, 0);
    if (!from.createContext() || !to.createContext() || !mask.createContext()) {
        state.SkipWithError("no surface");
        return;
    }
    PlatformBitmap::fillRect(&from, {0, kSide, 0, kSide}, 0xc0806040);
    PlatformBitmap::fillRect(&to, {0, kSide, 0, kSide}, 0xff102030);
    PlatformBitmap::fillRect(&mask, {0, kSide, 0, kSide}, 0x80000000);
    const SPOINT origin{0, 0};
    PlatformBitmap* masking = state.range(2) != 0 ? &mask : nullptr;
    for (auto _ : state) {
        PlatformBitmap::copyPixels(from, to, {0, kSide, 0, kSide}, origin, masking, masking ? &origin : nullptr, false,
                                   nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
// Wall time: copies this large run in bands on the background workers when
// a pool is installed; without one, on this thread.
BENCHMARK(BM_SurfaceCopyPixels)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}, {0, 1}})
    ->ArgNames({"to", "from", "masked"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// pixman's 32-bit composite of the same size, the anchor of the copies:
// 0 PIXMAN_OP_SRC, 1 PIXMAN_OP_OVER.
void BM_PixmanComposite(benchmark::State& state)
{
    std::vector<uint32_t> from(static_cast<size_t>(kSide) * kSide, 0xc0806040);
    std::vector<uint32_t> to(static_cast<size_t>(kSide) * kSide, 0xff102030);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, from.data(), kSide * 4);
    pixman_image_t* destination = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, to.data(), kSide * 4);
    const pixman_op_t op = state.range(0) == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    for (auto _ : state) {
        pixman_image_composite32(op, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(source);
    pixman_image_unref(destination);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PixmanComposite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MemcpySurfaceBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(static_cast<size_t>(kBytes), 0x5a);
    std::vector<uint8_t> to(static_cast<size_t>(kBytes));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MemcpySurfaceBytes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
