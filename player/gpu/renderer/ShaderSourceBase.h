#pragma once

// The base of shader source builders and program compile jobs: two stages
// (0 vertex, 1 fragment), each a declarations text and a body text, the
// attribute locations and sampler units to bind, and the link that makes
// the program object.

#include <cstdint>
#include <memory>

#include "player/gpu/renderer/GlProgramBase.h"

namespace coreplayer {

class ShaderSourceBase {
public:
    enum Stage : int32_t { kVertex = 0, kFragment = 1 };

    ShaderSourceBase() = default;
    virtual ~ShaderSourceBase() = default;
    ShaderSourceBase(const ShaderSourceBase&) = delete;
    ShaderSourceBase& operator=(const ShaderSourceBase&) = delete;

    virtual void addDeclarations(Stage stage, const char* text) = 0;
    virtual void addBody(Stage stage, const char* text) = 0;
    virtual void bindAttribute(int32_t index, const char* name) = 0;
    virtual void bindSampler(int32_t unit, const char* name) = 0;
    // Null when a stage does not compile or the program does not link.
    virtual std::unique_ptr<GlProgramBase> link() = 0;
};

} // namespace coreplayer
