/*
 * Runs a GPU filter on a small image and returns the pixels it produced, with reference arithmetic
 * on the CPU to compare them with. FilterTestHost::run uploads the input as a texture and calls
 * the filter, which comes back to the host for targets, programs, blending and extra textures. The
 * filter's last result has to be in targets[kCurrent], from where run reads it. For blurs,
 * filterBoxWeights and filterSeparableBlur compute the expected image, and largestDifference gives
 * the distance that a test holds against its tolerance. The host owns the context and the GL
 * objects, so textures made over it must go first.
 */
#pragma once

// The GPU filters over Mesa's OpenGL ES: a renderer side of the test's own
// (three filter targets over test framebuffers, a program cache, blending
// through the renderer's blend state) that records what the chain asks of
// it, an input image uploaded as premultiplied ARGB words, and the result
// read back from the filter target it stays in.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "player/gpu/filters/GpuBlurPlan.h"
#include "player/gpu/filters/FilterProgramCache.h"
#include "player/gpu/filters/GpuFilter.h"
#include "player/gpu/filters/GpuFilterHost.h"
#include "player/gpu/glsl/GLSLSourceBuilder.h"
#include "player/gpu/renderer/BlendState.h"
#include "player/gpu/renderer/GLTexture.h"
#include "player/gpu/renderer/OffscreenTarget.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/bitmap/GpuTexture.h"
#include "host/eagl/EaglContext.h"
#include "player/geom/ColorTransform.h"
#include "player/gpu/renderer/GradientRampTexture.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "tests/player/gpu/renderer/MesaTextureHost.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"
#include "tests/player/gpu/renderer/TexturePixels.h"

namespace coreplayer {

// Premultiplied ARGB words, the first row first, as GL's first row.
struct FilterImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    // No bounds check: x and y must lie inside the image, and pixels must hold width * height
    // words.
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y * width + x)]; }
};

inline int32_t filterChannel(uint32_t argb, int32_t shift)
{
    // Shift 24 picks alpha, 16 red, 8 green and 0 blue.
    return int32_t((argb >> shift) & 0xff);
}

// The largest difference of any channel of any pixel; 256 for a size that differs.
inline int32_t largestDifference(const FilterImage& a, const FilterImage& b)
{
    // 256 is more than two bytes can differ by, so a wrong size fails any tolerance up to 255.
    if (a.width != b.width || a.height != b.height)
        return 256;
    int32_t worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int32_t shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(filterChannel(a.pixels[i], shift) - filterChannel(b.pixels[i], shift)));
    return worst;
}

// The box weights of one axis, taps beyond the centre on each side.
inline std::vector<double> filterBoxWeights(float radius)
{
    // The box reaches b texels past the centre texel's own weight. For radius 2, b is 1.5 and the
    // raw weights are 1, 1, 0.5; they total 1 + 2 * 1.5 = 4 and become 0.25, 0.25, 0.125, given at
    // least two taps.
    const float b = std::max(radius - 0.5f, 0.0f);
    std::vector<double> w{1.0};
    const int32_t taps = GpuBlurPlan::tapCount(radius);
    // The integer division makes the count even: 5 taps give 4 weights past the centre. Those
    // beyond b are 0.
    for (int32_t i = 1; i <= 2 * (taps / 2); ++i)
        w.push_back(b >= float(i) ? 1.0 : b > float(i - 1) ? b - float(i - 1) : 0.0);
    double total = w[0];
    // A weight off the centre is used on both sides, so it counts twice. Dividing by the total
    // keeps a flat area at its value.
    for (size_t i = 1; i < w.size(); ++i)
        total += 2 * w[i];
    for (double& v : w)
        v /= total;
    return w;
}

