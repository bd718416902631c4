// Painting on the main context is charged to a "[render]" frame of the
// script VM's sampler, with samples taken while the rows are painted.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "vm/core/ExceptionTestSupport.h"
#include "vm/core/Sampler.h"

namespace coreplayer {
namespace {

// Every reading of the clock is a millisecond later, so that every due
// sample is written.
std::atomic<uint64_t> g_renderSamplerNow{10000};
uint64_t renderSamplerClock()
{
    return g_renderSamplerNow += 1000;
}

void renderSamplerSleep()
{
    std::this_thread::yield();
}

class RenderSamplerTest : public razuvez::ExceptionFixture {};

TEST_F(RenderSamplerTest, PaintingTakesSamplesInsideARenderFrame)
{
    std::optional<razuvez::Sampler> sampler;
    sampler.emplace(core, renderSamplerClock, renderSamplerSleep);
    core->setSampler(&*sampler);
    sampler->registerPseudoFunction("[render]");
    sampler->startSampling();

    std::vector<uint32_t> pixels(64 * 64, 0);
    RasterContext context;
    context.setSampledCore(core);
    context.beginPaint(nullptr, nullptr, 4);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), 64 * 4, 64, kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, 64, 0, 64});
    context.resetEdges();
    RColor fill;
    fill.setSolid(nullptr, 255, 0, 0, 255);
    fill.prepare(&context);
    REdge edges[2];
    for (int32_t i = 0; i < 2; ++i) {
        edges[i].x1 = edges[i].x2 = i == 0 ? 5 : 200;
        edges[i].y1 = 3;
        edges[i].y2 = 250;
        edges[i].fill0 = &fill;
    }
    edges[0].next = &edges[1];
    context.addEdges(edges, &fill, nullptr, nullptr);
    // The clock thread marks samples due while the rows are painted; bounded,
    // since the thread needs only to be scheduled.
    const auto samplesInsideRender = [&] {
        int32_t count = 0;
        const uint8_t* cursor = sampler->samples(count);
        int32_t inside = 0;
        for (int32_t i = 0; i < count; ++i) {
            razuvez::Sampler::Sample sample;
            sampler->readSample(cursor, sample);
            if (sample.kind == razuvez::Sampler::kStackSample && sample.depth == 1
                && sample.frames[0].name == core->internCString("[render]"))
                ++inside;
        }
        return inside;
    };
    int32_t insideRender = 0;
    for (int32_t pass = 0; pass < 100000 && insideRender == 0; ++pass) {
        context.renderRuns(0, 256);
        if (pass % 10 == 9)
            insideRender = samplesInsideRender();
    }
    core->setSampler(nullptr);
    sampler.reset();
    EXPECT_GT(insideRender, 0);
    EXPECT_EQ(pixels[10 * 64 + 20], 0xffff0000u);
}

} // namespace
} // namespace coreplayer
