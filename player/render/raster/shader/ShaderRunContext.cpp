/*
 * Builds one interpreter, or kInstances of them for banded painting, over one shared program.
 */
#include "player/render/raster/shader/ShaderRunContext.h"

namespace coreplayer {

std::unique_ptr<ShaderRunContext> ShaderRunContext::create(std::shared_ptr<const ShaderProgram> program, bool perBand)
{
    if (!program)
        return nullptr;
    std::unique_ptr<ShaderRunContext> context(new ShaderRunContext);
    context->m_program = program;
    const int32_t count = perBand ? ShaderInterpreter::kInstances : 1;
    std::array<ShaderInterpreter*, ShaderInterpreter::kInstances> instances = {};
    for (int32_t i = 0; i < count; ++i) {
        context->m_instances.push_back(std::make_unique<ShaderInterpreter>(program));
        instances[size_t(i)] = context->m_instances.back().get();
    }
    // Slot 0 is the main instance itself; without perBand the other slots stay null. The pointers
    // stay good while the context lives, since the vector owns each interpreter through its own
    // heap pointer.
    context->interpreter().setBandInstances(instances);
    return context;
}

} // namespace coreplayer
