// A 1920 x 1080 YUV 4:2:0 picture into a software stage video plane's frame
// buffer: converted on the calling thread alone and in bands with three
// helper workers of the shell's pool, against libswscale converting the
// same planes to BGRA (the same bytes in memory) on one thread, in the same
// binary.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "YuvBenchPicture.h"
#include "platform/ios/system/BackgroundThreadManager.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/gpu/planes/VideoPlaneOwner.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/view/SoftwareVideoPlane.h"
#include "player/view/VideoFrameBuffer.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kHelpers = 3;

bench::YuvBenchPicture& picture()
{
    static bench::YuvBenchPicture shared(kWidth, kHeight);
    return shared;
}

class StageOwner : public coreplayer::VideoPlaneOwner {
public:
    void stagePlacement(coreplayer::SPOINT& origin, coreplayer::SRECT& visible) override
    {
        origin = coreplayer::SPOINT{};
        visible = placementContentRect();
    }
    bool placementFullScreen() override { return false; }
    coreplayer::SRECT placementContentRect() override { return coreplayer::SRECT{0, kWidth, 0, kHeight}; }
    coreplayer::SRECT placementStageRect() override { return placementContentRect(); }
    bool placementDrawsInSoftware() override { return true; }
};

// The plane in video-range BT.601, its buffer shown, converting the picture
// with the pool given (none: the calling thread alone).
void convertIntoPlane(benchmark::State& state, coreplayer::BackgroundWorkerPool* pool)
{
    StageOwner owner;
    coreplayer::SoftwareVideoPlane plane(&owner, false);
    plane.setColorSpace(coreplayer::kColorMatrixBt601, false);
    auto* buffer = static_cast<coreplayer::VideoFrameBuffer*>(plane.acquireBuffer(kWidth, kHeight));
    plane.selectBuffer(buffer);
    bench::YuvBenchPicture& p = picture();
    coreplayer::VideoFrameDescription description;
    description.planes = coreplayer::YuvPlanes{p.y.data(), p.u.data(), p.v.data(), nullptr, kWidth, kWidth / 2, 0};
    coreplayer::BackgroundWorkerPool::install(pool);
    for (auto _ : state) {
        buffer->acceptFrame(&description);
        benchmark::ClobberMemory();
    }
    coreplayer::BackgroundWorkerPool::install(nullptr);
}

void oneThread(benchmark::State& state)
{
    convertIntoPlane(state, nullptr);
}

// The shell's pool with three workers to hand out (it keeps one more back).
void banded(benchmark::State& state)
{
    static std::unique_ptr<vyr::BackgroundThreadManager> pool = [] {
        coreplayer::overrideCpuCount(kHelpers + 1);
        auto made = std::make_unique<vyr::BackgroundThreadManager>();
        coreplayer::overrideCpuCount(0);
        return made;
    }();
    convertIntoPlane(state, pool.get());
}

void swscale(benchmark::State& state)
{
    bench::swscaleToBgra(state, picture());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    using Case = void (*)(benchmark::State&);
    const std::pair<const char*, Case> cases[] = {
        {"frame1080/plane", oneThread}, {"frame1080/banded", banded}, {"frame1080/swscale", swscale}};
    for (const auto& [name, run] : cases)
        benchmark::RegisterBenchmark(name, run)->Repetitions(3)->DisplayAggregatesOnly(true)->UseRealTime();
    bench::runWithRatios(std::vector<bench::RatioFormat>{
        {"/banded", "/plane",
         "Speed of the plane's conversion with three helpers over one thread (goal: at least 2.5 on 4 cores)", true,
         24, nullptr},
        {"/plane", "/swscale", "Speed of the plane's conversion on one thread over libswscale's (no goal)", true, 24,
         nullptr}});
    return 0;
}
