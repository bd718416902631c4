/*
 * Wraps a linked GL program and sends values to its uniforms by name, over two separate routes.
 * setVec4Array and setPacked use the table read at adoption: they look up type and length there,
 * trim the count and reach the matching GL call through upload. The typed setters go through
 * atLocation and cachedLocation instead and leave the type to the caller. Both routes end in
 * glUniform calls, which act on the current program, so use() comes before them. The table source
 * is held by reference and must outlive the object, whose destructor deletes the GL program.
 */
#include "player/gpu/glsl/GLSLProgram.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace coreplayer {

namespace {

// The shape of one element in vec4 registers: a mat3 is {3, 3}, three registers with three floats
// used from each and the fourth skipped.
struct Layout {
    int32_t components;
    int32_t registers;
};

// How many components of how many vec4 registers one element takes; none
// for types no float value reaches (samplers are bound at link).
Layout layoutOf(GLenum type)
{
    switch (type) {
    case GL_FLOAT:
        return {1, 1};
    case GL_FLOAT_VEC2:
        return {2, 1};
    case GL_FLOAT_VEC3:
        return {3, 1};
    case GL_FLOAT_VEC4:
        return {4, 1};
    case GL_FLOAT_MAT3:
        return {3, 3};
    case GL_FLOAT_MAT4:
        return {4, 4};
    default:
        return {0, 0};
    }
}

// Room for the largest register array a repacked uniform takes at once.
constexpr int32_t kMaxPackedFloats = 256;

// An array's active name is reported with "[0]" after it.
std::string baseName(const char* name)
{
    // Cutting at the bracket lets callers name an array plainly: "fc[0]" is stored as "fc", and GL
    // answers that name with the location of element 0.
    const char* bracket = std::strchr(name, '[');
    return bracket ? std::string(name, size_t(bracket - name)) : std::string(name);
}

} // namespace

std::unique_ptr<GLSLProgram> GLSLProgram::adopt(GlTableSource& tables, GLuint program)
{
    std::unique_ptr<GLSLProgram> linked(new GLSLProgram(tables, program));
    linked->readUniforms(tables.gl());
    return linked;
}

GLSLProgram::~GLSLProgram()
{
    m_tables.gl().glDeleteProgram(m_program);
}

void GLSLProgram::readUniforms(const host::GlApi& gl)
{
    GLint count = 0;
    GLint longest = 0;
    gl.glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
    gl.glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // A program without active uniforms reports a longest name of 0; one char is kept so that
    // data() still points at storage.
    std::vector<char> text(size_t(std::max(longest, 1)));
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        Uniform uniform{{}, -1, 0, 0};
        gl.glGetActiveUniform(m_program, GLuint(i), GLsizei(text.size()), &length, &uniform.size, &uniform.type,
                              text.data());
        uniform.name = baseName(text.data());
        uniform.location = gl.glGetUniformLocation(m_program, uniform.name.c_str());
        // Active uniforms can lack a location, as built-ins and members of uniform blocks do. They
        // are left out, so what find returns can be uploaded to.
        if (uniform.location >= 0)
            m_uniforms.push_back(std::move(uniform));
    }
}

const GLSLProgram::Uniform* GLSLProgram::find(const char* name) const
{
    for (const Uniform& uniform : m_uniforms) {
        // Compares the text, so a name may come from any buffer here, unlike in cachedLocation.
        if (uniform.name == name)
            return &uniform;
    }
    return nullptr;
}

int32_t GLSLProgram::uniformLocation(const char* name)
{
    const Uniform* uniform = find(name);
    return uniform ? uniform->location : -1;
}

