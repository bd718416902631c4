/*
 * Turns a blend mode into GL factors through a table and sends them only when their id differs
 * from the last one sent. The enable switch is tracked apart from the factors, so either can
 * change without the other being sent again.
 */
#include "player/gpu/renderer/BlendState.h"

namespace coreplayer {

namespace {

struct Factors {
    GLenum sourceRgb, destinationRgb, sourceAlpha, destinationAlpha, equation;
    int32_t id;
};

constexpr Factors kNormal = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, 1};
constexpr Factors kMultiply = {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, 2};
constexpr Factors kAdd = {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_ADD, 3};
// Takes the source from the destination, for colour only: apply sends GL_FUNC_ADD as the alpha
// equation for every set.
constexpr Factors kSubtract = {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_REVERSE_SUBTRACT, 4};
constexpr Factors kDifference = {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
                                 GL_FUNC_ADD, 5};
constexpr Factors kInvert = {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
                             GL_FUNC_ADD, 6};
constexpr Factors kErase = {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, 7};
constexpr Factors kAlpha = {GL_ZERO, GL_SRC_ALPHA, GL_ZERO, GL_SRC_ALPHA, GL_FUNC_ADD, 8};
constexpr Factors kNothing = {GL_ZERO, GL_ZERO, GL_ZERO, GL_ZERO, GL_FUNC_ADD, 0};

// Modes 1 to 14, by mode.
constexpr const Factors* kFactorsOfMode[] = {
    nullptr,    &kNormal, &kNormal,   &kMultiply, &kAdd,   &kAdd,      &kMultiply, &kDifference,
    &kAdd,      &kSubtract, &kInvert, &kAlpha,    &kErase, &kMultiply, &kNormal,
};

} // namespace

void BlendState::setEnabled(const host::GlApi& gl, bool on)
{
    if (on == m_enabled)
        return;
    if (on)
        gl.glEnable(GL_BLEND);
    else
        gl.glDisable(GL_BLEND);
    m_enabled = on;
}

void BlendState::apply(const host::GlApi& gl, int32_t mode, bool framebufferFetch)
{
    // The factors and their id stay as they are, so going back to the previous mode needs only the
    // enable.
    if (mode == 0 || framebufferFetch) {
        setEnabled(gl, false);
        return;
    }
    const bool known = mode >= 1 && mode <= 14;
    setEnabled(gl, known);
    // The range test must come before the table lookup, as the table ends at mode 14.
    const Factors& factors = known ? *kFactorsOfMode[mode] : kNothing;
    if (factors.id == m_stateId)
        return;
    gl.glBlendEquationSeparate(factors.equation, GL_FUNC_ADD);
    gl.glBlendFuncSeparate(factors.sourceRgb, factors.destinationRgb, factors.sourceAlpha, factors.destinationAlpha);
    m_stateId = factors.id;
}

void BlendState::reset(const host::GlApi& gl)
{
    // glBlendFunc leaves the blend equation alone, so the id becomes unknown even though these
    // factors match kNormal; the next blended draw then sends both.
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.glDisable(GL_BLEND);
    m_enabled = false;
    m_stateId = kUnknown;
}

} // namespace coreplayer
