#pragma once

#include <cstdint>

namespace host {

struct GlApi;

// A failed EGL or GL call: the call and the library's own error code (EGL
// codes from 0x3001, GL codes from 0x0500). Code 0 is a refusal of the
// stand-in itself, which the call's name describes.
struct GraphicsError {
    const char* call = nullptr;
    uint32_t code = 0;

    bool failed() const { return call != nullptr; }
    // The code's name, as the library's headers spell it.
    const char* text() const;
};

// The first GL error since the last check, recorded against the call;
// false when there was one.
bool checkGl(const GlApi& gl, const char* call, GraphicsError* error);
// The current EGL error recorded against the call; always false.
bool eglFailure(const char* call, GraphicsError* error);

} // namespace host
