#pragma once

// The interpreter instances that run one shader: the main one and, for
// banded painting, one per band, all over one shared program.

#include <memory>
#include <vector>

#include "player/render/raster/shader/ShaderInterpreter.h"

namespace coreplayer {

class ShaderRunContext {
public:
    // Null without a program. With perBand the main instance can hand out
    // an instance for every band slot (ShaderInterpreter::forBand).
    static std::unique_ptr<ShaderRunContext> create(std::shared_ptr<const ShaderProgram> program, bool perBand);

    ShaderInterpreter& interpreter() { return *m_instances.front(); }
    size_t instanceCount() const { return m_instances.size(); }
    const std::shared_ptr<const ShaderProgram>& program() const { return m_program; }

private:
    ShaderRunContext() = default;

    std::shared_ptr<const ShaderProgram> m_program;
    std::vector<std::unique_ptr<ShaderInterpreter>> m_instances;
};

} // namespace coreplayer
