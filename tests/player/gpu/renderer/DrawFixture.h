/*
 * Two objects carry a draw: FillPreparer turns a fill and its state into a current program with
 * uniforms and textures, and DrawSubmitter then issues the geometry, so preparation comes first.
 * Both ask TestDrawHost for the layer, the flip, the sampling and the ramps, and a test changes
 * its public fields to steer them. The result lands in the framebuffer of TextureLayer, whose
 * pixel reads go to whatever framebuffer is bound. DrawFixture owns these objects and frees them
 * while the GL context still lives, since their destructors call GL.
 */
#pragma once

// The prepare and draw operations over Mesa: a layer drawing into a
// framebuffer texture read back pixel by pixel, a renderer stand-in that
// answers their questions with fields a test sets, textures a test fills
// texel by texel, and ramps made by plain interpolation of the stops.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/glsl/GLSLSourceBuilder.h"
#include "player/gpu/renderer/DrawSubmitter.h"
#include "player/gpu/renderer/FillPreparer.h"
#include "player/gpu/renderer/GpuDrawHost.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/ProgramCache.h"
#include "player/gpu/renderer/RenderLayer.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"

namespace coreplayer {

using Rgba = std::array<int32_t, 4>;

// A texture of RGBA bytes, or of luminance (and alpha) planes for video.
class TestTexture : public GPUTextureSource {
public:
    // The table source is kept by reference for the destructor's GL calls, so it must outlive the
    // texture. The texel vector is read during the call and not kept.
    TestTexture(GlTableSource& tables, int32_t width, int32_t height, const std::vector<uint8_t>& texels,
                GLenum format = GL_RGBA)
        : m_tables(tables), m_width(width), m_height(height)
    {
        m_names[0] = makeTexture(width, height, texels, format);
    }
    ~TestTexture() override
    {
        // A plane that was never added has the name 0 and is skipped.
        for (GLuint name : m_names) {
            if (name)
                m_tables.gl().glDeleteTextures(1, &name);
        }
    }
    // A second plane, bound on unit 1 beside the first.
    void addChromaPlane(int32_t width, int32_t height, const std::vector<uint8_t>& texels)
    {
        m_names[1] = makeTexture(width, height, texels, GL_LUMINANCE_ALPHA);
    }

    // Plane 0 goes on the given unit and plane 1 on the next, so a video texture bound at unit 0
    // occupies units 0 and 1. The level and filter asked for are recorded for tests to compare;
    // the level changes nothing else, since there is just one.
    bool bindTexture(IGPURenderInterface*, int32_t unit, int32_t lod, int32_t filterMode) override
    {
        const host::GlApi& gl = m_tables.gl();
        lastLod = lod;
        lastFilter = filterMode;
        for (int32_t plane = 0; plane < 2; ++plane) {
            if (!m_names[plane])
                continue;
            gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit + plane));
            gl.glBindTexture(GL_TEXTURE_2D, m_names[plane]);
            // Mode 2 is linear and any other value nearest. Neither filter reads mip levels, which
            // keeps a texture with a single level complete. The filter is set at each bind because
            // one texture may serve smoothed and unsmoothed fills in turn.
            const GLint filter = filterMode == 2 ? GL_LINEAR : GL_NEAREST;
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        }
        // Leaves unit 0 active, so that a later glBindTexture that names no unit, as in
        // makeTexture, does not replace a plane on a higher unit.
        gl.glActiveTexture(GL_TEXTURE0);
        return true;
    }
    int32_t textureWidth() const override { return m_width; }
    int32_t textureHeight() const override { return m_height; }
    uint32_t textureFlags(IGPURenderInterface*) const override { return flags; }
    // 0 means the content fills the texture; a test sets a smaller size to leave texels beyond the
    // content.
    int32_t contentWidth() const override { return contentW ? contentW : m_width; }
    int32_t contentHeight() const override { return contentH ? contentH : m_height; }

    uint32_t flags = 0;
    int32_t contentW = 0;
    int32_t contentH = 0;
    // -1 tells that the texture has not been bound yet.
    int32_t lastLod = -1;
    int32_t lastFilter = -1;

private:
    // Leaves the new texture bound on the active unit and sets no filter: GL's default minifying
    // filter wants mip levels, so bindTexture has to run before the texture is sampled.
    GLuint makeTexture(int32_t width, int32_t height, const std::vector<uint8_t>& texels, GLenum format)
    {
        const host::GlApi& gl = m_tables.gl();
        GLuint name = 0;
        gl.glGenTextures(1, &name);
        gl.glBindTexture(GL_TEXTURE_2D, name);
        // Rows are packed without padding. Under GL's default alignment of 4, rows of three
        // luminance bytes would be read 4 bytes apart and the upload would run past the vector.
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // OpenGL ES 2 wants the internal format equal to the pixel format, hence the same value
        // twice. The vector must hold width x height texels of that format; its size is not
        // checked here.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, texels.data());
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return name;
    }

    GlTableSource& m_tables;
    int32_t m_width;
    int32_t m_height;
    GLuint m_names[2] = {0, 0};
};

