/*
 * Gathers declarations and body text for each stage, with attribute and sampler bindings, and
 * turns them into a linked GLSLProgram. Text and bindings only accumulate until linkProgram
 * compiles both stages, applies the attribute indices, links and then sets the sampler units. On
 * failure it deletes the GL objects it made, answers null and leaves the driver's logs in
 * m_errorText.
 */
#include "player/gpu/glsl/GLSLSourceBuilder.h"

#include <algorithm>

namespace coreplayer {

void GLSLSourceBuilder::addDeclarations(Stage stage, const char* text)
{
    m_declarations[stage] += text;
}

void GLSLSourceBuilder::addBody(Stage stage, const char* text)
{
    m_bodies[stage] += text;
}

void GLSLSourceBuilder::bindAttribute(int32_t index, const char* name)
{
    m_attributes.push_back({index, std::string(name).substr(0, kMaxAttributeName)});
}

void GLSLSourceBuilder::bindSampler(int32_t unit, const char* name)
{
    m_samplers.push_back({unit, name});
}

std::string GLSLSourceBuilder::source(Stage stage) const
{
    // Bodies hold statements only, since main is wrapped around them here. The closing brace
    // follows directly, so a body ending in a line comment needs its own newline.
    return m_declarations[stage] + "void main() {\n" + m_bodies[stage] + "}";
}

std::unique_ptr<GlProgramBase> GLSLSourceBuilder::link()
{
    return linkProgram();
}

std::unique_ptr<GLSLProgram> GLSLSourceBuilder::linkProgram()
{
    const host::GlApi& gl = m_tables.gl();
    // Cleared on each attempt, so the text tells of the latest link alone.
    m_errorText.clear();
    const GLuint vertex = compile(gl, GL_VERTEX_SHADER, kVertex);
    // Both stages compile, so that the log tells of both.
    const GLuint fragment = compile(gl, GL_FRAGMENT_SHADER, kFragment);
    // If either stage failed, program stays 0 and linked stays false, which leads through the
    // shared cleanup to the null return.
    const GLuint program = vertex && fragment ? gl.glCreateProgram() : 0;
    GLint linked = GL_FALSE;
    if (program) {
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        // Attribute locations take effect only at the next link, so they are bound before
        // glLinkProgram.
        for (const Binding& attribute : m_attributes)
            gl.glBindAttribLocation(program, GLuint(attribute.index), attribute.name.c_str());
        gl.glLinkProgram(program);
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE)
            appendLog(gl, program, false);
    }
    // Attached shaders live on with the program; the others go now.
    if (vertex)
        gl.glDeleteShader(vertex);
    if (fragment)
        gl.glDeleteShader(fragment);
    if (linked != GL_TRUE) {
        if (program)
            gl.glDeleteProgram(program);
        return nullptr;
    }
    // Sampler units are set after linking, because uniforms have no locations until then and a
    // link resets their values.
    bindSamplers(gl, program);
    return GLSLProgram::adopt(m_tables, program);
}

void GLSLSourceBuilder::appendLog(const host::GlApi& gl, GLuint object, bool shader)
{
    char log[4096] = {};
    GLsizei length = 0;
    if (shader)
        gl.glGetShaderInfoLog(object, GLsizei(sizeof(log)), &length, log);
    else
        gl.glGetProgramInfoLog(object, GLsizei(sizeof(log)), &length, log);
    // Appends by length, so the logs of both stages can stand together. The clamp keeps a length
    // outside the buffer from being read.
    m_errorText.append(log, size_t(std::max<GLsizei>(0, std::min<GLsizei>(length, GLsizei(sizeof(log))))));
}

GLuint GLSLSourceBuilder::compile(const host::GlApi& gl, GLenum kind, Stage stage)
{
    const GLuint shader = gl.glCreateShader(kind);
    if (shader == 0)
        return 0;
    const std::string text = source(stage);
    const GLchar* texts[] = {text.c_str()};
    gl.glShaderSource(shader, 1, texts, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    appendLog(gl, shader, true);
    gl.glDeleteShader(shader);
    return 0;
}

// A sampler's unit is a uniform of the program, set while it is current.
void GLSLSourceBuilder::bindSamplers(const host::GlApi& gl, GLuint program) const
{
    // Without samplers the current program is left as it was; otherwise this program is still
    // current on return.
    if (m_samplers.empty())
        return;
    gl.glUseProgram(program);
    for (const Binding& sampler : m_samplers) {
        const GLint location = gl.glGetUniformLocation(program, sampler.name.c_str());
        // A sampler the shaders declare but never use may have no location, and is skipped.
        if (location >= 0)
            gl.glUniform1i(location, sampler.index);
    }
}

} // namespace coreplayer
