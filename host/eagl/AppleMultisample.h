#pragma once

// The phone's multisample functions of the APPLE form, which Mesa lacks,
// over the current context's table: storage is the core multisampled
// storage, and a resolve is a blit of the read framebuffer's samples into
// the draw framebuffer. With no context current they do nothing.

#include "host/eagl/GlApi.h"

namespace host {

class AppleMultisample {
public:
    static void renderbufferStorage(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height);
    // The whole of the read framebuffer's colour, as far as the draw
    // framebuffer reaches and the scissor box lets it.
    static void resolveFramebuffer();
};

} // namespace host
