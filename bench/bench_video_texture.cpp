// A 1280 x 720 YUV frame into the GL display context's video texture: its
// rows written into the CPU planes and both planes uploaded, against two
// bare glTexSubImage2D calls of the same planes already laid out (goal: at
// most 1.5x their time), on Mesa's OpenGL ES 2.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "host/eagl/EaglContext.h"
#include "platform/ios/VideoFrameTexture.h"
#include "platform/ios/VideoTextureHost.h"

namespace {

using namespace vyr;

// Both sides are even, so halving them for the chroma planes loses nothing: u and v are 640 x 360
// samples each.
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

class BenchVideoHost final : public VideoTextureHost {
public:
    // Keeps a reference only, so the context has to outlive this object.
    explicit BenchVideoHost(host::EaglContext& context) : m_context(context) {}
    const host::GlApi& gl() override { return m_context.gl(); }
    bool videoTexturesPowerOfTwo() override { return false; }
    // glGetError hands back and clears one error flag a call, so the loop reads until GL_NO_ERROR.
    // The result is the last error read, or 0 if none was pending.
    uint32_t checkGLErrors() override
    {
        uint32_t last = 0;
        for (GLenum error = gl().glGetError(); error != GL_NO_ERROR; error = gl().glGetError())
            last = error;
        return last;
    }
    void setVideoViewport(int32_t width, int32_t height) override { gl().glViewport(0, 0, width, height); }
    // One thread: the textures go at once.
    void retireTextures(std::vector<GLuint> names) override
    {
        if (!names.empty())
            gl().glDeleteTextures(GLsizei(names.size()), names.data());
    }

private:
    host::EaglContext& m_context;
};

// One context for the whole run, current on the benchmark's thread.
struct BenchContext {
    // Declared before the host that refers to it: members are destroyed in reverse order, so the
    // host goes first.
    std::shared_ptr<host::EaglContext> eagl;
    std::unique_ptr<BenchVideoHost> host;
};

BenchContext& benchContext()
{
    // Built on the first call and shared by both benchmarks. If the context can't be made or made
    // current, host stays null, and that is what each benchmark tests before it touches GL.
    static BenchContext context = [] {
        BenchContext made;
        host::GraphicsError error;
        made.eagl = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (made.eagl && host::EaglContext::setCurrent(made.eagl.get(), &error))
            made.host = std::make_unique<BenchVideoHost>(*made.eagl);
        return made;
    }();
    return context;
}

// A decoder's frame: planar 4:2:0.
struct Frame {
    // 1280 x 720 = 921,600 bytes of luma; u and v below take 230,400 each, a quarter of that.
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kWidth) * kHeight, 0x50);
    std::vector<uint8_t> u = std::vector<uint8_t>(size_t(kWidth / 2) * (kHeight / 2), 0x60);
    std::vector<uint8_t> v = std::vector<uint8_t>(size_t(kWidth / 2) * (kHeight / 2), 0xa0);
};

void BM_WriteAndPrepare(benchmark::State& state)
{
    BenchContext& context = benchContext();
    if (!context.host) {
        state.SkipWithError("EGL cannot make an OpenGL ES 2 context");
        return;
    }
    VideoFrameTexture texture(*context.host, nullptr, 0);
    texture.setFrameSize(kWidth, kHeight);
    // Done once before the loop, so that its cost stays out of the timed frames.
    if (!texture.prepareVideoFrame()) {
        state.SkipWithError("no video texture");
        return;
    }
    Frame frame;
    coreplayer::YuvPlanes planes;
    planes.y = frame.y.data();
    planes.u = frame.u.data();
    planes.v = frame.v.data();
    // The strides equal the plane widths because the frame's rows are packed without padding.
    planes.yStride = kWidth;
    planes.uvStride = kWidth / 2;
    const host::GlApi& gl = context.eagl->gl();
    for (auto _ : state) {
        texture.writeYUVRows(planes, 0, kHeight);
        if (!texture.prepareFrameTexture()) {
            state.SkipWithError("upload failed");
            // Leaves the loop instead of returning, so that the textures are still released below.
            break;
        }
        // Waits until GL has carried out the upload; without it the loop could time little more
        // than the queuing of commands. The bare side ends its iterations the same way.
        gl.glFinish();
    }
    texture.releaseTextures();
}

void BM_TwoTexSubImages(benchmark::State& state)
{
    BenchContext& context = benchContext();
    if (!context.host) {
        state.SkipWithError("EGL cannot make an OpenGL ES 2 context");
        return;
    }
    const host::GlApi& gl = context.eagl->gl();
    GLuint textures[2] = {};
    gl.glGenTextures(2, textures);
    // Rows are read as tightly packed, whatever their width.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
    // A null pointer allocates storage without filling it, so the timed loop only replaces
    // contents.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kWidth, kHeight, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindTexture(GL_TEXTURE_2D, textures[1]);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kWidth / 2, kHeight / 2, 0, GL_LUMINANCE_ALPHA,
                    GL_UNSIGNED_BYTE, nullptr);
    const std::vector<uint8_t> luma(size_t(kWidth) * kHeight, 0x50);
    // Two bytes a texel, one luminance and one alpha: 640 x 2 x 360 = 460,800 bytes, as much as u
    // and v together.
    const std::vector<uint8_t> chroma(size_t(kWidth) * (kHeight / 2), 0x60);
    for (auto _ : state) {
        gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_LUMINANCE, GL_UNSIGNED_BYTE, luma.data());
        gl.glBindTexture(GL_TEXTURE_2D, textures[1]);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth / 2, kHeight / 2, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                           chroma.data());
        gl.glFinish();
    }
    // The shared context lives on after this benchmark, so its textures are deleted here.
    gl.glDeleteTextures(2, textures);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::registerPair("frame/videoTexture", &BM_WriteAndPrepare, "frame/bareTexSubImage", &BM_TwoTexSubImages, 0);
    bench::runWithRatios(bench::RatioFormat{
        "videoTexture", "bareTexSubImage",
        "YUV rows written and uploaded over two bare glTexSubImage2D calls, in time (goal: at most 1.5)", false, 32,
        nullptr});
    std::fflush(stdout);
    return 0;
}
