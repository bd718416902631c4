#pragma once

// A set of framebuffers the GPU renderer draws into: an off-screen texture
// target or the window's. It is built lazily for the anti-aliasing level
// the platform's table gives, with buffers reused where large enough, and
// a resolve plan (blit, multisample resolve, copy into a texture, or a
// textured quad that scales a supersampled drawing down) that each
// resolve carries out. An off-screen surface may end on a texture made
// elsewhere, which makes it the display context's pooled texture target.

#include <array>
#include <cstdint>
#include <vector>

#include "host/eagl/GlApi.h"
#include "player/geom/SRect.h"
#include "player/gpu/GLTextureTarget.h"

namespace coreplayer {

class GLPlatform;
class GLStateCache;

class GLRenderSurface : public GLTextureTarget {
public:
    enum StepKind : int32_t { kBlit = 0, kMultisampleResolve = 1, kCopyToTexture = 2, kQuad = 3 };
    struct Step {
        int32_t kind;
        // Framebuffer indexes; the framebuffer count means the default
        // framebuffer, -1 none.
        int32_t source;
        int32_t destination;
        // -1 none; the texture count means the wrapped object.
        int32_t texture;
        bool operator==(const Step&) const = default;
    };

    // Registers with the platform's surfaces until destroyed.
    GLRenderSurface(GLPlatform& platform, GLStateCache& state);
    ~GLRenderSurface() override;
    GLRenderSurface(const GLRenderSurface&) = delete;
    GLRenderSurface& operator=(const GLRenderSurface&) = delete;

    // Ends on the window's renderbuffer from now on.
    void setWindowSize(int32_t width, int32_t height);
    // Draws into a texture of at least that size from now on.
    void requestSize(int32_t width, int32_t height);
    // Ends on the texture or renderbuffer of that name from now on; kind
    // non-zero says it is a texture.
    void wrapExternal(uint32_t object, int32_t width, int32_t height, int32_t kind);
    // The framebuffers that render into the wrapped object let it go.
    void detachExternal();
    void setAntialiasLevel(int32_t level);
    // No anti-aliasing, depth or stencil.
    void setPlain(bool plain);
    void setDepthStencil(bool on);
    // The next bindForDrawing copies that part of the window back into the
    // surface's texture.
    void setCopyBackRect(const SRECT& rect);
    void setResolveToDefault(bool dirty);
    void setWindowSamples(int32_t samples);

    // Builds what changed and binds the drawing framebuffer, setting the
    // viewport and scissor (the rectangle, or the whole surface) when asked;
    // false when it cannot be built.
    bool bindForDrawing(const SRECT* viewport, bool setViewport);
    // The surface's last texture on the unit; filter 2 is linear.
    bool bindTexture(int32_t unit, int32_t filter);
    // The window's renderbuffer becomes the colour of the last framebuffer;
    // an attached one stays unless forced. False, and forgotten, when GL
    // refuses it.
    bool attachWindowRenderbuffer(uint32_t renderbuffer, bool force);
    // Carries out the resolve plan for the rectangle (the whole surface
    // without one); false when nothing is built.
    bool resolve(const SRECT* rect) override;
    void releaseGLObjects();

    // The pool's view of an off-screen surface.
    void setSize(int32_t width, int32_t height) override { requestSize(width, height); }
    void setKind(int32_t kind) override;
    // A level above 0 asks for anti-aliasing, with depth and stencil.
    void setAntiAliasLevel(int32_t level) override;
    void setDepthAndStencil(bool wanted) override { setDepthStencil(wanted); }
    void setTexture(uint32_t texture, int32_t width, int32_t height, int32_t flag) override
    {
        wrapExternal(texture, width, height, flag);
    }
    bool bind(const SRECT* viewport, bool setViewport) override { return bindForDrawing(viewport, setViewport); }
    void setScissor(const SRECT& rect) override;
    void detachTexture() override { detachExternal(); }
    int32_t width() const override { return m_requestedWidth; }
    int32_t height() const override { return m_requestedHeight; }
    int32_t kind() const override { return m_kind; }

