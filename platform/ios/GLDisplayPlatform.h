#pragma once

// What a GL display context asks of the platform object that owns its EAGL
// context, the drawable's description and the window renderbuffers, and of
// the framebuffer set through which it may draw the screen.

#include <cstdint>
#include <memory>
#include <span>

#include "host/eagl/GlApi.h"
#include "platform/ios/gl/FramebufferConfig.h"
#include "platform/ios/gl/FramebufferConfigChoice.h"
#include "player/core/player/GLDrawableConfig.h"
#include "player/geom/SRect.h"
#include "player/gpu/GLRendererHost.h"

namespace coreplayer {
class GLStateCache;
class GLTextureTarget;
}

namespace vyr {

// The screen's framebuffer set, when the applied configuration draws
// through one.
class GLScreenTarget {
public:
    virtual ~GLScreenTarget() = default;
    virtual void setSize(int32_t width, int32_t height) = 0;
    // Builds what changed and binds it, setting the viewport (the rectangle,
    // or the whole target) when asked; false when it cannot be built.
    virtual bool bind(const coreplayer::SRECT* viewport, bool setViewport) = 0;
    // Ends its drawing in the window's renderbuffer; one already attached
    // stays unless forced. False when it cannot be attached.
    virtual bool attachWindowRenderbuffer(uint32_t renderbuffer, bool force) = 0;
    // Built again at the next bind, resolving into the window's framebuffer.
    virtual void setResolveToDefault(bool dirty) = 0;
    // The drawing it serves: a direct-mode screen draws without
    // anti-aliasing.
    virtual void configure(bool directMode, int32_t level, bool depthAndStencil) = 0;
    // Its GL objects go; it stays, to be built again at the next bind.
    virtual void releaseObjects() = 0;
    // The frame drawn into the set reaches the drawable; false when it
    // cannot.
    virtual bool resolveToDrawable() = 0;
};

class GLDisplayPlatform {
public:
    // Answers of refreshDescription, or'ed: the player could not describe
    // the drawable; properties changed (1, 2, 4, 16, and 8 for those that
    // need a new choice of configuration but keep the GL objects); the size
    // changed.
    static constexpr uint32_t kDescriptionFailed = 0x80;
    static constexpr uint32_t kConfigurationChanged = 0x08;
    static constexpr uint32_t kSizeChanged = 0x20;

    virtual ~GLDisplayPlatform() = default;

    // Has the player fill the description and sets up the context from it;
    // false when that failed.
    virtual bool initialize(coreplayer::GLDrawableConfig& description) = 0;
    // Lets the platform's own GL objects go.
    virtual void release() = 0;
    // Asks the player again and compares; the change flags above, 0 for
    // none. The description holds the new one.
    virtual uint32_t refreshDescription(coreplayer::GLDrawableConfig& description) = 0;
    // Answers and clears the context-lost flag.
    virtual bool takeContextLost() = 0;
    virtual bool createRenderbuffers() = 0;
    virtual void deleteRenderbuffers() = 0;
    virtual bool makeCurrent() = 0;
    virtual bool drawsThroughTarget() = 0;
    virtual bool attachColourRenderbuffer(GLScreenTarget& target, int32_t flag) = 0;
    // Shows the window renderbuffer's frame (resolving its samples first);
    // false when it could not.
    virtual bool present() = 0;
    // False when it has no drawable to measure.
    virtual bool drawableSize(int32_t* width, int32_t* height) = 0;
    // False when it gives no answer.
    virtual bool retainedBacking(bool* retained) = 0;
    // The largest texture side: the smaller of the driver's texture and
    // renderbuffer limits.
    virtual int32_t maxTextureSize() = 0;
    // The driver refuses textures whose sides are not powers of two.
    virtual bool powerOfTwoTexturesOnly() = 0;
    // 0xRRGGBB shown where nothing is drawn.
    virtual uint32_t defaultBackground() = 0;
    // Every GL call of the context goes through it.
    virtual const host::GlApi& gl() = 0;

    // The screen's framebuffer configurations for a surface kind; empty when
    // it has none.
    virtual std::span<const FramebufferConfig> configurations(int32_t surfaceKind) = 0;
    // Gives the drawable the configuration; the platform's answer.
    virtual bool useConfiguration(int32_t surfaceKind, int32_t index) = 0;
    virtual int32_t highestAntiAliasLevel() = 0;
    // Whether drawing through the screen target serves the level.
    virtual bool targetSupportsLevel(int32_t level) = 0;
    // The screen is drawn at the anti-aliasing level (0 for a screen that
    // wants none). A platform whose screen target cannot serve the level
    // multisamples the window's own framebuffer for it; one whose target
    // serves every level it offers leaves the window as it is.
    virtual void multisampleWindow(int32_t) {}
    // Fills the platform's matching rules of the wants: exact colour and
    // alpha bits, coverage samples and retained backing allowed.
    virtual void matchingRules(FramebufferWants& wants) = 0;
    // The framebuffer set the screen is drawn through, binding through the
    // display context's cache.
    virtual std::unique_ptr<GLScreenTarget> makeScreenTarget(coreplayer::GLStateCache& state) = 0;
    // An off-screen set that draws into textures of the context's bitmaps,
    // binding through the display context's cache; null when the platform
    // can make none.
    virtual std::unique_ptr<coreplayer::GLTextureTarget> makeTextureTarget(coreplayer::GLStateCache& state) = 0;
    // The context's objects go: every framebuffer set made over it (the
    // screen's, the pooled and those in use) lets its GL objects go, to be
    // built again at its next bind.
    virtual void releaseSurfaces() = 0;
    // What the GPU renderer may rely on; a platform that reads no more of
    // the driver offers only its sizes and levels.
    virtual coreplayer::GLRendererHost::Capabilities rendererCapabilities()
    {
        coreplayer::GLRendererHost::Capabilities capabilities;
        capabilities.maxTextureSize = maxTextureSize();
        capabilities.maxAntiAliasLevel = highestAntiAliasLevel();
        return capabilities;
    }
};

} // namespace vyr
