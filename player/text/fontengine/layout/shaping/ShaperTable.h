#pragma once

#include <cstdint>

#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {

using ScriptShaper = int32_t (*)(LayoutBuffer* buffer, int32_t start, int32_t end);
using ScriptPositioner = int32_t (*)(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution);

struct ShaperPair {
    ScriptShaper shape;
    ScriptPositioner position;
};

// The pair of a script code; codes the table does not hold take the default pair.
const ShaperPair& shaperPairForScript(uint32_t scriptCode);

} // namespace fontengine
