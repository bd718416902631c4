#include "host/eagl/AppleMultisample.h"

#include "host/eagl/EaglContext.h"

namespace host {

namespace {

const GlApi* currentTable()
{
    EaglContext* context = EaglContext::current();
    return context ? &context->gl() : nullptr;
}

// A multisampled colour attachment is always a renderbuffer: the size of
// the read framebuffer's is what a resolve covers.
bool readColourSize(const GlApi& gl, GLint& width, GLint& height)
{
    GLint type = GL_NONE;
    GLint name = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_RENDERBUFFER)
        return false;
    gl.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    GLint bound = 0;
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, GLuint(name));
    gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, GLuint(bound));
    return true;
}

} // namespace

void AppleMultisample::renderbufferStorage(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                           GLsizei height)
{
    const GlApi* gl = currentTable();
    if (gl && gl->glRenderbufferStorageMultisample)
        gl->glRenderbufferStorageMultisample(target, samples, format, width, height);
}

// Destination pixels outside the draw framebuffer are not written, so the
// read side's size is the whole rectangle of both.
void AppleMultisample::resolveFramebuffer()
{
    const GlApi* gl = currentTable();
    GLint width = 0;
    GLint height = 0;
    if (!gl || !gl->glBlitFramebuffer || !readColourSize(*gl, width, height))
        return;
    gl->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace host
