#pragma once

// GL's blending for a draw's blend mode, sent only when it changes: each
// distinct set of factors has an id, and the last id sent is kept along
// with whether GL_BLEND is on. Modes GL's fixed blending cannot express
// fall back to the nearest it can (screen and lighten add, darken and
// overlay multiply); a shader that reads the framebuffer blends itself.

#include <cstdint>

#include "host/eagl/GlApi.h"

namespace coreplayer {

class BlendState {
public:
    // No factors sent yet.
    static constexpr int32_t kUnknown = -1;

    void apply(const host::GlApi& gl, int32_t mode, bool framebufferFetch);
    // GL's state is unknown again: source over, blending off.
    void reset(const host::GlApi& gl);

    bool enabled() const { return m_enabled; }
    int32_t stateId() const { return m_stateId; }

private:
    void setEnabled(const host::GlApi& gl, bool on);

    bool m_enabled = false;
    int32_t m_stateId = kUnknown;
};

} // namespace coreplayer
