#pragma once

// Turns a validated shader program pair into GLSL ES text on a source
// builder: stage 0 the vertex program, then stage 1 the fragment program,
// each rewritten first (matrices into dot products, two-plane samples),
// then written as declarations and one statement per token, in the GLSL ES
// dialect of the device (2: "#version 100" forms, 3: "#version 300 es" for
// programs of version 2 and above). Driver workarounds follow the GL
// vendor and renderer strings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/gpu/device3d/AgalUsageSummary.h"
#include "player/gpu/glsl/GLSLSourceBuilder.h"

namespace coreplayer {

class GlslProgramBuilder {
public:
    explicit GlslProgramBuilder(GlTableSource& tables) : m_source(tables) {}

    // False when the rewrite fails; a rewritten program's summary replaces
    // the caller's. vendor and renderer may be null.
    bool translateAgalForDevice(ShaderSourceBase::Stage stage, const uint8_t* program, size_t length,
                                AgalUsageSummary& summary, const char* vendor, const char* renderer, bool twoPlane,
                                int32_t dialect);
    bool translateAgal(ShaderSourceBase::Stage stage, const uint8_t* program, size_t length,
                       AgalUsageSummary& summary)
    {
        return translateAgalForDevice(stage, program, length, summary, nullptr, nullptr, false, 2);
    }

    // Compiles and links the two stages, binds the sampler units, switches
    // the program's name cache off and fills its constant locations. Null
    // when a stage does not compile or the pair does not link, with the
    // logs in errorText (the upload's error 3614).
    std::unique_ptr<GLSLProgram> buildProgram();
    const std::string& errorText() const { return m_source.errorText(); }

    std::string source(ShaderSourceBase::Stage stage) const { return m_source.source(stage); }
    GLSLSourceBuilder& sourceBuilder() { return m_source; }
    bool constantsAsArray() const { return m_constantsAsArray; }

    // Two lists of named values (0 and 1) that callers keep beside the
    // program; the link reads neither. Other list numbers take nothing, and
    // names are cut as attribute names are.
    struct NameValue {
        uint32_t value;
        std::string name;
    };
    void addNameValue(int32_t list, uint32_t value, const char* name);
    const std::vector<NameValue>& nameValues(int32_t list) const { return m_nameValues.at(size_t(list)); }

private:
    GLSLSourceBuilder m_source;
    bool m_constantsAsArray = false;
    bool m_multipleOutputs = false;
    bool m_adreno = false;
    std::array<std::vector<NameValue>, 2> m_nameValues;
};

} // namespace coreplayer
