// The direct render mode's upload: lock, fill and unlock of a 1024 x 768
// rectangle of a GL back buffer against filling a plain buffer with the same
// pattern and one bare glTexSubImage2D of its bytes (goal: at least 0.9x its
// MB/s), on Mesa's OpenGL ES 2.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "platform/ios/GLBackBufferBitmap.h"
#include "tests/platform/ios/GLSurfaceDoubles.h"

namespace {

using namespace vyr;

// Compares two ways of getting a freshly filled frame into a GL texture, both on one shared
// context. Each pass writes the pixels through fillRows, uploads them and waits in glFinish, so
// the two loops differ only in the path the bytes take. Both report bytes processed, from which
// the ratio of the pair is formed in main.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
// Widened before multiplying; one frame is 1024 * 768 * 4 = 3145728 bytes.
constexpr int64_t kBytes = int64_t(kWidth) * kHeight * 4;
TVgc::SpinLock g_benchSurfaceLock;

// One context for the whole run, current on the benchmark's thread.
struct BenchContext {
    std::shared_ptr<host::EaglContext> eagl;
    surfacetest::SurfaceHost host;
    std::unique_ptr<surfacetest::SurfaceDisplayContext> display;
};

BenchContext& benchContext()
{
    // Made on first use and kept for later benchmarks. If no GL context can be created, display
    // stays null, and that is what both benchmarks test before touching eagl.
    static BenchContext context = [] {
        BenchContext made;
        host::GraphicsError error;
        made.eagl = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (made.eagl) {
            made.display = std::make_unique<surfacetest::SurfaceDisplayContext>(
                made.host, std::make_unique<surfacetest::SurfacePlatform>(made.eagl));
            made.display->engine = 1;
        }
        return made;
    }();
    return context;
}

// Rows are found from a signed stride, so a bottom-up buffer with negative rowBytes works as well,
// provided first is the address of row 0. With 4096 bytes per row, row 2 starts 8192 bytes in.
void fillRows(uint8_t* first, int32_t rowBytes, uint32_t word)
{
    for (int32_t y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(first + int64_t(y) * rowBytes);
        std::fill(row, row + kWidth, word);
    }
}

void BM_BackBufferLockFillUnlock(benchmark::State& state)
{
    BenchContext& context = benchContext();
    if (!context.display) {
        state.SkipWithError("EGL cannot make an OpenGL ES 2 context");
        return;
    }
    GLBackBufferBitmap bitmap(g_benchSurfaceLock, *context.display, kWidth, kHeight);
    if (!bitmap.createGLTexture()) {
        state.SkipWithError("no back buffer");
        return;
    }
    const host::GlApi& gl = context.eagl->gl();
    // Horizontal bounds come first, then vertical ones; together they cover the whole bitmap.
    const coreplayer::SRECT rect{0, kWidth, 0, kHeight};
    uint32_t word = 0xff204060;
    for (auto _ : state) {
        if (!bitmap.lock(&rect)) {
            state.SkipWithError("lock failed");
            return;
        }
        int32_t rowBytes = 0;
        // The stride is known only after pixelAddress has filled it in, so it is not assumed to be
        // kWidth * 4. The word changes on each pass, so no two successive frames are alike.
        fillRows(coreplayer::PlatformBitmap::pixelAddress(bitmap, rect, &rowBytes), rowBytes, word++);
        bitmap.unlock();
        // GL may queue work and return early; waiting here brings the upload into the measured
        // time.
        gl.glFinish();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_PlainFillAndTexSubImage(benchmark::State& state)
{
    BenchContext& context = benchContext();
    if (!context.display) {
        state.SkipWithError("EGL cannot make an OpenGL ES 2 context");
        return;
    }
    const host::GlApi& gl = context.eagl->gl();
    // The texture the back buffer would make, in the format it would choose.
    GLBackBufferBitmap shape(g_benchSurfaceLock, *context.display, kWidth, kHeight);
    shape.createGLTexture();
    // Using the back buffer's own format keeps a difference in pixel conversion out of the
    // comparison.
    const GLenum format = shape.textureFormat();
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // Null data allocates the storage only, once and outside the loop, so the loop measures
    // replacement of texels and not allocation.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, format, GL_UNSIGNED_BYTE, nullptr);
    std::vector<uint8_t> pixels(static_cast<size_t>(kBytes));
    uint32_t word = 0xff204060;
    for (auto _ : state) {
        // Rows are packed tightly at 4096 bytes, which suits GL's default unpack alignment of 4.
        fillRows(pixels.data(), kWidth * 4, word++);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, format, GL_UNSIGNED_BYTE, pixels.data());
        gl.glFinish();
    }
    gl.glDeleteTextures(1, &texture);
    state.SetBytesProcessed(state.iterations() * kBytes);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The part of each name after the slash is repeated in the ratio format below, so the two must
    // be changed together.
    bench::registerPair("upload/backBuffer", &BM_BackBufferLockFillUnlock, "upload/bareTexSubImage",
                        &BM_PlainFillAndTexSubImage, 0);
    bench::runWithRatios(bench::RatioFormat{
        "backBuffer", "bareTexSubImage",
        "back buffer lock, fill and unlock over a plain fill and glTexSubImage2D, in MB/s (goal: at least 0.9)", true,
        32, nullptr});
    std::fflush(stdout);
    return 0;
}
