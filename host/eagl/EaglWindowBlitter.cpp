/*
 * Draws one renderbuffer into the current window surface. A call to draw attaches the renderbuffer
 * to a framebuffer bound for reading, clears the window bound for drawing, and then either blits
 * or goes through a texture, by the window's sample count. Both ways read from the read binding
 * that the first step left, so the order matters. The framebuffer, texture and program are made
 * when first needed and kept for later frames.
 */
#include "host/eagl/EaglWindowBlitter.h"

#include "host/eagl/GlProgramLink.h"

namespace host {

namespace {

// The quad's corners in clip space give the texture coordinates; rows run
// bottom-up in the renderbuffer, the texture and the window alike.
const char* const kVertexShader =
    "attribute vec2 corner;\n"
    "varying highp vec2 place;\n"
    "void main() { place = corner * 0.5 + 0.5; gl_Position = vec4(corner, 0.0, 1.0); }\n";
// The viewport has the frame's size, so each pixel centre falls on a texel centre: in a frame 320
// wide, the first pixel samples at 0.5 / 320, the middle of texel 0.
const char* const kFragmentShader =
    "precision highp float;\n"
    "varying highp vec2 place;\n"
    "uniform sampler2D frame;\n"
    "void main() { gl_FragColor = texture2D(frame, place); }\n";

// Slot 0 is the attribute index that drawThroughTexture enables and points at the corners.
const GlAttributeBinding kAttributes[] = {{0, "corner"}};

} // namespace

bool EaglWindowBlitter::draw(const Frame& frame, const Target& target, GraphicsError* error)
{
    if (!bindFrame(frame, error))
        return false;
    // Changes the draw binding alone, so the frame stays bound for reading.
    clearTarget(target);
    return target.samples > 0 ? drawThroughTexture(frame, target, error) : blit(frame, target, error);
}

bool EaglWindowBlitter::bindFrame(const Frame& frame, GraphicsError* error)
{
    if (m_framebuffer == 0)
        m_gl.glGenFramebuffers(1, &m_framebuffer);
    m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    // Attached anew for each frame: framebuffer objects belong to one context, while the
    // renderbuffer is shared and may be another one than last time.
    m_gl.glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frame.renderbuffer);
    const GLenum status = m_gl.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        *error = GraphicsError{"glCheckFramebufferStatus", status};
        return false;
    }
    return true;
}

void EaglWindowBlitter::clearTarget(const Target& target)
{
    m_gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    m_gl.glViewport(0, 0, target.width, target.height);
    m_gl.glClearColor(0, 0, 0, 1);
    m_gl.glClear(GL_COLOR_BUFFER_BIT);
}

bool EaglWindowBlitter::blit(const Frame& frame, const Target& target, GraphicsError* error)
{
    // GL counts rows from the bottom, so the offset keeps the frame at the top: 480 rows in a
    // window of 600 fill rows 120 to 600. With 700 rows the offset is -100, and the lowest 100
    // rows fall outside the window.
    m_gl.glBlitFramebuffer(0, 0, frame.width, frame.height, 0, target.height - frame.height, frame.width, target.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return checkGl(m_gl, "glBlitFramebuffer", error);
}

bool EaglWindowBlitter::drawThroughTexture(const Frame& frame, const Target& target, GraphicsError* error)
{
    // A program that failed to build leaves m_program 0, so the next frame tries again.
    if (m_program == 0 && !makeProgram(error))
        return false;
    if (m_texture == 0)
        m_gl.glGenTextures(1, &m_texture);
    m_gl.glBindTexture(GL_TEXTURE_2D, m_texture);
    // The copy reads the read framebuffer, which holds the frame.
    m_gl.glCopyTexImage2D(GL_TEXTURE_2D, 0, frame.opaqueFormat ? GL_RGB : GL_RGBA, 0, 0, frame.width, frame.height, 0);
    // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
    // incomplete.
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!checkGl(m_gl, "glCopyTexImage2D", error))
        return false;
    static const GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    m_gl.glViewport(0, target.height - frame.height, frame.width, frame.height);
    m_gl.glUseProgram(m_program);
    m_gl.glUniform1i(m_gl.glGetUniformLocation(m_program, "frame"), 0);
    m_gl.glActiveTexture(GL_TEXTURE0);
    // With no buffer bound, the attribute pointer below is an address in client memory, not an
    // offset into a buffer.
    m_gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl.glEnableVertexAttribArray(0);
    m_gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    m_gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return checkGl(m_gl, "glDrawArrays", error);
}

bool EaglWindowBlitter::makeProgram(GraphicsError* error)
{
    const GLuint program = linkGlProgram(m_gl, kVertexShader, kFragmentShader, kAttributes);
    if (!program) {
        *error = GraphicsError{"glLinkProgram: the window's copy program did not build", 0};
        return false;
    }
    m_program = program;
    return true;
}

} // namespace host