// Premultiplied channels blurred along x then y with transparent black
// outside, the output grown by the whole radius.
inline FilterImage filterSeparableBlur(const FilterImage& input, const std::vector<double>& w, int32_t grow)
{
    const int32_t width = input.width + 2 * grow;
    const int32_t height = input.height + 2 * grow;
    // w[0] is the centre, so the last index is the distance the blur looks to each side. w must
    // not be empty.
    const int32_t reach = int32_t(w.size()) - 1;
    // Takes output coordinates: the input's first pixel sits at (grow, grow), and everything
    // outside the input reads as 0.
    auto sample = [&](int32_t x, int32_t y, int32_t shift) {
        x -= grow;
        y -= grow;
        if (x < 0 || y < 0 || x >= input.width || y >= input.height)
            return 0.0;
        return double(filterChannel(input.at(x, y), shift));
    };
    FilterImage out{width, height, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t word = 0;
            for (int32_t shift = 0; shift < 32; shift += 8) {
                double total = 0;
                // Summing a row and then the rows gives the same as two passes, but without
                // rounding in between, so a result that was rounded after its first pass may
                // differ slightly. The work grows with the square of the reach.
                for (int32_t dy = -reach; dy <= reach; ++dy) {
                    double row = 0;
                    for (int32_t dx = -reach; dx <= reach; ++dx)
                        row += w[size_t(std::abs(dx))] * sample(x + dx, y + dy, shift);
                    total += w[size_t(std::abs(dy))] * row;
                }
                // Weights that sum to 1 can still overshoot by a rounding error; the clamp keeps a
                // channel from spilling into the next one's bits.
                word |= uint32_t(std::lround(std::clamp(total, 0.0, 255.0))) << shift;
            }
            out.pixels.push_back(word);
        }
    }
    return out;
}

// Pixels of a texture the test uploads.
class FilterInputTexture : public GPUTextureSource {
public:
    FilterInputTexture(GLTextureHost& host, const FilterImage& image) : m_host(host), m_texture(host, this)
    {
        // GL takes bytes in R, G, B, A order, so the word 0x80402010 is sent as 40 20 10 80.
        std::vector<uint8_t> rgba;
        for (uint32_t argb : image.pixels) {
            rgba.push_back(uint8_t(argb >> 16));
            rgba.push_back(uint8_t(argb >> 8));
            rgba.push_back(uint8_t(argb));
            rgba.push_back(uint8_t(argb >> 24));
        }
        m_texture.allocate(host, image.width, image.height, TextureFormatTable::kRgba8888);
        m_texture.upload(host, 0, 0, image.width, image.height, rgba.data(), image.width * 4,
                         TextureFormatTable::kRgba8888);
    }
    // Needs the host alive and its context current, so a texture must not outlive the
    // FilterTestHost it was made over.
    ~FilterInputTexture() override { m_texture.release(m_host, false); }

    // The renderer argument is ignored, which is why the host can hand out a null renderer.
    bool bindTexture(IGPURenderInterface*, int32_t unit, int32_t, int32_t filterMode) override
    {
        return m_texture.bind(m_host, unit, filterMode);
    }
    void unbindTexture(IGPURenderInterface*, int32_t unit) override { m_texture.unbind(m_host, unit); }
    int32_t textureWidth() const override { return m_texture.width(); }
    int32_t textureHeight() const override { return m_texture.height(); }

private:
    GLTextureHost& m_host;
    GLTexture m_texture;
};

// Links through GLSL and keeps each fragment stage it linked.
class KeepingShaderSource : public ShaderSourceBase {
public:
    KeepingShaderSource(GlTableSource& tables, std::vector<std::string>& fragments, bool fail)
        : m_builder(tables), m_fragments(fragments), m_fail(fail)
    {
    }
    void addDeclarations(Stage stage, const char* text) override { m_builder.addDeclarations(stage, text); }
    void addBody(Stage stage, const char* text) override { m_builder.addBody(stage, text); }
    void bindAttribute(int32_t index, const char* name) override { m_builder.bindAttribute(index, name); }
    void bindSampler(int32_t unit, const char* name) override { m_builder.bindSampler(unit, name); }
    std::unique_ptr<GlProgramBase> link() override
    {
        // A forced failure returns before anything is kept, so the list of fragments does not
        // grow.
        if (m_fail)
            return nullptr;
        // Kept before the link is tried, so the source is there to look at even when GL refuses
        // it.
        m_fragments.push_back(m_builder.source(kFragment));
        return m_builder.link();
    }

private:
    GLSLSourceBuilder m_builder;
    std::vector<std::string>& m_fragments;
    bool m_fail;
};

