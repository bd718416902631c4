#pragma once

// What choosing and applying a framebuffer configuration asks of the display
// context that owns the choice, its platform context and its player.

#include <cstdint>
#include <span>

#include "platform/ios/gl/FramebufferConfig.h"

namespace vyr {

class FramebufferChoiceHost {
public:
    virtual ~FramebufferChoiceHost() = default;

    // The platform's configurations for a surface kind; empty when it has none.
    virtual std::span<const FramebufferConfig> configurations(int32_t surfaceKind) = 0;
    // Answers and clears the platform's lost-context flag.
    virtual bool takeContextLost() = 0;
    // Tells the player of a GPU failure unless its failure flag already says so.
    virtual void reportGpuFailureOnce() = 0;

    virtual int32_t highestAntiAliasLevel() = 0;
    virtual bool drawsThroughTarget() = 0;
    virtual bool targetSupportsLevel(int32_t level) = 0;
    // The screen's framebuffer target lets its GL objects go and stays; no
    // work before the target was made.
    virtual void releaseTargetObjects() = 0;
    // Makes the target on first use and gives it the drawing it serves.
    virtual void configureTarget(bool directMode, int32_t level, bool depthAndStencil) = 0;
    // The platform's answer when asked to give the drawable that configuration.
    virtual bool useConfiguration(int32_t surfaceKind, int32_t index) = 0;
    virtual bool reconfigure(bool reselect, bool releaseFirst) = 0;
};

} // namespace vyr
