#pragma once

// The player's way from shader byte code to the programs its blends,
// filters and jobs run. This player reads no shader byte code: the builder
// gives no program, and every consumer reports that as its failure. Tests
// that run programs through those consumers supply them with
// testProgramSupplier, which nothing else sets.

#include <cstdint>
#include <memory>
#include <span>

#include "player/render/raster/shader/ShaderProgram.h"

namespace coreplayer {

// What a consumer builds its program for.
enum class ShaderUse : uint8_t { kBlend = 0, kFilterOrJob = 1 };

// A program made for one use, with what its consumers read of it.
struct ShaderBuild {
    std::shared_ptr<const ShaderProgram> program;
    // The channels of one output pixel, 1 to 4 (a job writing numbers
    // writes this many per pixel).
    int32_t outputChannels = 4;
};

class ShaderService {
public:
    using ProgramSupplier = ShaderBuild (*)(std::span<const uint8_t> byteCode, ShaderUse use);

    // Set by test code only.
    ProgramSupplier testProgramSupplier = nullptr;

    // No program, unless a test supplies one.
    ShaderBuild buildProgram(std::span<const uint8_t> byteCode, ShaderUse use) const;
};

} // namespace coreplayer
