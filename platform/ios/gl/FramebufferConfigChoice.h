#pragma once

// A display context's choice of framebuffer configuration: the best record of
// the platform's table for each anti-aliasing level and for drawing through
// the screen's target, and the one applied to the drawable.

#include <array>
#include <cstdint>
#include <span>

#include "platform/ios/gl/FramebufferConfig.h"

namespace coreplayer {
struct GLDrawableConfig;
}

namespace vyr {

class FramebufferChoiceHost;

// What the display context, its player and its platform want of a record.
struct FramebufferWants {
    int32_t red = 8;
    int32_t green = 8;
    int32_t blue = 8;
    int32_t alpha = 8;
    // The player's "depthAndStencil" setting.
    bool depthAndStencil = false;
    // 2 gpu, 1 direct.
    int32_t engineKind = 1;
    // The platform's matching rules.
    bool exactColour = false;
    bool exactAlpha = false;
    bool coverageAllowed = false;
    bool retainedAllowed = false;
};

class FramebufferConfigChoice {
public:
    static constexpr int32_t kNone = -1;
    // The slot of the choice for drawing through the target.
    static constexpr int32_t kThroughTarget = 4;
    static constexpr int32_t kGpuEngine = 2;
    static constexpr int32_t kDirectEngine = 1;

    // The best record for the level, drawn directly or through the target;
    // among records that score the same the earlier one stays.
    static int32_t select(const FramebufferWants& wants, std::span<const FramebufferConfig> table, int32_t level,
                          bool forTarget);
    // The anti-aliasing level of a stage quality, at most the platform's highest.
    static int32_t levelForQuality(int32_t quality, int32_t highestLevel);
    // 1 full screen, 2 no drawable, else 0.
    static int32_t surfaceKindOf(const coreplayer::GLDrawableConfig& drawable);

    FramebufferConfigChoice();

    // Fills the choices; false when the table is empty, or when the context
    // draws through its target and no record serves it.
    bool choose(FramebufferChoiceHost& host, const FramebufferWants& wants,
                const coreplayer::GLDrawableConfig& drawable);
    // Applies the choice that serves the requested level, the highest below
    // it when none does; true without work before a choice.
    bool apply(FramebufferChoiceHost& host, const FramebufferWants& wants);
    // True at once when the level stays; otherwise a reconfiguration when
    // asked to apply it.
    bool setAntiAliasLevel(FramebufferChoiceHost& host, int32_t quality, bool apply);
    // The context's GL objects are gone: nothing applies until the next choice.
    void forget() { m_surfaceKind = -1; }

    int32_t surfaceKind() const { return m_surfaceKind; }
    int32_t chosenIndex(int32_t slot) const { return m_chosenIndex[size_t(slot)]; }
    const FramebufferConfig& chosenConfig(int32_t slot) const { return m_chosenConfig[size_t(slot)]; }
    int32_t antiAliasLevel() const { return m_antiAliasLevel; }
    int32_t appliedLevel() const { return m_appliedLevel; }
    int32_t configuration() const { return m_configuration; }
    bool retainedBacking() const { return m_retainedBacking; }
    void setRetainedBacking(bool retained) { m_retainedBacking = retained; }
    bool targetActive() const { return m_targetActive; }

private:
    static constexpr size_t kSlots = 5;

    void chooseSlot(int32_t slot, const FramebufferWants& wants, std::span<const FramebufferConfig> table, int32_t level,
                    bool forTarget);
    bool applyOnDrawable(FramebufferChoiceHost& host, int32_t level);
    bool applyThroughTarget(FramebufferChoiceHost& host, const FramebufferWants& wants, int32_t level);

    int32_t m_surfaceKind = -1;
    std::array<int32_t, kSlots> m_chosenIndex;
    std::array<FramebufferConfig, kSlots> m_chosenConfig{};
    int32_t m_antiAliasLevel = 0;
    int32_t m_appliedLevel = 0;
    int32_t m_configuration = kNone;
    bool m_retainedBacking = false;
    bool m_targetActive = false;
};

} // namespace vyr
