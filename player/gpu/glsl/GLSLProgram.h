#pragma once

// A linked GLSL program object: its active uniforms are read once at link,
// so that a value given by name reaches the GL call of the uniform's own
// type, whether it arrives as vec4 registers or tightly packed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/gpu/GlTableSource.h"
#include "player/gpu/renderer/GlProgramBase.h"

namespace coreplayer {

class GLSLProgram final : public GlProgramBase {
public:
    // Takes ownership of a program object that linked.
    static std::unique_ptr<GLSLProgram> adopt(GlTableSource& tables, GLuint program);
    ~GLSLProgram() override;

    // Each element of the uniform takes its share of registers (one for a
    // float or vector, three for a mat3, four for a mat4), the components
    // it needs from each; registers past the uniform's length are dropped.
    void setVec4Array(const char* name, const float* floats, int32_t vec4Count) override;
    int32_t uniformLocation(const char* name) override;
    void use() override;

    // count elements of the uniform's type laid end to end: floats, vec3s,
    // column-major mat3s and so on.
    void setPacked(const char* name, const float* floats, int32_t count);

    // The typed GL calls by name. Each finds the location through
    // cachedLocation and, for a name without one, answers false and makes
    // no GL call; matrices are column-major, never transposed.
    bool setUniform1fv(const char* name, const float* values, int32_t count);
    bool setUniform2fv(const char* name, const float* values, int32_t count);
    bool setUniform3fv(const char* name, const float* values, int32_t count);
    bool setUniform4fv(const char* name, const float* values, int32_t count);
    bool setUniformMatrix3fv(const char* name, const float* values, int32_t count);
    bool setUniformMatrix4fv(const char* name, const float* values, int32_t count);
    bool setUniform1f(const char* name, float x);
    bool setUniform2f(const char* name, float x, float y);
    bool setUniform3f(const char* name, float x, float y, float z);
    bool setUniform1i(const char* name, int32_t value);
    // Asks GL, past the cache.
    bool hasUniform(const char* name);
    // Leaves no program current.
    void unuse();

    GLuint programName() const { return m_program; }

    // A location by name through a cache of up to 64 names keyed by their
    // address (callers pass names that stay put); with the cache off every
    // lookup asks GL. Turning it off empties it.
    int32_t cachedLocation(const char* name);
    void setLocationCacheEnabled(bool enabled);

    // The locations a shader program's constants upload to, looked up once:
    // [0] "vcarrr", [1] the highest fragment constant with a location (or
    // -1), [2..201] fc0-fc199, [202] the highest vertex constant, [203..452]
    // vc0-vc249 (the elements of vcarrr when it exists), [453] "yflip".
    static constexpr int32_t kConstantLocations = 454;
    void fillConstantLocations();
    const int32_t* constantLocations() const { return m_constantLocations.get(); }

private:
    struct Uniform {
        std::string name;
        GLint location;
        GLenum type;
        GLint size;
    };

    GLSLProgram(GlTableSource& tables, GLuint program) : m_tables(tables), m_program(program) {}
    void readUniforms(const host::GlApi& gl);
    const Uniform* find(const char* name) const;
    void upload(const host::GlApi& gl, const Uniform& uniform, const float* packed, int32_t count);
    template <typename Call>
    bool atLocation(const char* name, Call call);

    struct CachedLocation {
        const char* name;
        int32_t location;
    };
    static constexpr size_t kLocationCacheSize = 64;

    GlTableSource& m_tables;
    GLuint m_program;
    std::vector<Uniform> m_uniforms;
    std::vector<CachedLocation> m_locationCache;
    bool m_locationCacheEnabled = true;
    std::unique_ptr<int32_t[]> m_constantLocations;
};

} // namespace coreplayer