// A framebuffer of RGBA bytes the size of the layer.
class TextureLayer : public RenderLayer {
public:
    // Leaves its framebuffer bound, with undefined content: the storage is allocated without data,
    // so a test must clear before it reads.
    TextureLayer(GlTableSource& tables, int32_t width, int32_t height)
        : m_tables(tables), m_width(width), m_height(height)
    {
        const host::GlApi& gl = tables.gl();
        gl.glGenTextures(1, &m_texture);
        gl.glBindTexture(GL_TEXTURE_2D, m_texture);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.glGenFramebuffers(1, &m_framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        resetClips();
    }
    ~TextureLayer() override
    {
        const host::GlApi& gl = m_tables.gl();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &m_framebuffer);
        gl.glDeleteTextures(1, &m_texture);
    }
    // The colour texture is attached for good in the constructor, so attaching again just resets
    // the clips.
    bool attach(int32_t) override
    {
        resetClips();
        return true;
    }
    // Sets the viewport along with the framebuffer, so that clip space covers exactly the layer,
    // and reports whether GL finds the framebuffer complete.
    bool bind() override
    {
        const host::GlApi& gl = m_tables.gl();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        gl.glViewport(0, 0, m_width, m_height);
        return gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }

    // Clears the framebuffer that is bound, without binding its own; bind or the constructor must
    // have run last.
    void clearTo(const Rgba& colour)
    {
        const host::GlApi& gl = m_tables.gl();
        gl.glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // GL's row y, which is the target's row y while rows are not flipped.
    Rgba pixel(int32_t x, int32_t y)
    {
        // Starts as zeros, so a read that GL refuses comes back as transparent black and would
        // pass for an untouched layer.
        uint8_t bytes[4] = {};
        m_tables.gl().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }

private:
    GlTableSource& m_tables;
    int32_t m_width;
    int32_t m_height;
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
};

// The renderer's answers, as fields.
class TestDrawHost : public GpuDrawHost {
public:
    // The program cache makes its source builders through a lambda that holds the table source by
    // reference, so the source must outlive the host.
    explicit TestDrawHost(GlTableSource& tables)
        : m_tables(tables), m_cache(0, ProgramGenerator({}),
                                    [&tables] { return std::make_unique<GLSLSourceBuilder>(tables); })
    {
    }

    const host::GlApi& gl() override { return m_tables.gl(); }
    RenderLayer* currentLayer() override { return layer; }
    bool flipY() const override { return flip; }
    int32_t superSampling() const override { return sampling; }
    int32_t superSamplingShift() const override { return samplingShift; }
    bool scissorEmpty() const override { return emptyScissor; }
    bool skipDraw() const override { return skipping; }
    void setSkipDraw(bool skip) override { skipping = skip; }
    bool buildingMask() const override { return building; }
    int32_t stencilMode() const override { return stencil; }
    bool hasFramebufferFetch() const override { return false; }
    int32_t glyphBlendMode() const override { return 1; }
    GpuSolidFill& scratchSolidFill() override { return scratch; }
    // Counted rather than done, so a test can tell whether a draw got as far as asking for the
    // clears.
    void performPendingClears() override { ++pendingClearRuns; }
    ProgramCache& programCache() override { return m_cache; }
    GPUTextureSource* gradientTexture(const GpuGradientFill& fill, const ColorTransform*) override
    {
        // Makes a new ramp at each call, ignoring the colour transform. The host keeps it, so the
        // returned pointer stays valid until ramps is cleared.
        ramps.push_back(std::make_unique<TestTexture>(m_tables, 256, 1, rampOf(fill)));
        return ramps.back().get();
    }
    bool bindTexture(GPUTextureSource& source, int32_t unit, int32_t lod, int32_t filterMode) override
    {
        // Passes no renderer, which TestTexture does not look at, and reports success whatever the
        // source answers.
        source.bindTexture(nullptr, unit, lod, filterMode);
        return true;
    }
    uint32_t textureFlags(const GPUTextureSource& source) override { return source.textureFlags(nullptr); }

