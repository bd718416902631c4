/*
 * Lets a GLRenderer run against real GL calls while its requests are written down. The host and
 * the draw half append to one log owned by the caller, so the order of events across both can be
 * checked. All GL calls go through a shared GlTableSource, which must outlive the objects that
 * refer to it. The host's layer and the draw half's renderer are plain pointers to be set before
 * drawing starts.
 */
#pragma once

// Doubles of what the GL renderer talks to on Mesa's OpenGL ES: a display
// context that records the lock and the levels it is asked for and keeps
// the scissor as the display context does; a screen layer over a test
// framebuffer with depth and stencil; and a draw half that paints the
// scratch solid fill with a program of its own, after the layer's pending
// clears and at its depth, as the renderer's draws do, and a colour of the
// test's where a texture's rectangle goes.

#include <GLES2/gl2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/eagl/GlProgramLink.h"
#include "player/gpu/GLRendererHost.h"
#include "player/gpu/GLTextureTarget.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GLRendererParts.h"
#include "player/gpu/renderer/RenderLayer.h"
#include "tests/player/gpu/renderer/LayerFixture.h"

namespace coreplayer {

// Both x values come before the y values: xmin 0, ymin 5, xmax 20, ymax 15 reads "0 20 5 15".
// Expected log lines must use this order.
inline std::string rectText(const SRECT& r)
{
    return std::to_string(r.xmin) + " " + std::to_string(r.xmax) + " " + std::to_string(r.ymin) + " " +
           std::to_string(r.ymax);
}

// The answer to clearsDirectly is a public field, so one layer can be switched between the two
// ways of clearing.
class ScreenLayer : public FramebufferLayer {
public:
    using FramebufferLayer::FramebufferLayer;
    bool clearsDirectly() const override { return direct; }

    bool direct = false;
};

// A framebuffer of the test ending on the texture it is given, recording
// the rectangles it is asked to resolve.
class TextureFramebuffer : public GLTextureTarget {
public:
    explicit TextureFramebuffer(GlTableSource& source) : m_source(source) {}
    // GL ignores the name 0, so a target that was never bound needs no check. The texture is not
    // deleted, as it belongs to whoever passed it in.
    ~TextureFramebuffer() override { m_source.gl().glDeleteFramebuffers(1, &m_framebuffer); }

