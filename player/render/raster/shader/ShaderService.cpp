/*
 * Hands byte code to the supplier when one is set, and otherwise returns a build with a null
 * program.
 */
#include "player/render/raster/shader/ShaderService.h"

namespace coreplayer {

ShaderBuild ShaderService::buildProgram(std::span<const uint8_t> byteCode, ShaderUse use) const
{
    if (!testProgramSupplier)
        return {};
    return testProgramSupplier(byteCode, use);
}

} // namespace coreplayer
