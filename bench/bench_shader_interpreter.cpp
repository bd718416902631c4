// The software shader interpreter over 1024 x 1024 pixels: a straight
// 24-instruction program with 4 lanes and with 1, and with 4 lanes in 8 band
// instances on 8 threads, against the same kernel written as a plain loop in
// this program; then a program that branches at every pixel, against its
// plain loop. Rates are in Mpixel/s; the goal is at least a quarter of the
// plain loop's speed with 4 lanes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace {

using namespace coreplayer;
using shaderasm::Assembler;

// Times two small shader programs in the interpreter against hand-written loops that compute the
// same formulas into the same kind of buffer of 4-byte pixels. The assembler functions build a
// program's bytes. interpreted() makes a run context from them once per run and, in each
// iteration, sets the output and pixel centres with placeRow() before running. The kernels go
// through plain() instead. A formula changed in a program must be changed in its kernel too, or
// the ratios main() prints compare different work.
constexpr int32_t kSide = 1024;
// Must divide kSide: interpreted() gives each band kSide / bands rows, here 128, and a remainder
// would leave the bottom rows undrawn.
constexpr int32_t kBands = 8;

// Red sqrt(max(min(|s - f|, u), v)), green fract(that x s + f), blue |s - f|,
// opaque, where u = x / 255, v = y / 255, s = (u + v) / 2 and f =
// fract(3uv).
Assembler straightProgram()
{
    Assembler s(20);
    const uint32_t inverse255 = s.constant(0), half = s.constant(5), three = s.constant(6), one = s.constant(3);
    s.inputX(0, 0).inputY(1, 0);
    // Registers 2 and 3 hold u and v and are read again below, so later steps must not reuse them;
    // 4 holds uv.
    s.op(kShaderMul, 2, inverse255, 0).op(kShaderMul, 3, inverse255, 1).op(kShaderMul, 4, 3, 2);
    s.op(kShaderAdd, 5, 3, 2).op(kShaderMul, 5, half, 5).op(kShaderMul, 6, three, 4).op(kShaderFract, 6, 6);
    // The absolute value drops the sign, so the order of the subtraction's operands does not
    // matter.
    s.op(kShaderSub, 7, 6, 5).op(kShaderAbs, 7, 7).op(kShaderMin, 8, 2, 7).op(kShaderMax, 9, 3, 8);
    s.op(kShaderSqrt, 10, 9).op(kShaderMul, 11, 5, 10).op(kShaderAdd, 12, 6, 11).op(kShaderFract, 12, 12);
    // The results move into four consecutive registers, red, green, blue and alpha from 13 on,
    // because store() is given just the first of them.
    s.op(kShaderMov, 13, 10).op(kShaderMov, 14, 12).op(kShaderMov, 15, 7).op(kShaderMov, 16, one);
    s.store(13).advance();
    return s;
}

// Where x < y: red u, green v; elsewhere red v times v, green the mean.
Assembler conditionalProgram()
{
    Assembler s(20);
    const uint32_t inverse255 = s.constant(0), half = s.constant(5), one = s.constant(3);
    s.inputX(0, 0).inputY(1, 0).op(kShaderMul, 2, inverse255, 0).op(kShaderMul, 3, inverse255, 1);
    s.op(kShaderLessThan, 4, 1, 0).beginIf(4, 1);
    s.op(kShaderMov, 13, 2).op(kShaderMov, 14, 3);
    // Both branches write 13 and 14, so the store after the join finds them set at every pixel.
    // Register 14 holds the sum u + v before it is halved.
    s.elseBranch().op(kShaderMul, 13, 3, 3).op(kShaderAdd, 14, 3, 2).op(kShaderMul, 14, half, 14).endIf();
    s.loadConstant(15, 0.0f).op(kShaderMov, 16, one).store(13).advance();
    return s;
}

// Rounds to the nearest level, so 0.25 gives 63.75 and is stored as 64. The clamp is needed
// because u and v reach about 4.01 at the far edge (1023.5 / 255). A NaN fails the v > 0 test and
// becomes 0.
uint8_t level(float v, float high) { return uint8_t(std::lrintf((v > 0 ? std::min(v, high) : 0.0f) * 255.0f)); }

void storeOpaque(uint8_t* p, float red, float green, float blue)
{
    // The bytes lie in memory as blue, green, red, alpha.
    p[0] = level(blue, 1);
    p[1] = level(green, 1);
    p[2] = level(red, 1);
    p[3] = 255;
}

void straightKernel(std::vector<uint8_t>& pixels)
{
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const float u = (x + 0.5f) * 0.003921569f, v = (y + 0.5f) * 0.003921569f;
            const float s = (u + v) * 0.5f;
            // With u = v = 0.5, s is 0.5 and f is fract(0.75) = 0.75, so d is 0.25. Red is
            // sqrt(max(min(0.25, 0.5), 0.5)) = 0.707, and green is fract(0.75 + 0.354) = 0.104.
            const float product = 3.0f * (u * v);
            const float f = product - std::floor(product);
            const float d = std::fabs(s - f);
            const float r = std::sqrt(std::max(std::min(d, u), v));
            const float g0 = f + r * s;
            storeOpaque(&pixels[(size_t(y) * kSide + size_t(x)) * 4], r, g0 - std::floor(g0), d);
        }
    }
}

