/*
 * Builds a program from two shader sources through the GL table it is given, with 0 as the sign of
 * failure at each step. linkGlProgram compiles the vertex stage, then the fragment stage, then
 * creates the program, and skips a step once an earlier one gave 0. Success and failure share one
 * tail, which drops the shaders before the link result decides what is returned.
 */
#include "host/eagl/GlProgramLink.h"

namespace host {

GLuint compileGlShader(const GlApi& gl, GLenum kind, const char* source)
{
    const GLuint shader = gl.glCreateShader(kind);
    if (shader == 0)
        return 0;
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    gl.glDeleteShader(shader);
    return 0;
}

GLuint linkGlProgram(const GlApi& gl, const char* vertexSource, const char* fragmentSource,
                     std::span<const GlAttributeBinding> attributes)
{
    const GLuint vertex = compileGlShader(gl, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = vertex ? compileGlShader(gl, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    const GLuint program = fragment ? gl.glCreateProgram() : 0;
    GLint linked = GL_FALSE;
    if (program != 0) {
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        // A bound location takes effect at the next link, so this loop has to stay ahead of
        // glLinkProgram.
        for (const GlAttributeBinding& attribute : attributes)
            gl.glBindAttribLocation(program, attribute.index, attribute.name);
        gl.glLinkProgram(program);
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    if (vertex != 0)
        gl.glDeleteShader(vertex);
    if (fragment != 0)
        gl.glDeleteShader(fragment);
    if (linked == GL_TRUE)
        return program;
    if (program != 0)
        gl.glDeleteProgram(program);
    return 0;
}

} // namespace host
