#pragma once

// What a validated shader program uses, register by register, and whether
// a vertex and a fragment program fit together.

#include <cstddef>
#include <cstdint>

#include "player/gpu/agal/AgalErrorReport.h"
#include "player/gpu/device3d/AgalUsageSummary.h"

namespace coreplayer::agal {

// Assumes a validated program; indexes past a file are not recorded.
void summarizeAgalProgram(const uint8_t* program, size_t length, AgalUsageSummary& summary);
// The varyings, outputs and versions of the pair, fragment program first.
bool checkAgalLinkage(const AgalUsageSummary& fragment, const AgalUsageSummary& vertex, AgalErrorReport* report);

} // namespace coreplayer::agal
