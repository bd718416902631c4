#pragma once

// The layer state machine over a framebuffer with depth and stencil on
// Mesa's OpenGL ES, with the renderer's half played by a host that keeps
// the scissor as the display context does and paints solid triangles with
// a program of its own: positions in pixels times the super-sampling
// factor, rows top-down, at the layer's depth, after the pending clears as
// every draw of the renderer does.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "host/eagl/GlProgramLink.h"
#include "player/geom/Matrix.h"
#include "player/gpu/renderer/LayerStateHost.h"
#include "player/gpu/renderer/LayerStateMachine.h"
#include "player/gpu/renderer/RenderLayer.h"
#include "tests/platform/ios/GlTestFramebuffer.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"

namespace coreplayer {

// Colours as read back, 0xRRGGBBAA; kStalePixel is what a test paints
// before the renderer draws.
inline constexpr uint32_t kRedPixel = 0xff0000ff;
inline constexpr uint32_t kBluePixel = 0x0000ffff;
inline constexpr uint32_t kWhitePixel = 0xffffffff;
inline constexpr uint32_t kStalePixel = 0x00ff00ff;
// The same colours as the renderer takes them, 0xAARRGGBB.
inline constexpr uint32_t kRedArgb = 0xffff0000;
inline constexpr uint32_t kBlueArgb = 0xff0000ff;
inline constexpr uint32_t kWhiteArgb = 0xffffffff;

// A target of the tests: a framebuffer with depth and stencil.
class FramebufferLayer : public RenderLayer {
public:
    FramebufferLayer(const host::GlApi& gl, int32_t width, int32_t height)
        : m_gl(gl), m_target(gl, width, height, true), m_width(width), m_height(height)
    {
    }
    bool attach(int32_t) override
    {
        resetClips();
        return true;
    }
    bool bind() override
    {
        if (refuseBind)
            return false;
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_target.framebuffer());
        m_gl.glViewport(0, 0, m_width, m_height);
        return true;
    }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    // The pixel in GL's rows as 0xRRGGBBAA.
    uint32_t pixel(int32_t x, int32_t glRow) const
    {
        const GLint bound = boundFramebuffer();
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_target.framebuffer());
        const uint32_t value = m_target.pixel(x, glRow);
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        return value;
    }
    // Every pixel as 0xRRGGBBAA, GL's rows bottom first.
    std::vector<uint32_t> pixels() const
    {
        std::vector<uint8_t> bytes(size_t(m_width) * size_t(m_height) * 4);
        const GLint bound = boundFramebuffer();
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_target.framebuffer());
        m_gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        m_gl.glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        std::vector<uint32_t> result;
        for (size_t i = 0; i < bytes.size(); i += 4)
            result.push_back(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 |
                             bytes[i + 3]);
        return result;
    }

    bool refuseBind = false;

private:
    GLint boundFramebuffer() const
    {
        GLint bound = 0;
        m_gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return bound;
    }

    const host::GlApi& m_gl;
    vyr::GlTestFramebuffer m_target;
    int32_t m_width;
    int32_t m_height;
};

struct Premultiplied {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
};

// A display context's scissor as the test hosts keep it: none turns the
// test off, an empty rectangle lets nothing through.
inline void applyScissor(const host::GlApi& gl, std::optional<SRECT>& kept, const SRECT* rect)
{
    kept = rect ? std::optional<SRECT>(*rect) : std::nullopt;
    if (!rect) {
        gl.glDisable(GL_SCISSOR_TEST);
        return;
    }
    gl.glEnable(GL_SCISSOR_TEST);
    if (rect->isEmpty())
        gl.glScissor(0, 0, 0, 0);
    else
        gl.glScissor(rect->xmin, rect->ymin, rect->xmax - rect->xmin, rect->ymax - rect->ymin);
}

class RecordingLayerHost : public LayerStateHost {
public:
    explicit RecordingLayerHost(GlTableSource& source) : m_source(source) {}

    const host::GlApi& gl() override { return m_source.gl(); }
    bool skipDraw() const override { return skip; }
    bool flipY() const override { return flip; }
    int32_t superSampling() const override { return factor; }
    int32_t antiAliasFactor() const override { return factor; }
    bool stencilClipping() const override { return stencilClip; }
    bool hasCoverageClear() const override { return false; }
    const SRECT* scissor() const override { return m_scissor ? &*m_scissor : nullptr; }
    void setScissor(const SRECT* rect) override { applyScissor(gl(), m_scissor, rect); }
    void setScissorReference(int32_t width, int32_t height, bool) override
    {
        referenceWidth = width;
        referenceHeight = height;
    }
    void resetState() override { ++resets; }
    bool fillScratchRect(const SRECT& rect, const MATRIX& matrix) override
    {
        ++scratchFills;
        return fillRect && fillRect(rect, matrix);
    }