    void setSize(int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
    }
    void setKind(int32_t kind) override { m_kind = kind; }
    void setAntiAliasLevel(int32_t) override {}
    void setDepthAndStencil(bool) override {}
    // Just stores the name; the attachment itself changes at the next bind.
    void setTexture(uint32_t name, int32_t, int32_t, int32_t) override { texture = name; }
    bool bind(const SRECT* viewport, bool setViewport) override
    {
        // The requested viewport is recorded but not applied: the glViewport below covers the full
        // size set by setSize.
        if (setViewport)
            viewports.push_back(viewport ? *viewport : SRECT{});
        const host::GlApi& gl = m_source.gl();
        if (m_framebuffer == 0)
            gl.glGenFramebuffers(1, &m_framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        // Attached anew on each bind, so a texture changed or detached in between is picked up.
        // With name 0 nothing is attached, the framebuffer is incomplete and bind returns false.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl.glViewport(0, 0, m_width, m_height);
        return gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    void setScissor(const SRECT& rect) override
    {
        m_source.gl().glEnable(GL_SCISSOR_TEST);
        // GL takes an origin and a size, so xmin 10 and xmax 30 become a width of 20. The rows are
        // passed on without a flip.
        m_source.gl().glScissor(rect.xmin, rect.ymin, rect.xmax - rect.xmin, rect.ymax - rect.ymin);
    }
    bool resolve(const SRECT* rect) override
    {
        resolved.push_back(rect ? *rect : SRECT{});
        return true;
    }
    void detachTexture() override { texture = 0; }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t kind() const override { return m_kind; }

    uint32_t texture = 0;
    std::vector<SRECT> resolved;
    // The viewports binds asked for; an empty one: the set's choice.
    std::vector<SRECT> viewports;

private:
    GlTableSource& m_source;
    uint32_t m_framebuffer = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_kind = -1;
};

class RecordingRendererHost : public GLRendererHost {
public:
    RecordingRendererHost(GlTableSource& source, std::vector<std::string>& log) : m_source(source), m_log(log)
    {
        // Set in a public field, so a test can put in another limit before the renderer asks for
        // it.
        capabilities.maxTextureSize = 4096;
    }

    const host::GlApi& gl() override { return m_source.gl(); }
    Capabilities rendererCapabilities() override { return capabilities; }
    bool makeCurrent() override { return true; }
    void lockGpu(int32_t reason) override { m_log.push_back("lock " + std::to_string(reason)); }
    void unlockGpu() override { m_log.push_back("unlock"); }
    RenderLayer* screenLayer() override { return layer; }
    // The colour is always cleared, depth and stencil on request, all in a single glClear.
    void clearBuffers(bool clearDepth, bool clearStencil, int32_t stencilValue, float red, float green, float blue,
                      float alpha, float depthValue) override
    {
        m_log.push_back("clearBuffers");
        const host::GlApi& api = gl();
        // glClear obeys the write masks, so each mask is opened before its buffer is cleared; a
        // mask left closed by an earlier draw would keep the old contents. The masks stay open
        // afterwards.
        api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        api.glClearColor(red, green, blue, alpha);
        GLbitfield bits = GL_COLOR_BUFFER_BIT;
        if (clearDepth) {
            api.glDepthMask(GL_TRUE);
            api.glClearDepthf(depthValue);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (clearStencil) {
            api.glStencilMask(0xff);
            api.glClearStencil(stencilValue);
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        api.glClear(bits);
    }
    // m_scissor is the state that the three queries below read.
    void setScissor(const SRECT* rect) override { applyScissor(gl(), m_scissor, rect); }
    void setScissorReference(int32_t, int32_t, bool) override {}
    bool scissorEnabled() const override { return m_scissor.has_value(); }
    // Returns a reference, so the case without a scissor needs a member to refer to rather than a
    // temporary.
    const SRECT& scissor() const override { return m_scissor ? *m_scissor : m_none; }
    // No scissor at all is not an empty one: the first lets everything through, the second
    // nothing.
    bool scissorEmpty() const override { return m_scissor && m_scissor->isEmpty(); }
    void setAntiAliasLevel(int32_t factor) override { m_log.push_back("antiAlias " + std::to_string(factor)); }
    void markStateDirty() override { m_log.push_back("dirty"); }
    uint32_t checkGLErrors() override { return glError; }
    CorePlayer* player() override { return nullptr; }
    std::unique_ptr<GLTextureTarget> makeTextureTarget() override
    {
        m_log.push_back("makeTextureTarget");
        return std::make_unique<TextureFramebuffer>(m_source);
    }

    Capabilities capabilities;
    RenderLayer* layer = nullptr;
    // What every check of GL's errors answers.
    uint32_t glError = 0;

private:
    GlTableSource& m_source;
    std::vector<std::string>& m_log;
    std::optional<SRECT> m_scissor;
    SRECT m_none;
};

// Paints the renderer's scratch solid fill, or a colour of the test's.
class PaintingDrawHalf : public GLRendererParts {
public:
    PaintingDrawHalf(GlTableSource& source, std::vector<std::string>& log) : m_source(source), m_log(log) {}
    ~PaintingDrawHalf() override
    {
        // The program is linked on the first paint, so there may be none to delete.
        if (m_program)
            m_source.gl().glDeleteProgram(m_program);
    }

    void forgetDrawState() override { m_log.push_back("forgetDrawState"); }
    bool fillScratchRect(const SRECT& rect, const MATRIX& matrix) override
    {
        // Logged before the outcome is known, so a fill that is refused still appears in the log.
        m_log.push_back("fill " + rectText(rect));
        return fillable && paint(rect, matrix, renderer->scratchSolidFill().argb);
    }
    bool drawTextureRect(GPUTextureSource&, const SRECT& sourceRect, const SRECT& destRect, int32_t blendMode,
                         const ColorTransform* transform) override
    {
        m_log.push_back("drawTextureRect " + rectText(sourceRect) + " / " + rectText(destRect) + " " +
                        std::to_string(blendMode) + (transform ? " transformed" : ""));
        // With textureRectArgb at 0 the call is logged and reported as done without drawing.
        return textureRectArgb == 0 || paint(destRect, MATRIX{}, textureRectArgb);
    }

    // rect mapped by matrix to pixels times the super-sampling factor,
    // rows top-down as the renderer's draws take them.
    bool paint(const SRECT& rect, const MATRIX& matrix, uint32_t argb)
    {
        GLRenderer& r = *renderer;
        // Has to come before the draw, since a clear carried out later would wipe what was
        // painted.
        r.layers().performPendingClears();
        const RenderLayer& layer = *r.layers().currentLayer();
        if (!m_program && !link())
            return false;
        // Ordered in a Z, as a triangle strip needs: the first three corners and the last three
        // form the two halves of the rectangle.
        const float corners[4][2] = {{float(rect.xmin), float(rect.ymin)},
                                     {float(rect.xmax), float(rect.ymin)},
                                     {float(rect.xmin), float(rect.ymax)},
                                     {float(rect.xmax), float(rect.ymax)}};
        float mapped[8];
        for (int i = 0; i < 4; ++i) {
            // x becomes A * x + C * y + tx. With A 2, C 0 and tx 10, an x of 5 lands on 20.
            mapped[2 * i] = float(MATRIX::getA(matrix) * corners[i][0] + MATRIX::getC(matrix) * corners[i][1] + matrix.tx);
            mapped[2 * i + 1] =
                float(MATRIX::getB(matrix) * corners[i][0] + MATRIX::getD(matrix) * corners[i][1] + matrix.ty);
        }
        // The mapped corners are in super-sampled pixels, so the layer's size is scaled to match.
        // A layer 100 wide at factor 2 gives w 200, and x 200 maps to 200 * 2 / 200 - 1 = 1, the
        // right edge.
        const float s = float(r.superSampling());
        const float w = float(layer.width()) * s;
        const float h = float(layer.height()) * s;
        const host::GlApi& gl = m_source.gl();
        const float a = float(argb >> 24) / 255.0f;
        gl.glUseProgram(m_program);
        // With flipY, row 0 maps to 1 and row h to -1, which puts the first row at the top of GL's
        // window; without it, row 0 maps to -1.
        gl.glUniform4f(gl.glGetUniformLocation(m_program, "u_view"), 2.0f / w, r.flipY() ? -2.0f / h : 2.0f / h,
                       -1.0f, r.flipY() ? 1.0f : -1.0f);
        // Goes straight into gl_Position.z with w at 1, so a depth outside -1 to 1 would be
        // clipped away.
        gl.glUniform1f(gl.glGetUniformLocation(m_program, "u_depth"), layer.depth);
        // The colour is premultiplied: 0x80ff0000 has an alpha of 128 / 255, about 0.5, and so a
        // red of about 0.5 too.
        gl.glUniform4f(gl.glGetUniformLocation(m_program, "u_color"), float((argb >> 16) & 0xff) / 255.0f * a,
                       float((argb >> 8) & 0xff) / 255.0f * a, float(argb & 0xff) / 255.0f * a, a);
        // With a buffer bound, GL would read the pointer below as an offset into it instead of as
        // the address of mapped.
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glEnableVertexAttribArray(0);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, mapped);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // mapped dies with this call, so the array must not stay enabled for a later draw by
        // someone else.
        gl.glDisableVertexAttribArray(0);
        return true;
    }

    // Not owned, and used without a null check by fillScratchRect and paint, so it must be set
    // before either runs.
    GLRenderer* renderer = nullptr;
    bool fillable = true;
    // Not 0: a texture's rectangle is painted over its destination in it.
    uint32_t textureRectArgb = 0;

private:
    bool link()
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
        // Fixes the position at index 0, the index paint enables and points at mapped.
        const host::GlAttributeBinding attributes[] = {{0, "a_position"}};
        // On failure m_program stays 0, so paint returns false and the next paint tries to link
        // again.
        m_program = host::linkGlProgram(m_source.gl(), kVertex, kFragment, attributes);
        return m_program != 0;
    }

    GlTableSource& m_source;
    std::vector<std::string>& m_log;
    GLuint m_program = 0;
};

} // namespace coreplayer