int32_t GLSLProgram::cachedLocation(const char* name)
{
    const host::GlApi& gl = m_tables.gl();
    if (!m_locationCacheEnabled)
        return gl.glGetUniformLocation(m_program, name);
    // Entries are sorted by the pointer, not the text. std::less orders unrelated pointers
    // consistently, which the plain operator does not promise.
    auto byAddress = [](const CachedLocation& entry, const char* wanted) {
        return std::less<const char*>()(entry.name, wanted);
    };
    const auto at = std::lower_bound(m_locationCache.begin(), m_locationCache.end(), name, byAddress);
    // Equal text at another address is a separate entry, and a buffer rewritten with a new name
    // would still get the old name's location.
    if (at != m_locationCache.end() && at->name == name)
        return at->location;
    const GLint location = gl.glGetUniformLocation(m_program, name);
    // Inserting at the lower bound keeps the order the search depends on. Missing names are not
    // stored, and once 64 entries are held nothing is evicted: further names ask GL each time.
    if (location >= 0 && m_locationCache.size() < kLocationCacheSize)
        m_locationCache.insert(at, {name, location});
    return location;
}

void GLSLProgram::setLocationCacheEnabled(bool enabled)
{
    m_locationCacheEnabled = enabled;
    if (!enabled)
        m_locationCache.clear();
}

void GLSLProgram::fillConstantLocations()
{
    const host::GlApi& gl = m_tables.gl();
    // A repeated call refills the same table, so pointers from constantLocations() stay valid.
    if (!m_constantLocations)
        m_constantLocations = std::make_unique<int32_t[]>(kConstantLocations);
    int32_t* table = m_constantLocations.get();
    char name[24];
    table[0] = gl.glGetUniformLocation(m_program, "vcarrr");
    table[1] = -1;
    for (int32_t i = 0; i < 200; ++i) {
        std::snprintf(name, sizeof(name), "fc%d", i);
        table[2 + i] = gl.glGetUniformLocation(m_program, name);
        // The index rises, so the last write is the highest constant present. Gaps are normal:
        // with only fc0 and fc3 active, table[1] ends as 3 and the entries between hold -1.
        if (table[2 + i] >= 0)
            table[1] = i;
    }
    table[202] = -1;
    for (int32_t i = 0; i < 250; ++i) {
        // The array's presence picks the naming for the whole run: constant 5 is looked up as
        // "vcarrr[5]" or "vc5", and lands in table[208] either way.
        std::snprintf(name, sizeof(name), table[0] != -1 ? "vcarrr[%d]" : "vc%d", i);
        table[203 + i] = gl.glGetUniformLocation(m_program, name);
        if (table[203 + i] >= 0)
            table[202] = i;
    }
    table[453] = gl.glGetUniformLocation(m_program, "yflip");
}

void GLSLProgram::use()
{
    m_tables.gl().glUseProgram(m_program);
}

void GLSLProgram::unuse()
{
    m_tables.gl().glUseProgram(0);
}

bool GLSLProgram::hasUniform(const char* name)
{
    return m_tables.gl().glGetUniformLocation(m_program, name) >= 0;
}

// The shared front of the typed setters: the lambda gets the GL table and a valid location, and
// runs only when there is one.
template <typename Call>
bool GLSLProgram::atLocation(const char* name, Call call)
{
    const int32_t location = cachedLocation(name);
    if (location < 0)
        return false;
    call(m_tables.gl(), location);
    return true;
}

bool GLSLProgram::setUniform1fv(const char* name, const float* values, int32_t count)
{
    return atLocation(name, [&](const host::GlApi& gl, GLint at) { gl.glUniform1fv(at, count, values); });
}

bool GLSLProgram::setUniform2fv(const char* name, const float* values, int32_t count)
{
    return atLocation(name, [&](const host::GlApi& gl, GLint at) { gl.glUniform2fv(at, count, values); });
}

bool GLSLProgram::setUniform3fv(const char* name, const float* values, int32_t count)
{
    return atLocation(name, [&](const host::GlApi& gl, GLint at) { gl.glUniform3fv(at, count, values); });
}

bool GLSLProgram::setUniform4fv(const char* name, const float* values, int32_t count)
{
    return atLocation(name, [&](const host::GlApi& gl, GLint at) { gl.glUniform4fv(at, count, values); });
}