// The renderer's side of the chain over a context of its own.
class FilterTestHost : public GlTableSource, public GpuFilterHost {
public:
    struct Result {
        FilterImage image;
        SRECT pixels;
        FilterRectF output;
    };

    // Null where EGL makes no OpenGL ES 2 context.
    static std::unique_ptr<FilterTestHost> make()
    {
        host::GraphicsError error;
        std::shared_ptr<host::EaglContext> context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // A context that cannot be made current gives null as well, since the constructor already
        // makes GL objects.
        if (!context || !host::EaglContext::setCurrent(context.get(), &error))
            return nullptr;
        // The constructor is private, so make_unique cannot reach it.
        return std::unique_ptr<FilterTestHost>(new FilterTestHost(std::move(context)));
    }
    ~FilterTestHost() override
    {
        // The GL objects have to go while the context is still current, so they are released here
        // and not left to the members' destructors, which run after the context is let go.
        programs.clear();
        ramp.release(textures, false);
        map.release(textures, false);
        for (auto& target : targets)
            target.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    // GpuFilterHost
    const host::GlApi& gl() override { return m_context->gl(); }
    GLTextureHost& textureHost() override { return textures; }
    IGPURenderInterface* renderer() override { return nullptr; }
    bool flipY() const override { return flip; }
    OffscreenTarget* filterTarget(FilterTarget which) override { return targets[which].get(); }
    // Exchanges the pointers and copies no pixels; a reference to a target taken earlier still
    // means the same target, now under the other name.
    void swapFilterTargets() override { std::swap(targets[kCurrent], targets[kNext]); }
    FilterProgramCache& filterPrograms() override { return programs; }
    std::unique_ptr<ShaderSourceBase> makeShaderSource() override
    {
        // failLinks is read when a source is made, so a test must set it before the filter asks
        // for its program. A program already in the cache is not affected.
        return std::make_unique<KeepingShaderSource>(*this, fragments, failLinks);
    }
    bool beginFilterTarget(OffscreenTarget& target) override
    {
        // Counted before the bind and whether or not it succeeds; run uses the count to tell if
        // the filter drew at all.
        ++targetsDrawn;
        return target.bindAsTarget();
    }
    void endFilterTarget(OffscreenTarget& target) override { target.finish(); }
    RenderLayer* drawingTarget() override { return nullptr; }
    void restoreTargetState() override {}
    void setBlendMode(int32_t mode) override { blend.apply(gl(), mode, false); }
    void forgetDrawState() override {}
    bool bindGradientRamp(const GradientRampRecord& gradient, int32_t unit) override
    {
        // One row of four-byte texels. The ramp is rebuilt and uploaded on each call, so nothing
        // carries over from an earlier gradient.
        uint8_t texels[4 * kGradientTextureWidth];
        buildGradientRampTexture(gradient, ColorTransform{}, texels);
        ramp.allocate(textures, kGradientTextureWidth, 1, TextureFormatTable::kRgba8888);
        ramp.upload(textures, 0, 0, kGradientTextureWidth, 1, texels, 4 * kGradientTextureWidth,
                    TextureFormatTable::kRgba8888);
        return ramp.bind(textures, unit, GpuTexture::kLinearFilter);
    }
    bool bindDisplacementMap(BitmapDataCore& bitmap, int32_t unit) override
    {
        // Comes before the rows are read, so that the words below are the bitmap's current ones.
        bitmap.syncToPlatformBitmap();
        std::vector<uint8_t> rgba;
        for (int32_t y = 0; y < bitmap.height(); ++y) {
            for (int32_t x = 0; x < bitmap.width(); ++x) {
                const uint32_t argb = bitmap.rowAddress(y)[x];
                // Alpha goes last: the shifts turn an ARGB word into R, G, B, A bytes.
                for (int32_t shift : {16, 8, 0, 24})
                    rgba.push_back(uint8_t(argb >> shift));
            }
        }
        map.allocate(textures, bitmap.width(), bitmap.height(), TextureFormatTable::kRgba8888);
        map.upload(textures, 0, 0, bitmap.width(), bitmap.height(), rgba.data(), bitmap.width() * 4,
                   TextureFormatTable::kRgba8888);
        return map.bind(textures, unit, 0);
    }
    bool displacementMapSwapped(const BitmapDataCore&) const override { return false; }
    void unbindTexture(int32_t unit) override
    {
        // The unit stays the active one afterwards.
        gl().glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gl().glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The filter over the image at (0, 0), its result read back from the
    // filter target it stays in.
    Result run(GpuFilter& filter, const FilterImage& input, float scale = 1.0f)
    {
        FilterInputTexture texture(textures, input);
        Result result;
        // SRECT lists both x bounds before the y bounds, so this is 0 to width by 0 to height.
        result.pixels = SRECT{0, input.width, 0, input.height};
        result.output = FilterRectF{0, 0, float(input.width), float(input.height)};
        // Reset for each run, while programs and fragments keep adding up over the host's life.
        targetsDrawn = 0;
        // The filter updates both rectangles in place, so a blur that grows the image also moves
        // the bounds that the read below uses.
        EXPECT_TRUE(filter.apply(texture, false, result.pixels, result.output, nullptr, scale, scale));
        // A filter that drew nothing leaves the image as it was. The current target may then still
        // hold an earlier run's pixels, so the input is returned instead.
        if (targetsDrawn == 0) {
            result.image = input;
            return result;
        }
        result.image = readBack(*targets[kCurrent], result.pixels);
        return result;
    }

    FilterImage readBack(OffscreenTarget& target, const SRECT& rect)
    {
        // The texture can be larger than the result, so rows are stepped by its own width and not
        // by the rectangle's. The rectangle must lie inside the texture.
        const int32_t w = target.textureWidth();
        const std::vector<uint8_t> bytes = readTexturePixels(gl(), target.texture().name(), w, target.textureHeight());
        FilterImage image{rect.xmax - rect.xmin, rect.ymax - rect.ymin, {}};
        for (int32_t y = rect.ymin; y < rect.ymax; ++y) {
            for (int32_t x = rect.xmin; x < rect.xmax; ++x) {
                // With a texture 64 wide, x 3 and y 2 give texel 131, at byte 524.
                const uint8_t* p = &bytes[size_t(y * w + x) * 4];
                image.pixels.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        return image;
    }

    // Distinct programs the chain asked for.
    int32_t programsLinked() const { return programs.size(); }

    MesaTextureHost textures{*this};
    std::unique_ptr<OffscreenTarget> targets[3];
    FilterProgramCache programs;
    BlendState blend;
    GLTexture ramp{textures};
    GLTexture map{textures};
    std::vector<std::string> fragments;
    bool flip = false;
    bool failLinks = false;
    int32_t targetsDrawn = 0;

private:
    explicit FilterTestHost(std::shared_ptr<host::EaglContext> context) : m_context(std::move(context))
    {
        // Done in the body and not in member initialisers, because m_context is set by then and
        // the targets can reach GL.
        for (auto& target : targets)
            target = std::make_unique<OffscreenTarget>(textures, std::make_unique<TextureFramebuffer>(*this), 1);
    }

    // Declared last, so it is initialised after textures, ramp and map and destroyed before them.
    // Those members must not call gl() while they are being constructed or destroyed.
    std::shared_ptr<host::EaglContext> m_context;
};

class FilterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = FilterTestHost::make();
        // The skip leaves host null. gtest then does not run the test's body, and the reset in
        // TearDown does nothing.
        if (!host)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
    }
    void TearDown() override { host.reset(); }

    std::unique_ptr<FilterTestHost> host;
};

} // namespace coreplayer