    bool dirty() const { return m_dirty; }
    bool isWindow() const { return m_window; }
    int32_t drawableWidth() const { return m_drawableWidth; }
    int32_t drawableHeight() const { return m_drawableHeight; }
    int32_t allocationWidth() const { return m_allocWidth; }
    int32_t allocationHeight() const { return m_allocHeight; }
    float supersampling() const { return m_factor; }
    int32_t framebufferCount() const { return m_framebufferCount; }
    int32_t textureCount() const { return m_textureCount; }
    uint32_t framebuffer(int32_t index) const { return m_framebuffers[size_t(index)]; }
    uint32_t texture(int32_t index) const { return m_textures[size_t(index)]; }
    const std::vector<Step>& steps() const { return m_steps; }
    uint32_t externalObject() const { return m_externalObject; }
    // The platform's list of surfaces.
    GLRenderSurface* nextSurface() const { return m_nextSurface; }

private:
    enum Slot : int32_t {
        kColour = 0,
        kWindow = 1,
        kDepth = 2,
        kStencil = 3,
        kDepthStencil = 4,
        kCoverage = 5,
        kWrappedColour = 6
    };
    static constexpr int32_t kSlots = 7;
    static constexpr int32_t kMaxFramebuffers = 3;

    struct Plan;

    const host::GlApi& gl() const;
    bool realise();
    Plan planFor() const;
    void sizeAllocation(const Plan& plan);
    bool makeFramebuffers(int32_t count);
    bool makeRenderbuffers(const Plan& plan);
    bool makeRenderbuffer(int32_t slot, int32_t width, int32_t height, int32_t samples, int32_t coverage,
                          bool exact);
    bool storeRenderbuffer(int32_t slot, int32_t width, int32_t height, int32_t samples, int32_t coverage);
    void deleteRenderbuffer(int32_t slot);
    bool makeTextures(const Plan& plan);
    bool attachAll(const Plan& plan);
    bool framebufferUsable();
    bool colourIsTexture() const;
    bool rendersIntoExternal(int32_t framebuffer) const;
    bool attachExternal();
    void copyIntoExternal(const SRECT& rect);
    uint32_t textureName(int32_t index) const;
    void copyBack();
    void runStep(const Step& step, const SRECT& rect);
    void discardAfter(const Step& step);
    void drawQuad(const SRECT& rect, int32_t texture);
    bool buildQuadProgram();
    void deleteQuadProgram();
    uint32_t framebufferName(int32_t index) const;

    friend class GLPlatform;

    GLPlatform& m_platform;
    GLStateCache& m_state;
    GLRenderSurface* m_previousSurface = nullptr;
    GLRenderSurface* m_nextSurface = nullptr;
    bool m_dirty = true;
    bool m_window = false;
    int32_t m_kind = 0;
    int32_t m_externalKind = 0;
    uint32_t m_externalObject = 0;
    int32_t m_requestedWidth = 0;
    int32_t m_requestedHeight = 0;
    int32_t m_drawableWidth = 0;
    int32_t m_drawableHeight = 0;
    int32_t m_allocWidth = 0;
    int32_t m_allocHeight = 0;
    float m_factor = 1.0f;
    int32_t m_level = 0;
    int32_t m_realisedLevel = 0;
    bool m_plain = true;
    bool m_realisedPlain = true;
    bool m_depthStencil = false;
    bool m_realisedDepthStencil = false;
    bool m_copyBack = false;
    SRECT m_copyBackRect;
    int32_t m_framebufferCount = 0;
    int32_t m_textureCount = 0;
    std::array<int32_t, kMaxFramebuffers> m_framebufferTexture{-1, -1, -1};
    std::array<uint32_t, kMaxFramebuffers> m_framebuffers{};
    std::array<uint32_t, kMaxFramebuffers> m_textures{};
    std::array<int32_t, kMaxFramebuffers * 2> m_textureSizes{};
    std::array<uint32_t, kSlots> m_renderbuffers{};
    std::array<int32_t, kSlots * 2> m_renderbufferSizes{};
    std::array<int32_t, kSlots> m_colourSamples{};
    std::array<int32_t, kSlots> m_coverageSamples{};
    std::vector<Step> m_steps;
    bool m_resolveToDefault = false;
    int32_t m_filter = -1;
    uint32_t m_quadProgram = 0;
    int32_t m_posAttr = -1;
    int32_t m_texAttr = -1;
    int32_t m_imgUniform = -1;
    bool m_attaching = false;
};

} // namespace coreplayer
