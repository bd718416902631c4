#pragma once

// A program of two shader stages, compiled and linked through a context's
// GL table.

#include <span>

#include "host/eagl/GlApi.h"

namespace host {

// The compiled shader of the kind; 0 when it does not compile, the shader
// deleted again.
GLuint compileGlShader(const GlApi& gl, GLenum kind, const char* source);

struct GlAttributeBinding {
    GLuint index;
    const char* name;
};

// The linked program, its attributes bound at their indexes; 0 when a stage
// does not compile or the program does not link, with every object made on
// the way deleted again. The shaders go once the program holds them.
GLuint linkGlProgram(const GlApi& gl, const char* vertexSource, const char* fragmentSource,
                     std::span<const GlAttributeBinding> attributes = {});

} // namespace host
