#pragma once

// The renderer's own cutoffs for well-known font names, filled once into an
// empty table.

#include "player/text/glyph/CSMTable.h"

namespace coreplayer {

void fillBuiltinCSMTable(CSMTable& table);

} // namespace coreplayer
