#pragma once

// Level names of the older engine's target paths: "_zephyl" or "_level"
// followed by the level's number ("_level2", "_zephyl-1").

#include <cstdint>

namespace coreplayer {

// The level the text names, or -1. exactCase: the root movie's names are
// case-sensitive. A strict parse allows after the prefix only a "-", digits,
// one "." and a single closing "/"; a lenient one reads the number and
// ignores what follows it.
int32_t parseLevelName(const char* text, bool lenient, bool exactCase);

} // namespace coreplayer