bool GLSLProgram::setUniformMatrix3fv(const char* name, const float* values, int32_t count)
{
    return atLocation(name,
                      [&](const host::GlApi& gl, GLint at) { gl.glUniformMatrix3fv(at, count, GL_FALSE, values); });
}

bool GLSLProgram::setUniformMatrix4fv(const char* name, const float* values, int32_t count)
{
    return atLocation(name,
                      [&](const host::GlApi& gl, GLint at) { gl.glUniformMatrix4fv(at, count, GL_FALSE, values); });
}

bool GLSLProgram::setUniform1f(const char* name, float x)
{
    return atLocation(name, [&](const host::GlApi& gl, GLint at) { gl.glUniform1f(at, x); });
}

bool GLSLProgram::setUniform2f(const char* name, float x, float y)
{
    return atLocation(name, [&](const host::GlApi& gl, GLint at) { gl.glUniform2f(at, x, y); });
}

bool GLSLProgram::setUniform3f(const char* name, float x, float y, float z)
{
    return atLocation(name, [&](const host::GlApi& gl, GLint at) { gl.glUniform3f(at, x, y, z); });
}

bool GLSLProgram::setUniform1i(const char* name, int32_t value)
{
    return atLocation(name, [&](const host::GlApi& gl, GLint at) { gl.glUniform1i(at, value); });
}

void GLSLProgram::setVec4Array(const char* name, const float* floats, int32_t vec4Count)
{
    const Uniform* uniform = find(name);
    if (!uniform)
        return;
    const Layout layout = layoutOf(uniform->type);
    if (layout.registers == 0)
        return;
    const int32_t perElement = layout.components * layout.registers;
    // Whole elements only, held to the uniform's length and to 256 floats a call. Seven registers
    // for a mat3 array of two give min(7 / 3, 2, 256 / 9) = 2 elements, and the seventh register
    // is dropped.
    const int32_t count = std::min({vec4Count / layout.registers, uniform->size, kMaxPackedFloats / perElement});
    if (count <= 0)
        return;
    // Four-component types already lie as GL wants them, so the registers go up without a copy.
    if (layout.components == 4) {
        upload(m_tables.gl(), *uniform, floats, count);
        return;
    }
    float packed[kMaxPackedFloats];
    // Closes the gap each register leaves. For a mat3, register 4 starts at float 16 of the source
    // and goes to float 12 of the packed array.
    for (int32_t r = 0; r < count * layout.registers; ++r)
        std::copy_n(floats + 4 * r, layout.components, packed + r * layout.components);
    upload(m_tables.gl(), *uniform, packed, count);
}

void GLSLProgram::setPacked(const char* name, const float* floats, int32_t count)
{
    const Uniform* uniform = find(name);
    // The count is in elements, not floats, and is cut to the uniform's length. An unknown name or
    // a count of zero or less makes no GL call.
    if (uniform && count > 0)
        upload(m_tables.gl(), *uniform, floats, std::min(count, uniform->size));
}

void GLSLProgram::upload(const host::GlApi& gl, const Uniform& uniform, const float* packed, int32_t count)
{
    // The type GL reported picks the call, because glUniform rejects a size that differs from the
    // declared one. Types not listed, samplers among them, are ignored.
    switch (uniform.type) {
    case GL_FLOAT:
        gl.glUniform1fv(uniform.location, count, packed);
        break;
    case GL_FLOAT_VEC2:
        gl.glUniform2fv(uniform.location, count, packed);
        break;
    case GL_FLOAT_VEC3:
        gl.glUniform3fv(uniform.location, count, packed);
        break;
    case GL_FLOAT_VEC4:
        gl.glUniform4fv(uniform.location, count, packed);
        break;
    case GL_FLOAT_MAT3:
        gl.glUniformMatrix3fv(uniform.location, count, GL_FALSE, packed);
        break;
    case GL_FLOAT_MAT4:
        gl.glUniformMatrix4fv(uniform.location, count, GL_FALSE, packed);
        break;
    default:
        break;
    }
}

} // namespace coreplayer
