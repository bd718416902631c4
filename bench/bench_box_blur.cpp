// The software box blur of a 1024 x 1024 premultiplied image, both axes,
// against pixman's separable convolution with a box kernel of the same
// width (edge pixels repeated on both sides). The blur's time should stay
// flat as the width grows; pixman's grows with the kernel's area (seconds
// from width 32 on), so only its narrow cases run. The drop shadow of the
// same image at quality 2 should stay within 1.5 times the blur alone at
// that quality (BM_BoxBlur/8/2).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <pixman.h>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "player/render/filters/BoxBlur.h"
#include "player/render/filters/DropShadowFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "vm/gc/SpinLock.h"

namespace {

// Times the player's blur, its drop shadow and pixman's convolution on equal images, which each
// benchmark builds for itself from a fixed seed. Widths and qualities arrive as benchmark
// arguments, the width first. The player and the surface lock are shared state used by the drop
// shadow alone. The main function has to set the player before the benchmarks run, because the
// shadow filter is built from a reference to it.
coreplayer::CorePlayer* g_player = nullptr;
TVgc::SpinLock g_surfaceLock;

constexpr int32_t kSide = 1024;
constexpr int32_t kStride = kSide * 4;

std::vector<uint32_t> randomImage()
{
    std::mt19937 random(1);
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (uint32_t& p : pixels) {
        const uint32_t alpha = random() % 256;
        // Premultiplied colour may not exceed its alpha, so grey is drawn from 0 to alpha: alpha
        // 100 allows 0 to 100, and alpha 0 forces 0.
        const uint32_t grey = alpha ? random() % (alpha + 1) : 0;
        p = alpha << 24 | grey << 16 | grey << 8 | grey;
    }
    return pixels;
}

void BM_BoxBlur(benchmark::State& state)
{
    const double width = double(state.range(0));
    const uint32_t quality = uint32_t(state.range(1));
    const std::vector<uint32_t> image = randomImage();
    std::vector<uint32_t> transposed(image.size());
    std::vector<uint32_t> out(image.size());
    for (auto _ : state) {
        // A pass blurs along one axis and leaves the image transposed, so a second, identical call
        // blurs the other axis and turns the image upright. The square size lets both calls share
        // one stride and one pair of dimensions.
        coreplayer::boxBlurPass32(reinterpret_cast<const uint8_t*>(image.data()), kStride,
                                  reinterpret_cast<uint8_t*>(transposed.data()), kStride, kSide, kSide, quality,
                                  width);
        coreplayer::boxBlurPass32(reinterpret_cast<const uint8_t*>(transposed.data()), kStride,
                                  reinterpret_cast<uint8_t*>(out.data()), kStride, kSide, kSide, quality, width);
        benchmark::DoNotOptimize(out.data());
    }
}
// The product gives eight cases with qualities 1 and 3. The pair 8, 2 is added because the drop
// shadow runs at that width and quality.
BENCHMARK(BM_BoxBlur)
    ->ArgsProduct({{2, 8, 32, 128}, {1, 3}})
    ->Args({8, 2})
    ->Unit(benchmark::kMillisecond);

// A black shadow 4 pixels away of the image's alpha, blurred by the width
// at quality 2, drawn under the image.
void BM_DropShadow(benchmark::State& state)
{
    const std::vector<uint32_t> image = randomImage();
    coreplayer::HeapBitmapSurface source(g_surfaceLock, kSide, kSide, coreplayer::kPlatformPremultiplied32, 0x100);
    coreplayer::HeapBitmapSurface destination(g_surfaceLock, kSide, kSide, coreplayer::kPlatformPremultiplied32,
                                              0x100);
    // The order matters: both contexts are created before the source is locked, and a failure
    // stops the chain. Only the source is locked, as only its pixels are filled by hand.
    if (!source.createContext() || !destination.createContext() || !source.lock(nullptr)) {
        state.SkipWithError("no surface");
        return;
    }
    // Rows are placed by the surface's own row size, which needn't equal the image's stride.
    for (int32_t y = 0; y < kSide; ++y)
        std::copy_n(image.data() + size_t(y) * kSide, kSide,
                    reinterpret_cast<uint32_t*>(source.getBits() + int64_t(y) * source.getRowBytes()));
    source.unlock(false);
    coreplayer::FilterRecord record;
    record.kind = coreplayer::FilterRecord::kDropShadow;
    record.color = 0xff000000;
    record.blurX = record.blurY = double(state.range(0));
    // Has to match the quality of the added blur case, or the two times no longer compare.
    record.quality = 2;
    record.distance = 4.0;
    record.angle = 0.785398163;
    const coreplayer::DropShadowFilter filter(record, *g_player);
    const coreplayer::SRECT whole{0, kSide, 0, kSide};
    for (auto _ : state) {
        if (!filter.apply(source, whole, destination, whole, whole, 1.0, 1.0)) {
            state.SkipWithError("the filter failed");
            return;
        }
    }
}
BENCHMARK(BM_DropShadow)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PixmanBox(benchmark::State& state)
{
    const int32_t width = int32_t(state.range(0));
    const int32_t quality = int32_t(state.range(1));
    // A writable copy is needed, since at quality 3 the second pass writes back into it.
    std::vector<uint32_t> a = randomImage();
    std::vector<uint32_t> b(a.size());
    pixman_image_t* first = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, a.data(), kStride);
    pixman_image_t* second = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, b.data(), kStride);
    int count = 0;
    // An impulse combined with a box as wide as the scale gives a plain box kernel, and zero
    // subsample bits keep a single phase per axis. Pixman allocates the table and stores its
    // length in count.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &count, pixman_int_to_fixed(width), pixman_int_to_fixed(width), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 0, 0);
    for (pixman_image_t* image : {first, second}) {
        pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
        // Without a repeat mode, pixels outside the image would count as transparent and fade the
        // edges.
        pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
    }
    for (auto _ : state) {
        for (int32_t pass = 0; pass < quality; ++pass) {
            // The passes alternate between the two images: quality 3 goes first to second, back,
            // and to second again. An odd quality therefore ends in b, the buffer handed to
            // DoNotOptimize below; both registered qualities are odd.
            pixman_image_t* from = pass % 2 ? second : first;
            pixman_image_t* to = pass % 2 ? first : second;
            // The source operator replaces the target's pixels; blending would mix in the result
            // of an earlier pass.
            pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kSide, kSide);
        }
        benchmark::DoNotOptimize(b.data());
    }
    // One table served both images; it comes from malloc, so free releases it.
    free(params);
    pixman_image_unref(first);
    pixman_image_unref(second);
}
BENCHMARK(BM_PixmanBox)
    ->ArgsProduct({{2, 8}, {1, 3}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        // The player is created from the globals and collector that the runner passes in, and is
        // deleted before the callback returns, while both still exist.
        g_player = globals.createPlatformPlayer(collector.gc());
        benchmark::RunSpecifiedBenchmarks();
        delete g_player;
        return 0;
    });
}