void conditionalKernel(std::vector<uint8_t>& pixels)
{
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const float u = (x + 0.5f) * 0.003921569f, v = (y + 0.5f) * 0.003921569f;
            uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
            // The diagonal x == y belongs to the second case.
            if (x < y)
                storeOpaque(p, u, v, 0);
            else
                storeOpaque(p, v * v, (v + u) * 0.5f, 0);
        }
    }
}

// The output from row `row` on, and slot 0's pixel centres there.
void placeRow(ShaderInterpreter& interpreter, std::vector<uint8_t>& pixels, int32_t row, int32_t lanes)
{
    ShaderInputDescriptor& output = interpreter.descriptor(0);
    output.width = kSide;
    // Counts the rows left below the start: row 896 leaves 128.
    output.height = uint16_t(kSide - row);
    output.info = ShaderInputDescriptor::infoOf(ShaderInputDescriptor::kBytes, 4, kSide * 4);
    output.data = pixels.data() + size_t(row) * kSide * 4;
    const std::array<float, 4> x = {0.5f, 1.5f, 2.5f, 3.5f};
    const std::array<float, 4> y = {row + 0.5f, row + 0.5f, row + 0.5f, row + 0.5f};
    interpreter.setSlotLanes(0, ShaderInterpreter::kX, x);
    interpreter.setSlotLanes(0, ShaderInterpreter::kRowX, x);
    interpreter.setSlotLanes(0, ShaderInterpreter::kY, y);
    interpreter.setSlotLanes(0, ShaderInterpreter::kRowY, y);
    // Four lanes give a step of 1, one lane 0.25.
    interpreter.setSlotValue(0, ShaderInterpreter::kDx, float(lanes) / 4);
    interpreter.setSlotValue(0, ShaderInterpreter::kRowDy, 1);
}

void setRate(benchmark::State& state)
{
    // One iteration is 1.048576 Mpixel; the counter flag multiplies by the iterations and divides
    // by the time, so 10 ms an iteration shows as about 105.
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kSide) * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void interpreted(benchmark::State& state, Assembler source, int32_t lanes, int32_t bands)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    std::unique_ptr<ShaderRunContext> context = ShaderRunContext::create(ShaderProgram::make(source.bytes()), bands > 1);
    ShaderInterpreter& main = context->interpreter();
    for (auto _ : state) {
        if (bands == 1) {
            placeRow(main, pixels, 0, lanes);
            runShaderProgram(main, kSide, kSide, lanes);
        } else {
            // Threads are started and joined inside the timed loop, so their cost is part of the
            // banded result.
            std::vector<std::thread> threads;
            const int32_t rows = kSide / bands;
            for (int32_t band = 0; band < bands; ++band) {
                // The position is set on main before the band's instance is fetched, and main is
                // moved on for the next band while earlier threads may still run. The loop
                // therefore relies on each instance keeping its own position. Band 3 starts at row
                // 384.
                placeRow(main, pixels, band * rows, lanes);
                ShaderInterpreter* instance = main.forBand(band + 1);
                threads.emplace_back([instance, rows, lanes] { runShaderProgram(*instance, kSide, rows, lanes); });
            }
            // All bands must end before the next iteration places rows again or the pixel buffer
            // goes away.
            for (std::thread& thread : threads)
                thread.join();
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    setRate(state);
}

void plain(benchmark::State& state, void (*kernel)(std::vector<uint8_t>&))
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        kernel(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    setRate(state);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto one = [](const char* name, auto&& run) {
        // Real time is needed for the banded case, since work on other threads does not show in
        // the main thread's CPU time.
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
    };
    one("straight/lanes4", [](benchmark::State& s) { interpreted(s, straightProgram(), 4, 1); });
    one("straight/lanes1", [](benchmark::State& s) { interpreted(s, straightProgram(), 1, 1); });
    one("straight/bands8", [](benchmark::State& s) { interpreted(s, straightProgram(), 4, kBands); });
    one("straight/plain", [](benchmark::State& s) { plain(s, straightKernel); });
    one("conditional/lanes4", [](benchmark::State& s) { interpreted(s, conditionalProgram(), 4, 1); });
    one("conditional/plain", [](benchmark::State& s) { plain(s, conditionalKernel); });
    bench::runWithRatios(std::vector<bench::RatioFormat>{
        {"lanes4", "plain", "Speed of the interpreter with 4 lanes against the plain loop (goal: at least 0.25)",
         true, 24, nullptr},
        {"lanes1", "lanes4", "Speed of 4 lanes against 1 lane", false, 24, nullptr},
        {"bands8", "lanes4", "Speed of 8 band instances on 8 threads against 1 instance", true, 24, nullptr},
    });
    return 0;
}
