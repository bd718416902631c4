/*
 * Turns the error state of GL and EGL into a GraphicsError and finds a printable name for its
 * code. checkGl and eglFailure write the caller's record and return false, so a caller can return
 * their result directly. checkGl leaves the record untouched on success, so a failure recorded
 * earlier stays in it.
 */
#include "host/eagl/GraphicsError.h"

#include <EGL/egl.h>

#include "host/eagl/GlApi.h"

namespace host {

namespace {

struct CodeName {
    uint32_t code;
    const char* name;
};

// EGL and GL codes share one table because their values do not overlap. The names drop the OES
// suffix of the constants.
constexpr CodeName kNames[] = {
    {EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED"},
    {EGL_BAD_ACCESS, "EGL_BAD_ACCESS"},
    {EGL_BAD_ALLOC, "EGL_BAD_ALLOC"},
    {EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE"},
    {EGL_BAD_CONFIG, "EGL_BAD_CONFIG"},
    {EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT"},
    {EGL_BAD_CURRENT_SURFACE, "EGL_BAD_CURRENT_SURFACE"},
    {EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY"},
    {EGL_BAD_MATCH, "EGL_BAD_MATCH"},
    {EGL_BAD_NATIVE_PIXMAP, "EGL_BAD_NATIVE_PIXMAP"},
    {EGL_BAD_NATIVE_WINDOW, "EGL_BAD_NATIVE_WINDOW"},
    {EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER"},
    {EGL_BAD_SURFACE, "EGL_BAD_SURFACE"},
    {EGL_CONTEXT_LOST, "EGL_CONTEXT_LOST"},
    {GL_INVALID_ENUM, "GL_INVALID_ENUM"},
    {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
    {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
    {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW"},
    {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW"},
    {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
    {GL_INVALID_FRAMEBUFFER_OPERATION_OES, "GL_INVALID_FRAMEBUFFER_OPERATION"},
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_OES, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
    {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_OES, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS"},
    {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_OES, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS"},
    {GL_FRAMEBUFFER_UNSUPPORTED_OES, "GL_FRAMEBUFFER_UNSUPPORTED"},
};

} // namespace

const char* GraphicsError::text() const
{
    // A default record has code 0 too, so the call is tested before code 0 is read as a refusal.
    if (!call)
        return "no error";
    if (code == 0)
        return "refused";
    for (const CodeName& entry : kNames) {
        if (entry.code == code)
            return entry.name;
    }
    return "unknown error";
}

bool checkGl(const GlApi& gl, const char* call, GraphicsError* error)
{
    const GLenum code = gl.glGetError();
    if (code == GL_NO_ERROR)
        return true;
    // GL keeps one flag per kind of error: read them all, so that the next
    // check sees only its own call's.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    *error = GraphicsError{call, code};
    return false;
}

// eglGetError resets the error it returns, so this has to run right after the failed call, before
// another EGL call replaces the code.
bool eglFailure(const char* call, GraphicsError* error)
{
    *error = GraphicsError{call, uint32_t(eglGetError())};
    return false;
}

} // namespace host