    bool skip = false;
    bool flip = false;
    int32_t factor = 1;
    bool stencilClip = false;
    int32_t referenceWidth = 0;
    int32_t referenceHeight = 0;
    int32_t resets = 0;
    int32_t scratchFills = 0;
    std::function<bool(const SRECT&, const MATRIX&)> fillRect;

private:
    GlTableSource& m_source;
    std::optional<SRECT> m_scissor;
};

class LayerFixture : public GlslContextFixture {
protected:
    static constexpr int32_t kSize = 64;

    void SetUp() override
    {
        GlslContextFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        layer.emplace(context->gl(), kSize, kSize);
        ASSERT_TRUE(linkProgram());
        host.fillRect = [this](const SRECT& rect, const MATRIX& matrix) {
            fillRect(rect, matrix, Premultiplied{0, 0, 1, 1});
            return true;
        };
    }
    void TearDown() override
    {
        if (m_program)
            context->gl().glDeleteProgram(m_program);
        layer.reset();
        GlslContextFixture::TearDown();
    }

    // The layer pushed as a frame pushes it, all of it cleared to
    // transparent black, its depth and stencil too once they are used.
    void beginFrame()
    {
        layer->attach(0);
        ASSERT_TRUE(machine.pushLayer(*layer));
        machine.clear(0, nullptr);
        machine.requestDepthClear(true);
        machine.requestStencilClear(machine.stencilAllBits());
    }

    // Triangles (or any mode) of device-unit points, rows top-down.
    void draw(GLenum mode, std::span<const FloatPoint> points, const Premultiplied& color)
    {
        machine.performPendingClears();
        const host::GlApi& gl = context->gl();
        const float s = float(host.factor);
        const float sy = host.flip ? -2.0f / (kSize * s) : 2.0f / (kSize * s);
        gl.glUseProgram(m_program);
        gl.glUniform4f(gl.glGetUniformLocation(m_program, "u_view"), 2.0f / (kSize * s), sy, -1.0f,
                       host.flip ? 1.0f : -1.0f);
        gl.glUniform1f(gl.glGetUniformLocation(m_program, "u_depth"), machine.currentLayer()->depth);
        gl.glUniform4f(gl.glGetUniformLocation(m_program, "u_color"), color.red, color.green, color.blue,
                       color.alpha);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glEnableVertexAttribArray(0);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FloatPoint), points.data());
        gl.glDrawArrays(mode, 0, GLsizei(points.size()));
        gl.glDisableVertexAttribArray(0);
    }
    void fillRect(const SRECT& rect, const MATRIX& matrix, const Premultiplied& color)
    {
        const FloatPoint corners[4] = {{float(rect.xmin), float(rect.ymin)},
                                       {float(rect.xmax), float(rect.ymin)},
                                       {float(rect.xmin), float(rect.ymax)},
                                       {float(rect.xmax), float(rect.ymax)}};
        const double a = MATRIX::getA(matrix);
        const double b = MATRIX::getB(matrix);
        const double c = MATRIX::getC(matrix);
        const double d = MATRIX::getD(matrix);
        FloatPoint mapped[4];
        for (int i = 0; i < 4; ++i) {
            const FloatPoint& p = corners[i];
            mapped[i] = FloatPoint{float(a * p.x + c * p.y + matrix.tx), float(b * p.x + d * p.y + matrix.ty)};
        }
        draw(GL_TRIANGLE_STRIP, mapped, color);
    }
    // A rectangle of pixels at the super-sampling factor.
    void fillPixels(const SRECT& rect, const Premultiplied& color)
    {
        MATRIX scale;
        MATRIX::setScaleFixed(host.factor * MATRIX::kOne, host.factor * MATRIX::kOne, scale);
        fillRect(rect, scale, color);
    }
    // The pixel at column x and row y counted from the top.
    uint32_t pixelAt(int32_t x, int32_t y) const
    {
        return layer->pixel(x, host.flip ? kSize - 1 - y : y);
    }
    bool stencilTestOn() { return context->gl().glIsEnabled(GL_STENCIL_TEST); }

    std::optional<FramebufferLayer> layer;
    RecordingLayerHost host{*this};
    LayerStateMachine machine{host};

private:
    bool linkProgram()
    {
        static constexpr const char* kVertex = "attribute vec2 a_position;\n"
                                               "uniform vec4 u_view;\n"
                                               "uniform float u_depth;\n"
                                               "void main() {\n"
                                               "  gl_Position = vec4(a_position * u_view.xy + u_view.zw, u_depth, 1.0);\n"
                                               "}\n";
        static constexpr const char* kFragment = "precision mediump float;\n"
                                                 "uniform vec4 u_color;\n"
                                                 "void main() { gl_FragColor = u_color; }\n";
        const host::GlAttributeBinding attributes[] = {{0, "a_position"}};
        m_program = host::linkGlProgram(context->gl(), kVertex, kFragment, attributes);
        return m_program != 0;
    }

    GLuint m_program = 0;
};

} // namespace coreplayer
