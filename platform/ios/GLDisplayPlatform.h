#pragma once

// What a GL display context asks of the platform object that owns its EAGL
// context, the drawable's description and the window renderbuffers, and of
// the framebuffer set through which it may draw the screen.

#include <cstdint>

#include "platform/host/eagl/GlApi.h"
#include "player/core/player/GLDrawableConfig.h"
#include "player/geom/SRect.h"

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
    // False when it has no drawable to measure.
    virtual bool drawableSize(int32_t* width, int32_t* height) = 0;
    // False when it gives no answer.
    virtual bool retainedBacking(bool* retained) = 0;
    // 0xRRGGBB shown where nothing is drawn.
    virtual uint32_t defaultBackground() = 0;
    // Every GL call of the context goes through it.
    virtual const host::GlApi& gl() = 0;
};

} // namespace vyr