    // Premultiplied stops, straight lines between them.
    static std::vector<uint8_t> rampOf(const GpuGradientFill& fill)
    {
        std::vector<uint8_t> texels(256 * 4);
        for (int32_t j = 0; j < 256; ++j) {
            // Finds the last stop at or before j. With ratios 0, 128 and 255, j = 200 gives k = 1,
            // next = 2, span = 127 and t = 72 / 127, about 0.57. The fill needs at least one stop,
            // or next would be -1.
            int32_t k = 0;
            while (k + 1 < fill.count && fill.ratios[k + 1] <= j)
                ++k;
            const int32_t next = std::min(k + 1, fill.count - 1);
            const int32_t span = fill.ratios[next] - fill.ratios[k];
            // Before the first stop t is clamped to 0; after the last one next equals k and the
            // span is 0. Either way the end colour holds, and two stops of equal ratio cause no
            // division by 0.
            const float t = span > 0 ? std::clamp(float(j - fill.ratios[k]) / float(span), 0.0f, 1.0f) : 0.0f;
            float channel[4];
            for (int32_t c = 0; c < 4; ++c) {
                // Takes 0xAARRGGBB apart in RGBA order: shifts 16, 8 and 0 for the colours, 24 for
                // alpha.
                const int32_t shift = c == 3 ? 24 : 16 - 8 * c;
                const float from = float((fill.colors[k] >> shift) & 0xff);
                const float to = float((fill.colors[next] >> shift) & 0xff);
                channel[c] = from + (to - from) * t;
            }
            // Alpha is multiplied in after the interpolation, on straight channels: red 200 at
            // alpha 128 becomes 200 * 128 / 255 + 0.5, stored as 100.
            for (int32_t c = 0; c < 3; ++c)
                texels[size_t(4 * j + c)] = uint8_t(channel[c] * channel[3] / 255.0f + 0.5f);
            texels[size_t(4 * j + 3)] = uint8_t(channel[3] + 0.5f);
        }
        return texels;
    }

    // Not owned; the fixture points it at its own layer.
    RenderLayer* layer = nullptr;
    bool flip = false;
    int32_t sampling = 1;
    int32_t samplingShift = 0;
    bool emptyScissor = false;
    bool skipping = false;
    bool building = false;
    int32_t stencil = 0;
    int32_t pendingClearRuns = 0;
    GpuSolidFill scratch;
    std::vector<std::unique_ptr<TestTexture>> ramps;

private:
    GlTableSource& m_tables;
    ProgramCache m_cache;
};

class DrawFixture : public GlslContextFixture {
protected:
    static constexpr int32_t kSize = 16;

    void SetUp() override
    {
        GlslContextFixture::SetUp();
        // Without a context the members stay null, and TearDown has to cope with that.
        if (!context)
            return;
        host = std::make_unique<TestDrawHost>(*this);
        layer = std::make_unique<TextureLayer>(*this, kSize, kSize);
        // Bound before the clear, which acts on the bound framebuffer.
        layer->bind();
        layer->clearTo({0, 0, 0, 0});
        host->layer = layer.get();
        preparer = std::make_unique<FillPreparer>(*host);
        submitter = std::make_unique<DrawSubmitter>(*host, *preparer);
    }
    void TearDown() override
    {
        // Users go before what they refer to, and all GL objects before the base class lets the
        // context go. The ramps need a live host, which is missing if SetUp stopped early.
        submitter.reset();
        preparer.reset();
        textures.clear();
        if (host)
            host->ramps.clear();
        layer.reset();
        host.reset();
        GlslContextFixture::TearDown();
    }

    TestTexture& makeTexture(int32_t width, int32_t height, const std::vector<Rgba>& texels)
    {
        std::vector<uint8_t> bytes;
        for (const Rgba& texel : texels)
            bytes.insert(bytes.end(), texel.begin(), texel.end());
        // The vector holds pointers, so a returned reference stays valid when more textures are
        // added, until TearDown.
        textures.push_back(std::make_unique<TestTexture>(*this, width, height, bytes));
        return *textures.back();
    }

    // The whole layer, in its pixels.
    bool fillLayer(GpuFillStyle& fill, const GpuDrawState& state = {}, int32_t defaultBlend = 1)
    {
        // A refused fill returns before any geometry is submitted and leaves the layer as it was.
        if (!preparer->prepareFill(state, nullptr, 0, &fill, nullptr, defaultBlend, nullptr))
            return false;
        return submitter->drawRect(0, 0, kSize, kSize);
    }

    std::unique_ptr<TestDrawHost> host;
    std::unique_ptr<TextureLayer> layer;
    std::unique_ptr<FillPreparer> preparer;
    std::unique_ptr<DrawSubmitter> submitter;
    std::vector<std::unique_ptr<TestTexture>> textures;
};

// Within one step of rounding per channel.
inline ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int32_t tolerance = 2)
{
    for (int32_t c = 0; c < 4; ++c) {
        // A difference equal to the tolerance passes: with 2, 126 is near 128 and 125 is not.
        if (std::abs(actual[size_t(c)] - expected[size_t(c)]) > tolerance) {
            return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                                 << actual[3] << ") is not (" << expected[0] << ", " << expected[1]
                                                 << ", " << expected[2] << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace coreplayer
