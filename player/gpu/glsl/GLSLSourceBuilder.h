#pragma once

// GLSL sources assembled piece by piece, each stage as its declarations,
// then "void main() {", its body and the closing brace, compiled and linked
// into a program with the attribute locations and sampler units given.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/gpu/GlTableSource.h"
#include "player/gpu/glsl/GLSLProgram.h"
#include "player/gpu/renderer/ShaderSourceBase.h"

namespace coreplayer {

class GLSLSourceBuilder final : public ShaderSourceBase {
public:
    // Attribute names longer than this are cut.
    static constexpr size_t kMaxAttributeName = 63;

    explicit GLSLSourceBuilder(GlTableSource& tables) : m_tables(tables) {}

    void addDeclarations(Stage stage, const char* text) override;
    void addBody(Stage stage, const char* text) override;
    void bindAttribute(int32_t index, const char* name) override;
    void bindSampler(int32_t unit, const char* name) override;
    std::unique_ptr<GlProgramBase> link() override;
    // The same, as the program type that also takes packed uniforms.
    std::unique_ptr<GLSLProgram> linkProgram();

    // The text link compiles for the stage.
    std::string source(Stage stage) const;
    // The compiler's and linker's logs of the last link that failed.
    const std::string& errorText() const { return m_errorText; }

private:
    struct Binding {
        int32_t index;
        std::string name;
    };

    GLuint compile(const host::GlApi& gl, GLenum kind, Stage stage);
    void bindSamplers(const host::GlApi& gl, GLuint program) const;
    void appendLog(const host::GlApi& gl, GLuint object, bool shader);

    GlTableSource& m_tables;
    std::array<std::string, 2> m_declarations;
    std::array<std::string, 2> m_bodies;
    std::vector<Binding> m_attributes;
    std::vector<Binding> m_samplers;
    std::string m_errorText;
};

} // namespace coreplayer
