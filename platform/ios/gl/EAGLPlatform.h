#pragma once

// The GPU renderer's platform object on the phone: the player's EAGL context
// and the stage view's layer, the window's colour renderbuffer with storage
// from the layer, an optional multisampled framebuffer resolved before each
// present, and the phone's own capability rules over what the driver
// reports.

#include <cstdint>
#include <memory>
#include <span>

#include "host/eagl/EaglContext.h"
#include "host/eagl/EaglLayer.h"
#include "platform/ios/GLDisplayPlatform.h"
#include "platform/ios/gl/FramebufferConfig.h"
#include "player/gpu/GLPlatform.h"

namespace vyr {

// Where the platform object finds the player's context and the stage view's
// layer.
class EAGLSurfaceSource {
public:
    virtual ~EAGLSurfaceSource() = default;
    // Null when the player made none.
    virtual std::shared_ptr<host::EaglContext> eaglContext() = 0;
    // Null without a stage view.
    virtual host::EaglLayer* stageLayer() = 0;
};

class EAGLPlatform : public coreplayer::GLPlatform, public GLDisplayPlatform {
public:
    // The player describes the drawable; the source outlives the object.
    EAGLPlatform(coreplayer::CorePlayer* player, EAGLSurfaceSource& source);
    ~EAGLPlatform() override;

    // The screen's pixel formats by code.
    static std::span<const FramebufferConfig> pixelFormatTable();
    // The layer's properties for a pixel format code: retained backing and
    // 16-bit colour as the code's row says; codes past the table ask for
    // neither.
    static host::EaglLayer::DrawableProperties drawablePropertiesOf(int32_t code);

    // The context's side of the display context.
    bool initialize(coreplayer::GLDrawableConfig& description) override;
    void release() override;
    uint32_t refreshDescription(coreplayer::GLDrawableConfig& description) override;
    bool takeContextLost() override;
    bool createRenderbuffers() override { return createWindowFramebuffer(); }
    void deleteRenderbuffers() override { destroyWindowFramebuffer(); }
    bool makeCurrent() override;
    bool drawsThroughTarget() override { return true; }
    bool attachColourRenderbuffer(GLScreenTarget& target, int32_t flag) override;
    bool drawableSize(int32_t* width, int32_t* height) override;
    bool retainedBacking(bool* retained) override;
    int32_t maxTextureSize() override { return GLPlatform::maxTextureSize(); }
    bool powerOfTwoTexturesOnly() override { return capabilities().powerOfTwoRequired; }
    uint32_t defaultBackground() override { return 0xffffff; }
    const host::GlApi& gl() override;
    std::span<const FramebufferConfig> configurations(int32_t surfaceKind) override;
    bool useConfiguration(int32_t surfaceKind, int32_t code) override;
    int32_t highestAntiAliasLevel() override { return capabilities().maxAntialiasLevel; }
    bool targetSupportsLevel(int32_t level) override;
    void matchingRules(FramebufferWants& wants) override;
    std::unique_ptr<GLScreenTarget> makeScreenTarget(coreplayer::GLStateCache& state) override;
    std::unique_ptr<coreplayer::GLTextureTarget> makeTextureTarget(coreplayer::GLStateCache& state) override;
    void releaseSurfaces() override { GLPlatform::releaseSurfaces(); }
    coreplayer::GLRendererHost::Capabilities rendererCapabilities() override
    {
        return GLPlatform::rendererCapabilities();
    }

    // The layer gets the pixel format of the code for the drawable (0 or 1).
    void setDrawableProperties(int32_t drawable, int32_t code);
    bool createWindowFramebuffer();
    void destroyWindowFramebuffer() override;
    // Draws the screen target into the window: into the multisampled
    // renderbuffer when there is one, else into the window's.
    bool attachWindowTarget(GLScreenTarget& target, bool force = false);
    // The sample count takes effect after the next successful present.
    void requestResize(int32_t samples);
    // The window's own samples for a level its target cannot serve: at
    // once while the window has no framebuffer (none of its frames can be
    // lost), else from the next present on.
    void multisampleWindow(int32_t level) override;
    // Resolves, presents, and applies a pending sample count; false when
    // the frame could not be shown.
    bool present() override;
    bool windowRenderbufferSize(int32_t* width, int32_t* height) override;

    int32_t samples() const { return m_samples; }
    bool resizePending() const { return m_resizePending; }
    bool discardAfterPresent() const { return capabilities().discardAfterPresent; }
    uint32_t windowRenderbuffer() const { return m_colourRenderbuffer; }
    uint32_t multisampleRenderbuffer() const { return m_multisampleColour; }
    int32_t drawableCode(int32_t drawable) const { return m_codes[size_t(drawable & 1)]; }

protected:
    bool setupContext() override;
    bool applyPlatformCapabilities() override;
    Proc lookupEntryPoint(const char* name) override;
    bool releasePlatform() override;

private:
    bool giveStorage();
    bool makeMultisampleBuffers();
    bool framebufferComplete();
    void resolveMultisampling();
    void applyPendingResize();
    void createMultisampleNames();
    bool pendingError();

    EAGLSurfaceSource& m_source;
    int32_t m_codes[2] = {-1, -1};
    std::shared_ptr<host::EaglContext> m_context;
    host::EaglLayer* m_layer = nullptr;
    bool m_needsStorage = false;
    uint32_t m_colourRenderbuffer = 0;
    GLScreenTarget* m_windowTarget = nullptr;
    int32_t m_samples = 0;
    int32_t m_pendingSamples = 0;
    bool m_resizePending = false;
    int32_t m_renderbufferWidth = 0;
    int32_t m_renderbufferHeight = 0;
    uint32_t m_multisampleFramebuffer = 0;
    uint32_t m_resolveFramebuffer = 0;
    uint32_t m_multisampleColour = 0;
    uint32_t m_multisampleDepthStencil = 0;
    bool m_storageChanged = false;
};

} // namespace vyr
